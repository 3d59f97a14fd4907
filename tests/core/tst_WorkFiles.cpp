#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "TestProgram.h"
#include "core/WorkFiles.h"

// The working files of a backup or a restore that a killed run left behind go at the next
// backup, restore or start; those a live run holds stay.
namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  f.write(bytes);
}

const QByteArray kBackupStart("\x00\x02\x04 backup", 10);

// A process of its own that holds a lock on `path` until it is killed, as a run of the
// program holds its working files: the shell opens it, locks it and becomes the sleep.
std::unique_ptr<QProcess> holdInProcess(const QString& path) {
  auto proc = std::make_unique<QProcess>();
  proc->start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("exec 9<\"$0\"; flock -x 9; echo held; exec sleep 600"),
                                       path});
  if (!proc->waitForReadyRead(20000)) qFatal("flock did not start");
  return proc;
}

}  // namespace

class tst_WorkFiles : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void killedRunsFilesGoLiveRunsFilesStay_data();
  void killedRunsFilesGoLiveRunsFilesStay();
  void aRunKilledWhileHoldingLosesItsHold();
  void heldFileGoesWithItsHolder();

 private:
  QTemporaryDir m_temp;  // the temporary folder of these runs
};

void tst_WorkFiles::initTestCase() {
  QVERIFY(m_temp.isValid());
  qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
  QCOMPARE(QDir::tempPath(), QDir(m_temp.path()).canonicalPath());
}

void tst_WorkFiles::killedRunsFilesGoLiveRunsFilesStay_data() {
  QTest::addColumn<QString>("where");     // temp, db (beside the database), out (the backup folder)
  QTest::addColumn<QString>("name");      // a folder when it ends in "/"
  QTest::addColumn<QByteArray>("bytes");  // of the file, or of the file in the folder; "<fifo>": a pipe
  QTest::addColumn<bool>("marked");       // the folder carries the mark; a part file is named by a marked note
  QTest::addColumn<bool>("removed");      // when no run holds it
  QTest::newRow("a backup's check folder") << "temp" << "pnx-Ab12Cd/check.fdb" << QByteArray("db") << true << true;
  QTest::newRow("a check folder before its check") << "temp" << "pnx-Ab12Ce/" << QByteArray() << true << true;
  QTest::newRow("a backup's part file") << "out" << "営業.bak.part-Xy9Zw1" << kBackupStart << true << true;
  QTest::newRow("a part file before the backup wrote") << "out" << "x.bak.part-Xy9Zw2" << QByteArray() << true << true;
  QTest::newRow("a restore's new database, in a folder")
      << "db" << "PNX_MORVA.fdb.restore-Qr5St7/PNX_MORVA.fdb" << QByteArray("db") << true << true;
  // Names like these that are not the program's own stay.
  QTest::newRow("another program's folder") << "temp" << "pnx-Ab12Cf/notes.txt" << QByteArray("x") << false << false;
  QTest::newRow("another program's empty folder") << "temp" << "pnx-ABC123/" << QByteArray() << false << false;
  QTest::newRow("another program's file in a marked folder")
      << "temp" << "pnx-Ab12Cg/notes.txt" << QByteArray("x") << true << false;
  QTest::newRow("a part file no note names") << "out" << "x.bak.part-Xy9Zw4" << kBackupStart << false << false;
  QTest::newRow("a part file that is no backup") << "out" << "映像.mp4.part-Xy9Zw3" << QByteArray("video") << false
                                                 << false;
  QTest::newRow("another tail") << "out" << "x.bak.part-1" << kBackupStart << true << false;
  QTest::newRow("a pipe where a noted part file was") << "out" << "x.bak.part-Xy9Zw5" << QByteArray("<fifo>") << true
                                                      << false;
  QTest::newRow("another database's restore") << "db" << "OTHER.fdb.restore-Qr5St8" << QByteArray("db") << false << false;
  QTest::newRow("a restore folder without the mark")
      << "db" << "PNX_MORVA.fdb.restore-Qr5St9/PNX_MORVA.fdb" << QByteArray("db") << false << false;
  // A file of the user's by a restore's name carries no mark: no restore makes a plain file.
  QTest::newRow("a plain file by a restore's name")
      << "db" << "PNX_MORVA.fdb.restore-ABCDEF" << QByteArray("db") << false << false;
  // Run folders (core/WorkFolder.h) of killed runs go, with the workbooks they hold.
  QTest::newRow("a killed run's folder") << "temp" << "pnx-run-Ab12Cd/20240415_Progress.xlsx" << QByteArray("PK") << true
                                         << true;
  QTest::newRow("a killed run's empty folder") << "temp" << "pnx-run-Ab12Ce/" << QByteArray() << true << true;
  QTest::newRow("a killed run's file of spaces, quotes and a line break")
      << "temp" << "pnx-run-Ab12Ch/ 'a \" b'\n c .xlsx" << QByteArray("PK") << true << true;
  QTest::newRow("a killed run's file of a long Japanese name")
      << "temp" << "pnx-run-Ab12Ci/" + QString(60, u'統') + ".xlsx" << QByteArray("PK") << true << true;
  QTest::newRow("a run folder without the mark") << "temp" << "pnx-run-Ab12Cf/x.xlsx" << QByteArray("PK") << false
                                                 << false;
  QTest::newRow("a marked run folder holding a folder")
      << "temp" << "pnx-run-Ab12Cg/中/x.xlsx" << QByteArray("PK") << true << false;
  QTest::newRow("a marked run folder holding a pipe") << "temp" << "pnx-run-Ab12Cj/fifo" << QByteArray("<fifo>") << true
                                                      << false;
  QTest::newRow("a run-like folder of another name")
      << "temp" << "pnx-run-Ab12C/x.xlsx" << QByteArray("PK") << true << false;
  QTest::newRow("a plain file by a run folder's name") << "temp" << "pnx-run-Ab12Ck" << QByteArray("x") << false << false;
}

