#include "core/Maintenance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QtEndian>
#include <array>
#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

#include "core/AdminRight.h"
#include "core/Connection.h"
#include "core/CsvFile.h"
#include "core/MsgBox.h"
#include "core/OutputFile.h"
#include "core/RunContext.h"
#include "core/WorkFiles.h"
#include "core/WorkProgress.h"
#include "db/Schema.h"
#include "platform/db/Db.h"
#include "platform/db/FirebirdAdmin.h"
#include "platform/run/Clock.h"
#include "platform/run/MessagePresenter.h"

namespace {

void warn(RunContext& ctx, const QString& text) {
  PNX_MsgBox(ctx, text, MsgStyle::Warning, QStringLiteral("警告"));
}

std::runtime_error fileError(const QString& text) {
  return std::runtime_error(text.toStdString());
}

// The chosen backup file cannot be made or written where the check before found no fault (a
// full disk, a disk mounted read-only): a refusal naming that file, not an unexpected error.
class TargetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::filesystem::path fsPath(const QString& p) {
  return std::filesystem::path(QFile::encodeName(p).toStdString());
}

bool sameFile(const QString& a, const QString& b) {
  std::error_code ec;
  return std::filesystem::equivalent(fsPath(a), fsPath(b), ec);
}

// A name beside `path` that no file has, for a file made there and then renamed over it.
QString freeNameBeside(const QString& path, const QString& tag) {
  QTemporaryFile f(path + u'.' + tag + QStringLiteral("-XXXXXX"));
  f.setAutoRemove(false);
  if (!f.open()) throw fileError(QStringLiteral("ファイル %1 を作成できません。(%2)").arg(f.fileTemplate(), f.errorString()));
  const QString name = f.fileName();
  f.close();
  QFile::remove(name);
  return name;
}

// Renames over an existing file in one step: the target is either the old or the new file.
void replaceFile(const QString& from, const QString& to) {
  std::error_code ec;
  std::filesystem::rename(fsPath(from), fsPath(to), ec);
  if (ec)
    throw fileError(QStringLiteral("%1 を %2 にできません。(%3)").arg(from, to, QString::fromStdString(ec.message())));
}

DbConfig configOf(const DbConfig& base, const QString& file) {
  DbConfig c = base;
  c.file = file;
  return c;
}

// The shape of a new database of this program (db/Schema), made once per run in a scratch
// folder: what a restored database must hold.
QStringList referenceShape(const DbConfig& base) {
  static QStringList shape;
  if (shape.isEmpty()) {
    const HeldWorkFile dir(HeldWorkFile::Kind::Folder, QDir::tempPath() + QStringLiteral("/pnx"));
    const DbConfig cfg = configOf(base, QDir(dir.path()).filePath(QStringLiteral("reference.fdb")));
    FirebirdAdmin::createDatabase(cfg);
    Db db(cfg);
    db.open();
    Schema::create(db);
    shape = Schema::shape(db);
    db.close();
  }
  return shape;
}

enum class Fresh { Ready, NotOurs, Newer, Damaged };

struct Checked {
  Fresh kind = Fresh::Ready;
  QString detail;       // what is wrong, for a damaged one
  bool proven = false;  // the file's bytes are the ones its backup wrote
};

// A backup ends in a trailer that proves its bytes: the length and SHA-256 of everything
// before it, between two copies of a mark, so that no single damaged byte hides the trailer
// and lets the file pass for a backup made before there were trailers. The file stays one
// .bak; the restore hands gbak only what comes before the trailer.
const QByteArray kProofMark = QByteArrayLiteral("PNX-BACKUP-PROOF");
constexpr qint64 kProofSize = 16 + 8 + 32 + 16;

QByteArray sha256Of(QFile& f, qint64 length) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  f.seek(0);
  for (qint64 left = length; left > 0;) {
    const QByteArray chunk = f.read(qMin<qint64>(left, 1 << 20));
    if (chunk.isEmpty()) return {};
    hash.addData(chunk);
    left -= chunk.size();
  }
  return hash.result();
}

