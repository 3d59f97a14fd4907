#pragma once

#include <QSaveFile>
#include <QString>

#include "platform/file/OutputTarget.h"

// Writes the file an output target landed in, as QSaveFile writes one: aside in its folder,
// renamed into its place only once whole, so that a failure half way leaves an old file whole
// and a link to it stays a link. Before the rename the chosen name is resolved again: when it
// now leads elsewhere, what was written aside goes and commit() throws OutputMoved.
//
//   OutputSaveFile out(target);
//   if (!out.open()) ...                  // errorString()
//   out.write(bytes);
//   if (!out.commit()) ...                // a failed write; throws OutputMoved
//
// Without commit() the file aside goes when the object does.
class OutputSaveFile {
 public:
  explicit OutputSaveFile(const OutputTarget& target);
  ~OutputSaveFile();
  OutputSaveFile(const OutputSaveFile&) = delete;
  OutputSaveFile& operator=(const OutputSaveFile&) = delete;

  bool open();
  // All of `bytes`, or false.
  bool write(const QByteArray& bytes);
  bool commit();
  void cancel();
  QString errorString() const { return m_file.errorString(); }

 private:
  OutputTarget m_target;
  QSaveFile m_file;
};
