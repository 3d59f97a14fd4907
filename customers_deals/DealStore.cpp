#include "customers_deals/DealStore.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include "core/Codes.h"
#include "core/DeletedFlag.h"
#include "core/Exclusive.h"
#include "core/RunContext.h"
#include "estimates/EstimateFormat.h"
#include "estimates/EstimateRowData.h"
#include "estimates/EstimateStore.h"
#include "platform/db/Db.h"
#include "schedule/EntryStore.h"
#include "schedule/ReadTransaction.h"

const char* const kDealListChangedText =
    "この案件の見積一覧は、画面を開いた後に他のユーザ、Excelからの取込またはCSVの取込で更新されました。\r\n"
    "保存を中止し、見積一覧を読み込み直します。内容を確認してから、もう一度更新してください。";
const char* const kDealEstimateChangedText =
    "この案件の見積書（見積書№ %1）は、画面を開いた後に他のユーザが更新しました。\r\n"
    "保存を中止し、見積一覧と見積書を読み込み直します。内容を確認してから、もう一度更新してください。";
const char* const kDealBusyText =
    "他のユーザが案件を更新しています。\r\nしばらくしてから、もう一度実行してください。";
const char* const kNextVisitFailedText = "案件情報は保存しましたが、次回訪問予定は登録できませんでした。";
const char* const kNextVisitNotes = "【営業予定】 次回訪問予定";

namespace {

std::function<void()>& commitFault() {
  static std::function<void()> fault;
  return fault;
}

// Tries of one save before a clash with other users is given up.
constexpr int kAttempts = 20;
// AKNAME's length.
constexpr int kNameLength = 100;

// What a save writes back of the deal row (KAKUDO_OLD follows from the stored KAKUDO), and so
// what it confirms is still as read.
const RecordKind kDealRow{
    "SELECT AKNAME, TNNO, CSNO, JCYM, URYM, AKESSEQ, KAKUDO, LVYMD, NVYMD, DLYMD, DEL_FLG FROM M_AK WHERE AKNO = ?",
    "SELECT 1 FROM M_AK WHERE AKNO = ?", "案件", "他のユーザ、案件一覧またはCSVの取込", true};

QVariant nullInt() { return QVariant(QMetaType::fromType<int>()); }
QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }
QVariant intOrNull(const std::optional<int>& v) { return v ? QVariant(*v) : nullInt(); }
QVariant textOrNull(const QString& s) { return s.isEmpty() ? nullText() : QVariant(s); }

