#include "platform/file/OutputTarget.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <climits>

namespace {

// The system's own limit of links on one name (ELOOP).
constexpr int kMaxLinks = 40;

QByteArray linkTarget(const QByteArray& link) {
  QByteArray target(PATH_MAX, Qt::Uninitialized);
  const ssize_t n = ::readlink(link.constData(), target.data(), size_t(target.size()));
  return n > 0 ? target.left(n) : QByteArray();
}

QByteArray workingFolder() {
  QByteArray cwd(PATH_MAX, Qt::Uninitialized);
  return ::getcwd(cwd.data(), size_t(cwd.size())) ? QByteArray(cwd.constData()) : QByteArray();
}

}  // namespace

QString PNX_FileLanding(const QString& chosen) {
  if (chosen.isEmpty()) return {};
  const QByteArray name = QFile::encodeName(chosen);
  // What is resolved so far, without a trailing slash (empty: the root), and the names still
  // to walk, the next one first.
  QByteArray at = name.startsWith('/') ? QByteArray() : workingFolder();
  if (!name.startsWith('/') && at.isEmpty()) return {};
  if (at == "/") at.clear();
  QByteArrayList rest = name.split('/');
  int links = 0;
  bool missing = false;  // a name walked is not there: the system goes no further
  while (!rest.isEmpty()) {
    const QByteArray part = rest.takeFirst();
    if (part.isEmpty() || part == ".") continue;
    if (part == "..") {
      // The parent of a name that is not there is not found either.
      if (missing) return {};
      at.truncate(std::max<qsizetype>(0, at.lastIndexOf('/')));
      continue;
    }
    const QByteArray next = at + '/' + part;
    struct stat st {};
    if (missing || ::lstat(next.constData(), &st) != 0) {
      missing = true;
      at = next;
      continue;
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return {};
      const QByteArray target = linkTarget(next);
      if (target.isEmpty()) return {};
      // The link's target takes its place; a relative one is read from the link's folder.
      if (target.startsWith('/')) at.clear();
      rest = target.split('/') + rest;
      continue;
    }
    at = next;
    // Under a file there is nothing more to find.
    if (!S_ISDIR(st.st_mode)) missing = !rest.isEmpty();
  }
  return QFile::decodeName(at.isEmpty() ? QByteArray("/") : at);
}

OutputTarget::OutputTarget(const QString& chosen) : m_chosen(chosen), m_landing(PNX_FileLanding(chosen)) {}

bool OutputTarget::moved() const { return !m_chosen.isEmpty() && PNX_FileLanding(m_chosen) != m_landing; }
