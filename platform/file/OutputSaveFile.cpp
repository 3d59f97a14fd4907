#include "platform/file/OutputSaveFile.h"

OutputSaveFile::OutputSaveFile(const OutputTarget& target) : m_target(target), m_file(target.landing()) {}

OutputSaveFile::~OutputSaveFile() { cancel(); }

bool OutputSaveFile::open() {
  // A name that leads nowhere has no file to write; QSaveFile would write beside the program.
  if (m_target.landing().isEmpty()) return false;
  return m_file.open(QIODevice::WriteOnly);
}

bool OutputSaveFile::write(const QByteArray& bytes) { return m_file.isOpen() && m_file.write(bytes) == bytes.size(); }

bool OutputSaveFile::commit() {
  if (!m_file.isOpen()) return false;
  if (m_target.moved()) {
    m_file.cancelWriting();
    m_file.commit();  // drops the file aside; the target is left as it was
    throw OutputMoved(m_target);
  }
  return m_file.commit();
}

void OutputSaveFile::cancel() {
  if (!m_file.isOpen()) return;
  m_file.cancelWriting();
  m_file.commit();
}
