#include "estimates/ExcelEstimate.h"

#include <QTimer>
#include <algorithm>

#include "core/Codes.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/Selection.h"
#include "estimates/EstimateSeams.h"
#include "estimates/ExcelHandOver.h"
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

qint64 amountOf(const QString& text) {
  qint64 v = 0;
  return PNX_ParseCurrency(text.trimmed(), v) ? v : 0;
}

}  // namespace

void frmAKEdit_BootExcel(RunContext& ctx, DealEstimateHost& host) {
  try {
    // The workbook's values are kept under the stored deal and row: a new deal, or a list the
    // database does not hold yet, is saved first.
    if (host.dealNo() < 1 || host.hasUnsavedChanges()) {
      if (PNX_MsgBox(ctx, QStringLiteral("新規作成の場合、案件、見積書情報を登録しなくてはなりません。\r\n登録してもよろしいですか？"), 292,
                     QStringLiteral("質問")) != 6)
        return;
      if (host.saveWithoutClosing() != DealSaveOutcome::Saved) return;
    }
    const int akno = host.dealNo();
    if (akno < 1) return;
    const int row = std::max(1, host.activeRow());
    if (PNX_ExcelTakeBackWaiting(ctx, akno, row)) PNX_ResumeAKEdit_Excel(ctx);

    EstimateHandOverRequest req;
    req.akno = akno;
    req.akesseq = row;
    req.dealName = host.dealName();
    req.customerName = host.customerName();
    req.uriage = amountOf(host.cellText(row, 3));
    req.arari = amountOf(host.cellText(row, 4));
    const QString path = PNX_ExcelHandOverWorkbook(ctx, req);
    if (path.isEmpty()) return;
    PNX_ExcelReturns(ctx).returned = [&ctx] { switchTimAK(ctx, true); };
    // Left unopened, the file stays watched: the user can open it by the path the warning names.
    PNX_OpenDocument(ctx, path, QStringLiteral("見積書ファイルを開けませんでした。"));
    switchTimAK(ctx, true);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("frmAKEdit_BootExcel"), e);
  }
}

bool PNX_ResumeAKEdit_Excel(RunContext& ctx) {
  try {
    const ExcelHandBackResult r = PNX_ExcelHandBack(ctx);
    if (r.returned == 0) return true;
    switchTimAK(ctx, false);
    // Asked after the commit: nothing is held open while the question waits.
    if (r.replaced > 0)
      if (DealEstimateHost* host = PNX_OpenDealEstimateHost()) host->excelInit(r.rows);
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_ResumeAKEdit_Excel"), e);
    return false;
  }
}
