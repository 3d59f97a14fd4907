#include "estimates/ExcelHandOver.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>

#include "core/Codes.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RowFingerprint.h"
#include "core/RunContext.h"
#include "estimates/EstimateFigures.h"
#include "estimates/EstimateFormat.h"
#include "estimates/EstimateRowData.h"
#include "estimates/EstimateStore.h"
#include "estimates/EstimateWorkbook.h"
#include "platform/db/Db.h"
#include "platform/run/Clock.h"
#include "platform/xl/Xlsx.h"

const char* const kExcelRowDeletedText =
    "見積一覧の行が、見積書を開いた後に案件編集、他のユーザまたはCSVの取込で削除されたため、反映しませんでした。\r\n"
    "見積一覧を確認してください。\r\n案件No %1 の %2 行目\r\n%3";
const char* const kExcelRowChangedText =
    "見積一覧の行または見積書が、見積書を開いた後に案件編集、他のユーザまたはCSVの取込で更新されたため、反映しませんでした。\r\n"
    "見積一覧を確認してから、もう一度起動してください。\r\n案件No %1 の %2 行目\r\n%3";
const char* const kExcelRowMovedText =
    "見積一覧の行が、見積書を開いた後に案件編集、他のユーザまたはCSVの取込で%4行目に移動され、行または見積書も更新されたため、"
    "反映しませんでした。\r\n見積一覧を確認してから、%4行目でもう一度起動してください。\r\n案件No %1 の %2 行目\r\n%3";
const char* const kExcelRowMovedWhileAskedText =
    "見積一覧の行が、反映の確認中に他のユーザまたはCSVの取込で%4行目に移動されたため、反映しませんでした。\r\n"
    "見積書ファイルをもう一度保存すると、%4行目に反映できます。\r\n案件No %1 の %2 行目\r\n%3";
const char* const kExcelBootRowChangedText =
    "%1の見積一覧の%2行目は、画面を開いた後に他のユーザまたはCSVの取込で変更または削除されました。\r\n"
    "見積書ファイルは作成せず、見積一覧を読み込み直します。内容を確認してから、もう一度起動してください。";
const char* const kExcelReturnPlaceText = "\r\n案件No %1 の %2 行目\r\n%3";