void addProof(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadWrite))
    throw TargetError(QStringLiteral("ファイル %1 を開けません。(%2)").arg(path, f.errorString()).toStdString());
  const qint64 length = f.size();
  QByteArray trailer = kProofMark;
  trailer.append(QByteArray(8, '\0'));
  qToLittleEndian<qint64>(length, trailer.data() + 16);
  trailer.append(sha256Of(f, length));
  trailer.append(kProofMark);
  f.seek(length);
  if (trailer.size() != kProofSize || f.write(trailer) != kProofSize || !f.flush())
    throw TargetError(QStringLiteral("ファイル %1 に書き込めません。(%2)").arg(path, f.errorString()).toStdString());
}

enum class Proof { Whole, Broken, None };

// Whether `path` carries a proof and its bytes agree with it; `length` is then the backup's
// own length. A file without a mark near its end was made before backups had proofs.
Proof checkProof(const QString& path, qint64& length) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return Proof::None;
  const qint64 size = f.size();
  f.seek(qMax<qint64>(0, size - 2 * kProofSize));
  const QByteArray tail = f.readAll();
  if (!tail.contains(kProofMark)) return Proof::None;
  if (size < kProofSize) return Proof::Broken;
  const QByteArray trailer = tail.right(kProofSize);
  length = qFromLittleEndian<qint64>(trailer.constData() + 16);
  if (!trailer.startsWith(kProofMark) || !trailer.endsWith(kProofMark) || length != size - kProofSize)
    return Proof::Broken;
  return sha256Of(f, length) == trailer.mid(24, 32) ? Proof::Whole : Proof::Broken;
}

const QString kProofBroken = QStringLiteral("ファイルの内容がバックアップ作成時と一致しません。");

// Checks a database file nobody else is attached to: a database of this system (an older
// schema is brought up to date there, a newer one refused), clean in Firebird's validation,
// holding every table, key and index a new database has, and every table readable to its end.
Checked checkComplete(const DbConfig& cfg) {
  {
    Db db(cfg);
    try {
      db.open();
    } catch (const DbError&) {
      return {Fresh::NotOurs, {}};
    }
    const int version = Schema::version(db);
    if (version > Schema::kVersion) return {Fresh::Newer, {}};
    if (version == 0) return {Fresh::NotOurs, {}};
  }
  try {
    const QString report = FirebirdAdmin::validate(cfg);
    if (!report.isEmpty()) return {Fresh::Damaged, report};
    Db db(cfg);
    db.open();
    Schema::upgrade(db);
    const QStringList want = referenceShape(cfg);
    const QStringList have = Schema::shape(db);
    QStringList missing;
    for (const QString& item : want)
      if (!have.contains(item)) missing << item;
    if (!missing.isEmpty())
      return {Fresh::Damaged, QStringLiteral("次の定義がありません: ") + missing.mid(0, 5).join(QStringLiteral(", "))};
    // Column entries are "TABLE.COLUMN ...": the tables are the program's own names.
    QStringList tables;
    for (const QString& item : want) {
      const QString first = item.section(u' ', 0, 0);
      if (first.contains(u'.')) tables << first.section(u'.', 0, 0);
    }
    tables.removeDuplicates();
    for (const QString& table : tables) db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table);
  } catch (const DbError& e) {
    return {Fresh::Damaged, e.message()};
  }
  return {};
}

// A file gbak wrote begins with its backup description record.
bool isBackupFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  return f.read(3) == QByteArray("\x00\x02\x04", 3);
}

// Makes `fresh` from `source` and checks it whole: a backup's proof is checked before
// anything else (a changed byte may leave a file that gbak restores without a word), then the
// backup is restored; a plain database file, as earlier backups were, is copied. A backup of
// an older schema is brought up to date; one of a newer program is refused, since this
// program cannot work on it.
Checked restoreChecked(const DbConfig& config, const QString& source, const QString& fresh) {
  qint64 length = -1;
  const Proof proof = checkProof(source, length);
  if (proof == Proof::Broken) return {Fresh::Damaged, kProofBroken};
  if (proof == Proof::Whole || isBackupFile(source)) {
    try {
      FirebirdAdmin::restore(config, source, fresh, length);
    } catch (const DbError& e) {
      return {Fresh::Damaged, e.message()};
    }
  } else {
    QFile::remove(fresh);
    if (!QFile::copy(source, fresh)) return {Fresh::NotOurs, {}};
    QFile(fresh).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                QFileDevice::WriteGroup);
  }
  Checked checked = checkComplete(configOf(config, fresh));
  checked.proven = proof == Proof::Whole;
  return checked;
}

