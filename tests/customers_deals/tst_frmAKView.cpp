/*
 * Tests the deal picker through PNX_PickDeal. Each Env seeds the rows, logs in, applies the
 * reference mode and loads the colors. Each test hands the open frmAKView to a callback that
 * checks or drives it, and the callback's clicks decide what the pick returns. The cases cover the
 * first search built from the request, the month and likelihood filters, typing into the month
 * box, the customer picker opened inside, and choosing or refusing the current row.
 */
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "DateTyping.h"
#include "ScreenFixture.h"
#include "core/Colors.h"
#include "shell/ComboFill.h"
#include "customers_deals/CustomersDealsPickers.h"
#include "shell/DateBox.h"
#include "customers_deals/frmAKView.h"
#include "customers_deals/frmCSView.h"

using namespace csfix;

namespace {

// Grid columns, numbered from 1, passed to column(), text() and value().
enum Col { ColName = 1, ColTanto, ColCustomer, ColJCYM, ColURYM, ColKakudo, ColAkno };

struct Env {
  TestProgram p;
  explicit Env(int login = kTaro, int referMode = 1) {
    addRows(p.connect());
    p.loginAs(login);
    settings(p, referMode);
    PNX_LoadColors(*p.ctx);
  }
  // The dialog expectation is registered before PNX_PickDeal opens the dialog, so work runs
  // against it while the call is under way. The result stays empty when nothing is picked.
  std::optional<EntryPick> pick(const EntryPickRequest& req, const std::function<void(frmAKView&)>& work) {
    p.dialogs.expectDialog([&](QDialog& d) { work(static_cast<frmAKView&>(d)); });
    return PNX_PickDeal(*p.ctx, nullptr, req);
  }
};

// Zero numbers and an empty name leave that filter unset, as the "nothing" row of firstSearch
// shows.
EntryPickRequest request(int bumon, int tanto, int csno = 0, const QString& akName = {}, int akno = 0) {
  EntryPickRequest r;
  r.bumonNo = bumon;
  r.tantoNo = tanto;
  r.customerNo = csno;
  r.ankenName = akName;
  r.ankenNo = akno;
  return r;
}

}  // namespace

class tst_frmAKView : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { programLook(); }
  void firstSearch_data();
  void firstSearch();
  void searchAppliesMonthAndLikelihoods();
  void typedMonthPartsTake();
  void customerFilterThroughThePicker();
  void pickTheActiveRow();
};

// The first search takes the opener's values: the staff member over the department, the name,
// the customer; neither month nor likelihood.
void tst_frmAKView::firstSearch_data() {
  QTest::addColumn<int>("referMode");
  QTest::addColumn<int>("bumon");
  QTest::addColumn<int>("tanto");
  QTest::addColumn<int>("csno");
  QTest::addColumn<QString>("akName");
  QTest::addColumn<QList<int>>("listed");
  QTest::addColumn<QString>("tantoText");
  // The two rows with a staff member list the same deals, 1, 4, 7 and 8. In mode 0, kGoro is asked
  // for, but the list and the staff box follow the logged-in kTaro.
  QTest::newRow("staff over department") << 1 << 2 << kTaro << 0 << "" << QList<int>{1, 4, 7, 8} << "";
  QTest::newRow("department") << 1 << 2 << 0 << 0 << "" << QList<int>{6} << "";
  QTest::newRow("name preset") << 1 << 0 << 0 << 0 << "案件" << QList<int>{3, 5, 6, 7} << "";
  QTest::newRow("customer") << 1 << 0 << 0 << 1 << "" << QList<int>{1, 3} << "";
  QTest::newRow("nothing") << 1 << 0 << 0 << 0 << "" << QList<int>{1, 3, 4, 5, 6, 7, 8} << "";
  QTest::newRow("mode 0 holds to the user") << 0 << 2 << kGoro << 0 << "" << QList<int>{1, 4, 7, 8} << "営業 太郎";
}

