/*
 * Tests the six master-list prints. It runs each PNX_ print routine on fixture data, then reads
 * the workbook it built through Printed, page by page. The checks cover each entry's cells, the
 * rules under them, page breaks at 50 entries, the grouping of the first column, the preview, the
 * save name and the log line. init seeds staff, holidays and a deleted category before each test,
 * and cleanup requires every expected message and dialog to have been used. print() is how the
 * tests run a routine, recording the preview's title and page count; templates are checked
 * straight from their xlsx files.
 */
#include <QDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "PdfTextCheck.h"
#include "MasterFixture.h"
#include "masters/ManagePrint.h"
#include "masters/frmBMList.h"
#include "platform/report/ReportBook.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/xl/Workbook.h"
#include "shell/XlsReport.h"

using namespace mfix;

namespace {

// The printed sheet as a user reads it: page by page, entry k of a page at template row 4 + k.
class Printed {
 public:
  // Holds references into the workbook of xls, so a Printed must not outlive it; pages are found
  // from the first sheet's row breaks.
  explicit Printed(XlsReport& xls) : m_book(xls.book().book()), m_sheet(m_book.sheets.at(0)) {}
  // One page more than there are breaks: one break at sheet row b makes two pages, the second
  // beginning at b.
  int pages() const { return int(m_sheet.rowBreaks.size()) + 1; }
  // The sheet row index, counted from 0, where a page begins: 0 for page 1, otherwise the break
  // before that page.
  int top(int page) const { return page == 1 ? 0 : m_sheet.rowBreaks.at(page - 2); }
  // The text of a page's cell (column from 0, row from 1).
  QString at(int page, int col, int row) const { return m_sheet.value(top(page) + row - 1, col).toString(); }
  // Entry k (from 0) of a page, its columns joined by "|".
  QString entry(int page, int k, int columns) const {
    // Entry k of a page sits at page row kManagePrintMarkerRow + k, so entry 0 is on the row of
    // the template's markers.
    QStringList cells;
    for (int c = 0; c < columns; ++c) cells << at(page, c, kManagePrintMarkerRow + k);
    return cells.join(u'|');
  }
  // Line styles of a page cell's borders, read from the style the cell refers to; used to check
  // the rules between entries and groups.
  XlLine bottom(int page, int col, int row) const {
    return m_book.style(m_sheet.cell(top(page) + row - 1, col).style).bottom.line;
  }
  XlLine topLine(int page, int col, int row) const {
    return m_book.style(m_sheet.cell(top(page) + row - 1, col).style).top.line;
  }
  const XlWorkbook& book() const { return m_book; }

 private:
  const XlWorkbook& m_book;
  const XlSheet& m_sheet;
};

}  // namespace

// The six master-list prints: one routine over their table, the templates' markers, pages of
// 50 entries with their rules, groups, and the preview.
class tst_ManagePrint : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void templates_data();
  void templates();
  void pages_data();
  void pages();
  void cells_data();
  void cells();
  void groupsOfThePurposeList();
  void emptyResultShowsNothing();
  void lockOfAnotherUserAsks_data();
  void lockOfAnotherUserAsks();
  void pdfs();

 private:
  // Runs a print by name with the filters of a test row; true when the preview was shown.
  bool print(const QString& which, int n1 = 0, int n2 = 0, bool flag = false, const QString& text = {});
  std::unique_ptr<TestProgram> p;
  // Built on p's context in init and released before p in cleanup.
  std::unique_ptr<XlsReport> xls;
  // Title and page count of the last preview, cleared at the start of each print.
  QString previewTitle;
  int previewPages = 0;
};

void tst_ManagePrint::init() {
  p = organisation();
  xls = std::make_unique<XlsReport>(*p->ctx);
  Db& db = p->ctx->db();
  // 佐藤 is a deleted administrator, and 田中 is in department 99, so the staff rows of cells_data
  // leave him out.
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (2, '山田 太郎', 2, 'YAMADA', 0, 0)");
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (3, '佐藤 花子', 2, 'SATO', 1, 1)");
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (4, '鈴木 一郎', 3, 'SUZUKI', 0, 0)");
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (5, '田中', 99, 'TANAKA', 0, 0)");
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (1, '20251231', '大晦日')");
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (2, '20260101', '元日')");
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (3, '20260112', '成人の日')");
  // Category 4 is marked deleted, so it and its purposes test the deleted-entry filters.
  db.execute("UPDATE M_CT SET DEL_FLG = 1 WHERE CTNO = 4");
}

