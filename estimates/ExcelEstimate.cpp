#include "estimates/ExcelEstimate.h"

#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>

#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/Selection.h"
#include "estimates/EstimateSeams.h"
#include "estimates/ExcelHandOver.h"
#include "platform/run/MessagePresenter.h"
#include "shell/frmMain.h"

namespace {

void switchTimAK(RunContext& ctx, bool on) {
  frmMain* frame = PNX_MainFrame(ctx);
  if (!frame) return;
  if (on)
    frame->timAK->start();
  else
    frame->timAK->stop();
}

// The open deal editor of deal `akno`, or none.
DealEstimateHost* hostOf(int akno) {
  DealEstimateHost* host = PNX_OpenDealEstimateHost();
  return host && akno > 0 && host->dealNo() == akno ? host : nullptr;
}

}  // namespace

void frmAKEdit_BootExcel(RunContext& ctx, DealEstimateHost& host) {
  try {
    // The workbook's values are kept under the stored deal and row: a new deal or row, or a
    // list the database does not hold yet, is saved first. The question for a new one is the
    // sheet's; changes of a stored deal are called what they are.
    const int row = std::max(1, host.activeRow());
    // A stored deal deleted meanwhile is told first: the question to save it would offer what
    // cannot be done.
    if (host.dealNo() > 0) {
      if (const QString gone = PNX_ExcelBootDealGone(ctx, host.dealNo(), host.dealName()); !gone.isEmpty()) {
        PNX_MsgBox(ctx, gone, 48, QStringLiteral("警告"));
        return;
      }
    }
    const bool isNew = host.dealNo() < 1 || !host.rowAsRead(row);
    if (isNew || host.hasUnsavedChanges()) {
      const QString question =
          isNew ? QStringLiteral("新規作成の場合、案件、見積書情報を登録しなくてはなりません。\r\n登録してもよろしいですか？")
                : QStringLiteral("案件、見積書情報に登録されていない変更があります。見積書ファイルを作る前に登録しなくてはなりません。\r\n"
                                 "登録してもよろしいですか？");
      if (PNX_MsgBox(ctx, question, 292, QStringLiteral("質問")) != 6) return;
      if (host.saveWithoutClosing() != DealSaveOutcome::Saved) return;
    }
    const int akno = host.dealNo();
    if (akno < 1) return;
    // The row keeps the number it is stored under, which is its place in a list saved here.
    const std::optional<EstimateRowAsRead> shown = host.rowAsRead(row);
    const int akesseq = shown ? shown->akesseq : row;
    if (PNX_ExcelTakeBackWaiting(ctx, akno, akesseq)) PNX_ResumeAKEdit_Excel(ctx);

    EstimateHandOverRequest req;
    req.akno = akno;
    req.akesseq = akesseq;
    req.dealName = host.dealName();
    req.customerName = host.customerName();
    // As the editor shows it now: a return just taken may have shown the row anew.
    req.shown = host.rowAsRead(row);
    // A stored workbook older than the row's sheet or figures is never handed over as the
    // row's without a word: the user chooses where to start. The default starts from the row.
    if (const QString older = PNX_ExcelOlderWorkbookQuestion(ctx, req); !older.isEmpty()) {
      const int answer = PNX_MsgBox(ctx, older, MsgStyle::YesNoCancel + MsgStyle::Question + MsgStyle::DefaultButton2,
                                    QStringLiteral("質問"));
      if (answer != MsgAnswer::Yes && answer != MsgAnswer::No) return;
      req.start = answer == MsgAnswer::Yes ? ExcelStart::Stored : ExcelStart::Row;
    }
    const ExcelHandOverResult handed = PNX_ExcelHandOverWorkbook(ctx, req);
    if (handed.rowChanged) host.readEstimateListAgain();
    if (handed.path.isEmpty()) return;
    ExcelReturns& watch = PNX_ExcelReturns(ctx);
    watch.returned = [&ctx] { switchTimAK(ctx, true); };
    watch.refused = [](int refusedAkno) {
      if (DealEstimateHost* open = hostOf(refusedAkno)) open->readEstimateListAgain();
    };
    // Left unopened, the file stays watched: the user can open it by the path the warning names.
    PNX_OpenDocument(ctx, handed.path, QStringLiteral("見積書ファイルを開けませんでした。"));
    switchTimAK(ctx, true);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("frmAKEdit_BootExcel"), e);
  }
}

bool PNX_ResumeAKEdit_Excel(RunContext& ctx) {
  // A save taken back while the question waits switches the timer on again: its tick comes
  // back after this one, not inside it.
  static bool asking = false;
  if (asking) return true;
  try {
    const QList<ExcelWaitingReturn> waiting = PNX_ExcelWaitingReturns(ctx);
    if (waiting.isEmpty()) return true;
    switchTimAK(ctx, false);
    const QScopedValueRollback<bool> busy(asking, true);
    // Asked before anything is written: いいえ leaves every table as it was.
    if (PNX_MsgBox(ctx, QStringLiteral("見積書の更新を反映させますか？"), 292, QStringLiteral("質問")) != 6) {
      PNX_ExcelDropReturns(ctx, waiting);
      return true;
    }
    // A row the open deal editor holds unsaved changes of is replaced only after its question.
    QList<ExcelWaitingReturn> taken, kept;
    for (const ExcelWaitingReturn& r : waiting) {
      DealEstimateHost* host = hostOf(r.akno);
      (host && !host->takesReturn({r.akno, r.akesseq}) ? kept : taken).append(r);
    }
    PNX_ExcelDropReturns(ctx, kept);
    const ExcelHandBackResult r = PNX_ExcelHandBack(ctx, taken);
    if (DealEstimateHost* host = PNX_OpenDealEstimateHost()) {
      if (!r.rows.isEmpty()) host->excelInit(r.rows);
      for (const ReturnedEstimateRow& refused : r.refused)
        if (refused.akno == host->dealNo()) {
          host->readEstimateListAgain();
          break;
        }
    }
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_ResumeAKEdit_Excel"), e);
    return false;
  }
}
