#pragma once

#include <QDate>
#include <QDateTime>

// Every "now" goes through one clock, so tests can fix the day.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
  QDate today() const { return now().date(); }
};

class SystemClock : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTime(); }
};