void tst_ManagePrint::cleanup() {
  // Every test must use up its expected messages and dialogs, with none unexpected, and leave the
  // run going; xls is released before p because it was built on p's context.
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->dialogs.pending(), 0);
  QVERIFY(p->presenter.unexpected.isEmpty());
  QVERIFY(!p->run.ended());
  xls.reset();
  p.reset();
}

bool tst_ManagePrint::print(const QString& which, int n1, int n2, bool flag, const QString& text) {
  previewTitle.clear();
  previewPages = 0;
  bool shown = false;
  // The preview arrives as a dialog through the scripted runner; the callback records that it
  // came, with its title and its page count when it is a ReportPreview.
  p->dialogs.expectDialog([&](QDialog& d) {
    shown = true;
    previewTitle = d.windowTitle();
    if (auto* preview = qobject_cast<ReportPreview*>(&d)) previewPages = preview->pageCount();
  });
  RunContext& ctx = *p->ctx;
  // Only the branch matching which runs. The staff routine takes the flag as 0 or 1 between n1 and
  // n2, in the order of its parameters.
  if (which == "TN") PNX_TNPrint(ctx, *xls, n1, flag ? 1 : 0, n2);
  if (which == "HL") PNX_HLPrint(ctx, *xls, text);
  if (which == "CT") PNX_CTPrint(ctx, *xls, flag);
  if (which == "DV") PNX_DVPrint(ctx, *xls, n1, flag);
  if (which == "BM") PNX_BMPrint(ctx, *xls, n1, n2, flag);
  if (which == "BS") PNX_BSPrint(ctx, *xls, text, flag);
  // A routine that finds nothing shows no preview and leaves the expectation unmet; a fresh runner
  // drops it so cleanup's pending check still holds.
  if (!shown) p->dialogs = ScriptedDialogRunner();  // the preview that never came
  return shown;
}

void tst_ManagePrint::templates_data() {
  QTest::addColumn<QString>("report");
  QTest::addColumn<QStringList>("markers");  // in column order from column 0, on row 4
  QTest::newRow("staff") << "ReportTN" << QStringList{"bumon", "tnname", "userid", "del", "ad"};
  QTest::newRow("holidays") << "ReportHL" << QStringList{"year", "md", "name"};
  QTest::newRow("categories") << "ReportCT" << QStringList{"ctname", "ctkbn1", "flg"};
  QTest::newRow("purposes") << "ReportDV" << QStringList{"dvctname", "dvname", "dvmark", "flg"};
  QTest::newRow("departments") << "ReportBM" << QStringList{"bsname", "bmname", "flg"};
  QTest::newRow("offices") << "ReportBS" << QStringList{"bsname", "month", "flg"};
}

void tst_ManagePrint::templates() {
  QFETCH(QString, report);
  QFETCH(QStringList, markers);
  ReportBook b;
  b.open(p->path("xlt/" + report + ".xlsx"));
  const QHash<QString, QPoint> m = b.markers(report);
  // Each marker must sit in column c of row 4; a missing marker compares as (-1, -1).
  for (int c = 0; c < markers.size(); ++c) QCOMPARE(m.value(markers.at(c), QPoint(-1, -1)), QPoint(c, 4));
  // The staff template has one extra marker, bm, at column 0 row 2; no template may have any
  // other.
  QCOMPARE(m.size(), markers.size() + (report == "ReportTN" ? 1 : 0));
  if (report == "ReportTN") QCOMPARE(m.value("bm"), QPoint(0, 2));
  // A page holds its heading rows and 50 entries.
  QCOMPARE(b.pageRows(report), kManagePrintMarkerRow - 1 + kManagePrintPageRows);
}

void tst_ManagePrint::pages_data() {
  QTest::addColumn<QString>("which");
  QTest::addColumn<int>("entries");
  QTest::newRow("departments, 50") << "BM" << 50;
  QTest::newRow("departments, 51") << "BM" << 51;
  QTest::newRow("holidays of one year, 50") << "HL" << 50;
  QTest::newRow("holidays of one year, 51") << "HL" << 51;
}