namespace {

constexpr int kPollMs = 2000;
// Tries of one write before a clash with other users' saves is given up.
constexpr int kAttempts = 20;

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

void warn(RunContext& ctx, const QString& text) { PNX_MsgBox(ctx, text, 48, QStringLiteral("警告")); }

void warnFile(RunContext& ctx, const QString& path, const QString& why) {
  warn(ctx, QStringLiteral("見積書ファイルを取り込めませんでした。\r\n%1\r\n%2").arg(shown(path), why));
}

QString today(RunContext& ctx) { return ctx.clock.now().date().toString(QStringLiteral("yyyyMMdd")); }

// The row and its document as stored now. With `lock` the row stays locked until the
// transaction ends: a deal save of another user then waits, or this write starts over.
EstimateRowState rowState(Db& db, int akno, int akesseq, bool lock) {
  EstimateRowState state;
  QSqlQuery q = db.execExact(QStringLiteral("SELECT AKESYMD, URIAGE, ARARI, AKESTNNO, AKESNO FROM T_AKES WHERE AKNO=? AND AKESSEQ=?") +
                                 (lock ? QStringLiteral(" WITH LOCK") : QString()),
                             {akno, akesseq});
  if (!q.next()) return state;
  QVariantList columns;
  for (int i = 0; i < 5; ++i) columns << q.value(i);
  state.columns = columns;
  if (!q.value(4).isNull()) state.documentPrint = PNX_EstimateFingerprint(db, akno, q.value(4).toInt());
  return state;
}

// The row as stored now, read as the deal editor reads its list: what 起動 compares with the
// row the editor shows.
std::optional<EstimateRowAsRead> rowAsStored(Db& db, int akno, int akesseq) {
  QSqlQuery q = db.execExact(QStringLiteral("SELECT AKESYMD, URIAGE, ARARI, AKESTNNO, AKESNO FROM T_AKES WHERE AKNO=? AND AKESSEQ=?"),
                             {akno, akesseq});
  if (!q.next()) return std::nullopt;
  const auto amount = [](const QVariant& v) {
    qint64 a = 0;
    return PNX_DbCurrency(v, a) ? std::optional<qint64>(a) : std::nullopt;
  };
  const auto whole = [](const QVariant& v) {
    bool ok = false;
    const int n = v.toInt(&ok);
    return !v.isNull() && ok ? std::optional<int>(n) : std::nullopt;
  };
  EstimateRowAsRead r;
  r.akesseq = akesseq;
  r.akesymd = q.value(0).isNull() ? QString() : q.value(0).toString().trimmed();
  r.uriage = amount(q.value(1));
  r.arari = amount(q.value(2));
  r.akestnno = whole(q.value(3));
  r.akesno = whole(q.value(4));
  return r;
}

// A refusal of the return of `h` naming the deal, the row where the file last found it and the
// file; a row that moved, with its number now.
QString rowRefusal(const char* text, const ExcelHandOver& h) {
  return QString::fromUtf8(text).arg(QString::number(h.akno), QString::number(h.akesseq), shown(h.path));
}

QString movedRefusal(const char* text, const ExcelHandOver& h, int now) {
  return QString::fromUtf8(text).arg(QString::number(h.akno), QString::number(h.akesseq), shown(h.path), QString::number(now));
}

// Where the row of hand-over `h` stands now, found by the mark of its staged row, which
// follows the row through every save and import (estimates/EstimateRowData.h), and whether its
// return may be written there: the refusal says what happened to the row. A row that only
// moved (a deletion above it, rows swapped by an import) takes the return at its new place.
// With `lock` the staged row and the row stay locked until the transaction ends.
struct ReturnPlace {
  int akno = 0;
  int akesseq = 0;
  QString refusal;
};

ReturnPlace returnPlaceOf(Db& db, const ExcelHandOver& h, bool lock) {
  ReturnPlace out{h.akno, h.akesseq, {}};
  QSqlQuery q = db.execExact(QStringLiteral("SELECT AKNO, AKESSEQ FROM T_AKESTMP WHERE TNNO=? AND HANDNO=?") +
                                 (lock ? QStringLiteral(" WITH LOCK") : QString()),
                             {h.tnno, h.mark});
  if (!q.next()) {
    out.refusal = rowRefusal(kExcelRowDeletedText, h);
    return out;
  }
  out.akno = q.value(0).toInt();
  out.akesseq = q.value(1).toInt();
  const EstimateRowState now = rowState(db, out.akno, out.akesseq, lock);
  if (now == h.handed) return out;
  // A row gone from under its staged row was removed by a road that left the staged row.
  if (!now.columns)
    out.refusal = rowRefusal(kExcelRowDeletedText, h);
  else if (out.akno != h.akno || out.akesseq != h.akesseq)
    out.refusal = movedRefusal(kExcelRowMovedText, h, out.akesseq);
  else
    out.refusal = rowRefusal(kExcelRowChangedText, h);
  return out;
}

// A new mark for a hand-over, never 0, as the run's session is made: two hand-overs, of any
// run, never share one.
qint64 newMark() { return qint64(QRandomGenerator::system()->bounded(quint64(1) << 62)) + 1; }

// The lines a workbook would take from the cells stored for the row, when they are older than
// the row: the row names an estimate sheet (a return names none, so the sheet was saved after
// the cells) or its 売上額 and 粗利額 are not what the lines sum to (typed in the list since).
struct OlderLines {
  qint64 uriage = 0;  // the lines' sums; 0 when they cannot be summed
  qint64 arari = 0;
};

std::optional<OlderLines> olderLines(const EstimateRowAsRead& row, const QHash<int, QStringList>& values) {
  if (!PNX_EstimateStoredHasLines(values)) return std::nullopt;
  const std::optional<std::pair<qint64, qint64>> sums = PNX_EstimateStoredSums(values);
  if (sums && !row.akesno && sums->first == row.uriage.value_or(0) && sums->second == row.arari.value_or(0))
    return std::nullopt;
  return OlderLines{sums ? sums->first : 0, sums ? sums->second : 0};
}

// The deal as the deal editor and its lists count it: there and not flagged deleted.
const RecordKind kReturnDeal{"SELECT 1 FROM M_AK WHERE AKNO = ?", "SELECT 1 FROM M_AK WHERE AKNO = ?", "案件",
                             "他のユーザ、案件一覧またはCSVの取込", true};

// Empty while the deal is there and not deleted, else the refusal naming it; `then` says what
// is not done. With `lock` the deal's row stays locked until the transaction ends: another
// user's delete then waits, or this write starts over and meets it.
QString dealRefusalOf(Db& db, const ExcelHandOver& h, const QString& then, bool lock) {
  if (lock) db.execExact(QStringLiteral("SELECT DEL_FLG FROM M_AK WHERE AKNO=? WITH LOCK"), {h.akno}).next();
  try {
    PNX_ConfirmRecordThere(db, kReturnDeal, {h.akno}, h.dealName, false, then);
    return {};
  } catch (const RecordChangedRefusal& r) {
    return r.message();
  }
}

// 起動 saves nothing: a deal gone or deleted since the editor read it is told so, and that no
// workbook is made.
QString bootRefusalOf(Db& db, int akno, const QString& dealName) {
  if (db.exists(PNX_RecordLiveSql(kReturnDeal), {akno})) return {};
  return PNX_RecordGoneText(PNX_RecordName(QString::fromUtf8(kReturnDeal.word), dealName),
                            QString::fromUtf8(kReturnDeal.by), QStringLiteral("見積書ファイルは作成しません"));
}

// A return refused over its deal: the refusal, the row and the file.
QString returnRefusalOf(Db& db, const ExcelHandOver& h, bool lock) {
  const QString refusal = dealRefusalOf(db, h, QStringLiteral("見積書を見積一覧に反映しません"), lock);
  if (refusal.isEmpty()) return {};
  return refusal + QString::fromUtf8(kExcelReturnPlaceText).arg(h.akno).arg(h.akesseq).arg(shown(h.path));
}

// Runs `work` in one transaction, committed when it says so. A clash with another user's
// write to a row it locks starts it over on what is stored now.
void inTransaction(Db& db, const std::function<bool()>& work) {
  for (int attempt = 1;; ++attempt) {
    try {
      Transaction t(db);
      if (work()) t.commit();
      return;
    } catch (const DbError& e) {
      if (!e.isLockConflict() || attempt >= kAttempts) throw;
    }
  }
}

}  // namespace