void tst_WorkFiles::killedRunsFilesGoLiveRunsFilesStay() {
  QFETCH(QString, where);
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(bool, marked);
  QFETCH(bool, removed);
  TestProgram p(false);
  const QString out = p.path("保存先");
  QVERIFY(QDir().mkpath(out));
  const QString folder = where == "temp" ? QDir::tempPath() : where == "db" ? p.dir() : out;
  const QString path = QDir(folder).filePath(name);
  const QString top = QDir(folder).filePath(name.section(u'/', 0, 0));  // what the cleaner removes
  QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
  if (bytes == "<fifo>")
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  else if (!name.endsWith(u'/'))
    writeFile(path, bytes);
  // The killed backup's check folder, whose note names the part file.
  const QString check = QDir::tempPath() + "/pnx-Note01";
  if (where == "out" && marked) {
    QVERIFY(QDir().mkpath(check));
    writeFile(check + "/" + kWorkMarkName, "pnx");
    writeFile(check + "/" + kWorkNoteName, path.toUtf8());
  } else if (marked && name.contains(u'/')) {
    writeFile(top + "/" + kWorkMarkName, "pnx");
  }

  // Left by a killed run: removed, and said in the log; nothing waits on a pipe.
  const QStringList gone = PNX_RemoveStaleWorkFiles(*p.ctx);
  QCOMPARE(QFileInfo::exists(top), !removed);
  QCOMPARE(gone.contains(top), removed);
  if (removed) QVERIFY(p.allLogLines().join(u'\n').contains("中断された処理の作業ファイルを削除しました。" + top));
  // The check folder goes with its part file, and only then.
  if (where == "out" && marked) QCOMPARE(QFileInfo::exists(check), !removed && name.endsWith("Xy9Zw5"));
  QDir(check).removeRecursively();
  if (!removed) QDir(top).removeRecursively(), QFile::remove(top);
}

