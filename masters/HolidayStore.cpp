#include "masters/HolidayStore.h"

#include <QSqlQuery>

#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "masters/MasterWrite.h"
#include "platform/db/Db.h"
#include "schedule/EntryStore.h"

namespace {

// What the editor's save writes back, and so what it confirms is still as read.
const RecordKind kRecord{"SELECT HLYMD, HLNAME FROM M_HL WHERE HLNO = ?",
                         "SELECT 1 FROM M_HL WHERE HLNO = ?", "休日",
                         "他のユーザまたはCSVの取込", false};

const char* const kGoneText = "休日が見つかりません。他のユーザにより変更された可能性があります。";

HolidayRecord rowOf(const QSqlQuery& q) {
  return {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
}

}  // namespace

HolidayStore::HolidayStore(RunContext& ctx) : m_ctx(ctx) {}

QString HolidayStore::listSql(int year, QVariantList& params) {
  QString sql = QStringLiteral("SELECT HL.HLNO, HL.HLYMD, HL.HLNAME FROM M_HL HL");
  if (year > 0) {
    // As LEFT(HLYMD,4) = yyyy, but served by the date index; no year+1, which for 9999
    // would be a text of five digits that sorts before the year.
    sql += QStringLiteral(" WHERE HL.HLYMD STARTING WITH ?");
    params << QString::number(year);
  }
  return sql + QStringLiteral(" ORDER BY HL.HLYMD");
}

QList<HolidayRecord> HolidayStore::list(int year) {
  QVariantList params;
  QSqlQuery q = m_ctx.db().exec(listSql(year, params), params);
  QList<HolidayRecord> rows;
  while (q.next()) rows.append(rowOf(q));
  PNX_CheckFetch(q);
  return rows;
}

QList<int> HolidayStore::years() {
  QSqlQuery q = m_ctx.db().exec(QStringLiteral("SELECT DISTINCT LEFT(HLYMD, 4) AS YR FROM M_HL ORDER BY YR"));
  QList<int> years;
  while (q.next()) {
    bool ok = false;
    const int y = q.value(0).toString().toInt(&ok);
    if (ok) years.append(y);
  }
  PNX_CheckFetch(q);
  return years;
}

std::optional<HolidayRecord> HolidayStore::read(int hlno, const QString& ymd) {
  QSqlQuery q = m_ctx.db().exec(
      QStringLiteral("SELECT HL.HLNO, HL.HLYMD, HL.HLNAME FROM M_HL HL WHERE HL.HLYMD = ? AND HL.HLNO = ?"), {ymd, hlno});
  if (!q.next()) {
    PNX_CheckFetch(q);
    return std::nullopt;
  }
  return rowOf(q);
}

std::optional<int> HolidayStore::onDate(const QString& ymd) {
  const QVariant no = m_ctx.db().scalar(QStringLiteral("SELECT HL.HLNO FROM M_HL HL WHERE HL.HLYMD = ?"), {ymd});
  if (!no.isValid() || no.isNull()) return std::nullopt;
  return no.toInt();
}

int HolidayStore::insert(const QString& ymd, const QString& name) {
  int hlno = 0;
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    hlno = db.scalar(QStringLiteral("SELECT COALESCE(MAX(HLNO), 0) FROM M_HL")).toInt() + 1;
    db.execute(QStringLiteral("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (?, ?, ?)"), {hlno, ymd, name});
  });
  return hlno;
}

RecordAsRead HolidayStore::asRead(int hlno, const QString& name) {
  return RecordAsRead::take(m_ctx.db(), kRecord, {hlno}, name);
}

ColumnValues HolidayStore::columns(const QString& ymd, const QString& name) {
  return {{"HLYMD", ymd}, {"HLNAME", PNX_Trim(name)}};
}

void HolidayStore::update(int hlno, const QString& oldYmd, const ColumnValues& now, const RecordEdit& edit) {
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    edit.asRead().confirm(db);
    // By the date read as well as the number: the holiday the list showed, not another that
    // has since taken its number.
    if (PNX_UpdateColumns(db, "M_HL", edit.changed(now), nullptr, "HLYMD = ? AND HLNO = ?", {oldYmd, hlno}) == 0)
      throw StoreRefusal(QString::fromUtf8(kGoneText));
  });
}

void HolidayStore::remove(int hlno, const QString& ymd, const RecordAsRead& asRead) {
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    // A record another administrator or an import changed since the editor read it is not
    // the one the user chose to delete.
    asRead.confirm(db);
    if (db.execute(QStringLiteral("DELETE FROM M_HL WHERE HLYMD = ? AND HLNO = ?"), {ymd, hlno}) == 0)
      throw StoreRefusal(QString::fromUtf8(kGoneText));
  });
}
