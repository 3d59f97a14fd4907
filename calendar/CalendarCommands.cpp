/*
 * Sends each calendar request either to the entry store's delete routines or to a copy-and-paste
 * object that board() creates on first use, and reports whether stored entries changed. The
 * stale-view flag is cleared for every request, then set directly by the day delete, or read back
 * from the clipboard after a day cut or any paste.
 */
#include "calendar/CalendarCommands.h"

#include "schedule/DayReport.h"
#include "schedule/clsReportMenu.h"

CalendarCommands::CalendarCommands(RunContext& ctx) : m_ctx(ctx) {}

CalendarCommands::~CalendarCommands() = default;

clsReportMenu& CalendarCommands::board() {
  if (!m_clipboard) m_clipboard = std::make_unique<clsReportMenu>(m_ctx);
  return *m_clipboard;
}

bool CalendarCommands::carryOut(const CalendarRequest& r, const QStringList& shown) {
  m_staleView = false;
  bool changed = false;
  switch (r.kind) {
    case CalendarRequest::DeleteEntry: return PNX_DeleteData(m_ctx, r.drymd, r.drseq, r.tnno, shown);
    case CalendarRequest::DeleteDay: return PNX_DeleteData_Day(m_ctx, r.drymd, r.tnno, r.dayShown, &m_staleView);
    case CalendarRequest::CopyEntry: board().Copy(r.tnno, r.drymd, r.drseq, shown); return false;
    case CalendarRequest::CutEntry: board().Cut(r.tnno, r.drymd, r.drseq, shown); return false;
    case CalendarRequest::PasteEntry: changed = board().Paste(r.tnno, r.drymd); break;
    case CalendarRequest::CopyDay: board().Copy_Day(r.tnno, r.drymd); return false;
    case CalendarRequest::CutDay: board().Cut_Day(r.tnno, r.drymd, r.dayShown); break;
    case CalendarRequest::PasteDay: changed = board().Paste_Day(r.tnno, r.drymd); break;
  }
  // Copy requests and the entry delete return before this line, so their stale flag stays false.
  m_staleView = board().staleView();
  return changed;
}