std::optional<int> optInt(const QVariant& v) {
  if (v.isNull()) return std::nullopt;
  bool ok = false;
  const int n = v.toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<qint64> optAmount(const QVariant& v) {
  qint64 a = 0;
  if (!PNX_DbCurrency(v, a)) return std::nullopt;
  return a;
}

QString trimmedText(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A valid date given as "yyyy/MM/dd" or as eight digits, as 'yyyyMMdd'; empty otherwise.
QString ymdOf(const QString& text) {
  QString t = text.trimmed();
  t.remove(u'/');
  static const QRegularExpression kDigits(QStringLiteral("^\\d{8}$"));
  if (!kDigits.match(t).hasMatch() || !QDate::fromString(t, QStringLiteral("yyyyMMdd")).isValid()) return {};
  return t;
}

std::optional<qint64> amountOf(const QString& text) {
  qint64 v = 0;
  if (!PNX_ParseCurrency(text.trimmed(), v)) return std::nullopt;
  return v;
}

// A whole number of the grid (a staff number, a document number), a fraction rounded.
std::optional<int> wholeOf(const QString& text) {
  const std::optional<qint64> v = amountOf(text);
  if (!v) return std::nullopt;
  const qint64 n = mdlReport_ES_Round(*v, 0, 0) / kCurrencyScale;
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
  return int(n);
}

QVariant amountOrNull(const std::optional<qint64>& v) { return v ? QVariant(PNX_CurrencyDecimalText(*v)) : nullText(); }

// The columns of a row of the estimate list, from the grid's cells or as stored.
ColumnValues rowColumns(const DealGridRow& row) {
  return {{"AKESYMD", textOrNull(ymdOf(row.akesymd))},
          {"URIAGE", amountOrNull(amountOf(row.uriage))},
          {"ARARI", amountOrNull(amountOf(row.arari))},
          {"AKESTNNO", intOrNull(wholeOf(row.akestnno))}};
}

ColumnValues rowColumns(const DealEstimateRow& row) {
  return {{"AKESYMD", textOrNull(row.akesymd)},
          {"URIAGE", amountOrNull(row.uriage)},
          {"ARARI", amountOrNull(row.arari)},
          {"AKESTNNO", intOrNull(row.akestnno)}};
}

}  // namespace

ColumnValues PNX_DealColumns(const DealInput& in) {
  bool seqOk = false;
  const int seq = in.akesseqText.trimmed().toInt(&seqOk);
  return {{"AKNAME", in.akname.left(kNameLength)},
          {"TNNO", intOrNull(in.tnno)},
          {"CSNO", in.csno < 1 ? nullInt() : QVariant(in.csno)},
          {"JCYM", textOrNull(in.jcym)},
          {"URYM", textOrNull(in.urym)},
          {"AKESSEQ", seqOk ? QVariant(seq) : nullInt()},
          {"KAKUDO", intOrNull(in.kakudo)},
          {"LVYMD", textOrNull(in.lvymd)},
          {"NVYMD", textOrNull(in.nvymd)},
          {"DLYMD", textOrNull(in.dlymd)}};
}

RecordAsRead DealStore::asRead(int akno, const QString& name) { return RecordAsRead::take(m_db, kDealRow, {akno}, name); }

std::optional<DealRecord> DealStore::read(int akno) {
  // One transaction: the fingerprint is of the values read.
  ReadTransaction reads(m_db);
  QSqlQuery q = m_db.exec(
      QStringLiteral("SELECT AK.AKNO, AK.AKNAME, AK.TNNO, AK.CSNO, AK.JCYM, AK.URYM, AK.AKESSEQ, "
                     "COALESCE(AK.KAKUDO, 0), COALESCE(AK.KAKUDO_OLD, 0), AK.LVYMD, AK.NVYMD, AK.DLYMD, TN.BMNO, "
                     "CS.CSNAME, COALESCE(AK.DEL_FLG, 0), CS.DEL_FLG "
                     "FROM M_AK AK LEFT JOIN M_TN TN ON AK.TNNO = TN.TNNO LEFT JOIN M_CS CS ON AK.CSNO = CS.CSNO "
                     "WHERE AK.AKNO = ?"),
      {akno});
  if (!q.next()) return std::nullopt;
  DealRecord r;
  r.akno = q.value(0).toInt();
  r.akname = q.value(1).isNull() ? QString() : q.value(1).toString();
  r.tnno = optInt(q.value(2));
  r.csno = optInt(q.value(3));
  r.jcym = trimmedText(q.value(4));
  r.urym = trimmedText(q.value(5));
  r.akesseq = optInt(q.value(6));
  r.kakudo = q.value(7).toInt();
  r.kakudoOld = q.value(8).toInt();
  r.lvymd = trimmedText(q.value(9));
  r.nvymd = trimmedText(q.value(10));
  r.dlymd = trimmedText(q.value(11));
  r.bmno = optInt(q.value(12));
  r.csname = q.value(13).isNull() ? QString() : q.value(13).toString();
  r.deleted = PNX_IsDeleted(q.value(14));
  r.delFlg = q.value(14).toInt();
  r.csDeleted = PNX_IsDeleted(q.value(15));
  r.asRead = asRead(akno, r.akname);
  return r;
}

QList<DealEstimateRow> DealStore::readEstimates(int akno) {
  QList<DealEstimateRow> rows;
  QSqlQuery q = m_db.execExact(
      QStringLiteral("SELECT AKES.AKESSEQ, AKES.AKESYMD, AKES.URIAGE, AKES.ARARI, AKES.AKESTNNO, AKES.AKESNO, "
                     "TN.TNNAME FROM T_AKES AKES LEFT JOIN M_TN TN ON AKES.AKESTNNO = TN.TNNO "
                     "WHERE AKES.AKNO = ? ORDER BY AKES.AKESSEQ"),
      {akno});
  while (q.next()) {
    DealEstimateRow r;
    r.akesseq = q.value(0).toInt();
    r.akesymd = trimmedText(q.value(1));
    r.uriage = optAmount(q.value(2));
    r.arari = optAmount(q.value(3));
    r.akestnno = optInt(q.value(4));
    r.akesno = optInt(q.value(5));
    r.tnname = q.value(6).isNull() ? QString() : q.value(6).toString();
    rows.append(r);
  }
  return rows;
}

DealSaveResult DealStore::save(const DealInput& in, const EstimateCache& cache, const QDate& today) {
  for (int attempt = 1;; ++attempt) {
    try {
      return saveOnce(in, cache, today);
    } catch (const DbError& e) {
      // Another user took the same new number, or changed a row this save writes, and
      // committed first: the save starts over on what is stored now.
      if (!e.isLockConflict() && !e.isKeyViolation()) throw;
      if (attempt >= kAttempts) throw StoreRefusal(QString::fromUtf8(kDealBusyText));
    }
    // A random pause, so that the one who lost does not meet the same writer again at once.
    QThread::msleep(QRandomGenerator::global()->bounded(5, 40) * std::min(attempt, 5));
  }
}

DealSaveResult DealStore::saveOnce(const DealInput& in, const EstimateCache& cache, const QDate& today) {
  Transaction tx(m_db);
  PNX_ExclusiveConfirm(m_db, m_locks);
  PNX_ConfirmChoices(m_db, in.choices);
  DealSaveResult result;
  result.cache = cache;
  int akno = in.akno;

  if (akno > 0) {
    in.loadedRecord.confirm(m_db);
    const QList<DealEstimateRow> stored = readEstimates(akno);
    bool same = stored.size() == in.loadedList.size();
    for (int i = 0; same && i < stored.size(); ++i) same = stored[i].sameStored(in.loadedList[i]);
    if (!same) throw DealChangedRefusal(QString::fromUtf8(kDealListChangedText));
    // A document's changes are written over its rows as the cache read them: they must still be
    // as read.
    QList<int> changed;
    QStringList numbers;
    for (const DealGridRow& row : in.rows) {
      bool ok = false;
      const int key = row.akesno.trimmed().toInt(&ok);
      if (!ok || cache.state(key) != EstimateState::Stored || changed.contains(key)) continue;
      const QByteArray read = cache.storedPrint(key);
      if (read.isEmpty() || PNX_EstimateFingerprint(m_db, akno, key) == read) continue;
      changed << key;
      numbers << QString::number(key);
    }
    if (!changed.isEmpty())
      throw DealChangedRefusal(QString::fromUtf8(kDealEstimateChangedText).arg(numbers.join(u'、')), changed);
  }

  ColumnValues columns = PNX_DealColumns(in);
  // The deal row and each row of its list as the editor's boxes showed them: what the user left
  // alone keeps its stored value.
  const RecordEdit edit = in.shown ? RecordEdit(in.loadedRecord, PNX_DealColumns(*in.shown)) : RecordEdit(in.loadedRecord);
  QHash<QString, RecordEdit> rowEdits;
  if (in.shown)
    for (const DealGridRow& row : in.shown->rows) rowEdits.insert(row.akesseq.trimmed(), RecordEdit({}, rowColumns(row)));

  bool updated = false;
  if (akno > 0) {
    if (in.kakudo && edit.changes(columns, "KAKUDO")) {
      const QVariant old = m_db.scalar(QStringLiteral("SELECT COALESCE(KAKUDO, 0) FROM M_AK WHERE AKNO = ?"), {akno});
      if (old.isValid() && old.toInt() != *in.kakudo) {
        columns.add("KAKUDO_OLD", old.toInt());
        columns.add("KAKUDO_OLDYMD", today.toString(QStringLiteral("yyyyMMdd")));
      }
    }
    // A deal shown deleted is revived; a flag the editor cannot show stays as stored.
    updated = PNX_UpdateColumns(m_db, "M_AK", edit.changed(columns), PNX_ReviveDeleted(m_db, "M_AK", "AKNO = ?", {akno}),
                                "AKNO = ?", {akno}) > 0;
    m_db.execute(QStringLiteral("DELETE FROM T_AKES WHERE AKNO = ?"), {akno});
  }
  if (!updated) {
    // A new deal, or one whose row was missing already when the editor read it (a row removed
    // since is refused above): written under its number.
    if (akno < 1) {
      akno = m_db.scalar(QStringLiteral("SELECT COALESCE(MAX(AKNO), 0) FROM M_AK")).toInt() + 1;
      result.inserted = true;
    }
    QVariantList params{akno};
    const ColumnValues columns = PNX_DealColumns(in);
    for (const auto& column : columns.columns()) params << column.second;
    m_db.execute(QStringLiteral("INSERT INTO M_AK(AKNO, AKNAME, TNNO, CSNO, JCYM, URYM, AKESSEQ, KAKUDO, LVYMD, "
                                "NVYMD, DLYMD, DEL_FLG, KAKUDO_OLD, KAKUDO_OLDYMD) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, NULL, NULL)"),
                 params);
  }

  // The documents the rows refer to; a document two rows share is stored once.
  // The documents take the deal's customer only when the user changed it; else each keeps its own.
  const std::optional<QVariant> customer =
      edit.changes(columns, "CSNO") ? std::optional<QVariant>(columns.value("CSNO")) : std::nullopt;
  QHash<int, int> storedAs;
  QList<int> kept;
  for (const DealGridRow& row : in.rows) {
    const QString text = row.akesno.trimmed();
    bool ok = false;
    const int key = text.toInt(&ok);
    if (text.isEmpty() || !ok) {
      result.estimateNos << row.akesno;
      continue;
    }
    if (!storedAs.contains(key)) storedAs.insert(key, mdlReport_ES_GetData(m_db, result.cache, akno, key, customer));
    const int n = storedAs.value(key);
    result.estimateNos << QString::number(n);
    if (!kept.contains(n)) kept << n;
  }
  PNX_DeleteUnreferencedEstimates(m_db, akno, kept);

  QHash<QString, DealEstimateRow> loadedRows;
  if (in.akno > 0)
    for (const DealEstimateRow& r : in.loadedList) loadedRows.insert(QString::number(r.akesseq), r);
  for (int r = 0; r < in.rows.size(); ++r) {
    const DealGridRow& row = in.rows[r];
    // A row read from the list keeps each stored value whose cell the user left alone.
    const QString origin = row.akesseq.trimmed();
    ColumnValues cells = rowColumns(row);
    if (rowEdits.contains(origin) && loadedRows.contains(origin))
      cells = rowEdits.value(origin).kept(cells, rowColumns(loadedRows.value(origin)));
    DealEstimateRow s;
    s.akesseq = r + 1;
    s.akesymd = cells.value("AKESYMD").toString();
    s.uriage = optAmount(cells.value("URIAGE"));
    s.arari = optAmount(cells.value("ARARI"));
    s.akestnno = optInt(cells.value("AKESTNNO"));
    s.akesno = wholeOf(result.estimateNos[r]);
    m_db.execute(QStringLiteral("INSERT INTO T_AKES(AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO, AKESNO) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {akno, s.akesseq, cells.value("AKESYMD"), cells.value("URIAGE"), cells.value("ARARI"),
                  cells.value("AKESTNNO"), intOrNull(s.akesno)});
    result.storedList << s;
  }
  // Rows of the list as confirmed above; a number claimed twice follows its first row only.
  QList<std::optional<int>> origins;
  QSet<int> stored;
  for (const DealEstimateRow& r : in.loadedList) stored.insert(r.akesseq);
  for (const DealGridRow& row : in.rows) {
    bool ok = false;
    const int from = row.akesseq.trimmed().toInt(&ok);
    origins << (in.akno > 0 && ok && stored.remove(from) ? std::optional<int>(from) : std::nullopt);
  }
  PNX_FollowEstimateRows(m_db, akno, origins);
  result.storedRecord = asRead(akno, in.akname.left(kNameLength));
  if (commitFault()) commitFault()();
  tx.commit();
  result.akno = akno;
  return result;
}

void PNX_SetDealCommitFault(std::function<void()> fault) { commitFault() = std::move(fault); }

void DealStore::markDeleted(int akno, const RecordAsRead& asRead) {
  Transaction tx(m_db);
  PNX_ExclusiveConfirm(m_db, m_locks);
  asRead.confirm(m_db);
  // A deal already gone or deleted is not reported as deleted now.
  if (PNX_MarkDeleted(m_db, "M_AK", "AKNO = ?", {akno}) == 0)
    throw RecordChangedRefusal(PNX_RecordDeletedText(PNX_RecordName(QString::fromUtf8(kDealRow.word), QString()),
                                                     QString::fromUtf8(kDealRow.by)),
                               true);
  tx.commit();
}

namespace {

// What books a visit refused after its deal was saved: the deal editor stays open with the
// booking asked, and its next 更新 books it. `reread`: the editor shows the choice anew first.
QString chooseAgainText(const QString& word, bool reread) {
  return word + (reread ? QStringLiteral("を読み込み直します。") : QStringLiteral("を")) +
         QStringLiteral("選び直してから、もう一度更新してください。");
}

// The deal editor's staff member is not the user: the refusal names whose day it would be, and
// a staff member whose day the user may change books it.
QString noRightText(const NextVisit& visit) {
  const QString name = visit.tnName.trimmed();
  return QStringLiteral("他の担当者") +
         (name.isEmpty() ? QStringLiteral("（担当者№%1）").arg(visit.tnno) : QStringLiteral("「") + name + QStringLiteral("」")) +
         QStringLiteral("のスケジュールを変更する権限がありません。\r\n") +
         chooseAgainText(QString::fromUtf8(kStaffChoice.word), false);
}

}  // namespace

QString PNX_NextVisitChoiceText(const ChoiceAsRead& choice) {
  // The deal is held to the number it was stored under a moment ago: nothing in the editor
  // brings it back, and its next 更新 says so.
  if (choice.kind == &kDealChoice) return QStringLiteral("この案件は、保存の後に他のユーザまたはCSVの取込で削除されました。");
  const QString word = QString::fromUtf8(choice.kind->word);
  const QString name = choice.name.trimmed();
  return (name.isEmpty() ? QStringLiteral("この") + word : word + QStringLiteral("「") + name + QStringLiteral("」")) +
         QStringLiteral("は、画面を開いた後に他のユーザまたはCSVの取込で削除または変更されました。\r\n") +
         chooseAgainText(word, true);
}

QString PNX_NextVisitKeptChoiceText(const ChoiceAsRead& choice) {
  const QString word = QString::fromUtf8(choice.kind->word);
  const QString name = choice.name.trimmed();
  const QString named = name.isEmpty() ? word + QStringLiteral("№") + choice.key.last().toString() : name;
  return word + QStringLiteral("「") + named + QStringLiteral("」は、削除されているか登録されていません。\r\n") +
         chooseAgainText(word, false);
}

bool PNX_BookNextVisit(RunContext& ctx, const NextVisit& visit) {
  EntryStore store(ctx);
  const int tnno = visit.tnno;
  const int csno = visit.csno;
  const int akno = visit.akno;
  if (!store.canEdit(tnno)) throw StoreRefusal(noRightText(visit));
  // The deal was committed just before: whoever deleted, renamed or removed its staff member,
  // customer or deal since, or booked the visit, is found once the day is locked. The deal is
  // held to its number, stored a moment ago.
  struct Record {
    ChoiceAsRead choice;
    bool kept;
  };
  QList<Record> records{{{&kStaffChoice, {tnno}, visit.tnName, false}, visit.tnKept},
                        {{&kDealChoice, {akno}, QString(), false}, false}};
  // A customer read deleted is kept on the deal, never booked: as one deleted since.
  if (csno > 0) records.append({{&kCustomerChoice, {csno}, visit.csName, false}, visit.csKept});
  struct AlreadyThere {};
  EntryRecord row;
  row.tnno = tnno;
  row.drymd = visit.drymd;
  row.csno = csno;
  row.dvctno = 0;
  row.dvno = 0;
  row.akno = akno;
  row.notes = QString::fromUtf8(kNextVisitNotes);
  try {
    store.insert(row, [&] {
      // The deal is saved already: the refusal says so rather than that the save stopped.
      for (const Record& r : records) {
        try {
          PNX_ConfirmChoices(ctx.db(), {r.choice});
        } catch (const ChoiceChangedRefusal&) {
          throw ChoiceChangedRefusal(r.kept ? PNX_NextVisitKeptChoiceText(r.choice) : PNX_NextVisitChoiceText(r.choice));
        }
      }
      if (ctx.db().exists(QStringLiteral("SELECT 1 FROM T_DR WHERE TNNO = ? AND DRYMD = ? AND CSNO = ? AND AKNO = ?"),
                          {tnno, visit.drymd, csno, akno}))
        throw AlreadyThere{};
    });
  } catch (const AlreadyThere&) {
    return false;
  }
  return true;
}
