/*
 * Carries out setup's steps and can undo them. Static checks judge a folder and the first
 * administrator before anything is made. copyProgram copies the program files named in the
 * delivery's file list into the chosen folder. makeDatabase runs the pnxadmin copied there, and
 * writeLauncher writes the desktop launcher. The folders these steps make, the files they newly
 * place and the entries pnxadmin adds are all recorded, so removeMade can take them away again.
 * Progress goes to the callback given at construction.
 */
#include "SetupWork.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

#include "installer/FileList.h"

namespace {

constexpr const char* kProgramFolder = "program";
constexpr const char* kSettings = "PNX_Setting.ini";
// Suffix of the copy each file is written to before it replaces the real one.
constexpr const char* kStagedSuffix = ".setup-new";

// A value of a launcher's Exec key: quoted, with the characters the quotes do not protect
// escaped, then escaped once more as every string of the file is.
QString execValue(const QString& path) {
  QString quoted;
  for (QChar c : path) {
    // Inside double quotes these four characters still have meaning, so each gets a backslash:
    // /opt/a$b becomes "/opt/a\$b" here, and "/opt/a\\$b" after the last step.
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  quoted = u'"' + quoted + u'"';
  // In an Exec value % starts a field code, so a literal one is doubled.
  quoted.replace(u'%', QStringLiteral("%%"));
  // This runs last, so the backslashes added above are doubled too, as the file's string escaping
  // requires.
  return quoted.replace(u'\\', QStringLiteral("\\\\"));
}

// Path takes a plain string, so only backslash and newline are escaped. Backslash goes first so
// that the newline's own escape is not doubled.
QString stringValue(QString s) {
  s.replace(u'\\', QStringLiteral("\\\\"));
  s.replace(u'\n', QStringLiteral("\\n"));
  return s;
}

// Every entry of a folder, hidden ones too.
QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// What pnxadmin said when it failed, without the questions it may have asked before: what
// follows its name (the engine's own message, over several lines as a rule), or all it said
// when it named nothing.
QString adminFailure(const QString& said) {
  const QString tag = QStringLiteral("pnxadmin: ");
  // The last occurrence of the tag is used, so text before it, such as earlier prompts, is
  // dropped.
  const qsizetype at = said.lastIndexOf(tag);
  return at < 0 ? said : said.mid(at + tag.size()).trimmed();
}

}  // namespace

SetupWork::SetupWork(const QString& deliveryFolder, std::function<void(const QString&)> say)
    : m_delivery(deliveryFolder), m_say(std::move(say)) {}

bool SetupWork::makeFolder(const QString& path) {
  QStringList missing;
  // Walks up from the path and records each level that is not there yet, top level first: for
  // /a/b/c with only /a there, missing becomes /a/b, /a/b/c.
  for (QString p = QDir::cleanPath(path); !QFileInfo::exists(p); p = QFileInfo(p).path()) {
    missing.prepend(p);
    // The root is its own parent; stopping there ends the walk even when the root itself is not
    // found.
    if (QFileInfo(p).path() == p) break;
  }
  if (!QDir().mkpath(path)) return false;
  m_madeFolders << missing;
  return true;
}

void SetupWork::removeMade() {
  // This flag records whether there was anything to undo, so the closing message appears only when
  // something was removed.
  bool removed = !m_placed.isEmpty() || !m_madeFolders.isEmpty();
  // m_placed holds only files that did not exist before copyProgram. Files replaced from an
  // earlier installation stay.
  for (const QString& f : std::as_const(m_placed)) QFile::remove(f);
  m_placed.clear();
  if (!m_databaseFolder.isEmpty()) {
    const QDir folder(m_databaseFolder);
    for (const QString& name : entriesOf(m_databaseFolder)) {
      // Entries present before pnxadmin ran are kept; everything else in the folder is removed.
      if (m_heldBefore.contains(name)) continue;
      const QString path = folder.filePath(name);
      // A link to a folder is removed as a link and never followed into its target.
      if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
      else
        QFile::remove(path);
      removed = true;
    }
    m_databaseFolder.clear();
  }
  // Reverse order removes the deepest folder first. rmdir leaves any folder that is not empty.
  for (auto it = m_madeFolders.crbegin(); it != m_madeFolders.crend(); ++it) QDir().rmdir(*it);
  m_madeFolders.clear();
  if (removed) m_say(QStringLiteral("セットアップで作成したファイルとフォルダを削除しました。"));
}

QString SetupWork::defaultDatabase(const QString& prefix) {
  return QDir(prefix).filePath(QStringLiteral("PNX_MORVA.fdb"));
}

QString SetupWork::checkFolder(const QString& prefix) {
  // The engine takes what comes before a ':' for the name of a server.
  if (prefix.contains(u':'))
    return QStringLiteral("インストール先 %1 には「:」（コロン）が含まれています。"
                          "データベースは「:」の前をサーバの名前として読むため、このフォルダは使えません。"
                          "「:」を含まないフォルダを指定してください。")
        .arg(QDir::toNativeSeparators(prefix));
  if (systemPlace(prefix))
    return QStringLiteral("インストール先 %1 はシステムの特別な場所（/proc、/sys、/dev など）です。"
                          "別のフォルダを指定してください。")
        .arg(QDir::toNativeSeparators(prefix));
  // Found before anything is asked or made: setup would otherwise stop at its first sub-folder.
  QString at = QDir::cleanPath(QDir(prefix).absolutePath());
  while (!QFileInfo::exists(at) && QFileInfo(at).absolutePath() != at) at = QFileInfo(at).absolutePath();
  if (QFileInfo(at).isDir() && !writableFolder(at)) {
    // The first level that exists decides the message: if it is the folder itself, that folder
    // cannot be written; otherwise the folder cannot be made under that level.
    if (at == QDir::cleanPath(QDir(prefix).absolutePath()))
      return QStringLiteral("インストール先 %1 には書き込めません（読み取り専用か、書き込む権限がありません）。"
                            "書き込めるフォルダを指定してください。")
          .arg(QDir::toNativeSeparators(prefix));
    return QStringLiteral("インストール先 %1 を作れません。フォルダ %2 には書き込めません（読み取り専用か、書き込む権限がありません）。"
                          "書き込めるフォルダを指定してください。")
        .arg(QDir::toNativeSeparators(prefix), QDir::toNativeSeparators(at));
  }
  return {};
}

bool SetupWork::writableFolder(const QString& folder) {
  // As the program judges an output folder: a folder marked read-only is refused to an
  // administrator too, who could write there anyway.
  struct stat st {};
  const QByteArray name = QFile::encodeName(folder);
  if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // 0222 is any of the owner, group or other write bits. access with W_OK | X_OK also asks for
  // search permission, so files can be made inside the folder.
  return (st.st_mode & 0222) != 0 && ::access(name.constData(), W_OK | X_OK) == 0;
}

bool SetupWork::systemPlace(const QString& folder) {
  // The nearest folder that is there, its links resolved: the folders below it are made there.
  QString at = QDir::cleanPath(QDir(folder).absolutePath());
  while (!QFileInfo(at).isDir() && QFileInfo(at).absolutePath() != at) at = QFileInfo(at).absolutePath();
  // Resolving links catches a link whose real place is special. The result is empty when the path
  // cannot be resolved.
  const QString real = QFileInfo(at).canonicalFilePath();
  // Both the written path and the resolved one are tested. Only the root itself or a path under it
  // matches, so /procx does not.
  for (const QString& p : {QDir::cleanPath(QDir(folder).absolutePath()), real})
    for (const char* root : {"/proc", "/sys", "/dev"})
      if (p == QLatin1String(root) || p.startsWith(QLatin1String(root) + u'/')) return true;
  struct statfs st {};
  // With no resolved path, or a failing statfs, the folder is not called special.
  if (real.isEmpty() || ::statfs(QFile::encodeName(real).constData(), &st) != 0) return false;
  // f_type names the filesystem mounted there, which catches kernel filesystems mounted outside
  // the three roots.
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

QString SetupWork::checkAdministrator(const QString& userId, const QString& password) {
  // An ID is 1 to 8 printable ASCII characters from 0x21 to 0x7e, so "ad min" fails on its space.
  bool idOk = !userId.isEmpty() && userId.size() <= 8;
  for (QChar c : userId) idOk = idOk && c.unicode() >= 0x21 && c.unicode() <= 0x7e;
  if (!idOk) return QStringLiteral("管理者のユーザIDは、空白を含まない半角8文字以内で入力してください。");
  // The length counts UTF-16 units. Spaces and non-ASCII are allowed; characters below 0x20 and
  // 0x7f are not.
  if (password.isEmpty() || password.size() > 8)
    return QStringLiteral("管理者のパスワードは1文字以上8文字以内で入力してください。");
  for (QChar c : password)
    if (c.unicode() < 0x20 || c == QChar(0x7f)) return QStringLiteral("管理者のパスワードに制御文字は使えません。");
  return {};
}

QString SetupWork::copyProgram(const QString& prefix) {
  FileList list;
  // The list gives each delivered path with its digest. Only entries under program/ are copied,
  // with that prefix cut off.
  if (QString problem = list.read(m_delivery); !problem.isEmpty()) return problem;
  const QString head = QLatin1String(kProgramFolder) + u'/';
  QStringList files;
  for (auto it = list.digests().cbegin(); it != list.digests().cend(); ++it)
    if (it.key().startsWith(head)) files << it.key().mid(head.size());
  if (files.isEmpty()) return QStringLiteral("ファイル一覧にプログラムのファイルがありません。");

  const QDir source(QDir(m_delivery).filePath(QLatin1String(kProgramFolder)));
  // Every file found under program/, hidden ones included, must be in the list. An extra file
  // stops setup before anything is made.
  QDirIterator found(source.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (found.hasNext()) {
    const QString rel = source.relativeFilePath(found.next());
    if (!files.contains(rel)) return QStringLiteral("%1 がファイル一覧にありません。").arg(head + rel);
  }

  const QDir target(prefix);
  // These four folders are made even when no listed file lies in them.
  for (const char* sub : {"xlt", "ssf", "img", "HELP"})
    if (!makeFolder(target.filePath(QLatin1String(sub))))
      return QStringLiteral("フォルダ %1 を作成できません。").arg(target.filePath(QLatin1String(sub)));

  // Everything is copied aside and checked first; only then does any file take its place.
  QStringList staged;
  auto dropStaged = [&] {
    for (const QString& f : staged) QFile::remove(f + QLatin1String(kStagedSuffix));
  };
  for (const QString& rel : files) {
    const QString from = source.filePath(rel);
    const QString to = target.filePath(rel);
    // The settings belong to the installation once it is laid out.
    const bool keep = rel == QLatin1String(kSettings) && QFileInfo::exists(to);
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
      dropStaged();
      return QStringLiteral("%1 が見つかりません（%2）。").arg(head + rel, from);
    }
    if (!makeFolder(QFileInfo(to).path())) {
      dropStaged();
      return QStringLiteral("フォルダ %1 を作成できません。").arg(QFileInfo(to).path());
    }
    // Each file is written to a .setup-new copy beside its target and hashed as it is copied.
    QFile out(to + QLatin1String(kStagedSuffix));
    if (!keep && !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      dropStaged();
      return QStringLiteral("%1 に書き込めません。").arg(out.fileName());
    }
    if (!keep) staged << to;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!in.atEnd()) {
      const QByteArray chunk = in.read(1 << 20);
      // A read error ends the copy early. The digest then differs and the file is refused.
      if (chunk.isEmpty() && in.error() != QFile::NoError) break;
      hash.addData(chunk);
      if (!keep && out.write(chunk) != chunk.size()) {
        dropStaged();
        return QStringLiteral("%1 に書き込めません。").arg(out.fileName());
      }
    }
    if (!keep) out.close();
    // toHex gives lowercase hex, which is compared as text with the list's entry.
    if (QString::fromLatin1(hash.result().toHex()) != list.digest(head + rel)) {
      dropStaged();
      return QStringLiteral("%1 が配布時の内容と違います。").arg(head + rel);
    }
    // The copy takes the source's permissions, so an executable file stays executable.
    if (!keep) out.setPermissions(in.permissions());
  }
  // Copies replace their targets only after every file has matched. A failure here removes the
  // .setup-new copies that are left.
  for (const QString& to : staged) {
    // Only a file that was new is recorded for removeMade. A file from an earlier installation is
    // replaced, but an undo never deletes it.
    const bool there = QFileInfo::exists(to);
    QFile::remove(to);
    if (!QFile::rename(to + QLatin1String(kStagedSuffix), to)) {
      dropStaged();
      return QStringLiteral("%1 を置けません。").arg(to);
    }
    if (!there) m_placed << to;
  }
  m_say(QStringLiteral("プログラムを %1 にコピーしました（%2 個のファイル）。").arg(QDir::toNativeSeparators(prefix)).arg(files.size()));
  return {};
}

QString SetupWork::makeDatabase(const SetupRequest& request) {
  const QString admin = QDir(request.prefix).filePath(QStringLiteral("pnxadmin"));
  QStringList args = {QStringLiteral("init-db"), QStringLiteral("--dir"), request.prefix, QStringLiteral("--if-missing")};
  // An empty ID, which means the folder already has a database, sends no --user; --name is added
  // only when a name is set.
  if (!request.userId.isEmpty()) args << QStringLiteral("--user") << request.userId;
  if (!request.name.isEmpty()) args << QStringLiteral("--name") << request.name;
  // The password goes in on pnxadmin's input, never on a command line, where every user of
  // the machine could read it; read as a file, it is taken without a question.
  const bool password = !request.userId.isEmpty() && !request.password.isEmpty();
  if (password) args << QStringLiteral("--password-file") << QStringLiteral("-");
  // The folder and its entries at this moment are recorded before pnxadmin starts, so removeMade
  // can take away what it adds even if it fails.
  m_databaseFolder = request.prefix;
  m_heldBefore = entriesOf(request.prefix);
  QProcess proc;
  proc.setProcessChannelMode(QProcess::MergedChannels);
  proc.setWorkingDirectory(request.prefix);
  proc.start(admin, args);
  // -1 waits without any time limit.
  if (!proc.waitForStarted(-1))
    return QStringLiteral("%1 を起動できません（%2）。").arg(admin, proc.errorString());
  // The password is written once with a newline. Closing the input then gives pnxadmin end of
  // input rather than leaving it waiting.
  if (password) proc.write(request.password.toUtf8() + '\n');
  proc.closeWriteChannel();
  proc.waitForFinished(-1);
  // Output and error output come merged, so both reports are looked for in one text.
  const QString said = QString::fromUtf8(proc.readAll()).trimmed();
  const bool ended = proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0;
  // pnxadmin speaks English to administrators; the person at setup reads in Japanese what
  // happened, and after a failure the engine's own words.
  static const QRegularExpression created(QStringLiteral("(?:^|\\s)created (.+) with administrator (\\S+)\\s*$"));
  // For "created /p/PNX_MORVA.fdb with administrator admin", created captures the path and admin.
  // A run that says neither report passes with no message.
  static const QRegularExpression existed(QStringLiteral("(?:^|\\n)(.+) already exists; nothing was changed\\s*$"));
  if (const auto m = created.match(said); ended && m.hasMatch())
    m_say(QStringLiteral("データベース %1 を作成しました。管理者のユーザIDは %2 です。").arg(m.captured(1), m.captured(2)));
  else if (const auto e = existed.match(said); ended && e.hasMatch())
    m_say(QStringLiteral("データベース %1 は既にあるため、そのまま使います（変更していません）。").arg(e.captured(1)));
  // Success is a normal exit with code 0, whatever the output said.
  if (ended) return {};
  const QString how = proc.exitStatus() != QProcess::NormalExit
                          ? QStringLiteral("pnxadmin init-db が異常終了しました")
                          : QStringLiteral("pnxadmin init-db が終了コード %1 で終了しました").arg(proc.exitCode());
  QString text = QStringLiteral("データベースを作成できませんでした（%1）。").arg(how);
  // pnxadmin's message follows on lines of its own when it said anything.
  if (const QString detail = adminFailure(said); !detail.isEmpty()) text += u'\n' + detail;
  return text;
}

QString SetupWork::launcherFile() {
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is set aside, as the XDG base directory rules require, in favour of
  // ~/.local/share.
  if (data.isEmpty() || QDir::isRelativePath(data)) data = QDir::home().filePath(QStringLiteral(".local/share"));
  return QDir(data).filePath(QStringLiteral("applications/pnx.desktop"));
}

QString SetupWork::writeLauncher(const QString& prefix) {
  const QString file = launcherFile();
  // The applications folder may be missing; any levels made here are recorded for removal.
  if (!makeFolder(QFileInfo(file).path()))
    return QStringLiteral("フォルダ %1 を作成できません。").arg(QFileInfo(file).path());
  // QSaveFile writes to a temporary file and replaces the launcher only on commit, so a failed
  // write leaves any earlier launcher whole.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return QStringLiteral("%1 に書き込めません。").arg(file);
  const QString text = QStringLiteral(
                           "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=カルドナ\n"
                           "Comment=営業活動の予定と日報\n"
                           "Exec=%1\n"
                           "Path=%2\n"
                           "Terminal=false\n"
                           "Categories=Office;\n")
                           .arg(execValue(QDir(prefix).filePath(QStringLiteral("pnx"))), stringValue(prefix));
  out.write(text.toUtf8());
  if (!out.commit()) return QStringLiteral("%1 に書き込めません。").arg(file);
  m_say(QStringLiteral("起動用のファイル %1 を作りました。").arg(file));
  return {};
}