void tst_frmAKView::firstSearch() {
  QFETCH(int, referMode);
  QFETCH(int, bumon);
  QFETCH(int, tanto);
  QFETCH(int, csno);
  QFETCH(QString, akName);
  QFETCH(QList<int>, listed);
  QFETCH(QString, tantoText);
  Env env(kTaro, referMode);
  env.pick(request(bumon, tanto, csno, akName), [&](frmAKView& v) {
    QCOMPARE(column(*v.spdList, ColAkno), listed);
    QCOMPARE(v.txtAKName->text(), akName);
    QVERIFY(!v.dtpYMD->hasValue());
    if (referMode == 0) QCOMPARE(v.txtTanto->text(), tantoText);
    // The first search never narrows by likelihood: every box starts checked.
    for (QCheckBox* c : v.chkKakudo) QVERIFY(c->isChecked());
  });
}

void tst_frmAKView::searchAppliesMonthAndLikelihoods() {
  Env env;
  env.pick(request(0, kTaro), [&](frmAKView& v) {
    const SpreadGrid& g = *v.spdList;
    QCOMPARE(column(g, ColAkno), (QList<int>{1, 4, 7, 8}));
    QCOMPARE(QStringList({g.text(ColName, 1), g.text(ColTanto, 1), g.text(ColCustomer, 1), g.text(ColJCYM, 1),
                          g.text(ColURYM, 1), g.text(ColKakudo, 1)}),
             (QStringList{"システム更新", "営業 太郎", "株式会社エービーシー", "2026/12", "2027/01", "A"}));
    // The months are shown as the month box shows them and kept as the stored digits.
    QCOMPARE(g.value(ColJCYM, 1).toString(), QString("202612"));
    QCOMPARE(g.value(ColURYM, 1).toString(), QString("202701"));
    QCOMPARE(g.text(ColURYM, 2), QString());        // not a month
    QCOMPARE(g.text(ColKakudo, 2), QString("-"));   // Null likelihood
    // One month, and "A" with the deals that have no likelihood.
    v.dtpYMD->setHasValue(true);
    v.dtpYMD->setDate(QDate(2026, 12, 5));
    // Unchecks every likelihood box but the one labelled "A". This assumes six boxes.
    for (int i = 0; i < 6; ++i)
      if (v.chkKakudo[i]->text() != "A") QTest::mouseClick(v.chkKakudo[i], Qt::LeftButton);
    // Changing the filters empties the grid until 検索 is clicked again.
    QCOMPARE(g.maxRows(), 0);
    QTest::mouseClick(v.cmdSearch, Qt::LeftButton);
    QCOMPARE(column(g, ColAkno), (QList<int>{1, 8}));
    QCOMPARE(g.text(ColJCYM, 1), v.dtpYMD->text());  // "2026/12" in the list and in the box
    // No box: only the deals without a likelihood, in any month.
    QTest::mouseClick(v.chkKakudo[1], Qt::LeftButton);
    // Clicking the month box's own check box clears its value, so the month no longer filters.
    v.dtpYMD->checkBox()->click();
    QVERIFY(!v.dtpYMD->hasValue());
    QTest::mouseClick(v.cmdSearch, Qt::LeftButton);
    // With no likelihood box checked, only the deals without one are listed, here 4 and 8.
    QCOMPARE(column(g, ColAkno), (QList<int>{4, 8}));
    v.resize(940, 620);
    v.grab().save(testOutputPath("frmAKView.png"));
  });
}

void tst_frmAKView::typedMonthPartsTake() {
  Env env;
  env.pick(request(0, kTaro), [&](frmAKView& v) {
    v.dtpYMD->setHasValue(true);
    DateBox* box = v.dtpYMD;
    box->setDate(QDate(2026, 12, 1));
    auto* text = box->findChild<QLineEdit*>();
    // The text box must be wide enough to show a whole month such as "2026/12".
    QVERIFY(text->width() >= text->fontMetrics().horizontalAdvance(QStringLiteral("2026/12")));
    typeIntoDatePart(box, QStringLiteral("20"), QStringLiteral("2025"));
    typeIntoDatePart(box, QStringLiteral("2025/0"), QStringLiteral("06"));
    // The year and month parts typed one after the other both take, giving June 2025.
    QCOMPARE(v.dtpYMD->date().year(), 2025);
    QCOMPARE(v.dtpYMD->date().month(), 6);
  });
}

