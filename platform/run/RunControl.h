#pragma once

// Every "the run ends" goes through one run control.
class RunControl {
 public:
  virtual ~RunControl() = default;
  // Ends the run at once: no window gets its close events, nothing else is written.
  virtual void endAbruptly(int status) = 0;
  // Ends the event loop in good order once the last window is gone.
  virtual void quit(int status) = 0;
};

class QtRunControl : public RunControl {
 public:
  void endAbruptly(int status) override;
  void quit(int status) override;
};
