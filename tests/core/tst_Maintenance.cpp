#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTest>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include "TestProgram.h"
#include "Watchdog.h"
#include "core/Colors.h"
#include "core/Exclusive.h"
#include "core/FileDialogs.h"
#include "core/Maintenance.h"
#include "core/WorkProgress.h"
#include "core/WorkFiles.h"
#include "db/Schema.h"
#include "platform/db/FirebirdAdmin.h"
#include "platform/db/FirebirdEnv.h"
#include "platform/grid/SpreadGrid.h"
#include "shell/FormRegistry.h"
#include "shell/frmHTList.h"
#include "shell/frmSupport.h"

namespace {

ino_t inodeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_ino;
}

void addStaff(Db& db, int tnno, const QString& id, bool admin) {
  db.execute("INSERT INTO M_TN(TNNO,TNNAME,BMNO,USERID,ADMIN_FLG,DEL_FLG) VALUES(?,?,1,?,?,0)",
             {tnno, QString("職員%1").arg(tnno), id, admin ? 1 : 0});
}

void addHoliday(Db& db, int no, const QString& name) {
  db.execute("INSERT INTO M_HL(HLNO,HLYMD,HLNAME) VALUES(?,'20261231',?)", {no, name});
}

QStringList holidays(Db& db) {
  QStringList out;
  QSqlQuery q = db.exec("SELECT HLNAME FROM M_HL ORDER BY HLNO");
  while (q.next()) out << q.value(0).toString();
  return out;
}

QStringList holidaysOf(const TestProgram& p, const QString& file) {
  DbConfig cfg = p.ctx->ini.database;
  cfg.file = file;
  Db db(cfg);
  db.open();
  return holidays(db);
}

const QString kNotProven = "指定されたファイルには内容を確かめる検査値がないため、作成時のままであることは確認できませんでした。";

// Files that a backup or a restore leaves only while it runs.
QStringList leftovers(const QString& folder) {
  return QDir(folder).entryList({"*.part-*", "*.restore-*"}, QDir::Files | QDir::Hidden);
}

// Another program attached to the database: Firebird's own isql, in a process of its own; with
// `lockDir`, its engine's lock folder is that one.
class OtherProcess {
 public:
  explicit OtherProcess(const DbConfig& cfg, const QString& lockDir = {}) {
    m_proc.setProcessChannelMode(QProcess::MergedChannels);
    if (!lockDir.isEmpty()) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("FIREBIRD_LOCK", lockDir);
      m_proc.setProcessEnvironment(env);
    }
    m_proc.start("isql-fb", {"-user", cfg.user, "-password", cfg.password, cfg.connectName()});
    m_proc.write("SELECT 'READY' FROM RDB$DATABASE;\n");
    QByteArray out;
    while (!out.contains("READY") && m_proc.waitForReadyRead(10000)) out += m_proc.readAll();
    m_ready = out.contains("READY");
    if (!m_ready) qWarning("isql-fb: %s", out.constData());
  }
  ~OtherProcess() {
    m_proc.write("QUIT;\n");
    m_proc.closeWriteChannel();
    if (!m_proc.waitForFinished(10000)) m_proc.kill();
  }
  bool ready() const { return m_ready; }
  // Runs a statement whose output holds `marker`; whether it came.
  bool answers(const QByteArray& sql, const QByteArray& marker) {
    m_proc.write(sql + "\n");
    QByteArray out;
    while (!out.contains(marker) && m_proc.waitForReadyRead(10000)) out += m_proc.readAll();
    return out.contains(marker);
  }
  // Killed as a run is killed: the engine in it cleans up nothing.
  void kill() {
    m_proc.kill();
    m_proc.waitForFinished(20000);
  }

 private:
  QProcess m_proc;
  bool m_ready = false;
};


// Every row of every table and the schema itself, one text each: what a refused restore or
// backup must leave exactly as it was. (The file's bytes themselves change with any read:
// Firebird keeps its transaction counters in the file.)
QStringList contents(Db& db) {
  QStringList out = Schema::shape(db);
  QStringList tables;
  for (const QString& item : out)
    if (item.section(' ', 0, 0).contains('.')) tables << item.section('.', 0, 0);
  tables.removeDuplicates();
  for (const QString& table : tables) {
    QSqlQuery q = db.exec("SELECT * FROM " + table);
    while (q.next()) {
      QStringList values;
      for (int i = 0; i < q.record().count(); ++i) values << q.value(i).toString();
      out << table + ": " + values.join('|');
    }
  }
  out.sort();
  return out;
}

// Overwrites the record index of a few data pages of the program's own tables (relation ids
// from 128 on) in a database file nobody is attached to; returns how many were hit.
int damageDataPages(const QString& file, int pages) {
  QFile f(file);
  if (!f.open(QIODevice::ReadWrite)) return 0;
  const qint64 pageSize = 16384;
  int hit = 0;
  for (qint64 at = pageSize; at + pageSize <= f.size() && hit < pages; at += pageSize) {
    f.seek(at);
    const QByteArray head = f.read(24);
    const int relation = quint8(head[20]) | (quint8(head[21]) << 8);
    if (quint8(head[0]) != 5 || relation < 128) continue;  // 5: a data page
    f.seek(at + 24);
    f.write(QByteArray(2000, char(0x5A)));
    ++hit;
  }
  return hit;
}

// Standard input an open pipe nobody writes to, as when the program is started from a
// script: anything that reads it would wait for ever.
class OpenPipeAsInput {
 public:
  OpenPipeAsInput() {
    if (::pipe(m_pipe) != 0) return;
    m_saved = ::dup(0);
    ::dup2(m_pipe[0], 0);
  }
  ~OpenPipeAsInput() {
    if (m_saved < 0) return;
    ::dup2(m_saved, 0);
    ::close(m_saved);
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
  }

 private:
  int m_pipe[2] = {-1, -1};
  int m_saved = -1;
};

}  // namespace

class tst_Maintenance : public QObject {
  Q_OBJECT
 private slots:
  void otherAttachments_data() { TestProgram::addModeRows(); }
  void otherAttachments();
  void backupThenRestoreRoundTrip();
  void backupRefusals();
  void fileCheckedBeforeTheQuestion_data();
  void fileCheckedBeforeTheQuestion();
  void killedRunsWorkingFilesGo();
  void restoreFailuresLeaveDatabaseUnchanged_data();
  void restoreFailuresLeaveDatabaseUnchanged();
  void restoreRefusesDamagedAndIncompleteFiles_data();
  void restoreRefusesDamagedAndIncompleteFiles();
  void restoreChecksTheBackupsProof_data();
  void restoreChecksTheBackupsProof();
  void restoreAcceptsPlainDatabaseCopy();
  void backupOfADamagedDatabaseIsNotPutInPlace_data();
  void backupOfADamagedDatabaseIsNotPutInPlace();
  void serverDatabaseIsNotBackedUpHere();
  void lockListShowsAndFreesLocks();
  void lockListDeleteNeedsAdministrator();
  void restoreRefusesWhatIsNoFile_data();
  void restoreRefusesWhatIsNoFile();
  void killedRunsEngineLockFilesGo();
  void killedRunsTraceFilesGo();
  void traceFilesGoWithTheRunThatEndsLast();
  void killedRunsTraceFilesGoAtACleanStartAndEnd_data();
  void killedRunsTraceFilesGoAtACleanStartAndEnd();
  void lockListToldOfALockReleasedMeanwhile_data() {
    QTest::addColumn<TestProgram::Mode>("mode");
    QTest::addColumn<bool>("takenAgain");  // by another run, after the release
    for (const auto& [name, mode] : TestProgram::modes()) {
      QTest::newRow(name + ", released") << mode << false;
      QTest::newRow(name + ", taken again") << mode << true;
    }
  }
  void lockListToldOfALockReleasedMeanwhile();
};

