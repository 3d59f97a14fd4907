#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class RunContext;

// The estimate workbook's road without a window: an estimate row is staged in T_AKESTMP and
// handed to a working file made from the template 新規見積書; the run watches the file, and
// each save of it comes back as the row's T_AKEXCEL values and a returned T_AKESTMP row
// (FLG 1), which the main frame's timer then writes into the deal's estimate list.

// What the deal editor hands over for its active row.
struct EstimateHandOverRequest {
  int akno = 0;
  int akesseq = 0;
  QString dealName;      // txtAKName
  QString customerName;  // txtCustomer
  qint64 uriage = 0;     // the row's 売上額 and 粗利額, fixed point (0 when not numbers)
  qint64 arari = 0;
};

// One estimate row handed to a working file in this run.
struct ExcelHandOver {
  QString path;
  int tnno = 0;
  int akno = 0;
  int akesseq = 0;
  // The T_AKES row as it stood at the hand-over (after a take-back: as written then): the
  // hand-back replaces it only while it still carries this AKESNO.
  bool rowExisted = false;
  std::optional<int> akesno;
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
  // Reads the file and writes its values in one transaction; a file that cannot be taken
  // back gets a warning naming it, nothing is written and the file stays watched. True when
  // a returned row was written.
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

// Stages the row (T_AKESTMP, FLG 0, in one transaction), fills the template from T_AKEXCEL,
// saves the working file and starts watching it. Returns the file's path; empty after a
// warning (the template cannot be read or lacks a name, the file cannot be saved). Throws
// DbError.
QString PNX_ExcelHandOverWorkbook(RunContext& ctx, const EstimateHandOverRequest& req);

// What one tick of the hand-back came to.
struct ExcelHandBackResult {
  int returned = 0;  // returned rows of this run's hand-overs that were dealt with
  int replaced = 0;  // estimate-list rows written
};

// Writes this run's returned rows into T_AKES in one transaction and removes them: each row
// only while the T_AKES row still carries the AKESNO of the hand-over, else a warning and the
// row is left. Rows that anyone else left for the user stay untouched. A returned row with a
// bad date or amount gets a warning naming the file and is not written. Warnings come after
// the commit. Throws DbError.
ExcelHandBackResult PNX_ExcelHandBack(RunContext& ctx);
