#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/run/InstanceGuard.h"

class QWidget;
class TestProgram;

// A user's day on the daily screens, as a round to repeat: the real start-up and login on a
// seeded database, then per round 月報, 週報 with a week forward and back, the entry editor
// and the weekly print's preview, 日報, 顧客 with its editor, 案件 with its editor (every
// dialog left with ｷｬﾝｾﾙ or 閉じる). For the test that the rounds leave nothing behind and for
// the benchmark that measures the memory of many rounds.
class ScreenRound {
 public:
  // Seeds the folder's database; the login follows with logIn().
  explicit ScreenRound(TestProgram& p);
  ~ScreenRound();

  // The start-up (the first time) and the login of the administrator, up to the monthly view
  // in the main frame; empty when all went as a user sees it, else what went wrong.
  QString logIn();
  // The parts of a round, in its order. The editor and the preview work on the weekly view
  // (opened first when it is not the screen in front).
  enum Step { Month, Week, EntryEditor, Preview, Day, Customer, Deal };
  static QList<Step> steps() { return {Month, Week, EntryEditor, Preview, Day, Customer, Deal}; }
  // One step; empty, or what went wrong.
  QString runStep(Step step);
  // One round, every step in turn; empty, or the first step that went wrong.
  QString run();
  // 閉じる on the menu: every screen closes, the standby picture shows.
  QString closeScreens();
  // ﾛｸﾞｵﾌ from the menu, back to the login dialog; empty, or what went wrong.
  QString logOff();
  // The login dialog closed with ｷｬﾝｾﾙ, which ends the run.
  void end();

  // How many dialogs the rounds have shown.
  int dialogsShown() const;

  // Resident memory of the process, in KiB.
  static long residentKiB();

 private:
  QWidget* openScreen(const char* button, const char* form);
  // Opens the screen of the menu button and works the first row of its list with the editor
  // (double click, ｷｬﾝｾﾙ).
  QString editFirstRow(const char* button, const char* form, const QString& editor);
  // Whether exactly these dialogs (by objectName) were shown since the last look and every
  // scripted one ran.
  bool shown(const QStringList& expected);

  TestProgram& m_p;
  InstanceGuard m_guard;
  bool m_started = false;
  int m_dialogs = 0;
};
