/*
 * Tests the sales-report history dialog against a fixture database. Each test builds a Dialog,
 * which seeds entries through fillHistory and sets the department, staff, customer and deal keys
 * before Initialize runs the first search. The helpers heads and block read the HistoryModel's
 * rows back as text, so the grid's layout can be compared line by line. FakePickers stands in for
 * the customer and deal pickers. It is installed with PNX_SetEntryPickers, and cleanup removes it
 * after every test so that no picker leaks into the next one.
 */
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "ReportFixture.h"
#include "core/TextUtil.h"
#include "platform/run/MessagePresenter.h"
#include "schedule/EntryPickers.h"
#include "schedule/HistoryGrid.h"
#include "schedule/HistoryModel.h"
#include "schedule/frmSLHistory.h"
#include "shell/ComboFill.h"

using namespace report_fixture;

// The customer and deal pickers as the history sees them.
class FakePickers : public EntryPickers {
 public:
  // What the next pick returns; an empty optional acts as a picker closed without a choice.
  std::optional<EntryPick> customer, deal;
  // Every request passed to a pick, in call order, so a test can check the keys and names the
  // dialog handed over.
  QList<EntryPickRequest> requests;
  // Returning true for every function enables the dialog's picker buttons; without installed
  // pickers they stay disabled.
  bool offers(Function) const override { return true; }
  std::optional<EntryPick> pickCustomer(RunContext&, QWidget*, const EntryPickRequest& r,
                                        const EntryPickAccept&) override {
    requests << r;
    return customer;
  }
  std::optional<EntryPick> pickDeal(RunContext&, QWidget*, const EntryPickRequest& r) override {
    requests << r;
    return deal;
  }
  // No test here reaches the edit functions; both return no pick.
  std::optional<EntryPick> editCustomer(RunContext&, QWidget*, const EntryPickRequest&, EntryEditOutcome*) override {
    return {};
  }
  std::optional<EntryPick> editDeal(RunContext&, QWidget*, const EntryPickRequest&, EntryEditOutcome*) override {
    return {};
  }
};

