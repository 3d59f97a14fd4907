#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <array>
#include <optional>

class Db;
class RunContext;

// The figures of the progress screen and the progress report, computed without a window from
// one selection: the six totals, the checkpoints of the month and one row per checkpoint.
// Amounts are fixed point (core/Codes.h kCurrencyScale); the progress tables hold thousand
// yen, the deals' estimate rows yen.

// What the figures are for: a department (0 every department of every office), a staff member
// of it (0 all of them) and the shown month (any day of it).
struct ProgressSelection {
  int bmno = 0;
  int tnno = 0;
  QDate month;
  bool sales = true;  // the charts show sales (売上), else gross profit (粗利)
};

// The staff set every progress read joins on TNNO as BMTN: the staff members that belong now
// to a department that exists, narrowed to the selection. Deleted rows count.
struct StaffSet {
  QString sql;          // a SELECT of BMNO, TNNO with "?" for each bound value
  QVariantList params;  // the values of those "?", in order
};
StaffSet PNX_ProgressStaffSet(int bmno, int tnno);
// Reference mode 0 holds a user to his own department and staff member: the selection then
// takes the login's, whatever the screen's lists show.
ProgressSelection PNX_ProgressLimited(const RunContext& ctx, ProgressSelection sel);

// The checkpoints of a month: the 1st, the Fridays after it (from the first one between the
// 2nd and the 8th) and the month end; each inside the month, the last one its last day.
QList<QDate> PNX_AZProgress_SetFriday(const QDate& dayOfMonth);
// A checkpoint as the grid's row header shows it ("m/d"), and back (the year from the month).
QString PNX_ProgressDayText(const QDate& day);
QDate PNX_ProgressDayFromText(const QString& text, const QDate& dayOfMonth);

// "#0.0" of numerator / divisor × 100, a half rounded away from zero; "0.0" for divisor 0.
QString PNX_ProgressRatio(qint64 numerator, qint64 divisor);
// An amount with thousands separators; a fraction is shown as stored, without trailing zeros.
QString PNX_ProgressAmountText(qint64 amount);
// An amount as plain decimal text with four places ("-1500.0000"), as the database gives it.
QString PNX_CurrencyText(qint64 amount);

// The six totals as the screen shows them: "#,#0" of each sum, empty when the sum is Null.
struct ProgressTotals {
  QString UMTarget, UKTarget, UZResult;  // sales: this month's, this fiscal year's target; last year's actual
  QString AMTarget, AKTarget, AZResult;  // the same for gross profit
};

// Deal sums by likelihood: 確定 (G), 見込 (D, C, B, A), 失注 (NG).
enum ProgressDealGroup { kDealFixed = 0, kDealExpected = 1, kDealLost = 2 };

// One checkpoint row of the month grid.
struct ProgressRow {
  QDate day;
  qint64 actualU = 0, actualA = 0;  // entered for this checkpoint (thousand yen)
  bool actualStored = false;        // a dated row was read for the day (for one staff member, the values above)
  qint64 cumU = 0, cumA = 0;        // from the fiscal year's first day through the checkpoint
  qint64 monthU = 0, monthA = 0;    // this month's entries through the checkpoint
  std::array<qint64, 3> dealU{}, dealA{};  // deal amounts in yen from the 1st through the checkpoint
  QString ratioPlanU, ratioYearU, ratioLastU;  // against this month's, this year's target, last year
  QString rateA;                               // gross profit against sales of the row
  QString ratioPlanA, ratioYearA, ratioLastA;

  // A deal sum in whole thousand yen, with thousands separators when `format`.
  QString dealText(const std::array<qint64, 3>& sums, ProgressDealGroup g, bool format = false) const;
  // The texts of grid columns 1 to 17 (amounts of columns 1, 2, 9 and 10 as amount texts).
  QStringList cells() const;
};

// A line chart of the progress screen and report: four series 実績, 予想, 前期, 計画 over
// month categories, in thousand yen (fixed point), and the amount axis's scale.
struct ProgressChart {
  QStringList labels;
  std::array<QList<qint64>, 4> series;
  qint64 largest = 0;
  qint64 axisMaximum = 0;  // whole thousand yen
  qint64 axisMajorUnit = 0;
};
inline const QStringList kProgressSeriesNames = {QStringLiteral("実績"), QStringLiteral("予想"), QStringLiteral("前期"),
                                                 QStringLiteral("計画")};

// The amount axis of a chart from its largest value: the default scale below the threshold
// (monthly: 1000/250 sales, 200/50 gross profit; cumulative: 3000/500, 500/100), else n =
// largest ÷ 1000 (a half to even) + 1, its digits raised to the next 5 or carried, × 1000.
void PNX_ProgressAxis(qint64 largest, bool sales, bool cumulative, qint64& maximum, qint64& majorUnit);
// The charts drawn empty: nine months around the first checkpoint's ("yyyy/m") and the
// calendar year of the first checkpoint, every value 0, the default scale.
ProgressChart PNX_ProgressEmptyMonthChart(const QDate& firstCheckpoint, bool sales);
ProgressChart PNX_ProgressEmptySumChart(const QDate& firstCheckpoint, bool sales);

