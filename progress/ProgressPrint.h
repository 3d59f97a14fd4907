#pragma once

#include <QDate>
#include <QString>

class RunContext;
class XlsReport;

// The progress report (進捗): the totals, the month grid and both charts of one selection on
// the template ReportPG, saved as <run folder>/<yyyymmdd>_Progress.xlsx (the run's analysis
// workbook, which replaces the one before) and shown in the preview. The names are those the
// screen's lists show (empty for the blank entries); tnno and bmno 0 mean all.
void PNX_AZProgressPrint(RunContext& ctx, XlsReport& xls, const QString& bumonName, const QString& tantoName,
                         int tnno, int bmno, const QDate& date, bool sales);

// A chart of the report drawn as a PNG picture for a place of the given size in points.
QByteArray PNX_ProgressChartPng(RunContext& ctx, const struct ProgressChart& chart, int widthPt, int heightPt);
