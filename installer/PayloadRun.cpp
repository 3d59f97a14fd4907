/*
 * Runs one program with its output and error output merged and an empty input, and waits on a
 * local event loop that ends when the process finishes or fails to start. Each piece of output is
 * decoded as UTF-8, has its carriage returns removed and goes to the callback. The result records
 * whether the program started, whether it crashed and its exit code.
 */
#include "PayloadRun.h"

#include <QEventLoop>
#include <QStringDecoder>

PayloadResult PNX_RunPayload(const QString& program, const QString& workingFolder,
                             const std::function<void(const QString&)>& output) {
  PayloadResult r;
  QProcess proc;
  proc.setProgram(program);
  proc.setWorkingDirectory(workingFolder);
  proc.setProcessChannelMode(QProcess::MergedChannels);
  proc.setStandardInputFile(QProcess::nullDevice());
  // Output comes in pieces that may split a character.
  QStringDecoder utf8(QStringDecoder::Utf8);
  QEventLoop loop;
  bool done = false;
  QObject::connect(&proc, &QProcess::readyReadStandardOutput, &proc, [&] {
    QString text = utf8.decode(proc.readAllStandardOutput());
    text.remove(u'\r');
    if (!text.isEmpty() && output) output(text);
  });
  QObject::connect(&proc, &QProcess::finished, &loop, [&] {
    done = true;
    loop.quit();
  });
  QObject::connect(&proc, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
    if (e != QProcess::FailedToStart) return;
    r.startError = proc.errorString();
    done = true;
    loop.quit();
  });
  proc.start();
  // done is already true when the start failure was signalled inside start(); a loop begun then
  // would wait for a quit that has already come.
  if (!done) loop.exec();
  if (!r.startError.isEmpty()) return r;
  r.started = true;
  QString rest = utf8.decode(proc.readAllStandardOutput());
  rest.remove(u'\r');
  if (!rest.isEmpty() && output) output(rest);
  r.crashed = proc.exitStatus() == QProcess::CrashExit;
  r.exitCode = proc.exitCode();
  return r;
}
