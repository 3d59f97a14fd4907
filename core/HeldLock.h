#pragma once

#include <QHashFunctions>

// An edit lock (a T_HAITA row) a run took and has not released: holder, staff, screen, and the
// session of the holder's run that took it (RunContext::session).
struct HeldLock {
  int extnno = 0;
  int wrtnno = 0;
  int dispno = 0;
  qint64 session = 0;
  bool operator==(const HeldLock&) const = default;
};
inline size_t qHash(const HeldLock& l, size_t seed = 0) {
  return qHashMulti(seed, l.extnno, l.wrtnno, l.dispno, l.session);
}
