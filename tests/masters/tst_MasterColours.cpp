/*
 * Opens each master list screen through the management menu and checks the cell colours of its
 * first three rows, before and after a colour change. init builds a fresh organisation and adds
 * enough rows that every list has three or more to check. Each data row names the screen, the menu
 * button or pop-up action that opens it, and whether the menu repaints it after a change. The test
 * checks the defaults, calls changeRowColours, then checks for the new colours, closing and
 * reopening first when the screen is not repainted. cleanup tears the windows down and requires
 * that no scripted message or dialog is left unanswered.
 */
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "GridColours.h"
#include "ManageMenuFixture.h"
#include "MasterFixture.h"
#include "masters/MasterScreens.h"

using namespace mfix;
using namespace gridcolours;

namespace {

// The first check compares against kGrid01/kGrid02, so a change to the program's default colours
// must be made here too; kNewOdd/kNewEven are what changeRowColours sets.
const QColor kGrid01(255, 255, 255), kGrid02(234, 243, 255);  // the default colours
const QColor kNewOdd(255, 250, 205), kNewEven(220, 255, 220);

// Three live rows at least in every list.
void addListRows(Db& db) {
  office(db, 4, "名古屋", 4);
  department(db, 7, kHonsha, "開発部");
  // Staff numbers 2 and 3 are added to department 1, with distinct user IDs and no password.
  for (int tnno : {2, 3})
    db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) VALUES (?, ?, 1, ?, NULL, 0, 0)",
               {tnno, QStringLiteral("営業 %1郎").arg(tnno), QStringLiteral("USER%1").arg(tnno)});
  // Holidays and templates get three rows each from these inserts alone, so those lists reach the
  // three rows that expect needs.
  const struct { int no; const char* ymd; const char* name; } holidays[] = {
      {1, "20260101", "元日"}, {2, "20260112", "成人の日"}, {3, "20260211", "建国記念の日"}};
  for (const auto& h : holidays)
    db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (?, ?, ?)", {h.no, h.ymd, QString::fromUtf8(h.name)});
  const struct { int no; const char* name; const char* text; } templates[] = {
      {1, "商談", "【商談内容】"}, {2, "報告", "報告："}, {3, "会議", "議題："}};
  for (const auto& t : templates)
    db.execute("INSERT INTO M_FT (FTNO, FTNAME, FORMAT, DEL_FLG) VALUES (?, ?, ?, 0)",
               {t.no, QString::fromUtf8(t.name), QString::fromUtf8(t.text)});
}

// The first two columns a user sees.
QList<int> shownColumns(const SpreadGrid& grid) {
  QList<int> cols;
  // Scans from column 1, skips hidden columns and stops after two: with column 1 hidden and
  // columns 2 and 3 shown, the result is {2, 3}. A grid with fewer than two visible columns yields
  // fewer, and then fewer columns are checked.
  for (int c = 1; c <= grid.maxCols() && cols.size() < 2; ++c)
    if (!grid.isColHidden(c)) cols << c;
  return cols;
}

}  // namespace

// Every master list is a list: its rows alternate in GRID01 and GRID02 in every column, though
// the columns are locked, and a change made in 色設定 shows on the open list at once. The
// notes-template list is the one the menus do not refresh: it shows the change when it opens
// again.
class tst_MasterColours : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void rowsAlternateInTheListColours_data();
  void rowsAlternateInTheListColours();

 private:
  std::unique_ptr<TestProgram> p;
};

void tst_MasterColours::init() {
  p = organisation();
  addListRows(p->ctx->db());
}

void tst_MasterColours::cleanup() {
  // Visible main windows are closed first and login windows deleted second. Flushing
  // DeferredDelete then runs any deleteLater the closes queued, before the message checks and
  // before the program is released.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmMain") && w->isVisible()) w->close();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmLogin")) delete w;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // These checks run after the teardown, so a message raised while closing is also counted.
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->dialogs.pending(), 0);
  QVERIFY(p->presenter.unexpected.isEmpty());
  p.reset();
}

void tst_MasterColours::rowsAlternateInTheListColours_data() {
  QTest::addColumn<QString>("screen");
  QTest::addColumn<QString>("opener");  // the management menu's button or pop-up entry
  QTest::addColumn<bool>("refreshed");  // repainted by the menu after a colour change
  QTest::newRow("offices") << "frmBSList" << "cmdOffice" << true;
  QTest::newRow("departments") << "frmBMList" << "cmdBumon" << true;
  QTest::newRow("staff") << "frmTNList" << "cmdTanto" << true;
  QTest::newRow("holidays") << "frmHLList" << "cmdHoliday" << true;
  QTest::newRow("categories") << "frmCTList" << "cmdBunruiCategory" << true;
  QTest::newRow("purposes") << "frmDVList" << "cmdBunrui" << true;
  // The template list is the only one opened through a pop-up action rather than a button, and the
  // only one with refreshed false.
  QTest::newRow("templates") << "frmFTList" << "mnuPUOptionSetting_Format" << false;
}

void tst_MasterColours::rowsAlternateInTheListColours() {
  QFETCH(QString, screen);
  QFETCH(QString, opener);
  QFETCH(bool, refreshed);
  registerMasterScreens();
  frmManageMenu* menu = openManageMenu(*p->ctx, {});
  QVERIFY(menu);
  auto open = [&]() -> QWidget* {
    if (auto* button = menu->findChild<QPushButton*>(opener))
      QTest::mouseClick(button, Qt::LeftButton);
    else
      menu->findChild<QAction*>(opener)->trigger();
    // Returns null when the form is not found or never exposed, so QVERIFY(w) fails instead of the
    // test checking a hidden widget.
    QWidget* w = PNX_FindForm(*p->ctx, screen);
    return w && QTest::qWaitForWindowExposed(w) ? w : nullptr;
  };
  auto expect = [&](QWidget* w, const QColor& odd, const QColor& even, const QString& picture) {
    SpreadGrid& grid = *w->findChild<SpreadGrid*>(QStringLiteral("spdList"));
    QVERIFY2(grid.maxRows() >= 3, qPrintable(QString::number(grid.maxRows())));
    // With the defaults this is "#ffffff|#eaf3ff|#ffffff", matching the three-row text that
    // columnColours is compared against.
    const QString rows = QStringList{odd.name(), even.name(), odd.name()}.join(u'|');
    for (int col : shownColumns(grid)) {
      // Every checked column must be locked at row 1, so the alternation is shown to hold on
      // locked cells.
      QVERIFY(grid.isLocked(col, 1));
      QCOMPARE(columnColours(grid, col, 3), rows);
    }
    // Saves a picture named colours_<screen>_<state>.png, one for each state checked.
    QVERIFY(w->window()->grab().save(testOutputPath(QStringLiteral("colours_%1_%2.png").arg(screen, picture))));
  };

  QWidget* w = open();
  QVERIFY(w);
  expect(w, kGrid01, kGrid02, QStringLiteral("default"));
  changeRowColours(*p, *menu, kNewOdd, kNewEven);
  // An unrefreshed list must still show the old colours. Closing it and flushing deferred deletes
  // lets open() find a new instance rather than the closed one.
  if (!refreshed) {
    expect(w, kGrid01, kGrid02, QStringLiteral("not_refreshed"));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = open();
    QVERIFY(w);
  }
  expect(w, kNewOdd, kNewEven, QStringLiteral("changed"));
}

QTEST_MAIN(tst_MasterColours)
#include "tst_MasterColours.moc"
