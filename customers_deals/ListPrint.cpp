/*
 * Fills a report template from a list's query and opens it in the preview. One shared routine
 * walks the rows page by page, and the customer and deal prints only set up a ListPrintTable
 * before calling it: title, template, page size, header and one value reader per marker cell. The
 * page state (line number, whether a page is open, pages filled) lives in locals of that routine.
 */
#include "customers_deals/ListPrint.h"

#include <QSqlQuery>

#include "core/Codes.h"
#include "customers_deals/CustomerListQuery.h"
#include "customers_deals/DealList.h"
#include "core/DateInput.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/run/Clock.h"
#include "schedule/ReadTransaction.h"
#include "shell/XlsReport.h"

namespace {

// The rule under a line, as the prints draw it.
constexpr int kRuleBelow = ReportRule::Thin;
// Template row 3 is the line every line of a page is copied from.
constexpr int kLineRow = 3;

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// "yyyy/mm" of a stored month of six digits; empty for anything else.
QString monthText(const QVariant& v) {
  const QString t = textOf(v).trimmed();
  // "202404" gives "2024/04"; five digits, or letters among the six, give an empty text;
  // surrounding spaces are trimmed first.
  return t.size() == 6 && PNX_AllDigits(t) ? t.left(4) + u'/' + t.right(2) : QString();
}

// "yyyy/mm/dd" of a stored day of eight digits that is a real date; empty for anything else.
QString dayText(const QVariant& v) {
  const QString t = textOf(v).trimmed();
  return t.size() == 8 && PNX_AllDigits(t) ? PNX_YMDStringToDateString(t) : QString();
}

}  // namespace

bool PNX_ListPrint(RunContext& ctx, XlsReport& xls, const ListPrintTable& table, const ListQuery& query,
                   const std::function<void(int)>& pagesDone, const std::function<void()>& previewOpens) {
  try {
    // The template is found under the folder the server data names as SHEET^XLTSHEET.
    xls.FileName = ctx.serverData.value(QStringLiteral("SHEET^XLTSHEET")) + u'/' + table.templateFile;
    // The saved book is named by the clock's date as yyyyMMdd, an underscore and the title.
    const QString bookName = ctx.clock.now().date().toString(QStringLiteral("yyyyMMdd")) + u'_' + table.title;
    // When the template cannot be opened, the run ends with false and shows no error message.
    if (!xls.Start().File()) return false;
    xls.Page().Begin(table.sheet, QStringLiteral("1-9999"));
    xls.Page().Name(table.title);
    xls.Option().ExcelMode = false;
    xls.Option().DspMarginArea = false;

    const auto rulesUnder = [&](int row) {
      for (int col = 0; col < table.ruleColumns; ++col) xls.Pos(col, row).Attr().LineBottom(kRuleBelow);
    };
    bool any = false;
    bool newPage = true;
    int n = 0;
    int pages = 0;
    {
      // The read transaction covers only the query's rows and ends before the book is closed and
      // previewed.
      ReadTransaction reads(ctx.db());
      QSqlQuery q = ctx.db().exec(query.sql, query.params);
      while (q.next()) {
        any = true;
        // A page opens only with the row that follows a full page, so a list that ends exactly on
        // a full page opens no empty trailing page.
        if (newPage) {
          newPage = false;
          n = 0;
          xls.Page().Start(1, true);
          // The marker is cleared first, so a table without a header function leaves the cell
          // empty instead of showing the marker.
          xls.Cell(QStringLiteral("**Tanto")).Value(QString());
          if (table.header) xls.Cell(QStringLiteral("**Tanto")).Value(table.header(q));
        }
        // Line n of the page, counted from 0, is copied onto sheet row n+3: the fifth line lands
        // on row 7.
        xls.RowCopy(kLineRow, n + kLineRow);
        // Every marker cell of the copied line is written, so no marker text is left behind.
        for (const ListPrintTable::Cell& c : table.cells) xls.Cell(c.marker, 0, n).Value(c.value(q));
        if (++n == table.linesPerPage) {
          // After ++n, row n+2 holds the last line: with 40 lines the rule goes under row 42.
          rulesUnder(n + kLineRow - 1);
          newPage = true;
          xls.Page().Next(true);
          // Only full pages are reported; a partial last page is never counted.
          if (pagesDone) pagesDone(++pages);
        }
      }
    }
    // The page is ended before returning, and pagesDone is never called.
    if (!any) {
      xls.Page().End();
      return true;
    }
    // A full last page already has its rule; a partial one gets it here: 85 deal rows at 40 a page
    // leave n=5, so the rule goes under row 7.
    if (!newPage) rulesUnder(n + kLineRow - 1);
    xls.Page().End();
    xls.Option().SaveName = bookName;
    xls.Option().ViewCaption = table.title + QStringLiteral("プレビュー");
    xls.Option().ViewPage = 1;
    if (previewOpens) previewOpens();
    xls.Out().PreView(850, 650);
    PNX_WriteLog(ctx, table.title + QStringLiteral("帳票を出力しました。"));
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, table.procedure, e);
    return false;
  }
}

