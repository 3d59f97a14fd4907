/*
 * Registers the estimate sheet, the workbook starter and the hook that resumes the deal editor
 * after the spreadsheet.
 */
#include "estimates/EstimatesScreens.h"

#include "estimates/EstimateSeams.h"
#include "estimates/ExcelEstimate.h"
#include "estimates/frmReport_ES.h"
#include "shell/frmMain.h"

void registerEstimatesScreens() {
  PNX_RegisterEstimateSheet();
  PNX_SetEstimateWorkbookStarter(frmAKEdit_BootExcel);
  PNX_SetResumeAKEdit([](RunContext& ctx) { return PNX_ResumeAKEdit_Excel(ctx); });
}
