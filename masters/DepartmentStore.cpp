/*
 * Serves the department list, its print statement, single reads and the department editor's writes
 * on M_BM. listSql builds one filtered statement with its bound values. list() reads full rows
 * from it, and rowOf() finds a department's position in the same order. Writes run in
 * PNX_MasterWrite. Each write first confirms the record and any chosen office are still as read,
 * then checks the name within the office, then writes; a write that touches no row refuses with
 * kGoneText.
 */
#include "masters/DepartmentStore.h"

#include <QSqlQuery>

#include "core/DeletedFlag.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "masters/MasterWrite.h"
#include "platform/db/Db.h"
#include "schedule/EntryStore.h"

namespace {

// What the editor's save writes back, and so what it confirms is still as read.
const RecordKind kRecord{"SELECT BSNO, BMNAME, DEL_FLG FROM M_BM WHERE BMNO = ?",
                         "SELECT 1 FROM M_BM WHERE BMNO = ?", "部門",
                         "他のユーザまたはCSVの取込", true};

// Raised when an update or the delete flag touches no row of M_BM.
const char* const kGoneText = "部門が見つかりません。他のユーザにより変更された可能性があります。";

// Only names in office `bsno` are compared, deleted departments included; `exceptBmno` keeps an
// update from matching its own row, and insert passes 0.
bool nameTaken(Db& db, int bsno, const QString& name, int exceptBmno) {
  return PNX_MasterNameTaken(db, QStringLiteral("SELECT BM.BMNAME FROM M_BM BM WHERE BM.BSNO = ? AND BM.BMNO <> ?"),
                             {bsno, exceptBmno}, name);
}

}  // namespace

DepartmentStore::DepartmentStore(RunContext& ctx) : m_ctx(ctx) {}

// `columns` replaces the select list but keeps the joins, filters and order, so rowOf() counts
// exactly the rows list() shows. The office's live test sits in the inner join, so a department
// whose office is gone or deleted drops out whatever the filter.
QString DepartmentStore::listSql(const DepartmentFilter& f, QVariantList& params, const QString& columns) {
  // The departments of an office that is deleted or gone are not listed, deleted ones shown or not.
  QString sql = QStringLiteral("SELECT ") +
                (columns.isEmpty() ? QStringLiteral("BM.BSNO, BS.BSNAME, BM.BMNO, BM.BMNAME, BM.DEL_FLG") : columns) +
                QStringLiteral(" FROM M_BM BM JOIN M_BS BS ON BM.BSNO = BS.BSNO AND ") + PNX_LiveSql(u"BS") +
                QStringLiteral(" WHERE 1=1");
  // Values are appended to `params` in the order of their placeholders; 0 or below skips the
  // filter.
  if (f.bsno > 0) {
    sql += QStringLiteral(" AND BM.BSNO = ?");
    params << f.bsno;
  }
  if (f.bmno > 0) {
    sql += QStringLiteral(" AND BM.BMNO = ?");
    params << f.bmno;
  }
  // Deleted departments are left out unless asked for.
  if (!f.withDeleted) sql += QStringLiteral(" AND ") + PNX_LiveSql(u"BM");
  sql += QStringLiteral(" ORDER BY BM.BSNO, BM.BMNO");
  return sql;
}

QList<DepartmentRow> DepartmentStore::list(const DepartmentFilter& f) {
  QVariantList params;
  QSqlQuery q = m_ctx.db().exec(listSql(f, params), params);
  QList<DepartmentRow> rows;
  // Column order follows the default select list: office number, office name, department number,
  // name, flag.
  while (q.next())
    rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString(),
                 PNX_IsDeleted(q.value(4)), q.value(4).toInt()});
  PNX_CheckFetch(q);
  return rows;
}