ExcelReturns::ExcelReturns(RunContext& ctx) : m_ctx(ctx) {
  poll.setInterval(kPollMs);
  connect(&poll, &QTimer::timeout, this, &ExcelReturns::pollOnce);
}

ExcelHandOver* ExcelReturns::find(int tnno, qint64 mark) {
  for (ExcelHandOver& h : handOvers)
    if (h.tnno == tnno && h.mark == mark) return &h;
  return nullptr;
}

ExcelHandOver* ExcelReturns::findWaiting(int tnno, int serial) {
  for (ExcelHandOver& h : handOvers)
    if (h.tnno == tnno && h.waiting && h.waiting->serial == serial) return &h;
  return nullptr;
}

void ExcelReturns::pollOnce() {
  // A warning waits for the user inside the poll; the polls it lets through must not take the
  // same file again.
  if (m_busy) return;
  m_busy = true;
  struct Key { int tnno; qint64 mark; };
  QList<Key> keys;
  for (const ExcelHandOver& h : handOvers) keys.append({h.tnno, h.mark});
  for (const Key& k : keys) {
    ExcelHandOver* h = find(k.tnno, k.mark);
    if (!h) continue;
    const QFileInfo fi(h->path);
    if (!fi.exists()) {
      h->seenTime = {};
      h->seenSize = -1;
      continue;
    }
    const QDateTime t = fi.lastModified();
    const qint64 size = fi.size();
    const bool settled = t == h->seenTime && size == h->seenSize;
    h->seenTime = t;
    h->seenSize = size;
    if (settled && t != h->takenTime) takeBack(*h);
  }
  m_busy = false;
}

