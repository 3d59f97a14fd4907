#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

#include "customers_deals/ListQuery.h"

class QSqlQuery;
class RunContext;
class XlsReport;

// The list prints of customers and deals: one routine, each list with its own table.
//
// A run executes the list's SELECT once more and writes one line per row on the template's
// sheet: a page of `linesPerPage` lines from row 3 on, each line a copy of template row 3
// whose marker cells all receive the row's values (an empty text where there is none); the header cell "**Tanto" of each page from
// the row that opens it; a rule under the last line of each page. The filled book goes to
// the preview; a SELECT without rows shows nothing and logs nothing.
struct ListPrintTable {
  QString procedure;     // named in the unexpected-error message ("PNX_CSPrint")
  QString title;         // "顧客一覧": the sheet's name, the book name and the log line
  QString templateFile;  // in the template folder: "ReportCS.xlsx"
  QString sheet;         // the template sheet: "ReportCS"
  int linesPerPage = 45;
  int ruleColumns = 7;  // the rule goes under columns 0 .. ruleColumns-1
  // The text of "**Tanto" on a page, from the row that opens it.
  std::function<QString(const QSqlQuery&)> header;
  struct Cell {
    QString marker;
    std::function<QVariant(const QSqlQuery&)> value;
  };
  QList<Cell> cells;
};

// Prints the query's rows as the table says; false when the run failed (the unexpected-error
// message is shown). `pagesDone`, when given, is told of each page filled, and `previewOpens`
// that the filling is over and the preview opens (a progress display ends there).
bool PNX_ListPrint(RunContext& ctx, XlsReport& xls, const ListPrintTable& table, const ListQuery& query,
                   const std::function<void(int pages)>& pagesDone = {},
                   const std::function<void()>& previewOpens = {});

// Lines on a page of the customer list print.
inline constexpr int kCSPrintLines = 45;

// The customer list print: the header names the staff member of the page's first customer
// when the list has a staff member selected (`staffSelected`).
bool PNX_CSPrint(RunContext& ctx, XlsReport& xls, bool staffSelected, const ListQuery& query,
                 const std::function<void(int pages)>& pagesDone = {},
                 const std::function<void()>& previewOpens = {});

// Lines on a page of the deal list print.
inline constexpr int kAKPrintLines = 40;

// The deal list print: the header names the department ("部門名: 全て" without one).
bool PNX_AKPrint(RunContext& ctx, XlsReport& xls, const QString& bumonName, const ListQuery& query,
                 const std::function<void(int pages)>& pagesDone = {},
                 const std::function<void()>& previewOpens = {});
