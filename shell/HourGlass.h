#pragma once

// The hourglass pointer for the length of a handler that may run long; the normal pointer
// comes back however the handler ends.
class HourGlass {
 public:
  HourGlass();
  ~HourGlass();
  HourGlass(const HourGlass&) = delete;
  HourGlass& operator=(const HourGlass&) = delete;
};
