/*
 * Qt Test cases for the analysis list screen frmAZList and its detail dialog frmAZListProgress,
 * run over the azfix Env fixture. The Screen helper sets the refer mode and the remembered
 * department and staff member on the context before open() builds the window, which searches as it
 * opens. Its destructor closes the window and checks that every expected message and dialog was
 * used and that no unexpected message appeared. gridLines and detailRows flatten the two grids
 * into strings that are compared with fixture lines such as kAllLines, and the mouse helpers click
 * real cell centres so that the grid's own double-click signal fires.
 */
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "AnalysisFixture.h"
#include "DateTyping.h"
#include "analysis/frmAZList.h"
#include "analysis/frmAZListProgress.h"
#include "csv_exchange/CsvScreens.h"
#include "csv_exchange/frmCSVOut.h"
#include "platform/grid/ReportGrid.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/report/ReportPreview.h"
#include "platform/text/Cp932.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"

using namespace azfix;

namespace {

// The grid's rows in the form of the fixture's lines (keys from the hidden columns).
QStringList gridLines(const SpreadGrid* g) {
  // The hidden key columns 7 to 11 come first, joined by "/", then visible columns 1 to 5 joined
  // by "|", then the total in column 6. Example: "2/1/1/2/1 営業 太郎|株式会社エービーシー|訪問|商談|基幹システム更改 45分".
  QStringList rows;
  for (int r = 1; r <= g->maxRows(); ++r) {
    rows << QStringLiteral("%1/%2/%3/%4/%5 ")
                    .arg(g->text(7, r), g->text(8, r), g->text(9, r), g->text(10, r), g->text(11, r)) +
                QStringList({g->text(1, r), g->text(2, r), g->text(3, r), g->text(4, r), g->text(5, r)}).join(u'|') +
                u' ' + g->text(6, r);
  }
  return rows;
}

// The detail's rows as "a | b | c | d", "~" before a merged row.
QStringList detailRows(const ReportGrid* g) {
  // Each row joins columns 1 to 4 with " | ". A row that rowMerge reports is prefixed with "~".
  QStringList rows;
  for (int r = 1; r <= g->maxRows(); ++r)
    rows << (g->rowMerge(r) ? QStringLiteral("~") : QString()) +
                QStringList({g->text(1, r), g->text(2, r), g->text(3, r), g->text(4, r)}).join(QStringLiteral(" | "));
  return rows;
}

QPoint cellCenter(const SpreadGrid* g, int col, int row) {
  // Grid rows and columns are 1-based, while the model index is 0-based, hence the minus one.
  return g->visualRect(g->model()->index(row - 1, col - 1)).center();
}

void doubleClick(SpreadGrid* g, int col, int row) {
  // A click precedes the double click, as a real mouse gives. Both land on the centre of the same
  // cell.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCenter(g, col, row));
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cellCenter(g, col, row));
}

struct Screen {
  Env env;
  std::unique_ptr<frmAZList> w;
  // By default, the administrator with no remembered department or staff member, in refer mode 1.
  explicit Screen(int login = kAdmin, int searchBmno = 0, int searchTnno = 0, int referMode = 1) : env(login) {
    env.ctx().referMode = referMode;
    env.ctx().login.searchBmno = searchBmno;
    env.ctx().login.searchTnno = searchTnno;
    registerCsvScreens();
  }
  ~Screen() {
    // Closing first lets the screen log its UNLOAD and raise any last message before the counts
    // are checked.
    if (w) w->close();
    QCOMPARE(env.p.presenter.pending(), 0);
    QCOMPARE(env.p.dialogs.pending(), 0);
    QVERIFY(env.p.presenter.unexpected.isEmpty());
  }
  void open() {
    w = std::make_unique<frmAZList>(env.ctx());
    w->resize(1200, 560);
    w->show();
    // Waits until the window is exposed, so grabs and mouse positions refer to a laid-out view.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  }
  void search() { QTest::mouseClick(w->cmdSearch, Qt::LeftButton); }
};

}  // namespace

