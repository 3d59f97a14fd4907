#include "TestProgram.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include "core/Exclusive.h"
#include "core/LoginData.h"
#include "db/DatabaseSetup.h"
#include "db/Schema.h"
#include "platform/db/FirebirdAdmin.h"
#include "platform/db/FirebirdEnv.h"
#include <QFileInfo>
#include <filesystem>

namespace {

// A test's database is thrown away at its end: a flush to the disk at every commit would only
// make the suite wait (the crash test turns it back on for the file it kills over).
constexpr auto kScratch = FirebirdAdmin::Writes::Cached;

// QFile::copy flushes every copy to the disk before it returns; a test's scratch files need
// not outlive the machine, and the flush is most of a test's set-up time on a busy disk.
bool copyUnflushed(const QString& from, const QString& to) {
  std::error_code error;
  return std::filesystem::copy_file(from.toStdString(), to.toStdString(), error);
}

// One Firebird configuration and lock folder for the whole test program: the client library
// reads them once per process.
QTemporaryDir& processFolder() {
  static QTemporaryDir dir;
  static bool prepared = false;
  if (!prepared) {
    prepared = true;
    const QString problem = prepareFirebirdEnvironment(dir.path(), dir.filePath(QStringLiteral("template.fdb")));
    if (!problem.isEmpty()) qFatal("cannot prepare Firebird: %s", qPrintable(problem));
  }
  return dir;
}

QString templateDatabase() {
  static QString file;
  if (file.isEmpty()) {
    file = processFolder().filePath(QStringLiteral("template.fdb"));
    DbConfig cfg;
    cfg.file = file;
    DefaultRows::FirstAdmin admin;
    admin.userId = QString::fromLatin1(TestProgram::kAdminId);
    admin.password = QString::fromLatin1(TestProgram::kAdminPassword);
    try {
      DatabaseSetup::initDatabase(cfg, admin, kScratch);
    } catch (const std::exception& e) {
      qFatal("cannot make the template database: %s", e.what());
    }
  }
  return file;
}

}  // namespace

// The grid layouts and report templates of the built program folder, so that screens and
// prints find them as in a real program folder.
static void copyProgramResources(const QString& to) {
  const QDir from(qEnvironmentVariable("PNX_PROGRAM_DIR"));
  for (const QString& sub : {QStringLiteral("ssf"), QStringLiteral("xlt")}) {
    const QDir src(from.filePath(sub));
    if (!src.exists()) continue;
    QDir().mkpath(QDir(to).filePath(sub));
    for (const QString& f : src.entryList(QDir::Files))
      copyUnflushed(src.filePath(f), QDir(to).filePath(sub + u'/' + f));
  }
}

TestProgram::TestProgram(bool withDatabase, Mode mode) : m_mode(mode) {
  processFolder();
  copyProgramResources(m_dir.path());
  ctx = std::make_unique<RunContext>(m_dir.path(), presenter, run, clock, dialogs);
  if (mode == Mode::Embedded) {
    if (withDatabase && !copyUnflushed(templateDatabase(), databaseFile()))
      qFatal("cannot copy the template database");
    return;
  }
  if (!serverAvailable()) qFatal("no Firebird server is configured (PNX_TEST_SERVER)");
  QString folder = qEnvironmentVariable("PNX_TEST_SERVER_DIR");
  if (folder.isEmpty()) folder = QStringLiteral("/var/tmp/pnx-server-tests");
  DbConfig& cfg = ctx->ini.database;
  cfg.host = qEnvironmentVariable("PNX_TEST_SERVER");
  cfg.file = QDir(folder).filePath(QFileInfo(m_dir.path()).fileName() + QStringLiteral(".fdb"));
  if (withDatabase) {
    DefaultRows::FirstAdmin admin;
    admin.userId = QString::fromLatin1(kAdminId);
    admin.password = QString::fromLatin1(kAdminPassword);
    try {
      DatabaseSetup::initDatabase(cfg, admin, kScratch);
    } catch (const std::exception& e) {
      qFatal("cannot make a database on the server: %s", e.what());
    }
  }
}

