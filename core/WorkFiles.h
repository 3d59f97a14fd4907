#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class RunContext;

// The working files of a backup and a restore: the backup's part file beside the chosen file
// (<name>.part-XXXXXX), its check folder in the temporary folder (pnx-XXXXXX, holding
// check.fdb and a note naming the part file, written before the part file is made), the
// restore's new database beside the database (<database>.restore-XXXXXX, a folder holding the
// new file). A run holds each of them with a lock on the file or folder itself while it works,
// which the system releases however the run ends; a killed run's files are then no one's, and
// the next backup, restore or start removes them, with the engine's lock files of the
// databases they held.
//
// Every working folder made here carries a mark from its making on (a file named
// kWorkMarkName): the clean-up removes only folders that carry it, and a working file only
// as a marked folder holds it or a marked check folder's note names it (a backup's part
// file); a file that merely bears such a name stays. It never reads a file it did not make,
// nor opens anything that is no regular file or folder. The run folders
// (core/WorkFolder.h) are such folders too.

// A working file or folder made and held by this run; removed, with what it holds, when the
// object goes unless kept.
class HeldWorkFile {
 public:
  enum class Kind { File, Folder };
  // Makes `base` followed by "-" and six random letters and digits, new (a folder holding only
  // the mark), and holds it. `beforeMaking` is told each name before it is made, so that a note
  // can name the file before there is one. Throws std::runtime_error naming the path when it
  // cannot be made.
  HeldWorkFile(Kind kind, const QString& base, const std::function<void(const QString&)>& beforeMaking = {});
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

// Removes the working files that no live run holds: the marked check folders of the
// temporary folder with the part files their notes name, the marked run folders there, the
// restores' marked folders beside the database (an embedded one), and the engine's lock
// files that no process holds (platform/db/FirebirdEnv.h). Logs each working file; the paths
// removed, the lock files' too.
QStringList PNX_RemoveStaleWorkFiles(RunContext& ctx);

// The name of the note in a check folder that names the backup's part file.
inline constexpr const char* kWorkNoteName = "part";
// The mark every working folder made by HeldWorkFile carries.
inline constexpr const char* kWorkMarkName = ".pnx-work";