// Counts rows in list order until the number matches column 1. For rows (1,3), (1,5), (2,4), bmno
// 5 gives 2, an unlisted bmno gives 3, and an empty list gives 0.
int DepartmentStore::rowOf(const DepartmentFilter& f, int bmno) {
  QVariantList params;
  QSqlQuery q = m_ctx.db().exec(listSql(f, params, QStringLiteral("BM.BSNO, BM.BMNO")), params);
  int row = 0;
  while (q.next()) {
    ++row;
    if (q.value(1).toInt() == bmno) return row;
  }
  PNX_CheckFetch(q);
  return row;
}

std::optional<DepartmentRow> DepartmentStore::read(int bmno) {
  QSqlQuery q = m_ctx.db().exec(QStringLiteral("SELECT BM.BSNO, BS.BSNAME, BM.BMNO, BM.BMNAME, "
                                               "COALESCE(BM.DEL_FLG, 0) FROM M_BM BM "
                                               "LEFT JOIN M_BS BS ON BM.BSNO = BS.BSNO WHERE BM.BMNO = ?"),
                                {bmno});
  if (!q.next()) {
    PNX_CheckFetch(q);
    return std::nullopt;
  }
  return DepartmentRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString(),
                       PNX_IsDeleted(q.value(4)), q.value(4).toInt()};
}

int DepartmentStore::insert(int bsno, const QString& name, const QList<ChoiceAsRead>& choices) {
  // Only trailing blanks are dropped, as columns() binds them.
  const QString stored = PNX_RTrim(name);
  int bmno = 0;
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    // The chosen office is found again before the name check, inside the same transaction.
    PNX_ConfirmChoices(db, choices);
    if (nameTaken(db, bsno, stored, 0)) throw StoreRefusal(PNX_MasterDuplicateText(kDepartmentWord, kModeAdd));
    // Numbers run over all offices, not per office, and deleted rows still count.
    bmno = db.scalar(QStringLiteral("SELECT COALESCE(MAX(BMNO), 0) FROM M_BM")).toInt() + 1;
    db.execute(QStringLiteral("INSERT INTO M_BM (BSNO, BMNO, BMNAME, DEL_FLG) VALUES (?, ?, ?, 0)"),
               {bsno, bmno, stored});
  });
  return bmno;
}

RecordAsRead DepartmentStore::asRead(int bmno, const QString& name) {
  return RecordAsRead::take(m_ctx.db(), kRecord, {bmno}, name);
}

ColumnValues DepartmentStore::columns(int bsno, const QString& name) {
  return {{"BSNO", bsno}, {"BMNAME", PNX_RTrim(name)}};
}

void DepartmentStore::update(int bmno, const ColumnValues& now, const RecordEdit& edit,
                             const QList<ChoiceAsRead>& choices) {
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    edit.asRead().confirm(db);
    PNX_ConfirmChoices(db, choices);
    // Office and name are both taken as they will be after the save. A move into office 2, which
    // already holds the same name, is refused even if the name was left as it was.
    const int bsno = PNX_ValueAfterSave(db, edit, now, "BSNO", "M_BM", "BMNO = ?", {bmno}).toInt();
    const QString name = PNX_ValueAfterSave(db, edit, now, "BMNAME", "M_BM", "BMNO = ?", {bmno}).toString();
    if (nameTaken(db, bsno, name, bmno)) throw StoreRefusal(PNX_MasterDuplicateText(kDepartmentWord, kModeUpdate));
    // Zero rows means the department is gone since the confirm.
    if (PNX_MasterUpdate(db, "M_BM", edit.changed(now), "BMNO = ?", {bmno}) == 0)
      throw StoreRefusal(QString::fromUtf8(kGoneText));
  });
}

void DepartmentStore::remove(int bmno, const RecordAsRead& asRead) {
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    // A record another administrator or an import changed since the editor read it is not
    // the one the user chose to delete.
    asRead.confirm(db);
    // The row is only flagged deleted; a zero count refuses as gone.
    if (PNX_MarkDeleted(db, "M_BM", "BMNO = ?", {bmno}) == 0)
      throw StoreRefusal(QString::fromUtf8(kGoneText));
  });
}
