/*
 * Produces the progress report. PNX_AZProgressPrint narrows the selection and opens the ReportPG
 * template, then writes the titles. Through one ProgressCalc it reads the totals, the checkpoint
 * rows and the two charts, writing each under its markers; chart pictures come from
 * PNX_ProgressChartPng, which paints through an off-screen ProgressChartView. For the totals and
 * the rows, a SumOverflow shows a warning and any other exception reports an unexpected error, and
 * either one ends the print. A chart failure only leaves the charts out. Finally the workbook is
 * saved in the run folder under today's date and shown in the preview.
 */
#include "progress/ProgressPrint.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <optional>
#include <stdexcept>

#include "core/Codes.h"
#include "core/Colors.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/SumOverflow.h"
#include "core/WorkFolder.h"
#include "platform/db/Db.h"
#include "platform/report/ReportBook.h"
#include "platform/run/Clock.h"
#include "progress/ProgressCalc.h"
#include "progress/ProgressChartView.h"
#include "shell/XlsReport.h"

namespace {

// The charts' pictures, in points: each fills the width of its half of the page under its
// title and the rows the template leaves for it.
constexpr int kChartWidthPt = 372;
constexpr int kChartHeightPt = 266;

// The fixed-point amount becomes a double in the stored unit, which is thousand yen for the
// progress figures.
QVariant amount(qint64 fixedPoint) { return double(fixedPoint) / double(kCurrencyScale); }

// A chart's figures under its markers: the month labels, then each series month by month
// (`zeroAsText`: a month without a figure holds the text "0", as the monthly chart's data).
void writeChart(XlsReport& xls, const ProgressChart& chart, const QString& dateMarker, const QStringList& seriesMarkers,
                bool zeroAsText) {
  // Label i goes to the i-th cell counted from the date marker; series values below use the same
  // offsets.
  for (int i = 0; i < chart.labels.size(); ++i) xls.Cell(dateMarker, {}, i).Value(chart.labels[i]);
  for (int s = 0; s < 4; ++s) {
    const QList<qint64>& values = chart.series[s];
    for (int i = 0; i < values.size(); ++i) {
      // The monthly chart writes a zero as the text "0"; the cumulative chart writes every value
      // as a number.
      if (zeroAsText && values[i] == 0)
        xls.Cell(seriesMarkers[s], {}, i).Value(QStringLiteral("0"));
      else
        xls.Cell(seriesMarkers[s], {}, i).Value(amount(values[i]));
    }
  }
}

void placeChart(RunContext& ctx, XlsReport& xls, const ProgressChart& chart, const QString& titleMarker) {
  // The picture is anchored from the title marker's cell and has the same size in points that it
  // was drawn for.
  xls.book().addPicture(xls.book().cell(titleMarker, 0, 1), PNX_ProgressChartPng(ctx, chart, kChartWidthPt, kChartHeightPt),
                        kChartWidthPt, kChartHeightPt);
}

}  // namespace

