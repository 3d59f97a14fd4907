/*
 * Prints the statistics pie chart. PNX_AZCirclePrint checks the pie-chart workbook from the last
 * search, copies it into the run folder under a name built from today's date, renders the chart to
 * fit the ten print columns and passes the chart and the re-read copy to PNX_AZCircleLayout. The
 * preview is shown only when some item has time. PNX_AZCircleLayout works on a copy of the
 * workbook. It keeps a single sheet and moves the item table below the print area, then writes the
 * title, period, department and staff member, the item names and times, the chart picture and the
 * page setup. Any error that escapes is reported as unexpected under the function's name.
 */
#include "analysis/StatisticsPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "analysis/PieChart.h"
#include "core/FileDialogs.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/OutputFile.h"
#include "core/RunContext.h"
#include "core/WorkFolder.h"
#include "platform/report/ReportPreview.h"
#include "platform/run/Clock.h"
#include "platform/run/DialogRunner.h"
#include "platform/run/MessagePresenter.h"
#include "platform/xl/Xlsx.h"
#include "shell/HourGlass.h"
#include "shell/XlsReport.h"

namespace {

constexpr int kColumns = 10;  // A to J: ten items, the width of the print area
constexpr double kColumnWidth = 14;
constexpr int kTableRows = 10;
// Rows are 0-based, so the table lands in rows 60 to 69, outside the A1:J44 print area.
constexpr int kTableTarget = 59;  // row 60

XlStyle boxed(XlHAlign align) {
  XlStyle s;
  s.hAlign = align;
  // Thin lines on all four sides frame the item name and time cells.
  s.left = s.right = s.top = s.bottom = XlBorderSide{XlLine::Thin, 0};
  return s;
}

void warn(RunContext& ctx, const QString& text) { PNX_MsgBox(ctx, text, MsgStyle::Warning, QStringLiteral("警告")); }

}  // namespace

QString PNX_StatisticsFileName(const QDate& today) {
  // Prints on the same day share this name, which is why an old file at the target is removed
  // before the copy.
  return today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("Statistics.xlsx");
}

XlWorkbook PNX_AZCircleLayout(const XlWorkbook& copy, const CirclePrintRequest& r, const QByteArray& piePng,
                              int* itemsWithTime) {
  XlWorkbook book = copy;
  book.reindexStyles();
  XlSheet* found = book.sheet(QStringLiteral("Sheet1"));
  // The XlError is turned by PNX_AZCirclePrint into its "cannot read" warning.
  if (!found) throw XlError(QStringLiteral("the pie-chart workbook has no sheet Sheet1"));
  // Only the laid-out sheet stays.
  XlSheet sheet = *found;
  sheet.name = QStringLiteral("Sheet1");

  // The item table moves below the printed area.
  for (int i = 0; i < kTableRows; ++i)
    for (int c = 0; c < 2; ++c) {
      // The table is moved before the title and period are written, because row 1 is both the
      // table's first source row and the title row. A source row past the sheet's end is copied as
      // read and not cleared.
      const XlCell from = sheet.cell(1 + i, c);
      sheet.cellRef(kTableTarget + i, c) = from;
      if (1 + i < sheet.rowCount()) sheet.cellRef(1 + i, c) = XlCell();
    }
  for (int c = 0; c < kColumns; ++c) sheet.setColumnWidth(c, kColumnWidth);
  // Rows 3 and 6 become 5-point spacers around the period line.
  sheet.setRowHeight(2, 5);
  sheet.setRowHeight(5, 5);
  // Pictures from the workbook are dropped, so only the freshly rendered chart prints.
  sheet.pictures.clear();
  sheet.pictures.append({9, 0, kPrintChartWidth, kPrintChartHeight, piePng});

  const int nameStyle = book.addStyle(boxed(XlHAlign::Center));
  const int timeStyle = book.addStyle(boxed(XlHAlign::Right));
  int withTime = 0;
  for (int k = 0; k < r.data.size(); ++k) {
    // Each item takes one column: its name in row 7 and its time in row 8, counting only items
    // with more than 0 minutes.
    sheet.cellRef(6, k) = XlCell{r.data[k].name, nameStyle};
    sheet.cellRef(7, k) = XlCell{PNX_StatisticsTimeText(r.data[k].minutes), timeStyle};
    if (r.data[k].minutes > 0) ++withTime;
  }

  XlStyle title;
  title.fontSize = 20;
  title.underline = true;
  title.hAlign = XlHAlign::Center;
  sheet.cellRef(1, 0) = XlCell{QStringLiteral("統 計"), book.addStyle(title)};
  sheet.merges.append(XlRange{1, 0, 1, kColumns - 1});
  // The row grows with its 20-point title, as the spreadsheet programs fit a row to its font.
  sheet.setRowHeight(1, 27);
  XlStyle period;
  period.fontSize = 12;
  period.hAlign = XlHAlign::Center;
  const QString format = QStringLiteral("yyyy/MM/dd");
  sheet.cellRef(3, 0) = XlCell{QStringLiteral("(") + r.from.toString(format) + QStringLiteral(" ～ ") +
                                   r.to.toString(format) + QStringLiteral(")"),
                               book.addStyle(period)};
  sheet.merges.append(XlRange{3, 0, 3, kColumns - 1});
  // Department and staff member share row 5, at A and C, and each appears only when its text is
  // not empty.
  if (!r.bumonText.isEmpty()) sheet.setValue(4, 0, QStringLiteral("部門名：") + r.bumonText);
  if (!r.tantoText.isEmpty()) sheet.setValue(4, 2, QStringLiteral("担当者名：") + r.tantoText);

  XlPageSetup& page = sheet.page;
  page.printArea = XlRange::fromA1(QStringLiteral("A1:J44"));
  page.centerHorizontally = true;
  page.centerVertically = true;
  page.landscape = true;
  page.fitToPage = true;
  page.fitToWidth = 1;
  page.fitToHeight = 1;
  page.marginTop = page.marginBottom = page.marginLeft = page.marginRight = 25.0 / 72.0;

  book.sheets = {sheet};
  // The count is optional; a null pointer is skipped.
  if (itemsWithTime) *itemsWithTime = withTime;
  return book;
}