bool ExcelReturns::takeBack(ExcelHandOver& h) {
  // Tried once per save: a file that cannot be taken back is not read again until it changes.
  h.takenTime = QFileInfo(h.path).lastModified();
  const ExcelHandOver key = h;
  EstimateWorkbookReturn ret;
  try {
    ret = PNX_ReadEstimateWorkbook(readXlsx(key.path));
  } catch (const XlError& e) {
    warnFile(m_ctx, key.path, QString::fromStdString(e.what()));
    return false;
  } catch (const EstimateWorkbookError& e) {
    warnFile(m_ctx, key.path, e.message());
    return false;
  }
  // Only read here, so that the user hears at once of a return that cannot be written; the
  // hand-back checks again where it writes, after the user's answer.
  ReturnPlace place;
  try {
    Db& db = m_ctx.db();
    Transaction t(db);
    place.refusal = returnRefusalOf(db, key, false);
    if (place.refusal.isEmpty()) place = returnPlaceOf(db, key, false);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("PNX_TakeBackAKEdit_Excel"), e);
    return false;
  }
  ExcelHandOver* still = find(key.tnno, key.mark);
  if (!place.refusal.isEmpty()) {
    if (still) still->waiting.reset();
    warn(m_ctx, place.refusal);
    if (refused) refused(key.akno);
    return false;
  }
  if (still) {
    still->akno = place.akno;
    still->akesseq = place.akesseq;
    still->waiting =
        ExcelHandOver::Waiting{++m_serial, place.akno, place.akesseq, today(m_ctx), ret.uriage, ret.arari, ret.cells};
  }
  if (returned) returned();
  return true;
}

ExcelReturns& PNX_ExcelReturns(RunContext& ctx) {
  if (!ctx.excelWatch) ctx.excelWatch = std::make_unique<ExcelReturns>(ctx);
  return static_cast<ExcelReturns&>(*ctx.excelWatch);
}

QString PNX_EstimateWorkFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("見積書作業"));
}

bool PNX_ExcelTakeBackWaiting(RunContext& ctx, int akno, int akesseq) {
  if (!ctx.excelWatch) return false;
  ExcelReturns& w = PNX_ExcelReturns(ctx);
  const int tnno = ctx.login.tnno;
  QList<qint64> marks;
  {
    Db& db = ctx.db();
    Transaction t(db);
    QSqlQuery q = db.exec(QStringLiteral("SELECT HANDNO FROM T_AKESTMP WHERE TNNO=? AND AKNO=? AND AKESSEQ=? AND HANDNO IS NOT NULL"),
                          {tnno, akno, akesseq});
    while (q.next()) marks << q.value(0).toLongLong();
  }
  bool waits = false;
  for (qint64 mark : marks) {
    ExcelHandOver* h = w.find(tnno, mark);
    if (!h) continue;
    const QFileInfo fi(h->path);
    if (fi.exists() && fi.lastModified() != h->takenTime) w.takeBack(*h);
    h = w.find(tnno, mark);
    waits = waits || (h && h->waiting);
  }
  return waits;
}

QString PNX_ExcelBootDealGone(RunContext& ctx, int akno, const QString& dealName) {
  Db& db = ctx.db();
  Transaction t(db);
  return bootRefusalOf(db, akno, dealName);
}