namespace {

// The presenter matches on this text, so it must equal the dialog's question exactly.
const QString kQuestion = QStringLiteral("顧客、もしくは案件を指定しないと検索に時間がかかりますが、よろしいですか？");

// The first row of each entry block: "head | time | purpose".
QStringList heads(const HistoryModel* m) {
  // Rows are 1-based, up to rows() inclusive; a row that is not merged starts an entry block, and
  // its columns 1 to 3 form the head.
  QStringList out;
  for (int r = 1; r <= m->rows(); ++r)
    if (!m->rowMerged(r)) out << QStringList({m->text(1, r), m->text(2, r), m->text(3, r)}).join(" | ");
  return out;
}

// Each row is marked "~" when merged into the block above and includes column 4, the notes line.
QStringList block(const HistoryModel* m, int firstRow, int rows) {
  QStringList out;
  for (int r = firstRow; r < firstRow + rows; ++r)
    out << (m->rowMerged(r) ? "~" : "") + QStringList({m->text(1, r), m->text(2, r), m->text(3, r), m->text(4, r)}).join(" | ");
  return out;
}

// Entries of customer 1 by three staff members, one cancelled, one without a purpose, and
// entries of customer 2.
void fillHistory(Db& db) {
  // Five CRLF-separated note lines give this entry a five-row block (rows 4 to 8 in
  // listsACustomersEntriesNewestFirst).
  put(db, {.tnno = kOwner, .drymd = "20261201", .drseq = 1, .start = "0900", .end = "1030", .moveB = 30, .moveA = 0,
           .csno = 1, .akno = 1, .tanto1 = "山田部長", .tanto2 = "佐藤課長",
           .notes = "一\r\n二\r\n三\r\n四\r\n五"});
  // The cancelled purpose makes the history leave this entry out.
  put(db, {.tnno = kOwner, .drymd = "20261201", .drseq = 2, .start = "1300", .csno = 1, .dvno = kShodanCancel});
  put(db, {.tnno = kOther, .drymd = "20261205", .drseq = 1, .moveB = 0, .moveA = 0, .csno = 1,
           .contents = "展示会", .notes = "O'Neil様"});
  // Category 2 with a null purpose shows as 社内.
  put(db, {.tnno = kAdmin, .drymd = "20261110", .drseq = 3, .csno = 1, .dvctno = 2, .dvno = QVariant()});
  // Customer 2's entry appears only in searches by deal 2, by customer 2, or with neither key.
  put(db, {.tnno = kOwner, .drymd = "20261208", .drseq = 1, .start = "1000", .end = "1100", .csno = 2, .akno = 2});
}

// Members are destroyed in reverse order, so the dialog goes before the Env and its database.
struct Dialog {
  Env env;
  std::unique_ptr<frmSLHistory> w;
  explicit Dialog(int login = kAdmin, int referMode = 1) : env(login) {
    // This is set before open, so Initialize already sees the reference mode.
    env.ctx().referMode = referMode;
    fillHistory(*env.db);
  }
  void open(int bmno, int tnno, int csno, int akno) {
    w = std::make_unique<frmSLHistory>(env.ctx());
    w->setBMNO(bmno);
    w->setTNNO(tnno);
    w->setCSNO(csno);
    w->setAKNO(akno);
    // Initialize reads the keys set above to fill the combos and run the first search, so the
    // setters must come first.
    w->Initialize();
    w->show();
    // An exposed window gives the grid a real viewport for the scrolling and column-width checks.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  }
  HistoryModel* model() const { return w->mfgMain->historyModel(); }
};

}  // namespace

class tst_frmSLHistory : public QObject {
  Q_OBJECT
 private slots:
  // Points Qt's runtime directory at the temporary directory before each test.
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  // Restores the state with no pickers, which tests without FakePickers rely on.
  void cleanup() { PNX_SetEntryPickers(nullptr); }
  void listsACustomersEntriesNewestFirst();
  void staffFilter();
  void noDepartmentLeavesNoStaff();
  void questionBeforeSearchWithoutCustomerAndDeal();
  void changedFiltersEmptyTheGrid();
  void pickersSetCustomerAndDeal();
  void referenceModeZeroShowsOnlyOwnEntries();
  void timeText_data();
  void timeText();
  void longHistoryComesInPortions();
  void notesColumnShowsAWholeLine_data();
  void notesColumnShowsAWholeLine();
  void screenshot();
};

void tst_frmSLHistory::listsACustomersEntriesNewestFirst() {
  Dialog d;
  // Department 1, no staff member, customer 1, no deal.
  d.open(1, 0, 1, 0);  // as the customer list opens it
  QCOMPARE(d.w->lblCustomer->text(), "株式会社エービーシー");
  QCOMPARE(d.w->lblAnken->text(), QString());
  // Every staff member's entries of the customer, the cancelled one left out.
  QCOMPARE(heads(d.model()), QStringList({"【営業 花子】2026/12/05 | ～(0,0) | 商談",
                                          "【営業 太郎】2026/12/01 | 09:00～10:30(30,0) | 商談",
                                          "【管理者】2026/11/10 |  | 社内"}));
  // The newest block has three rows even with one note line: the head, the contents and an empty
  // third row.
  QCOMPARE(block(d.model(), 1, 3), QStringList({"【営業 花子】2026/12/05 | ～(0,0) | 商談 | O'Neil様",
                                                "~展示会 | 展示会 |  | ",
                                                "~  |   |  | "}));
  QCOMPARE(block(d.model(), 4, 5), QStringList({"【営業 太郎】2026/12/01 | 09:00～10:30(30,0) | 商談 | 一",
                                                "~株式会社エービーシー | 株式会社エービーシー | 山田部長 | 二",
                                                "~基幹システム更改 | 基幹システム更改 | 佐藤課長 | 三",
                                                "~  |   |   | 四",
                                                "~  |   |   | 五"}));
  // Trace: 3 rows, then 5 rows for five note lines, then 3 rows, giving 11.
  QCOMPARE(d.model()->rows(), 11);
  const ColorTable& c = d.env.ctx().colors;
  // Colours alternate per block, not per row: row 3 ends block one, row 4 starts block two, and
  // row 9 starts block three.
  QCOMPARE(d.model()->rowColor(3), c.color(ColorTable::GRID01));
  QCOMPARE(d.model()->rowColor(4), c.color(ColorTable::GRID02));
  QCOMPARE(d.model()->rowColor(9), c.color(ColorTable::GRID01));
  QVERIFY(d.model()->blockEnds(3));
  QVERIFY(!d.model()->blockEnds(4));
  // The log gets one LOAD on opening and one UNLOAD on closing.
  QCOMPARE(d.env.p.logLines().filter("営業日報履歴画面 LOAD").size(), 1);
  QTest::mouseClick(d.w->cmdClose, Qt::LeftButton);
  QCOMPARE(d.env.p.logLines().filter("営業日報履歴画面 UNLOAD").size(), 1);
}

void tst_frmSLHistory::staffFilter() {
  Dialog d;
  d.open(1, kOwner, 1, 0);
  QCOMPARE(d.w->cmbTanto->currentData().toInt(), kOwner);
  QCOMPARE(heads(d.model()).size(), 1);
  // Only a department limits nothing.
  PNX_ComboSelect(d.w->cmbTanto, 0);
  QTest::mouseClick(d.w->cmdSearch, Qt::LeftButton);
  QCOMPARE(heads(d.model()).size(), 3);
  // The deal as the only filter.
  Dialog deal;
  deal.open(0, 0, 0, 2);
  QCOMPARE(deal.w->lblAnken->text(), "保守契約の更新");
  // Null travel times give empty minutes, shown as "(,)".
  QCOMPARE(heads(deal.model()), QStringList({"【営業 太郎】2026/12/08 | 10:00～11:00(,) | 商談"}));
}

void tst_frmSLHistory::noDepartmentLeavesNoStaff() {
  Dialog d;
  // Department 0 leaves only the blank staff item, so the staff member passed in is dropped and
  // every staff member's entries show.
  d.open(0, kOwner, 1, 0);
  QCOMPARE(d.w->cmbBumon->currentIndex(), 0);
  QCOMPARE(d.w->cmbTanto->count(), 1);
  QCOMPARE(heads(d.model()).size(), 3);
}

void tst_frmSLHistory::questionBeforeSearchWithoutCustomerAndDeal() {
  Dialog d;
  d.open(1, 0, 1, 0);
  QTest::mouseClick(d.w->cmdClear, Qt::LeftButton);
  QCOMPARE(d.w->CSNO(), 0);
  QCOMPARE(d.w->lblCustomer->text(), QString());
  QCOMPARE(d.model()->rows(), 0);
  // No aborts the search, and the grid stays empty.
  d.env.p.presenter.expect(kQuestion, MsgAnswer::No);
  QTest::mouseClick(d.w->cmdSearch, Qt::LeftButton);
  QCOMPARE(d.env.p.presenter.shown.last().style, 292);
  QCOMPARE(d.env.p.presenter.shown.last().title, "質問");
  QCOMPARE(d.model()->rows(), 0);
  d.env.p.presenter.expect(kQuestion, MsgAnswer::Yes);
  QTest::mouseClick(d.w->cmdSearch, Qt::LeftButton);
  // Yes searches without keys: four entries of both customers.
  QCOMPARE(heads(d.model()).size(), 4);  // every entry but the cancelled one
  QCOMPARE(d.env.p.presenter.pending(), 0);
  // A customer or a deal searches without asking.
  d.w->setAKNO(1);
  QTest::mouseClick(d.w->cmdSearch, Qt::LeftButton);
  QCOMPARE(heads(d.model()).size(), 1);
}

void tst_frmSLHistory::changedFiltersEmptyTheGrid() {
  Dialog d;
  d.open(1, 0, 1, 0);
  QVERIFY(d.model()->rows() > 0);
  // Any filter change empties the grid until the next search, so rows never show under filters
  // they were not read with.
  PNX_ComboSelect(d.w->cmbTanto, 1);
  QCOMPARE(d.model()->rows(), 0);
  QTest::mouseClick(d.w->cmdSearch, Qt::LeftButton);
  QCOMPARE(heads(d.model()).size(), 1);  // 管理者
  PNX_ComboSelect(d.w->cmbBumon, 0);
  QCOMPARE(d.model()->rows(), 0);
  QCOMPARE(d.w->cmbTanto->count(), 1);
  QTest::mouseClick(d.w->cmdSearch, Qt::LeftButton);
  QCOMPARE(heads(d.model()).size(), 3);
  QTest::mouseClick(d.w->cmdAnkenClear, Qt::LeftButton);
  QCOMPARE(d.model()->rows(), 0);
  // No entry found: the heading and one empty row.
  d.w->setCSNO(1);
  d.w->setAKNO(2);
  QTest::mouseClick(d.w->cmdSearch, Qt::LeftButton);
  QCOMPARE(d.model()->rows(), 1);
  QCOMPARE(d.model()->text(1, 1), QString());
}

void tst_frmSLHistory::pickersSetCustomerAndDeal() {
  {
    // The inner scope ends this dialog before pickers are installed.
    Dialog none;
    none.open(1, 0, 1, 0);
    QVERIFY(!none.w->cmdCustomer->isEnabled());
    QVERIFY(!none.w->cmdAnken->isEnabled());
  }
  auto pickers = std::make_shared<FakePickers>();
  PNX_SetEntryPickers(pickers);
  Dialog d;
  d.open(1, kOwner, 1, 1);
  QVERIFY(d.model()->rows() > 0);
  pickers->customer = EntryPick{2, QStringLiteral("長い名前の取引先株式会社")};
  QTest::mouseClick(d.w->cmdCustomer, Qt::LeftButton);
  QCOMPARE(pickers->requests.size(), 1);
  // The request carries the dialog's current staff member, department and customer name.
  QCOMPARE(pickers->requests.at(0).tantoNo, kOwner);
  QCOMPARE(pickers->requests.at(0).bumonNo, 1);
  QCOMPARE(pickers->requests.at(0).customerName, "株式会社エービーシー");
  QCOMPARE(d.w->CSNO(), 2);
  QCOMPARE(d.w->lblCustomer->text(), "長い名前の取引先株式会社");
  QCOMPARE(d.model()->rows(), 0);  // empty until the next search

  pickers->deal = EntryPick{2, QStringLiteral("保守契約の更新")};
  QTest::mouseClick(d.w->cmdAnken, Qt::LeftButton);
  // The deal request sees the customer just picked (2) but still the old deal (1).
  const EntryPickRequest& r = pickers->requests.at(1);
  QCOMPARE(r.ankenNo, 1);
  QCOMPARE(r.customerNo, 2);
  QCOMPARE(r.customerName, "長い名前の取引先株式会社");
  QCOMPARE(r.ankenName, "基幹システム更改");
  QCOMPARE(d.w->AKNO(), 2);
  QCOMPARE(d.w->lblAnken->text(), "保守契約の更新");
  QTest::mouseClick(d.w->cmdSearch, Qt::LeftButton);
  QCOMPARE(heads(d.model()), QStringList({"【営業 太郎】2026/12/08 | 10:00～11:00(,) | 商談"}));

  // Closed without a choice: nothing changes.
  pickers->customer.reset();
  // An empty pick changes neither the key nor the grid.
  QTest::mouseClick(d.w->cmdCustomer, Qt::LeftButton);
  QCOMPARE(d.w->CSNO(), 2);
  QVERIFY(d.model()->rows() > 0);
}

void tst_frmSLHistory::referenceModeZeroShowsOnlyOwnEntries() {
  // Logged in as kOwner with reference mode 0, only the login's own entries show, whatever staff
  // member is passed.
  Dialog d(kOwner, 0);
  d.open(0, 0, 1, 0);  // a list that passes no staff member
  QCOMPARE(heads(d.model()), QStringList({"【営業 太郎】2026/12/01 | 09:00～10:30(30,0) | 商談"}));
  QVERIFY(d.w->txtTanto->isVisible());
  QCOMPARE(d.w->txtTanto->text(), "営業 太郎");
  QVERIFY(!d.w->cmbTanto->isEnabled());
  QVERIFY(d.w->grab().save(testOutputPath(QStringLiteral("frmSLHistory_refer0.png"))));
  QTest::mouseClick(d.w->cmdClear, Qt::LeftButton);
  d.env.p.presenter.expect(kQuestion, MsgAnswer::Yes);
  QTest::mouseClick(d.w->cmdSearch, Qt::LeftButton);
  // Two of the user's entries across customers 1 and 2; the cancelled one stays out.
  QCOMPARE(heads(d.model()).size(), 2);  // the user's own entries of every customer
}

void tst_frmSLHistory::timeText_data() {
  QTest::addColumn<QVariant>("start");
  QTest::addColumn<QVariant>("end");
  QTest::addColumn<QVariant>("moveB");
  QTest::addColumn<QVariant>("moveA");
  QTest::addColumn<QString>("text");
  // A default QVariant is null, which reads as a missing time.
  const QVariant null;
  QTest::newRow("nothing") << null << null << null << null << "";
  QTest::newRow("travel 0 and 0") << null << null << QVariant(0) << QVariant(0) << "～(0,0)";
  QTest::newRow("all") << QVariant("0900") << QVariant("1030") << QVariant(30) << QVariant(0) << "09:00～10:30(30,0)";
  QTest::newRow("start only") << QVariant("0900") << null << null << null << "09:00～(,)";
  // Neither "9" nor "2500" reads as a time, so both sides stay blank and only the travel after
  // shows.
  QTest::newRow("not a time") << QVariant("9") << QVariant("2500") << null << QVariant(10) << "～(,10)";
}

void tst_frmSLHistory::timeText() {
  QFETCH(QVariant, start);
  QFETCH(QVariant, end);
  QFETCH(QVariant, moveB);
  QFETCH(QVariant, moveA);
  QFETCH(QString, text);
  HistoryEntry e;
  e.startTime = start;
  e.endTime = end;
  e.moveB = moveB;
  e.moveA = moveA;
  QCOMPARE(HistoryModel::timeText(e), text);
}

void tst_frmSLHistory::longHistoryComesInPortions() {
  Dialog d;
  Db& db = *d.env.db;
  {
    // One transaction commits all 1500 inserts together.
    Transaction t(db);
    QDate day(2025, 1, 1);
    // Four entries a day from 2025-01-01 (day i/4, sequence 1 + i%4); with the fixture's
    // 2026/12/05 entry this gives 1501.
    for (int i = 0; i < 1500; ++i)
      db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, CSNO, DVCTNO, DVNO) VALUES (3, ?, ?, '0900', 2, 1, 2)",
                 {day.addDays(i / 4).toString("yyyyMMdd"), 1 + i % 4});
    t.commit();
  }
  d.open(1, kOther, 0, 0);
  HistoryModel* m = d.model();
  const int first = m->entries();
  // The first read loads at least one portion but not everything.
  QVERIFY2(first >= HistoryModel::kFirstPortion && first < 1500, qPrintable(QString::number(first)));
  QVERIFY(m->canFetchMore({}));
  QCOMPARE(m->text(1, 1), "【営業 花子】2026/12/05");
  // Scrolling to the end of what is there reads the next portion.
  QScrollBar* bar = d.w->mfgMain->verticalScrollBar();
  // Reaching the bottom makes the view call fetchMore.
  bar->setValue(bar->maximum());
  QCoreApplication::processEvents();
  QVERIFY(m->entries() > first);
  m->fetchAll();
  QCOMPARE(m->entries(), 1501);
  // The oldest block has no notes, so it is three rows long and its head is at rows() - 2.
  QCOMPARE(m->text(1, m->rows() - 2), "【営業 花子】2025/01/01");
}

