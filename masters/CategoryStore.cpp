/*
 * Reads and writes the activity categories of M_CT for the list and the category editor. Reads go
 * straight to the database and end with a fetch check. Writes run inside PNX_MasterWrite. Update
 * and remove first confirm the record is still as the editor read it, then write; when no row is
 * touched, they refuse with kGoneText.
 */
#include "masters/CategoryStore.h"

#include <QSqlQuery>

#include "core/DeletedFlag.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "masters/MasterWrite.h"
#include "platform/db/Db.h"
#include "schedule/EntryStore.h"

namespace {

// What the editor's save writes back, and so what it confirms is still as read.
const RecordKind kRecord{"SELECT CTNAME, KBN1, KBN2, DEL_FLG FROM M_CT WHERE CTNO = ?",
                         "SELECT 1 FROM M_CT WHERE CTNO = ?", "分類カテゴリ",
                         "他のユーザまたはCSVの取込", true};

// Shown when an update or a delete-flag write touches no row, so the category the editor held is
// no longer there.
const char* const kGoneText = "分類カテゴリが見つかりません。他のユーザにより変更された可能性があります。";

// No live filter, so deleted categories count as taken too; insert passes 0 as the number to skip.
bool nameTaken(Db& db, const QString& name, int exceptCtno) {
  return PNX_MasterNameTaken(db, QStringLiteral("SELECT CTNAME FROM M_CT WHERE CTNO <> ?"), {exceptCtno}, name);
}

// Column order of list() and read(): number, name, KBN1, KBN2, flag. `delFlg` keeps the raw flag
// value.
CategoryRow rowOf(const QSqlQuery& q) {
  return {q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt(), PNX_IsDeleted(q.value(4)),
          q.value(4).toInt()};
}

}  // namespace

CategoryStore::CategoryStore(RunContext& ctx) : m_ctx(ctx) {}

// With `withDeleted` false, only rows that PNX_LiveSql admits are returned.
QList<CategoryRow> CategoryStore::list(bool withDeleted) {
  QString sql = QStringLiteral("SELECT CTNO, CTNAME, KBN1, KBN2, DEL_FLG FROM M_CT");
  if (!withDeleted) sql += QStringLiteral(" WHERE ") + PNX_LiveSql();
  sql += QStringLiteral(" ORDER BY CTNO");
  QSqlQuery q = m_ctx.db().exec(sql);
  QList<CategoryRow> rows;
  while (q.next()) rows.append(rowOf(q));
  PNX_CheckFetch(q);
  return rows;
}

std::optional<CategoryRow> CategoryStore::read(int ctno) {
  QSqlQuery q = m_ctx.db().exec(
      QStringLiteral("SELECT CTNO, CTNAME, KBN1, KBN2, COALESCE(DEL_FLG, 0) FROM M_CT WHERE CTNO = ?"), {ctno});
  if (!q.next()) {
    PNX_CheckFetch(q);
    return std::nullopt;
  }
  return rowOf(q);
}

int CategoryStore::insert(const QString& name, int kbn1, int kbn2) {
  // The name is trimmed on both sides before the duplicate check, so the check compares what will
  // be written.
  const QString stored = PNX_Trim(name);
  int ctno = 0;
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    if (nameTaken(db, stored, 0)) throw StoreRefusal(PNX_MasterDuplicateText(kCategoryWord, kModeAdd));
    // The number is taken inside the write's transaction. Deleted rows stay in M_CT, so their
    // numbers still count: highest 7 gives 8, and an empty table gives 1.
    ctno = db.scalar(QStringLiteral("SELECT COALESCE(MAX(CTNO), 0) FROM M_CT")).toInt() + 1;
    db.execute(QStringLiteral("INSERT INTO M_CT (CTNO, CTNAME, KBN1, KBN2, DEL_FLG) VALUES (?, ?, ?, ?, 0)"),
               {ctno, stored, kbn1, kbn2});
  });
  return ctno;
}

RecordAsRead CategoryStore::asRead(int ctno, const QString& name) {
  return RecordAsRead::take(m_ctx.db(), kRecord, {ctno}, name);
}

ColumnValues CategoryStore::columns(const QString& name, int kbn1, int kbn2) {
  return {{"CTNAME", PNX_RTrim(name)}, {"KBN1", kbn1}, {"KBN2", kbn2}};
}

void CategoryStore::update(int ctno, const ColumnValues& now, const RecordEdit& edit) {
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    edit.asRead().confirm(db);
    // The name checked is the one the row will hold after the save, whether or not the user
    // changed it.
    const QString name = PNX_ValueAfterSave(db, edit, now, "CTNAME", "M_CT", "CTNO = ?", {ctno}).toString();
    if (nameTaken(db, name, ctno)) throw StoreRefusal(PNX_MasterDuplicateText(kCategoryWord, kModeUpdate));
    // Zero rows updated means the category vanished between the confirm and the write.
    if (PNX_MasterUpdate(db, "M_CT", edit.changed(now), "CTNO = ?", {ctno}) == 0)
      throw StoreRefusal(QString::fromUtf8(kGoneText));
  });
}

void CategoryStore::remove(int ctno, const RecordAsRead& asRead) {
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    // A record another administrator or an import changed since the editor read it is not
    // the one the user chose to delete.
    asRead.confirm(db);
    if (PNX_MarkDeleted(db, "M_CT", "CTNO = ?", {ctno}) == 0)
      throw StoreRefusal(QString::fromUtf8(kGoneText));
  });
}
