#include "masters/PurposeStore.h"

#include <QSqlQuery>
#include <cstring>

#include "analysis/PatternStore.h"
#include "core/DeletedFlag.h"
#include "core/Lookups.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "masters/MasterWrite.h"
#include "platform/db/Db.h"
#include "schedule/EntryStore.h"

namespace {

// What the editor's save writes back, and so what it confirms is still as read.
// The purpose's three rows together.
const RecordKind kRecord{
    "SELECT DVNO, DVNAME, DVMARK, STATUS, DEL_FLG FROM M_DV WHERE DVCTNO = ? AND DVNO IN (?, ?, ?) ORDER BY DVNO",
    "SELECT 1 FROM M_DV WHERE DVCTNO = ? AND DVNO IN (?, ?, ?)", "分類", "他のユーザまたはCSVの取込", true};

const char* const kGoneText = "分類が見つかりません。他のユーザにより変更された可能性があります。";

// "DVNO NOT IN (?, ?, ?)" for the purpose's own rows, nothing for an add.
QString exceptOwn(const PurposeRowNumbers* own, QVariantList& params) {
  if (!own) return {};
  params << (*own)[0] << (*own)[1] << (*own)[2];
  return QStringLiteral(" AND DVNO NOT IN (?, ?, ?)");
}

// The checks of a save on the values it writes, inside its transaction, so that a second try
// after another workstation's commit sees what that one wrote.
void checkFree(Db& db, const QString& name, const QString& mark, const PurposeRowNumbers* own, const QString& mode) {
  const QString reserved = PurposeStore::reservedMarkText(mark);
  if (!reserved.isEmpty()) throw StoreRefusal(reserved);
  QVariantList params{mark};
  QString sql = QStringLiteral("SELECT 1 FROM M_DV WHERE DVMARK = ?") + exceptOwn(own, params);
  if (db.exists(sql, params))
    throw StoreRefusal(QStringLiteral("分類記号【") + mark + QStringLiteral("】は使用中の為、登録できません。"));
  params.clear();
  sql = QStringLiteral("SELECT DVNAME FROM M_DV WHERE 1 = 1") + exceptOwn(own, params);
  if (PNX_MasterNameTaken(db, sql, params, name)) throw StoreRefusal(PNX_MasterDuplicateText(kPurposeWord, mode));
}

PurposeListRow readRow(const QSqlQuery& q) {
  return {q.value(0).toInt(),    q.value(1).toString(), q.value(2).toInt(),
          q.value(3).toString(), q.value(4).toString(), PNX_IsDeleted(q.value(5)), q.value(5).toInt()};
}

}  // namespace

PurposeStore::PurposeStore(RunContext& ctx) : m_ctx(ctx) {}

QString PurposeStore::storedText(const QString& typed, bool adding) {
  return adding ? PNX_Trim(typed) : PNX_RTrim(typed);
}

QString PurposeStore::reservedMarkText(const QString& stored) {
  if (stored != QStringLiteral("重") && stored != QStringLiteral("予")) return {};
  return QStringLiteral("分類記号【") + stored + QStringLiteral("】はシステムで使用しています。他の記号を入力してください。");
}

QString PurposeStore::listSql(const PurposeFilter& f, QVariantList& params, const QString& columns) {
  QString sql = QStringLiteral("SELECT ") +
                (columns.isEmpty() ? QStringLiteral("DV.DVCTNO, CT.CTNAME, DV.DVNO, DV.DVNAME, DV.DVMARK, DV.DEL_FLG")
                                   : columns) +
                QStringLiteral(" FROM M_DV DV JOIN M_CT CT ON DV.DVCTNO = CT.CTNO AND ") + PNX_LiveSql(u"CT") +
                QStringLiteral(" WHERE DV.STATUS = 2");
  if (f.ctno > 0) {
    sql += QStringLiteral(" AND DV.DVCTNO = ?");
    params << f.ctno;
  }
  if (!f.withDeleted) sql += QStringLiteral(" AND ") + PNX_LiveSql(u"DV");
  sql += QStringLiteral(" ORDER BY DV.DVCTNO, DV.DVNO");
  return sql;
}

QList<PurposeListRow> PurposeStore::list(const PurposeFilter& f) {
  QVariantList params;
  QSqlQuery q = m_ctx.db().exec(listSql(f, params), params);
  QList<PurposeListRow> rows;
  while (q.next()) rows.append(readRow(q));
  PNX_CheckFetch(q);
  return rows;
}

int PurposeStore::rowOf(const PurposeFilter& f, int dvno) {
  QVariantList params;
  QSqlQuery q = m_ctx.db().exec(listSql(f, params, QStringLiteral("DV.DVNO")), params);
  int row = 0;
  while (q.next()) {
    ++row;
    if (q.value(0).toInt() == dvno) return row;
  }
  PNX_CheckFetch(q);
  return 0;
}

QList<int> PurposeStore::rowNumbers(int dvctno, int dvno) {
  // By key first: a name another tool gave one row alone (a tab in it) must not part the row
  // from its purpose.
  if (const auto rows = PNX_PurposeRowsByKey(m_ctx.db(), dvctno, dvno)) return {(*rows)[0], (*rows)[1], (*rows)[2]};
  // Rows not laid out as the program writes them: by the name the done row holds now (the list
  // shows the name trimmed, and an update keeps leading blanks).
  QSqlQuery q = m_ctx.db().exec(QStringLiteral("SELECT DV.DVNO FROM M_DV DV WHERE DV.DVCTNO = ? AND DV.DVNAME = "
                                               "(SELECT S.DVNAME FROM M_DV S WHERE S.DVCTNO = ? AND S.DVNO = ?) "
                                               "ORDER BY DV.DVNO"),
                                {dvctno, dvctno, dvno});
  QList<int> rows;
  while (q.next()) rows.append(q.value(0).toInt());
  PNX_CheckFetch(q);
  return rows;
}

