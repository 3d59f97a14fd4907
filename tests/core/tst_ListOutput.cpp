/*
 * Tests the check run before a list is output and the mark conversions used in list cells. For the
 * check, each data row builds a grid with a given number of rows and may add a lock row (EXTNNO,
 * WRTNNO, DISPNO) to T_HAITA. It tells the presenter which message to expect and how to answer,
 * then compares the return value with goOn. It then checks that exactly one message, or none, was
 * shown. An empty grid is refused outright; a lock on the checked screen asks the user before
 * going on.
 */
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "TestProgram.h"
#include "core/Exclusive.h"
#include "shell/ListOutput.h"

class tst_ListOutput : public QObject {
  Q_OBJECT
 private slots:
  void outputCheck_data();
  void outputCheck();
  void flagTexts();
};

void tst_ListOutput::outputCheck_data() {
  QTest::addColumn<int>("rows");
  QTest::addColumn<QList<int>>("lock");  // EXTNNO, WRTNNO, DISPNO; empty for none
  QTest::addColumn<int>("dispno");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("goOn");

  const QString empty = "出力するデータを表示してください。";
  const QString busy = "他の人がデータを更新中です。";
  QTest::newRow("empty grid, no lock") << 0 << QList<int>{} << 3 << empty << 0 << false;
  // A lock on screen 3 exists here, yet only the empty-grid warning appears: the emptiness check
  // comes first and stops the call.
  QTest::newRow("empty grid refused before the lock question") << 0 << QList<int>{2, 0, 3} << 3 << empty << 0 << false;
  QTest::newRow("no lock") << 4 << QList<int>{} << 3 << QString() << 0 << true;
  // The lock is on screen 4 while screen 3 is checked, so nothing is asked and the check passes.
  QTest::newRow("lock of another screen") << 4 << QList<int>{2, 0, 4} << 3 << QString() << 0 << true;
  QTest::newRow("locked by another, Enter stops") << 4 << QList<int>{2, 0, 3} << 3 << busy << 0 << false;
  QTest::newRow("locked by another, Yes goes on") << 4 << QList<int>{2, 0, 3} << 3 << busy << 6 << true;
  // EXTNNO 1 is the logged-in user, yet that user's own lock still raises the question; answering
  // 7 makes the check return false.
  QTest::newRow("own lock counts too") << 1 << QList<int>{1, 2, 31} << 31 << busy << 7 << false;
  // With DispNo::None as the screen, even an existing lock on screen 200 asks nothing.
  QTest::newRow("analysis list passes screen 0") << 2 << QList<int>{2, -1, 200} << DispNo::None << QString() << 0
                                                 << true;
}

void tst_ListOutput::outputCheck() {
  QFETCH(int, rows);
  QFETCH(QList<int>, lock);
  QFETCH(int, dispno);
  QFETCH(QString, message);
  QFETCH(int, answer);
  QFETCH(bool, goOn);

  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  db.execute("INSERT INTO M_TN(TNNO,TNNAME,BMNO,USERID) VALUES(2,'佐藤',1,'SATO')");
  if (!lock.isEmpty()) {
    auto other = p.otherConnection();
    // The lock is written through a second connection, so the context's own connection sees it as
    // a committed row, as it would see another user's lock.
    other->execute("INSERT INTO T_HAITA(EXTNNO,WRTNNO,DISPNO) VALUES(?,?,?)", {lock[0], lock[1], lock[2]});
  }
  QStandardItemModel model(rows, 3);
  QTableView grid;
  grid.setModel(&model);

  // When no message is expected, nothing is scripted, so any message shown would break the count
  // check below.
  if (!message.isEmpty()) p.presenter.expect(message, answer);
  QCOMPARE(PNX_OutputCheck(*p.ctx, grid, dispno), goOn);
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.size(), message.isEmpty() ? 0 : 1);
  if (message.startsWith("他の人")) {
    const auto& shown = p.presenter.shown.first();
    QCOMPARE(shown.text, QString("他の人がデータを更新中です。\r\n最新データが出力されない可能性があります。\r\nよろしいですか？"));
    QCOMPARE(shown.style, 292);
    QCOMPARE(shown.title, QString("質問"));
  } else if (!message.isEmpty()) {
    QCOMPARE(p.presenter.shown.first().style, 48);
    QCOMPARE(p.presenter.shown.first().title, QString("警告"));
  }
}

void tst_ListOutput::flagTexts() {
  QCOMPARE(PNX_BoolToCross(true), QString("×"));
  QCOMPARE(PNX_BoolToCross(false), QString());
  QCOMPARE(PNX_BoolToCircle(true), QString("○"));
  QCOMPARE(PNX_BoolToCircle(false), QString());
  QCOMPARE(PNX_CrossToFlag("×"), QString("1"));
  QCOMPARE(PNX_CrossToFlag("○"), QString("0"));
  QCOMPARE(PNX_CrossToFlag(""), QString("0"));
  QCOMPARE(PNX_CrossToFlag("x"), QString("0"));  // a plain letter is not the mark
  QCOMPARE(PNX_CircleToFlag("○"), QString("1"));
  QCOMPARE(PNX_CircleToFlag("×"), QString("0"));
  QCOMPARE(PNX_CircleToFlag(""), QString("0"));
}

QTEST_MAIN(tst_ListOutput)
#include "tst_ListOutput.moc"
