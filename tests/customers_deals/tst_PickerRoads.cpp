// The pickers and the customer editor where other screens open them: the schedule-entry
// editor, and the calendars' new entry for a picked customer under the view's lock.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "../calendar/CalendarFixture.h"
#include "calendar/CalendarScreens.h"
#include "calendar/frmReport_M.h"
#include "calendar/frmReport_W.h"
#include "core/Exclusive.h"
#include "customers_deals/CustomersDealsScreens.h"
#include "customers_deals/frmAKEdit.h"
#include "customers_deals/frmAKView.h"
#include "customers_deals/frmCSEdit.h"
#include "customers_deals/frmCSView.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/MessagePresenter.h"
#include "schedule/ScheduleScreens.h"
#include "schedule/frmSchedule.h"

using namespace calfix;

namespace {

QList<int> csnos(const frmCSView& v) {
  QList<int> out;
  for (int r = 1; r <= v.spdList->maxRows(); ++r) out << v.spdList->text(5, r).toInt();
  return out;
}

// Picks the listed customer of that number.
void choose(frmCSView& v, int csno) {
  const int row = int(csnos(v).indexOf(csno)) + 1;
  QVERIFY2(row > 0, "customer not listed");
  v.spdList->setActiveCell(1, row);
  QTest::mouseClick(v.cmdSelect, Qt::LeftButton);
}

// The new entry the picker opened: saved with a time and a purpose, then the editor closed.
void saveNewEntry(TestProgram& p, frmSchedule& e) {
  e.medStartTime->setText("16:00");
  e.medEndTime->setText("17:00");
  PNX_ComboBoxSelect(e.cmbCategory, 1);
  PNX_ComboBoxSelect(e.cmbBunrui, kShodanDone);
  p.presenter.expect("スケジュールを登録しました。");
  QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
}

QString customerOf(Db& db, int tnno, const QString& drymd, const QString& start) {
  return db.scalar("SELECT CS.CSNAME FROM T_DR DR JOIN M_CS CS ON CS.CSNO = DR.CSNO "
                   "WHERE DR.TNNO=? AND DR.DRYMD=? AND DR.DRSTARTTIME=?",
                   {tnno, drymd, start})
      .toString();
}

// Taro's month view, shown, with every customer his.
std::unique_ptr<frmReport_M> taroMonthView(TestProgram& p) {
  addRows(p.connect());
  p.ctx->db().execute("UPDATE M_CS SET TNNO=2");
  p.loginAs(kTaro);
  p.ctx->referMode = 1;
  PNX_LoadColors(*p.ctx);
  auto view = std::make_unique<frmReport_M>(*p.ctx);
  view->resize(1000, 700);
  view->show();
  return view;
}

}  // namespace

class tst_PickerRoads : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void entryEditorButtons();
  void calendarRoad_data();
  void calendarRoad();
  void calendarRoadMeetsOtherLocks_data() { TestProgram::addModeRows(); }
  void calendarRoadMeetsOtherLocks();
  void calendarLockTakenAwayWhileEditing_data() { TestProgram::addModeRows(); }
  void calendarLockTakenAwayWhileEditing();
};

void tst_PickerRoads::initTestCase() {
  programLook();
  registerScheduleScreens();
  registerCalendarScreens();
  registerCustomersDealsScreens();
}

void tst_PickerRoads::cleanupTestCase() { PNX_SetEntryPickers(nullptr); }

