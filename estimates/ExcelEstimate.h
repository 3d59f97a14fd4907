#pragma once

class DealEstimateHost;
class RunContext;

// 起動 of the deal editor's estimate list: saves the deal when it is new or changed (after the
// registration question), takes back a result still waiting for the row, hands the active row
// to a working file of the estimate workbook, opens it with the desktop's spreadsheet program
// and switches the main frame's timAK on.
void frmAKEdit_BootExcel(RunContext& ctx, DealEstimateHost& host);

// The tick of the main frame's timAK: writes the rows the run's working files returned into
// the estimate lists, switches the timer off once rows came back, and offers the open deal
// editor to reload its list. False after an unexpected error.
bool PNX_ResumeAKEdit_Excel(RunContext& ctx);
