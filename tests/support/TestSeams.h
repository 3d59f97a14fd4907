#pragma once

#include <QDateTime>
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "platform/run/Clock.h"
#include "platform/run/DialogRunner.h"
#include "platform/run/MessagePresenter.h"
#include "platform/run/RunControl.h"

// Records how the run ended instead of ending the test program.
class RecordingRunControl : public RunControl {
 public:
  void endAbruptly(int status) override {
    endedAbruptly = true;
    endStatus = status;
    if (atEnd) atEnd();
  }
  void quit(int status) override {
    quitCalled = true;
    endStatus = status;
  }
  bool ended() const { return endedAbruptly || quitCalled; }
  // Runs when the run ends abruptly: what a test looks at in that moment, since a real end runs
  // nothing after it (no destructor, no guard).
  std::function<void()> atEnd;
  bool endedAbruptly = false;
  bool quitCalled = false;
  int endStatus = -1;
};

// Answers each message from a script of expectations; a message nobody expected fails the
// running test at once. After the run has ended, further messages are only recorded.
class ScriptedPresenter : public MessagePresenter {
 public:
  struct Shown {
    QString text;
    int style;
    QString title;
  };
  explicit ScriptedPresenter(const RecordingRunControl* run = nullptr) : m_run(run) {}

  // The next message must contain `textPart`; it is answered with `answer`
  // (0: the style's default button).
  ScriptedPresenter& expect(const QString& textPart, int answer = 0);
  // The same, and `whileShown` runs before the answer: what another user does while this
  // message is on the screen.
  ScriptedPresenter& expect(const QString& textPart, int answer, std::function<void()> whileShown);
  // Any further message is answered with its default button without failing.
  void allowAny(bool allow = true) { m_allowAny = allow; }
  // Each expected message is also shown as a real modal box, as the program shows it: the
  // window under it loses the focus and events run until the script answers. `focusBackLater`:
  // the window under the box gets the focus back only from the event loop, after the program
  // has gone on past the message, as an X11 desktop gives it back.
  void showModally(bool modal = true, bool focusBackLater = false) {
    m_modal = modal;
    m_focusBackLater = focusBackLater;
  }

  int show(const QString& text, int style, const QString& title) override;

  QList<Shown> shown;
  QStringList unexpected;
  int pending() const { return m_expected.size(); }

 private:
  struct Expectation {
    QString part;
    int answer;
    std::function<void()> whileShown;
  };
  QList<Expectation> m_expected;
  const RecordingRunControl* m_run;
  bool m_allowAny = false;
  bool m_modal = false;
  bool m_focusBackLater = false;
};

// Shows a real modal message box and presses its OK once the box has held the focus for a
// turn of its own event loop, so that what the lost focus set off under it has run. Fails the
// running test when the box never gets the focus. The window under the box gets the focus
// back before this returns, or with `focusBackLater` only once the event loop runs again.
void runModalMessageBox(const QString& text, const QString& title = {}, bool focusBackLater = false);

class FixedClock : public Clock {
 public:
  explicit FixedClock(QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(10, 0))) : current(now) {}
  QDateTime now() const override { return current; }
  QDateTime current;
};

// Runs modal dialogs through scripted handlers: each exec() takes the next handler, which
// works the dialog (fills boxes, clicks buttons) and returns; exec() then gives back the
// dialog's result. File and colour dialogs answer from their own queues.
class ScriptedDialogRunner : public DialogRunner {
 public:
  using Handler = std::function<void(QDialog&)>;
  void expectDialog(Handler h) { m_dialogs.append(std::move(h)); }
  void answerFile(const QString& path) { m_files.append(path); }
  void answerColor(const QColor& c) { m_colors.append(c); }
  // Each dialog runs its own modal loop, as the program runs it, and its handler works it from
  // inside that loop (a dialog the handler leaves open is rejected).
  void execModally(bool modal = true) { m_modal = modal; }

  int exec(QDialog& dialog) override;
  QString openFileName(QWidget*, const QString&, const QString& folder, const QString&) override {
    lastProposed = folder;
    return nextFile();
  }
  QString saveFileName(QWidget*, const QString&, const QString& proposed, const QString&) override {
    lastProposed = proposed;
    return nextFile();
  }
  QString existingDirectory(QWidget*, const QString&, const QString&) override { return nextFile(); }
  QColor color(QWidget*, const QColor&) override;

  QStringList dialogsShown;  // objectName of each dialog run
  QString lastProposed;
  int pending() const { return m_dialogs.size() + m_files.size() + m_colors.size(); }

 private:
  QString nextFile();
  QList<Handler> m_dialogs;
  QStringList m_files;
  QList<QColor> m_colors;
  bool m_modal = false;
};

// The desktop's opener as a machine may have it, for the program's own launcher
// (platform/run/DocumentLauncher.h), installed while this lives: an xdg-open that notes the
// file it was given and ends with `exitCode` (3: no program opens files of that kind), or with
// none, a desktop without an opener. PATH holds only the stand-in meanwhile.
class StandInOpener {
 public:
  explicit StandInOpener(std::optional<int> exitCode);
  ~StandInOpener();
  StandInOpener(const StandInOpener&) = delete;
  StandInOpener& operator=(const StandInOpener&) = delete;
  // The files the opener was given.
  QStringList opened() const;
  // Waits until `count` opens have come to their end, as the launcher tells them.
  bool waitForEnds(int count) const;

 private:
  QTemporaryDir m_bin;
  QByteArray m_path;
  int m_ends = 0;
  QMetaObject::Connection m_counting;
};