TestProgram::~TestProgram() {
  if (ctx && ctx->connection) ctx->connection->close();
  if (m_mode == Mode::Server && ctx) {
    try {
      FirebirdAdmin::dropDatabase(ctx->ini.database);
    } catch (const std::exception&) {
      // Still in use or never made: the folder is the server's scratch space.
    }
  }
  ctx.reset();
}

bool TestProgram::serverAvailable() {
  return !qEnvironmentVariable("PNX_TEST_SERVER").isEmpty();
}

void TestProgram::addModeRows() {
  QTest::addColumn<TestProgram::Mode>("mode");
  for (const auto& [name, mode] : modes()) QTest::newRow(name.constData()) << mode;
}

QList<QPair<QByteArray, TestProgram::Mode>> TestProgram::modes() {
  QList<QPair<QByteArray, Mode>> m{{"embedded", Mode::Embedded}};
  if (serverAvailable()) m.append({"server", Mode::Server});
  return m;
}

QString TestProgram::todaysLog() const {
  return QDir(dir()).filePath(QStringLiteral("log/") + clock.current.toString(QStringLiteral("yyyyMMdd")) +
                              QStringLiteral(".log"));
}

QStringList TestProgram::logLines() const {
  QFile f(todaysLog());
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QStringList TestProgram::allLogLines() const {
  QStringList lines;
  const QDir folder(QDir(dir()).filePath(QStringLiteral("log")));
  for (const QString& name : folder.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
    QFile f(folder.filePath(name));
    if (!f.open(QIODevice::ReadOnly)) continue;
    QStringList part = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    if (!part.isEmpty() && part.last().isEmpty()) part.removeLast();
    lines << part;
  }
  return lines;
}

void TestProgram::makeFirstVersionDatabase(const std::function<void(Db&)>& fill) {
  FirebirdAdmin::createDatabase(ctx->ini.database);
  Db db(ctx->ini.database);
  db.open();
  for (const QString& sql : Schema::createStatements()) db.exec(sql);
  db.exec("COMMENT ON DATABASE IS 'PNX schema version 1'");
  if (fill) fill(db);
}

Db& TestProgram::connect() {
  ctx->connection = std::make_unique<Db>(ctx->ini.database);
  ctx->connection->open();
  return *ctx->connection;
}

std::unique_ptr<Db> TestProgram::otherConnection() const {
  auto db = std::make_unique<Db>(ctx->ini.database);
  db->open();
  return db;
}

void TestProgram::loginAs(int tnno) {
  // The login's own read of the staff member; a refusal there is a fault of the fixture.
  ctx->login.tnno = 0;
  PNX_LoginUserData(*ctx, tnno);
  if (ctx->login.tnno != tnno) qFatal("no staff member %d", tnno);
  ctx->login.searchTnno = tnno;
  ctx->login.searchBmno = ctx->login.bmno;
}

LockTakenAway::LockTakenAway(Db& other) {
  PNX_SetExclusiveTakenHook([&other](const HeldLock& l) { PNX_DeleteLock(other, l.extnno, l.wrtnno, l.dispno); });
}

LockTakenAway::~LockTakenAway() { PNX_SetExclusiveTakenHook({}); }

OtherRun::OtherRun(const TestProgram& p, int tnno) : ctx(p.dir(), presenter, run, clock, dialogs) {
  ctx.ini.database = p.ctx->ini.database;
  ctx.connection = p.otherConnection();
  PNX_LoginUserData(ctx, tnno);
  if (ctx.login.tnno != tnno) qFatal("no staff member %d", tnno);
}

LockFreeWhileShown& LockFreeWhileShown::expect(const QString& textPart, int answer) {
  m_p.presenter.expect(textPart, answer, [this, textPart] {
    // The other run declines every question of the lock: a lock still held is no leftover of it.
    m_other.presenter.allowAny();
    const bool taken = PNX_Exclusive(m_other.ctx, m_wrtnno, m_dispno);
    if (taken) PNX_ExclusiveCancel(m_other.ctx, m_dispno);
    m_other.presenter.allowAny(false);
    if (!taken) heldAt << textPart;
  });
  return *this;
}

QString testOutputPath(const QString& name) {
  QString base = qEnvironmentVariable("PNX_TEST_OUTPUT");
  if (base.isEmpty()) base = QDir::temp().filePath(QStringLiteral("pnx-test-output"));
  QDir().mkpath(base);
  return QDir(base).filePath(name);
}