// The restore's refusal rests on this count: it must see a second connection of this
// process and another program's attachment, embedded and on the server.
void tst_Maintenance::otherAttachments() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  QCOMPARE(PNX_OtherAttachments(db), 0);
  {
    auto other = p.otherConnection();
    QCOMPARE(PNX_OtherAttachments(db), 1);
    OtherProcess isql(p.ctx->ini.database);
    QVERIFY(isql.ready());
    QCOMPARE(PNX_OtherAttachments(db), 2);
  }
  QTRY_COMPARE(PNX_OtherAttachments(db), 0);
}

void tst_Maintenance::backupThenRestoreRoundTrip() {
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  addHoliday(db, 1, "backed up");
  QVERIFY(PNX_Exclusive(*p.ctx, kWholeScreen, DispNo::ManageMenu));  // the management menu is open
  const QString bak = p.path("保存先/営業 バックアップ.bak");
  QDir().mkpath(p.path("保存先"));
  QFile stale(bak);  // an older backup of the same name is replaced
  QVERIFY(stale.open(QIODevice::WriteOnly));
  stale.write("old");
  stale.close();

  frmSupport dlg(*p.ctx);
  dlg.show();
  QVERIFY(dlg.optProcess[1]->isChecked());
  dlg.grab().save(testOutputPath("frmSupport.png"));
  // While the backup and the restore run, the status bar says what runs, with the bar moving
  // beside it, and the dialog goes on handling its events (the timer's ticks).
  QStringList said;
  QObject::connect(dlg.stsMain, &QStatusBar::messageChanged, [&](const QString& text) {
    if (!text.isEmpty()) said << text;
  });
  QStringList ticked;  // the texts shown while a tick came
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const QString now = dlg.stsMain->currentMessage();
    if (now.isEmpty() || !dlg.prgMain->isVisible() || ticked.contains(now)) return;
    ticked << now;
    dlg.grab().save(testOutputPath(QString("frmSupport-working%1.png").arg(ticked.size())));
  });
  watch.start(5);
  p.dialogs.answerFile(bak);
  // The older backup passed the check: the user is asked before it is replaced.
  p.presenter.expect("次のファイルは既に存在します。\r\n【" + bak + "】\r\n置き換えますか？", 6)
      .expect(bak + "にバックアップします。\r\nよろしいですか？", 6)
      .expect("バックアップが完了しました。");
  QTest::mouseClick(dlg.cmdExeute, Qt::LeftButton);
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(said, (QStringList{"バックアップ中...", "バックアップを確認中..."}));
  QVERIFY(ticked.contains("バックアップを確認中..."));
  QCOMPARE(dlg.stsMain->currentMessage(), QString());
  QVERIFY(!dlg.prgMain->isVisible());
  // The dialog did not start among the program's files.
  QVERIFY(!PNX_InProgramFolders(*p.ctx, p.dialogs.lastProposed));
  QVERIFY(dlg.isVisible());
  QVERIFY(QFileInfo(bak).size() > 1000);
  QVERIFY(leftovers(p.path("保存先")).isEmpty());
  QCOMPARE(p.presenter.shown.last().style, 64);

  // Work goes on after the backup; another user's lock is left behind.
  addHoliday(db, 2, "after the backup");
  db.execute("DELETE FROM M_HL WHERE HLNO=1");
  addStaff(db, 2, "SATO", false);
  db.execute("INSERT INTO T_HAITA(EXTNNO,WRTNNO,DISPNO) VALUES(2,0,3)");
  // and one of the restoring user's from an ended run.
  db.execute("INSERT INTO T_HAITA(EXTNNO,WRTNNO,DISPNO,EXSESSION) VALUES(1,1,102,7)");
  // A safety copy of the same day from an earlier restore is replaced.
  QDir().mkpath(p.path("backdb"));
  const QString safety = PNX_RestoreSafetyCopy(*p.ctx);
  QCOMPARE(safety, p.path("backdb/20261214_PNX_MORVA.fdb"));
  QFile::copy(bak, safety);

  dlg.optProcess[2]->setChecked(true);
  p.dialogs.answerFile(bak);
  p.presenter.expect(bak + "をリストアします。\r\nよろしいですか？", 6).expect("リストアが完了しました。");
  QTest::mouseClick(dlg.cmdExeute, Qt::LeftButton);
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.last().text, QString("リストアが完了しました。"));  // proven whole
  watch.stop();
  QCOMPARE(said.mid(2), (QStringList{"リストアするファイルを確認中...", "リストア中..."}));
  QVERIFY(!PNX_InProgramFolders(*p.ctx, p.dialogs.lastProposed));

  Db& now = p.ctx->db();  // the connection was opened again
  QVERIFY(&now != &db);
  QCOMPARE(holidays(now), QStringList{"backed up"});
  // The backup's locks are stale; the restoring run's management-menu lock stays its own.
  QSqlQuery q = now.exec("SELECT EXTNNO, WRTNNO, DISPNO, EXSESSION FROM T_HAITA");
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), 1);
  QCOMPARE(q.value(1).toInt(), -1);
  QCOMPARE(q.value(2).toInt(), 200);
  QCOMPARE(q.value(3).toLongLong(), p.ctx->session);
  QVERIFY(!q.next());
  q = QSqlQuery();
  {
    Transaction t(now);
    PNX_ExclusiveConfirm(now, p.ctx->heldLocks);
  }
  // The safety copy is the database as it was just before.
  QCOMPARE(holidaysOf(p, safety), QStringList{"after the backup"});
  QVERIFY(leftovers(p.dir()).isEmpty());
  QVERIFY(leftovers(p.path("backdb")).isEmpty());
  QVERIFY(QFileInfo::exists(bak));  // the chosen backup stays where it is

  QTest::mouseClick(dlg.cmdCancel, Qt::LeftButton);
  QVERIFY(!dlg.isVisible());
  const QStringList log = p.logLines();
  QVERIFY(log.first().endsWith("保守画面 LOAD"));
  QVERIFY(log.last().endsWith("保守画面 UNLOAD"));
}

void tst_Maintenance::backupRefusals() {
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  frmSupport dlg(*p.ctx);
  const QString bak = p.path("x.bak");

  // Cancelled file dialog and a No: nothing happens.
  p.dialogs.answerFile(QString());
  QTest::mouseClick(dlg.cmdExeute, Qt::LeftButton);
  p.dialogs.answerFile(bak);
  p.presenter.expect("にバックアップします。", 0);
  QTest::mouseClick(dlg.cmdExeute, Qt::LeftButton);
  QVERIFY(!QFileInfo::exists(bak));

  // The database file itself is never overwritten by a backup; refused before the question.
  const ino_t before = inodeOf(p.databaseFile());
  p.dialogs.answerFile(p.databaseFile());
  p.presenter.expect("次のファイルには保存できません。\r\n【" + p.databaseFile() + "】\r\nデータベースファイルです。");
  QTest::mouseClick(dlg.cmdExeute, Qt::LeftButton);
  QCOMPARE(inodeOf(p.databaseFile()), before);
  QVERIFY(Schema::looksLikeOurs(db));

  // A user without the administrator flag is stopped before the file dialog.
  addStaff(db, 2, "SATO", false);
  p.loginAs(2);
  p.presenter.expect("管理者権限がないため実行できません。");
  QTest::mouseClick(dlg.cmdExeute, Qt::LeftButton);
  QCOMPARE(p.presenter.pending(), 0);
  QVERIFY(!QFileInfo::exists(bak));

  // A folder that does not exist: a refusal naming the chosen file, no file anywhere, and the
  // run goes on.
  p.loginAs(1);
  p.presenter.expect("【" + p.path("missing/x.bak") + "】\r\n保存先のフォルダが見つかりません。");
  QVERIFY(!PNX_BackupDatabase(*p.ctx, p.path("missing/x.bak")));
  QVERIFY(!QFileInfo::exists(p.path("missing")));
  QVERIFY(!p.run.ended());

  // A name the folder takes, whose working file beside it the system refuses (too long): the
  // refusal names the chosen file, never the working file.
  const QString longName = p.path(QString(240, u'b') + ".bak");
  p.presenter.expect("ファイルを保存できませんでした。\r\n【" + longName + "】\r\n");
  QVERIFY(!PNX_BackupDatabase(*p.ctx, longName));
  QVERIFY(!p.presenter.shown.last().text.contains(".part-"));
  QVERIFY(!QFileInfo::exists(longName));
  QVERIFY(QDir(p.dir()).entryList({"*.part-*"}).isEmpty());
  QVERIFY(!p.run.ended());

  // The system's own places and what is no file: refused at once, naming the chosen file, and
  // nothing there is opened (reading /proc/kmsg would wait for ever).
  const QString fifo = p.path("pipe.bak");
  QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QList<QPair<QString, QString>> refused = {
      {"/proc/b.bak", "システムの特別な場所（/proc、/sys、/dev など）です。"},
      {"/dev/null", "システムの特別な場所（/proc、/sys、/dev など）です。"},
      {fifo, "通常のファイルではありません（装置、パイプ、ソケットなど）。"},
  };
  for (const auto& [name, reason] : refused) {
    p.presenter.expect("次のファイルには保存できません。\r\n【" + name + "】\r\n" + reason);
    const Watchdog guard("the backup's refusal", std::chrono::seconds(60));
    QVERIFY(!PNX_BackupDatabase(*p.ctx, name));
  }
  QVERIFY(QDir(p.dir()).entryList({"*.part-*"}).isEmpty());
  QCOMPARE(p.presenter.pending(), 0);
  QVERIFY(!p.run.ended());
}

