/*
 * Reads and writes the offices in M_BS: a filtered list and a single read, both mapped into
 * OfficeRow by rowOf, plus insert, update and a flag-based delete. Each write runs inside
 * PNX_MasterWrite, so it gets the administrator check, one transaction and one retry on a key or
 * lock clash. Names are right-trimmed before they are stored, and they are checked against the
 * other offices' names inside that transaction. update and remove first confirm the RecordAsRead
 * taken by asRead() when the editor read the office.
 */
#include "masters/OfficeStore.h"

#include <QSqlQuery>

#include "core/DeletedFlag.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "masters/MasterWrite.h"
#include "platform/db/Db.h"
#include "platform/db/LikeSearch.h"
#include "schedule/EntryStore.h"

namespace {

// What the editor's save writes back, and so what it confirms is still as read.
const RecordKind kRecord{"SELECT BSNAME, ACCOUNTMONTH, DEL_FLG FROM M_BS WHERE BSNO = ?",
                         "SELECT 1 FROM M_BS WHERE BSNO = ?", "事業所", "他のユーザまたはCSVの取込", true};

// Refusal used when the update or the delete matched no row of the office's number.
const char* const kGoneText = "事業所が見つかりません。他のユーザにより変更された可能性があります。";

// The query has no DEL_FLG condition, so deleted offices' names count too; exceptBsno leaves out
// the office being edited, and an add passes 0.
bool nameTaken(Db& db, const QString& name, int exceptBsno) {
  return PNX_MasterNameTaken(db, QStringLiteral("SELECT BS.BSNAME FROM M_BS BS WHERE BS.BSNO <> ?"), {exceptBsno}, name);
}

// The column order matches both listSql and read: number, name, month, flag. A NULL month becomes
// 0, and the raw flag is kept beside the deleted reading.
OfficeRow rowOf(const QSqlQuery& q) {
  return {q.value(0).toInt(), q.value(1).toString(), q.value(2).isNull() ? 0 : q.value(2).toInt(),
          PNX_IsDeleted(q.value(3)), q.value(3).toInt()};
}

}  // namespace

QString PNX_AccountMonthText(int month) {
  // A month of 0 or below gives an empty text; otherwise it is padded to width 2 with a space, so
  // 4 gives " 4月" and 12 gives "12月".
  if (month <= 0) return {};
  return QStringLiteral("%1月").arg(month, 2, 10, QChar(u' '));
}

OfficeStore::OfficeStore(RunContext& ctx) : m_ctx(ctx) {}

QString OfficeStore::listSql(const OfficeFilter& f, QVariantList& params) {
  // "1=1" lets each optional condition be appended with " AND " whether or not an earlier one was
  // added.
  QString sql = QStringLiteral("SELECT BS.BSNO, BS.BSNAME, BS.ACCOUNTMONTH, BS.DEL_FLG FROM M_BS BS WHERE 1=1");
  if (!f.withDeleted) sql += QStringLiteral(" AND ") + PNX_LiveSql(u"BS");
  if (!PNX_IsBlank(f.name)) {
    const LikeCondition like = likeContains(QStringLiteral("BS.BSNAME"), f.name);
    sql += QStringLiteral(" AND ") + like.sql;
    params << like.value;
  }
  sql += QStringLiteral(" ORDER BY BS.BSNO");
  return sql;
}

QList<OfficeRow> OfficeStore::list(const OfficeFilter& f) {
  QVariantList params;
  QSqlQuery q = m_ctx.db().exec(listSql(f, params), params);
  QList<OfficeRow> rows;
  while (q.next()) rows.append(rowOf(q));
  PNX_CheckFetch(q);
  return rows;
}

std::optional<OfficeRow> OfficeStore::read(int bsno) {
  QSqlQuery q = m_ctx.db().exec(
      QStringLiteral("SELECT BS.BSNO, BS.BSNAME, BS.ACCOUNTMONTH, COALESCE(BS.DEL_FLG, 0) FROM M_BS BS WHERE BS.BSNO = ?"),
      {bsno});
  // The fetch error is checked first, so nullopt means only that no office has this number.
  if (!q.next()) {
    PNX_CheckFetch(q);
    return std::nullopt;
  }
  return rowOf(q);
}

int OfficeStore::insert(const QString& name, int accountMonth) {
  const QString stored = PNX_RTrim(name);
  int bsno = 0;
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    if (nameTaken(db, stored, 0)) throw StoreRefusal(PNX_MasterDuplicateText(kOfficeWord, kModeAdd));
    // The number is computed inside the transaction: an empty table gives 1. Another workstation
    // taking the same number meanwhile causes a key violation, and PNX_MasterWrite runs the whole
    // block again.
    bsno = db.scalar(QStringLiteral("SELECT COALESCE(MAX(BSNO), 0) FROM M_BS")).toInt() + 1;
    db.execute(QStringLiteral("INSERT INTO M_BS (BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG) VALUES (?, ?, ?, 0)"),
               {bsno, stored, accountMonth});
  });
  return bsno;
}

RecordAsRead OfficeStore::asRead(int bsno, const QString& name) {
  return RecordAsRead::take(m_ctx.db(), kRecord, {bsno}, name);
}

ColumnValues OfficeStore::columns(const QString& name, int accountMonth) {
  return {{"BSNAME", PNX_RTrim(name)}, {"ACCOUNTMONTH", accountMonth}};
}

void OfficeStore::update(int bsno, const ColumnValues& now, const RecordEdit& edit) {
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    edit.asRead().confirm(db);
    // The name to check is the one the record will hold: the user's value if they changed it, else
    // the stored one.
    const QString name = PNX_ValueAfterSave(db, edit, now, "BSNAME", "M_BS", "BSNO = ?", {bsno}).toString();
    if (nameTaken(db, name, bsno)) throw StoreRefusal(PNX_MasterDuplicateText(kOfficeWord, kModeUpdate));
    if (PNX_MasterUpdate(db, "M_BS", edit.changed(now), "BSNO = ?", {bsno}) == 0)
      throw StoreRefusal(QString::fromUtf8(kGoneText));
  });
}

void OfficeStore::remove(int bsno, const RecordAsRead& asRead) {
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    // A record another administrator or an import changed since the editor read it is not
    // the one the user chose to delete.
    asRead.confirm(db);
    // Delete only sets the flag, so the number and the name stay taken.
    if (PNX_MarkDeleted(db, "M_BS", "BSNO = ?", {bsno}) == 0)
      throw StoreRefusal(QString::fromUtf8(kGoneText));
  });
}
