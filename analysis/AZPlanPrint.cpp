/*
 * Fills the ReportPL template with the sales plan as a day calendar and opens it in the preview.
 * PNX_AZPlanPrint opens the template and writes the department and staff headers. It then derives
 * the plan period from the given date, and PNX_AZPlan_Initialize writes the range, month labels
 * and day numbers before any page starts. A PlanBuilder reads the SQL into rows, and
 * PNX_AZPlan_SetCalendarData lays them out 50 to a page and ends the sheet. Only when that call
 * returns true are the save name and caption set, the preview shown and the log written.
 */
#include "analysis/AZPlanPrint.h"

#include "analysis/PlanBuilder.h"
#include "core/Codes.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/report/ReportBook.h"
#include "platform/run/Clock.h"
#include "shell/XlsReport.h"

namespace {

// The template's detail row; line n of a page is row kDetailRow + n.
constexpr int kDetailRow = 9;
// Only the three name columns get the bottom rule; the day boxes already carry their own box
// lines.
constexpr int kNameColumns = 3;

// No zero padding here, so the ninth of a month prints as 9.
QString shortDate(const QDate& d) { return d.toString(QStringLiteral("yyyy/M/d")); }

// The period and the day header, written once for every page.
void PNX_AZPlan_Initialize(XlsReport& xls, const PlanPeriod& period) {
  xls.Cell(QStringLiteral("**Range"))
      .Value(QStringLiteral("(") + shortDate(period.start) + QStringLiteral(" ～ ") + shortDate(period.end) +
             QStringLiteral(")"));
  const QString date = QStringLiteral("**Date");
  // Each month label sits one row above the day numbers (offset -1), at its first day's column,
  // with a left rule marking where the month starts.
  for (const PlanPeriod::Month& m : period.months()) {
    auto label = xls.Cell(date, m.first, -1);
    label.Value(m.label);
    label.Attr().LineLeft(ReportRule::Thin);
  }
  // Each day number is boxed, and the month-row cell above it gets a top rule, so the month band
  // is closed across every day.
  for (int i = 0; i < period.days; ++i) {
    auto day = xls.Cell(date, i);
    day.Value(QString::number(period.day(i).day()));
    day.Attr().LineBox(ReportRule::Thin);
    xls.Cell(date, i, -1).Attr().LineTop(ReportRule::Thin);
  }
  // The right rule on the last day's month cell closes the month band.
  xls.Cell(date, period.days - 1, -1).Attr().LineRight(ReportRule::Thin);
}

// The lines and the pages; false when there is no line (the sheet is ended then).
bool PNX_AZPlan_SetCalendarData(XlsReport& xls, const PlanBuilder& plan) {
  const QList<PlanRow>& rows = plan.rows();
  // The sheet is ended here, so the caller only has to return.
  if (rows.isEmpty()) {
    xls.Page().End();
    return false;
  }
  // Every row's cells must hold at least this many entries, because the loop below indexes them
  // from 0 to days - 1.
  const int days = plan.period().days;
  const auto bottomRule = [&xls](int row) {
    for (int c = 0; c < kNameColumns; ++c) xls.Pos(c, row).Attr().LineBottom(ReportRule::Thin);
  };
  int n = 0;
  bool newPage = true;
  for (const PlanRow& line : rows) {
    if (newPage) {
      xls.Page().Start(1, true);
      n = 0;
      newPage = false;
    }
    xls.RowCopy(kDetailRow, kDetailRow + n);
    xls.Cell(QStringLiteral("**Anken"), {}, n).Value(line.key.akName);
    xls.Cell(QStringLiteral("**CSName"), {}, n).Value(line.key.csName);
    // A Null rank is passed to PNX_CSRankText as empty text.
    xls.Cell(QStringLiteral("**Kakudo"), {}, n)
        .Value(PNX_CSRankText(line.key.rank.isNull() ? QString() : line.key.rank.toString()));
    for (int i = 0; i < days; ++i) {
      auto cell = xls.Cell(QStringLiteral("**Value"), i, n);
      cell.Value(line.cells[i].mark);
      cell.Attr().LineBox(ReportRule::Thin);
    }
    ++n;
    // At 50 lines the rule goes under row 9 - 1 + 50 = 58, the page's last line.
    if (n == kAZPlanPrintLines) {
      bottomRule(kDetailRow - 1 + n);
      xls.Page().Next(true);
      newPage = true;
    }
  }
  bottomRule(kDetailRow - 1 + n);
  xls.Page().End();
  return true;
}

}  // namespace

void PNX_AZPlanPrint(RunContext& ctx, XlsReport& xls, const QString& bumonName, const QString& tantoName,
                     const QDate& date, const SqlText& sql) {
  try {
    xls.FileName = ctx.serverData.value(QStringLiteral("SHEET^XLTSHEET")) + QStringLiteral("/ReportPL.xlsx");
    // When the template cannot be started, nothing is written or logged.
    if (!xls.Start().File()) return;
    xls.Page().Begin(QStringLiteral("ReportPL"), QStringLiteral("1-9999"));
    xls.Page().Name(QStringLiteral("計画"));
    xls.Option().ExcelMode = false;
    xls.Option().DspMarginArea = false;
    if (!bumonName.isEmpty()) xls.Cell(QStringLiteral("**Bumon")).Value(QStringLiteral("部門名：") + bumonName);
    if (!tantoName.isEmpty()) xls.Cell(QStringLiteral("**Tanto")).Value(QStringLiteral("担当名：") + tantoName);
    const PlanPeriod period = PlanPeriod::of(date);
    PNX_AZPlan_Initialize(xls, period);
    // The Print rule chooses the marks written into the day boxes.
    PlanBuilder plan(period, PlanMarkRule::Print);
    plan.read(ctx.db(), sql);
    // With no rows the sheet is already ended, so no preview is shown and nothing is logged.
    if (!PNX_AZPlan_SetCalendarData(xls, plan)) return;
    xls.Option().SaveName = ctx.clock.today().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_計画");
    xls.Option().ViewCaption = QStringLiteral("計画プレビュー");
    xls.Option().ViewPage = 1;
    xls.Out().PreView(850, 650);
    PNX_WriteLog(ctx, QStringLiteral("計画帳票を出力しました。"));
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_AZPlanPrint"), e);
  }
}