// A backup and a restore killed half-way left their working files; the next backup and the
// next restore remove them, and keep those of a run that still works.
// The maintenance dialog checks the chosen file before it asks "…よろしいですか？": a file
// refused is refused alone, never after はい, and stays as it was.
void tst_Maintenance::fileCheckedBeforeTheQuestion_data() {
  QTest::addColumn<int>("process");  // 1 backup, 2 restore
  QTest::addColumn<QString>("file");  // {dir}: the program folder
  QTest::addColumn<QStringList>("warnings");
  const QString notSaved = "次のファイルには保存できません。\r\n【{dir}/";
  QTest::newRow("backup: the database") << 1 << "{dir}/PNX_MORVA.fdb"
                                        << QStringList{notSaved + "PNX_MORVA.fdb】\r\nデータベースファイルです。"};
  QTest::newRow("backup: a missing folder") << 1 << "{dir}/なし/x.bak"
                                            << QStringList{notSaved + "なし/x.bak】\r\n保存先のフォルダが見つかりません。"};
  QTest::newRow("backup: a read-only file") << 1 << "{dir}/old.bak"
                                            << QStringList{notSaved + "old.bak】\r\n読み取り専用か、書き込む権限のないファイルです。"};
  QTest::newRow("restore: a missing file") << 2 << "{dir}/none.bak"
                                           << QStringList{"指定されたファイルが見つかりません。\r\n【{dir}/none.bak】"};
  QTest::newRow("restore: a pipe") << 2 << "{dir}/pipe.bak"
                                   << QStringList{"次のファイルは読み込めません。\r\n【{dir}/pipe.bak】\r\n通常のファイルではありません"};
  QTest::newRow("restore: the database") << 2 << "{dir}/PNX_MORVA.fdb"
                                         << QStringList{"データベースファイル自体はリストアできません。\r\n【{dir}/PNX_MORVA.fdb】"};
}

void tst_Maintenance::fileCheckedBeforeTheQuestion() {
  QFETCH(int, process);
  QFETCH(QString, file);
  QFETCH(QStringList, warnings);
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  const QString old = p.path("old.bak");
  {
    QFile f(old);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
  }
  QVERIFY(QFile::setPermissions(old, QFileDevice::ReadOwner));
  QCOMPARE(::mkfifo(QFile::encodeName(p.path("pipe.bak")).constData(), 0600), 0);
  const QStringList before = contents(db);
  const ino_t database = inodeOf(p.databaseFile());
  frmSupport dlg(*p.ctx);
  dlg.optProcess[process]->setChecked(true);
  const QString path = QString(file).replace("{dir}", p.dir());
  p.dialogs.answerFile(path);
  for (const QString& w : warnings) p.presenter.expect(QString(w).replace("{dir}", p.dir()));
  {
    const Watchdog guard("the check before the question", std::chrono::seconds(60));
    QTest::mouseClick(dlg.cmdExeute, Qt::LeftButton);
  }
  QCOMPARE(p.presenter.pending(), 0);
  for (const auto& shown : p.presenter.shown) QVERIFY2(!shown.text.contains("よろしいですか？"), qPrintable(shown.text));
  QCOMPARE(p.presenter.shown.size(), warnings.size());
  QCOMPARE(p.presenter.shown.last().style, 48);
  QVERIFY(!p.run.ended());
  QCOMPARE(inodeOf(p.databaseFile()), database);
  QCOMPARE(contents(p.ctx->db()), before);
  QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QFile f(old);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("old"));
  QVERIFY(!QFileInfo::exists(p.path("なし")));
  QVERIFY(leftovers(p.dir()).isEmpty());
}

void tst_Maintenance::killedRunsWorkingFilesGo() {
  // A temporary folder of this test's own: no other run's files are met there.
  QTemporaryDir temp;
  const QByteArray oldTemp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(temp.path()));
  auto restoreTemp = qScopeGuard([&] { qputenv("TMPDIR", oldTemp); });
  TestProgram p;
  p.connect();
  p.loginAs(1);
  const QString folder = p.path("保存先");
  QVERIFY(QDir().mkpath(folder));
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  const QString part = folder + "/営業.bak.part-Ab12Cd";
  write(part, QByteArray("\x00\x02\x04", 3) + QByteArray(1 << 20, 'x'));
  const QString check = QDir::tempPath() + "/pnx-Ab12Ce";
  QVERIFY(QDir().mkpath(check));
  write(check + "/check.fdb", "db");
  write(check + "/" + kWorkMarkName, "pnx");
  write(check + "/" + kWorkNoteName, part.toUtf8());
  // A killed restore's marked folder with its new database.
  const QString restore = p.path("PNX_MORVA.fdb.restore-Ab12Cf");
  const auto leaveRestore = [&] {
    QVERIFY(QDir().mkpath(restore));
    write(restore + "/PNX_MORVA.fdb", QByteArray(1 << 20, 'x'));
    write(restore + "/" + kWorkMarkName, "pnx");
  };
  leaveRestore();
  // Another run's backup and restore at work.
  const HeldWorkFile livePart(HeldWorkFile::Kind::File, folder + "/営業.bak.part");
  const HeldWorkFile liveCheck(HeldWorkFile::Kind::Folder, QDir::tempPath() + "/pnx");
  const HeldWorkFile liveRestore(HeldWorkFile::Kind::Folder, p.path("PNX_MORVA.fdb.restore"));

  // Another run starting while this backup is being checked: this backup's files are held.
  struct CleanUpMeanwhile : WorkProgress {
    TestProgram& p;
    QString folder;
    QStringList removed;
    QStringList held;
    CleanUpMeanwhile(TestProgram& p, const QString& folder) : p(p), folder(folder) {}
    void status(const QString& text) override {
      if (text != "バックアップを確認中...") return;
      removed = PNX_RemoveStaleWorkFiles(*p.ctx);
      for (const QString& name : QDir(folder).entryList({"営業.bak.part-*"}, QDir::Files))
        if (PNX_WorkFileHeld(folder + "/" + name) && QFileInfo(folder + "/" + name).size() > 1000) held << name;
    }
    void progress(qint64, qint64) override {}
  } meanwhile(p, folder);
  p.presenter.expect("バックアップが完了しました。");
  QVERIFY(PNX_BackupDatabase(*p.ctx, folder + "/営業.bak", meanwhile));
  QCOMPARE(meanwhile.removed, QStringList());
  QCOMPARE(meanwhile.held.size(), 1);  // this backup's part, written whole and still held
  QVERIFY(!QFileInfo::exists(part));
  QVERIFY(!QFileInfo::exists(check));
  QVERIFY(!QFileInfo::exists(restore));
  QVERIFY(QFileInfo::exists(livePart.path()) && QFileInfo::exists(liveCheck.path()) &&
          QFileInfo::exists(liveRestore.path()));
  QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{"営業.bak", QFileInfo(livePart.path()).fileName()}));

  leaveRestore();
  p.presenter.expect("リストアが完了しました。");
  QVERIFY(PNX_RestoreDatabase(*p.ctx, folder + "/営業.bak"));
  QVERIFY(!QFileInfo::exists(restore));
  QVERIFY(QFileInfo::exists(liveRestore.path()));
  QVERIFY(p.allLogLines().filter("中断された処理の作業ファイルを削除しました。").size() >= 4);
  QCOMPARE(p.presenter.pending(), 0);
}