QString PNX_ExcelOlderWorkbookQuestion(RunContext& ctx, const EstimateHandOverRequest& req) {
  Db& db = ctx.db();
  Transaction t(db);
  if (!req.shown || !bootRefusalOf(db, req.akno, req.dealName).isEmpty()) return {};
  const std::optional<EstimateRowAsRead> stored = rowAsStored(db, req.akno, req.akesseq);
  if (!stored || *stored != *req.shown) return {};
  const std::optional<OlderLines> older = olderLines(*stored, PNX_EstimateRowCells(db, req.akno, req.akesseq));
  if (!older) return {};
  return QStringLiteral("%1の見積一覧の%2行目は、前回の見積書ファイルを反映した後に、案件編集、他のユーザまたはCSVの取込で見積書または金額が変更されています。\r\n"
                        "　前回の見積書ファイル：売上額 %3　粗利額 %4\r\n"
                        "　今の見積一覧の行：売上額 %5　粗利額 %6%7\r\n\r\n"
                        "前回の見積書ファイルの明細から始めますか？\r\n"
                        "「はい」：前回の見積書ファイルの明細から始めます。反映すると、この行の見積書と金額を置き換えます。\r\n"
                        "「いいえ」：見積一覧の今の行の売上額と粗利額から始めます。\r\n"
                        "「キャンセル」：見積書ファイルを作成しません。")
      .arg(PNX_RecordName(QStringLiteral("案件"), req.dealName))
      .arg(req.akesseq)
      .arg(PNX_EstimateYen(older->uriage), PNX_EstimateYen(older->arari), PNX_EstimateYen(stored->uriage.value_or(0)),
           PNX_EstimateYen(stored->arari.value_or(0)), stored->akesno ? QStringLiteral("（見積書あり）") : QString());
}

