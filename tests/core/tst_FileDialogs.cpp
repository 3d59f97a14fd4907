#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "TestProgram.h"
#include "core/FileDialogs.h"
#include "core/RunContext.h"

// Where the file dialogs start: never among the program's own files, which several users may
// share; the screen's folder or setting first, then the folder chosen last, then the user's
// documents, then the home folder.
class tst_FileDialogs : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void startFolder_data();
  void startFolder();
  void chosenFileMovesTheCurrentFolder();

 private:
  // Names in the table: "program", "program/<sub>", "elsewhere", "other", "missing", "" (none).
  QString place(const QString& name) const;
  std::unique_ptr<TestProgram> m_p;
  std::unique_ptr<QTemporaryDir> m_home;
  QByteArray m_savedHome;
  QByteArray m_savedConfig;
};

void tst_FileDialogs::init() {
  m_p = std::make_unique<TestProgram>(false);
  m_home = std::make_unique<QTemporaryDir>();
  m_savedHome = qgetenv("HOME");
  m_savedConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", QFile::encodeName(m_home->path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath(".config")));
  for (const char* folder : {"xlt", "log", "出力"}) QDir().mkpath(m_p->path(QString::fromUtf8(folder)));
  QDir().mkpath(m_home->filePath("elsewhere"));
  QDir().mkpath(m_home->filePath("other"));
}

void tst_FileDialogs::cleanup() {
  qputenv("HOME", m_savedHome);
  if (m_savedConfig.isEmpty())
    qunsetenv("XDG_CONFIG_HOME");
  else
    qputenv("XDG_CONFIG_HOME", m_savedConfig);
  m_p.reset();
  m_home.reset();
}

QString tst_FileDialogs::place(const QString& name) const {
  if (name.isEmpty()) return {};
  if (name == "program") return m_p->dir();
  if (name.startsWith("program/")) return m_p->path(name.mid(8));
  return m_home->filePath(name);
}

void tst_FileDialogs::startFolder_data() {
  QTest::addColumn<QString>("preferred");
  QTest::addColumn<QString>("current");
  QTest::addColumn<bool>("documents");
  QTest::addColumn<QString>("expected");
  QTest::newRow("the screen's folder") << "elsewhere" << "other" << true << "elsewhere";
  QTest::newRow("the program folder: the current folder") << "program" << "other" << true << "other";
  QTest::newRow("a folder of the program's own") << "program/xlt" << "" << true << "Documents";
  QTest::newRow("a folder the user made in the program folder") << "program/出力" << "other" << true << "program/出力";
  QTest::newRow("a folder that is gone") << "missing" << "program" << true << "Documents";
  QTest::newRow("the current folder among the program's files") << "" << "program/log" << true << "Documents";
  QTest::newRow("no documents folder: home") << "program" << "program" << false << "";
  QTest::newRow("nothing known") << "" << "" << true << "Documents";
}

void tst_FileDialogs::startFolder() {
  QFETCH(QString, preferred);
  QFETCH(QString, current);
  QFETCH(bool, documents);
  QFETCH(QString, expected);
  if (documents) QDir().mkpath(m_home->filePath("Documents"));
  m_p->ctx->currentFolder = place(current);
  const QString want = expected.isEmpty() ? m_home->path() : place(expected);
  QCOMPARE(QDir(PNX_FileDialogFolder(*m_p->ctx, place(preferred))).canonicalPath(), QDir(want).canonicalPath());
  QVERIFY(!PNX_InProgramFolders(*m_p->ctx, PNX_FileDialogFolder(*m_p->ctx, place(preferred))));
}

void tst_FileDialogs::chosenFileMovesTheCurrentFolder() {
  RunContext& ctx = *m_p->ctx;
  ctx.currentFolder = place("elsewhere");
  const QString filter = QStringLiteral("CSV(*.csv)");
  // A save proposes the name in the start folder; the chosen file's folder becomes current.
  m_p->dialogs.answerFile(place("other") + "/a.csv");
  QCOMPARE(PNX_SaveFileName(ctx, nullptr, "x", QString(), "顧客.csv", filter), place("other") + "/a.csv");
  QCOMPARE(m_p->dialogs.lastProposed, place("elsewhere") + "/顧客.csv");
  QCOMPARE(ctx.currentFolder, place("other"));
  // A cancelled dialog leaves it; so does a dialog that keeps it (backup and restore).
  m_p->dialogs.answerFile(QString());
  QCOMPARE(PNX_OpenFileName(ctx, nullptr, "x", QString(), QString(), filter), QString());
  QCOMPARE(m_p->dialogs.lastProposed, place("other"));
  QCOMPARE(ctx.currentFolder, place("other"));
  m_p->dialogs.answerFile(place("elsewhere") + "/b.bak");
  QCOMPARE(PNX_OpenFileName(ctx, nullptr, "x", QString(), QString(), filter, CurrentFolder::Keep),
           place("elsewhere") + "/b.bak");
  QCOMPARE(ctx.currentFolder, place("other"));
}

QTEST_MAIN(tst_FileDialogs)
#include "tst_FileDialogs.moc"