void tst_Maintenance::restoreFailuresLeaveDatabaseUnchanged_data() {
  QTest::addColumn<QString>("source");  // what the user chooses
  QTest::addColumn<QString>("message");
  // {file}: the file chosen, named on a line of its own.
  QTest::newRow("the database file itself") << "db" << "データベースファイル自体はリストアできません。\r\n【{file}】";
  QTest::newRow("another user attached") << "attached" << "他のユーザが接続中のため、リストアできません。";
  QTest::newRow("another program attached") << "process" << "他のユーザが接続中のため、リストアできません。";
  QTest::newRow("not a database") << "text"
                                  << "指定されたファイルは当システムのバックアップではありません。\r\n【{file}】\r\n"
                                     "データベースは元のままです。";
  QTest::newRow("another system's database") << "foreign"
                                             << "指定されたファイルは当システムのバックアップではありません。\r\n【{file}】\r\n"
                                                "データベースは元のままです。";
  QTest::newRow("a newer program's backup") << "newer" << "新しいバージョンのプログラムのバックアップのため、リストアできません。\r\n【{file}】";
  QTest::newRow("no such file") << "missing" << "指定されたファイルが見つかりません。\r\n【{file}】";
  QTest::newRow("user without the administrator flag") << "notadmin" << "管理者権限がないため実行できません。";
  QTest::newRow("the safety copy cannot be kept") << "backdb" << "リストアできませんでした。データベースは元のままです。";
}

void tst_Maintenance::restoreFailuresLeaveDatabaseUnchanged() {
  QFETCH(QString, source);
  QFETCH(QString, message);
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  addHoliday(db, 1, "before");
  addStaff(db, 2, "SATO", false);
  QString bak = p.path("good.bak");
  FirebirdAdmin::backup(p.ctx->ini.database, bak);
  db.execute("UPDATE M_HL SET HLNAME='current'");

  std::unique_ptr<Db> other;
  std::unique_ptr<OtherProcess> isql;
  if (source == "db") bak = p.databaseFile();
  if (source == "attached") other = p.otherConnection();
  if (source == "process") {
    isql = std::make_unique<OtherProcess>(p.ctx->ini.database);
    QVERIFY(isql->ready());
  }
  if (source == "text") {
    bak = p.path("notes.bak");
    QFile f(bak);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is not a backup\n");
  }
  if (source == "foreign") {
    bak = p.path("foreign.fdb");
    DbConfig cfg = p.ctx->ini.database;
    cfg.file = bak;
    FirebirdAdmin::createDatabase(cfg);
  }
  if (source == "newer") {
    bak = p.path("newer.fdb");
    DbConfig cfg = p.ctx->ini.database;
    cfg.file = bak;
    FirebirdAdmin::restore(p.ctx->ini.database, p.path("good.bak"), bak);
    Db newer(cfg);
    newer.open();
    newer.exec(QString("COMMENT ON DATABASE IS 'PNX schema version %1'").arg(Schema::kVersion + 1));
  }
  if (source == "missing") bak = p.path("gone.bak");
  if (source == "notadmin") p.loginAs(2);
  if (source == "backdb") {
    QFile blocker(p.path("backdb"));  // a file where the folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
  }

  const ino_t before = inodeOf(p.databaseFile());
  p.presenter.expect(QString(message).replace("{file}", bak));
  QVERIFY(!PNX_RestoreDatabase(*p.ctx, bak));
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.last().style, 48);
  QVERIFY(!p.run.ended());

  QCOMPARE(inodeOf(p.databaseFile()), before);
  QCOMPARE(holidays(p.ctx->db()), QStringList{"current"});
  QVERIFY(!QFileInfo(PNX_RestoreSafetyCopy(*p.ctx)).exists());
  QVERIFY(leftovers(p.dir()).isEmpty());
}

void tst_Maintenance::restoreRefusesDamagedAndIncompleteFiles_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<double>("cut");  // the part of a real backup that is kept
  QTest::addColumn<QString>("message");
  const QString damaged = "リストアできませんでした。データベースは元のままです。\r\n"
                          "指定されたファイルは壊れているか、途中までしかありません。\r\n【{file}】\r\nエラー=";
  QTest::newRow("backup cut after its first block") << "cut" << 0.002 << damaged;
  QTest::newRow("backup cut at a tenth") << "cut" << 0.1 << damaged;
  QTest::newRow("backup cut at half") << "cut" << 0.5 << damaged;
  QTest::newRow("backup cut just before its end") << "cut" << 0.99 << damaged;
  QTest::newRow("backup with garbage after its beginning") << "garbled" << 0.0 << damaged;
  QTest::newRow("backup lacking a key") << "nokey" << 0.0 << damaged + "次の定義がありません: CONSTRAINT T_DR PRIMARY KEY PK_T_DR";
  QTest::newRow("backup lacking an index") << "noindex" << 0.0 << damaged + "次の定義がありません: INDEX IX_T_DR_CSNO";
  QTest::newRow("database copy with damaged pages") << "pages" << 0.0 << damaged;
  QTest::newRow("backup of a newer schema") << "newer" << 0.0
                                            << "新しいバージョンのプログラムのバックアップのため、リストアできません。\r\n"
                                               "【{file}】\r\nデータベースは元のままです。";
  QTest::newRow("garbage") << "garbage" << 0.0
                           << "指定されたファイルは当システムのバックアップではありません。\r\n【{file}】\r\n"
                              "データベースは元のままです。";
}

