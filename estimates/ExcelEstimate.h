#pragma once

class DealEstimateHost;
class RunContext;

// 起動 of the deal editor's estimate list: refuses a stored deal deleted meanwhile before it
// asks anything, saves the deal when it is new or changed (after the registration question),
// takes back a result still waiting for the row, asks where to start when the workbook stored
// for the row is older than the row's estimate sheet or figures, hands the active row to a
// working file of the estimate workbook while it is stored as the editor shows it (else the
// editor reads its list again), opens the file with the desktop's spreadsheet program and
// switches the main frame's timAK on.
void frmAKEdit_BootExcel(RunContext& ctx, DealEstimateHost& host);

// The tick of the main frame's timAK: once returns of the run's working files wait, switches
// the timer off and asks "見積書の更新を反映させますか？"; on はい writes them into the estimate
// lists (each row the open deal editor holds unsaved changes of only after its own question)
// and has the editor show them, or read its list again after a refused one. いいえ writes
// nothing. False after an unexpected error.
bool PNX_ResumeAKEdit_Excel(RunContext& ctx);
