#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include "analysis/CircleBook.h"
#include "analysis/StatisticsQuery.h"
#include "platform/xl/Workbook.h"

class QWidget;
class RunContext;

// The statistics print (統計): a one-page landscape report of the screen's result, laid out on a
// copy of the pie-chart workbook and shown in the report preview. The copy,
// <yyyymmdd>Statistics.xlsx in the run's folder, is the analysis prints' one output workbook
// (ctx.analyzeOutFile); the layout is never saved into it.
struct CirclePrintRequest {
  QString bumonText;  // the department combo's text; empty leaves A5 empty
  QString tantoText;  // the staff combo's text; empty leaves C5 empty
  int tnno = 0;       // the selected staff member (kept with the request, not printed)
  QDate from;
  QDate to;
  int angle = 0;       // the pie's rotation on the print
  QString circleFile;  // the screen's pie-chart workbook
  StatisticsData data;  // the screen's result (MobjData)
  PieDrawing drawing;   // the slices of the screen's last chart
};

// The chart on the printed sheet, in points.
inline constexpr double kPrintChartWidth = 805;
inline constexpr double kPrintChartHeight = 430;

// Lays out the copy: the item table moved to A60:B69, the title, the period, department and
// staff, names and times of the items boxed in rows 7 and 8, the pie picture at A10, page set-up
// and only "Sheet1" kept. `itemsWithTime` receives the number of items above 0 minutes.
XlWorkbook PNX_AZCircleLayout(const XlWorkbook& copy, const CirclePrintRequest& r, const QByteArray& piePng,
                              int* itemsWithTime = nullptr);

// The print as the screen's print button runs it. A missing or unreadable pie-chart workbook, or
// a copy that fails, is said in a warning and nothing is shown; with no item above 0 minutes no
// preview is shown. Both end with the log line "統計帳票を出力しました。" only when the layout
// was made. Other faults take the unexpected-error message naming PNX_AZCirclePrint.
void PNX_AZCirclePrint(RunContext& ctx, QWidget* parent, const CirclePrintRequest& r);

// The report workbook's name: "<yyyymmdd>Statistics.xlsx".
QString PNX_StatisticsFileName(const QDate& today);