// Real backups and database copies made faulty by the test: each is refused with its reason,
// nothing is asked on standard input, and the database stays as it was.
void tst_Maintenance::restoreRefusesDamagedAndIncompleteFiles() {
  QFETCH(QString, kind);
  QFETCH(double, cut);
  QFETCH(QString, message);
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  // Rows enough for a backup of some size.
  for (int i = 1; i <= 400; ++i)
    db.execute("INSERT INTO T_DR(TNNO,DRYMD,DRSEQ,CSNO,NOTES) VALUES(1,'20261214',?,?,?)",
               {i, i, QString("打合せの記録 %1 ").arg(i).repeated(8)});
  const QString bak = p.path("chosen.bak");
  if (kind == "nokey") db.exec("ALTER TABLE T_DR DROP CONSTRAINT PK_T_DR");
  if (kind == "noindex") db.exec("DROP INDEX IX_T_DR_CSNO");
  if (kind == "newer") db.exec(QString("COMMENT ON DATABASE IS 'PNX schema version %1'").arg(Schema::kVersion + 1));
  if (kind == "pages") {
    db.close();
    QVERIFY(QFile::copy(p.databaseFile(), bak));
    QVERIFY(damageDataPages(bak, 3) > 0);
    p.connect();
  } else if (kind == "garbage") {
    QFile f(bak);
    QVERIFY(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < 4096; ++i) {
      const quint32 word = QRandomGenerator::global()->generate();
      f.write(reinterpret_cast<const char*>(&word), sizeof word);
    }
  } else {
    FirebirdAdmin::backup(p.ctx->ini.database, bak);
  }
  // The live database gets its key, index and version back; only the backup lacks them.
  if (kind == "nokey") p.ctx->db().exec("ALTER TABLE T_DR ADD CONSTRAINT PK_T_DR PRIMARY KEY (TNNO, DRYMD, DRSEQ)");
  if (kind == "noindex") p.ctx->db().exec("CREATE INDEX IX_T_DR_CSNO ON T_DR (CSNO)");
  if (kind == "newer") p.ctx->db().exec(QString("COMMENT ON DATABASE IS 'PNX schema version %1'").arg(Schema::kVersion));
  if (kind == "cut" || kind == "garbled") {
    QFile f(bak);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    if (kind == "cut") {
      QVERIFY(f.resize(qMax<qint64>(100, qint64(size * cut))));
    } else {
      f.seek(4096);
      QByteArray noise(int(size - 4096), '\0');
      for (char& c : noise) c = char(QRandomGenerator::global()->generate());
      f.write(noise);
    }
  }
  Db& live = p.ctx->db();
  live.execute("UPDATE M_HL SET HLNAME='current'");
  addHoliday(live, 1, "current");
  const QStringList before = contents(live);
  const ino_t inode = inodeOf(p.databaseFile());

  OpenPipeAsInput pipe;
  p.presenter.expect(QString(message).replace("{file}", bak));
  QVERIFY(!PNX_RestoreDatabase(*p.ctx, bak));
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.last().style, 48);
  QVERIFY(!p.run.ended());

  QCOMPARE(inodeOf(p.databaseFile()), inode);
  QCOMPARE(contents(p.ctx->db()), before);
  QVERIFY(!QFileInfo(PNX_RestoreSafetyCopy(*p.ctx)).exists());
  QVERIFY(leftovers(p.dir()).isEmpty());
}

void tst_Maintenance::restoreChecksTheBackupsProof_data() {
  QTest::addColumn<QString>("damage");
  QTest::addColumn<qint64>("at");  // where, from the file's end when negative
  QTest::addColumn<QString>("message");
  const QString damaged = "リストアできませんでした。データベースは元のままです。\r\n"
                          "指定されたファイルは壊れているか、途中までしかありません。\r\n【{file}】\r\nエラー=";
  const QString disagrees = damaged + "ファイルの内容がバックアップ作成時と一致しません。";
  QTest::newRow("first byte changed") << "flip" << qint64(0) << disagrees;
  QTest::newRow("a byte in the middle changed") << "flip" << qint64(1) << disagrees;
  QTest::newRow("a user ID changed") << "YAMADA" << qint64(0) << disagrees;
  QTest::newRow("last byte of the backup changed") << "flip" << qint64(-73) << disagrees;
  QTest::newRow("last byte of the file changed") << "flip" << qint64(-1) << disagrees;
  QTest::newRow("first byte of the proof changed") << "flip" << qint64(-72) << disagrees;
  QTest::newRow("the recorded length changed") << "flip" << qint64(-60) << disagrees;
  QTest::newRow("the recorded digest changed") << "flip" << qint64(-30) << disagrees;
  QTest::newRow("another backup's proof") << "other" << qint64(0) << disagrees;
  QTest::newRow("cut inside the proof") << "cut" << qint64(-10) << disagrees;
  QTest::newRow("cut at half") << "cut" << qint64(1) << damaged;
  QTest::newRow("cut into the backup, the proof put back") << "cutback" << qint64(-2000) << disagrees;
  // A backup made before backups had a proof: restored after every other check, with a note.
  QTest::newRow("no proof") << "cut" << qint64(-72) << "リストアが完了しました。\r\n" + kNotProven;
}

// A backup made here carries a proof of its bytes that the restore checks first: any changed
// byte, also one that gbak and every later check would let through, refuses the file.
void tst_Maintenance::restoreChecksTheBackupsProof() {
  QFETCH(QString, damage);
  QFETCH(qint64, at);
  QFETCH(QString, message);
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  addStaff(db, 2, "YAMADA", false);
  for (int i = 1; i <= 400; ++i)
    db.execute("INSERT INTO T_DR(TNNO,DRYMD,DRSEQ,CSNO,NOTES) VALUES(1,'20261214',?,?,?)",
               {i, i, QString("打合せの記録 %1 ").arg(i).repeated(8)});
  addHoliday(db, 1, "backed up");
  const QString bak = p.path("chosen.bak");
  p.presenter.expect("バックアップが完了しました。");
  QVERIFY(PNX_BackupDatabase(*p.ctx, bak));
  if (damage == "other") {
    addHoliday(p.ctx->db(), 2, "another backup");
    p.presenter.expect("バックアップが完了しました。");
    QVERIFY(PNX_BackupDatabase(*p.ctx, p.path("other.bak")));
  }

  QFile f(bak);
  QVERIFY(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  const qint64 size = bytes.size();
  const qint64 where = at < 0 ? size + at : at == 1 ? size / 2 : at;
  if (damage == "flip") bytes[where] = char(bytes[where] ^ 0x01);
  if (damage == "YAMADA") {
    const qint64 id = bytes.indexOf("YAMADA");
    QVERIFY(id > 0);
    bytes[id] = 'X';
  }
  if (damage == "other") {
    QFile other(p.path("other.bak"));
    QVERIFY(other.open(QIODevice::ReadOnly));
    bytes = bytes.left(size - 72) + other.readAll().right(72);
  }
  if (damage == "cut") bytes.truncate(where);
  if (damage == "cutback") bytes = bytes.left(where) + bytes.right(72);
  QVERIFY(f.seek(0));
  QCOMPARE(f.write(bytes), qint64(bytes.size()));
  QVERIFY(f.resize(bytes.size()));
  f.close();

  Db& live = p.ctx->db();
  live.execute("UPDATE M_HL SET HLNAME='current'");
  live.execute("UPDATE M_TN SET TNNAME='今の名前'");
  const QStringList before = contents(live);
  const ino_t inode = inodeOf(p.databaseFile());

  OpenPipeAsInput pipe;
  const bool restores = message.startsWith("リストアが完了しました。");
  p.presenter.expect(QString(message).replace("{file}", bak));
  QCOMPARE(PNX_RestoreDatabase(*p.ctx, bak), restores);
  QCOMPARE(p.presenter.pending(), 0);
  QVERIFY(!p.run.ended());
  QVERIFY(leftovers(p.dir()).isEmpty());
  if (restores) {
    QCOMPARE(holidays(p.ctx->db()), QStringList{"backed up"});
    return;
  }
  QCOMPARE(p.presenter.shown.last().style, 48);
  QCOMPARE(inodeOf(p.databaseFile()), inode);
  QCOMPARE(contents(p.ctx->db()), before);
  QVERIFY(!QFileInfo(PNX_RestoreSafetyCopy(*p.ctx)).exists());
}

// Backups made before this version were plain copies of the database file.
void tst_Maintenance::restoreAcceptsPlainDatabaseCopy() {
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  addHoliday(db, 1, "old style");
  db.close();
  const QString bak = p.path("old-style.bak");
  QVERIFY(QFile::copy(p.databaseFile(), bak));
  p.connect();
  p.ctx->db().execute("DELETE FROM M_HL");

  p.presenter.expect("リストアが完了しました。\r\n" + kNotProven);
  QVERIFY(PNX_RestoreDatabase(*p.ctx, bak));
  QCOMPARE(holidays(p.ctx->db()), QStringList{"old style"});
  QVERIFY(holidaysOf(p, PNX_RestoreSafetyCopy(*p.ctx)).isEmpty());
}

void tst_Maintenance::backupOfADamagedDatabaseIsNotPutInPlace_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("detail");
  QTest::newRow("a key missing") << "nokey" << "次の定義がありません: CONSTRAINT T_DR PRIMARY KEY PK_T_DR";
  QTest::newRow("an index missing") << "noindex" << "次の定義がありません: INDEX IX_T_DR_CSNO";
  QTest::newRow("damaged pages") << "pages" << "";
}

