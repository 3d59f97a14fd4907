#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

// Drives the real program from an automated test: the environment variable PNX_AUTOMATE
// holds steps separated by ";" ("click:<objectName>", "close:<objectName>", "type:<objectName>=<text>",
// "wait:<ms>", "await:<objectName>": until that window or control is shown), run one after
// another once the event loop is running.
class Automation : public QObject {
  Q_OBJECT
 public:
  static bool enabled();
  static void startFromEnvironment();

 private:
  explicit Automation(const QStringList& steps);
  void runNext();
  QStringList m_steps;
  QElapsedTimer m_awaiting;
};
