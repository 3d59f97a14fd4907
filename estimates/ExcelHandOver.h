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

// The estimate workbook's road without a window: an estimate row is staged in T_AKESTMP and
// handed to a working file made from the template 新規見積書; the run watches the file, and
// each save of it comes back as a returned T_AKESTMP row (FLG 1) with the file's cells, which
// the main frame's timer then writes into the deal's estimate list and T_AKEXCEL together.

// What the deal editor hands over for its active row.
struct EstimateHandOverRequest {
  int akno = 0;
  int akesseq = 0;
  QString dealName;      // txtAKName
  QString customerName;  // txtCustomer
  qint64 uriage = 0;     // the row's 売上額 and 粗利額, fixed point (0 when not numbers)
  qint64 arari = 0;
};

// A row of a deal's estimate list as stored at one moment: its T_AKES columns (none when the
// row is missing) and the fingerprint of the estimate document it names (empty for none).
struct EstimateRowState {
  std::optional<QVariantList> columns;
  QByteArray documentPrint;
  bool operator==(const EstimateRowState&) const = default;
};

// The messages of a return refused because its row is no longer as handed over; %1 the deal,
// %2 the row, %3 the working file. Moved: the row is gone, or another row now stands at its
// place. Changed: the row or its document was rewritten in place (another user's save, or a
// workbook return of another user).
extern const char* const kExcelRowMovedText;
extern const char* const kExcelRowChangedText;
// Appended to a refusal over the deal (deleted or gone): %1 the deal, %2 the row, %3 the file.
extern const char* const kExcelReturnPlaceText;

// One estimate row handed to a working file in this run.
struct ExcelHandOver {
  QString path;
  int tnno = 0;
  int akno = 0;
  int akesseq = 0;
  QString dealName;  // as the deal editor showed it, for the messages
  // The number of rows of the deal's list at the hand-over (after a hand-back: then): a row
  // changed while the list grew or shrank has moved.
  int dealRows = 0;
  // The row and its document as they stood at the hand-over (after a hand-back: as written
  // then). A return is taken back and written only while both are still so: another user's
  // change, or a row moved by a deletion above it, is never overwritten.
  EstimateRowState handed;
  // The cells of the last save taken back, written into T_AKEXCEL together with the returned
  // row, so that a return refused at the hand-back leaves them as they were too.
  std::optional<QList<EstimateCellValue>> returnedCells;
  // The file as it was last handed over or taken back, and as the last poll saw it.
  QDateTime takenTime;
  QDateTime seenTime;
  qint64 seenSize = -1;
  // The returned row was refused (a bad value); it waits for the next save of the file.
  bool refused = false;
};

// The run's watch over its working files. A poll notices a file whose time moved and whose
// size held over two polls, and takes it back (QFileSystemWatcher misses saves by rename).
class ExcelReturns : public QObject {
  Q_OBJECT
 public:
  explicit ExcelReturns(RunContext& ctx);

  QList<ExcelHandOver> handOvers;
  QTimer poll;
  // Called after a take-back has left a returned row: the screens switch the frame's timer on.
  std::function<void()> returned;

  ExcelHandOver* find(int tnno, int akno, int akesseq);
  // One poll over every hand-over.
  void pollOnce();
  // Reads the file and, in one transaction that first checks the deal is there and not
  // deleted and the row and its document are still as handed over, writes the returned row (T_AKESTMP, FLG 1); its cells wait for the
  // hand-back. A file that cannot be taken back, or a row changed since, gets a warning naming
  // it, nothing is written and the file stays watched. True when a returned row was written.
  bool takeBack(ExcelHandOver& h);

 private:
  RunContext& m_ctx;
  bool m_busy = false;
};

// The run's watch, made on first use (kept in ctx.excelWatch).
ExcelReturns& PNX_ExcelReturns(RunContext& ctx);

// The folder of the working files: 見積書作業 in the user's documents folder.
QString PNX_EstimateWorkFolder();

// Before a new hand-over of the login user's row: a save of its earlier working file that no
// poll has taken back yet is taken back now. True when a returned row of this run now waits
// for that row (the caller lets the hand-back take it first).
bool PNX_ExcelTakeBackWaiting(RunContext& ctx, int akno, int akesseq);

// Stages the row (T_AKESTMP, FLG 0, in one transaction), fills the template from the cells
// stored for the estimate now at that row (T_AKEXCEL, estimates/EstimateRowData.h),
// saves the working file and starts watching it. Returns the file's path; empty after a
// warning (the template cannot be read or lacks a name, the file cannot be saved). Throws
// DbError.
QString PNX_ExcelHandOverWorkbook(RunContext& ctx, const EstimateHandOverRequest& req);

// What one tick of the hand-back came to.
struct ExcelHandBackResult {
  int returned = 0;  // returned rows of this run's hand-overs that were dealt with
  int replaced = 0;  // estimate-list rows written
  QList<ReturnedEstimateRow> rows;  // those rows
};

// Writes this run's returned rows into T_AKES, and their cells into T_AKEXCEL, in one
// transaction and removes them: each row only while its deal is there and not deleted and the
// row and its document are still as handed over, else a warning naming the deal and the row
// and nothing of that return is written. Each row's 売上額 and 粗利額 are held to the range of
// the deal editor's cells (kEstimateRowAmountRule). Rows that anyone else left for the user stay untouched. A returned row with a
// bad date or amount gets a warning naming the file and is not written. Warnings come after
// the commit. Throws DbError.
ExcelHandBackResult PNX_ExcelHandBack(RunContext& ctx);
