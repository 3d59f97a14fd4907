/*
 * Fills the ReportLT template with the analysis list and opens it in the preview. The template is
 * opened from the server's sheet folder, then the period and the optional department header are
 * written. The query result is walked row by row: each line copies the template's detail row, and
 * a new page starts every kAZListPrintLines lines. The previous line's keys carry from line to
 * line and decide which name cells stay blank, while the count n restarts on each page. After the
 * last row the page is closed, the save name and caption are set, previewOpens is called and the
 * preview is shown.
 */
#include "analysis/AZListPrint.h"

#include <QSqlQuery>

#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/report/ReportBook.h"
#include "platform/run/Clock.h"
#include "shell/XlsReport.h"

namespace {

// The template's detail row; line n of a page is row kDetailRow + n.
constexpr int kDetailRow = 7;
// The bottom rule under a page's last line spans this many columns of the detail row.
constexpr int kColumns = 6;

// Zero-padded month and day, unlike the plan print's short form.
QString shortDate(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

}  // namespace

void PNX_AZListPrint(RunContext& ctx, XlsReport& xls, const QString& bumonName, const QDate& from, const QDate& to,
                     const SqlText& sql, const std::function<void(int lines)>& pageDone,
                     const std::function<void()>& previewOpens) {
  try {
    xls.FileName = ctx.serverData.value(QStringLiteral("SHEET^XLTSHEET")) + QStringLiteral("/ReportLT.xlsx");
    // The save name is today's date as eight digits followed by "_一覧".
    const QString saveName = ctx.clock.today().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_一覧");
    // When the template cannot be started, the function returns without writing, previewing or
    // logging.
    if (!xls.Start().File()) return;
    xls.Page().Begin(QStringLiteral("ReportLT"), QStringLiteral("1-9999"));
    xls.Page().Name(QStringLiteral("一覧"));
    xls.Option().ExcelMode = false;
    xls.Option().DspMarginArea = false;
    xls.Cell(QStringLiteral("**Day"))
        .Value(QStringLiteral("(") + shortDate(from) + QStringLiteral(" ～ ") + shortDate(to) + QStringLiteral(")"));
    if (!bumonName.isEmpty()) xls.Cell(QStringLiteral("**Bumon")).Value(QStringLiteral("部門名：") + bumonName);

    QSqlQuery q = ctx.db().exec(sql.sql, sql.params);
    bool newPage = true;
    bool any = false;
    int n = 0;
    int lines = 0;
    // These keys are not reset when a page starts; instead the n > 0 test below breaks every group
    // on a page's first line, so its names are always written.
    int prevTn = 0, prevCs = 0, prevCt = 0, prevDv = 0;
    const auto bottomRule = [&xls](int row) {
      for (int c = 0; c < kColumns; ++c) xls.Pos(c, row).Attr().LineBottom(ReportRule::Thin);
    };
    while (q.next()) {
      any = true;
      const AnalysisLine l = AnalysisLine::read(q);
      if (newPage) {
        n = 0;
        newPage = false;
        xls.Page().Start(1, true);
      }
      const int row = kDetailRow + n;
      xls.RowCopy(kDetailRow, row);
      // A group goes on strictly by the order staff > customer > category > purpose.
      const bool sameTn = n > 0 && l.tnno == prevTn;
      // Each level continues only while the level above continues, so the same customer under
      // another staff member starts a new group.
      const bool sameCs = sameTn && l.csno == prevCs;
      const bool sameCt = sameCs && l.dvctno == prevCt;
      const bool sameDv = sameCt && l.dvno == prevDv;
      const bool same[] = {sameTn, sameCs, sameCt, sameDv};
      for (int c = 0; c < 4; ++c) {
        // Clearing the top rule joins a continued cell to the one above, so a group reads as one
        // block.
        if (same[c]) xls.Pos(c, row).Attr().LineTop(ReportRule::None);
      }
      const QString markers[] = {QStringLiteral("**Tname"), QStringLiteral("**CSName"), QStringLiteral("**Mokuteki"),
                                 QStringLiteral("**MNaiyou"), QStringLiteral("**Anken")};
      // All five marker cells of line n are blanked first, so a continued group's cells end up
      // empty.
      for (const QString& m : markers) xls.Cell(m, {}, n).Value(QString());
      const QString names[] = {l.tnName, l.csName, l.ctName, l.dvName};
      for (int c = 0; c < 4; ++c) {
        if (!same[c]) xls.Cell(markers[c], {}, n).Value(names[c]);
      }
      xls.Cell(QStringLiteral("**Anken"), {}, n).Value(l.akName);
      prevTn = l.tnno;
      prevCs = l.csno;
      prevCt = l.dvctno;
      prevDv = l.dvno;
      if (!l.eTime.isNull()) xls.Cell(QStringLiteral("**Time"), {}, n).Value(PNX_AZTimeText(l.eTime));
      ++n;
      ++lines;
      // With 35 lines a page, n reaches 35 after the 35th line, and the rule goes under row 7 - 1
      // + 35 = 41, the page's last line.
      if (n == kAZListPrintLines) {
        bottomRule(kDetailRow - 1 + n);
        newPage = true;
        xls.Page().Next(true);
        // pageDone receives the running total, for example 35 and then 70.
        if (pageDone) pageDone(lines);
      }
    }
    // With no rows the page is ended but nothing is saved or previewed, and pageDone is never
    // called.
    if (!any) {
      xls.Page().End();
      return;
    }
    // n still counts the lines of the last page, so the rule goes under its last written line.
    bottomRule(kDetailRow - 1 + n);
    xls.Page().End();
    if (pageDone) pageDone(lines);
    xls.Option().SaveName = saveName;
    xls.Option().ViewCaption = QStringLiteral("一覧プレビュー");
    xls.Option().ViewPage = 1;
    if (previewOpens) previewOpens();
    // Opens the preview window at 850 by 650.
    xls.Out().PreView(850, 650);
    PNX_WriteLog(ctx, QStringLiteral("一覧帳票を出力しました。"));
  } catch (const TemplateError& e) {
    PNX_TemplateWarning(ctx, e);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_AZListPrint"), e);
  }
}
