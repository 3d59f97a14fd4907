#pragma once

#include <QMap>
#include <QString>

// Counts the QObjects alive on the thread that made it, through Qt's object hooks, from the
// moment one LiveObjects is made: what a repeated action leaves behind shows as classes whose
// count grew. One at a time per process.
class LiveObjects {
 public:
  LiveObjects();
  ~LiveObjects();
  LiveObjects(const LiveObjects&) = delete;
  LiveObjects& operator=(const LiveObjects&) = delete;

  // The live objects made since the start, by class name.
  QMap<QString, int> byClass() const;
  int total() const;

  // The classes whose count rose from `before` to `after`, as "class +n" lines.
  static QStringList growth(const QMap<QString, int>& before, const QMap<QString, int>& after);
};
