#pragma once

// How setup ends, as the installer reads its exit code: 0 laid out, 1 a step stopped (what it
// made taken away), 2 refused before it began, kSetupCancelled when the user cancelled its
// dialog, which is no failure.
inline constexpr int kSetupCancelled = 3;