// The restore's new database. The locks of the backup are stale: only the restoring run's
// current locks (the management menu's) are carried over.
Checked prepareFresh(const DbConfig& config, const QString& source, const QString& fresh,
                     const QList<HeldLock>& keepLocks) {
  const Checked checked = restoreChecked(config, source, fresh);
  if (checked.kind != Fresh::Ready) return checked;
  Db db(configOf(config, fresh));
  db.open();
  Transaction t(db);
  db.execute(QStringLiteral("DELETE FROM T_HAITA"));
  for (const HeldLock& l : keepLocks)
    db.execute(QStringLiteral("INSERT INTO T_HAITA(EXTNNO,WRTNNO,DISPNO,EXSESSION) VALUES(?,?,?,?)"),
               {l.extnno, l.wrtnno, l.dispno, l.session});
  t.commit();
  return checked;
}

// Runs `work` on a thread of its own while this thread keeps the window painting and the
// status bar moving: a backup and the check of a copy take seconds to minutes. The work uses
// connections of its own, never the run's; what the user types meanwhile waits until it ends.
void runAside(WorkProgress& progress, const QString& text, const std::function<void()>& work) {
  progress.status(text);
  progress.progress(0, 0);
  auto done = qScopeGuard([&] { progress.status(QString()); });
  std::exception_ptr failure;
  QEventLoop loop;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

// Firebird's and gbak's texts can be long: the message shows their beginning.
QString detailText(const QString& detail) { return PNX_EchoText(detail.simplified(), 300); }

const QString kUnchanged = QStringLiteral("データベースは元のままです。");

const QString kOthersAttached = QStringLiteral("他のユーザが接続中のため、リストアできません。\r\n"
                                               "全員がログオフしてから実行してください。");

}  // namespace

int PNX_OtherAttachments(Db& db) {
  return db
      .scalar(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                             "AND COALESCE(MON$SYSTEM_FLAG, 0) = 0"))
      .toInt();
}

QString PNX_RestoreSafetyCopy(RunContext& ctx) {
  return QDir(ctx.programDir).filePath(QStringLiteral("backdb/") + ctx.clock.today().toString(QStringLiteral("yyyyMMdd")) +
                                       u'_' + QFileInfo(ctx.ini.database.file).fileName());
}

bool PNX_BackupAllowed(RunContext& ctx) {
  if (!PNX_AdminCheck(ctx)) return false;
  if (ctx.ini.database.embedded()) return true;
  warn(ctx, QStringLiteral("サーバ上のデータベースはこの画面からバックアップできません。\r\n"
                           "サーバの管理者に依頼してください。"));
  return false;
}

bool PNX_RestoreAllowed(RunContext& ctx) {
  if (!PNX_AdminCheck(ctx)) return false;
  if (ctx.ini.database.embedded()) return true;
  warn(ctx, QStringLiteral("サーバ上のデータベースはこの画面からリストアできません。\r\n"
                           "サーバの管理者に依頼してください。"));
  return false;
}

bool PNX_BackupTargetAllowed(RunContext& ctx, const OutputTarget& chosen) {
  // The backup is renamed over an existing file: one marked read-only is refused as the CSV
  // files refuse it.
  return PNX_OutputFileAllowed(ctx, chosen);
}

bool PNX_RestoreSourceAllowed(RunContext& ctx, const QString& chosen) {
  const QString path = QFileInfo(chosen).absoluteFilePath();
  if (!QFileInfo::exists(path)) {
    warn(ctx, QStringLiteral("指定されたファイルが見つかりません。\r\n") + PNX_OutputFileName(chosen));
    return false;
  }
  // Before anything reads it: a device, a pipe or a file under /proc would keep the restore
  // waiting for ever.
  if (!PNX_InputFileAllowed(ctx, chosen)) return false;
  if (sameFile(path, ctx.ini.database.file)) {
    warn(ctx, QStringLiteral("データベースファイル自体はリストアできません。\r\n") + PNX_OutputFileName(chosen));
    return false;
  }
  return true;
}

bool PNX_BackupDatabase(RunContext& ctx, const OutputTarget& chosen) {
  NoProgress none;
  return PNX_BackupDatabase(ctx, chosen, none);
}

