/*
 * Keeps the notes templates (M_FT) and their assignment to purposes (T_FTDV). list() and rowOf()
 * share listSql(), so a template's row number matches its place in the list. Each write runs
 * inside PNX_MasterWrite and follows the same order: it confirms that the record or table is still
 * as the editor read it, then checks the name or the chosen rows, then writes. A save of the
 * assignments confirms the whole table as one record, then rewrites each purpose's row.
 */
#include "masters/TemplateStore.h"

#include <QSqlQuery>

#include "core/ChoiceAsRead.h"
#include "core/DeletedFlag.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "masters/MasterWrite.h"
#include "platform/db/Db.h"
#include "schedule/EntryStore.h"

namespace {

// What the editor's save writes back, and so what it confirms is still as read.
const RecordKind kRecord{"SELECT FTNAME, FORMAT, DEL_FLG FROM M_FT WHERE FTNO = ?",
                         "SELECT 1 FROM M_FT WHERE FTNO = ?", "様式", "他のユーザ", true};

// The assignment editor writes the whole table back.
const RecordKind kAssignments{"SELECT CTNO, DVNO, FTNO FROM T_FTDV ORDER BY CTNO, DVNO, FTNO",
                              "SELECT 1 FROM RDB$DATABASE", "分類様式", "他のユーザ", false};

// Refusal for an update or delete that touches no row, meaning the template's row no longer
// exists.
const char* const kGoneText = "様式が見つかりません。他のユーザにより変更された可能性があります。";

// A template as the assignment offers it.
const ChoiceKind kTemplateChoice{"SELECT FTNAME, DEL_FLG FROM M_FT WHERE FTNO = ?", "様式"};

// insert passes 0 as exceptFtno; no number that insert hands out is 0, since numbering starts at
// 1, so every row is compared.
bool nameTaken(Db& db, const QString& name, int exceptFtno) {
  return PNX_MasterNameTaken(db, QStringLiteral("SELECT FT.FTNAME FROM M_FT FT WHERE FT.FTNO <> ?"), {exceptFtno}, name);
}

// Ordering by FTNO alone keeps list() and rowOf() in the same order; without withDeleted, only
// live rows are selected.
QString listSql(bool withDeleted, const QString& columns) {
  return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM M_FT FT") +
         (withDeleted ? QString() : QStringLiteral(" WHERE ") + PNX_LiveSql(u"FT")) +
         QStringLiteral(" ORDER BY FT.FTNO");
}

// Expects the columns in the order FTNO, FTNAME, FORMAT, DEL_FLG. It keeps the stored DEL_FLG next
// to the derived deleted flag.
TemplateRow templateOf(const QSqlQuery& q) {
  return {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), PNX_IsDeleted(q.value(3)),
          q.value(3).toInt()};
}

}  // namespace

TemplateStore::TemplateStore(RunContext& ctx) : m_ctx(ctx) {}

QList<TemplateRow> TemplateStore::list(bool withDeleted) {
  QSqlQuery q = m_ctx.db().exec(listSql(withDeleted, QStringLiteral("FT.FTNO, FT.FTNAME, FT.FORMAT, FT.DEL_FLG")));
  QList<TemplateRow> rows;
  while (q.next()) rows.append(templateOf(q));
  PNX_CheckFetch(q);
  return rows;
}

// Counts rows up to the match. When ftno is not listed it returns the total, so with five rows and
// no match the result is 5.
int TemplateStore::rowOf(bool withDeleted, int ftno) {
  QSqlQuery q = m_ctx.db().exec(listSql(withDeleted, QStringLiteral("FT.FTNO")));
  int row = 0;
  while (q.next()) {
    ++row;
    if (q.value(0).toInt() == ftno) return row;
  }
  PNX_CheckFetch(q);
  return row;
}

std::optional<TemplateRow> TemplateStore::read(int ftno) {
  QSqlQuery q = m_ctx.db().exec(
      QStringLiteral("SELECT FT.FTNO, FT.FTNAME, FT.FORMAT, COALESCE(FT.DEL_FLG, 0) FROM M_FT FT WHERE FT.FTNO = ?"),
      {ftno});
  if (!q.next()) {
    PNX_CheckFetch(q);
    return std::nullopt;
  }
  return templateOf(q);
}

// Both trims happen before the transaction, so the name that is checked is the name that is
// written. The duplicate check and the MAX+1 numbering run in the same transaction: with a highest
// number of 7 the new template gets 8, and an empty table gives 1. An empty text is stored as
// Null.
int TemplateStore::insert(const QString& name, const QString& format) {
  const QString storedName = PNX_Trim(name);
  const QString storedText = PNX_Trim(format);
  int ftno = 0;
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    if (nameTaken(db, storedName, 0)) throw StoreRefusal(PNX_MasterDuplicateText(kTemplateWord, kModeAdd));
    ftno = db.scalar(QStringLiteral("SELECT COALESCE(MAX(FTNO), 0) FROM M_FT")).toInt() + 1;
    db.execute(QStringLiteral("INSERT INTO M_FT (FTNO, FTNAME, FORMAT, DEL_FLG) VALUES (?, ?, ?, 0)"),
               {ftno, storedName, nullIfEmpty(storedText)});
  });
  return ftno;
}

