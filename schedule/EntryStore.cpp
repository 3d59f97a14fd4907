#include "schedule/EntryStore.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/Codes.h"
#include "core/Exclusive.h"
#include "core/Lookups.h"
#include "core/MsgBox.h"
#include "core/RecordEdit.h"
#include "core/RowFingerprint.h"
#include "core/RunContext.h"
#include "platform/db/Db.h"
#include "platform/run/Clock.h"
#include "platform/text/TypedDate.h"

const char* const kNoEditRightText = "他の担当者のスケジュールを変更する権限がありません。";
const char* const kDayBusyText =
    "他のユーザが同じ日のスケジュールを更新しています。\r\nしばらくしてから、もう一度実行してください。";
const char* const kEntryChangedText =
    "このスケジュールは他のユーザによって変更または削除されました。\r\n画面を開き直してから、もう一度実行してください。";
// Whoever changed what was cut, the user's own later edit included: the words blame no one.
const char* const kCutSourceChangedText =
    "切り取ったスケジュールは、切り取った後に変更または削除されました。\r\n"
    "貼り付けを中止し、スケジュールを読み込み直します。内容を確認してから、もう一度切り取って貼り付けてください。";
const char* const kDayChangedText =
    "この日のスケジュールは、画面を表示した後に他のユーザによって変更されました。\r\n"
    "処理を中止し、スケジュールを読み込み直します。内容を確認してから、もう一度実行してください。";
const char* const kCutDayChangedText =
    "切り取った日のスケジュールは、切り取った後に変更または削除されました。\r\n"
    "貼り付けを中止し、スケジュールを読み込み直します。内容を確認してから、もう一度切り取って貼り付けてください。";

QString PNX_EntryDateOutOfRangeText(const QString& drymd) {
  const QString shown = drymd.size() == 8 ? drymd.left(4) + u'/' + drymd.mid(4, 2) + u'/' + drymd.mid(6, 2) : drymd;
  const QString format = QStringLiteral("yyyy/MM/dd");
  return QStringLiteral("%1は、スケジュールを登録できる日付（%2～%3）の範囲外です。")
      .arg(shown, PNX_FirstDate().toString(format), PNX_LastDate().toString(format));
}

