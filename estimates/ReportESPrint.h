#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/file/OutputTarget.h"

class EstimateCache;
class RunContext;
class XlsReport;

// The estimate print: one estimate of the cache on the template ReportES.xlsx, to the preview
// or written as a workbook.
//
// The header goes to its markers (**CSNAME, **ESNO, **PRINTYMD as "令和06年05月01日", **TAXKBN 0
// for prices with tax, **LEASE 1 for lease figures shown, the rates as fractions ...), line i
// to row offset i - 1 below the line markers (**NAME ... **COST), a comment line with its item
// name only. The report layer evaluates no formulas, so the figures are written by the print
// from the sheet's own decimal routines: each line's amount (**MONEY), the total (**GOKEI),
// the tax (**TAX), the estimate amount (**ESMONEY, **ESMONEY_TOP) and, with the lease figures
// shown, the monthly lease fee (**LEASE_FEE); their labels follow the tax and lease choices.
// Each 100-byte piece of the remarks takes a row of its own from **NOTE down.
//
// The template decides how many lines and remark rows fit: lines from **NAME to the row above
// **GOKEI, remark rows from **NOTE to the end of the page; the lines printed are also bounded
// by OPTION^REPORT_ES_MAXROW. What does not fit is left out with a warning; the estimate
// itself keeps it.

// Row kinds a row style gives: a comment row, a normal row, no style.
inline constexpr int kESRowComment = 1;
inline constexpr int kESRowNormal = 0;
inline constexpr int kESRowNoStyle = 9;

// Prints estimate `akesno` (a cache key) of deal `akno`: mode false to the preview, true as a
// workbook written to `path`. `dealName` is printed at **AKNAME and names the output sheet.
// True when the output was made; false after a message (a missing template, a setting that
// is not a number, a file the output check refuses (core/OutputFile.h), an unexpected error).
bool mdlReport_ES_Print(RunContext& ctx, XlsReport& xls, const EstimateCache& cache, int akno, int akesno,
                        const QString& dealName, bool mode, const OutputTarget& path);

// Applies a row style "align~bold~comment" to the **NAME cell at the row offset and returns
// the row kind (kESRowComment, kESRowNormal, kESRowNoStyle for an empty style).
int mdlReport_ES_SetCellMode_Print(const QString& style, int rowOffset, XlsReport& xls);

// A quantity (fixed point) as the estimate sheet's 数量 cell shows it at OPTION^Small_Number
// decimals, rounded as the cell rounds what it shows. Every figure of the sheet and of its print
// is reckoned from it, so that a line's figures agree with the quantity shown; a stored quantity
// with more decimals is kept as stored all the same.
qint64 PNX_ESShownQuantity(qint64 quantity, int smallNumber);

// Japanese era form of a 'yyyymmdd' issue date ("gggee年mm月dd日"); empty for anything else.
QString PNX_ESPrintDate(const QString& ymd);