void tst_frmSLHistory::notesColumnShowsAWholeLine_data() {
  QTest::addColumn<QString>("line");  // a full line of the 92-byte wrap
  QTest::addColumn<int>("newer");     // entries listed before the one with the line
  // The first line PNX_TextWrapOS makes of 60 kana is one full wrapped line.
  QTest::newRow("kana") << PNX_TextWrapOS(QString(60, u'あ')).first() << 0;
  QTest::newRow("capitals") << QString(92, u'W') << 0;
  QTest::newRow("mixed") << QStringLiteral("ABC-1234 WORKSHOP 打合せ MEETING@HQ ") + QString(20, u'M') + QStringLiteral("見積") << 0;
  // Ten entries more than a portion push the long line into a later fetch, so widening must also
  // happen as portions arrive.
  QTest::newRow("later portion") << QString(92, u'W') << HistoryModel::kFirstPortion + 10;
}

// However wide its letters, a full line of notes shows whole, never ending in "…": the notes
// column takes the widest line read so far, and the grid scrolls sideways to it.
void tst_frmSLHistory::notesColumnShowsAWholeLine() {
  QFETCH(QString, line);
  QFETCH(int, newer);
  // The line must fit a single wrap line, or the test would measure only part of it.
  QCOMPARE(PNX_TextWrapOS(line), QStringList{line});
  Dialog d;
  Db& db = *d.env.db;
  put(db, {.tnno = kOwner, .drymd = "20260101", .drseq = 1, .csno = 2, .notes = line});
  for (int i = 0; i < newer; ++i)
    put(db, {.tnno = kOwner, .drymd = "20260102", .drseq = 1 + i, .csno = 2, .notes = "短い備考"});
  d.open(1, 0, 2, 0);
  HistoryGrid* g = d.w->mfgMain;
  HistoryModel* m = d.model();
  m->fetchAll();
  int row = 1;
  while (row <= m->rows() && m->text(4, row) != line) ++row;
  QVERIFY(row <= m->rows());
  // View column 3 shows model column 4; the 7 pixels cover the cell's text margins.
  const int need = g->fontMetrics().horizontalAdvance(line) + 7;  // the cell's text margins
  QVERIFY2(g->columnWidth(3) >= need, qPrintable(QStringLiteral("%1 < %2").arg(g->columnWidth(3)).arg(need)));
  // The line's end can be scrolled into sight.
  QScrollBar* bar = g->horizontalScrollBar();
  bar->setValue(bar->maximum());
  // At the scroll maximum, the notes column's start plus its needed width fits inside the
  // viewport.
  QVERIFY(g->columnViewportPosition(3) + need <= g->viewport()->width());
}

void tst_frmSLHistory::screenshot() {
  // Installed pickers enable the picker buttons in the picture; cleanup removes them afterwards.
  PNX_SetEntryPickers(std::make_shared<FakePickers>());
  Dialog d;
  put(*d.env.db, {.tnno = kOwner, .drymd = "20261210", .drseq = 2, .start = "1400", .end = "1530", .moveB = 20,
                  .moveA = 20, .csno = 1, .akno = 1, .tanto1 = "山田部長",
                  .notes = "新システムの導入スケジュールについて打合せ。来月中旬までに見積書を再提出することで合意した。"
                           "先方は保守費用の圧縮を重視している。\r\n次回は技術担当を同行する。\r\n"
                           "MODEL WX-9000 / SERVER RACK M4 / WORKSTATION W7 MAINTENANCE PLAN FY2027 REVIEW - WWW.EXAMPLE"});
  d.open(1, 0, 1, 1);
  QVERIFY(d.w->grab().save(testOutputPath(QStringLiteral("frmSLHistory.png"))));
}

QTEST_MAIN(tst_frmSLHistory)
#include "tst_frmSLHistory.moc"
