#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Detects another running instance of the program started from the same program folder
// by the same user.
class InstanceGuard {
 public:
  explicit InstanceGuard(const QString& programDir);
  ~InstanceGuard();
  // True when this run is the only one; the claim lasts as long as the guard.
  bool claim();

 private:
  std::unique_ptr<QLockFile> m_lock;
};