class tst_frmAZList : public QObject {
  Q_OBJECT
 private slots:
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  void opensWithTheSearchRun();
  void openingWithNothingFoundSaysNothing();
  void search();
  void filterChangeEmptiesTheGrid_data();
  void filterChangeEmptiesTheGrid();
  void typedDatePartsTake();
  void referenceModeZeroHoldsToTheOwnLines();
  void doubleClickOpensTheDetail();
  void csvSavesTheGrid();
  void printShowsThePreview();
  void refreshDataRecolours();
};

void tst_frmAZList::opensWithTheSearchRun() {
  Screen s;
  s.open();
  QCOMPARE(s.w->dtpFrom->date(), QDate(2026, 11, 14));
  QCOMPARE(s.w->dtpTo->date(), QDate(2026, 12, 14));
  QCOMPARE(s.w->cmbBumon->currentIndex(), 0);
  QCOMPARE(s.w->cmbBumon->count(), 3);  // blank, and the two departments of the login user's office
  QCOMPARE(gridLines(s.w->spdList), kAllLines);
  // Columns 1 to 6 are shown and 7 to 11, the keys, are hidden.
  for (int c = 1; c <= 11; ++c) QCOMPARE(s.w->spdList->isColHidden(c), c >= 7);
  QCOMPARE(s.w->spdList->text(1, 0), "担当者名");
  QCOMPARE(s.w->spdList->text(6, 0), "合計時間");
  QVERIFY(s.w->loaded());
  QVERIFY(s.w->txtBumon->isHidden());
  QVERIFY(s.w->cmbBumon->isEnabled());
  // Each open logs LOAD exactly once, and the close logs UNLOAD once.
  QCOMPARE(s.env.p.logLines().filter("一覧画面 LOAD").size(), 1);
  QVERIFY(s.w->grab().save(testOutputPath("frmAZList.png")));
  s.w->close();
  QCOMPARE(s.env.p.logLines().filter("一覧画面 UNLOAD").size(), 1);
}

void tst_frmAZList::openingWithNothingFoundSaysNothing() {
  Screen s(kAdmin, 1, kAdmin);  // the administrator has no entries
  s.open();
  QCOMPARE(s.w->cmbTanto->currentData().toInt(), kAdmin);
  QCOMPARE(s.w->spdList->maxRows(), 0);
  // Opening with no rows says nothing. Only 検索 warns when nothing is found.
  QVERIFY(s.env.p.presenter.shown.isEmpty());
}

void tst_frmAZList::search() {
  Screen s(kAdmin, 1, kTaro);
  s.open();
  // Department 1 with 太郎 gives six rows over the default period.
  QCOMPARE(s.w->spdList->maxRows(), 6);
  // From after to: warned, the grid stays.
  s.w->dtpFrom->setDate(QDate(2026, 12, 3));
  s.w->dtpTo->setDate(QDate(2026, 12, 2));
  s.env.p.presenter.expect("開始日が終了日より前の日付です。");
  s.search();
  QCOMPARE(s.env.p.presenter.shown.last().style, 48);
  QCOMPARE(s.w->spdList->maxRows(), 0);  // emptied by the date change already
  // Equal days pass.
  s.w->dtpFrom->setDate(QDate(2026, 12, 2));
  s.search();
  QCOMPARE(gridLines(s.w->spdList),
           QStringList{"2/1/1/2/1 営業 太郎|株式会社エービーシー|訪問|商談|基幹システム更改 45分"});
  // Nothing found after 検索 is said.
  s.w->dtpFrom->setDate(QDate(2026, 12, 6));
  s.w->dtpTo->setDate(QDate(2026, 12, 6));
  s.env.p.presenter.expect("検索条件に一致するデータは存在しません。");
  s.search();
  QCOMPARE(s.env.p.presenter.shown.last().style, 64);
  QCOMPARE(s.env.p.presenter.shown.last().title, "情報");
}