bool PNX_BackupDatabase(RunContext& ctx, const OutputTarget& chosen, WorkProgress& progress) {
  if (!PNX_BackupAllowed(ctx)) return false;

  const DbConfig& config = ctx.ini.database;
  if (!PNX_BackupTargetAllowed(ctx, chosen)) return false;
  // Written through a link, as every output is: the file it led to is replaced, the link stays.
  const QString path = chosen.landing();
  try {
    PNX_RemoveStaleWorkFiles(ctx);
    // The copy counts only once it restores into a whole database of ours.
    const HeldWorkFile scratch(HeldWorkFile::Kind::Folder, QDir::tempPath() + QStringLiteral("/pnx"));
    // The note names the part file before it is made: a run killed at any point leaves no part
    // file that its check folder does not name, and the clean-up removes no other.
    QString noteFailure;
    const auto noteName = [&](const QString& name) {
      QFile note(QDir(scratch.path()).filePath(QLatin1String(kWorkNoteName)));
      if (!note.open(QIODevice::WriteOnly) || note.write(name.toUtf8()) < 0 || !note.flush())
        noteFailure = QStringLiteral("ファイル %1 に書き込めません。(%2)").arg(note.fileName(), note.errorString());
    };
    std::unique_ptr<HeldWorkFile> part;
    try {
      part = std::make_unique<HeldWorkFile>(HeldWorkFile::Kind::File, path + QStringLiteral(".part"), noteName);
    } catch (const std::exception& e) {
      throw TargetError(e.what());
    }
    if (!noteFailure.isEmpty()) throw fileError(noteFailure);
    const QString check = QDir(scratch.path()).filePath(QStringLiteral("check.fdb"));
    QString failure;
    try {
      runAside(progress, QStringLiteral("バックアップ中..."), [&] {
        FirebirdAdmin::backup(config, part->path());
        addProof(part->path());
      });
      Checked checked;
      runAside(progress, QStringLiteral("バックアップを確認中..."),
               [&] { checked = restoreChecked(config, part->path(), check); });
      if (checked.kind != Fresh::Ready)
        failure = checked.detail.isEmpty() ? QStringLiteral("バックアップを確認できません。") : checked.detail;
    } catch (const DbError& e) {
      failure = e.message();
    }
    if (!failure.isEmpty()) {
      warn(ctx, QStringLiteral("バックアップできませんでした。指定されたファイルは変更していません。\r\n") +
                    PNX_OutputFileName(chosen.chosen()) + QStringLiteral("\r\nエラー=") +
                    detailText(failure));
      return false;
    }
    // The checked file only, and only while the chosen name still leads there; the part file
    // goes with its hold.
    if (chosen.moved()) {
      PNX_OutputFileMoved(ctx, chosen);
      return false;
    }
    try {
      replaceFile(part->path(), path);
    } catch (const std::exception& e) {
      throw TargetError(e.what());
    }
    part->keep();
  } catch (const TargetError&) {
    PNX_OutputWriteFailed(ctx, chosen);
    return false;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("frmSupport_BackUp"), e);
    return false;
  }
  PNX_MsgBox(ctx, QStringLiteral("バックアップが完了しました。"), MsgStyle::Information, QStringLiteral("確認"));
  return true;
}

bool PNX_RestoreDatabase(RunContext& ctx, const QString& chosen) {
  NoProgress none;
  return PNX_RestoreDatabase(ctx, chosen, none);
}