// A deal behind a deal figure of the grid, as the drill-down lists it.
struct ProgressDeal {
  int akno = 0;
  QString akname, tnname, csname, jcym, urym;
  int kakudo = 0;
  std::optional<qint64> uriage, arari;  // yen; none without an applied estimate row
};
// The deals a grid cell sums: the staff set of the selection, the likelihood group, dated (as
// the grid dates them) from the 1st of the month through the checkpoint; by deal number.
QList<ProgressDeal> PNX_ProgressDeals(Db& db, const ProgressSelection& sel, ProgressDealGroup group,
                                      const QDate& checkpoint);

struct ProgressSnapshot {
  ProgressSelection selection;
  ProgressTotals totals;
  QList<QDate> checkpoints;
  QList<ProgressRow> rows;
  ProgressChart monthChart;  // nine months from six before the shown month
  ProgressChart sumChart;    // running totals over the fiscal year
};

// The progress figures of one selection. Three reads: the fiscal year's targets, the actuals
// of this and last fiscal year (the shown month's by date, the others by month, as the
// database keeps their sums), the month's deals; each bucketed in C++. Sums come
// back as text, whole to the fourth decimal whatever their size. A sum that the database or
// the amounts cannot hold throws SumOverflow (core/SumOverflow.h) naming the figure.
class ProgressCalc {
 public:
  ProgressCalc(Db& db, int accountMonth);

  // Everything the screen shows in three reads: the monthly rows of the chart range (targets
  // and chart lines), the dated actuals, and the deals of the chart months (the shown month's
  // among them).
  ProgressSnapshot snapshot(const ProgressSelection& sel);
  ProgressTotals totals(const ProgressSelection& sel);
  // The rows of the checkpoints, with the totals (as shown; an empty one counts 0) as divisors.
  QList<ProgressRow> monthRows(const ProgressSelection& sel, const QList<QDate>& checkpoints,
                               const ProgressTotals& totals);

  // The two charts of the value option (sel.sales): two reads, the monthly rows of the staff
  // set and the deals counted under them.
  void charts(const ProgressSelection& sel, ProgressChart& month, ProgressChart& sum);

  // The statements of the reads, for the benchmark's bare SQL beside the calculation.
  struct Statement {
    QString sql;
    QVariantList params;
  };
  Statement targetsStatement(const ProgressSelection& sel) const;
  Statement actualsStatement(const ProgressSelection& sel) const;
  Statement dealsStatement(const ProgressSelection& sel) const;
  Statement chartMonthsStatement(const ProgressSelection& sel) const;
  Statement chartDealsStatement(const ProgressSelection& sel) const;
  // The month's deals and the chart's in one read, as the screen reads them.
  Statement dealsOfChartMonthsStatement(const ProgressSelection& sel) const;

 private:
  // The months the two charts read: from the earlier of (window start, fiscal start), a year
  // further back when `lastYearToo`, to the later of (window end, fiscal end).
  void chartRange(const QDate& month, QString& fromYM, QString& toYM, bool lastYearToo) const;
  struct DatedSum {
    QString key;  // YMD of an actual; the date key of a deal
    int group = -1;
    qint64 u = 0, a = 0;
  };
  struct Targets {
    std::optional<qint64> monthU, monthA, yearU, yearA;
  };
  Targets readTargets(const ProgressSelection& sel);
  // The sums of T_PROGRESS by month (yyyymm) over the chart range, and of the deals under them.
  struct MonthSums {
    qint64 ju = 0, ja = 0, du = 0, da = 0;
    std::optional<qint64> mu, ma;  // none when no row of the month has a target
  };
  using ChartMonths = QHash<QString, MonthSums>;
  ChartMonths readChartMonths(const ProgressSelection& sel);
  Targets targetsOf(const ProgressSelection& sel, const ChartMonths& months) const;
  void makeCharts(const ProgressSelection& sel, const ChartMonths& months, ProgressChart& month, ProgressChart& sum);
  // The shown month's deals (as readDeals gives them), and the chart's deal sums put into `months`.
  QList<DatedSum> readDealsOfChartMonths(const ProgressSelection& sel, ChartMonths& months);
  QList<DatedSum> readActuals(const ProgressSelection& sel);
  QList<DatedSum> readDeals(const ProgressSelection& sel);
  ProgressTotals makeTotals(const ProgressSelection& sel, const Targets& t, const QList<DatedSum>& actuals) const;
  QList<ProgressRow> makeRows(const QList<QDate>& checkpoints, const ProgressTotals& totals, const QList<DatedSum>& actuals,
                              const QList<DatedSum>& deals) const;
  void fiscalYear(const QDate& month, QString& fromYM, QString& toYM) const;

  Db& m_db;
  int m_accountMonth;
};
