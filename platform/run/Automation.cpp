#include "platform/run/Automation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <cstdio>

bool Automation::enabled() {
  return qEnvironmentVariableIsSet("PNX_AUTOMATE");
}

void Automation::startFromEnvironment() {
  if (!enabled()) return;
  const QStringList steps = qEnvironmentVariable("PNX_AUTOMATE").split(u';', Qt::SkipEmptyParts);
  auto* a = new Automation(steps);
  a->setParent(qApp);
  // The first step acts once the event loop runs: the windows of the start are shown by then,
  // and a wait of its own would be counted in every timed start.
  QTimer::singleShot(0, a, [a] { a->runNext(); });
}

Automation::Automation(const QStringList& steps) : m_steps(steps) {}

static QWidget* findVisible(const QString& name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    if (top->objectName() == name) return top;
    if (auto* w = top->findChild<QWidget*>(name); w && w->isVisible()) return w;
  }
  return nullptr;
}

void Automation::runNext() {
  if (m_steps.isEmpty()) return;
  const QString step = m_steps.takeFirst().trimmed();
  const QString verb = step.section(u':', 0, 0);
  const QString arg = step.section(u':', 1);
  if (verb == QLatin1String("await")) {
    // The steps after it go on once the window or control is shown, however long the
    // machine takes to get there (up to a minute).
    if (!m_awaiting.isValid()) m_awaiting.start();
    if (findVisible(arg) || m_awaiting.hasExpired(60000)) {
      if (!findVisible(arg)) std::fprintf(stderr, "PNX-AUTOMATE: %s never came\n", qPrintable(arg));
      m_awaiting.invalidate();
      QTimer::singleShot(100, this, [this] { runNext(); });
    } else {
      m_steps.prepend(step);
      QTimer::singleShot(50, this, [this] { runNext(); });
    }
    return;
  }
  // The next step is due before this one acts: a click that opens a modal dialog returns only
  // when the dialog closes, and the steps that answer the dialog run inside its loop.
  const int delay = verb == QLatin1String("wait") ? arg.toInt() : 100;
  QTimer::singleShot(delay, this, [this] { runNext(); });
  if (verb == QLatin1String("click")) {
    if (auto* b = qobject_cast<QAbstractButton*>(findVisible(arg))) {
      b->click();
    } else {
      std::fprintf(stderr, "PNX-AUTOMATE: no button %s\n", qPrintable(arg));
    }
  } else if (verb == QLatin1String("close")) {
    if (QWidget* w = findVisible(arg)) {
      w->close();
    } else {
      std::fprintf(stderr, "PNX-AUTOMATE: no window %s\n", qPrintable(arg));
    }
  } else if (verb == QLatin1String("type")) {
    if (auto* e = qobject_cast<QLineEdit*>(findVisible(arg.section(u'=', 0, 0)))) {
      e->setText(arg.section(u'=', 1));
    } else {
      std::fprintf(stderr, "PNX-AUTOMATE: no text box %s\n", qPrintable(arg));
    }
  }
}
