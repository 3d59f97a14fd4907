#pragma once

#include <QByteArray>

// The embedded engine finds ICU once a process by trying dlopen on every version name from 4.0
// to 7.9 in three spellings ("libicuuc.so.4_19", "libicuuc.so.419", ...). Each name that is not
// there costs a search of the loader's cache, which maps and unmaps it: some 460 of them came
// to a second of every start here. The process already holds the ICU it was linked with, so
// the program answers every other ICU version name as missing at once and passes the rest on.
// An executable takes this by linking the object (call answerIcuGuessesAtOnce() early) and
// exporting dlopen (-Wl,--export-dynamic-symbol=dlopen), so that the engine's calls reach it;
// the database layer does both for every program that readies the engine through it.

// Makes the answer ready before the first database call; returns the loaded ICU version.
QByteArray answerIcuGuessesAtOnce();

// The version suffix of the ICU common library loaded in this process ("72"), empty without one.
QByteArray loadedIcuVersion();

// Whether a dlopen of `file` is an ICU version name other than `loaded`: such a load cannot
// succeed and is answered as missing. Never with an empty `loaded` or a path.
bool isOtherIcuVersion(const char* file, const QByteArray& loaded);

// The number of loads answered at once in this process so far.
int icuGuessesAnswered();
