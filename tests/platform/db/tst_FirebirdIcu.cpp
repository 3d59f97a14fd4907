#include <QTest>
#include <dlfcn.h>

#include "TestProgram.h"
#include "platform/db/Db.h"
#include "platform/db/FirebirdIcu.h"

// The engine's ICU search answered at once: the names it guesses, and the engine still finding
// the ICU the process holds (this program exports dlopen as pnx does).
class tst_FirebirdIcu : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void otherVersionNames_data();
  void otherVersionNames();
  void theLoadedVersionStillLoads();
  void theEngineFindsIcuWithoutGuessing();
};

void tst_FirebirdIcu::initTestCase() { answerIcuGuessesAtOnce(); }

void tst_FirebirdIcu::otherVersionNames_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QByteArray>("loaded");
  QTest::addColumn<bool>("answered");
  QTest::newRow("guess of the common library") << QByteArray("libicuuc.so.4_19") << QByteArray("72") << true;
  QTest::newRow("major only") << QByteArray("libicuuc.so.7") << QByteArray("72") << true;
  QTest::newRow("joined digits") << QByteArray("libicuuc.so.52") << QByteArray("72") << true;
  QTest::newRow("guess of the collation library") << QByteArray("libicui18n.so.6_3") << QByteArray("72") << true;
  QTest::newRow("the loaded common library") << QByteArray("libicuuc.so.72") << QByteArray("72") << false;
  QTest::newRow("the loaded collation library") << QByteArray("libicui18n.so.72") << QByteArray("72") << false;
  QTest::newRow("a path is loaded as asked") << QByteArray("/opt/icu/libicuuc.so.4") << QByteArray("72") << false;
  QTest::newRow("other libraries") << QByteArray("libfbintl.so") << QByteArray("72") << false;
  QTest::newRow("no ICU in the process") << QByteArray("libicuuc.so.4") << QByteArray() << false;
}

void tst_FirebirdIcu::otherVersionNames() {
  QFETCH(QByteArray, file);
  QFETCH(QByteArray, loaded);
  QFETCH(bool, answered);
  QCOMPARE(isOtherIcuVersion(file.constData(), loaded), answered);
}

void tst_FirebirdIcu::theLoadedVersionStillLoads() {
  // Qt links the system's ICU, so this process holds it.
  const QByteArray version = loadedIcuVersion();
  QVERIFY(!version.isEmpty());
  void* library = dlopen(("libicuuc.so." + version).constData(), RTLD_NOW);
  QVERIFY(library);
  dlclose(library);
  const int before = icuGuessesAnswered();
  QVERIFY(!dlopen("libicuuc.so.4_19", RTLD_NOW));
  QCOMPARE(icuGuessesAnswered(), before + 1);
}

void tst_FirebirdIcu::theEngineFindsIcuWithoutGuessing() {
  TestProgram p;
  Db& db = p.connect();
  // Upper case of full-width letters goes through the engine's ICU.
  QCOMPARE(db.scalar("SELECT UPPER(CAST(? AS VARCHAR(10) CHARACTER SET UTF8)) FROM RDB$DATABASE",
                     {QStringLiteral("ａｂｃ営業")})
               .toString(),
           QStringLiteral("ＡＢＣ営業"));
  // Its search for ICU met the answers: without them it made some 460 failing loads.
  QVERIFY(icuGuessesAnswered() > 100);
}

QTEST_GUILESS_MAIN(tst_FirebirdIcu)
#include "tst_FirebirdIcu.moc"
