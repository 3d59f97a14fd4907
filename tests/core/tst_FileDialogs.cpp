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
  void refusedOrDeclinedNameOpensTheDialogAgain();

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
  QCOMPARE(PNX_SaveFileName(ctx, nullptr, "x", QString(), "顧客.csv", filter).chosen(), place("other") + "/a.csv");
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

// A file chosen to save is checked before the question about replacing it; a refusal or
// いいえ opens the dialog again on the name, and only the file finally taken moves the current
// folder. The writer's extension is given to the name before anything looks at it.
void tst_FileDialogs::refusedOrDeclinedNameOpensTheDialogAgain() {
  RunContext& ctx = *m_p->ctx;
  ctx.currentFolder = place("elsewhere");
  const QString other = place("other");
  const QString readOnly = other + "/古い.csv", old = other + "/前回.csv";
  for (const QString& f : {readOnly, old}) {
    QFile file(f);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old");
  }
  QVERIFY(QFile(readOnly).setPermissions(QFileDevice::ReadOwner));
  const QString filter = QStringLiteral("CSV(*.csv)");
  m_p->dialogs.answerFile(readOnly);
  m_p->dialogs.answerFile(old);
  m_p->dialogs.answerFile(old);
  m_p->presenter.expect("次のファイルには保存できません。\r\n【" + readOnly + "】\r\n読み取り専用か、書き込む権限のないファイルです。")
      .expect("次のファイルは既に存在します。\r\n【" + old + "】\r\n置き換えますか？", MsgAnswer::No)
      .expect("次のファイルは既に存在します。\r\n【" + old + "】\r\n置き換えますか？", MsgAnswer::Yes);
  QCOMPARE(PNX_SaveFileName(ctx, nullptr, "名前を付けて保存", QString(), "顧客.csv", filter).chosen(), old);
  QCOMPARE(m_p->presenter.pending(), 0);
  QCOMPARE(m_p->presenter.shown[1].title, QStringLiteral("名前を付けて保存"));
  QCOMPARE(m_p->presenter.shown[1].style, MsgStyle::YesNo | MsgStyle::Warning | MsgStyle::DefaultButton2);
  QCOMPARE(m_p->dialogs.lastProposed, old);
  QCOMPARE(ctx.currentFolder, other);

  // Refused and then cancelled: nothing is taken, the current folder stays.
  ctx.currentFolder = place("elsewhere");
  m_p->dialogs.answerFile(readOnly);
  m_p->presenter.expect("【" + readOnly + "】");
  QCOMPARE(PNX_SaveFileName(ctx, nullptr, "x", QString(), QString(), filter).chosen(), QString());
  QCOMPARE(m_p->dialogs.lastProposed, readOnly);
  QCOMPARE(ctx.currentFolder, place("elsewhere"));

  // The database's name typed for a book lands beside it, with the book's extension.
  m_p->dialogs.answerFile(m_p->databaseFile());
  QCOMPARE(PNX_SaveFileName(ctx, nullptr, "見積書の保存", QString(), QString(), "Excel ブック(*.xlsx)",
                            CurrentFolder::Follow, "xlsx")
               .chosen(),
           m_p->databaseFile() + ".xlsx");
  QCOMPARE(m_p->presenter.pending(), 0);
  QCOMPARE(m_p->dialogs.pending(), 0);
}

QTEST_MAIN(tst_FileDialogs)
#include "tst_FileDialogs.moc"
