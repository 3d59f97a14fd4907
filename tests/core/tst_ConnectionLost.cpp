// The connection to the database lost under a running program: an administrator ends the
// attachment (DELETE FROM MON$ATTACHMENTS from another connection) or shuts the database down
// (gfix). The next statement's error is known as a lost connection, and the unexpected-error
// handler says so in Japanese (nothing saved, the program ends) and ends the run.

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include "TestProgram.h"
#include "core/MsgBox.h"
#include "platform/db/Db.h"
#include "platform/db/DbConnectionLost.h"

class tst_ConnectionLost : public QObject {
  Q_OBJECT
 private slots:
  void knownByText_data();
  void knownByText();
  void handlerSaysSoAndEnds();
  void lostOnTheServer_data();
  void lostOnTheServer();
};

void tst_ConnectionLost::knownByText_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("lost");
  QTest::newRow("attachment shut") << "connection shutdown" << true;
  QTest::newRow("write failed") << "Error writing data to the connection." << true;
  QTest::newRow("read failed") << "Error reading data from the connection." << true;
  QTest::newRow("network") << "Unable to complete network request to host \"db1\"." << true;
  QTest::newRow("database shut") << "database /var/tmp/x.fdb shutdown" << true;
  QTest::newRow("lock conflict") << "lock conflict on no wait transaction" << false;
  QTest::newRow("duplicate key") << "violation of PRIMARY or UNIQUE KEY constraint \"PK_M_BM\" on table \"M_BM\"" << false;
  QTest::newRow("too long") << "arithmetic exception, numeric overflow, or string truncation" << false;
}

void tst_ConnectionLost::knownByText() {
  QFETCH(QString, message);
  QFETCH(bool, lost);
  QCOMPARE(DbConnectionLost::isLostText(message), lost);
  // Only a statement on an open connection finds it lost: an error of the same words when the
  // connection is opened is none.
  QVERIFY(!DbConnectionLost::isLost(DbError(message, QString(), -902)));
}

// The message replaces the unexpected error's "connection shutdown", is logged with the
// error's own text, and the run ends even where the log level leaves errors out of the log.
void tst_ConnectionLost::handlerSaysSoAndEnds() {
  for (const double level : {4.0, 0.0}) {
    TestProgram p(false);
    p.ctx->ini.logLevel = level;
    p.presenter.expect(QStringLiteral("データベースとの接続が切断されました。"));
    PNX_UnexpectedError(*p.ctx, QStringLiteral("frmBMList_GetData"),
                        DbConnectionLost(DbError(QStringLiteral("connection shutdown"), QStringLiteral("SELECT 1"), -902),
                                         335544856));
    QCOMPARE(p.presenter.shown.size(), 1);
    QCOMPARE(p.presenter.shown[0].text, QStringLiteral("データベースとの接続が切断されました。\r\n"
                                                       "画面で作業中の内容は保存されていません。\r\n"
                                                       "プログラムを終了します。(frmBMList_GetData)"));
    QCOMPARE(p.presenter.shown[0].style, 16);
    QVERIFY(!p.presenter.shown[0].text.contains(QStringLiteral("予期しないエラー")));
    QVERIFY(p.run.endedAbruptly);
    const QStringList lines = p.logLines();
    if (level > 0) {
      // Logged as shown, one line of the log for each of the message's lines.
      const QString logged = lines.join(QStringLiteral("\r\n"));
      QVERIFY2(logged.startsWith(QStringLiteral("10:00:00 エラー：データベースとの接続が切断されました。\r\n")) &&
                   logged.endsWith(QStringLiteral("(frmBMList_GetData) エラー=connection shutdown")),
               qPrintable(logged));
    } else {
      QVERIFY(lines.isEmpty());
    }
  }
}

void tst_ConnectionLost::lostOnTheServer_data() {
  QTest::addColumn<bool>("shutDown");
  QTest::newRow("attachment deleted") << false;
  QTest::newRow("database shut down") << true;
}

void tst_ConnectionLost::lostOnTheServer() {
  QFETCH(bool, shutDown);
  if (!TestProgram::serverAvailable()) QSKIP("no Firebird server (PNX_TEST_SERVER)");
  TestProgram p(true, TestProgram::Mode::Server);
  Db& db = p.connect();
  p.loginAs(1);
  const DbConfig& cfg = p.ctx->ini.database;
  const auto gfix = [&cfg](const QStringList& args) {
    return QProcess::execute(QStringLiteral("gfix"), QStringList{QStringLiteral("-user"), cfg.user, QStringLiteral("-password"),
                                                                 cfg.password} +
                                                         args + QStringList{cfg.connectName()});
  };
  if (shutDown) {
    QCOMPARE(gfix({QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"), QStringLiteral("0")}), 0);
  } else {
    const QVariant me = db.scalar(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
    std::unique_ptr<Db> admin = p.otherConnection();
    QCOMPARE(admin->execute(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?"), {me}), 1);
  }
  // The database comes back for the next test and for the drop at the end.
  const auto online = qScopeGuard([&] {
    if (shutDown) gfix({QStringLiteral("-online")});
  });

  bool thrown = false;
  try {
    Transaction t(db);
    db.execute(QStringLiteral("UPDATE M_BM SET BMNAME = BMNAME WHERE BMNO = 1"));
    t.commit();
  } catch (const DbError& e) {
    thrown = true;
    // Known by the attachment's own status, not only by the words of the message.
    const auto* lost = dynamic_cast<const DbConnectionLost*>(&e);
    QVERIFY2(lost, qPrintable(e.message()));
    QVERIFY2(DbConnectionLost::isLostStatus(lost->status()), qPrintable(QString::number(lost->status())));
    p.presenter.expect(QStringLiteral("データベースとの接続が切断されました。"));
    PNX_UnexpectedError(*p.ctx, QStringLiteral("frmBMEdit_SetData_Update"), e);
  }
  QVERIFY(thrown);
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.last().text, QStringLiteral("データベースとの接続が切断されました。\r\n"
                                                        "画面で作業中の内容は保存されていません。\r\n"
                                                        "プログラムを終了します。(frmBMEdit_SetData_Update)"));
  QVERIFY(p.run.endedAbruptly);
  QCOMPARE(p.presenter.unexpected, QStringList());
}

QTEST_MAIN(tst_ConnectionLost)
#include "tst_ConnectionLost.moc"