void tst_ManagePrint::pages() {
  QFETCH(QString, which);
  QFETCH(int, entries);
  Db& db = p->ctx->db();
  // Office 4 holds the new departments and the holidays start on 2027-01-01, so print's office 4
  // and year "2027" select exactly the added entries.
  office(db, 4, "福岡", 4);
  const QDate first(2027, 1, 1);
  for (int i = 0; i < entries; ++i) {
    if (which == "BM") department(db, 100 + i, 4, QStringLiteral("福岡%1課").arg(i + 1, 2, 10, QChar(u'0')));
    if (which == "HL")
      db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (?, ?, ?)",
                 {100 + i, first.addDays(i).toString("yyyyMMdd"), QStringLiteral("休%1").arg(i + 1)});
  }
  QVERIFY(print(which, 4, 0, false, "2027"));
  const Printed out(*xls);
  // 50 entries fill one page exactly, and the 51st starts a second.
  const int pages = entries > 50 ? 2 : 1;
  QCOMPARE(out.pages(), pages);
  QCOMPARE(previewPages, pages);
  const int lastRow = kManagePrintMarkerRow + 49;  // the 50th entry
  // The 50th entry closes the page with a thin rule. Above it the rules are hairlines, except in
  // the holiday year column, which stays open while the same year continues.
  for (int c = 0; c < 3; ++c) {
    QCOMPARE(out.bottom(1, c, lastRow), XlLine::Thin);
    // A group cell continued below is open to it.
    QCOMPARE(out.bottom(1, c, lastRow - 1), which == "HL" && c == 0 ? XlLine::None : XlLine::Hair);
  }
  QCOMPARE(out.at(1, 1, lastRow + 1), QString());  // nothing below the page's entries
  if (which == "BM") {
    QCOMPARE(out.entry(1, 0, 3), QString("福岡|福岡01課|"));
    QCOMPARE(out.entry(1, 49, 3), QString("福岡|福岡50課|"));
  } else {
    // The year stands at the group's first entry only; the others' cells are empty and open.
    QCOMPARE(out.entry(1, 0, 3), QString("2027|01/01|休1"));
    QCOMPARE(out.entry(1, 1, 3), QString("|01/02|休2"));
    QCOMPARE(out.topLine(1, 0, kManagePrintMarkerRow + 1), XlLine::None);
    QCOMPARE(out.bottom(1, 0, kManagePrintMarkerRow), XlLine::None);
    QCOMPARE(out.bottom(1, 1, kManagePrintMarkerRow), XlLine::Hair);
  }
  // Entry 51 is 2027-02-20, 50 days after 1 January, and page 2 shows its year again beside it.
  if (entries == 51) {
    // Page 2: one entry with its rule; a group continuing on it shows its text again.
    QCOMPARE(out.entry(2, 0, 3), which == "BM" ? QString("福岡|福岡51課|") : QString("2027|02/20|休51"));
    for (int c = 0; c < 3; ++c) QCOMPARE(out.bottom(2, c, kManagePrintMarkerRow), XlLine::Thin);
    QCOMPARE(out.at(2, 1, kManagePrintMarkerRow + 1), QString());
  }
}

