#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

// Opens local files on the desktop. Installed as the handler of "file" URLs for
// QDesktopServices, it runs the desktop's opener (xdg-open) and watches it end: the opener
// starts no matter whether a program takes the file, and only its exit tells that none did.
// Where the desktop has no such opener, the platform's own opening is tried. Tests put a
// handler of their own in its place.
class DocumentLauncher : public QObject {
  Q_OBJECT
 public:
  // Registers the run's launcher as the handler of "file" URLs.
  static void install();
  // Opens `path` through QDesktopServices. `failed` runs when nothing opened it: at once when
  // the file could not even be handed on (the result is then false), or from the event loop
  // once the desktop's opener has ended without a program.
  static bool open(const QString& path, std::function<void()> failed);
  ~DocumentLauncher() override;

 signals:
  // A file handed to the desktop's opener, or to the platform, has come to an end.
  void ended(const QUrl& url, bool opened);

 public slots:
  void openUrl(const QUrl& url);

 private:
  using QObject::QObject;
};

// The run's launcher (made on first use), for tests that wait for its ends.
DocumentLauncher& PNX_DocumentLauncher();
