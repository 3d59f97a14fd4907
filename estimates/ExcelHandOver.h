#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <functional>
#include <optional>

#include "estimates/EstimateSeams.h"
#include "estimates/EstimateWorkbook.h"

class RunContext;

// The estimate workbook's road without a window: an estimate row, found stored as the deal
// editor shows it, is staged in T_AKESTMP and handed to a working file made from the template
// 新規見積書; the run watches the file, and each save of it comes back as a return waiting in
// the run (the row's sums and the file's cells). Nothing of it is written until the user has
// answered the main frame's timer's question; then the row and its cells are written into the
// deal's estimate list and T_AKEXCEL together, while the row is still as handed over.

// Where the workbook of a row starts when the workbook stored for the row is older than the
// row's estimate sheet or figures: the stored workbook, or the row as it is now (its 売上額 and
// 粗利額 as the one line, as for a row with no stored workbook).
enum class ExcelStart { Stored, Row };

// What the deal editor hands over for its active row.
struct EstimateHandOverRequest {
  int akno = 0;
  int akesseq = 0;
  QString dealName;      // txtAKName
  QString customerName;  // txtCustomer
  // The stored row the editor shows there, as it read it; none for a row it does not hold as
  // stored. The workbook is made only while the row is still stored so, and from the row as
  // stored.
  std::optional<EstimateRowAsRead> shown;
  // The user's answer to PNX_ExcelOlderWorkbookQuestion; none when it was not asked.
  std::optional<ExcelStart> start;
};

// A row of a deal's estimate list as stored at one moment: its T_AKES columns (none when the
// row is missing) and the fingerprint of the estimate document it names (empty for none).
struct EstimateRowState {
  std::optional<QVariantList> columns;
  QByteArray documentPrint;
  bool operator==(const EstimateRowState&) const = default;
};

// The messages of a return refused because its row is no longer as handed over, each by what
// happened to the row; %1 the deal, %2 the row where the file last found it, %3 the working
// file, %4 the row's number now. Deleted: the hand-over's staged row went with its row (a deal
// editor's save, another user's, a deal import). Changed: the row or its estimate sheet was
// rewritten in place (a deal editor's save, the sheet saved with it, a workbook return of
// another user, a deal import). Moved and changed: the row moved to %4 and was rewritten too.
// Moved while asked: the row moved to %4 after the return was read and before the answer to
// its question; a save of the file again brings it there.
extern const char* const kExcelRowDeletedText;
extern const char* const kExcelRowChangedText;
extern const char* const kExcelRowMovedText;
extern const char* const kExcelRowMovedWhileAskedText;
// 起動 refused because the row the deal editor shows is no longer stored so: %1 the deal's
// name, %2 the row.
extern const char* const kExcelBootRowChangedText;
// Appended to a refusal over the deal (deleted or gone): %1 the deal, %2 the row, %3 the file.
extern const char* const kExcelReturnPlaceText;

// One estimate row handed to a working file in this run.
struct ExcelHandOver {
  QString path;
  int tnno = 0;
  // The row's place when the file was handed over, or when a later return last found it.
  int akno = 0;
  int akesseq = 0;
  // The mark of this hand-over (T_AKESTMP.HANDNO): its staged row follows the row through
  // every save and import, so that a return finds the row wherever it went, or learns that it
  // was deleted, and never takes another hand-over's row for its own.
  qint64 mark = 0;
  QString dealName;  // as the deal editor showed it, for the messages
  // The row and its document as they stood at the hand-over (after a hand-back: as written
  // then). A return is taken back and written only while both are still so, wherever the row
  // now stands: another user's change is never overwritten.
  EstimateRowState handed;
  // The last save taken back and not yet answered: the row's date and sums and the file's
  // cells, written together at the hand-back after the user's はい, or dropped.
  struct Waiting {
    int serial = 0;  // tells a later save of the file taken back while the question waited
    // The row's place as the question and the deal editor's check are about it: where the
    // return is written, and nowhere else.
    int akno = 0;
    int akesseq = 0;
    QString ymd;
    qint64 uriage = 0;
    qint64 arari = 0;
    QList<EstimateCellValue> cells;
  };
  std::optional<Waiting> waiting;
  // The file as it was last handed over or taken back, and as the last poll saw it.
  QDateTime takenTime;
  QDateTime seenTime;
  qint64 seenSize = -1;
};

// A return waiting for the user's answer, as one tick of the hand-back asks about it.
struct ExcelWaitingReturn {
  int akno = 0;
  int akesseq = 0;
  int serial = 0;
};

// The run's watch over its working files. A poll notices a file whose time moved and whose
// size held over two polls, and takes it back (QFileSystemWatcher misses saves by rename).
class ExcelReturns : public QObject {
  Q_OBJECT
 public:
  explicit ExcelReturns(RunContext& ctx);

  QList<ExcelHandOver> handOvers;
  QTimer poll;
  // Called after a take-back has left a return waiting: the screens switch the frame's timer on.
  std::function<void()> returned;
  // Called after a take-back was refused because the row of deal `akno` is no longer as handed
  // over: the open deal editor reads its list again.
  std::function<void(int akno)> refused;

