#pragma once

#include <QDate>

class QWidget;
class RunContext;

// The report output screen frmPRReport (帳票印刷) of the calendar area, opened by name from
// the form registry, since this area cannot link that one. The dialog offers the Qt
// properties REPORTNO (0 daily, 1 weekly report), SelectDate, BumonNo and TantoNo (0: the
// blank entry) and may offer an invocable Initialize(), which is called after they are set;
// it is then shown modally through ctx.dialogs.

// Whether the report output screen is there to be opened.
bool PNX_ReportOutputAvailable();
// Sets the properties in the order REPORTNO, SelectDate, BumonNo, TantoNo and shows the
// dialog modally above `parent`; false when no such screen is registered.
bool PNX_ShowReportOutput(RunContext& ctx, QWidget* parent, int reportNo, const QDate& selectDate, int bumonNo,
                          int tantoNo);
