#include "platform/run/DocumentLauncher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

// The failure of the open under way: QDesktopServices calls the handler inside openUrl().
std::function<void()>* g_failed = nullptr;

}  // namespace

DocumentLauncher& PNX_DocumentLauncher() {
  static DocumentLauncher* launcher = nullptr;
  if (!launcher) launcher = new DocumentLauncher(QCoreApplication::instance());
  return *launcher;
}

DocumentLauncher::~DocumentLauncher() {
  // Gone with the application: QDesktopServices must not keep calling it.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void DocumentLauncher::install() {
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &PNX_DocumentLauncher(), "openUrl");
}

bool DocumentLauncher::open(const QString& path, std::function<void()> failed) {
  g_failed = &failed;
  const bool handed = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  g_failed = nullptr;
  if (!handed && failed) failed();
  return handed;
}

void DocumentLauncher::openUrl(const QUrl& url) {
  const std::function<void()> failed = g_failed ? *g_failed : std::function<void()>();
  // Told from the event loop, never inside openUrl(), which holds QDesktopServices' lock.
  const auto end = [this, url, failed](bool opened) {
    QTimer::singleShot(0, this, [this, url, failed, opened] {
      if (!opened && failed) failed();
      emit ended(url, opened);
    });
  };
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    // Called again from inside its handler, QDesktopServices goes to the platform.
    end(QDesktopServices::openUrl(url));
    return;
  }
  auto* process = new QProcess(this);
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  // The opener ends as soon as a program has the file, or stays while the program runs (it
  // then ends 0 too); a nonzero end is its "no method available" (3) or a failed action (4).
  connect(process, &QProcess::finished, this, [process, end](int code, QProcess::ExitStatus status) {
    end(status == QProcess::NormalExit && code == 0);
    process->deleteLater();
  });
  connect(process, &QProcess::errorOccurred, this, [process, end](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    end(false);
    process->deleteLater();
  });
  process->start(opener, {url.toLocalFile()});
}
