#pragma once

#include <QProcess>
#include <QString>
#include <functional>

// Runs one program to its end on a local event loop, so that the caller's window keeps
// repainting and its timers keep firing while it waits. The program is started by the full
// path given, never looked up by name, with no input.
struct PayloadResult {
  bool started = false;
  QString startError;  // why it could not start
  bool crashed = false;
  int exitCode = -1;
  bool ok() const { return started && !crashed && exitCode == 0; }
};

PayloadResult PNX_RunPayload(const QString& program, const QString& workingFolder,
                             const std::function<void(const QString&)>& output);
