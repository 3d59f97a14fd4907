#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "PdfTextCheck.h"
#include "AnalysisFixture.h"
#include "analysis/AZListPrint.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/xl/Workbook.h"
#include "platform/xl/Xlsx.h"
#include "shell/XlsReport.h"

using namespace azfix;

namespace {

// The template's detail row (rows from 1) and the columns of a line.
constexpr int kDetail = 7;
constexpr int kCols = 6;

struct Preview {
  QString title;
  int pages = 0;
};

// One page of the filled sheet as the print wrote it.
class Page {
 public:
  Page(const XlWorkbook& book, const XlSheet& sheet, int page)
      : m_book(book), m_sheet(sheet), m_top(page == 0 ? 0 : sheet.rowBreaks[page - 1]) {}
  // A cell of the page, row from 1, column from 0.
  QString text(int row, int col) const { return m_sheet.value(m_top + row - 1, col).toString(); }
  // Line n (from 0) of the page: "staff|customer|category|purpose|deal|time".
  QString line(int n) const {
    QStringList cells;
    for (int c = 0; c < kCols; ++c) cells << text(kDetail + n, c);
    return cells.join(u'|');
  }
  // The columns whose rule above line n is drawn (by the line's top or the bottom of the row
  // above), as digits.
  QString topRules(int n) const {
    QString out;
    for (int c = 0; c < kCols; ++c) {
      if (edge(kDetail + n, c, true) || edge(kDetail + n - 1, c, false)) out += QString::number(c);
    }
    return out;
  }
  // The columns whose line n has a bottom rule of its own.
  QString bottomRules(int n) const {
    QString out;
    for (int c = 0; c < kCols; ++c) {
      if (edge(kDetail + n, c, false)) out += QString::number(c);
    }
    return out;
  }

 private:
  bool edge(int row, int col, bool top) const {
    const XlStyle& s = m_book.style(m_sheet.cell(m_top + row - 1, col).style);
    return (top ? s.top.line : s.bottom.line) != XlLine::None;
  }
  const XlWorkbook& m_book;
  const XlSheet& m_sheet;
  int m_top;
};

}  // namespace

class tst_AZListPrint : public QObject {
  Q_OBJECT
 private slots:
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  void templateMarkers();
  void namesOnlyWhereAGroupBegins();
  void pages_data();
  void pages();
  void noLinesShowsNothing();
  void damagedTemplateStopsThePrintWithAWarning_data();
  void damagedTemplateStopsThePrintWithAWarning();

 private:
  // Prints the lines of the filter; the preview is answered into `preview`.
  void print(Env& env, XlsReport& xls, const QString& bumon, const AnalysisFilter& f, Preview& preview);
};

void tst_AZListPrint::print(Env& env, XlsReport& xls, const QString& bumon, const AnalysisFilter& f, Preview& preview) {
  env.p.dialogs.expectDialog([&preview](QDialog& d) {
    preview.title = d.windowTitle();
    if (auto* p = qobject_cast<ReportPreview*>(&d)) preview.pages = p->pageCount();
  });
  PNX_AZListPrint(env.ctx(), xls, bumon, f.from, f.to, mdlGetSQL_AZList(f));
  QCOMPARE(env.p.dialogs.pending(), 0);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
}