ExcelHandOverResult PNX_ExcelHandOverWorkbook(RunContext& ctx, const EstimateHandOverRequest& req) {
  ExcelHandOverResult result;
  const int tnno = ctx.login.tnno;
  const QString templatePath =
      QDir(ctx.serverData.value(QStringLiteral("SHEET^XLTSHEET")).trimmed()).filePath(QStringLiteral("新規見積書.xlsx"));
  XlWorkbook book;
  try {
    book = readXlsx(templatePath);
  } catch (const XlError& e) {
    warn(ctx, QStringLiteral("見積書のひな形を開けません。\r\n%1").arg(QString::fromStdString(e.what())));
    return result;
  }

  Db& db = ctx.db();
  ExcelHandOver h;
  h.tnno = tnno;
  h.akno = req.akno;
  h.akesseq = req.akesseq;
  h.dealName = req.dealName;
  h.mark = newMark();
  // The user's earlier hand-overs of the row, whose staged row this one replaces.
  QList<qint64> replaced;
  QString refusal;
  std::optional<EstimateRowAsRead> stored;
  EstimateWorkbookFill fill;
  inTransaction(db, [&] {
    result.rowChanged = false;
    // A deal deleted since the editor read it gets no workbook: its return could not be written.
    refusal = bootRefusalOf(db, h.akno, h.dealName);
    if (!refusal.isEmpty()) return false;
    // Locked until the commit: the row compared is the row the fingerprint and the cells are
    // taken of.
    h.handed = rowState(db, req.akno, req.akesseq, true);
    stored = rowAsStored(db, req.akno, req.akesseq);
    if (!stored || !req.shown || *stored != *req.shown) {
      result.rowChanged = true;
      refusal = QString::fromUtf8(kExcelBootRowChangedText)
                    .arg(PNX_RecordName(QStringLiteral("案件"), req.dealName))
                    .arg(req.akesseq);
      return false;
    }
    fill.values = PNX_EstimateRowCells(db, req.akno, req.akesseq);
    // Older lines are used only as the user chose when asked; older since the question (or never
    // asked about), the row is no longer what the editor showed.
    if (olderLines(*stored, fill.values)) {
      if (!req.start) {
        result.rowChanged = true;
        refusal = QString::fromUtf8(kExcelBootRowChangedText)
                      .arg(PNX_RecordName(QStringLiteral("案件"), req.dealName))
                      .arg(req.akesseq);
        return false;
      }
      if (*req.start == ExcelStart::Row) fill.values.clear();
    }
    replaced.clear();
    QSqlQuery q = db.exec(QStringLiteral("SELECT HANDNO FROM T_AKESTMP WHERE TNNO=? AND AKNO=? AND AKESSEQ=? AND HANDNO IS NOT NULL"),
                          {tnno, req.akno, req.akesseq});
    while (q.next()) replaced << q.value(0).toLongLong();
    db.execute(QStringLiteral("DELETE FROM T_AKESTMP WHERE TNNO=? AND AKNO=? AND AKESSEQ=?"), {tnno, req.akno, req.akesseq});
    db.execute(QStringLiteral("INSERT INTO T_AKESTMP (TNNO, AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, FLG, HANDNO) "
                              "VALUES (?, ?, ?, ?, ?, ?, 0, ?)"),
               {tnno, req.akno, req.akesseq, today(ctx), PNX_CurrencyDecimalText(stored->uriage.value_or(0)),
                PNX_CurrencyDecimalText(stored->arari.value_or(0)), h.mark});
    return true;
  });
  if (!refusal.isEmpty()) {
    warn(ctx, refusal);
    return result;
  }

  // The workbook is made from the row as stored.
  fill.dealName = req.dealName;
  fill.customerName = req.customerName;
  fill.uriage = stored->uriage.value_or(0);
  fill.arari = stored->arari.value_or(0);
  // The database account stays out of the file: the program, not the workbook, writes back.
  fill.dbInfo = QStringList{ctx.ini.serverName, ctx.ini.dataBaseName, QString(), QString(), QString::number(tnno),
                            QString::number(req.akno), QString::number(req.akesseq)}
                    .join(QLatin1Char('^'));
  fill.akesseq = req.akesseq;
  try {
    PNX_FillEstimateWorkbook(book, fill);
  } catch (const EstimateWorkbookError& e) {
    warn(ctx, QStringLiteral("見積書のひな形が正しくありません。\r\n%1\r\n%2").arg(shown(templatePath), e.message()));
    return result;
  }

  const QString folder = PNX_EstimateWorkFolder();
  const QString stem = QStringLiteral("%1_%2_%3").arg(req.akno).arg(req.akesseq).arg(ctx.clock.now().toString(QStringLiteral("yyyyMMddhhmmss")));
  QString path = QDir(folder).filePath(stem + QStringLiteral(".xlsx"));
  for (int i = 2; QFileInfo::exists(path); ++i) path = QDir(folder).filePath(QStringLiteral("%1_%2.xlsx").arg(stem).arg(i));
  try {
    if (!QDir().mkpath(folder)) throw XlError(QStringLiteral("フォルダを作成できません: %1").arg(shown(folder)));
    writeXlsx(book, path);
  } catch (const XlError& e) {
    warn(ctx, QStringLiteral("見積書ファイルを保存できませんでした。\r\n%1\r\n%2").arg(shown(path), QString::fromStdString(e.what())));
    return result;
  }

  ExcelReturns& w = PNX_ExcelReturns(ctx);
  h.path = path;
  h.takenTime = QFileInfo(path).lastModified();
  w.handOvers.removeIf([&](const ExcelHandOver& o) { return o.tnno == tnno && replaced.contains(o.mark); });
  w.handOvers.append(h);
  if (!w.poll.isActive()) w.poll.start();
  result.path = path;
  return result;
}

QList<ExcelWaitingReturn> PNX_ExcelWaitingReturns(RunContext& ctx) {
  QList<ExcelWaitingReturn> out;
  if (!ctx.excelWatch) return out;
  const int tnno = ctx.login.tnno;
  QList<ExcelHandOver*> waiting;
  for (ExcelHandOver& h : PNX_ExcelReturns(ctx).handOvers)
    if (h.tnno == tnno && h.waiting) waiting << &h;
  if (waiting.isEmpty()) return out;
  // Each at its row's place now (a save since the return was read may have moved the row): the
  // question and the deal editor's check are about that row, and the hand-back writes there.
  {
    Db& db = ctx.db();
    Transaction t(db);
    for (ExcelHandOver* h : waiting) {
      QSqlQuery q = db.exec(QStringLiteral("SELECT AKNO, AKESSEQ FROM T_AKESTMP WHERE TNNO=? AND HANDNO=?"), {tnno, h->mark});
      if (!q.next()) continue;
      h->waiting->akno = q.value(0).toInt();
      h->waiting->akesseq = q.value(1).toInt();
    }
  }
  for (const ExcelHandOver* h : waiting) out.append({h->waiting->akno, h->waiting->akesseq, h->waiting->serial});
  return out;
}