void tst_ManagePrint::cells_data() {
  QTest::addColumn<QString>("which");
  QTest::addColumn<int>("n1");
  QTest::addColumn<int>("n2");
  QTest::addColumn<bool>("flag");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("header");  // staff: row 2
  QTest::addColumn<QStringList>("entries");
  // Staff of the login office (本社): 田中's department is missing, 鈴木 is in 大阪.
  QTest::newRow("staff, every department") << "TN" << 0 << 0 << false << "" << "部門名: 全て"
                                           << QStringList{"営業部|管理者|ADMIN||○", "総務部|山田 太郎|YAMADA||"};
  QTest::newRow("staff, one department with deleted")
      << "TN" << kSomu << 1 << false << "" << "部門名:総務部"
      << QStringList{"総務部|山田 太郎|YAMADA||", "|佐藤 花子|SATO|×|○"};
  QTest::newRow("staff, administrators") << "TN" << 0 << 1 << true << "" << "部門名: 全て"
                                         << QStringList{"営業部|管理者|ADMIN||○", "総務部|佐藤 花子|SATO|×|○"};
  // Text "0" asks for every year, each year printed only at its group's first holiday.
  QTest::newRow("holidays of every year, grouped by year")
      << "HL" << 0 << 0 << false << "0" << ""
      << QStringList{"2025|12/31|大晦日", "2026|01/01|元日", "|01/12|成人の日", "9999|12/31|古い休日"};
  QTest::newRow("holidays of a year") << "HL" << 0 << 0 << false << "2026" << ""
                                      << QStringList{"2026|01/01|元日", "|01/12|成人の日"};
  QTest::newRow("holidays of the year 9999") << "HL" << 0 << 0 << false << "9999" << ""
                                             << QStringList{"9999|12/31|古い休日"};
  // 博多 has no starting month and prints an empty cell; months print two characters wide, as " 4月".
  QTest::newRow("offices: months") << "BS" << 0 << 0 << true << "" << ""
                                   << QStringList{"本社| 4月|", "大阪| 1月|", "旧札幌| 4月|×", "博多||", "那覇|10月|"};
  // The name filter matches a part of the office name.
  QTest::newRow("offices: name part as typed") << "BS" << 0 << 0 << false << "阪" << "" << QStringList{"大阪| 1月|"};
  // Deleted departments print with × (旧企画部), but departments of the deleted office 旧札幌 are left
  // out.
  QTest::newRow("departments of live offices") << "BM" << 0 << 0 << true << "" << ""
                                               << QStringList{"本社|営業部|", "本社|総務部|", "本社|旧企画部|×",
                                                              "大阪|大阪営業部|"};
  // その他, with KBN1 7, prints an empty kind cell.
  QTest::newRow("categories with deleted") << "CT" << 0 << 0 << true << "" << ""
                                           << QStringList{"訪問|訪問|", "社内|社内|", "移動|移動|", "休暇|休暇|×",
                                                          "その他||"};
  QTest::newRow("categories, live") << "CT" << 0 << 0 << false << "" << ""
                                    << QStringList{"訪問|訪問|", "社内|社内|", "移動|移動|", "その他||"};
}

void tst_ManagePrint::cells() {
  QFETCH(QString, which);
  QFETCH(int, n1);
  QFETCH(int, n2);
  QFETCH(bool, flag);
  QFETCH(QString, text);
  QFETCH(QString, header);
  QFETCH(QStringList, entries);
  Db& db = p->ctx->db();
  // Offices 4 and 5 and category 5 extend the fixture for the office and category rows; holiday
  // 9999 is read by the year rows.
  office(db, 4, "博多", QVariant());
  office(db, 5, "那覇", 10);
  db.execute("INSERT INTO M_CT (CTNO, CTNAME, KBN1, KBN2, DEL_FLG) VALUES (5, 'その他', 7, 1, 0)");
  // Stored before the date boxes kept to their range of dates.
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (4, '99991231', '古い休日')");
  QVERIFY(print(which, n1, n2, flag, text));
  const Printed out(*xls);
  // The column count comes from the first expected entry: "本社| 4月|" has two '|', so three columns.
  const int columns = entries.first().count(u'|') + 1;
  QStringList got;
  // One row past the last entry is read too and must be all empty cells, such as "||" for three
  // columns, proving nothing more was printed.
  for (int k = 0; k < entries.size() + 1; ++k) got << out.entry(1, k, columns);
  QCOMPARE(got, entries + QStringList{QString(columns - 1, u'|')});
  if (which == "TN") QCOMPARE(out.at(1, 0, 2), header);
  // The preview, its save name and the log line.
  const QString title = which == "TN"   ? "担当者一覧"
                        : which == "HL" ? "休日一覧"
                        : which == "BS" ? "事業所一覧"
                        : which == "BM" ? "部門一覧"
                                        : "分類カテゴリ一覧";
  QCOMPARE(previewTitle, QString("帳票プレビュー"));
  QCOMPARE(xls->Option().SaveName, "20261214_" + title);
  QCOMPARE(out.book().sheets.at(0).name, title);
  // The log line is compared from its tenth character on, past a prefix this test does not check.
  QCOMPARE(p->logLines().last().mid(9), title + "帳票を出力しました。");
}