void tst_frmAKView::customerFilterThroughThePicker() {
  Env env;
  env.pick(request(0, 0), [&](frmAKView& v) {
    // No filter: seven deals, the same as the "nothing" row of firstSearch.
    QCOMPARE(v.spdList->maxRows(), 7);
    // The customer picker opens inside, preset with the deal picker's department and staff.
    PNX_ComboBoxSelect(v.cmbBumon, 1);
    env.p.dialogs.expectDialog([&](QDialog& d) {
      auto& cs = static_cast<frmCSView&>(d);
      QCOMPARE(cs.cmbBumon->currentText(), QString("営業部"));
      QCOMPARE(column(*cs.spdList, 5), (QList<int>{1, 2, 3, 6, 8, 10}));
      // Row 1, column 2 of the customer list is the customer numbered 2, which 選択 returns.
      cs.spdList->setActiveCell(1, 2);
      QTest::mouseClick(cs.cmdSelect, Qt::LeftButton);
    });
    QTest::mouseClick(v.cmdCustomer, Qt::LeftButton);
    QCOMPARE(v.lblCSName->text(), QString("東京精機株式会社"));
    QCOMPARE(v.CustomerNo(), 2);
    // A customer chosen through the picker empties the grid until the next search.
    QCOMPARE(v.spdList->maxRows(), 0);
    QTest::mouseClick(v.cmdSearch, Qt::LeftButton);
    QCOMPARE(column(*v.spdList, ColAkno), (QList<int>{4, 7, 8}));
    // Closed without a choice: the filter stays, the grid is emptied all the same.
    env.p.dialogs.expectDialog([](QDialog&) {});
    QTest::mouseClick(v.cmdCustomer, Qt::LeftButton);
    QCOMPARE(v.CustomerNo(), 2);
    QCOMPARE(v.spdList->maxRows(), 0);
    QTest::mouseClick(v.cmdClear, Qt::LeftButton);
    QCOMPARE(v.lblCSName->text(), QString());
    QTest::mouseClick(v.cmdSearch, Qt::LeftButton);
    QCOMPARE(column(*v.spdList, ColAkno), (QList<int>{1, 3, 4, 5, 7, 8}));
  });
  // Every expected dialog was opened.
  QCOMPARE(env.p.dialogs.pending(), 0);
}

void tst_frmAKView::pickTheActiveRow() {
  Env env;
  // The opener's deal is the current row when the dialog opens.
  std::optional<EntryPick> chosen = env.pick(request(0, kTaro, 0, {}, 7), [&](frmAKView& v) {
    // Deal 7 stands third in the list 1, 4, 7, 8, so row 3 is current.
    QCOMPARE(v.preselectedRow(), 3);
    QCOMPARE(v.spdList->activeRow(), 3);
    QCOMPARE(v.spdList->activeCol(), int(ColAkno));
    QTest::mouseClick(v.cmdSelect, Qt::LeftButton);
  });
  QVERIFY(chosen);
  QCOMPARE(chosen->number, 7);
  QCOMPARE(chosen->name, QString("確度B案件"));

  // A deleted deal is simply not preselected; an empty list refuses the pick.
  chosen = env.pick(request(0, kTaro, 0, "該当なし", 2), [&](frmAKView& v) {
    // No deal matches "該当なし", so the list is empty and row 0 means no row is preselected.
    QCOMPARE(v.preselectedRow(), 0);
    env.p.presenter.expect("選択対象がありません。");
    emit v.spdList->dblClick(1, 0);
    // Double-clicking an empty list shows the message, moves the focus to 検索 and keeps the dialog
    // open.
    QCOMPARE(v.focusWidget(), static_cast<QWidget*>(v.cmdSearch));
    QVERIFY(v.isVisible());
  });
  QVERIFY(!chosen);
}

QTEST_MAIN(tst_frmAKView)
#include "tst_frmAKView.moc"