// The real end of a run: its process killed while it holds a file, the system lets the hold go.
void tst_WorkFiles::aRunKilledWhileHoldingLosesItsHold() {
  TestProgram p(false);
  const QString out = p.path("保存先");
  QVERIFY(QDir().mkpath(out));
  const QString part = out + "/営業.bak.part-Kl3Mn4";
  writeFile(part, kBackupStart);
  const QString check = QDir::tempPath() + "/pnx-Kl3Mn5";
  QVERIFY(QDir().mkpath(check));
  writeFile(check + "/check.fdb", "db");
  writeFile(check + "/part", part.toUtf8());
  writeFile(check + "/" + kWorkMarkName, "pnx");
  const QString restore = p.path("PNX_MORVA.fdb.restore-Kl3Mn6");
  QVERIFY(QDir().mkpath(restore));
  writeFile(restore + "/PNX_MORVA.fdb", "db");
  writeFile(restore + "/" + kWorkMarkName, "pnx");
  const QString run = QDir::tempPath() + "/pnx-run-Kl3Mn7";
  QVERIFY(QDir().mkpath(run));
  writeFile(run + "/20240415Statistics.xlsx", "PK");
  writeFile(run + "/" + kWorkMarkName, "pnx");

  auto partHolder = holdInProcess(part);
  auto checkHolder = holdInProcess(check);
  auto restoreHolder = holdInProcess(restore);
  auto runHolder = holdInProcess(run);
  // While the run lives, nothing of it goes: not the check folder, nor the part file it names.
  QVERIFY(PNX_WorkFileHeld(part) && PNX_WorkFileHeld(check) && PNX_WorkFileHeld(restore) && PNX_WorkFileHeld(run));
  QCOMPARE(PNX_RemoveStaleWorkFiles(*p.ctx), QStringList());
  QVERIFY(QFileInfo::exists(part) && QFileInfo::exists(check + "/check.fdb") && QFileInfo::exists(restore) &&
          QFileInfo::exists(run + "/20240415Statistics.xlsx"));

  // Killed: the check folder goes with the part file it names (the backup folder unknown), the
  // restore's folder and the run folder.
  for (auto* proc : {partHolder.get(), checkHolder.get(), restoreHolder.get(), runHolder.get()}) {
    proc->kill();
    QVERIFY(proc->waitForFinished(20000));
  }
  QTRY_VERIFY(!PNX_WorkFileHeld(part) && !PNX_WorkFileHeld(run));
  QCOMPARE(PNX_RemoveStaleWorkFiles(*p.ctx), (QStringList{part, check, run, restore}));
  QVERIFY(!QFileInfo::exists(part) && !QFileInfo::exists(check) && !QFileInfo::exists(restore) && !QFileInfo::exists(run));
}

void tst_WorkFiles::heldFileGoesWithItsHolder() {
  TestProgram p(false);
  QString file, folder;
  {
    const HeldWorkFile f(HeldWorkFile::Kind::File, p.path("x.bak.part"));
    const HeldWorkFile d(HeldWorkFile::Kind::Folder, p.path("PNX_MORVA.fdb.restore"));
    file = f.path();
    folder = d.path();
    QVERIFY(QRegularExpression("x\\.bak\\.part-[A-Za-z0-9]{6}$").match(file).hasMatch());
    QVERIFY(QFileInfo(file).isFile() && QFileInfo(folder).isDir());
    // A folder carries the mark from its making on.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{kWorkMarkName});
    writeFile(folder + "/PNX_MORVA.fdb", "db");
    // This run's own files are live too: a clean-up of its own leaves them.
    QCOMPARE(PNX_RemoveStaleWorkFiles(*p.ctx), QStringList());
    QVERIFY(PNX_WorkFileHeld(file) && PNX_WorkFileHeld(folder));
  }
  QVERIFY(!QFileInfo::exists(file) && !QFileInfo::exists(folder));

  // Kept: renamed into its place, the file stays and is no longer held.
  QString kept;
  {
    HeldWorkFile f(HeldWorkFile::Kind::File, p.path("y.bak.part"));
    kept = p.path("y.bak");
    QVERIFY(QFile::rename(f.path(), kept));
    f.keep();
  }
  QVERIFY(QFileInfo(kept).isFile() && !PNX_WorkFileHeld(kept));

  // A place where nothing can be made: an error naming it.
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, HeldWorkFile(HeldWorkFile::Kind::File, p.path("none/x.bak.part")));
}

QTEST_MAIN(tst_WorkFiles)
#include "tst_WorkFiles.moc"