void tst_ManagePrint::groupsOfThePurposeList() {
  // A deleted purpose, and a purpose of the deleted category 休暇 that never prints.
  p->ctx->db().execute("UPDATE M_DV SET DEL_FLG = 1 WHERE DVNAME = '納品'");
  QVERIFY(print("DV", 0, 0, true));
  const Printed out(*xls);
  QStringList got;
  // Six purposes and the empty row after them.
  for (int k = 0; k < 7; ++k) got << out.entry(1, k, 4);
  QCOMPARE(got, (QStringList{"訪問|商談|商|", "|納品|納|×", "|訪問|訪|", "社内|会議|会|", "|事務|事|", "移動|移動|移|",
                             "|||"}));
  // A group is one box in its first column: open inside, ruled between groups.
  QCOMPARE(out.topLine(1, 0, kManagePrintMarkerRow + 1), XlLine::None);
  // The 訪問 group spans entries 0 to 2, so its first column stays open inside it. A hairline starts
  // 社内 at entry 3 and 移動 at entry 5, and the last entry ends with a thin rule.
  QCOMPARE(out.bottom(1, 0, kManagePrintMarkerRow + 1), XlLine::None);
  QCOMPARE(out.topLine(1, 0, kManagePrintMarkerRow + 3), XlLine::Hair);
  QCOMPARE(out.topLine(1, 0, kManagePrintMarkerRow + 5), XlLine::Hair);
  QCOMPARE(out.bottom(1, 0, kManagePrintMarkerRow + 5), XlLine::Thin);
  // For category 2 without deleted entries, 事務 follows 会議 as the second entry, with its category
  // cell blank inside the group.
  QVERIFY(print("DV", 2, 0, false));
  QCOMPARE(Printed(*xls).entry(1, 1, 4), QString("|事務|事|"));
}

void tst_ManagePrint::emptyResultShowsNothing() {
  const int before = int(p->logLines().size());
  // Neither a year with no holidays nor a name that matches no office may show a preview or add a
  // log line.
  QVERIFY(!print("HL", 0, 0, false, "1999"));
  QVERIFY(!print("BS", 0, 0, false, "存在しない"));
  QCOMPARE(p->logLines().size(), before);
}

void tst_ManagePrint::lockOfAnotherUserAsks_data() {
  QTest::addColumn<int>("answer");
  QTest::newRow("No prints nothing") << int(MsgAnswer::No);
  QTest::newRow("Yes prints") << int(MsgAnswer::Yes);
}

void tst_ManagePrint::lockOfAnotherUserAsks() {
  QFETCH(int, answer);
  // A T_HAITA row for another staff member makes the list's print ask before printing.
  p->ctx->db().execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (2, -1, 25)");
  frmBMList list(*p->ctx);
  const int before = int(p->logLines().size());
  p->presenter.expect("他の人がデータを更新中です。", answer);
  // Only a Yes answer goes on to the preview; No must print nothing and log nothing.
  if (answer == MsgAnswer::Yes) p->dialogs.expectDialog([](QDialog&) {});
  QTest::mouseClick(list.cmdPrint, Qt::LeftButton);
  QCOMPARE(p->presenter.shown.last().style, 292);
  QCOMPARE(p->logLines().mid(before).filter("部門一覧帳票を出力しました。").size(), answer == MsgAnswer::Yes ? 1 : 0);
}

void tst_ManagePrint::pdfs() {
  Db& db = p->ctx->db();
  office(db, 4, "博多", QVariant());
  // 60 holidays six days apart, all within 2027, run past one page of 50.
  for (int i = 0; i < 60; ++i)
    db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (?, ?, ?)",
               {10 + i, QDate(2027, 1, 1).addDays(i * 6).toString("yyyyMMdd"), QStringLiteral("社休日%1").arg(i + 1)});
  // Every entry of each list, deleted ones included.
  auto keep = [this](const QString& which) {
    // Renders the built workbook to PDF and requires an empty result from the check, then saves
    // the xlsx beside it for comparison.
    QCOMPARE(pdfWrittenAsDrawn(ReportRenderer(xls->book().book()), testOutputPath("Report" + which + ".pdf")), QString());
    xls->Out().Save(testOutputPath("Report" + which + ".xlsx"));
  };
  // n2 of 1 lists deleted staff too, as the staff rows of cells_data show.
  QVERIFY(print("TN", 0, 1));
  keep("TN");
  QVERIFY(print("HL"));
  keep("HL");
  QVERIFY(print("CT", 0, 0, true));
  keep("CT");
  QVERIFY(print("DV", 0, 0, true));
  keep("DV");
  QVERIFY(print("BM", 0, 0, true));
  keep("BM");
  QVERIFY(print("BS", 0, 0, true));
  keep("BS");
}

QTEST_MAIN(tst_ManagePrint)
#include "tst_ManagePrint.moc"
