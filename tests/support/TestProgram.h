#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "TestSeams.h"
#include "core/RunContext.h"

// A program folder of its own for one test: a fresh embedded database copied from a
// template that init-db built once for the test program, the grid layouts (ssf/) and report
// templates (xlt/) of the built program, scripted seams and a run context.
class TestProgram {
 public:
  enum class Mode { Embedded, Server };
  // With `withDatabase` false the folder has no database file. In server mode the database
  // is made on the Firebird server that PNX_TEST_SERVER names (and dropped at the end);
  // the settings of ctx->ini.database point there.
  explicit TestProgram(bool withDatabase = true, Mode mode = Mode::Embedded);
  // Whether a Firebird server is configured for the tests (PNX_TEST_SERVER).
  static bool serverAvailable();
  // For data-driven tests: adds the rows "embedded" and, when a server is available,
  // "server", with a column "mode" (TestProgram::Mode).
  static void addModeRows();
  // The same modes by row name, for tables that cross them with cases of their own.
  static QList<QPair<QByteArray, Mode>> modes();
  ~TestProgram();

  QString dir() const { return m_dir.path(); }
  QString path(const QString& name) const { return m_dir.filePath(name); }
  QString databaseFile() const { return path(QStringLiteral("PNX_MORVA.fdb")); }
  QString todaysLog() const;
  QStringList logLines() const;
  // Every line of every daily log of the folder, oldest file first: the real program, run as a
  // process of its own, logs by the machine's date, which need not be the fixed clock's.
  QStringList allLogLines() const;

  // Opens ctx.connection on the folder's database.
  Db& connect();
  // For a run made without a database: makes the folder's database as the first version of
  // the program made it, `fill` writing rows into it, not upgraded (connect() then opens it).
  void makeFirstVersionDatabase(const std::function<void(Db&)>& fill = {});
  // A second, independent connection to the same database (another user).
  std::unique_ptr<Db> otherConnection() const;
  // Logs in the user of that staff number: fills the login state as a good login does.
  void loginAs(int tnno);

  RecordingRunControl run;
  ScriptedPresenter presenter{&run};
  FixedClock clock;
  ScriptedDialogRunner dialogs;
  std::unique_ptr<RunContext> ctx;

  // The user ID and password of the administrator of the template database.
  static constexpr const char* kAdminId = "ADMIN";
  static constexpr const char* kAdminPassword = "pass";

 private:
  QTemporaryDir m_dir;
  Mode m_mode;
};

Q_DECLARE_METATYPE(TestProgram::Mode)

// While it lives, another user removes every lock this run takes right after it was taken (as
// the lock list's 排他解除 on another workstation would, between the taking and the write),
// through `other`, a connection of its own.
struct LockTakenAway {
  explicit LockTakenAway(Db& other);
  ~LockTakenAway();
  LockTakenAway(const LockTakenAway&) = delete;
  LockTakenAway& operator=(const LockTakenAway&) = delete;
};

// Another user of the same database, as a second workstation runs it: seams, run context and
// connection of its own, logged in as that staff member.
struct OtherRun {
  OtherRun(const TestProgram& p, int tnno);
  RecordingRunControl run;
  ScriptedPresenter presenter{&run};
  FixedClock clock;
  ScriptedDialogRunner dialogs;
  RunContext ctx;
};

// Checks, while each message of a save waits on the screen, that another run (`other`: another
// user, or the same user logged in elsewhere) could take the save's lock (wrtnno, dispno) in
// that moment, as its own save would; it lets the lock go again at once. The save's messages
// are expected through expect(); those shown while the lock was still held are listed in
// heldAt, so a test compares heldAt with an empty list.
struct LockFreeWhileShown {
  LockFreeWhileShown(TestProgram& p, OtherRun& other, int wrtnno, int dispno)
      : m_p(p), m_other(other), m_wrtnno(wrtnno), m_dispno(dispno) {}
  LockFreeWhileShown& expect(const QString& textPart, int answer = 0);
  QStringList heldAt;

 private:
  TestProgram& m_p;
  OtherRun& m_other;
  int m_wrtnno;
  int m_dispno;
};

// Where a test leaves pictures and files for a person to look at.
QString testOutputPath(const QString& name);
