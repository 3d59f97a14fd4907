#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class IniFile;
class RunContext;

// What the estimate sheet reads from the database, callable without a window: the suggestion
// lists of its header combos and of its unit column, and the settings it works with.

// The header combos that keep a customer's earlier values, with their T_AKES_D column and
// the key of their default in section [REPORT_ES] of the INI file (none for the contact).
enum class EstimateHistory { Contact, DeliPlace, DeliDate, Payment, LimitDate };

// The customer's earlier values of the combo, most used first (equal counts by value),
// without empty ones and without `iniDefault`.
QStringList PNX_ESHistory(RunContext& ctx, EstimateHistory which, int csno, const QString& iniDefault);
// The five lists at once, each without its default in `defaults` (none where absent).
QMap<EstimateHistory, QStringList> PNX_ESHistories(RunContext& ctx, int csno,
                                                   const QMap<EstimateHistory, QString>& defaults);

// The INI default of a combo ([REPORT_ES] DELIPLACE, DELIDATE, PAYMENT, LIMITDATE); empty for
// the contact and when the key is missing.
QString PNX_ESIniDefault(RunContext& ctx, EstimateHistory which);
// The same from an INI file read already (the sheet reads it once for its four combos).
QString PNX_ESIniDefault(const IniFile& ini, EstimateHistory which);

// The units typed on all estimates, most used first (equal counts by unit), from the counts
// the database keeps as lines are written (T_AKESBR_UNIT). The list is read once a run and kept
// in the run context; PNX_ForgetEstimateUnits drops it after a save that stored lines.
QStringList PNX_ESUnitList(RunContext& ctx);
void PNX_ForgetEstimateUnits(RunContext& ctx);
// The unit list as the unit column takes it: an empty entry first, then the units.
QStringList PNX_ESUnitComboItems(RunContext& ctx);

// The most lines an estimate has: [REPORT_ES] ROW. A missing, empty, non-numeric or
// non-positive value counts kESDefaultRows, so that no line is ever dropped; `warning` then
// tells why (empty otherwise).
inline constexpr int kESDefaultRows = 20;
int PNX_ESMaxLines(const RunContext& ctx, QString* warning = nullptr);

// The consumption-tax rate of [REPORT_ES] TAX as a fixed-point fraction (0.10 → 1000); 0 with
// a warning when the value is not a number.
qint64 PNX_ESTaxRate(const RunContext& ctx, QString* warning = nullptr);
