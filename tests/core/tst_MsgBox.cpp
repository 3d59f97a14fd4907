#include <QTest>

#include "TestProgram.h"
#include "core/MsgBox.h"
#include "platform/db/DbError.h"

class tst_MsgBox : public QObject {
  Q_OBJECT
 private slots:
  void logsByKindAndLevel_data();
  void logsByKindAndLevel();
  void unexpectedErrorForms();
  void textTooLongGoesOn();
  void multiLineTextIsLoggedAsShown();
};

void tst_MsgBox::logsByKindAndLevel_data() {
  QTest::addColumn<int>("style");
  QTest::addColumn<double>("level");
  QTest::addColumn<bool>("noLog");
  QTest::addColumn<QString>("logged");  // empty: nothing logged
  QTest::addColumn<bool>("ends");
  QTest::newRow("warning at 4") << 48 << 4.0 << false << "警告：本文" << false;
  QTest::newRow("warning at 1") << 48 << 1.0 << false << "" << false;
  QTest::newRow("question 292 at 4") << 292 << 4.0 << false << "" << false;
  QTest::newRow("question 292 at 9") << 292 << 9.0 << false << "その他：本文" << false;
  QTest::newRow("question 36 at 9") << 36 << 9.0 << false << "その他：本文" << false;
  QTest::newRow("query 32 at 3") << 32 << 3.0 << false << "問合せ：本文" << false;
  QTest::newRow("query 32 at 2") << 32 << 2.0 << false << "" << false;
  QTest::newRow("information at 4") << 64 << 4.0 << false << "情報：本文" << false;
  QTest::newRow("information at 3") << 64 << 3.0 << false << "" << false;
  QTest::newRow("critical at 4 ends") << 16 << 4.0 << false << "エラー：本文" << true;
  QTest::newRow("critical at 1 ends") << 16 << 1.0 << false << "エラー：本文" << true;
  QTest::newRow("critical at 0") << 16 << 0.0 << false << "" << false;
  QTest::newRow("critical not logged") << 16 << 4.0 << true << "" << false;
  QTest::newRow("start-up failure 20 at 9") << 20 << 9.0 << false << "その他：本文" << false;
  QTest::newRow("start-up failure 20 at 4") << 20 << 4.0 << false << "" << false;
}

void tst_MsgBox::logsByKindAndLevel() {
  QFETCH(int, style);
  QFETCH(double, level);
  QFETCH(bool, noLog);
  QFETCH(QString, logged);
  QFETCH(bool, ends);
  TestProgram p(false);
  p.ctx->ini.logLevel = level;
  p.presenter.expect(QStringLiteral("本文"), 6);
  QCOMPARE(PNX_MsgBox(*p.ctx, QStringLiteral("本文"), style, QStringLiteral("題"), noLog), 6);
  QCOMPARE(p.presenter.shown.size(), 1);
  QCOMPARE(p.presenter.shown[0].style, style);
  QCOMPARE(p.presenter.shown[0].title, QStringLiteral("題"));
  const QStringList lines = p.logLines();
  if (logged.isEmpty()) {
    QVERIFY(lines.isEmpty());
  } else {
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0], QStringLiteral("10:00:00 ") + logged);
  }
  QCOMPARE(p.run.endedAbruptly, ends);
}

void tst_MsgBox::unexpectedErrorForms() {
  QCOMPARE(PNX_UnexpectedText(QStringLiteral("PNX_SQLServercConnect"), QStringLiteral("I/O error")),
           QStringLiteral("予期しないエラーが発生しました。(PNX_SQLServercConnect)\r\nエラー=I/O error"));
  QCOMPARE(PNX_UnexpectedText(QStringLiteral("frmLogin_InputCheck"), QStringLiteral("x"), true),
           QStringLiteral("予期しないエラーが発生しました。(frmLogin_InputCheck)"));
  // An error that quotes a megabyte of input is cut short, never inside a character.
  const QString huge = QString(500, u'e') + QStringLiteral("😀") + QString(1000000, u'e');
  QCOMPARE(PNX_UnexpectedText(QStringLiteral("X"), huge),
           QStringLiteral("予期しないエラーが発生しました。(X)\r\nエラー=") + QString(500, u'e') + QStringLiteral("…"));
  QCOMPARE(PNX_EchoText(QString(299, u'e') + QStringLiteral("😀")), QString(299, u'e') + QStringLiteral("…"));
  TestProgram p(false);
  p.presenter.expect(QStringLiteral("(PNX_X)"));
  PNX_UnexpectedError(*p.ctx, QStringLiteral("PNX_X"), std::runtime_error("壊れた"));
  QCOMPARE(p.presenter.shown[0].style, 16);
  QCOMPARE(p.presenter.shown[0].title, QStringLiteral("エラー"));
  QVERIFY(p.run.endedAbruptly);
}

// A text longer than its column that reached the database is bad input, not a fault: a
// warning naming the lengths, and the run goes on.
void tst_MsgBox::textTooLongGoesOn() {
  TestProgram p(false);
  p.presenter.expect(QStringLiteral("入力された文字が長すぎるため、保存できませんでした（50文字までの欄に60文字）。(frmAKEdit.cmdUpdate_Click)"));
  PNX_UnexpectedError(*p.ctx, QStringLiteral("frmAKEdit.cmdUpdate_Click"),
                      DbError(QStringLiteral("arithmetic exception, numeric overflow, or string truncation\nstring right "
                                             "truncation\nexpected length 50, actual 60")));
  QCOMPARE(p.presenter.shown[0].style, 48);
  QVERIFY(!p.run.endedAbruptly);
}

void tst_MsgBox::multiLineTextIsLoggedAsShown() {
  TestProgram p(false);
  p.presenter.expect(QStringLiteral("一行目"));
  PNX_MsgBox(*p.ctx, QStringLiteral("一行目\r\n二行目"), 48, QStringLiteral("警告"));
  QFile f(p.todaysLog());
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("10:00:00 警告：一行目\r\n二行目\r\n"));
}

QTEST_MAIN(tst_MsgBox)
#include "tst_MsgBox.moc"