// A database that does not back up whole (as a faulty restore of old left some) gets no
// backup: the chosen file keeps what it held and the user is told why.
void tst_Maintenance::backupOfADamagedDatabaseIsNotPutInPlace() {
  QFETCH(QString, kind);
  QFETCH(QString, detail);
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  for (int i = 1; i <= 400; ++i)
    db.execute("INSERT INTO T_DR(TNNO,DRYMD,DRSEQ,CSNO,NOTES) VALUES(1,'20261214',?,?,?)",
               {i, i, QString("打合せの記録 %1 ").arg(i).repeated(8)});
  if (kind == "nokey") db.exec("ALTER TABLE T_DR DROP CONSTRAINT PK_T_DR");
  if (kind == "noindex") db.exec("DROP INDEX IX_T_DR_CSNO");
  if (kind == "pages") {
    db.close();
    QVERIFY(damageDataPages(p.databaseFile(), 3) > 0);
    p.connect();
  }
  const QString bak = p.path("保存先.bak");
  QFile stale(bak);
  QVERIFY(stale.open(QIODevice::WriteOnly));
  stale.write("an older backup");
  stale.close();

  OpenPipeAsInput pipe;
  p.presenter.expect("バックアップできませんでした。指定されたファイルは変更していません。\r\n【" + bak + "】\r\nエラー=" + detail);
  QVERIFY(!PNX_BackupDatabase(*p.ctx, bak));
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.last().style, 48);
  QVERIFY(!p.run.ended());
  QFile kept(bak);
  QVERIFY(kept.open(QIODevice::ReadOnly));
  QCOMPARE(kept.readAll(), QByteArray("an older backup"));
  QVERIFY(leftovers(p.dir()).isEmpty());
}

void tst_Maintenance::serverDatabaseIsNotBackedUpHere() {
  if (!TestProgram::serverAvailable()) QSKIP("no Firebird server configured (PNX_TEST_SERVER)");
  TestProgram p(true, TestProgram::Mode::Server);
  p.connect();
  p.loginAs(1);
  frmSupport dlg(*p.ctx);
  p.presenter.expect("サーバ上のデータベースはこの画面からバックアップできません。");
  QTest::mouseClick(dlg.cmdExeute, Qt::LeftButton);
  dlg.optProcess[2]->setChecked(true);
  p.presenter.expect("サーバ上のデータベースはこの画面からリストアできません。");
  QTest::mouseClick(dlg.cmdExeute, Qt::LeftButton);
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.dialogs.pending(), 0);
  QVERIFY(p.ctx->db().isOpen());
}

namespace {

void copyLayout(const TestProgram& p) {
  QDir().mkpath(p.path("ssf"));
  QFile::copy(QDir(qEnvironmentVariable("PNX_PROGRAM_DIR")).filePath("ssf/frmHTList.json"), p.path("ssf/frmHTList.json"));
}

}  // namespace

void tst_Maintenance::lockListShowsAndFreesLocks() {
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  PNX_LoadColors(*p.ctx);
  copyLayout(p);
  addStaff(db, 2, "SATO", false);
  addStaff(db, 5, "ITO", true);
  db.execute("INSERT INTO T_HAITA(EXTNNO,WRTNNO,DISPNO) VALUES(1,1,102)");
  db.execute("INSERT INTO T_HAITA(EXTNNO,WRTNNO,DISPNO) VALUES(2,2,31)");
  db.execute("INSERT INTO T_HAITA(EXTNNO,WRTNNO,DISPNO) VALUES(5,-1,200)");

  frmHTList list(*p.ctx);
  list.resize(760, 320);
  list.show();
  SpreadGrid& grid = *list.spdList;
  QCOMPARE(grid.maxRows(), 3);
  const QStringList row1{grid.text(1, 1), grid.text(2, 1), grid.text(3, 1), grid.text(4, 1)};
  QCOMPARE(row1, (QStringList{"管理者", "管理者", "102", ""}));  // 102 has no screen name
  QCOMPARE(grid.text(4, 2), QString("営業計画"));
  QCOMPARE(grid.text(1, 3), QString("職員5"));
  QCOMPARE(grid.text(2, 3), QString());  // a whole screen names no staff member
  QCOMPARE(grid.text(4, 3), QString("管理メニュー"));
  QVERIFY(grid.isColHidden(5));
  QVERIFY(grid.isColHidden(6));
  // A read-only list, not locked cells: the rows take the grid's alternating colours.
  for (int col = 1; col <= 4; ++col) {
    QCOMPARE(grid.backColor(col, 1), p.ctx->colors.color(ColorTable::GRID01));
    QCOMPARE(grid.backColor(col, 2), p.ctx->colors.color(ColorTable::GRID02));
    QCOMPARE(grid.backColor(col, 3), p.ctx->colors.color(ColorTable::GRID01));
  }
  list.grab().save(testOutputPath("frmHTList.png"));

  // No frees nothing; Yes frees the row the user is on.
  grid.setActiveCell(1, 3);
  p.presenter.expect("排他を解除しますか？", 0);
  QTest::mouseClick(list.cmdDelete, Qt::LeftButton);
  QCOMPARE(grid.maxRows(), 3);
  grid.setActiveCell(1, 3);
  p.presenter.expect("排他を解除しますか？", 6).expect("排他を解除しました。");
  QTest::mouseClick(list.cmdDelete, Qt::LeftButton);
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(grid.maxRows(), 2);
  QVERIFY(!db.exists("SELECT 1 FROM T_HAITA WHERE EXTNNO=5"));
  QVERIFY(p.logLines().last().endsWith("【解除】排他担当者No : 5 書込み担当者No : -1 画面番号 : 200"));

  // 最新情報 shows what others did meanwhile.
  p.otherConnection()->execute("DELETE FROM T_HAITA");
  QTest::mouseClick(list.cmdNew, Qt::LeftButton);
  QCOMPARE(grid.maxRows(), 0);
  // An empty list: 排他解除 asks nothing.
  QTest::mouseClick(list.cmdDelete, Qt::LeftButton);
  QCOMPARE(p.presenter.shown.size(), 3);

  list.close();
  QVERIFY(p.logLines().last().endsWith("保守-排他解除画面 UNLOAD"));
}

void tst_Maintenance::lockListDeleteNeedsAdministrator() {
  TestProgram p;
  Db& db = p.connect();
  copyLayout(p);
  addStaff(db, 2, "SATO", false);
  p.loginAs(2);
  db.execute("INSERT INTO T_HAITA(EXTNNO,WRTNNO,DISPNO) VALUES(1,-1,200)");
  frmHTList list(*p.ctx);
  p.presenter.expect("管理者権限がないため実行できません。").expect("管理者権限がないため実行できません。");
  QTest::mouseClick(list.cmdDelete, Qt::LeftButton);
  QVERIFY(!list.frmHTList_HaitaDelete(1, -1, 200));
  QCOMPARE(p.presenter.pending(), 0);
  QVERIFY(db.exists("SELECT 1 FROM T_HAITA WHERE EXTNNO=1"));
}