void tst_frmAZList::filterChangeEmptiesTheGrid_data() {
  QTest::addColumn<QString>("change");
  QTest::newRow("department") << "bumon";
  QTest::newRow("staff") << "tanto";
  QTest::newRow("from") << "from";
  QTest::newRow("to") << "to";
}

void tst_frmAZList::filterChangeEmptiesTheGrid() {
  // Each of the four filters empties the grid as soon as it changes, without a search.
  QFETCH(QString, change);
  Screen s(kAdmin, 1, 0);
  s.open();
  QCOMPARE(s.w->spdList->maxRows(), 7);
  if (change == "bumon") PNX_ComboBoxSelect(s.w->cmbBumon, 2);
  if (change == "tanto") PNX_ComboBoxSelect(s.w->cmbTanto, kHanako);
  if (change == "from") s.w->dtpFrom->setDate(QDate(2026, 11, 1));
  if (change == "to") s.w->dtpTo->setDate(QDate(2026, 12, 31));
  QCOMPARE(s.w->spdList->maxRows(), 0);
  // The CSV save and the print refuse until the next search.
  s.env.p.presenter.expect("出力するデータを表示してください。").expect("出力するデータを表示してください。");
  QTest::mouseClick(s.w->cmdCSV, Qt::LeftButton);
  QTest::mouseClick(s.w->cmdPrint, Qt::LeftButton);
  QCOMPARE(s.env.p.dialogs.dialogsShown.size(), 0);
  // The CSV kind stays None, so the CSV dialog was never started.
  QCOMPARE(s.env.ctx().csvOutKind, CSVOutKind::None);
  s.search();
  QVERIFY(s.w->spdList->maxRows() > 0);
}

void tst_frmAZList::typedDatePartsTake() {
  Screen s;
  s.open();
  for (DateBox* box : {s.w->dtpFrom, s.w->dtpTo}) {
    auto* text = box->findChild<QLineEdit*>();
    // Each date box is wide enough to show a whole date.
    QVERIFY(text->width() >= text->fontMetrics().horizontalAdvance(QStringLiteral("2026/12/14")));
  }
  // Year, month and day are replaced one part at a time: 2025, then 06, then 03.
  typeIntoDatePart(s.w->dtpFrom, QStringLiteral("20"), QStringLiteral("2025"));
  typeIntoDatePart(s.w->dtpFrom, QStringLiteral("2025/1"), QStringLiteral("06"));
  typeIntoDatePart(s.w->dtpFrom, QStringLiteral("2025/06/1"), QStringLiteral("03"));
  QCOMPARE(s.w->dtpFrom->date(), QDate(2025, 6, 3));
  typeIntoDatePart(s.w->dtpTo, QStringLiteral("2026/12/1"), QStringLiteral("20"));
  QCOMPARE(s.w->dtpTo->date(), QDate(2026, 12, 20));
}

void tst_frmAZList::referenceModeZeroHoldsToTheOwnLines() {
  // 太郎 remembered 次郎 of department 2 from a time of another mode.
  Screen s(kTaro, 2, kJiro, 0);
  s.open();
  // Refer mode 0 ignores the remembered department 2 and 次郎. It fixes the filters to the user's
  // own department and name, disables the lists and shows the fixed text boxes.
  QCOMPARE(s.w->cmbBumon->currentData().toInt(), 1);
  QCOMPARE(s.w->cmbTanto->currentData().toInt(), kTaro);
  QVERIFY(!s.w->cmbBumon->isEnabled());
  QVERIFY(s.w->txtBumon->isVisible());
  QCOMPARE(s.w->txtTanto->text(), "営業 太郎");
  // The first six fixture lines are 太郎's own.
  const QStringList own = kAllLines.mid(0, 6);
  QCOMPARE(gridLines(s.w->spdList), own);
  // Whatever the lists are made to hold, the search reads the user's own lines.
  PNX_ComboBoxSelect(s.w->cmbBumon, 2);
  PNX_ComboBoxSelect(s.w->cmbTanto, kJiro);
  s.search();
  QCOMPARE(gridLines(s.w->spdList), own);
}

