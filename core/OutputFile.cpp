#include "core/OutputFile.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <climits>
#include <filesystem>

#include "core/FileDialogs.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/run/MessagePresenter.h"
#include "platform/db/FirebirdEnv.h"

namespace fs = std::filesystem;

namespace {

fs::path fsPath(const QString& p) { return fs::path(QFile::encodeName(p).toStdString()); }
QString qPath(const fs::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.native())); }

// The file a name leads to, as every output resolves it (platform/file/OutputTarget.h).
fs::path landing(const QString& path) { return fsPath(PNX_FileLanding(path)); }

bool inside(const fs::path& p, const fs::path& folder) {
  const std::string a = p.native(), f = folder.native();
  if (f.empty()) return false;
  return a == f || (a.size() > f.size() && a.compare(0, f.size(), f) == 0 && a[f.size()] == '/');
}

// The same file: by its resolved name, or as another name (a hard link) of an existing one.
bool sameFile(const fs::path& a, const QString& b) {
  if (b.trimmed().isEmpty()) return false;
  const fs::path other = landing(b);
  std::error_code ec;
  return a == other || fs::equivalent(a, other, ec);
}

// The executables and libraries that lie in the program folder itself.
bool programBinary(const fs::path& p, const fs::path& programDir) {
  std::error_code ec;
  if (p.parent_path() != programDir || !fs::is_regular_file(p, ec)) return false;
  const auto perms = fs::status(p, ec).permissions();
  const std::string name = p.filename().native();
  return (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none ||
         name.ends_with(".so") || name.find(".so.") != std::string::npos;
}

// A folder this run may create files in: the system lets it, and the folder is not marked
// read-only (which holds for an administrator too, as for a read-only file).
bool writableFolder(const fs::path& folder) {
  struct stat st {};
  const QByteArray name = QFile::encodeName(qPath(folder));
  if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return (st.st_mode & 0222) != 0 && ::access(name.constData(), W_OK | X_OK) == 0;
}

// The file systems that show the system itself (processes, devices, the kernel's settings)
// as files: a name there is never a file of the user's, and reading one may wait for ever.
bool pseudoFileSystem(const fs::path& existing) {
  struct statfs st {};
  if (::statfs(existing.c_str(), &st) != 0) return false;
  switch (static_cast<unsigned long>(st.f_type)) {
    case PROC_SUPER_MAGIC: case SYSFS_MAGIC: case DEVPTS_SUPER_MAGIC: case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC: case SECURITYFS_MAGIC: case SELINUX_MAGIC: case SMACK_MAGIC:
    case CGROUP_SUPER_MAGIC: case CGROUP2_SUPER_MAGIC: case RDTGROUP_SUPER_MAGIC:
    case PSTOREFS_MAGIC: case EFIVARFS_MAGIC: case BPF_FS_MAGIC: case BINFMTFS_MAGIC:
    case HUGETLBFS_MAGIC: case NSFS_MAGIC: case USBDEVICE_SUPER_MAGIC: case BINDERFS_SUPER_MAGIC:
    case 0x62656570UL:  // configfs
    case 0x65735543UL:  // fusectl
    case 0x19800202UL:  // mqueue
      return true;
    default:
      return false;
  }
}

// A place of the system: /proc, /sys and /dev however they are mounted (/dev is often a plain
// memory file system), or any pseudo file system above. `p` is resolved; the test looks at
// `p` itself or, when it is not there, at the nearest folder above it that is.
bool systemPlace(const fs::path& p) {
  for (const char* root : {"/proc", "/sys", "/dev"})
    if (inside(p, fs::path(root))) return true;
  std::error_code ec;
  fs::path at = p;
  while (!at.empty() && !fs::exists(fs::symlink_status(at, ec)) && at != at.parent_path()) at = at.parent_path();
  return !at.empty() && pseudoFileSystem(at);
}

// Whether the last name of `path`, with `extra` bytes more (a working file's tail beside it),
// is longer than the file system takes.
bool nameTooLong(const QString& path, int extra) {
  const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
  const QByteArray whole = QFile::encodeName(QFileInfo(path).absoluteFilePath());
  long max = ::pathconf(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), _PC_NAME_MAX);
  if (max <= 0) max = NAME_MAX;
  return name.size() + extra > max || whole.size() + extra >= PATH_MAX;
}

