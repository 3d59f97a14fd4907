#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "schedule/EntryStore.h"

class RunContext;

// The copy-and-paste object of a calendar screen: holds one entry and one day, each copied
// or cut, and pastes them through the entry store. An entry is held as a snapshot of its
// columns; a day only by its key, its entries being read when it is pasted. Each step shows
// its own messages (a refusal as a warning, anything else as the unexpected-error message).
class clsReportMenu {
 public:
  explicit clsReportMenu(RunContext& ctx);

  // False while a read, an insert or a removal runs and after one that failed; also after a
  // cut entry was pasted (nothing is held any more).
  bool FLG() const { return m_flg; }

  // With `shown`, the lines a day list showed for the entry, the entry held is the one that
  // still shows them, wherever another user's renumbering has moved it; when none does,
  // nothing is held and the user is told.
  void Copy(int prmlngTNNo, const QString& prmstrDRYMD, int prmintDRSEQ, const QStringList& shown = {});
  void Copy_Day(int prmlngTNNo, const QString& prmstrDRYMD);
  void Cut(int prmlngTNNo, const QString& prmstrDRYMD, int prmintDRSEQ, const QStringList& shown = {});
  // A cut day is held with its entries as read, and its paste moves them only while the day
  // still holds exactly those. With `shown`, the lines a screen showed for each of the day's
  // entries, the day is held only while it still shows them; else the user is told, nothing
  // is held and staleView() says the screen should read the day again.
  void Cut_Day(int prmlngTNNo, const QString& prmstrDRYMD,
               const std::optional<QList<QStringList>>& shown = std::nullopt);
  // True when the held entry was pasted into the target day. A cut entry is pasted once,
  // together with the removal of its source, and only while the source still holds it.
  bool Paste(int prmlngTNNO_New, const QString& prmstrDRYMD_New);
  // True when the held day's entries were pasted. A cut day pasted onto itself changes
  // nothing and stays held.
  bool Paste_Day(int prmlngTNNO_New, const QString& prmstrDRYMD_New);

  // The last cut or paste was refused because what was cut is no longer as the screen showed
  // it: the screen reads its days again.
  bool staleView() const { return m_staleView; }

  bool entryHeld() const { return m_entryHeld; }
  bool entryCopyMode() const { return m_entryCopy; }
  const EntryRecord& heldEntry() const { return m_entry; }
  bool dayHeld() const { return m_dayHeld; }
  bool dayCopyMode() const { return m_dayCopy; }
  int dayTnno() const { return m_dayTnno; }
  QString dayDrymd() const { return m_dayDrymd; }

 private:
  void holdEntry(int tnno, const QString& drymd, int drseq, bool copy, const QStringList& shown);
  void holdDay(int tnno, const QString& drymd, bool copy, const std::optional<QList<QStringList>>& shown = std::nullopt);

  RunContext& m_ctx;
  EntryStore m_store;
  bool m_flg = false;
  bool m_entryHeld = false;
  bool m_entryCopy = false;
  EntryRecord m_entry;  // the columns as read at the copy or cut, with its key at that time
  QList<ChoiceAsRead> m_entryChoices;  // what it names, as read then
  bool m_dayFound = false;
  bool m_dayHeld = false;
  bool m_dayCopy = false;
  QList<EntryRecord> m_dayEntries;  // a cut day's entries as read at the cut
  bool m_staleView = false;
  int m_dayTnno = 0;
  QString m_dayDrymd;
};