RecordAsRead TemplateStore::asRead(int ftno, const QString& name) {
  return RecordAsRead::take(m_ctx.db(), kRecord, {ftno}, name);
}

ColumnValues TemplateStore::columns(const QString& name, const QString& format) {
  return {{"FTNAME", PNX_RTrim(name)}, {"FORMAT", nullIfEmpty(PNX_RTrim(format))}};
}

// The name is checked as the row will hold it after the save: the new name if the user changed it,
// otherwise the stored one. If the update matches no row, the template is gone and the save is
// refused.
void TemplateStore::update(int ftno, const ColumnValues& now, const RecordEdit& edit) {
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    edit.asRead().confirm(db);
    const QString name = PNX_ValueAfterSave(db, edit, now, "FTNAME", "M_FT", "FTNO = ?", {ftno}).toString();
    if (nameTaken(db, name, ftno)) throw StoreRefusal(PNX_MasterDuplicateText(kTemplateWord, kModeUpdate));
    if (PNX_MasterUpdate(db, "M_FT", edit.changed(now), "FTNO = ?", {ftno}) == 0)
      throw StoreRefusal(QString::fromUtf8(kGoneText));
  });
}

void TemplateStore::remove(int ftno, const RecordAsRead& asRead) {
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    asRead.confirm(db);
    if (PNX_MarkDeleted(db, "M_FT", "FTNO = ?", {ftno}) == 0)
      throw StoreRefusal(QString::fromUtf8(kGoneText));
  });
}

QList<TemplateRow> TemplateStore::liveTemplates() {
  QSqlQuery q = m_ctx.db().exec(
      QStringLiteral("SELECT FTNO, FTNAME, FORMAT, DEL_FLG FROM M_FT WHERE %1 ORDER BY FTNO").arg(PNX_LiveSql()));
  QList<TemplateRow> rows;
  while (q.next()) rows.append(templateOf(q));
  PNX_CheckFetch(q);
  return rows;
}

// The LEFT JOINs keep purposes that have no category row or no assignment. A Null FT.FTNO reads as
// 0. A Null T.FTNO means the assigned number has no template, which sets ftFound false. Only the
// STATUS 2 row of each purpose is read.
QList<PurposeTemplateRow> TemplateStore::purposes() {
  QSqlQuery q = m_ctx.db().exec(
      QStringLiteral("SELECT DV.DVCTNO, CT.CTNAME, DV.DVNO, DV.DVNAME, FT.FTNO, T.FTNAME, T.FTNO, T.DEL_FLG"
                     " FROM M_DV DV"
                     " LEFT JOIN M_CT CT ON DV.DVCTNO = CT.CTNO"
                     " LEFT JOIN T_FTDV FT ON DV.DVCTNO = FT.CTNO AND DV.DVNO = FT.DVNO"
                     " LEFT JOIN M_FT T ON T.FTNO = FT.FTNO"
                     " WHERE %1 AND DV.STATUS = 2 ORDER BY DV.DVCTNO, DV.DVNO")
          .arg(PNX_LiveSql(u"DV")));
  QList<PurposeTemplateRow> rows;
  while (q.next())
    rows.append({q.value(0).toInt(), PNX_Trim(q.value(1).toString()), q.value(2).toInt(),
                 PNX_Trim(q.value(3).toString()), q.value(4).toInt(), q.value(5).toString(), !q.value(6).isNull(),
                 PNX_IsDeleted(q.value(7))});
  PNX_CheckFetch(q);
  return rows;
}

RecordAsRead TemplateStore::assignmentsAsRead() { return RecordAsRead::take(m_ctx.db(), kAssignments, {}, QString()); }

// Only rows that assign a template add choices, and each adds both its purpose and its template. A
// row with ftno 0 is deleted and nothing is inserted in its place. Everything runs in one
// transaction, so one refusal leaves the table unchanged.
void TemplateStore::saveAssignments(const QList<TemplateAssignment>& rows, const RecordAsRead& asRead) {
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    asRead.confirm(db);
    QList<ChoiceAsRead> choices;
    for (const TemplateAssignment& a : rows)
      if (a.ftno > 0)
        choices << ChoiceAsRead{&kPurposeChoice, {a.ctno, a.dvno}, a.dvname, false}
                << ChoiceAsRead{&kTemplateChoice, {a.ftno}, a.ftname, false};
    PNX_ConfirmChoices(db, choices);
    // A row holds its template alone and 指定なし is no row: each row the user changed
    // (core/RecordEdit.h, in the screen) is replaced whole, with no other column to keep.
    for (const TemplateAssignment& a : rows) {
      db.execute(QStringLiteral("DELETE FROM T_FTDV WHERE CTNO = ? AND DVNO = ?"), {a.ctno, a.dvno});
      if (a.ftno > 0)
        db.execute(QStringLiteral("INSERT INTO T_FTDV (CTNO, DVNO, FTNO) VALUES (?, ?, ?)"), {a.ctno, a.dvno, a.ftno});
    }
  });
}
