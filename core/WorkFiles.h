#pragma once

#include <QString>
#include <QStringList>

class RunContext;

// The working files of a backup and a restore: the backup's part file beside the chosen file
// (<name>.part-XXXXXX), its check folder in the temporary folder (pnx-XXXXXX, holding
// check.fdb and a note naming the part file) and the restore's new database beside the
// database (<database>.restore-XXXXXX, a folder holding the new file). A run holds each of
// them with a lock on the file or folder itself while it works, which the system releases
// however the run ends; a killed run's files are then no one's, and the next backup, restore
// or start removes them.

// A working file or folder made and held by this run; removed, with what it holds, when the
// object goes unless kept.
class HeldWorkFile {
 public:
  enum class Kind { File, Folder };
  // Makes `base` followed by "-" and six random letters and digits, new and empty, and holds
  // it. Throws std::runtime_error naming the path when it cannot be made.
  HeldWorkFile(Kind kind, const QString& base);
  ~HeldWorkFile();
  HeldWorkFile(const HeldWorkFile&) = delete;
  HeldWorkFile& operator=(const HeldWorkFile&) = delete;

  QString path() const { return m_path; }
  // The file was renamed into its place: nothing is removed, the hold ends.
  void keep();

 private:
  Kind m_kind;
  QString m_path;
  int m_fd = -1;
};

// Whether some run (this one too) holds the working file or folder at `path`.
bool PNX_WorkFileHeld(const QString& path);

// Removes the working files that no live run holds: the check folders of the temporary
// folder with the part files they name, the restores' new databases beside the database (an
// embedded one) and, when given, the part files in `backupFolder`. Logs each one; the paths
// removed.
QStringList PNX_RemoveStaleWorkFiles(RunContext& ctx, const QString& backupFolder = {});

// The name of the note in a check folder that names the backup's part file.
inline constexpr const char* kWorkNoteName = "part";