void PNX_AZCirclePrint(RunContext& ctx, QWidget* parent, const CirclePrintRequest& r) {
  HourGlass wait;
  try {
    // The pie-chart workbook is checked before anything else is touched.
    if (r.circleFile.trimmed().isEmpty() || !QFileInfo(r.circleFile).isFile()) {
      warn(ctx, QStringLiteral("統計グラフの作業ファイルが見つかりません。\r\nもう一度検索してから印刷してください。"));
      return;
    }
    const QString folder = PNX_RunFolder(ctx);
    if (folder.isEmpty()) {
      warn(ctx, QStringLiteral("作業フォルダを作成できないため、印刷できません。"));
      return;
    }
    const QString target = QDir(folder).filePath(PNX_StatisticsFileName(ctx.clock.today()));
    // A last workbook that cannot be deleted has been reported; the print goes on.
    if (!PNX_SetAnalyzeOutFile(ctx, target)) ctx.analyzeOutFile = target;
    if (QFileInfo::exists(target)) QFile::remove(target);
    // QFile::copy does not overwrite an existing file, so the removal just before it is needed.
    if (!QFile::copy(r.circleFile, target)) {
      warn(ctx, QStringLiteral("統計帳票の作業ファイルを作成できないため、印刷できません。"));
      return;
    }
    XlWorkbook book;
    int itemsWithTime = 0;
    try {
      // The chart object is wider than the ten columns of the print area, which cut off its right
      // edge: the chart is drawn within the columns so that frame and legend print whole.
      const QByteArray pie = PNX_RenderPiePng(r.drawing, ctx.colors, r.angle, {kPrintChartWidth, kPrintChartHeight},
                                              kColumns * xlColumnWidthPoints(kColumnWidth) - 1);
      book = PNX_AZCircleLayout(readXlsx(target), r, pie, &itemsWithTime);
    } catch (const XlError&) {
      warn(ctx, QStringLiteral("統計グラフの作業ファイルを読み込めないため、印刷できません。\r\n"
                               "もう一度検索してから印刷してください。"));
      return;
    }
    // With no item that has time, no preview appears, but the log line is still written.
    if (itemsWithTime >= 1) {
      ReportPreview preview(book, ctx.dialogs, parent);
      preview.setObjectName(QStringLiteral("frmStatisticsPreview"));
      preview.setWindowTitle(QStringLiteral("統計"));
      preview.resize(900, 680);
      preview.setSaveName(QStringLiteral("統計"), PNX_FileDialogFolder(ctx));
      // Warnings raised by the preview use the same warning box as the rest of the print.
      preview.onWarning = [&ctx](const QString& text) { warn(ctx, text); };
      PNX_CheckPreviewFiles(ctx, preview);
      ctx.dialogs.exec(preview);
    }
    PNX_WriteLog(ctx, QStringLiteral("統計帳票を出力しました。"));
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_AZCirclePrint"), e);
  }
}
