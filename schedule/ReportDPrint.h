#pragma once

#include <QDate>
#include <functional>
#include <memory>

class RunContext;
class XlsReport;

// The daily activity report print (営業日報) belongs to the report output of the calendar
// area, which sits above this one. That area registers its print here once at start; the
// day-report list calls mdlPrint_ReportD and so needs nothing else when the print arrives.
// While no print is registered the list's print button stays disabled.
//
// The print shows the report of `day` for the live staff members of department `bmno`
// (every department when 0), narrowed to staff member `tnno` when above 0, one block each,
// in the preview of the caller's report component; it logs "営業日報帳票を出力しました。" and
// traps its own errors.
//
// Header-only, so that the calendar area can register without linking the schedule screens.
using ReportDPrint = std::function<void(RunContext& ctx, const QDate& day, int bmno, int tnno, XlsReport& xls)>;

namespace report_d_print_detail {
inline std::shared_ptr<ReportDPrint>& registered() {
  static std::shared_ptr<ReportDPrint> print;
  return print;
}
}  // namespace report_d_print_detail

// Registers (or, with an empty function, removes) the daily report print.
inline void PNX_SetReportDPrint(ReportDPrint print) {
  report_d_print_detail::registered() = print ? std::make_shared<ReportDPrint>(std::move(print)) : nullptr;
}
inline bool PNX_ReportDPrintAvailable() { return report_d_print_detail::registered() != nullptr; }

// Prints the day's report through the registered print; does nothing while none is registered.
inline void mdlPrint_ReportD(RunContext& ctx, const QDate& day, int bmno, int tnno, XlsReport& xls) {
  if (const std::shared_ptr<ReportDPrint> print = report_d_print_detail::registered()) (*print)(ctx, day, bmno, tnno, xls);
}
