// The daily screens opened and closed many times, as a user does all day, on the real
// start-up, login and main frame: once warmed up, neither a screen with its editor or preview,
// nor a whole round, nor a login up to ﾛｸﾞｵﾌ leaves objects or heap behind.

#include <QApplication>
#include <QFont>
#include <QTest>
#include <QThreadPool>

#include "HeapInUse.h"
#include "LiveObjects.h"
#include "ScreenRound.h"
#include "TestProgram.h"

namespace {

// The first times fill what a run keeps once and for all (font and style caches, the form
// registry, the prepared statements); after them every time must cost nothing.
constexpr int kWarmUp = 5;
constexpr int kTimes = 5;
// Qt's own bounded caches still settle by a few hundred bytes a time; a picture left in the
// pixmap cache by one date box is about 1.5 KB.
constexpr qint64 kBytesPerTime = 1024;

QMap<QString, int> settled(const LiveObjects& live) {
  // What the closes hand to the event loop (deleteLater) is gone before the count.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return live.byClass();
}

}  // namespace

class tst_ScreenRounds : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void roundsLeaveNothing_data();
  void roundsLeaveNothing();
};

void tst_ScreenRounds::initTestCase() {
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
  // Qt scales pictures on the threads of this pool, which it starts as it likes and keeps for
  // a while: one thread, started during the warm-up, keeps their memory out of the counts.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
}

void tst_ScreenRounds::roundsLeaveNothing_data() {
  QTest::addColumn<int>("step");  // a ScreenRound::Step, -1 the whole round, -2 a login to ﾛｸﾞｵﾌ
  QTest::addColumn<bool>("modal");  // every dialog in a modal loop of its own, as the program runs it
  QTest::newRow("月報") << int(ScreenRound::Month) << false;
  QTest::newRow("週報 and its week moves") << int(ScreenRound::Week) << false;
  QTest::newRow("週報's entry editor") << int(ScreenRound::EntryEditor) << false;
  QTest::newRow("週報's print preview") << int(ScreenRound::Preview) << false;
  QTest::newRow("日報") << int(ScreenRound::Day) << false;
  QTest::newRow("顧客 and its editor") << int(ScreenRound::Customer) << false;
  QTest::newRow("案件 and its editor") << int(ScreenRound::Deal) << false;
  QTest::newRow("the whole round") << -1 << false;
  QTest::newRow("the whole round, modal dialogs") << -1 << true;
  QTest::newRow("login to ﾛｸﾞｵﾌ") << -2 << false;
}

void tst_ScreenRounds::roundsLeaveNothing() {
  QFETCH(int, step);
  QFETCH(bool, modal);
  TestProgram p;
  p.dialogs.execModally(modal);
  LiveObjects live;
  ScreenRound r(p);
  QString fault = r.logIn();
  QVERIFY2(fault.isEmpty(), qPrintable(fault));
  // A screen alone is opened, worked and closed with 閉じる; the whole round opens each screen
  // in turn, the next closing the last.
  const auto once = [&]() -> QString {
    if (step == -1) return r.run();
    if (step == -2) {
      if (QString f = r.run(); !f.isEmpty()) return f;
      if (QString f = r.logOff(); !f.isEmpty()) return f;
      return r.logIn();
    }
    if (QString f = r.runStep(ScreenRound::Step(step)); !f.isEmpty()) return f;
    return r.closeScreens();
  };
  for (int i = 0; i < kWarmUp; ++i) {
    fault = once();
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
  }
  const QMap<QString, int> before = settled(live);
  const qint64 heapBefore = heapInUse();
  for (int i = 0; i < kTimes; ++i) {
    fault = once();
    QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("time %1: %2").arg(i + 1).arg(fault)));
  }
  const QStringList grown = LiveObjects::growth(before, settled(live));
  QVERIFY2(grown.isEmpty(), qPrintable(QStringLiteral("left behind after %1 times:\n").arg(kTimes) + grown.join(u'\n')));
  const qint64 heapGrowth = heapInUse() - heapBefore;
  QVERIFY2(heapGrowth < kTimes * kBytesPerTime,
           qPrintable(QStringLiteral("the heap grew by %1 bytes in %2 times").arg(heapGrowth).arg(kTimes)));
  QCOMPARE(r.logOff(), QString());
  r.end();
  QVERIFY2(p.presenter.unexpected.isEmpty(), qPrintable(p.presenter.unexpected.join(u'\n')));
}

QTEST_MAIN(tst_ScreenRounds)
#include "tst_ScreenRounds.moc"