void tst_PickerRoads::entryEditorButtons() {
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  db.execute("UPDATE M_CS SET TNNO=2");
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (1, '基幹システム更改', 2, 2, 0)");
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (2, '保守契約', 2, 1, 0)");
  p.loginAs(kTaro);
  p.ctx->referMode = 1;
  frmSchedule e(*p.ctx);
  e.setBumonNo(1);
  e.setTantoNo(kTaro);
  e.setDRYMD("20261214");
  e.setSEQNo(0);
  e.setStartDate(QDate(2026, 12, 14));
  e.Initialize();
  e.show();
  // All four are offered.
  QVERIFY(e.cmdCustomer->isEnabled());
  QVERIFY(e.cmdCustomerAdd->isEnabled());
  QVERIFY(e.cmdAnken->isEnabled());
  QVERIFY(e.cmdAnkenAdd->isEnabled());

  // A pick writes number and label.
  p.dialogs.expectDialog([&](QDialog& d) {
    auto& v = static_cast<frmCSView&>(d);
    QCOMPARE(v.cmbTanto->currentText(), QString("営業 太郎"));
    choose(v, 2);
  });
  QTest::mouseClick(e.cmdCustomer, Qt::LeftButton);
  QCOMPARE(e.CustomerNo(), 2);
  QCOMPARE(e.lblCustomer->text(), QString("東京精機株式会社"));

  // The deal picker filters by that customer.
  p.dialogs.expectDialog([&](QDialog& d) {
    auto& v = static_cast<frmAKView&>(d);
    QCOMPARE(v.lblCSName->text(), QString("東京精機株式会社"));
    QCOMPARE(v.spdList->maxRows(), 1);
    QTest::mouseClick(v.cmdSelect, Qt::LeftButton);
  });
  QTest::mouseClick(e.cmdAnken, Qt::LeftButton);
  QCOMPARE(e.AnkenNo(), 1);
  QCOMPARE(e.lblAnken->text(), QString("基幹システム更改"));

  // 案件登録 on the entry's deal: saved, the name as typed comes back.
  p.dialogs.expectDialog([&](QDialog& d) {
    auto& a = static_cast<frmAKEdit&>(d);
    QCOMPARE(a.txtAKName->text(), QString("基幹システム更改"));
    a.txtAKName->setText("基幹システム更改 第二期");
    p.presenter.expect("案件情報を更新しました。");
    QTest::mouseClick(a.cmdUpdate, Qt::LeftButton);
  });
  QTest::mouseClick(e.cmdAnkenAdd, Qt::LeftButton);
  QCOMPARE(e.AnkenNo(), 1);
  QCOMPARE(e.lblAnken->text(), QString("基幹システム更改 第二期"));
  // Opened again and cancelled: the entry keeps its deal.
  p.dialogs.expectDialog([&](QDialog& d) {
    auto& a = static_cast<frmAKEdit&>(d);
    QCOMPARE(a.cmdUpdate->text(), QString("更新"));
    QCOMPARE(a.txtCustomer->text(), QString("東京精機株式会社"));
    a.reject();
  });
  QTest::mouseClick(e.cmdAnkenAdd, Qt::LeftButton);
  QCOMPARE(e.AnkenNo(), 1);

  // 顧客追加 on the entry's customer: saved, the name as typed comes back.
  p.dialogs.expectDialog([&](QDialog& d) {
    auto& c = static_cast<frmCSEdit&>(d);
    QCOMPARE(c.txtCSName->text(), QString("東京精機株式会社"));
    c.txtCSName->setText("東京精機株式会社 本社");
    p.presenter.expect("顧客情報を更新しました。");
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
  });
  QTest::mouseClick(e.cmdCustomerAdd, Qt::LeftButton);
  QCOMPARE(e.CustomerNo(), 2);
  QCOMPARE(e.lblCustomer->text(), QString("東京精機株式会社 本社"));

  // A new customer (after クリア): the editor's department and staff member are preselected.
  QTest::mouseClick(e.cmdClear, Qt::LeftButton);
  p.dialogs.expectDialog([&](QDialog& d) {
    auto& c = static_cast<frmCSEdit&>(d);
    QCOMPARE(c.cmdUpdate->text(), QString("追加"));
    QCOMPARE(c.cmbTanto->currentText(), QString("営業 太郎"));
    c.txtCSName->setText("新規取引先");
    p.presenter.expect("顧客情報を追加しました。");
    QTest::mouseClick(c.cmdUpdate, Qt::LeftButton);
  });
  QTest::mouseClick(e.cmdCustomerAdd, Qt::LeftButton);
  QCOMPARE(e.CustomerNo(), 3);
  QCOMPARE(e.lblCustomer->text(), QString("新規取引先"));

  // A delete there leaves the editor's customer as it was.
  p.dialogs.expectDialog([&](QDialog& d) {
    auto& c = static_cast<frmCSEdit&>(d);
    p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes);
    p.presenter.expect("顧客情報を削除しました。");
    QTest::mouseClick(c.cmdDelete, Qt::LeftButton);
  });
  QTest::mouseClick(e.cmdCustomerAdd, Qt::LeftButton);
  QCOMPARE(e.CustomerNo(), 3);
  QCOMPARE(e.lblCustomer->text(), QString("新規取引先"));
  QCOMPARE(db.scalar("SELECT DEL_FLG FROM M_CS WHERE CSNO=3").toInt(), 1);
  QCOMPARE(p.dialogs.pending(), 0);
  QCOMPARE(p.presenter.pending(), 0);
}

// 顧客 on a calendar: the picker, then the new entry of that day with the customer, saved
// without a question about the view's own lock; no lock is left afterwards.
void tst_PickerRoads::calendarRoad_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<bool>("weekly");
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow(name + ": monthly") << mode << false;
    QTest::newRow(name + ": weekly") << mode << true;
  }
}