bool PNX_RestoreDatabase(RunContext& ctx, const QString& chosen, WorkProgress& progress) {
  if (!PNX_RestoreAllowed(ctx)) return false;

  const DbConfig config = ctx.ini.database;
  const QString path = QFileInfo(chosen).absoluteFilePath();
  if (!PNX_RestoreSourceAllowed(ctx, chosen)) return false;

  // The new database, in a folder of this run beside the old one until it is renamed over it.
  std::unique_ptr<HeldWorkFile> freshFolder;
  QString fresh;
  bool proven = false;
  auto dropFresh = qScopeGuard([&] {
    if (!fresh.isEmpty()) QFile::remove(fresh);
  });
  try {
    Db& db = ctx.db();
    if (PNX_OtherAttachments(db) > 0) {
      warn(ctx, kOthersAttached);
      return false;
    }
    QList<HeldLock> myLocks;
    QSqlQuery q = db.exec(QStringLiteral("SELECT EXTNNO, WRTNNO, DISPNO, EXSESSION FROM T_HAITA WHERE EXTNNO=? AND EXSESSION=?"),
                          {ctx.login.tnno, ctx.session});
    while (q.next())
      myLocks.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toLongLong()});
    q = QSqlQuery();

    PNX_RemoveStaleWorkFiles(ctx);
    freshFolder = std::make_unique<HeldWorkFile>(HeldWorkFile::Kind::Folder, config.file + QStringLiteral(".restore"));
    fresh = QDir(freshFolder->path()).filePath(QFileInfo(config.file).fileName());
    Checked checked;
    runAside(progress, QStringLiteral("リストアするファイルを確認中..."),
             [&] { checked = prepareFresh(config, path, fresh, myLocks); });
    proven = checked.proven;
    // The file on a line of its own, as every refusal of a chosen file names it.
    const QString named = PNX_OutputFileName(chosen) + QStringLiteral("\r\n");
    switch (checked.kind) {
      case Fresh::Ready: break;
      case Fresh::NotOurs:
        warn(ctx, QStringLiteral("指定されたファイルは当システムのバックアップではありません。\r\n") + named + kUnchanged);
        return false;
      case Fresh::Newer:
        warn(ctx, QStringLiteral("指定されたファイルは新しいバージョンのプログラムのバックアップのため、"
                                 "リストアできません。\r\n") +
                      named + kUnchanged);
        return false;
      case Fresh::Damaged:
        warn(ctx, QStringLiteral("リストアできませんでした。") + kUnchanged +
                      QStringLiteral("\r\n指定されたファイルは壊れているか、途中までしかありません。\r\n") + named +
                      QStringLiteral("エラー=") +
                      detailText(checked.detail));
        return false;
    }
    // Once more right before the swap: someone may have logged in meanwhile.
    if (PNX_OtherAttachments(db) > 0) {
      warn(ctx, kOthersAttached);
      return false;
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("frmSupport_Restore"), e);
    return false;
  }

  // The swap, with the connection closed (no end-of-run log line).
  progress.status(QStringLiteral("リストア中..."));
  ctx.connection->close();
  ctx.connection.reset();
  QString failure;
  QString copyLeftAt;
  try {
    const QString folder = QDir(ctx.programDir).filePath(QStringLiteral("backdb"));
    if (!QDir().mkpath(folder)) throw fileError(QStringLiteral("フォルダ %1 を作成できません。").arg(folder));
    const QString safety = PNX_RestoreSafetyCopy(ctx);
    // The old file itself becomes the safety copy (a second name for it), so nothing is
    // copied while the swap waits; a byte copy where links are not possible.
    const QString safetyPart = freeNameBeside(safety, QStringLiteral("part"));
    if (::link(QFile::encodeName(config.file).constData(), QFile::encodeName(safetyPart).constData()) != 0 &&
        !QFile::copy(config.file, safetyPart))
      throw fileError(QStringLiteral("%1 を %2 に保存できません。").arg(config.file, safety));
    try {
      replaceFile(fresh, config.file);
    } catch (...) {
      QFile::remove(safetyPart);
      throw;
    }
    fresh.clear();
    try {
      replaceFile(safetyPart, safety);  // replaces a copy made earlier the same day
    } catch (const std::exception&) {
      copyLeftAt = safetyPart;
    }
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }

  // A failed reconnect has already said so through the connection routine's own message.
  const bool connected = PNX_SQLServercConnect(ctx);
  progress.status(QString());
  if (!connected) return false;
  if (!failure.isEmpty()) {
    warn(ctx, QStringLiteral("リストアできませんでした。") + kUnchanged + QStringLiteral("\r\nエラー=") + failure);
    return false;
  }
  if (!copyLeftAt.isEmpty())
    warn(ctx, QStringLiteral("リストア前のデータベースは次のファイルに残しました。\r\n") + copyLeftAt);
  // A backup made before backups carried a proof passed every other check, yet a changed
  // byte in it cannot be ruled out.
  PNX_MsgBox(ctx,
             QStringLiteral("リストアが完了しました。") +
                 (proven ? QString()
                         : QStringLiteral("\r\n指定されたファイルには内容を確かめる検査値がないため、"
                                          "作成時のままであることは確認できませんでした。")),
             MsgStyle::Information, QStringLiteral("確認"));
  return true;
}