void tst_frmAZList::doubleClickOpensTheDetail() {
  Screen s(kAdmin, 1, kTaro);
  s.open();
  const int row = 4;  // 2/1/1/2/1, three days
  QCOMPARE(s.w->spdList->text(11, row), "1");
  // The heading row does nothing.
  QSignalSpy dbl(s.w->spdList, &SpreadGrid::dblClick);
  const QHeaderView* header = s.w->spdList->horizontalHeader();
  // A point 10 pixels into the first column's heading and 5 pixels from the top of the header.
  const QPoint heading(header->sectionViewportPosition(1) + 10, 5);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, heading);
  QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, heading);
  // The grid emits dblClick once with row 0, and the heading row opens no dialog.
  QCOMPARE(dbl.count(), 1);
  QCOMPARE(dbl.at(0).at(1).toInt(), 0);
  QCOMPARE(s.env.p.dialogs.dialogsShown.size(), 0);

  QStringList rows;
  QColor first, second;
  // Reads everything from the detail while it is open, then closes it with its own button.
  s.env.p.dialogs.expectDialog([&](QDialog& d) {
    auto* detail = qobject_cast<frmAZListProgress*>(&d);
    QVERIFY(detail);
    QCOMPARE(detail->windowTitle(), "分析一覧詳細");
    QCOMPARE(detail->txtTanto->text(), "営業 太郎");
    QCOMPARE(detail->txtCustomer->text(), "株式会社エービーシー");
    QCOMPARE(detail->txtAKName->text(), "基幹システム更改");
    QCOMPARE(detail->txtDVCT->text(), "訪問");
    QCOMPARE(detail->txtDV->text(), "商談");
    QCOMPARE(detail->txtTime->text(), "2時間45分");
    QCOMPARE(detail->TNNO(), kTaro);
    QCOMPARE(detail->AKNO(), 1);
    // The period is passed as yyyymmdd numbers.
    QCOMPARE(detail->FROMYMD(), 20261114);
    QCOMPARE(detail->TOYMD(), 20261214);
    rows = detailRows(detail->mfgMain);
    first = detail->mfgMain->backColor(4, 5);
    second = detail->mfgMain->backColor(4, 6);
    QCOMPARE(detail->mfgMain->mergedSpan(1, 3), 2);  // the deal across columns 1 and 2
    QCOMPARE(detail->mfgMain->mergedSpan(1, 4), 3);  // the blank cells of a further line
    QCOMPARE(detail->mfgMain->mergedSpan(1, 1), 1);
    QVERIFY(QTest::qWaitForWindowExposed(detail));
    QVERIFY(detail->grab().save(testOutputPath("frmAZListProgress.png")));
    QTest::mouseClick(detail->cmdClose, Qt::LeftButton);
  });
  doubleClick(s.w->spdList, 2, row);
  QCOMPARE(s.env.p.dialogs.dialogsShown, QStringList{"frmAZListProgress"});
  // Eleven rows: one line per entry, merged follow-up lines and blank lines.
  QCOMPARE(rows.size(), 11);
  QCOMPARE(rows[0], "【営業 太郎】2026/12/09 | 10:00～10:30(,) | 商談 | 一行目");
  QCOMPARE(rows[5], "【営業 太郎】2026/12/02 | 13:00～13:45(,15) | 商談 | ");
  QCOMPARE(rows[6], "~株式会社エービーシー | 45分 | 山田部長 | ");
  // Rows 5 and 6 of column 4 alternate between the two grid colours.
  QCOMPARE(first, s.env.ctx().colors.color(ColorTable::GRID01));
  QCOMPARE(second, s.env.ctx().colors.color(ColorTable::GRID02));
  QCOMPARE(s.env.p.logLines().filter("分析一覧詳細画面 UNLOAD").size(), 1);

  // A line whose entries are gone since the search: the heading and one empty line.
  s.env.db->execute("DELETE FROM T_DR WHERE TNNO = ? AND CSNO = 1", {kTaro});
  s.env.p.dialogs.expectDialog([&](QDialog& d) {
    rows = detailRows(qobject_cast<frmAZListProgress*>(&d)->mfgMain);
  });
  doubleClick(s.w->spdList, 2, row);
  // The grid row still holds the old keys, so the detail opens but shows one empty line.
  QCOMPARE(rows, QStringList{" |  |  | "});
}

