#pragma once

#include <QString>

// What every benchmark program does for itself: the machine's load beside its figures, and a
// quiet log.

// The load averages of the last 1, 5 and 15 minutes ("2.10 1.85 1.40"); empty when unknown.
QString loadAverage();
// Passes on Qt's messages but the offscreen platform's remarks on window hints and the runtime
// folder, which say nothing about the screens.
void quietOffscreenRemarks();