void tst_Maintenance::restoreRefusesWhatIsNoFile_data() {
  QTest::addColumn<QString>("source");  // {dir}: the program folder
  QTest::addColumn<QString>("reason");
  const QString system = "システムの特別な場所（/proc、/sys、/dev など）です。";
  const QString notAFile = "通常のファイルではありません（装置、パイプ、ソケットなど）。";
  QTest::newRow("/proc/kmsg") << "/proc/kmsg" << system;
  QTest::newRow("a file of /sys") << "/sys/kernel/uevent_seqnum" << system;
  QTest::newRow("/dev/zero") << "/dev/zero" << system;
  QTest::newRow("a link to /dev/zero") << "{dir}/zero.bak" << system;
  QTest::newRow("a pipe") << "{dir}/pipe.bak" << notAFile;
  QTest::newRow("a socket") << "{dir}/sock.bak" << notAFile;
  QTest::newRow("a folder") << "{dir}/folder.bak" << "フォルダです。";
}

// The restore reads the file the user names: what is no regular file is refused before
// anything reads it (a pipe or /proc/kmsg would keep it waiting for ever), naming it, and the
// database stays as it was.
void tst_Maintenance::restoreRefusesWhatIsNoFile() {
  QFETCH(QString, source);
  QFETCH(QString, reason);
  TestProgram p;
  p.connect();
  p.loginAs(1);
  QVERIFY(QFile::link("/dev/zero", p.path("zero.bak")));
  QCOMPARE(::mkfifo(QFile::encodeName(p.path("pipe.bak")).constData(), 0600), 0);
  QVERIFY(QDir().mkpath(p.path("folder.bak")));
  {
    const QByteArray name = QFile::encodeName(p.path("sock.bak"));
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    QVERIFY(size_t(name.size()) < sizeof addr.sun_path);
    memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
    ::close(fd);
  }
  const QString path = QString(source).replace("{dir}", p.dir());
  const ino_t before = inodeOf(p.databaseFile());
  p.presenter.expect("次のファイルは読み込めません。\r\n【" + path + "】\r\n" + reason);
  {
    const Watchdog guard("the restore's refusal", std::chrono::seconds(60));
    QVERIFY(!PNX_RestoreDatabase(*p.ctx, path));
  }
  QCOMPARE(p.presenter.pending(), 0);
  QVERIFY(!p.run.ended());
  QCOMPARE(inodeOf(p.databaseFile()), before);
  QVERIFY(Schema::looksLikeOurs(p.ctx->db()));
  QVERIFY(leftovers(p.dir()).isEmpty());
}

namespace {

// The engine names a database's lock files after the file's identity: its device and inode
// numbers, byte by byte in hex.
QString engineLockId(const QString& file) {
  struct stat st {};
  if (::stat(QFile::encodeName(file).constData(), &st) != 0) return {};
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(&st.st_dev), sizeof st.st_dev).toHex() +
                             QByteArray(reinterpret_cast<const char*>(&st.st_ino), sizeof st.st_ino).toHex());
}

}  // namespace

// Each killed run leaves the engine's lock files of the databases it had open (a backup's
// check database, a restore's new file: 1 MB each); the next clean-up removes them, and keeps
// those of every database a live process has open, this run's own too.
void tst_Maintenance::killedRunsEngineLockFilesGo() {
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  const QString lockDir = firebirdLockDirInUse(p.ctx->ini.database);
  QVERIFY(QFileInfo(lockDir).isDir());
  DbConfig killedCfg = p.ctx->ini.database, liveCfg = p.ctx->ini.database;
  killedCfg.file = p.path("killed.fdb");
  liveCfg.file = p.path("live.fdb");
  FirebirdAdmin::createDatabase(killedCfg);
  FirebirdAdmin::createDatabase(liveCfg);
  const QString killedId = engineLockId(killedCfg.file), liveId = engineLockId(liveCfg.file),
                ownId = engineLockId(p.databaseFile());
  const auto files = [&](const QString& id) {
    return QStringList{lockDir + "/fb_lock_" + id, lockDir + "/fb12_monitor_" + id};
  };
  const auto allThere = [](const QStringList& paths) {
    for (const QString& f : paths)
      if (!QFileInfo(f).isFile()) return false;
    return true;
  };

  // Two other runs with a database open each, its monitoring too; one of them is killed.
  OtherProcess killed(killedCfg), live(liveCfg);
  QVERIFY(killed.ready() && live.ready());
  for (OtherProcess* run : {&killed, &live})
    QVERIFY(run->answers("SELECT 'MON' || COUNT(*) FROM MON$ATTACHMENTS;", "MON1"));
  db.scalar("SELECT COUNT(*) FROM MON$ATTACHMENTS");
  QVERIFY2(allThere(files(killedId) + files(liveId) + files(ownId)), qPrintable(QDir(lockDir).entryList().join(", ")));
  killed.kill();
  QVERIFY(allThere(files(killedId)));
  QVERIFY(QFile::remove(killedCfg.file));  // its working folder went with it

  QStringList removed;
  {
    const Watchdog guard("the clean-up", std::chrono::seconds(60));
    removed = PNX_RemoveStaleWorkFiles(*p.ctx);
  }
  for (const QString& f : files(killedId)) {
    QVERIFY2(!QFileInfo::exists(f), qPrintable(f));
    QVERIFY(removed.contains(f));
  }
  QVERIFY(allThere(files(liveId) + files(ownId)));
  QVERIFY(QFileInfo(lockDir + "/fb_init").isFile());

  // The live ones work on, and a database opened anew gets lock files of its own again.
  QVERIFY(live.answers("SELECT 'STILL' || COUNT(*) FROM MON$ATTACHMENTS;", "STILL1"));
  QVERIFY(Schema::looksLikeOurs(db));
  FirebirdAdmin::createDatabase(killedCfg);
  {
    Db again(killedCfg);
    again.open();
    QCOMPARE(again.scalar("SELECT COUNT(*) FROM MON$ATTACHMENTS").toInt(), 1);
  }
  QCOMPARE(PNX_RemoveStaleWorkFiles(*p.ctx).filter(liveId), QStringList());
}