void PNX_ExcelDropReturns(RunContext& ctx, const QList<ExcelWaitingReturn>& returns) {
  if (!ctx.excelWatch) return;
  ExcelReturns& w = PNX_ExcelReturns(ctx);
  for (const ExcelWaitingReturn& r : returns)
    if (ExcelHandOver* h = w.findWaiting(ctx.login.tnno, r.serial)) h->waiting.reset();
}

ExcelHandBackResult PNX_ExcelHandBack(RunContext& ctx, const QList<ExcelWaitingReturn>& returns) {
  ExcelHandBackResult result;
  if (!ctx.excelWatch) return result;
  ExcelReturns& w = PNX_ExcelReturns(ctx);
  const int tnno = ctx.login.tnno;
  Db& db = ctx.db();

  // The returns as the user was asked about them: a later save taken back while the question
  // waited is not among them, and waits for the next tick.
  struct Taken {
    ExcelHandOver handOver;
    ExcelHandOver::Waiting waiting;
  };
  QList<Taken> taken;
  for (const ExcelWaitingReturn& r : returns)
    if (const ExcelHandOver* h = w.findWaiting(tnno, r.serial)) taken.append({*h, *h->waiting});

  struct Written {
    qint64 mark;
    int akno, akesseq;
    EstimateRowState now;
  };
  QList<Written> written;
  QStringList refusals;
  if (!taken.isEmpty()) {
    inTransaction(db, [&] {
      written.clear();
      refusals.clear();
      result.refused.clear();
      for (const Taken& t : taken) {
        const ExcelHandOver& h = t.handOver;
        ReturnPlace place;
        place.refusal = returnRefusalOf(db, h, true);
        if (place.refusal.isEmpty()) place = returnPlaceOf(db, h, true);
        // The row the question was about, else the deal editor's check was of another row.
        if (place.refusal.isEmpty() && (place.akno != t.waiting.akno || place.akesseq != t.waiting.akesseq))
          place.refusal = movedRefusal(kExcelRowMovedWhileAskedText, h, place.akesseq);
        if (!place.refusal.isEmpty()) {
          refusals << place.refusal;
          result.refused.append({t.waiting.akno, t.waiting.akesseq});
          continue;
        }
        db.execute(QStringLiteral("DELETE FROM T_AKES WHERE AKNO=? AND AKESSEQ=?"), {place.akno, place.akesseq});
        db.execute(QStringLiteral("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO) VALUES (?, ?, ?, ?, ?, ?)"),
                   {place.akno, place.akesseq, t.waiting.ymd, PNX_CurrencyDecimalText(t.waiting.uriage),
                    PNX_CurrencyDecimalText(t.waiting.arari), tnno});
        PNX_StoreEstimateRowCells(db, place.akno, place.akesseq, t.waiting.cells);
        written.append({h.mark, place.akno, place.akesseq, rowState(db, place.akno, place.akesseq, false)});
      }
      return true;
    });
  }
  // Each return answered is dealt with, written or refused; its file stays watched.
  for (const Taken& t : taken)
    if (ExcelHandOver* h = w.findWaiting(tnno, t.waiting.serial)) h->waiting.reset();
  // The row as written back (without a document) is what the next return of the file meets.
  for (const Written& r : written) {
    if (ExcelHandOver* h = w.find(tnno, r.mark)) {
      h->akno = r.akno;
      h->akesseq = r.akesseq;
      h->handed = r.now;
    }
    PNX_WriteLog(ctx, QStringLiteral("【更新】案件No : %1 見積一覧 %2行目（見積書ファイル）").arg(r.akno).arg(r.akesseq));
    result.rows.append({r.akno, r.akesseq});
  }
  for (const QString& text : refusals) warn(ctx, text);
  return result;
}
