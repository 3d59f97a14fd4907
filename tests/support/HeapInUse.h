#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

// The bytes of the heap the process holds: what it allocated (malloc, new, Qt's containers and
// pictures, the database client) and has not freed, counted exactly by allocation, so that
// what stays behind outside QObjects shows (pictures in Qt's caches, lists that only grow).
// glibc's own figures (mallinfo) count the freed blocks that it keeps for reuse as in use,
// and those come and go with the order of the work. A program that links this counts every
// allocation from its start.
qint64 heapInUse();

// What `times` more runs of `action` leave on the heap, after `warmUp` runs have filled what a
// run keeps once (fonts, the style's own pictures); nothing when a run failed (returned false).
std::optional<qint64> heapLeftBy(const std::function<bool()>& action, int times, int warmUp = 5);
