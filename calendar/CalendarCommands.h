#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class RunContext;
class clsReportMenu;

// A change a calendar asks for, with the keys it read from the line or the date label.
struct CalendarRequest {
  enum Kind { DeleteEntry, DeleteDay, CopyEntry, CutEntry, PasteEntry, CopyDay, CutDay, PasteDay };
  Kind kind = DeleteEntry;
  int tnno = 0;
  QString drymd;  // yyyymmdd
  int drseq = 0;  // the entry requests only
  // The delete and cut of a day: the lines the view showed for each of the day's entries.
  std::optional<QList<QStringList>> dayShown{};
};

// Carries out the requests of one calendar screen through the entry store and the screen's
// copy-and-paste object, which it creates on first use and keeps while the screen is open.
// Every routine shows its own messages (refusals, unexpected errors); the calendar reports a
// change that went through.
class CalendarCommands {
 public:
  explicit CalendarCommands(RunContext& ctx);
  ~CalendarCommands();

  // True when the stored entries changed: a delete or a paste that went through. Copy and
  // cut change nothing and give false.
  // For an entry's delete, copy or cut, `shown` holds the lines the list showed for it.
  bool carryOut(const CalendarRequest& request, const QStringList& shown = {});

  // The last request was refused because the day or entry is no longer as the view showed
  // it: the view reads its days again.
  bool staleView() const { return m_staleView; }

  // The clipboard; nullptr until the first copy, cut or paste.
  clsReportMenu* clipboard() const { return m_clipboard.get(); }

 private:
  clsReportMenu& board();

  RunContext& m_ctx;
  std::unique_ptr<clsReportMenu> m_clipboard;
  bool m_staleView = false;
};
