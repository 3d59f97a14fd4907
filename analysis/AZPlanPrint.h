#pragma once

#include <QDate>
#include <QString>

#include "analysis/AnalysisList.h"

class RunContext;
class XlsReport;

// The sales plan on paper (計画), template ReportPL: the period and its month labels and day
// numbers in the header, then one line per deal, customer and staff member with the customer's
// rank and a mark in each day's box, 50 lines a page. Runs the plan's SELECT again (an entry
// without a purpose mark prints "予" when its category is 2). Shows the filled book in the
// preview of xls titled "計画プレビュー" and logs "計画帳票を出力しました。"; no lines show
// nothing and log nothing. Traps its own errors (naming PNX_AZPlanPrint).
inline constexpr int kAZPlanPrintLines = 50;
void PNX_AZPlanPrint(RunContext& ctx, XlsReport& xls, const QString& bumonName, const QString& tantoName,
                     const QDate& date, const SqlText& sql);