std::optional<PurposeListRow> PurposeStore::read(int dvctno, int dvno) {
  QSqlQuery q = m_ctx.db().exec(QStringLiteral("SELECT DV.DVCTNO, CT.CTNAME, DV.DVNO, DV.DVNAME, DV.DVMARK, "
                                               "COALESCE(DV.DEL_FLG, 0) FROM M_DV DV "
                                               "LEFT JOIN M_CT CT ON DV.DVCTNO = CT.CTNO "
                                               "WHERE DV.DVCTNO = ? AND DV.DVNO = ?"),
                                {dvctno, dvno});
  if (!q.next()) {
    PNX_CheckFetch(q);
    return std::nullopt;
  }
  return readRow(q);
}

int PurposeStore::insert(int ctno, const QString& name, const QString& mark, const QList<ChoiceAsRead>& choices) {
  const QString storedName = storedText(name, true);
  const QString storedMark = storedText(mark, true);
  int first = 0;
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    PNX_ConfirmChoices(db, choices);
    checkFree(db, storedName, storedMark, nullptr, kModeAdd);
    const int n = db.scalar(QStringLiteral("SELECT COALESCE(MAX(DVNO), 0) FROM M_DV")).toInt();
    for (int k = 1; k <= 3; ++k)
      db.execute(QStringLiteral("INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) "
                                "VALUES (?, ?, ?, ?, ?, 0)"),
                 {ctno, n + k, storedName, k == 3 ? kCancelledMark : storedMark, k});
    first = n + 1;
  });
  return first;
}

RecordAsRead PurposeStore::asRead(int dvctno, const PurposeRowNumbers& rows, const QString& name) {
  return RecordAsRead::take(m_ctx.db(), kRecord, {dvctno, rows[0], rows[1], rows[2]}, name);
}

ColumnValues PurposeStore::columns(int ctno, const QString& name, const QString& mark) {
  return {{"DVCTNO", ctno}, {"DVNAME", storedText(name, false)}, {"DVMARK", storedText(mark, false)}};
}

void PurposeStore::update(const PurposeRowNumbers& rows, int fromCtno, const ColumnValues& now,
                          const RecordEdit& edit, const QList<ChoiceAsRead>& choices) {
  const ColumnValues changed = edit.changed(now);
  // The done row stands for the purpose, as the editor read it.
  const int doneRow = rows[1] ? rows[1] : rows[0] ? rows[0] : rows[2];
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    edit.asRead().confirm(db);
    PNX_ConfirmChoices(db, choices);
    const auto after = [&](const char* column) {
      return PNX_ValueAfterSave(db, edit, now, column, "M_DV", "DVCTNO = ? AND DVNO = ?", {fromCtno, doneRow});
    };
    checkFree(db, after("DVNAME").toString(), after("DVMARK").toString(), &rows, kModeUpdate);
    const int toCtno = changed.contains("DVCTNO") ? changed.value("DVCTNO").toInt() : fromCtno;
    if (fromCtno != toCtno) {
      // What names the purpose by category and row follows it; otherwise its entries would
      // lose their purpose and its template would read 指定なし.
      PNX_MovePurposeEntries(db, fromCtno, {rows[0], rows[1], rows[2]}, toCtno);
      db.execute(QStringLiteral("UPDATE T_FTDV SET CTNO = ? WHERE CTNO = ? AND DVNO = ?"), {toCtno, fromCtno, rows[1]});
      PNX_MovePurposePatternRows(db, fromCtno, rows[1], toCtno);
    }
    // The purpose shows deleted by its done row, as the editor read it.
    const bool deleted = PNX_IsDeleted(
        db.scalar(QStringLiteral("SELECT DEL_FLG FROM M_DV WHERE DVCTNO = ? AND DVNO = ?"), {fromCtno, doneRow}));
    for (int k = 0; k < 3; ++k) {
      // A row the purpose was read without (stored so) is no row another user took away.
      if (rows[k] == 0) continue;
      ColumnValues set;
      for (const auto& [column, value] : changed.columns())
        set.add(column, k == 2 && std::strcmp(column, "DVMARK") == 0 ? QVariant(kCancelledMark) : value);
      if (PNX_MasterUpdate(db, "M_DV", set, "DVCTNO = ? AND DVNO = ?", {fromCtno, rows[k]}, deleted) == 0)
        throw StoreRefusal(QString::fromUtf8(kGoneText));
    }
  });
}

void PurposeStore::remove(const PurposeRowNumbers& rows, int ctno, const RecordAsRead& asRead) {
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    // A record another administrator or an import changed since the editor read it is not
    // the one the user chose to delete.
    asRead.confirm(db);
    // A row of the three already flagged deleted stays so; the purpose is refused only when
    // none of its rows was left to delete.
    int written = 0;
    for (int dvno : rows)
      if (dvno != 0) written += PNX_MarkDeleted(db, "M_DV", "DVCTNO = ? AND DVNO = ?", {ctno, dvno});
    if (written == 0) throw StoreRefusal(QString::fromUtf8(kGoneText));
  });
}