const QString kFolderMissing = QStringLiteral("保存先のフォルダが見つかりません。");
const QString kFolderReadOnly = QStringLiteral("保存先のフォルダに書き込む権限がありません。");
const QString kSystemPlace = QStringLiteral("システムの特別な場所（/proc、/sys、/dev など）です。");
const QString kTooLong = QStringLiteral("ファイル名が長すぎます。");
const QString kNotAFile = QStringLiteral("通常のファイルではありません（装置、パイプ、ソケットなど）。");
const QString kReadOnlyFile = QStringLiteral("読み取り専用か、書き込む権限のないファイルです。");
const QString kDanglingLink = QStringLiteral("リンク先のファイルが見つかりません。");
const QString kMoved = QStringLiteral("確認したあとで、この名前の指す先が別のファイルに変わりました。何も保存していません。");

bool isLink(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

bool PNX_OutputNameTooLong(const QString& path) { return nameTooLong(path, 12); }

QString PNX_OutputFileName(const QString& path) {
  return QStringLiteral("【") + QDir::toNativeSeparators(path) + QStringLiteral("】");
}

namespace {

// Why the resolved file `target` is one of the program's own; empty when it is none.
QString programFileRefusal(const RunContext& ctx, const fs::path& target) {
  if (target.empty()) return {};
  // A server's file is named as the server sees it; where that path is reachable here too (a
  // server on this machine, a shared disk) it is the same file, so it is refused in either mode.
  QStringList databases{ctx.defaultDatabaseFile()};
  if (!ctx.ini.database.file.trimmed().isEmpty()) databases << ctx.ini.database.file;
  for (const QString& db : databases) {
    if (sameFile(target, db)) return QStringLiteral("データベースファイルです。");
    if (inside(target, landing(firebirdLockDir(db)))) return QStringLiteral("データベースのロックフォルダです。");
  }
  const QString iniFolder = QFileInfo(ctx.iniFilePath).absolutePath();
  for (const QString& settings : {ctx.iniFilePath, QDir(iniFolder).filePath(QStringLiteral("PNX_Setting.key"))})
    if (sameFile(target, settings)) return QStringLiteral("設定ファイルです。");
  if (!ctx.logFolder.isEmpty() && inside(target, landing(ctx.logFolder))) return QStringLiteral("ログファイルです。");
  if (!ctx.programDir.isEmpty() &&
      (PNX_InProgramFolders(ctx, qPath(target)) || programBinary(target, landing(ctx.programDir))))
    return QStringLiteral("プログラムのファイルまたはフォルダです。");
  return {};
}

}  // namespace

QString PNX_ProgramFileRefusal(const RunContext& ctx, const QString& path) {
  if (path.trimmed().isEmpty()) return {};
  return programFileRefusal(ctx, landing(path));
}

QString PNX_OutputFileRefusal(const RunContext& ctx, const OutputTarget& path, MissingFolder missing) {
  const QString& chosen = path.chosen();
  if (chosen.trimmed().isEmpty()) return kFolderMissing;
  if (nameTooLong(chosen, 0)) return kTooLong;
  // The file checked is the one the name led to when it was resolved; a name that leads
  // elsewhere now is refused before anything looks at either file.
  if (path.moved()) return kMoved;
  if (path.landing().isEmpty()) return isLink(chosen) ? kDanglingLink : kFolderMissing;
  const fs::path target = fsPath(path.landing());
  const QString own = programFileRefusal(ctx, target);
  if (!own.isEmpty()) return own;
  if (systemPlace(target)) return kSystemPlace;
  // Only an existing regular file is replaced: never a device, a pipe or a socket, whose
  // opening may wait for ever or reach the system itself.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return QStringLiteral("同じ名前のフォルダがあります。");
    if (!S_ISREG(st.st_mode)) return kNotAFile;
    // Marked read-only it is refused for an administrator too, as a delete of it would be.
    if ((st.st_mode & S_IWUSR) == 0 || ::access(target.c_str(), W_OK) != 0) return kReadOnlyFile;
  } else if (isLink(chosen)) {
    // A link that leads nowhere: a write through it would make a file wherever it points.
    return kDanglingLink;
  }
  std::error_code ec;
  const fs::path folder = target.parent_path();
  if (fs::exists(folder, ec)) {
    if (!fs::is_directory(folder, ec)) return kFolderMissing;
    return writableFolder(folder) ? QString() : kFolderReadOnly;
  }
  // Only the last folder is ever made, and only inside a folder that may be written.
  const fs::path parent = folder.parent_path();
  if (missing == MissingFolder::Refuse || !fs::is_directory(parent, ec)) return kFolderMissing;
  return writableFolder(parent) ? QString() : kFolderReadOnly;
}

