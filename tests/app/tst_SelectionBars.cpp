// The selection bar of every working screen, opened from its menu in the main frame at the
// sizes offices use, in both reference modes: nothing in it overlaps or stands cut, and the
// statistics screen keeps its place when its chart hides. The pictures are kept in
// test-output/bars for a person to look at.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "TestProgram.h"
#include "analysis/AnalysisScreens.h"
#include "analysis/frmAZCircle.h"
#include "calendar/CalendarScreens.h"
#include "core/Colors.h"
#include "customers_deals/CustomersDealsScreens.h"
#include "platform/db/Db.h"
#include "platform/grid/SpreadGrid.h"
#include "progress/ProgressScreens.h"
#include "schedule/ScheduleScreens.h"
#include "shell/DateBox.h"
#include "shell/ScreenManagement.h"
#include "shell/SelectionBar.h"
#include "shell/frmMain.h"

namespace {

struct ScreenOfMenu {
  const char* menuButton;  // on the normal menu, or on the analysis menu
  const char* form;
  bool analysis;
};

const ScreenOfMenu kScreens[] = {
    {"cmdMonth", "frmReport_M", false}, {"cmdWeek", "frmReport_W", false},     {"cmdDay", "frmReport_D", false},
    {"cmdCustomer", "frmCSList", false}, {"cmdAnken", "frmAKList", false},      {"cmdPlan", "frmAZPlan", true},
    {"cmdProgress", "frmAZProgress", true}, {"cmdGraph", "frmAZCircle", true}, {"cmdList", "frmAZList", true},
};

// Two departments with staff, customers, a deal and a few days of entries, so that the lists
// and the statistics have something to show.
void seed(Db& db) {
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (2, 1, '第二営業部', 0)");
  const std::pair<int, const char*> staff[] = {{2, "営業 太郎"}, {3, "長谷川 真由美"}, {4, "佐藤 次郎"}};
  for (const auto& [tnno, name] : staff)
    db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) VALUES (?, ?, 1, ?, NULL, 1, 0)",
               {tnno, QString::fromUtf8(name), QStringLiteral("U%1").arg(tnno)});
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, CSNAMER, TNNO, RANK, DEL_FLG) VALUES (1, '株式会社エービーシー', 'ABC商事', 2, 1, 0)");
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, JCYM, URYM, KAKUDO, DEL_FLG) "
             "VALUES (1, '基幹システム更新', 2, 1, '202612', '202701', 4, 0)");
  const char* days[] = {"20261207", "20261209", "20261214"};
  for (const char* day : days) {
    db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DVCTNO, DVNO, CSNO, AKNO) "
               "VALUES (2, ?, 1, '0900', '1030', 1, 2, 1, 1)",
               {QString::fromLatin1(day)});
    db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DVCTNO, DVNO) "
               "VALUES (2, ?, 2, '1300', '1500', 2, 11)",
               {QString::fromLatin1(day)});
  }
}

// Lets the event loop run until the condition holds.
bool settle(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 30000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (done()) {
      QCoreApplication::processEvents();
      return true;
    }
  }
  return false;
}

// The first fault of a bar: two of its parts overlap, or a part is cut (narrower than it
// needs, or outside the bar). A cover box lies exactly over its list by design.
QString barFault(const SelectionBar* bar) {
  QList<QWidget*> parts;
  for (QWidget* w : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisible()) parts << w;
  const auto covers = [](const QWidget* a, const QWidget* b) {
    return a->objectName().startsWith(u"txt") && b->objectName() == QStringLiteral("cmb") + a->objectName().mid(3) &&
           a->geometry() == b->geometry();
  };
  for (int i = 0; i < parts.size(); ++i) {
    const QWidget* a = parts[i];
    if (!bar->rect().contains(a->geometry())) return a->objectName() + QStringLiteral(" stands outside the bar");
    if (a->width() < a->minimumSizeHint().width()) return a->objectName() + QStringLiteral(" is cut");
    if (const auto* l = qobject_cast<const QLabel*>(a); l && l->width() < l->sizeHint().width())
      return l->text() + QStringLiteral(" is cut");
    for (int j = i + 1; j < parts.size(); ++j) {
      const QWidget* b = parts[j];
      if (covers(a, b) || covers(b, a)) continue;
      if (a->geometry().intersects(b->geometry())) return a->objectName() + QStringLiteral(" overlaps ") + b->objectName();
    }
  }
  return {};
}

}  // namespace

class tst_SelectionBars : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanup() { closeFrame(); }
  void barsShowWhole_data();
  void barsShowWhole();
  void statisticsKeepsItsPlace_data();
  void statisticsKeepsItsPlace();

 private:
  void openFrame(int referMode, const QSize& size, int login);
  QWidget* openScreen(const ScreenOfMenu& screen);
  void closeFrame();

  std::unique_ptr<TestProgram> m_p;
  QPointer<frmMain> m_frame;
};

void tst_SelectionBars::initTestCase() {
  // As the program starts: its style and font decide every size in the bar.
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
  registerScheduleScreens();
  registerCalendarScreens();
  registerAnalysisScreens();
  registerCustomersDealsScreens();
  registerProgressScreens();
  QDir().mkpath(testOutputPath(QStringLiteral("bars")));
}

