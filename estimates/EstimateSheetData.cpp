#include "estimates/EstimateSheetData.h"

#include <QSqlQuery>

#include "core/Codes.h"
#include "core/RunContext.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "platform/ini/IniFile.h"

namespace {

struct HistoryColumn {
  const char* column;  // one of the program's own column names, never a value
  const char* iniKey;  // nullptr for the contact, which has no default
};

HistoryColumn columnOf(EstimateHistory which) {
  switch (which) {
    case EstimateHistory::Contact: return {"CSTNNAME", nullptr};
    case EstimateHistory::DeliPlace: return {"DELI_PLACE", "DELIPLACE"};
    case EstimateHistory::DeliDate: return {"DELI_DATE", "DELIDATE"};
    case EstimateHistory::Payment: return {"PAYMENT", "PAYMENT"};
    case EstimateHistory::LimitDate: return {"LIMITDATE", "LIMITDATE"};
  }
  return {"CSTNNAME", nullptr};
}

}  // namespace

QStringList PNX_ESHistory(RunContext& ctx, EstimateHistory which, int csno, const QString& iniDefault) {
  const QString column = QString::fromLatin1(columnOf(which).column);
  // Equal counts come by value, so the list does not change order between openings. An empty
  // text would be bound as Null, so an empty default adds no condition of its own.
  QVariantList params{csno};
  QString notDefault;
  if (!iniDefault.isEmpty()) {
    notDefault = QStringLiteral(" AND %1 <> ?").arg(column);
    params << iniDefault;
  }
  QSqlQuery q = ctx.db().exec(QStringLiteral("SELECT COUNT(%1) AS SUU, %1 FROM T_AKES_D WHERE CSNO = ?%2"
                                             " AND %1 <> '' GROUP BY %1 ORDER BY 1 DESC, 2")
                                  .arg(column, notDefault),
                              params);
  QStringList values;
  while (q.next()) values << q.value(1).toString();
  return values;
}

QMap<EstimateHistory, QStringList> PNX_ESHistories(RunContext& ctx, int csno,
                                                   const QMap<EstimateHistory, QString>& defaults) {
  // Each list as PNX_ESHistory reads it, the five in one statement: the sheet opens with one
  // statement prepared instead of five.
  const EstimateHistory all[] = {EstimateHistory::Contact, EstimateHistory::DeliPlace, EstimateHistory::DeliDate,
                                 EstimateHistory::Payment, EstimateHistory::LimitDate};
  QStringList selects;
  QVariantList params;
  for (int i = 0; i < 5; ++i) {
    const QString column = QString::fromLatin1(columnOf(all[i]).column);
    const QString def = defaults.value(all[i]);
    params << csno;
    QString notDefault;
    if (!def.isEmpty()) {
      notDefault = QStringLiteral(" AND %1 <> ?").arg(column);
      params << def;
    }
    selects << QStringLiteral("SELECT %1, COUNT(%2), %2 FROM T_AKES_D WHERE CSNO = ?%3 AND %2 <> '' GROUP BY %2")
                   .arg(i)
                   .arg(column, notDefault);
  }
  QSqlQuery q = ctx.db().exec(selects.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 2 DESC, 3"),
                              params);
  QMap<EstimateHistory, QStringList> lists;
  for (EstimateHistory which : all) lists.insert(which, {});
  while (q.next()) lists[all[q.value(0).toInt()]] << q.value(2).toString();
  return lists;
}

QString PNX_ESIniDefault(RunContext& ctx, EstimateHistory which) {
  return PNX_ESIniDefault(IniFile(ctx.iniFilePath), which);
}

QString PNX_ESIniDefault(const IniFile& ini, EstimateHistory which) {
  const char* key = columnOf(which).iniKey;
  if (!key) return {};
  return ini.value(QStringLiteral("REPORT_ES"), QString::fromLatin1(key), QString());
}

QStringList PNX_ESUnitList(RunContext& ctx) {
  if (!ctx.estimateUnits) {
    // The counts are kept as lines are written; a unit no line uses any more keeps a 0 row.
    QSqlQuery q = ctx.db().exec(
        QStringLiteral("SELECT SUU, UNIT FROM T_AKESBR_UNIT WHERE SUU > 0 AND UNIT <> '' ORDER BY 1 DESC, 2"));
    QStringList units;
    while (q.next()) units << q.value(1).toString();
    ctx.estimateUnits = units;
  }
  return *ctx.estimateUnits;
}

void PNX_ForgetEstimateUnits(RunContext& ctx) { ctx.estimateUnits.reset(); }

QStringList PNX_ESUnitComboItems(RunContext& ctx) {
  const QStringList units = PNX_ESUnitList(ctx);
  return units.isEmpty() ? QStringList() : QStringList{QString()} + units;
}

int PNX_ESMaxLines(const RunContext& ctx, QString* warning) {
  const int rows = ctx.ini.reportESRow;
  if (rows > 0) {
    if (warning) warning->clear();
    return rows;
  }
  if (warning)
    *warning = QStringLiteral("設定ファイル PNX_Setting.ini の [REPORT_ES] ROW (見積書の明細行数) が正しくないため、"
                              "%1行とします。")
                   .arg(kESDefaultRows);
  return kESDefaultRows;
}

qint64 PNX_ESTaxRate(const RunContext& ctx, QString* warning) {
  qint64 rate = 0;
  if (warning) warning->clear();
  if (PNX_ParseCurrency(ctx.ini.reportESTax, rate)) return rate;
  if (warning)
    *warning = QStringLiteral("設定ファイル PNX_Setting.ini の [REPORT_ES] TAX (消費税率) が数値ではないため、"
                              "消費税額を 0 とします。");
  return 0;
}