QByteArray PNX_ProgressChartPng(RunContext& ctx, const ProgressChart& chart, int widthPt, int heightPt) {
  // Laid out as a chart of 560 pixels across, as the screen's half (twelve month labels then
  // stand upright, as there), and drawn at twice the pixels to print sharply.
  const QSize size(560, 560 * heightPt / widthPt);
  ProgressChartView view;
  view.resize(size);
  view.draw(chart, ctx.colors.color(ColorTable::LINEGRAPHBACK),
            {ctx.colors.color(ColorTable::LINEGRAPH01), ctx.colors.color(ColorTable::LINEGRAPH02),
             ctx.colors.color(ColorTable::LINEGRAPH03), ctx.colors.color(ColorTable::LINEGRAPH04)});
  // The image has twice the pixels, and the painter is scaled by 2, so paintChart still works in
  // the 560-wide layout coordinates.
  QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    // The painter is scoped so it finishes painting before the image is saved.
    QPainter painter(&image);
    painter.scale(2, 2);
    view.paintChart(painter, size);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

void PNX_AZProgressPrint(RunContext& ctx, XlsReport& xls, const QString& bumonName, const QString& tantoName,
                         int tnno, int bmno, const QDate& date, bool sales) {
  try {
    ProgressSelection sel;
    // A negative number is treated like 0, meaning all departments or all staff members.
    sel.bmno = bmno > 0 ? bmno : 0;
    sel.tnno = tnno > 0 ? tnno : 0;
    sel.month = date;
    sel.sales = sales;
    sel = PNX_ProgressLimited(ctx, sel);
    const QList<QDate> checkpoints = PNX_AZProgress_SetFriday(date);

    xls.FileName = ctx.serverData.value(QStringLiteral("SHEET^XLTSHEET")) + QStringLiteral("/ReportPG.xlsx");
    // The workbook of the previous print goes first; only ever one of this run's own folder.
    if (!PNX_SetAnalyzeOutFile(ctx, QString())) return;
    if (!xls.Start().File()) return;
    xls.Page().Begin(QStringLiteral("ReportPG"), QStringLiteral("1-9999"));
    xls.Page().Name(QStringLiteral("進捗"));
    xls.Option().ExcelMode = false;
    xls.Page().Start(1, true);

    xls.Cell(QStringLiteral("**Title")).Value(QStringLiteral("進 捗"));
    xls.Cell(QStringLiteral("**TitleDay")).Value(QStringLiteral("(") + date.toString(QStringLiteral("yyyy年M月")) + QStringLiteral(")"));
    const QString what = sales ? QStringLiteral("売上") : QStringLiteral("粗利");
    xls.Cell(QStringLiteral("**DTitle1")).Value(what + QStringLiteral("(月別)(千円)"));
    xls.Cell(QStringLiteral("**DTitle2")).Value(what + QStringLiteral("(累計)(千円)"));
    xls.Cell(QStringLiteral("**Bumon")).Value(bumonName.isEmpty() ? QString() : QStringLiteral("部門名：") + bumonName);
    xls.Cell(QStringLiteral("**Name")).Value(tantoName.isEmpty() ? QString() : QStringLiteral("担当者名：") + tantoName);

    // The calculator is built inside the try, so an exception from its construction is reported
    // like one from the totals.
    std::optional<ProgressCalc> calc;
    ProgressTotals totals;
    try {
      calc.emplace(ctx.db(), ctx.login.accountMonth);
      totals = calc->totals(sel);
    } catch (const SumOverflow& o) {
      PNX_MsgBox(ctx, o.message(), 48, QStringLiteral("警告"));
      return;
    } catch (const std::exception& e) {
      PNX_UnexpectedError(ctx, QStringLiteral("PNX_AZProgress_GetTotal"), e);
      return;
    }
    // The last-year actuals are written under the markers named **UZTarget and **AZTarget.
    const std::pair<const char*, QString> totalCells[] = {
        {"**UMTarget", totals.UMTarget}, {"**UKTarget", totals.UKTarget}, {"**UZTarget", totals.UZResult},
        {"**AMTarget", totals.AMTarget}, {"**AKTarget", totals.AKTarget}, {"**AZTarget", totals.AZResult}};
    for (const auto& [marker, text] : totalCells) xls.Cell(QString::fromLatin1(marker)).Value(text);

    QList<ProgressRow> rows;
    try {
      // The rows use the totals as divisors, so the totals must be read and shown first.
      rows = calc->monthRows(sel, checkpoints, totals);
    } catch (const SumOverflow& o) {
      PNX_MsgBox(ctx, o.message(), 48, QStringLiteral("警告"));
      return;
    } catch (const std::exception& e) {
      PNX_UnexpectedError(ctx, QStringLiteral("PNX_Target_GetMonthData"), e);
      return;
    }
    for (int r = 0; r < rows.size(); ++r) {
      const ProgressRow& row = rows[r];
      // Each value of row r goes r cells down from its marker.
      const auto put = [&](const char* marker, const QVariant& v) { xls.Cell(QString::fromLatin1(marker), {}, r).Value(v); };
      put("**Day", PNX_ProgressDayText(row.day));
      put("**UZisseki", amount(row.actualU));
      put("**URuikei", amount(row.cumU));
      put("**UKakutei", row.dealText(row.dealU, kDealFixed, true));
      put("**UMikomi", row.dealText(row.dealU, kDealExpected, true));
      put("**USittyuu", row.dealText(row.dealU, kDealLost, true));
      put("**UKeikaku", row.ratioPlanU);
      put("**UTassei", row.ratioYearU);
      put("**UZenkihi", row.ratioLastU);
      put("**AZisseki", amount(row.actualA));
      put("**ARuikei", amount(row.cumA));
      put("**AKakutei", row.dealText(row.dealA, kDealFixed, true));
      put("**AMikomi", row.dealText(row.dealA, kDealExpected, true));
      put("**ASittyuu", row.dealText(row.dealA, kDealLost, true));
      put("**Arari", row.rateA);
      put("**AKeikaku", row.ratioPlanA);
      put("**ATassei", row.ratioYearA);
      put("**AZenkihi", row.ratioLastA);
    }

    // A chart that cannot be read leaves its part of the sheet empty; the rest is printed.
    ProgressChart month, sum;
    // The charts are written only after both have been read; after a failure the chart markers and
    // picture places stay empty.
    bool charted = false;
    try {
      calc->charts(sel, month, sum);
      charted = true;
    } catch (const SumOverflow& o) {
      PNX_MsgBox(ctx, o.message(), 48, QStringLiteral("警告"));
    } catch (const std::exception& e) {
      PNX_UnexpectedError(ctx, QStringLiteral("PNX_AZProgress_CreateGraph_Month"), e);
    }
    if (charted) {
      writeChart(xls, month, QStringLiteral("**Date"),
                 {QStringLiteral("**Zisseki"), QStringLiteral("**Yosou"), QStringLiteral("**Zenki"), QStringLiteral("**Keikaku")},
                 true);
      writeChart(xls, sum, QStringLiteral("**RDate"),
                 {QStringLiteral("**RZisseki"), QStringLiteral("**RYosou"), QStringLiteral("**RZenki"), QStringLiteral("**Rkeikaku")},
                 false);
      placeChart(ctx, xls, month, QStringLiteral("**DTitle1"));
      placeChart(ctx, xls, sum, QStringLiteral("**DTitle2"));
    }
    xls.Page().End();

    const QString folder = PNX_RunFolder(ctx);
    // The runtime_error is caught by the outer handler, which reports it as an unexpected error
    // for the whole print.
    if (folder.isEmpty()) throw std::runtime_error("the run's working folder cannot be made");
    // The date comes from the run's clock, so the name is yyyyMMdd followed by _Progress.
    const QString baseName = ctx.clock.today().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_Progress");
    const QString path = folder + QStringLiteral("/") + baseName + QStringLiteral(".xlsx");
    // The path is recorded as the run's analysis workbook, which the next print removes first.
    PNX_SetAnalyzeOutFile(ctx, path);
    xls.Option().SaveName = baseName;
    xls.Out().Save(path, 2000);

    xls.Option().ViewCaption = QStringLiteral("進捗プレビュー");
    xls.Option().ViewPage = 1;
    xls.Out().PreView(850, 650);
    PNX_WriteLog(ctx, QStringLiteral("進捗帳票を出力しました。"));
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_AZProgressPrint"), e);
  }
}
