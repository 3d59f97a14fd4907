#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "CalendarFixture.h"
#include "calendar/CalendarScreens.h"
#include "calendar/WeekBlock.h"
#include "calendar/frmReport_M.h"
#include "calendar/frmReport_W.h"
#include "shell/ScreenManagement.h"
#include "shell/frmMain.h"
#include "shell/frmMainMenu.h"

using namespace calfix;

// The calendars in the running program: the normal menu opens on the monthly view after a
// login, its 週報 button opens the weekly view on the department and staff member chosen
// before, and pictures of both as a user sees them.
class tst_CalendarScreens : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void monthlyViewAfterLogin();
  void weeklyViewFromTheMenu();

 private:
  frmMain* login(int tnno);
  QStringList log();
  std::unique_ptr<TestProgram> p;
};

void tst_CalendarScreens::initTestCase() {
  programLook();
  PNX_RegisterCoreForms();
  registerCalendarScreens();
}

void tst_CalendarScreens::init() {
  p = std::make_unique<TestProgram>();
  Db& db = p->connect();
  addRows(db);
  // A fuller week for the pictures: staff members 5 and 30 at work too.
  entry(db, 5, "20261214", 1, "0830", "0900", 3, 17);
  entry(db, 5, "20261214", 2, "0930", "1200", 1, kShodanDone, 2);
  entry(db, 5, "20261215", 1, "1000", "1100", 1, kShodanPlan, 1, "新製品のご案内");
  entry(db, 5, "20261217", 1, "", "", 4, kKyukaDone);
  entry(db, 30, "20261216", 1, "1330", "1500", 2, kKaigiDone);
  entry(db, 30, "20261218", 1, "1000", "1100", 1, kShodanCancel, 2);
  entry(db, 30, "20261219", 1, "1000", "1200", 2, 14);
  entry(db, kTaro, "20261222", 1, "0900", "1000", 1, kShodanPlan, 2);
  entry(db, kTaro, "20261222", 2, "1400", "1600", 1, kShodanPlan, 1, "定例打合せ");
  // The standby picture of the program folder.
  QDir().mkpath(p->path(QStringLiteral("img")));
  QFile::copy(QDir(qEnvironmentVariable("PNX_PROGRAM_DIR")).filePath(QStringLiteral("img/DefultBack.bmp")),
              p->path(QStringLiteral("img/Defult.bmp")));
}

void tst_CalendarScreens::cleanup() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmMain") && w->isVisible()) w->close();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmLogin")) delete w;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  p.reset();
}

frmMain* tst_CalendarScreens::login(int tnno) {
  p->loginAs(tnno);
  PNX_LoadColors(*p->ctx);
  frmMain* frame = PNX_OpenMainFrame(*p->ctx);
  frame->resize(1100, 860);
  QCoreApplication::processEvents();
  return frame;
}

QStringList tst_CalendarScreens::log() {
  QStringList out;
  for (const QString& l : p->logLines()) out << l.mid(9);
  return out;
}

// The frame with a caption bar drawn above its inside, as a window shows it.
static QImage picture(QWidget* w) {
  const QPixmap inside = w->grab();
  QImage img(inside.width(), inside.height() + 28, QImage::Format_RGB32);
  QPainter painter(&img);
  painter.fillRect(QRect(0, 0, img.width(), 28), QColor(50, 82, 135));
  painter.setPen(Qt::white);
  painter.drawText(QRect(10, 0, img.width() - 20, 28), Qt::AlignVCenter, w->windowTitle());
  painter.drawPixmap(0, 28, inside);
  return img;
}

void tst_CalendarScreens::monthlyViewAfterLogin() {
  frmMain* frame = login(kTaro);
  auto* month = qobject_cast<frmReport_M*>(PNX_FindForm(*p->ctx, QStringLiteral("frmReport_M")));
  QVERIFY(month);
  QVERIFY(month->isVisible());
  QVERIFY(month->filled());
  QVERIFY(month->detailVisible());
  QCOMPARE(month->cmbTanto->currentText(), QStringLiteral("営業 太郎"));
  QCOMPARE(month->lvwSchedule[0]->count(), 3);
  // Opened by the menu without its button pattern: no "月報画面表示" line.
  QVERIFY(log().contains(QStringLiteral("月報画面 LOAD")));
  QVERIFY(!log().contains(QStringLiteral("月報画面表示")));
  QVERIFY(picture(frame).save(testOutputPath(QStringLiteral("frmReport_M.png"))));
}

void tst_CalendarScreens::weeklyViewFromTheMenu() {
  // Users may choose any department and staff member.
  p->ctx->referMode = 1;
  frmMain* frame = login(kAdmin);
  auto* month = qobject_cast<frmReport_M*>(PNX_FindForm(*p->ctx, QStringLiteral("frmReport_M")));
  QVERIFY(month);
  // The blank staff entry on the monthly view: the weekly view opens on the whole department.
  PNX_ComboSelect(month->cmbTanto, 0);
  auto* menu = qobject_cast<frmMainMenu*>(PNX_FindForm(*p->ctx, QStringLiteral("frmMainMenu")));
  QVERIFY(menu->cmdWeek->isEnabled());
  QTest::mouseClick(menu->cmdWeek, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* week = qobject_cast<frmReport_W*>(PNX_FindForm(*p->ctx, QStringLiteral("frmReport_W")));
  QVERIFY(week);
  QVERIFY(!PNX_FindForm(*p->ctx, QStringLiteral("frmReport_M")));
  QCOMPARE(week->cmbBumon->currentText(), QStringLiteral("営業部"));
  QCOMPARE(week->cmbTanto->currentIndex(), 0);
  QCOMPARE(week->blocks().size(), 6);
  QVERIFY(week->detailVisible());
  QVERIFY(log().contains(QStringLiteral("週報画面表示")));
  QVERIFY(log().contains(QStringLiteral("月報画面 UNLOAD")));
  QCoreApplication::processEvents();
  QVERIFY(picture(frame).save(testOutputPath(QStringLiteral("frmReport_W.png"))));
  // A staff member chosen on the weekly view carries over to the monthly view.
  PNX_ComboBoxSelect(week->cmbTanto, 5);
  QTest::mouseClick(menu->cmdMonth, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  month = qobject_cast<frmReport_M*>(PNX_FindForm(*p->ctx, QStringLiteral("frmReport_M")));
  QVERIFY(month);
  QCOMPARE(month->cmbTanto->currentText(), QStringLiteral("佐藤 次郎"));
  QCOMPARE(month->lvwSchedule[0]->texts().first(), QStringLiteral("08:30～09:00 移動"));
}

QTEST_MAIN(tst_CalendarScreens)
#include "tst_CalendarScreens.moc"