bool PNX_CSPrint(RunContext& ctx, XlsReport& xls, bool staffSelected, const ListQuery& query,
                 const std::function<void(int)>& pagesDone, const std::function<void()>& previewOpens) {
  ListPrintTable t;
  t.procedure = QStringLiteral("PNX_CSPrint");
  t.title = QStringLiteral("顧客一覧");
  t.templateFile = QStringLiteral("ReportCS.xlsx");
  t.sheet = QStringLiteral("ReportCS");
  t.linesPerPage = kCSPrintLines;
  t.ruleColumns = 7;
  // Without a staff member selected, no header function is set, so each page's "**Tanto" stays
  // empty.
  if (staffSelected)
    t.header = [](const QSqlQuery& q) {
      return QStringLiteral("担当者: ") + textOf(q.value(cs_list::TNNAME));
    };
  const auto text = [](int column) {
    return [column](const QSqlQuery& q) { return QVariant(textOf(q.value(column))); };
  };
  t.cells = {
      {QStringLiteral("**No"), [](const QSqlQuery& q) { return q.value(cs_list::CSNO); }},
      {QStringLiteral("**CSName"), text(cs_list::CSNAME)},
      {QStringLiteral("**CSNamer"), text(cs_list::CSNAMER)},
      {QStringLiteral("**YubinNo"), text(cs_list::POSTNO)},
      {QStringLiteral("**address1"),
       [](const QSqlQuery& q) {
         // The two address columns share one cell, joined by a space even when the second is
         // empty.
         return QVariant(textOf(q.value(cs_list::ADDRESS1)) + u' ' + textOf(q.value(cs_list::ADDRESS2)));
       }},
      {QStringLiteral("**TelNo"), text(cs_list::TELNO)},
      {QStringLiteral("**Rank"),
       [](const QSqlQuery& q) { return QVariant(PNX_CSRankText(textOf(q.value(cs_list::RANK)))); }},
  };
  return PNX_ListPrint(ctx, xls, t, query, pagesDone, previewOpens);
}

bool PNX_AKPrint(RunContext& ctx, XlsReport& xls, const QString& bumonName, const ListQuery& query,
                 const std::function<void(int)>& pagesDone, const std::function<void()>& previewOpens) {
  using namespace ak_list;
  ListPrintTable t;
  t.procedure = QStringLiteral("PNX_AKPrint");
  t.title = QStringLiteral("案件一覧");
  t.templateFile = QStringLiteral("ReportAK.xlsx");
  t.sheet = QStringLiteral("ReportAK");
  t.linesPerPage = kAKPrintLines;
  t.ruleColumns = 11;
  const QString header = QStringLiteral("部門名: ") + (bumonName.isEmpty() ? QStringLiteral("全て") : bumonName);
  t.header = [header](const QSqlQuery&) { return header; };
  const auto text = [](int column) {
    return [column](const QSqlQuery& q) { return QVariant(textOf(q.value(column))); };
  };
  const auto rank = [](int column) {
    return [column](const QSqlQuery& q) { return QVariant(PNX_AKRankText(textOf(q.value(column)))); };
  };
  const auto amount = [](int column) {
    return [column](const QSqlQuery& q) { return QVariant(PNX_FormatAmount(textOf(q.value(column)))); };
  };
  t.cells = {
      {QStringLiteral("**No"), [](const QSqlQuery& q) { return q.value(AKNO); }},
      {QStringLiteral("**AnkenName"), text(AKNAME)},
      {QStringLiteral("**TantoName"), text(TNNAME)},
      {QStringLiteral("**CSName"), text(CSNAME)},
      {QStringLiteral("**JCYMD"), [](const QSqlQuery& q) { return QVariant(monthText(q.value(JCYM))); }},
      {QStringLiteral("**URYMD"), [](const QSqlQuery& q) { return QVariant(monthText(q.value(URYM))); }},
      {QStringLiteral("**KD"), rank(KAKUDO)},
      {QStringLiteral("**KDO"), rank(KAKUDO_OLD)},
      {QStringLiteral("**Uriage"), amount(URIAGE)},
      {QStringLiteral("**Arari"), amount(ARARI)},
      {QStringLiteral("**LVYMD"), [](const QSqlQuery& q) { return QVariant(dayText(q.value(LVYMD))); }},
  };
  return PNX_ListPrint(ctx, xls, t, query, pagesDone, previewOpens);
}