void tst_AZListPrint::templateMarkers() {
  ReportBook b;
  b.open(qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt/ReportLT.xlsx");
  const QHash<QString, QPoint> m = b.markers("ReportLT");
  const QStringList names = {"tname", "csname", "mokuteki", "mnaiyou", "anken", "time"};
  for (int c = 0; c < kCols; ++c) QCOMPARE(m.value(names[c]), QPoint(c, kDetail));
  QVERIFY(m.contains("day"));
  QVERIFY(m.contains("bumon"));
  QCOMPARE(b.pageRows("ReportLT"), kDetail + kAZListPrintLines - 1);
}

void tst_AZListPrint::namesOnlyWhereAGroupBegins() {
  Env env;
  // 次郎's second line ends on the same customer, category and purpose numbers as 大阪 三郎's
  // first line begins with.
  put(*env.db, {.tnno = kJiro, .drymd = "20261202", .start = "0900", .end = "1015", .csno = 2});
  XlsReport xls(env.ctx());
  Preview preview;
  const AnalysisFilter f = AnalysisFilter::forUser(env.ctx(), QDate(2026, 11, 14), QDate(2026, 12, 14), 0, 0);
  print(env, xls, QString(), f, preview);
  QCOMPARE(preview.title, "一覧プレビュー");
  QCOMPARE(preview.pages, 1);
  QCOMPARE(xls.Option().SaveName, "20261214_一覧");
  QCOMPARE(env.p.logLines().filter("一覧帳票を出力しました。").size(), 1);

  const XlWorkbook& book = xls.book().book();
  QCOMPARE(book.sheets.size(), 1);
  QCOMPARE(book.sheets[0].name, "一覧");
  const Page page(book, book.sheets[0], 0);
  QCOMPARE(page.text(3, 3), "(2026/11/14 ～ 2026/12/14)");
  QCOMPARE(page.text(3, 0), "");  // no department given
  const QStringList expected = {
      "営業 太郎|||||1時間00分",
      "||社内|||30分",
      "|||会議||1時間30分",
      "|株式会社エービーシー|訪問|商談|基幹システム更改|2時間45分",
      "|長い名前の取引先株式会社|訪問|商談|保守契約の更新|0分",
      "|閉店商事|訪問|商談||1時間00分",
      "営業 花子|長い名前の取引先株式会社|訪問|商談||1時間00分",
      "営業 次郎|株式会社エービーシー|訪問|商談||2時間00分",
      "|長い名前の取引先株式会社|訪問|商談||1時間15分",
      "大阪 三郎|長い名前の取引先株式会社|訪問|商談||30分",
  };
  // Which rules above each line stay: a name cell loses its rule only inside a continuing group.
  const QStringList tops = {"012345", "2345", "345", "12345", "12345", "12345", "012345", "012345", "12345", "012345"};
  for (int n = 0; n < expected.size(); ++n) {
    QCOMPARE(page.line(n), expected[n]);
    QCOMPARE(page.topRules(n), tops[n]);
  }
  QCOMPARE(page.line(expected.size()), "|||||");
  QCOMPARE(page.bottomRules(expected.size() - 1), "012345");
  QCOMPARE(page.bottomRules(expected.size() - 2), "");

  // With a department, its name heads the page.
  XlsReport again(env.ctx());
  print(env, again, QStringLiteral("営業部"), AnalysisFilter::forUser(env.ctx(), f.from, f.to, 1, 0), preview);
  const XlWorkbook& book2 = again.book().book();
  QCOMPARE(Page(book2, book2.sheets[0], 0).text(3, 0), "部門名：営業部");
}

void tst_AZListPrint::pages_data() {
  QTest::addColumn<int>("lines");
  QTest::addColumn<int>("pages");
  QTest::newRow("35 lines, one page") << 35 << 1;
  QTest::newRow("36 lines, two pages") << 36 << 2;
}

void tst_AZListPrint::pages() {
  QFETCH(int, lines);
  QFETCH(int, pages);
  Env env;
  env.db->execute("DELETE FROM T_DR");
  // One staff member, customer, category and purpose; a deal per line.
  for (int i = 1; i <= lines; ++i)
    put(*env.db, {.drymd = "20261201", .drseq = i, .start = "0900", .end = "1000", .csno = 1, .akno = i});
  XlsReport xls(env.ctx());
  Preview preview;
  print(env, xls, QStringLiteral("営業部"),
        AnalysisFilter::forUser(env.ctx(), QDate(2026, 12, 1), QDate(2026, 12, 1), 1, 0), preview);
  const XlWorkbook& book = xls.book().book();
  QCOMPARE(book.sheets[0].rowBreaks.size() + 1, pages);
  QCOMPARE(preview.pages, pages);
  const Page first(book, book.sheets[0], 0);
  QCOMPARE(first.line(0), "営業 太郎|株式会社エービーシー|訪問|商談|基幹システム更改|1時間00分");
  QCOMPARE(first.line(1), "||||保守契約の更新|1時間00分");
  QCOMPARE(first.topRules(1), "45");
  QCOMPARE(first.bottomRules(kAZListPrintLines - 1), "012345");
  QCOMPARE(first.bottomRules(kAZListPrintLines - 2), "");
  if (pages == 2) {
    // A new page writes every name of its first line again and keeps its rules.
    const Page second(book, book.sheets[0], 1);
    QCOMPARE(second.text(3, 0), "部門名：営業部");
    QCOMPARE(second.line(0), "営業 太郎|株式会社エービーシー|訪問|商談||1時間00分");
    QCOMPARE(second.topRules(0), "012345");
    QCOMPARE(second.bottomRules(0), "012345");
    QCOMPARE(second.line(1), "|||||");
    const QString pdf = testOutputPath("ReportLT_two_pages.pdf");
    QCOMPARE(pdfWrittenAsDrawn(ReportRenderer(book), pdf), QString());
  }
}

void tst_AZListPrint::noLinesShowsNothing() {
  Env env;
  XlsReport xls(env.ctx());
  PNX_AZListPrint(env.ctx(), xls, QString(), QDate(2020, 1, 1), QDate(2020, 1, 31),
                  mdlGetSQL_AZList(AnalysisFilter::forUser(env.ctx(), QDate(2020, 1, 1), QDate(2020, 1, 31), 0, 0)));
  QCOMPARE(env.p.dialogs.dialogsShown.size(), 0);
  QVERIFY(env.p.presenter.shown.isEmpty());
  QCOMPARE(env.p.logLines().filter("帳票を出力しました。").size(), 0);
}

void tst_AZListPrint::damagedTemplateStopsThePrintWithAWarning_data() {
  QTest::addColumn<QString>("damage");
  QTest::addColumn<QString>("said");
  const QString broken = QStringLiteral("帳票テンプレートが壊れているため、出力を中止しました。\n%1\n");
  QTest::newRow("sheet renamed") << "sheet" << broken + "帳票テンプレート ReportLT.xlsx にシート \"ReportLT\" がありません。";
  // The time marker is first written on the first line's row, after the heading is filled.
  QTest::newRow("marker broken") << "marker" << broken + "帳票テンプレート ReportLT.xlsx のシート ReportLT にマーカー";
  QTest::newRow("not a workbook") << "text" << broken + "帳票テンプレートを読めません";
  QTest::newRow("missing") << "missing" << "帳票テンプレートが見つかりません。\n%1";
}

void tst_AZListPrint::damagedTemplateStopsThePrintWithAWarning() {
  QFETCH(QString, damage);
  QFETCH(QString, said);
  Env env;
  // A copy of the shipped template, damaged as the row says.
  const QString xlt = env.p.dir() + QStringLiteral("/xlt-damaged");
  QVERIFY(QDir().mkpath(xlt));
  const QString path = xlt + QStringLiteral("/ReportLT.xlsx");
  QVERIFY(QFile::copy(qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt/ReportLT.xlsx", path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  env.ctx().serverData.set(QStringLiteral("SHEET^XLTSHEET"), xlt);
  if (damage == "sheet" || damage == "marker") {
    XlWorkbook book = readXlsx(path);
    if (damage == "sheet") {
      book.sheets[0].name = QStringLiteral("Renamed");
    } else {
      ReportBook b;
      b.open(path);
      const QPoint at = b.markers(QStringLiteral("ReportLT")).value(QStringLiteral("time"));  // rows from 1
      book.sheets[0].setValue(at.y() - 1, at.x(), QStringLiteral("**tine"));
    }
    writeXlsx(book, path);
  } else if (damage == "text") {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a workbook\n");
  } else {
    QVERIFY(QFile::remove(path));
  }

  XlsReport xls(env.ctx());
  env.p.presenter.expect(said.arg(QDir::toNativeSeparators(path)));
  PNX_AZListPrint(env.ctx(), xls, QString(), QDate(2026, 11, 14), QDate(2026, 12, 14),
                  mdlGetSQL_AZList(AnalysisFilter::forUser(env.ctx(), QDate(2026, 11, 14), QDate(2026, 12, 14), 0, 0)));
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(env.p.presenter.shown.last().style, 48);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  QVERIFY(!env.p.run.ended());
  // No preview and no print log line.
  QCOMPARE(env.p.dialogs.dialogsShown.size(), 0);
  QCOMPARE(env.p.logLines().filter("帳票を出力しました。").size(), 0);
}

QTEST_MAIN(tst_AZListPrint)
#include "tst_AZListPrint.moc"
