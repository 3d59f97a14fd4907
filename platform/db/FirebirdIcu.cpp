/*
 * Intercepts this process's dlopen calls. On first use it finds the version suffix of the libicuuc
 * already loaded; a bare ICU library name with another version is refused with nullptr and
 * counted, and every other call goes to the next dlopen.
 */
#include "platform/db/FirebirdIcu.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace {

constexpr const char* kIcuPrefixes[] = {"libicuuc.so.", "libicui18n.so."};

std::atomic<int> g_answered{0};

// Returning 1 stops the walk at the first object whose path holds "/libicuuc.so."; the suffix
// after it is kept.
int collectIcu(struct dl_phdr_info* info, size_t, void* data) {
  const char* name = info->dlpi_name;
  const char* found = name ? std::strstr(name, "/libicuuc.so.") : nullptr;
  if (!found) return 0;
  *static_cast<QByteArray*>(data) = QByteArray(found + std::strlen("/libicuuc.so."));
  return 1;
}

const QByteArray& loadedOnce() {
  // Worked out once per process, on the first call from either entry point.
  static const QByteArray version = loadedIcuVersion();
  return version;
}

}  // namespace

QByteArray loadedIcuVersion() {
  QByteArray version;
  dl_iterate_phdr(collectIcu, &version);
  // A full file name ("72.1") names the same library as its soname ("72").
  return version.left(version.indexOf('.') < 0 ? version.size() : version.indexOf('.'));
}

bool isOtherIcuVersion(const char* file, const QByteArray& loaded) {
  // Paths and a process without loaded ICU are always passed through.
  if (!file || loaded.isEmpty() || std::strchr(file, '/')) return false;
  for (const char* prefix : kIcuPrefixes) {
    const size_t n = std::strlen(prefix);
    if (std::strncmp(file, prefix, n) == 0) return loaded != file + n;
  }
  return false;
}

QByteArray answerIcuGuessesAtOnce() { return loadedOnce(); }

int icuGuessesAnswered() { return g_answered.load(); }

extern "C" __attribute__((visibility("default"))) void* dlopen(const char* file, int mode) {
  using Dlopen = void* (*)(const char*, int);
  // RTLD_NEXT finds the dlopen this definition hides.
  static const Dlopen next = reinterpret_cast<Dlopen>(dlsym(RTLD_NEXT, "dlopen"));
  if (isOtherIcuVersion(file, loadedOnce())) {
    ++g_answered;
    return nullptr;
  }
  return next(file, mode);
}