void tst_frmAZList::csvSavesTheGrid() {
  // Department 2 with every staff member, which gives a single row for 次郎.
  Screen s(kAdmin, 2, 0);
  s.open();
  const QString path = s.env.p.path("分析.csv");
  s.env.p.dialogs.answerFile(path);
  s.env.p.dialogs.expectDialog([&](QDialog& d) {
    auto* dlg = qobject_cast<frmCSVOut*>(&d);
    QVERIFY(dlg);
    QCOMPARE(s.env.ctx().csvOutKind, CSVOutKind::AZList);
    // The folder button opens the file dialog that answerFile has been primed for.
    dlg->cmdFolder->click();
    s.env.p.presenter.expect("【分析一覧】を", 6).expect("CSV出力しました。");
    dlg->cmdExecute->click();
    dlg->cmdClose->click();
  });
  QTest::mouseClick(s.w->cmdCSV, Qt::LeftButton);
  // The proposed file name is 分析一覧.csv.
  QVERIFY(s.env.p.dialogs.lastProposed.endsWith("/分析一覧.csv"));
  // The CSV kind goes back to None once the dialog closes.
  QCOMPARE(s.env.ctx().csvOutKind, CSVOutKind::None);
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  // The hidden key columns leave nothing; the last column is hidden, so lines end in a comma.
  QCOMPARE(Cp932::decode(f.readAll()),
           QStringLiteral("\"担当者名\",\"顧客名\",\"目的\",\"目的内容\",\"案件名\",\"合計時間\",\r\n"
                          "\"営業 次郎\",\"株式会社エービーシー\",\"訪問\",\"商談\",\"\",\"2時間00分\",\r\n"));
}

void tst_frmAZList::printShowsThePreview() {
  Screen s(kAdmin, 1, 0);
  s.open();
  QString title;
  int pages = 0;
  // A sentinel, so that the check can tell whether the callback ever ran.
  QString status = QStringLiteral("(not looked at)");
  s.env.p.dialogs.expectDialog([&](QDialog& d) {
    title = d.windowTitle();
    if (auto* p = qobject_cast<ReportPreview*>(&d)) pages = p->pageCount();
    status = s.w->stsMain->currentMessage();
  });
  QTest::mouseClick(s.w->cmdPrint, Qt::LeftButton);
  QCOMPARE(title, "一覧プレビュー");
  QCOMPARE(status, QString());  // the progress of the filling is gone while the preview shows
  QCOMPARE(pages, 1);
  QCOMPARE(s.env.p.logLines().filter("一覧帳票を出力しました。").size(), 1);
}

void tst_frmAZList::refreshDataRecolours() {
  Screen s(kAdmin, 1, 0);
  s.open();
  // Only the context colour changes. RefreshData is called by name through the meta-object, as a
  // slot.
  s.env.ctx().colors.values[ColorTable::GRID01] = 0x00FF00;
  QVERIFY(QMetaObject::invokeMethod(s.w.get(), "RefreshData"));
  QCOMPARE(s.w->spdList->backColor(1, 1), QColor(0, 0xFF, 0));
  QCOMPARE(s.w->spdList->maxRows(), 7);  // not searched again
}

QTEST_MAIN(tst_frmAZList)
#include "tst_frmAZList.moc"