// Each run killed while no other had the engine's trace memory leaves the trace file its engine
// made (fb_trace_XXXXXX, empty). The clean-up removes those while a live run has the memory,
// never the file the memory names, which that run uses; once no run has it, all of them go.
// The runs here have a lock folder of their own, which this process's engine does not use.
void tst_Maintenance::killedRunsTraceFilesGo() {
  TestProgram p(false);
  const QString lockDir = p.path("lock");
  QVERIFY(QDir().mkpath(lockDir));
  DbConfig cfg;
  cfg.file = p.path("runs.fdb");
  FirebirdAdmin::createDatabase(cfg);
  const auto traceFiles = [&] { return QDir(lockDir).entryList({"fb_trace_*"}, QDir::Files); };
  for (int killed = 1; killed <= 3; ++killed) {
    OtherProcess run(cfg, lockDir);
    QVERIFY(run.ready());
    run.kill();
    QCOMPARE(traceFiles().size(), killed);
  }
  const QStringList left = traceFiles();
  {
    OtherProcess live(cfg, lockDir);
    QVERIFY(live.ready());
    QStringList own = traceFiles();
    for (const QString& f : left) own.removeOne(f);
    QCOMPARE(own.size(), 1);  // the file of the memory the live run made anew
    QStringList removed;
    {
      const Watchdog guard("the clean-up", std::chrono::seconds(60));
      removed = removeStaleEngineLockFiles(lockDir);
    }
    QStringList expected;
    for (const QString& f : left) expected << QDir(lockDir).filePath(f);
    std::sort(removed.begin(), removed.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(removed, expected);
    QCOMPARE(traceFiles(), own);
    QVERIFY(QFileInfo(QDir(lockDir).filePath("fb12_trace")).isFile());
    QVERIFY(live.answers("SELECT 'STILL' || COUNT(*) FROM MON$ATTACHMENTS;", "STILL1"));
    // A run started now shares the memory and its file.
    OtherProcess next(cfg, lockDir);
    QVERIFY(next.ready());
    QCOMPARE(traceFiles(), own);
    QCOMPARE(removeStaleEngineLockFiles(lockDir).filter("fb_trace_"), QStringList());
    live.kill();
    next.kill();
  }
  // No run has the memory any more: it goes with its file.
  const QStringList removed = removeStaleEngineLockFiles(lockDir);
  QVERIFY(removed.contains(QDir(lockDir).filePath("fb12_trace")));
  QCOMPARE(traceFiles(), QStringList());
}

namespace {

// The real program in the test's program folder, at its login screen; its engine uses the lock
// folder beside the database (the harness's FIREBIRD settings are not passed on).
std::unique_ptr<QProcess> startProgram(TestProgram& p) {
  auto proc = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("FIREBIRD");
  env.remove("FIREBIRD_LOCK");
  env.insert("PNX_AUTOMATE", "");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  proc->setProcessEnvironment(env);
  proc->setWorkingDirectory(p.dir());
  const int before = p.allLogLines().filter("ログイン画面 LOAD").size();
  proc->start(p.path("pnx"), {});
  // Connected once its login screen is loaded; none when it never is.
  const auto loaded = [&] { return p.allLogLines().filter("ログイン画面 LOAD").size() > before; };
  if (!QTest::qWaitFor(loaded, 60000)) return nullptr;
  return proc;
}

// Ends the program as 終了 does, through the signal that ends it in order.
bool endProgram(QProcess& proc) {
  ::kill(pid_t(proc.processId()), SIGTERM);
  return proc.waitForFinished(60000) && proc.exitStatus() == QProcess::NormalExit;
}

// Puts the built pnx into the test's program folder with a settings file that logs its start
// and end, so that the runs below work on the test's database.
bool placeProgram(TestProgram& p) {
  if (!QFile::copy(QDir(qEnvironmentVariable("PNX_PROGRAM_DIR")).filePath("pnx"), p.path("pnx"))) return false;
  QFile ini(p.ctx->iniFilePath);
  return ini.open(QIODevice::WriteOnly) && ini.write("[Error]\nLogLevel=4\n") > 0;
}

}  // namespace

// A run killed while another run has the engine's trace memory never gives its share back, so
// the memory and its file (fb_trace_XXXXXX) outlive the clean end of the run that had it (here
// a run of another program folder on the same database). The run that ends last removes them;
// a run that ends while another still works leaves that run's file alone.
void tst_Maintenance::traceFilesGoWithTheRunThatEndsLast() {
  TestProgram p;  // never connected here: the runs below are the only users of the database
  QVERIFY(placeProgram(p));
  const QString lockDir = firebirdLockDir(p.databaseFile());
  QVERIFY(QDir().mkpath(lockDir));
  const auto traceFiles = [&] { return QDir(lockDir).entryList({"fb_trace_*", "fb12_trace"}, QDir::Files); };
  DbConfig cfg;
  cfg.file = p.databaseFile();
  auto other = std::make_unique<OtherProcess>(cfg, lockDir);
  QVERIFY(other->ready());
  const QStringList others = traceFiles();
  QCOMPARE(others.size(), 2);  // the memory and its file
  for (int killed = 1; killed <= 2; ++killed) {
    auto run = startProgram(p);
    QVERIFY(run);
    run->kill();
    run->waitForFinished(20000);
  }
  // A run that ends while the other works keeps the other's file.
  {
    auto run = startProgram(p);
    QVERIFY(run && endProgram(*run));
  }
  QCOMPARE(traceFiles(), others);
  QVERIFY(other->answers("SELECT 'STILL' || COUNT(*) FROM MON$ATTACHMENTS;", "STILL1"));

  // The other ends cleanly first: the memory and its file stay with the run still working, and
  // go when it ends.
  auto last = startProgram(p);
  QVERIFY(last);
  other.reset();
  QVERIFY(!traceFiles().isEmpty());
  QVERIFY(endProgram(*last));
  QCOMPARE(traceFiles(), QStringList());
}

void tst_Maintenance::killedRunsTraceFilesGoAtACleanStartAndEnd_data() {
  QTest::addColumn<bool>("otherEndsCleanly");  // after each killed run, another program's engine
  QTest::newRow("killed runs only") << false;
  // Its clean end removes the trace memory it made anew, and only its own file of it.
  QTest::newRow("another program's engine ends cleanly after each") << true;
}

// Runs killed with SIGKILL leave the trace file their engine made. A clean start and end of the
// program with nothing else on the database removes every one of them, also where another
// program's engine (an isql, pnxadmin) made the trace memory anew and removed it on its clean
// end: no run has those files open. The started run's own file stays while it works.
void tst_Maintenance::killedRunsTraceFilesGoAtACleanStartAndEnd() {
  QFETCH(bool, otherEndsCleanly);
  TestProgram p;  // never connected here: the runs below are the only users of the database
  QVERIFY(placeProgram(p));
  const QString lockDir = firebirdLockDir(p.databaseFile());
  const auto traceFiles = [&] { return QDir(lockDir).entryList({"fb_trace_*"}, QDir::Files); };
  DbConfig cfg;
  cfg.file = p.databaseFile();
  QStringList killedFiles;
  for (int killed = 1; killed <= 3; ++killed) {
    auto run = startProgram(p);
    QVERIFY(run);
    ::kill(pid_t(run->processId()), SIGKILL);
    QVERIFY(run->waitForFinished(20000));
    for (const QString& f : traceFiles())
      if (!killedFiles.contains(f)) killedFiles << f;
    if (otherEndsCleanly) {
      OtherProcess other(cfg, lockDir);
      QVERIFY(other.ready());
    }
  }
  QCOMPARE(killedFiles.size(), 3);  // one each

  auto run = startProgram(p);
  QVERIFY(run);
  const QStringList own = traceFiles();
  QCOMPARE(own.size(), 1);
  QVERIFY(!killedFiles.contains(own.first()));
  QVERIFY(endProgram(*run));
  QCOMPARE(traceFiles(), QStringList());
  QVERIFY(!QFileInfo::exists(QDir(lockDir).filePath("fb12_trace")));
}

void tst_Maintenance::lockListToldOfALockReleasedMeanwhile() {
  // The holder released the lock, or another administrator did, between the list's read and
  // 排他解除: the list says so instead of 「排他を解除しました。」, logs no release, and reads again.
  // A lock another run took again meanwhile is not the one the list showed: it stays.
  QFETCH(TestProgram::Mode, mode);
  QFETCH(bool, takenAgain);
  TestProgram p(true, mode);
  Db& db = p.connect();
  p.loginAs(1);
  copyLayout(p);
  addStaff(db, 2, "SATO", false);
  db.execute("INSERT INTO T_HAITA(EXTNNO,WRTNNO,DISPNO) VALUES(2,2,31)");
  frmHTList list(*p.ctx);
  QCOMPARE(list.spdList->maxRows(), 1);
  auto other = p.otherConnection();
  p.presenter
      .expect("排他を解除しますか？", 6,
              [&] {
                other->execute("DELETE FROM T_HAITA WHERE EXTNNO=2");
                if (takenAgain) other->execute("INSERT INTO T_HAITA(EXTNNO,WRTNNO,DISPNO,EXSESSION) VALUES(2,2,31,77)");
              })
      .expect("選択した排他は既に解除されています。");
  QTest::mouseClick(list.cmdDelete, Qt::LeftButton);
  QCOMPARE(p.presenter.pending(), 0);
  QVERIFY(p.presenter.unexpected.isEmpty());
  QCOMPARE(p.presenter.shown.last().title, QString("警告"));
  QCOMPARE(list.spdList->maxRows(), takenAgain ? 1 : 0);
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_HAITA WHERE EXTNNO=2").toInt(), takenAgain ? 1 : 0);
  for (const QString& line : p.logLines()) QVERIFY(!line.contains("【解除】"));
}

QTEST_MAIN(tst_Maintenance)
#include "tst_Maintenance.moc"
