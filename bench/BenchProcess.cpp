/*
 * Serves every benchmark program: the load averages read from /proc/loadavg, and a Qt message
 * handler that drops two offscreen remarks and prints every other message.
 */
#include "BenchProcess.h"

#include <QFile>
#include <cstdio>

namespace {

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("propagateSizeHints")) || message.contains(QLatin1String("XDG_RUNTIME_DIR")))
    return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

QString loadAverage() {
  QFile f(QStringLiteral("/proc/loadavg"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  // section(' ', 0, 2) keeps the first three space-separated fields and drops the rest of the
  // line; an unreadable file gives an empty string.
  return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

void quietOffscreenRemarks() { qInstallMessageHandler(quietHandler); }