void tst_SelectionBars::openFrame(int referMode, const QSize& size, int login) {
  m_p = std::make_unique<TestProgram>();
  m_p->presenter.allowAny();
  seed(m_p->connect());
  m_p->ctx->referMode = referMode;
  m_p->loginAs(login);
  PNX_LoadColors(*m_p->ctx);
  m_frame = PNX_OpenMainFrame(*m_p->ctx);
  m_frame->setFixedSize(size);
  m_frame->show();
  QVERIFY(settle([&] {
    QWidget* w = PNX_FindForm(*m_p->ctx, QStringLiteral("frmReport_M"));
    return w && w->isVisible();
  }));
}

QWidget* tst_SelectionBars::openScreen(const ScreenOfMenu& screen) {
  RunContext& ctx = *m_p->ctx;
  const QString menuName = screen.analysis ? QStringLiteral("frmAnalyzeMenu") : QStringLiteral("frmMainMenu");
  QWidget* menu = PNX_FindForm(ctx, menuName);
  if (!menu || !menu->isVisible()) {
    QWidget* normal = PNX_FindForm(ctx, QStringLiteral("frmMainMenu"));
    if (auto* b = normal ? normal->findChild<QAbstractButton*>(QStringLiteral("cmdMenu_Analyze")) : nullptr) b->click();
    settle([&] {
      menu = PNX_FindForm(ctx, menuName);
      return menu && menu->isVisible();
    });
  }
  auto* button = menu ? menu->findChild<QAbstractButton*>(QLatin1String(screen.menuButton)) : nullptr;
  if (!button) return nullptr;
  button->click();
  QWidget* form = nullptr;
  settle([&] {
    form = PNX_FindForm(ctx, QLatin1String(screen.form));
    return form && form->isVisible() && form->findChild<SelectionBar*>();
  });
  return form;
}

void tst_SelectionBars::closeFrame() {
  // The frame deletes itself once closed.
  if (m_frame) m_frame->close();
  settle([this] { return m_frame.isNull(); });
  m_p.reset();
}

void tst_SelectionBars::barsShowWhole_data() {
  QTest::addColumn<int>("referMode");
  QTest::addColumn<QString>("display");
  QTest::addColumn<QSize>("size");  // of the frame on that screen: 1260 x 800 at most
  for (int mode : {0, 1}) {
    QTest::addRow("mode %d, screen 1280x800", mode) << mode << "1280x800" << QSize(1260, 720);
    QTest::addRow("mode %d, screen 1600x1000", mode) << mode << "1600x1000" << QSize(1260, 800);
  }
}

void tst_SelectionBars::barsShowWhole() {
  QFETCH(int, referMode);
  QFETCH(QString, display);
  QFETCH(QSize, size);
  // The one with the longest name, which the cover boxes of mode 0 show.
  openFrame(referMode, size, 3);
  for (const ScreenOfMenu& screen : kScreens) {
    QWidget* form = openScreen(screen);
    QVERIFY2(form, screen.form);
    const auto* bar = form->findChild<SelectionBar*>();
    QVERIFY2(bar, screen.form);
    m_frame->grab().save(testOutputPath(
        QStringLiteral("bars/%1-mode%2-%3.png").arg(QLatin1String(screen.form)).arg(referMode).arg(display)));
    const QString fault = barFault(bar);
    QVERIFY2(fault.isEmpty(), qPrintable(QLatin1String(screen.form) + QStringLiteral(": ") + fault));
    // The restricted mode covers the lists with the read-only boxes, which show the names.
    if (auto* cover = bar->findChild<QLineEdit*>(QStringLiteral("txtTanto")))
      QCOMPARE(cover->isVisible(), referMode == 0);
  }
}

void tst_SelectionBars::statisticsKeepsItsPlace_data() {
  QTest::addColumn<int>("referMode");
  QTest::newRow("mode 0") << 0;
  QTest::newRow("mode 1") << 1;
}

// The chart hides when a condition changes; 検索, the grid and the buttons stay where they are.
void tst_SelectionBars::statisticsKeepsItsPlace() {
  QFETCH(int, referMode);
  openFrame(referMode, QSize(1260, 720), 2);  // the staff member with entries
  auto* w = qobject_cast<frmAZCircle*>(openScreen({"cmdGraph", "frmAZCircle", true}));
  QVERIFY(w);
  w->dtpFrom->setDate(QDate(2026, 12, 1));
  QTest::mouseClick(w->cmdSearch, Qt::LeftButton);
  QTRY_VERIFY(w->chartShown());
  const auto places = [w] {
    QList<QRect> r;
    for (QWidget* part : {static_cast<QWidget*>(w->cmdSearch), static_cast<QWidget*>(w->spdList),
                          static_cast<QWidget*>(w->cmdPrint), static_cast<QWidget*>(w->chkNotZero)})
      r << QRect(part->mapTo(w, QPoint(0, 0)), part->size());
    return r;
  };
  const QList<QRect> shown = places();
  m_frame->grab().save(testOutputPath(QStringLiteral("bars/frmAZCircle-chart-mode%1.png").arg(referMode)));
  w->dtpTo->setFocus();
  w->dtpTo->lineEdit()->selectAll();
  QTest::keyClicks(w->dtpTo, "2026/12/13");
  QTest::keyClick(w->dtpTo, Qt::Key_Tab);
  QTRY_VERIFY(!w->chartShown());
  settle([] { return true; });
  m_frame->grab().save(testOutputPath(QStringLiteral("bars/frmAZCircle-nochart-mode%1.png").arg(referMode)));
  QCOMPARE(places(), shown);
}

QTEST_MAIN(tst_SelectionBars)
#include "tst_SelectionBars.moc"