void tst_PickerRoads::calendarRoad() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(bool, weekly);
  TestProgram p(true, mode);
  addRows(p.connect());
  p.ctx->db().execute("UPDATE M_CS SET TNNO=2");
  const int login = weekly ? kAdmin : kTaro;
  const int staff = weekly ? kHanako : kTaro;
  const QString day = weekly ? "20261214" : "20261221";
  p.loginAs(login);
  p.ctx->referMode = 1;
  PNX_LoadColors(*p.ctx);
  std::unique_ptr<QWidget> view;
  if (weekly) {
    p.ctx->login.searchTnno = 0;  // the blocks of the whole department
    view = std::make_unique<frmReport_W>(*p.ctx);
  } else {
    view = std::make_unique<frmReport_M>(*p.ctx);
  }
  view->resize(1000, 760);
  view->show();
  DayList* list = view->findChild<DayList*>(weekly ? "lvwSchedule13" : "lvwSchedule6");
  QVERIFY(list);

  // The weekly line is an entry of 東京精機株式会社, the monthly one 新規追加 (the staff filter).
  const int csno = weekly ? 2 : 1;
  const QString csName = weekly ? "東京精機株式会社" : "株式会社エービーシー";
  QStringList locksWhileEditing;
  p.dialogs.expectDialog([&](QDialog& d) { choose(static_cast<frmCSView&>(d), csno); });
  p.dialogs.expectDialog([&](QDialog& d) {
    auto& e = static_cast<frmSchedule&>(d);
    QCOMPARE(e.TantoNo(), staff);
    QCOMPARE(e.DRYMD(), day);
    QCOMPARE(e.CustomerNo(), csno);
    QCOMPARE(e.lblCustomer->text(), csName);
    locksWhileEditing = lockRows(p.ctx->db());
    saveNewEntry(p, e);
  });
  lineCommand(view.get(), list, 0, "mnuPUScheduleCS");
  QCOMPARE(p.dialogs.pending(), 0);
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(locksWhileEditing, QStringList{QString("%1,%2,%3").arg(login).arg(staff).arg(weekly ? 2 : 1)});
  QCOMPARE(customerOf(p.ctx->db(), staff, day, "1600"), csName);
  QVERIFY(lockRows(p.ctx->db()).isEmpty());
}

// Another user on the same staff member's month: the choice is refused and the picker stays
// open. A lock the user left in an earlier run still brings the question.
void tst_PickerRoads::calendarRoadMeetsOtherLocks() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  const auto shown = taroMonthView(p);
  frmReport_M& view = *shown;
  auto other = p.otherConnection();
  other->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (?, ?, 1)", {kHanako, kTaro});

  p.dialogs.expectDialog([&](QDialog& d) {
    auto& v = static_cast<frmCSView&>(d);
    p.presenter.expect("他のユーザが当画面を編集中です。");
    choose(v, 2);
    QVERIFY(v.isVisible());
    QTest::mouseClick(v.cmdClose, Qt::LeftButton);
  });
  lineCommand(&view, view.lvwSchedule[6], 0, "mnuPUScheduleCS");
  QCOMPARE(p.dialogs.pending(), 0);
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(lockRows(*other), QStringList{QString("%1,%2,1").arg(kHanako).arg(kTaro)});

  // The other user is gone; the user's own row of another day's run is a leftover.
  other->execute("DELETE FROM T_HAITA");
  other->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (?, ?, 102)", {kTaro, kTaro});
  p.dialogs.expectDialog([&](QDialog& d) {
    p.presenter.expect("ログインユーザ【TARO】で以前に起動し、すでに終了したプログラムの排他が残っています。");
    p.presenter.expect("強制的に排他解除しますか？", MsgAnswer::Yes);
    choose(static_cast<frmCSView&>(d), 2);
  });
  p.dialogs.expectDialog([&](QDialog& d) { saveNewEntry(p, static_cast<frmSchedule&>(d)); });
  lineCommand(&view, view.lvwSchedule[6], 0, "mnuPUScheduleCS");
  QCOMPARE(p.dialogs.pending(), 0);
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(customerOf(p.ctx->db(), kTaro, "20261221", "1600"), QString("東京精機株式会社"));
  QVERIFY(lockRows(*other).isEmpty());
}

// The month view's lock of the staff member is held while the new entry is edited; removed
// meanwhile in another workstation's lock list, the entry's save is refused and writes nothing.
void tst_PickerRoads::calendarLockTakenAwayWhileEditing() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  const auto shown = taroMonthView(p);
  frmReport_M& view = *shown;
  auto other = p.otherConnection();

  p.dialogs.expectDialog([&](QDialog& d) { choose(static_cast<frmCSView&>(d), 2); });
  p.dialogs.expectDialog([&](QDialog& d) {
    auto& e = static_cast<frmSchedule&>(d);
    QCOMPARE(lockRows(*other), QStringList{QString("%1,%1,1").arg(kTaro)});
    QCOMPARE(PNX_DeleteLock(*other, kTaro, kTaro, DispNo::Month), 1);
    e.medStartTime->setText("16:00");
    e.medEndTime->setText("17:00");
    p.presenter.expect("月報の排他が強制解除されたため、保存できません。");
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
    QVERIFY(e.isVisible());
    QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
  });
  lineCommand(&view, view.lvwSchedule[6], 0, "mnuPUScheduleCS");
  QCOMPARE(p.dialogs.pending(), 0);
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(other->scalar("SELECT COUNT(*) FROM T_DR WHERE TNNO=? AND DRYMD='20261221'", {kTaro}).toInt(), 0);
  QVERIFY(lockRows(*other).isEmpty());
}

QTEST_MAIN(tst_PickerRoads)
#include "tst_PickerRoads.moc"
