/*
 * Exercises the day list dialog (frmReport_List), which shows each entry of one staff member's day
 * as a block of grid rows. Column 1 holds the time and customer, column 2 the activity and
 * contact, and column 3 the notes, one line per row. Dialog::open sets the member and the yyyymmdd
 * day before Initialize fills the grid, so both setters must come first. Tests read the grid
 * through ReportGrid's 1-based text(column, row) and compare the totals boxes. Printing is
 * observed by replacing the daily-report print function with PNX_SetReportDPrint, which cleanup
 * resets after every test.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include "ReportFixture.h"
#include "core/TextUtil.h"
#include "platform/grid/ReportGrid.h"
#include "schedule/ReportDPrint.h"
#include "schedule/frmReport_List.h"

using namespace report_fixture;

namespace {

// This text wraps into exactly two lines under PNX_TextWrapOS, as listsTheDay asserts, and is
// reused wherever a test needs a wrapped line of notes.
const QString kLongLine = QStringLiteral("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをんアイウエオカキ");

// The grid's rows as "col1 | col2 | col3", with "~" before a merged row.
QStringList gridRows(const ReportGrid* g) {
  // Rows run from 1 to maxRows(), and only the first three columns are read.
  QStringList rows;
  for (int r = 1; r <= g->maxRows(); ++r)
    rows << (g->rowMerge(r) ? QStringLiteral("~") : QString()) +
                QStringList({g->text(1, r), g->text(2, r), g->text(3, r)}).join(QStringLiteral(" | "));
  return rows;
}

struct Dialog {
  Env env;
  std::unique_ptr<frmReport_List> w;
  // The login defaults to kOwner. The member shown is chosen separately in open(), so a test can
  // view another member's day.
  explicit Dialog(int login = kOwner) : env(login) {}
  void open(int tnno, int ymd) {
    w = std::make_unique<frmReport_List>(env.ctx());
    w->setTNNO(tnno);
    w->setYMD(ymd);
    w->Initialize();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  }
  // The five totals in screen order: done minutes, travel minutes, planned count, done count and
  // cancelled count.
  QStringList totals() const {
    return {w->txtTime->text(), w->txtMove->text(), w->txtPlan->text(), w->txtJisseki->text(), w->txtCancel->text()};
  }
};

// Each of the five entries hits one layout case: five note lines, no times, a cancelled visit, no
// activity kind, and a three-digit start time with notes that wrap.
void fillDay(Db& db) {
  put(db, {.drseq = 1, .start = "0900", .end = "1030", .moveB = 30, .moveA = 0, .csno = 1, .akno = 1,
           .tanto1 = "山田部長", .notes = "一行目\r\n二行目\r\n三行目\r\n四行目\r\n五行目"});
  // With no start or end, the time part of the first column stays blank.
  put(db, {.drseq = 2, .dvno = kShodanPlan, .contents = "下見"});
  put(db, {.drseq = 3, .start = "1300", .end = "1400", .moveB = 20, .csno = 2, .dvno = kShodanCancel});
  // With dvno set to QVariant() no activity is stored, so the second column's heading is empty.
  put(db, {.drseq = 4, .start = "1400", .end = "1430", .dvctno = 0, .dvno = QVariant()});
  // The three-digit start counts as 09:30 in the totals, yet the row shows only the end time, as
  // listsTheDay expects. The notes contain an apostrophe and a line long enough to wrap.
  put(db, {.drseq = 5, .start = "930", .end = "1100", .moveA = 15, .dvctno = 2, .dvno = kKaigiDone,
           .contents = "社内MTG", .notes = "O'Neil様と打合せ\r\n" + kLongLine});
}

}  // namespace

class tst_frmReport_List : public QObject {
  Q_OBJECT
 private slots:
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  // Restores the default daily-report print after each test, so a replaced print function cannot
  // reach the next one.
  void cleanup() { PNX_SetReportDPrint({}); }
  void listsTheDay();
  void emptyDay();
  void splitNotes_data();
  void splitNotes();
  void browsesDayByDay();
  void browsingKeepsToTheRangeOfDates_data();
  void browsingKeepsToTheRangeOfDates();
  void printHandsTheDayToTheDailyReport();
  void notesColumnShowsAWholeLine_data();
  void notesColumnShowsAWholeLine();
  void notesAfterATabShow_data();
  void notesAfterATabShow();
  void screenshot();
};

void tst_frmReport_List::listsTheDay() {
  Dialog d;
  fillDay(*d.env.db);
  d.open(kOwner, 20261214);
  QCOMPARE(d.w->windowTitle(), "営業日報一覧 - 【営業 太郎】");
  QCOMPARE(d.w->lblDate->text(), "令和 8年 12月 14日(月)");
  // The expected note rows take their wrapping from PNX_TextWrapOS rather than being written out.
  const QStringList longLines = PNX_TextWrapOS(kLongLine);
  QCOMPARE(longLines.size(), 2);
  // Each entry takes at least three rows, or as many as its notes need: five note lines give the
  // first entry five rows. A "~" row continues the entry above it.
  QCOMPARE(gridRows(d.w->mfgMain), QStringList({
      "09:00～10:30(30,0) | 【実績】 商談 | 一行目",
      "~株式会社エービーシー | 山田部長 | 二行目",
      "~基幹システム更改 |  | 三行目",
      "~  |   | 四行目",
      "~  |   | 五行目",
      " | 【予定】 商談 | ",
      "~下見 |  | ",
      "~  |  | ",
      "13:00～14:00(20,0) | 【取消】 商談 | ",
      "~長い名前の取引先株式会社 |  | ",
      "~  |  | ",
      "14:00～14:30(0,0) |  | ",
      "~  |  | ",
      "~  |  | ",
      "～11:00(0,15) | 【実績】 会議 | O'Neil様と打合せ",
      "~社内MTG |  | " + longLines.at(0),
      "~  |  | " + longLines.at(1),
  }));
  // Entries alternate their colours as wholes.
  const QColor odd = d.env.ctx().colors.color(ColorTable::GRID01);
  const QColor even = d.env.ctx().colors.color(ColorTable::GRID02);
  // backColor takes the column, then the row. Rows 1 to 5 are the first entry, 6 to 8 the second
  // and 9 to 11 the third, which takes the odd colour again.
  QCOMPARE(d.w->mfgMain->backColor(1, 1), odd);
  QCOMPARE(d.w->mfgMain->backColor(3, 5), odd);
  QCOMPARE(d.w->mfgMain->backColor(1, 6), even);
  QCOMPARE(d.w->mfgMain->backColor(3, 8), even);
  QCOMPARE(d.w->mfgMain->backColor(2, 9), odd);
  // Blank neighbours of later rows merge; the first row of an entry never does.
  QCOMPARE(d.w->mfgMain->mergedSpan(1, 4), 2);
  QCOMPARE(d.w->mfgMain->mergedSpan(1, 1), 1);
  // Done minutes: 90 and 90 (a three-digit start is 09:30); travel of done entries only.
  QCOMPARE(d.totals(), QStringList({"180分", "45分", "1", "2", "1"}));
  QCOMPARE(d.env.p.logLines().filter("営業日報一覧画面 LOAD").size(), 1);
  // Closing hides the dialog and writes the unload line.
  QTest::mouseClick(d.w->cmdClose, Qt::LeftButton);
  QVERIFY(!d.w->isVisible());
  QCOMPARE(d.env.p.logLines().filter("営業日報一覧画面 UNLOAD").size(), 1);
}

void tst_frmReport_List::emptyDay() {
  Dialog d;
  // This member's name is empty, so the title drops its bracketed name part.
  d.env.db->execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) "
                    "VALUES (9, '', 1, 'NONAME', NULL, 0, 0)");
  d.open(9, 20261214);
  QCOMPARE(d.w->windowTitle(), "営業日報一覧");
  // An empty day still shows one blank row, and every total is zero.
  QCOMPARE(gridRows(d.w->mfgMain), QStringList({" |  | "}));
  QCOMPARE(d.totals(), QStringList({"0分", "0分", "0", "0", "0"}));
}

void tst_frmReport_List::splitNotes_data() {
  QTest::addColumn<QString>("notes");
  QTest::addColumn<QStringList>("lines");
  // Empty notes give three empty lines. Other notes give one line per break or wrap, without
  // padding, as the one-line case shows.
  QTest::newRow("empty") << "" << QStringList({"", "", ""});
  QTest::newRow("one line") << "訪問" << QStringList({"訪問"});
  QTest::newRow("breaks") << "a\r\nb\r\nc\r\nd" << QStringList({"a", "b", "c", "d"});
  // Empty lines are kept, both at the start and after a wrapped line. A bare line feed breaks a
  // line just as CR LF does.
  QTest::newRow("leading empty line") << "\r\nx" << QStringList({"", "x"});
  QTest::newRow("empty line after a wrapped one")
      << kLongLine + kLongLine + "\r\n\r\nend"
      << (PNX_TextWrapOS(kLongLine + kLongLine) + QStringList({"", "end"}));
  QTest::newRow("line feeds alone") << "a\nb" << QStringList({"a", "b"});
}

void tst_frmReport_List::splitNotes() {
  QFETCH(QString, notes);
  QFETCH(QStringList, lines);
  QCOMPARE(frmReport_List::frmReport_List_SplitNotes(notes), lines);
}

void tst_frmReport_List::browsesDayByDay() {
  Dialog d;
  // The only entry is on the day after the opening day, so the first fill is empty and one step
  // forward finds it, crossing the month boundary.
  put(*d.env.db, {.drymd = "20261201", .drseq = 1, .start = "0900", .end = "1000", .csno = 1});
  d.open(kOwner, 20261130);
  QCOMPARE(gridRows(d.w->mfgMain), QStringList({" |  | "}));
  QTest::mouseClick(d.w->cmdNext, Qt::LeftButton);
  QCOMPARE(d.w->YMD(), 20261201);
  QCOMPARE(d.w->lblDate->text(), "令和 8年 12月 1日(火)");
  QCOMPARE(d.w->mfgMain->text(1, 1), "09:00～10:00(0,0)");
  QCOMPARE(d.totals().at(0), "60分");
  QVERIFY(d.w->cmdNext->isEnabled());
  QTest::mouseClick(d.w->cmdBack, Qt::LeftButton);
  // Two steps back go past the opening day to an empty one, and every total returns to zero.
  QTest::mouseClick(d.w->cmdBack, Qt::LeftButton);
  QCOMPARE(d.w->YMD(), 20261129);
  QCOMPARE(d.totals(), QStringList({"0分", "0分", "0", "0", "0"}));
}

void tst_frmReport_List::browsingKeepsToTheRangeOfDates_data() {
  QTest::addColumn<int>("ymd");
  QTest::addColumn<bool>("next");
  QTest::addColumn<int>("after");
  // Days are yyyymmdd integers. 19000101 and 99981231 are the ends of the range, where a step
  // outward leaves the day unchanged.
  QTest::newRow("next from the last day") << 99981231 << true << 99981231;
  QTest::newRow("back from the first day") << 19000101 << false << 19000101;
  QTest::newRow("next onto the last day") << 99981230 << true << 99981231;
}

void tst_frmReport_List::browsingKeepsToTheRangeOfDates() {
  QFETCH(int, ymd);
  QFETCH(bool, next);
  QFETCH(int, after);
  Dialog d;
  d.open(kOwner, ymd);
  QTest::mouseClick(next ? d.w->cmdNext : d.w->cmdBack, Qt::LeftButton);
  QCOMPARE(d.w->YMD(), after);
  // Both buttons stay enabled even at the edges, because the step itself keeps the day in range
  // rather than the buttons being disabled.
  QVERIFY(d.w->cmdNext->isEnabled() && d.w->cmdBack->isEnabled());
}

void tst_frmReport_List::printHandsTheDayToTheDailyReport() {
  {
    Dialog none;
    none.open(kOwner, 20261214);
    // With no print function set, the print button starts disabled.
    QVERIFY(!none.w->cmdPrint->isEnabled());
  }
  // Records each print call's arguments and whether a busy cursor was up at that moment.
  struct Call {
    QDate day;
    int bmno, tnno;
    XlsReport* xls;
    bool busyPointer;
  };
  QList<Call> calls;
  PNX_SetReportDPrint([&](RunContext&, const QDate& day, int bmno, int tnno, XlsReport& xls) {
    calls << Call{day, bmno, tnno, &xls, QApplication::overrideCursor() != nullptr};
  });
  Dialog d;
  // kJiro is in the second department. The print receives the shown member's department, not the
  // login's.
  put(*d.env.db, {.tnno = kJiro, .drseq = 1, .start = "0900", .end = "1000", .csno = 1});
  d.open(kJiro, 20261214);
  QVERIFY(d.w->cmdPrint->isEnabled());
  QTest::mouseClick(d.w->cmdPrint, Qt::LeftButton);
  QCOMPARE(calls.size(), 1);
  QCOMPARE(calls.at(0).day, QDate(2026, 12, 14));
  QCOMPARE(calls.at(0).bmno, kSecondDept);
  QCOMPARE(calls.at(0).tnno, kJiro);
  // The dialog's own report object is passed by reference, which the test checks by its address.
  QCOMPARE(calls.at(0).xls, &d.w->frmReport_ListXls);
  // The preview the print shows is worked in by the user: not under this screen's hourglass.
  QVERIFY(!calls.at(0).busyPointer);
  // A day without entries prints nothing.
  QTest::mouseClick(d.w->cmdNext, Qt::LeftButton);
  // The next day has no entries, so print shows a warning and does not call the print function.
  d.env.p.presenter.expect("出力するデータを表示してください。");
  QTest::mouseClick(d.w->cmdPrint, Qt::LeftButton);
  QCOMPARE(d.env.p.presenter.pending(), 0);
  QCOMPARE(d.env.p.presenter.shown.last().title, "警告");
  QCOMPARE(calls.size(), 1);
}

void tst_frmReport_List::notesColumnShowsAWholeLine_data() {
  QTest::addColumn<QString>("line");  // a full line of the 92-byte wrap
  QTest::addColumn<int>("entries");   // enough entries for a vertical scroll bar, or one
  QTest::addColumn<bool>("inView");   // the whole line shows before any sideways scrolling
  const QString kanji = QStringLiteral("本日営業会議議事録確認済次回商談日程調整中見積提出予定担当部長同席要請顧客要望事項整理完了");
  QTest::newRow("kana") << PNX_TextWrapOS(kLongLine).first() << 1 << true;
  QTest::newRow("kana, long day") << PNX_TextWrapOS(kLongLine).first() << 12 << true;
  QTest::newRow("kanji, long day") << kanji << 12 << true;
  // A line of capital W cannot fit in view at once, so only the column width is checked for it,
  // not the viewport.
  QTest::newRow("capitals") << QString(92, u'W') << 1 << false;
  QTest::newRow("mixed") << QStringLiteral("ABC-1234 WORKSHOP 打合せ MEETING@HQ ") + QString(20, u'M') + QStringLiteral("見積")
                         << 1 << true;
}

// However wide its letters, a full line of notes shows whole, never ending in "…". A line of
// full-width letters is in view when the dialog opens, even under a day long enough to scroll.
void tst_frmReport_List::notesColumnShowsAWholeLine() {
  QFETCH(QString, line);
  QFETCH(int, entries);
  QFETCH(bool, inView);
  // Each data line must be exactly one wrap line; otherwise the test would check only a fragment.
  QCOMPARE(PNX_TextWrapOS(line), QStringList{line});
  Dialog d;
  for (int seq = 1; seq <= entries; ++seq)
    put(*d.env.db, {.drseq = seq, .start = "0900", .end = "1000", .csno = 1, .notes = line});
  d.open(kOwner, 20261214);
  const ReportGrid* g = d.w->mfgMain;
  int row = 1;
  while (row <= g->maxRows() && g->text(3, row) != line) ++row;
  QVERIFY(row <= g->maxRows());
  const int advance = g->fontMetrics().horizontalAdvance(line);
  // The notes column (index 2) must be wider than the text by a small margin, so the text is not
  // cut short.
  QVERIFY2(g->columnWidth(2) >= advance + 6, qPrintable(QStringLiteral("%1 < %2").arg(g->columnWidth(2)).arg(advance)));
  if (entries > 1) QTRY_VERIFY(g->verticalScrollBar()->isVisible());
  if (!inView) return;
  const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
  // The text's right end is the cell's left edge, plus the style's focus-frame margin and one
  // pixel, plus the text width; it must lie inside the viewport.
  const int end = g->visualRect(g->model()->index(row - 1, 2)).left() + margin + advance;
  QVERIFY2(end <= g->viewport()->width(), qPrintable(QStringLiteral("%1 > %2").arg(end).arg(g->viewport()->width())));
  if (QTest::currentDataTag() == QLatin1String("kanji, long day"))
    QVERIFY(d.w->grab().save(testOutputPath(QStringLiteral("frmReport_List_longDay.png"))));
}

void tst_frmReport_List::notesAfterATabShow_data() {
  QTest::addColumn<QString>("notes");
  QTest::addColumn<QStringList>("lines");  // the notes column's texts, from the entry's first row
  // The expected texts keep each tab character where it was typed.
  QTest::newRow("one tab") << "見積\t提出済" << QStringList{"見積\t提出済", "", ""};
  QTest::newRow("tab first") << "\t字下げ" << QStringList{"\t字下げ", "", ""};
  QTest::newRow("tabs on two lines") << "項目\t金額\r\n本体\t500" << QStringList{"項目\t金額", "本体\t500", ""};
}

// A tab in the notes stays in its cell: the text after it shows in the notes column and moves
// nothing into other columns or out of sight.
void tst_frmReport_List::notesAfterATabShow() {
  QFETCH(QString, notes);
  QFETCH(QStringList, lines);
  Dialog d;
  put(*d.env.db, {.drseq = 1, .start = "0900", .end = "1000", .csno = 1, .tanto1 = "山田部長", .notes = notes});
  d.open(kOwner, 20261214);
  const ReportGrid* g = d.w->mfgMain;
  // One entry with at most two note lines takes the minimum of three rows.
  QCOMPARE(g->maxRows(), 3);
  QStringList shown;
  for (int r = 1; r <= 3; ++r) shown << g->text(3, r);
  QCOMPARE(shown, lines);
  // The contact stays in row 2 of column 2 and the grid keeps three columns, so nothing after a
  // tab spilled into other cells.
  QCOMPARE(g->text(2, 2), QStringLiteral("山田部長"));
  QCOMPARE(g->maxCols(), 3);
  if (QTest::currentDataTag() == QLatin1String("tabs on two lines"))
    QVERIFY(d.w->grab().save(testOutputPath(QStringLiteral("frmReport_List_tabs.png"))));
}

void tst_frmReport_List::screenshot() {
  // A print function that does nothing enables the print button for the picture.
  PNX_SetReportDPrint([](RunContext&, const QDate&, int, int, XlsReport&) {});
  Dialog d;
  fillDay(*d.env.db);
  d.open(kOwner, 20261214);
  QVERIFY(d.w->grab().save(testOutputPath(QStringLiteral("frmReport_List.png"))));
}

QTEST_MAIN(tst_frmReport_List)
#include "tst_frmReport_List.moc"
