/*
 * Tests the customer picker frmCSView, opened as a modal dialog through PNX_PickCustomer, and the
 * query builder PNX_CustomerPickQuery. Env seeds rows, logs in and applies the reference mode and
 * preset name. Its pick() queues a callback that receives the dialog while it is on view, then
 * returns the chosen EntryPick, or nothing if none was picked. The tests cover the first search
 * built from the request, each rank choice, row texts, emptying on filter changes, refusals on
 * Select, and how reference mode 0 pins the query.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ScreenFixture.h"
#include "core/Colors.h"
#include "shell/ComboFill.h"
#include "customers_deals/CustomersDealsPickers.h"
#include "customers_deals/PickSearch.h"
#include "customers_deals/frmCSView.h"

using namespace csfix;

namespace {

// Columns count from 1; the customer number is read from column 5.
enum Col { ColName = 1, ColTanto, ColRank, ColVisit, ColCsno };

struct Env {
  TestProgram p;
  explicit Env(int login = kTaro, int referMode = 1, const QString& csName = {}) {
    addRows(p.connect());
    p.loginAs(login);
    settings(p, referMode, csName);
    PNX_LoadColors(*p.ctx);
  }
  // Opens the picker as its openers do and hands it to `work` while it is on view.
  std::optional<EntryPick> pick(const EntryPickRequest& req, const std::function<void(frmCSView&)>& work,
                                const EntryPickAccept& accept = {}) {
    // The callback is queued before the picker opens, and it runs inside the PNX_PickCustomer call
    // while the dialog is shown. That is why capturing `work` by reference is enough.
    p.dialogs.expectDialog([&](QDialog& d) { work(static_cast<frmCSView&>(d)); });
    return PNX_PickCustomer(*p.ctx, nullptr, req, accept);
  }
};

// A zero department or staff number means no preselection, as in the "nothing" row.
EntryPickRequest request(int bumon, int tanto, const QString& name = {}) {
  EntryPickRequest r;
  r.bumonNo = bumon;
  r.tantoNo = tanto;
  r.customerName = name;
  return r;
}

}  // namespace

class tst_frmCSView : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { programLook(); }
  void firstSearch_data();
  void firstSearch();
  void eachRankListsItsCustomers_data();
  void eachRankListsItsCustomers();
  void rowsAndLastVisit();
  void filterChangeEmptiesOnlyAShownResult();
  void pickAndRefusals();
  void referenceModeHoldsTheQuery();
};

// What the opener gives (a name, else OPTION^CSNAME, else the department and staff member)
// becomes the first search.
void tst_frmCSView::firstSearch_data() {
  QTest::addColumn<int>("referMode");
  QTest::addColumn<QString>("preset");
  QTest::addColumn<QString>("option");
  QTest::addColumn<int>("bumon");
  QTest::addColumn<int>("tanto");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("bumonText");
  QTest::addColumn<QString>("tantoText");
  QTest::addColumn<QList<int>>("listed");
  // A preset name wins over OPTION^CSNAME and over the department, giving 1, 2 and 10. In mode 0,
  // the user's own department and staff member are added to the query, leaving 1 and 2.
  QTest::newRow("name preset") << 1 << "株式会社" << "商" << 1 << kTaro << "株式会社" << "" << "" << QList<int>{1, 2, 10};
  QTest::newRow("name preset, mode 0") << 0 << "株式会社" << "" << 1 << kTaro << "株式会社" << "営業部" << "営業 太郎"
                                       << QList<int>{1, 2};
  QTest::newRow("OPTION^CSNAME") << 1 << "" << "商" << 1 << kHanako << "商" << "" << "" << QList<int>{3, 5, 10};
  // In mode 0 with only OPTION^CSNAME, the combos show the user's own department and staff member,
  // and the expected list is empty.
  QTest::newRow("OPTION^CSNAME, mode 0") << 0 << "" << "商" << 0 << 0 << "商" << "営業部" << "営業 太郎"
                                         << QList<int>{};
  QTest::newRow("neither") << 1 << "" << "" << 1 << kHanako << "" << "営業部" << "営業 花子" << QList<int>{3, 10};
  QTest::newRow("department only") << 1 << "" << "" << 2 << 0 << "" << "営業二部" << "" << QList<int>{4};
  // With no name and no preselection, all nine customers are listed, without the deleted 7.
  QTest::newRow("nothing") << 1 << "" << "" << 0 << 0 << "" << "" << ""
                           << QList<int>{1, 2, 3, 4, 5, 6, 8, 9, 10};
}

void tst_frmCSView::firstSearch() {
  QFETCH(int, referMode);
  QFETCH(QString, preset);
  QFETCH(QString, option);
  QFETCH(int, bumon);
  QFETCH(int, tanto);
  QFETCH(QString, name);
  QFETCH(QString, bumonText);
  QFETCH(QString, tantoText);
  QFETCH(QList<int>, listed);
  Env env(kTaro, referMode, option);
  env.pick(request(bumon, tanto, preset), [&](frmCSView& v) {
    QCOMPARE(v.txtName->text(), name);
    QCOMPARE(v.cmbBumon->currentText(), bumonText);
    QCOMPARE(v.cmbTanto->currentText(), tantoText);
    // Mode 0 shows the department as text and disables its combo.
    QCOMPARE(v.txtBumon->isVisible(), referMode == 0);
    QCOMPARE(v.cmbBumon->isEnabled(), referMode != 0);
    QCOMPARE(column(*v.spdList, ColCsno), listed);
    QVERIFY(v.resultShown());
  });
  // The queued callback must have been used, which proves the picker was actually shown.
  QCOMPARE(env.p.dialogs.pending(), 0);
}

void tst_frmCSView::eachRankListsItsCustomers_data() {
  QTest::addColumn<int>("entry");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QList<int>>("listed");
  // Here entry 0, "-", means any rank; this differs from the list screen, where the "-" box
  // selects unranked customers.
  QTest::newRow("-: any rank") << 0 << "-" << QList<int>{1, 2, 3, 4, 5, 6, 8, 9, 10};
  QTest::newRow("A") << 1 << "A(重要)" << QList<int>{1, 9};
  QTest::newRow("B") << 2 << "B(優良)" << QList<int>{2, 8, 10};
  QTest::newRow("C") << 3 << "C(通常)" << QList<int>{3};
  QTest::newRow("D") << 4 << "D(休眠)" << QList<int>{4};
}

void tst_frmCSView::eachRankListsItsCustomers() {
  QFETCH(int, entry);
  QFETCH(QString, text);
  QFETCH(QList<int>, listed);
  Env env;
  env.pick(request(0, 0), [&](frmCSView& v) {
    QCOMPARE(v.cmbRank->itemText(entry), text);
    PNX_ComboSelect(v.cmbRank, entry);
    // Choosing a rank empties the shown result until 検索 is clicked again.
    QCOMPARE(v.spdList->maxRows(), 0);
    QTest::mouseClick(v.cmdSearch, Qt::LeftButton);
    QCOMPARE(column(*v.spdList, ColCsno), listed);
  });
}

void tst_frmCSView::rowsAndLastVisit() {
  Env env;
  env.pick(request(1, kTaro), [&](frmCSView& v) {
    const SpreadGrid& g = *v.spdList;
    QCOMPARE(column(g, ColCsno), (QList<int>{1, 2, 6}));
    // The customer's own staff member's deals, the deleted one too; another's visit is not his.
    QCOMPARE(QStringList({g.text(ColName, 1), g.text(ColTanto, 1), g.text(ColRank, 1), g.text(ColVisit, 1)}),
             (QStringList{"株式会社エービーシー", "営業 太郎", "A", "2026/12/10"}));
    // Customer 2 has no visit with a real day, so its cell is blank.
    QCOMPARE(g.text(ColVisit, 2), QString());  // no real day
    QCOMPARE(g.text(ColRank, 3), QString("-"));  // Null rank
    QCOMPARE(g.headerText(ColVisit, 1), QString("訪問日"));
    v.resize(760, 600);
    v.grab().save(testOutputPath("frmCSView.png"));
  });
}

void tst_frmCSView::filterChangeEmptiesOnlyAShownResult() {
  Env env;
  env.pick(request(0, 0), [&](frmCSView& v) {
    // The first search with no filters lists the nine customers.
    QCOMPARE(v.spdList->maxRows(), 9);
    const auto searchAgain = [&] {
      QTest::mouseClick(v.cmdSearch, Qt::LeftButton);
      QVERIFY(v.spdList->maxRows() > 0);
    };
    // A change clears the grid only when a result is on view. Each change below is therefore
    // preceded by a search.
    QTest::keyClicks(v.txtNameR, "ABC");
    QCOMPARE(v.spdList->maxRows(), 0);
    QVERIFY(!v.resultShown());
    searchAgain();
    QCOMPARE(column(*v.spdList, ColCsno), QList<int>{1});
    v.txtNameR->clear();
    QCOMPARE(v.spdList->maxRows(), 0);
    QTest::keyClicks(v.txtTelNo, "3333");
    searchAgain();
    QCOMPARE(column(*v.spdList, ColCsno), QList<int>{2});
    PNX_ComboBoxSelect(v.cmbBumon, 2);  // refills the staff list and empties the grid
    QCOMPARE(v.spdList->maxRows(), 0);
    // Department 2's staff list has only two entries.
    QCOMPARE(v.cmbTanto->count(), 2);
    v.txtTelNo->clear();
    searchAgain();
    PNX_ComboBoxSelect(v.cmbTanto, kGoro);
    QCOMPARE(v.spdList->maxRows(), 0);
    // A quote is searched as typed.
    v.txtName->setText("O'Reilly");
    // Index 0 drops the department filter, so only the name is used.
    PNX_ComboSelect(v.cmbBumon, 0);
    searchAgain();
    QCOMPARE(column(*v.spdList, ColCsno), QList<int>{3});
  });
}

void tst_frmCSView::pickAndRefusals() {
  Env env;
  // An empty list: a warning, the focus on 検索, the dialog stays.
  std::optional<EntryPick> chosen = env.pick(request(0, 0, "存在しない名前"), [&](frmCSView& v) {
    QCOMPARE(v.spdList->maxRows(), 0);
    env.p.presenter.expect("選択対象がありません。");
    QTest::mouseClick(v.cmdSelect, Qt::LeftButton);
    QCOMPARE(env.p.presenter.shown.last().style, 48);
    QCOMPARE(v.focusWidget(), static_cast<QWidget*>(v.cmdSearch));
    QVERIFY(v.isVisible());
  });
  QVERIFY(!chosen);

  // The accept function refuses the first choice: the dialog stays for another.
  QList<int> offered;
  // The accept callback refuses its first offer (size 1) and takes the second.
  chosen = env.pick(
      request(1, kTaro),
      [&](frmCSView& v) {
        // Selecting with row 2 active offers customer 2; after the refusal the dialog stays open.
        v.spdList->setActiveCell(1, 2);
        QTest::mouseClick(v.cmdSelect, Qt::LeftButton);
        QVERIFY(v.isVisible());
        // A double-click on the heading picks the row active at that moment.
        v.spdList->setActiveCell(3, 1);
        emit v.spdList->dblClick(2, 0);
        QVERIFY(!v.isVisible());
      },
      [&](const EntryPick& p) {
        offered << p.number;
        return offered.size() > 1;
      });
  // Two separate pick() calls each opened and closed the picker, hence two LOAD and two UNLOAD log
  // lines.
  QCOMPARE(offered, (QList<int>{2, 1}));
  QVERIFY(chosen);
  QCOMPARE(chosen->number, 1);
  QCOMPARE(chosen->name, QString("株式会社エービーシー"));
  const QStringList log = env.p.logLines();
  QVERIFY(log.filter("顧客リスト画面 LOAD").size() == 2);
  QVERIFY(log.filter("顧客リスト画面 UNLOAD").size() == 2);
}

// Reference mode 0: the query holds to the user's own department and staff member whatever
// the filter says.
void tst_frmCSView::referenceModeHoldsTheQuery() {
  // kHanako in mode 0 asks for department 2 and kGoro. The parameters still come out as department
  // 1 and kHanako.
  Env env(kHanako, 0);
  CustomerPickFilter f;
  f.bmno = 2;
  f.tnno = kGoro;
  const ListQuery q = PNX_CustomerPickQuery(*env.p.ctx, f);
  QVERIFY(q.sql.contains("TN.BMNO=?"));
  QVERIFY(q.sql.contains("CS.TNNO=?"));
  QCOMPARE(q.params, (QVariantList{1, kHanako}));
  // The built SQL and parameters are run directly; column 0 of each row is the customer number.
  QSqlQuery rows = env.p.ctx->db().exec(q.sql, q.params);
  QList<int> listed;
  while (rows.next()) listed << rows.value(0).toInt();
  QCOMPARE(listed, (QList<int>{3, 10}));
}

QTEST_MAIN(tst_frmCSView)
#include "tst_frmCSView.moc"
