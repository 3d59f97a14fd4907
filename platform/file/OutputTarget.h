#pragma once

#include <QString>
#include <stdexcept>

// The file a write to `chosen` lands in, resolved as the system resolves the name when it
// opens it: every link and ".." of the whole path, in order, a link's target read from the
// folder the link lies in. The names after one that is not there are kept as they stand (the
// folder a CSV writer makes, the new file). Empty when the system would find nothing there: a
// ".." after such a name, more than 40 links (a circle). Nothing is opened; only links are read.
QString PNX_FileLanding(const QString& chosen);

// A file the user named for output, with the file that name led to when it was resolved. The
// output check looks at that file, the question before replacing it names `chosen`, and the
// writers write that file and no other: right before they put it in place they resolve
// `chosen` again and refuse, writing nothing, when it now leads elsewhere.
class OutputTarget {
 public:
  OutputTarget() = default;
  // Resolves `chosen` now: a name given where a target is taken is resolved there, once.
  OutputTarget(const QString& chosen);

  const QString& chosen() const { return m_chosen; }
  const QString& landing() const { return m_landing; }
  bool isEmpty() const { return m_chosen.isEmpty(); }
  // Whether `chosen`, resolved again now, leads to another file than it did (a link re-pointed
  // or removed since).
  bool moved() const;

 private:
  QString m_chosen;
  QString m_landing;
};

// A write refused because the chosen name leads elsewhere now than when it was checked;
// nothing was written.
class OutputMoved : public std::runtime_error {
 public:
  explicit OutputMoved(const OutputTarget& target)
      : std::runtime_error("the output file's name leads to another file now"), target(target) {}
  OutputTarget target;
};