bool PNX_OutputFileAllowed(RunContext& ctx, const OutputTarget& path, MissingFolder missing) {
  const QString why = PNX_OutputFileRefusal(ctx, path, missing);
  if (why.isEmpty()) return true;
  PNX_OutputFileRefused(ctx, path.chosen(), why);
  return false;
}

void PNX_OutputFileRefused(RunContext& ctx, const QString& path, const QString& why) {
  PNX_MsgBox(ctx, QStringLiteral("次のファイルには保存できません。\r\n") + PNX_OutputFileName(path) + QStringLiteral("\r\n") + why,
             48, QStringLiteral("警告"));
}

bool PNX_ReplaceConfirmed(RunContext& ctx, const OutputTarget& path, const QString& title) {
  if (!QFileInfo::exists(path.landing())) return true;
  const QString question = QStringLiteral("次のファイルは既に存在します。\r\n") + PNX_OutputFileName(path.chosen()) +
                           QStringLiteral("\r\n置き換えますか？");
  return PNX_MsgBox(ctx, question, MsgStyle::YesNo | MsgStyle::Warning | MsgStyle::DefaultButton2, title) == MsgAnswer::Yes;
}

void PNX_OutputFileMoved(RunContext& ctx, const OutputTarget& path) { PNX_OutputFileRefused(ctx, path.chosen(), kMoved); }

OutputTarget PNX_ShownTarget(const QString& shown, const OutputTarget& chosen) {
  const QString name = QDir::fromNativeSeparators(shown);
  return !chosen.isEmpty() && name == chosen.chosen() ? chosen : OutputTarget(name);
}

QString PNX_OutputFolder(const OutputTarget& path) {
  return path.landing().isEmpty() ? QString() : QFileInfo(path.landing()).absolutePath();
}

QString PNX_InputFileRefusal(const QString& path) {
  if (path.trimmed().isEmpty()) return QStringLiteral("ファイルが見つかりません。");
  const fs::path source = landing(path);
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) return QStringLiteral("ファイルが見つかりません。");
  if (S_ISDIR(st.st_mode)) return QStringLiteral("フォルダです。");
  if (systemPlace(source)) return kSystemPlace;
  if (!S_ISREG(st.st_mode)) return kNotAFile;
  if (::access(source.c_str(), R_OK) != 0) return QStringLiteral("ファイルを読み取る権限がありません。");
  return {};
}

bool PNX_InputFileAllowed(RunContext& ctx, const QString& path) {
  const QString why = PNX_InputFileRefusal(path);
  if (why.isEmpty()) return true;
  PNX_InputFileRefused(ctx, path, why);
  return false;
}

void PNX_InputFileRefused(RunContext& ctx, const QString& path, const QString& why) {
  PNX_MsgBox(ctx, QStringLiteral("次のファイルは読み込めません。\r\n") + PNX_OutputFileName(path) + QStringLiteral("\r\n") + why,
             48, QStringLiteral("警告"));
}

void PNX_OutputWriteFailed(RunContext& ctx, const OutputTarget& path) {
  QString why = PNX_OutputFileRefusal(ctx, path);
  // The working file beside it carries a tail of its own (.part-XXXXXX).
  if (why.isEmpty() && PNX_OutputNameTooLong(path.landing())) why = kTooLong;
  if (why.isEmpty()) why = QStringLiteral("ディスクの空き容量が不足しているか、書き込めない場所の可能性があります。");
  PNX_MsgBox(ctx, QStringLiteral("ファイルを保存できませんでした。\r\n") + PNX_OutputFileName(path.chosen()) + QStringLiteral("\r\n") + why,
             48, QStringLiteral("警告"));
}