namespace {

// Tries of one write before a clash with other users is given up.
constexpr int kAttempts = 8;

// The rows of the day were not those the transaction read: another writer got in between.
// The write is run again like any other clash.
class DayChanged : public std::runtime_error {
 public:
  DayChanged() : std::runtime_error("the day's entries changed while they were renumbered") {}
};

const QString kSelectRows = QStringLiteral(
    "SELECT DR.TNNO, DR.DRYMD, DR.DRSEQ, DR.DRSTARTTIME, DR.DRENDTIME, DR.DRMOVETIME_B, DR.DRMOVETIME_A, "
    "DR.CSNO, DR.DVCTNO, DR.DVNO, DR.AKNO, DR.CSTNNAME1, DR.CSTNNAME2, DR.CONTENTS, DR.NOTES, "
    "COALESCE(DV.STATUS, 0) AS STATUS "
    "FROM T_DR DR LEFT JOIN M_DV DV ON DR.DVNO = DV.DVNO AND DR.DVCTNO = DV.DVCTNO ");

// An empty text stays an empty text: the driver would bind a null QString as Null.
// A failed fetch only ends the rows (next() gives false); a lock conflict met while the rows
// are read must not pass as the end of the day.
void checkFetch(const QSqlQuery& q) {
  const QSqlError e = q.lastError();
  if (!e.isValid()) return;
  bool ok = false;
  const int code = e.nativeErrorCode().toInt(&ok);
  QString text = e.databaseText().trimmed();
  if (text.isEmpty()) text = e.text().trimmed();
  throw DbError(text, q.lastQuery(), ok ? code : 0);
}

QVariant textOrNull(const std::optional<QString>& v) {
  if (!v) return QVariant(QMetaType::fromType<QString>());
  return v->isNull() ? QVariant(QStringLiteral("")) : QVariant(*v);
}

QVariant intOrNull(const std::optional<int>& v) {
  return v ? QVariant(*v) : QVariant(QMetaType::fromType<int>());
}

std::optional<QString> optText(const QSqlRecord& r, const char* name) {
  const QVariant v = r.value(QLatin1String(name));
  if (v.isNull()) return std::nullopt;
  return v.toString();
}

std::optional<int> optInt(const QSqlRecord& r, const char* name) {
  const QVariant v = r.value(QLatin1String(name));
  if (v.isNull()) return std::nullopt;
  return v.toInt();
}

std::optional<QString> textIfNotEmpty(const QString& s) {
  return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
}

std::optional<int> numberIfAboveZero(int n) {
  return n < 1 ? std::nullopt : std::optional<int>(n);
}

// Leading and trailing blanks off; other white space (line breaks, wide blanks) stays.
QString trimBlanks(const QString& s) {
  qsizetype from = 0;
  qsizetype to = s.size();
  while (from < to && s.at(from) == u' ') ++from;
  while (to > from && s.at(to - 1) == u' ') --to;
  return s.mid(from, to - from);
}

std::optional<QString> trimmedOrNull(const std::optional<QString>& s) {
  if (!s) return std::nullopt;
  const QString t = trimBlanks(*s);
  return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// The text as it is when it holds more than blanks, else Null.
std::optional<QString> keptOrNull(const std::optional<QString>& s) {
  if (!s || trimBlanks(*s).isEmpty()) return std::nullopt;
  return s;
}

ColumnValues entryColumns(const EntryRecord& r) {
  return {{"DRSTARTTIME", textOrNull(r.startTime)}, {"DRENDTIME", textOrNull(r.endTime)},
          {"DRMOVETIME_B", intOrNull(r.moveB)},     {"DRMOVETIME_A", intOrNull(r.moveA)},
          {"CSNO", intOrNull(r.csno)},              {"DVCTNO", intOrNull(r.dvctno)},
          {"DVNO", intOrNull(r.dvno)},              {"AKNO", intOrNull(r.akno)},
          {"CSTNNAME1", textOrNull(r.cstnName1)},   {"CSTNNAME2", textOrNull(r.cstnName2)},
          {"CONTENTS", textOrNull(r.contents)},     {"NOTES", textOrNull(r.notes)}};
}

QVariantList columnValues(const EntryRecord& r) {
  QVariantList values;
  const ColumnValues columns = entryColumns(r);
  for (const auto& column : columns.columns()) values << column.second;
  return values;
}

// Every row written goes through here: a day outside the range of dates is refused, whatever
// the screen offered (a save, an insert of the deal editor or the plan, a paste of an entry
// or a day), and the transaction writes nothing.
void insertRecord(Db& db, const EntryRecord& r) {
  const QDate day = QDate::fromString(r.drymd, QStringLiteral("yyyyMMdd"));
  if (!PNX_DateInRange(day)) throw StoreRefusal(PNX_EntryDateOutOfRangeText(r.drymd));
  QVariantList params{r.tnno, r.drymd, r.drseq};
  params += columnValues(r);
  db.execute(QStringLiteral("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DRMOVETIME_B, "
                            "DRMOVETIME_A, CSNO, DVCTNO, DVNO, AKNO, CSTNNAME1, CSTNNAME2, CONTENTS, NOTES, "
                            "CSTNSEQ1, CSTNSEQ2, SEQFLG) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                            "NULL, NULL, NULL)"),
             params);
}

// Writes the columns of `r` that `edit` finds changed; a contact's name written anew drops the
// number it was picked by.
void updateRecord(Db& db, const EntryRecord& r, const RecordEdit& edit) {
  const ColumnValues now = entryColumns(r);
  const char* alsoSet = edit.changes(now, "CSTNNAME1")   ? (edit.changes(now, "CSTNNAME2") ? "CSTNSEQ1 = NULL, CSTNSEQ2 = NULL"
                                                                                           : "CSTNSEQ1 = NULL")
                        : edit.changes(now, "CSTNNAME2") ? "CSTNSEQ2 = NULL"
                                                         : "";
  const int n = edit.update(db, "T_DR", now, alsoSet, "TNNO = ? AND DRYMD = ? AND DRSEQ = ?", {r.tnno, r.drymd, r.drseq});
  if (n != 1) throw DayChanged();
}

// Gives the day's rows the numbers 1..n in the order of oldSeqs. Every row first moves
// below the lowest number the day may hold, so no new number meets an old one, whatever
// numbers (negative ones left by an older program included) the day held before.
void assignNumbers(Db& db, int tnno, const QString& drymd, const QList<int>& oldSeqs) {
  if (oldSeqs.isEmpty()) return;
  qint64 maxAbs = 0;
  for (int s : oldSeqs) maxAbs = std::max<qint64>(maxAbs, std::llabs(s));
  const qint64 offset = 2 * maxAbs + 1;
  const int moved = db.execute(QStringLiteral("UPDATE T_DR SET DRSEQ = -DRSEQ - ? WHERE TNNO = ? AND DRYMD = ?"),
                               {offset, tnno, drymd});
  if (moved != oldSeqs.size()) throw DayChanged();
  int counter = 1;
  for (int old : oldSeqs) {
    const qint64 parked = -qint64(old) - offset;
    const int n = db.execute(QStringLiteral("UPDATE T_DR SET DRSEQ = ?, SEQFLG = NULL "
                                            "WHERE TNNO = ? AND DRYMD = ? AND DRSEQ = ?"),
                             {counter, tnno, drymd, parked});
    if (n != 1) throw DayChanged();
    ++counter;
  }
}

template <typename T>
bool sameOpt(const std::optional<T>& a, const std::optional<T>& b) {
  return a.has_value() == b.has_value() && (!a || *a == *b);
}

}  // namespace

bool EntryRecord::sameContent(const EntryRecord& o) const {
  return sameOpt(startTime, o.startTime) && sameOpt(endTime, o.endTime) && sameOpt(moveB, o.moveB) &&
         sameOpt(moveA, o.moveA) && sameOpt(csno, o.csno) && sameOpt(dvctno, o.dvctno) && sameOpt(dvno, o.dvno) &&
         sameOpt(akno, o.akno) && sameOpt(cstnName1, o.cstnName1) && sameOpt(cstnName2, o.cstnName2) &&
         sameOpt(contents, o.contents) && sameOpt(notes, o.notes);
}

EntryRecord EntryRecord::fromRecord(const QSqlRecord& row) {
  EntryRecord r;
  r.tnno = row.value(QStringLiteral("TNNO")).toInt();
  r.drymd = row.value(QStringLiteral("DRYMD")).toString();
  r.drseq = row.value(QStringLiteral("DRSEQ")).toInt();
  r.startTime = optText(row, "DRSTARTTIME");
  r.endTime = optText(row, "DRENDTIME");
  r.moveB = optInt(row, "DRMOVETIME_B");
  r.moveA = optInt(row, "DRMOVETIME_A");
  r.csno = optInt(row, "CSNO");
  r.dvctno = optInt(row, "DVCTNO");
  r.dvno = optInt(row, "DVNO");
  r.akno = optInt(row, "AKNO");
  r.cstnName1 = optText(row, "CSTNNAME1");
  r.cstnName2 = optText(row, "CSTNNAME2");
  r.contents = optText(row, "CONTENTS");
  r.notes = optText(row, "NOTES");
  if (row.indexOf(QStringLiteral("STATUS")) >= 0) r.status = row.value(QStringLiteral("STATUS")).toInt();
  return r;
}

int PNX_EntryStatus(const QString& drymd, bool cancelled, const QDate& today) {
  if (cancelled) return 3;
  return drymd > today.toString(QStringLiteral("yyyyMMdd")) ? 1 : 2;
}

namespace {

// A purpose as the warnings name it: its name, or 目的№ and its number when it has no row.
QString purposeText(Db& db, int dvctno, int dvno) {
  QSqlQuery q = db.exec(QString::fromUtf8(kPurposeChoice.sql), {dvctno, dvno});
  if (q.next() && !q.value(0).isNull()) return trimBlanks(q.value(0).toString());
  checkFetch(q);
  return QString::fromUtf8(kPurposeChoice.word) + QStringLiteral("№") + QString::number(dvno);
}

// The refusal of a purpose without a row of the status the entry takes. `shown`: the purpose
// box shows the purpose (another is chosen instead), else it stands blank.
StoreRefusal noStatusRow(Db& db, int dvctno, int dvno, int status, bool shown) {
  const QString word = PNX_DRStatusText(status);
  const bool anyRow = db.exists(QStringLiteral("SELECT 1 FROM M_DV WHERE DVCTNO = ? AND DVNO = ?"), {dvctno, dvno});
  return StoreRefusal(QStringLiteral("目的内容「%1」には%2の区分がないため、%3として登録できません。\r\n%4")
                          .arg(purposeText(db, dvctno, dvno), anyRow ? word : QStringLiteral("予定・実績・取消"), word,
                               shown ? QStringLiteral("別の目的内容を選択してください。")
                                     : QStringLiteral("目的内容を選択してください。")));
}

}  // namespace

EntryPurposeRow PNX_EntryPurposeRow(RunContext& ctx, const EntryInput& in) {
  Db& db = ctx.db();
  const int status = PNX_EntryStatus(in.drymd, in.cancelled, ctx.clock.today());
  const EntryInput* shown = in.original ? in.shown.get() : nullptr;
  // The boxes that decide the row, as they showed the stored entry when the editor opened.
  const bool purposeAsShown = shown && in.dvctno.value_or(0) == shown->dvctno.value_or(0) &&
                              in.dvno.value_or(0) == shown->dvno.value_or(0);
  const bool statusAsShown = purposeAsShown && in.cancelled == shown->cancelled;
  if (in.dvctno && in.dvno.value_or(0) > 0) {
    const int row = PNX_GetSTATUS(ctx, *in.dvctno, *in.dvno, status);
    if (row > 0) return {row};
    // Only the day, not the user, asks for a row the purpose lacks: the stored one stays.
    if (statusAsShown) return {std::nullopt, true};
    throw noStatusRow(db, *in.dvctno, *in.dvno, status, true);
  }
  if (purposeAsShown) {
    // The purpose box stands blank over the stored purpose (or none, as a planned visit's 0):
    // it stays unless 取消 changed, which moves it to its row of the new status.
    if (statusAsShown) return {std::nullopt, true};
    if (in.original->dvno.value_or(0) < 1) throw StoreRefusal(QStringLiteral("目的内容を選択してください。"));
    const int ctno = in.original->dvctno.value_or(0);
    const int row = PNX_GetSTATUS(ctx, ctno, *in.original->dvno, status);
    if (row > 0) return {row};
    throw noStatusRow(db, ctno, *in.original->dvno, status, false);
  }
  // No purpose: a ticked 取消 would be lost, the status living in the purpose's row.
  if (in.cancelled) throw StoreRefusal(QStringLiteral("目的内容を選択してください。"));
  return {};
}

int PNX_RenumberDR(Db& db, int tnno, const QString& drymd, int trackedSeq) {
  std::optional<Transaction> own;
  if (!db.inTransaction()) own.emplace(db);
  QList<int> order;
  {
    QSqlQuery q = db.exec(QStringLiteral("SELECT DR.DRSEQ, CASE WHEN DV.STATUS = 3 THEN 0 ELSE 1 END AS CANCELFIRST "
                                         "FROM T_DR DR LEFT JOIN M_DV DV "
                                         "ON DR.DVNO = DV.DVNO AND DR.DVCTNO = DV.DVCTNO "
                                         "WHERE DR.TNNO = ? AND DR.DRYMD = ? "
                                         "ORDER BY 2, DR.DRSTARTTIME NULLS FIRST, DR.DRSEQ"),
                          {tnno, drymd});
    while (q.next()) order.append(q.value(0).toInt());
    checkFetch(q);
  }
  int result = trackedSeq;
  if (trackedSeq != 0) {
    const qsizetype at = order.indexOf(trackedSeq);
    if (at >= 0) result = int(at) + 1;
  }
  assignNumbers(db, tnno, drymd, order);
  if (own) own->commit();
  return result;
}

int PNX_MovePurposeEntries(Db& db, int fromCtno, const QList<int>& dvnos, int toCtno) {
  if (dvnos.isEmpty() || fromCtno == toCtno) return 0;
  std::optional<Transaction> own;
  if (!db.inTransaction()) own.emplace(db);
  QString placeholders;
  QVariantList params{toCtno, fromCtno};
  for (int dvno : dvnos) {
    placeholders += placeholders.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
    params << dvno;
  }
  const int moved = db.execute(
      QStringLiteral("UPDATE T_DR SET DVCTNO = ? WHERE DVCTNO = ? AND DVNO IN (%1)").arg(placeholders), params);
  if (own) own->commit();
  return moved;
}

EntryStore::EntryStore(RunContext& ctx) : m_ctx(ctx) {}

bool EntryStore::canEdit(int tnno) const {
  return m_ctx.login.admin || tnno == m_ctx.login.tnno;
}

void EntryStore::requireRight(int tnno) const {
  if (!canEdit(tnno)) throw StoreRefusal(QString::fromUtf8(kNoEditRightText));
}

void EntryStore::inTransaction(const std::function<void()>& work) {
  Db& db = m_ctx.db();
  if (db.inTransaction()) {
    PNX_ExclusiveConfirm(db, m_ctx.heldLocks);
    work();
    return;
  }
  for (int attempt = 1;; ++attempt) {
    try {
      Transaction tx(db);
      // The entry editor's lock, the plan's, the calendar's: one taken away refuses the write.
      PNX_ExclusiveConfirm(db, m_ctx.heldLocks);
      work();
      tx.commit();
      return;
    } catch (const DbError& e) {
      // Firebird reports a write that met another user's write to the same rows as an update
      // conflict, a deadlock or a duplicate key; the day is then read afresh and written again.
      if (!e.isLockConflict() && !e.isKeyViolation()) throw;
      if (attempt >= kAttempts) throw StoreRefusal(QString::fromUtf8(kDayBusyText));
    } catch (const DayChanged&) {
      if (attempt >= kAttempts) throw StoreRefusal(QString::fromUtf8(kDayBusyText));
    }
    QThread::msleep(QRandomGenerator::global()->bounded(5, 30) * attempt);
  }
}

std::optional<EntryRecord> EntryStore::read(int tnno, const QString& drymd, int drseq) {
  QSqlQuery q = m_ctx.db().exec(kSelectRows + QStringLiteral("WHERE DR.TNNO = ? AND DR.DRYMD = ? AND DR.DRSEQ = ?"),
                                {tnno, drymd, drseq});
  if (!q.next()) {
    checkFetch(q);
    return std::nullopt;
  }
  return EntryRecord::fromRecord(q.record());
}

QList<EntryRecord> EntryStore::readDay(int tnno, const QString& drymd) {
  QList<EntryRecord> rows;
  QSqlQuery q = m_ctx.db().exec(kSelectRows + QStringLiteral("WHERE DR.TNNO = ? AND DR.DRYMD = ? ORDER BY DR.DRSEQ"),
                                {tnno, drymd});
  while (q.next()) rows.append(EntryRecord::fromRecord(q.record()));
  checkFetch(q);
  return rows;
}

int EntryStore::maxSeq(int tnno, const QString& drymd) {
  return m_ctx.db()
      .scalar(QStringLiteral("SELECT COALESCE(MAX(DRSEQ), 0) FROM T_DR WHERE TNNO = ? AND DRYMD = ?"), {tnno, drymd})
      .toInt();
}

void EntryStore::lockDays(QList<std::pair<int, QString>> days) {
  // Two writers of one day then queue at its first row instead of each holding some rows the
  // other waits for: Firebird breaks such a deadlock only after a long timeout. A row changed
  // by a writer that committed meanwhile makes this an update conflict, and the write starts
  // over on fresh data.
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  for (const auto& [tnno, drymd] : days) {
    QSqlQuery q = m_ctx.db().exec(
        QStringLiteral("SELECT DRSEQ FROM T_DR WHERE TNNO = ? AND DRYMD = ? ORDER BY DRSEQ WITH LOCK"), {tnno, drymd});
    while (q.next()) {
    }
    checkFetch(q);
  }
}

int EntryStore::nextSeq(int tnno, const QString& drymd) {
  // Above every number the day holds, and never below 1.
  return std::max(maxSeq(tnno, drymd), 0) + 1;
}

void EntryStore::compactDay(int tnno, const QString& drymd) {
  QList<int> order;
  {
    QSqlQuery q = m_ctx.db().exec(
        QStringLiteral("SELECT DRSEQ FROM T_DR WHERE TNNO = ? AND DRYMD = ? ORDER BY DRSEQ"), {tnno, drymd});
    while (q.next()) order.append(q.value(0).toInt());
    checkFetch(q);
  }
  assignNumbers(m_ctx.db(), tnno, drymd, order);
}

std::optional<int> EntryStore::locate(const EntryRecord& expected) {
  const QList<EntryRecord> day = readDay(expected.tnno, expected.drymd);
  for (const EntryRecord& r : day)
    if (r.drseq == expected.drseq && r.sameContent(expected)) return r.drseq;
  for (const EntryRecord& r : day)
    if (r.sameContent(expected)) return r.drseq;
  return std::nullopt;
}

EntryRecord EntryStore::rowOf(const EntryInput& in) const {
  EntryRecord row;
  row.tnno = in.tnno;
  row.drymd = in.drymd;
  row.startTime = textIfNotEmpty(in.startTime);
  row.endTime = textIfNotEmpty(in.endTime);
  row.moveB = in.moveB;
  row.moveA = in.moveA;
  row.csno = numberIfAboveZero(in.csno);
  row.dvctno = in.dvctno;
  row.akno = numberIfAboveZero(in.akno);
  row.cstnName1 = textIfNotEmpty(in.tanto1);
  row.cstnName2 = textIfNotEmpty(in.tanto2);
  row.contents = textIfNotEmpty(in.contents);
  row.notes = textIfNotEmpty(in.notes);
  return row;
}

SaveResult EntryStore::save(const EntryInput& in) {
  requireRight(in.tnno);
  SaveResult result;
  inTransaction([&] {
    Db& db = m_ctx.db();
    result = {};
    lockDays({{in.tnno, in.drymd}});
    PNX_ConfirmChoices(db, in.choices);
    EntryRecord row = rowOf(in);
    const EntryPurposeRow purpose = PNX_EntryPurposeRow(m_ctx, in);
    row.dvno = purpose.asStored && in.original ? in.original->dvno : purpose.dvno;
    if (in.original) {
      EntryRecord expected = *in.original;
      expected.tnno = in.tnno;
      expected.drymd = in.drymd;
      const std::optional<int> at = locate(expected);
      if (!at) throw StoreRefusal(QString::fromUtf8(kEntryChangedText));
      row.drseq = *at;
      RecordEdit edit;
      if (in.shown) {
        // DVNO is the status rule's, not a box's: written whenever the rule gives another row
        // than the stored one, and left alone where it keeps the stored one.
        EntryRecord shownRow = rowOf(*in.shown);
        shownRow.dvno = in.original->dvno;
        edit = RecordEdit({}, entryColumns(shownRow));
      }
      updateRecord(db, row, edit);
    } else {
      row.drseq = nextSeq(in.tnno, in.drymd);
      insertRecord(db, row);
      result.inserted = true;
    }
    result.drseq = PNX_RenumberDR(db, in.tnno, in.drymd, row.drseq);
    result.maxSeq = maxSeq(in.tnno, in.drymd);
  });
  return result;
}

int EntryStore::insert(const EntryRecord& given, const std::function<void()>& check) {
  requireRight(given.tnno);
  int drseq = 0;
  inTransaction([&] {
    lockDays({{given.tnno, given.drymd}});
    if (check) check();
    EntryRecord row = given;
    row.drseq = nextSeq(row.tnno, row.drymd);
    insertRecord(m_ctx.db(), row);
    drseq = PNX_RenumberDR(m_ctx.db(), row.tnno, row.drymd, row.drseq);
  });
  return drseq;
}

void EntryStore::deleteEntry(int tnno, const QString& drymd, int drseq, const EntryRecord* expected) {
  deleteEntryFound(tnno, drymd, [&]() -> std::optional<int> {
    if (!expected) return drseq;
    EntryRecord e = *expected;
    e.tnno = tnno;
    e.drymd = drymd;
    e.drseq = drseq;
    return locate(e);
  });
}

void EntryStore::deleteEntryFound(int tnno, const QString& drymd, const std::function<std::optional<int>()>& find) {
  requireRight(tnno);
  inTransaction([&] {
    lockDays({{tnno, drymd}});
    const std::optional<int> target = find();
    if (!target) throw StoreRefusal(QString::fromUtf8(kEntryChangedText));
    m_ctx.db().execute(QStringLiteral("DELETE FROM T_DR WHERE TNNO = ? AND DRYMD = ? AND DRSEQ = ?"),
                       {tnno, drymd, *target});
    compactDay(tnno, drymd);
  });
}

void EntryStore::deleteDay(int tnno, const QString& drymd, const std::function<bool()>& asShown) {
  requireRight(tnno);
  inTransaction([&] {
    lockDays({{tnno, drymd}});
    if (asShown && !asShown()) throw DayChangedRefusal(QString::fromUtf8(kDayChangedText));
    m_ctx.db().execute(QStringLiteral("DELETE FROM T_DR WHERE TNNO = ? AND DRYMD = ?"), {tnno, drymd});
  });
}

void EntryStore::pasteEntry(const EntryRecord& held, bool cut, int tnno, const QString& drymd,
                            const QList<ChoiceAsRead>& choices) {
  requireRight(tnno);
  if (cut) requireRight(held.tnno);
  inTransaction([&] {
    Db& db = m_ctx.db();
    if (cut)
      lockDays({{held.tnno, held.drymd}, {tnno, drymd}});
    else
      lockDays({{tnno, drymd}});
    PNX_ConfirmChoices(db, choices, kEntryPasteRefusalWords);
    if (cut) {
      const std::optional<int> at = locate(held);
      if (!at) throw CutSourceChanged(QString::fromUtf8(kCutSourceChangedText));
      db.execute(QStringLiteral("DELETE FROM T_DR WHERE TNNO = ? AND DRYMD = ? AND DRSEQ = ?"),
                 {held.tnno, held.drymd, *at});
      if (held.tnno != tnno || held.drymd != drymd) compactDay(held.tnno, held.drymd);
    }
    // A pasted entry takes the planned or done row by the target date, even when it was
    // cancelled; missing numbers are written as 0 and the interviewees as texts.
    EntryRecord row;
    row.tnno = tnno;
    row.drymd = drymd;
    row.drseq = nextSeq(tnno, drymd);
    row.startTime = keptOrNull(held.startTime);
    row.endTime = keptOrNull(held.endTime);
    row.moveB = held.moveB;
    row.moveA = held.moveA;
    row.csno = held.csno.value_or(0);
    row.dvctno = held.dvctno.value_or(0);
    row.dvno = PNX_GetSTATUS(m_ctx, held.dvctno.value_or(0), held.dvno.value_or(0),
                             PNX_EntryStatus(drymd, false, m_ctx.clock.today()));
    row.akno = held.akno.value_or(0);
    row.cstnName1 = held.cstnName1.value_or(QString());
    row.cstnName2 = held.cstnName2.value_or(QString());
    row.contents = keptOrNull(held.contents);
    row.notes = keptOrNull(held.notes);
    insertRecord(db, row);
    PNX_RenumberDR(db, tnno, drymd, row.drseq);
  });
}

int EntryStore::pasteDay(int srcTnno, const QString& srcDrymd, bool cut, int tnno, const QString& drymd,
                         const QList<EntryRecord>* held) {
  if (cut && srcTnno == tnno && srcDrymd == drymd) return 0;
  requireRight(tnno);
  if (cut) requireRight(srcTnno);
  int pasted = 0;
  inTransaction([&] {
    Db& db = m_ctx.db();
    pasted = 0;
    if (cut)
      lockDays({{srcTnno, srcDrymd}, {tnno, drymd}});
    else
      lockDays({{tnno, drymd}});
    const QList<EntryRecord> source = readDay(srcTnno, srcDrymd);
    // A cut moves what it cut, no entry another user put into the day since.
    if (cut && held &&
        !std::equal(source.begin(), source.end(), held->begin(), held->end(),
                    [](const EntryRecord& a, const EntryRecord& b) { return a.sameContent(b); }))
      throw CutSourceChanged(QString::fromUtf8(kCutDayChangedText));
    if (source.isEmpty()) return;
    const int status = PNX_EntryStatus(drymd, false, m_ctx.clock.today());
    int seq = nextSeq(tnno, drymd);
    // The entries as the source day holds them now, blanks trimmed; cancelled ones stay
    // cancelled, the others take the planned or done row by the target date.
    for (const EntryRecord& s : source) {
      EntryRecord row;
      row.tnno = tnno;
      row.drymd = drymd;
      row.drseq = seq++;
      row.startTime = trimmedOrNull(s.startTime);
      row.endTime = trimmedOrNull(s.endTime);
      row.moveB = s.moveB;
      row.moveA = s.moveA;
      row.csno = s.csno;
      row.dvctno = s.dvctno;
      if (s.dvno) row.dvno = s.status == 3 ? *s.dvno : PNX_GetSTATUS(m_ctx, s.dvctno.value_or(0), *s.dvno, status);
      row.akno = s.akno;
      row.cstnName1 = trimBlanks(s.cstnName1.value_or(QString()));
      row.cstnName2 = trimBlanks(s.cstnName2.value_or(QString()));
      row.contents = trimmedOrNull(s.contents);
      row.notes = trimmedOrNull(s.notes);
      insertRecord(db, row);
    }
    if (cut) {
      const int removed = db.execute(QStringLiteral("DELETE FROM T_DR WHERE TNNO = ? AND DRYMD = ?"),
                                     {srcTnno, srcDrymd});
      if (removed != source.size()) throw DayChanged();
    }
    PNX_RenumberDR(db, tnno, drymd);
    pasted = int(source.size());
  });
  return pasted;
}

bool PNX_RunStoreAction(RunContext& ctx, const QString& procedure, const std::function<void()>& action) {
  return PNX_RunSaveAction(ctx, procedure, action) == SaveActionResult::Saved;
}

SaveActionResult PNX_RunSaveAction(RunContext& ctx, const QString& procedure, const std::function<void()>& action) {
  try {
    action();
    return SaveActionResult::Saved;
  } catch (const RecordChangedRefusal& r) {
    PNX_MsgBox(ctx, r.message(), 48, QStringLiteral("警告"));
    return r.deleted() ? SaveActionResult::RecordDeleted : SaveActionResult::RecordChanged;
  } catch (const StoreRefusal& r) {
    PNX_MsgBox(ctx, r.message(), 48, QStringLiteral("警告"));
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, procedure, e);
  }
  return SaveActionResult::Refused;
}
