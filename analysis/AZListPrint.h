#pragma once

#include <QDate>
#include <QString>
#include <functional>

#include "analysis/AnalysisList.h"

class RunContext;
class XlsReport;

// The analysis list on paper (一覧), template ReportLT: 35 lines a page, the staff, customer,
// category and purpose names written only where their group begins (and on a page's first
// line), the top rule of a name cell removed where its group goes on, a bottom rule under the
// last line of each page. Runs the list's SELECT again; shows the filled book in the preview of
// xls titled "一覧プレビュー" and logs "一覧帳票を出力しました。". A result without lines shows
// nothing and logs nothing. Traps its own errors (naming PNX_AZListPrint).
//
// bumonName is the department list's text (empty: no "部門名：" line); `pageDone`, when set, is
// told the lines written so far at the end of each page, for a progress display, and
// `previewOpens` that the filling is over and the preview opens (the display ends there).
inline constexpr int kAZListPrintLines = 35;
void PNX_AZListPrint(RunContext& ctx, XlsReport& xls, const QString& bumonName, const QDate& from, const QDate& to,
                     const SqlText& sql, const std::function<void(int lines)>& pageDone = {},
                     const std::function<void()>& previewOpens = {});
