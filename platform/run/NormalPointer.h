#pragma once

// The normal pointer over a window the user works in while a handler behind it shows the
// hourglass: the hourglass is the application's, so it would stand over the dialog too. It
// comes back when the guard ends.
class NormalPointer {
 public:
  NormalPointer();
  ~NormalPointer();
  NormalPointer(const NormalPointer&) = delete;
  NormalPointer& operator=(const NormalPointer&) = delete;

 private:
  bool m_pushed = false;
};