  ExcelHandOver* find(int tnno, qint64 mark);
  // The hand-over whose return `serial` waits.
  ExcelHandOver* findWaiting(int tnno, int serial);
  // One poll over every hand-over.
  void pollOnce();
  // Reads and checks the file, finds the deal there and not deleted and the row, under its
  // staged row's place now, and its document still as handed over, and leaves the return
  // waiting for the hand-back at that place. Writes nothing. A file that cannot be taken back,
  // or a row deleted or changed since, gets a warning naming it and the file stays watched.
  // True when a return now waits.
  bool takeBack(ExcelHandOver& h);

 private:
  RunContext& m_ctx;
  bool m_busy = false;
  int m_serial = 0;
};

// The run's watch, made on first use (kept in ctx.excelWatch).
ExcelReturns& PNX_ExcelReturns(RunContext& ctx);

// The folder of the working files: 見積書作業 in the user's documents folder.
QString PNX_EstimateWorkFolder();

// Before a new hand-over of the login user's row: a save of its earlier working file (the
// hand-over whose staged row stands at the row now) that no poll has taken back yet is taken
// back now. True when a return of this run now waits for that row (the caller lets the
// hand-back ask about it first).
bool PNX_ExcelTakeBackWaiting(RunContext& ctx, int akno, int akesseq);

// What a hand-over came to: the working file's path, empty after a warning (the deal gone, the
// row no longer stored as shown, the template unreadable or lacking a name, the file not
// saved); `rowChanged` when the row was refused, so that the deal editor reads its list again.
struct ExcelHandOverResult {
  QString path;
  bool rowChanged = false;
};

// The refusal of 起動 for deal `akno` (named `dealName`) when it is gone or flagged deleted, saying
// that no workbook is made; empty while it is there and not deleted. Read before 起動 asks or
// saves anything: a deal gone can be neither saved nor handed over.
QString PNX_ExcelBootDealGone(RunContext& ctx, int akno, const QString& dealName);

// The question 起動 asks before the workbook is made when the workbook stored for the row
// (T_AKEXCEL) would hand the user lines older than the row: the row names an estimate sheet (a
// return names none, so the sheet was saved after it) or its 売上額 and 粗利額 are no longer the
// sums of those lines. はい starts from the stored workbook, いいえ from the row as it is now,
// キャンセル makes nothing. Empty when there is nothing to ask: no stored lines, lines that are
// the row's, or a row no longer stored as the editor shows it (the hand-over refuses that).
// Reads only. Throws DbError.
QString PNX_ExcelOlderWorkbookQuestion(RunContext& ctx, const EstimateHandOverRequest& req);

// In one transaction: finds the deal there and not deleted and the row stored as the editor
// shows it (req.shown), stages the row as stored under a new mark of the hand-over (T_AKESTMP,
// FLG 0, HANDNO: what its returns find the row by, wherever it goes; the user's earlier staged
// row of that place goes, and its file is no longer watched), takes the row's fingerprint for
// its returns and reads the cells
// stored for the estimate at that row (T_AKEXCEL, estimates/EstimateRowData.h), used only as
// req.start says when they are older than the row (a workbook older since the question, or
// never asked about, is refused as a changed row); then fills the template from them and the
// row as stored, saves the working file and starts watching it. Throws DbError.
ExcelHandOverResult PNX_ExcelHandOverWorkbook(RunContext& ctx, const EstimateHandOverRequest& req);

// The returns of this run that wait for the user's answer, each at its row's place now (read
// from its staged row): the place the question is about and the hand-back writes to.
QList<ExcelWaitingReturn> PNX_ExcelWaitingReturns(RunContext& ctx);
// Drops these returns unwritten (いいえ, or a row the deal editor keeps); their files stay
// watched, and a later save of one is a new return.
void PNX_ExcelDropReturns(RunContext& ctx, const QList<ExcelWaitingReturn>& returns);

// What one tick of the hand-back came to.
struct ExcelHandBackResult {
  QList<ReturnedEstimateRow> rows;     // estimate-list rows written
  QList<ReturnedEstimateRow> refused;  // returns refused: their rows are no longer as handed over
};

// After the user's はい: writes these returns into T_AKES, and their cells into T_AKEXCEL, in
// one transaction: each only while its deal is there and not deleted, its staged row still at
// the place the return was read for (the place the question was about) and the row and its
// document still as handed over (the fingerprint taken at 起動, or at the last return
// written), else a warning naming the deal and the row by what happened, and nothing of that
// return is written. The staged row stays: the file stays watched, and its next save is a
// return of the same row.
// Each written row is logged as a save is. A return waiting no longer, or replaced by a later
// save of its file meanwhile, is left alone. Warnings come after the commit. Throws DbError.
ExcelHandBackResult PNX_ExcelHandBack(RunContext& ctx, const QList<ExcelWaitingReturn>& returns);
