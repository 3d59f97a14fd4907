/*
 * Implements the scripted seams that tests put in place of the program's message presenter, dialog
 * runner and desktop opener. ScriptedPresenter::show matches each message against the head of its
 * expectation queue, can show a real modal box through runModalMessageBox, then runs the
 * expectation's whileShown step before answering. ScriptedDialogRunner::exec takes the next
 * handler and runs it either inside the dialog's own modal loop or on a merely shown dialog.
 * StandInOpener swaps PATH for a folder with a scripted xdg-open and counts the launcher's ended
 * signals while it lives.
 */
#include "TestSeams.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "platform/run/DocumentLauncher.h"

ScriptedPresenter& ScriptedPresenter::expect(const QString& textPart, int answer) {
  m_expected.append({textPart, answer, {}});
  return *this;
}

ScriptedPresenter& ScriptedPresenter::expect(const QString& textPart, int answer, std::function<void()> whileShown) {
  m_expected.append({textPart, answer, std::move(whileShown)});
  return *this;
}

// Every message lands in `shown` first; only the head of the queue is tried, so a message that
// matches a later expectation still counts as unexpected.
int ScriptedPresenter::show(const QString& text, int style, const QString& title) {
  shown.append({text, style, title});
  const int def = defaultAnswer(style);
  // After an abrupt end the queue is left untouched, so pending() still counts what the run never
  // reached.
  if (m_run && m_run->endedAbruptly) return def;
  if (!m_expected.isEmpty() && text.contains(m_expected.first().part)) {
    const Expectation e = m_expected.takeFirst();
    // The box has closed again before whileShown runs.
    if (m_modal) runModalMessageBox(text, title, m_focusBackLater);
    if (e.whileShown) e.whileShown();
    return e.answer == 0 ? def : e.answer;
  }
  if (m_allowAny) return def;
  const QString what = QStringLiteral("unexpected message [%1 %2] %3").arg(style).arg(title, text);
  unexpected.append(what);
  // qFail only records the failure; the default answer lets the code under test go on.
  QTest::qFail(qPrintable(what), __FILE__, __LINE__);
  return def;
}

int ScriptedDialogRunner::exec(QDialog& dialog) {
  dialogsShown.append(dialog.objectName());
  if (m_dialogs.isEmpty()) {
    QTest::qFail(qPrintable(QStringLiteral("unexpected dialog %1").arg(dialog.objectName())), __FILE__, __LINE__);
    return QDialog::Rejected;
  }
  Handler h = m_dialogs.takeFirst();
  // A handler that neither accepts nor rejects thus yields Rejected.
  dialog.setResult(QDialog::Rejected);
  if (m_modal) {
    // A handler that leaves the dialog open would leave the loop running for ever.
    QTimer::singleShot(0, &dialog, [&dialog, h] {
      h(dialog);
      if (dialog.isVisible()) dialog.reject();
    });
    return dialog.exec();
  }
  dialog.show();
  h(dialog);
  // Without a modal loop the result is whatever the handler's accept() or reject() set.
  if (dialog.isVisible()) dialog.hide();
  return dialog.result();
}

QColor ScriptedDialogRunner::color(QWidget*, const QColor&) {
  return m_colors.isEmpty() ? QColor() : m_colors.takeFirst();
}

QString ScriptedDialogRunner::nextFile() {
  return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

void runModalMessageBox(const QString& text, const QString& title, bool focusBackLater) {
  QWidget* under = QApplication::activeWindow();
  QMessageBox box(under);
  box.setWindowTitle(title);
  box.setText(text);
  box.setStandardButtons(QMessageBox::Ok);
  int turnsActive = 0, turns = 0;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &box, [&] {
    if (QApplication::activeWindow() == &box) ++turnsActive;
    // A nested loop does not run deleteLater calls posted before it started; flushing them here
    // lets such objects go while the box waits.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Ten seconds at most: a box that never gets the focus fails below.
    if (turnsActive >= 2 || ++turns > 2000) box.done(QMessageBox::Ok);
  });
  // With 5 ms ticks, two active ticks close the box after about 10 ms.
  poll.start(5);
  box.exec();
  if (turnsActive < 2) QTest::qFail("the message box never got the focus", __FILE__, __LINE__);
  // The desktop gives the focus back to the window under the box; offscreen nobody does.
  if (under && focusBackLater) {
    QTimer::singleShot(0, under, [under] { under->activateWindow(); });
  } else if (under) {
    under->activateWindow();
    if (!QTest::qWaitFor([under] { return QApplication::activeWindow() == under; }))
      QTest::qFail("the window under the message box did not get the focus back", __FILE__, __LINE__);
  }
}

// The old PATH is kept to be put back by the destructor.
StandInOpener::StandInOpener(std::optional<int> exitCode) : m_path(qgetenv("PATH")) {
  if (exitCode) {
    QFile script(m_bin.filePath(QStringLiteral("xdg-open")));
    if (!script.open(QIODevice::WriteOnly))
      qFatal("cannot write the stand-in opener");
    // The script appends its first argument to opened.txt and exits with the given code; without a
    // code the folder stays empty and no opener is found.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexit %2\n")
                     .arg(m_bin.filePath(QStringLiteral("opened.txt")))
                     .arg(*exitCode)
                     .toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  qputenv("PATH", QFile::encodeName(m_bin.path()));
  DocumentLauncher::install();
  m_counting = QObject::connect(&PNX_DocumentLauncher(), &DocumentLauncher::ended, [this] { ++m_ends; });
}

StandInOpener::~StandInOpener() {
  QObject::disconnect(m_counting);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  qputenv("PATH", m_path);
}

QStringList StandInOpener::opened() const {
  QFile f(m_bin.filePath(QStringLiteral("opened.txt")));
  if (!f.open(QIODevice::ReadOnly)) return {};
  // SkipEmptyParts drops the empty piece after the final newline.
  return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool StandInOpener::waitForEnds(int count) const {
  // Events are processed while waiting, so queued ended signals arrive; false after ten seconds.
  return QTest::qWaitFor([&] { return m_ends >= count; }, 10000);
}
