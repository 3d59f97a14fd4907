#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include "GridColours.h"
#include "ScreenFixture.h"
#include "core/Colors.h"
#include "customers_deals/CustomersDealsPickers.h"
#include "customers_deals/CustomersDealsScreens.h"
#include "shell/FormRegistry.h"
#include "shell/ScreenManagement.h"
#include "shell/frmMain.h"
#include "shell/frmMainMenu.h"

using namespace csfix;
using namespace gridcolours;

namespace {

const QColor kGrid01(255, 255, 255), kGrid02(234, 243, 255), kLock(240, 240, 240);  // the default colours
const QColor kNewOdd(255, 250, 205), kNewEven(220, 255, 220);

// A main frame opened by the login user, with the normal menu.
struct Frame {
  TestProgram p;
  frmMainMenu* menu = nullptr;
  explicit Frame(int referMode) {
    addRows(p.connect());
    p.loginAs(kTaro);
    settings(p, referMode);
    PNX_LoadColors(*p.ctx);
    PNX_RegisterCoreForms();
    registerCustomersDealsScreens();
    PNX_OpenMainFrame(*p.ctx);
    menu = qobject_cast<frmMainMenu*>(PNX_FindForm(*p.ctx, QStringLiteral("frmMainMenu")));
  }
  ~Frame() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("frmMain") && w->isVisible()) w->close();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("frmLogin")) delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(p.presenter.pending(), 0);
    QCOMPARE(p.dialogs.pending(), 0);
    QVERIFY(p.presenter.unexpected.isEmpty());
  }
};

// The pickers opened for the login user's department and staff member.
EntryPickRequest ownRequest() {
  EntryPickRequest r;
  r.bumonNo = 1;
  r.tantoNo = kTaro;
  return r;
}

// Opens the screen or picker as the user does and hands its grid to `look` while it is on view.
void onScreen(Frame& f, const QString& screen, const std::function<void(QWidget&, SpreadGrid&)>& look) {
  auto onDialog = [&](QDialog& d) {
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    look(d, *d.findChild<SpreadGrid*>(QStringLiteral("spdList")));
  };
  if (screen == QLatin1String("frmCSView")) {
    f.p.dialogs.expectDialog(onDialog);
    PNX_PickCustomer(*f.p.ctx, nullptr, ownRequest());
  } else if (screen == QLatin1String("frmAKView")) {
    f.p.dialogs.expectDialog(onDialog);
    PNX_PickDeal(*f.p.ctx, nullptr, ownRequest());
  } else {
    QWidget* w = PNX_FindForm(*f.p.ctx, screen);
    if (!w) {
      QTest::mouseClick(screen == QLatin1String("frmCSList") ? f.menu->cmdCustomer : f.menu->cmdAnken, Qt::LeftButton);
      w = PNX_FindForm(*f.p.ctx, screen);
    }
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    look(*w->window(), *w->findChild<SpreadGrid*>(QStringLiteral("spdList")));
  }
}

}  // namespace

// The customer list and the customer and deal pickers are lists: their rows alternate in the
// colour table's GRID01 and GRID02 in every column, and a change made in 色設定 shows on them
// (at once on the open list, at the next opening of a picker). The deal list, where cells are
// typed into, keeps LOCK on the columns it refuses.
class tst_CustomersDealsColours : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { programLook(); }
  void rowsAlternateInTheListColours_data();
  void rowsAlternateInTheListColours();
};

void tst_CustomersDealsColours::rowsAlternateInTheListColours_data() {
  QTest::addColumn<QString>("screen");
  QTest::addColumn<int>("referMode");
  QTest::addColumn<int>("typedCol");   // a column of plain rows
  QTest::addColumn<int>("lockedCol");  // a locked column of the layout
  QTest::addColumn<bool>("lockShown");
  for (int mode : {1, 0}) {
    const QByteArray m = " REFER^MODE " + QByteArray::number(mode);
    QTest::newRow("customer list" + m) << "frmCSList" << mode << 3 << 1 << false;
    QTest::newRow("customer picker" + m) << "frmCSView" << mode << 1 << 3 << false;
    QTest::newRow("deal picker" + m) << "frmAKView" << mode << 1 << 4 << false;
    QTest::newRow("deal list" + m) << "frmAKList" << mode << 2 << 4 << true;
  }
}

void tst_CustomersDealsColours::rowsAlternateInTheListColours() {
  QFETCH(QString, screen);
  QFETCH(int, referMode);
  QFETCH(int, typedCol);
  QFETCH(int, lockedCol);
  QFETCH(bool, lockShown);
  Frame f(referMode);
  QVERIFY(f.menu);
  auto expect = [&](const QColor& odd, const QColor& even, const QString& picture) {
    onScreen(f, screen, [&](QWidget& window, SpreadGrid& grid) {
      QVERIFY2(grid.maxRows() >= 3, qPrintable(screen));
      QVERIFY(grid.isLocked(lockedCol, 1));
      const QString rows = QStringList{odd.name(), even.name(), odd.name()}.join(u'|');
      QCOMPARE(columnColours(grid, typedCol, 3), rows);
      const QString lock = QStringList(3, kLock.name()).join(u'|');
      QCOMPARE(columnColours(grid, lockedCol, 3), lockShown ? lock : rows);
      QVERIFY(window.grab().save(
          testOutputPath(QStringLiteral("colours_%1_mode%2_%3.png").arg(screen).arg(referMode).arg(picture))));
    });
  };
  expect(kGrid01, kGrid02, QStringLiteral("default"));
  changeRowColours(f.p, *f.menu, kNewOdd, kNewEven);
  expect(kNewOdd, kNewEven, QStringLiteral("changed"));
}

QTEST_MAIN(tst_CustomersDealsColours)
#include "tst_CustomersDealsColours.moc"
