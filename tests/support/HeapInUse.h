#pragma once

#include <QtGlobal>

// The bytes of the heap the process holds: what it allocated (malloc, new, Qt's containers and
// pictures, the database client) and has not freed, counted exactly by allocation, so that
// what stays behind outside QObjects shows (pictures in Qt's caches, lists that only grow).
// glibc's own figures (mallinfo) count the freed blocks that it keeps for reuse as in use,
// and those come and go with the order of the work. A program that links this counts every
// allocation from its start.
qint64 heapInUse();
