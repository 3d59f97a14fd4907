/*
 * Drives XlsReport the way print code does, on the ReportSample.xlsx template under
 * PNX_PROGRAM_DIR/xlt, and checks the workbook it builds, the preview it opens, the file it saves
 * and the errors it raises. init gives each test a fresh TestProgram whose serverData names the
 * template folder, and cleanup fails a test that left an expected message or dialog unused or
 * showed an unexpected message. The calls run in one order: FileName, Start().File(),
 * Page().Begin, cell writes, Page().End, then Out() to preview or save.
 */
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <memory>

#include "TestProgram.h"
#include "core/RunContext.h"
#include "platform/report/ReportPreview.h"
#include "platform/xl/Xlsx.h"
#include "shell/XlsReport.h"

// The report component as the prints call it, on the sample template of the program folder.
class tst_XlsReport : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void listPrintReachesThePreview();
  void bookWithoutPagesIsSaved();
  void missingTemplateIsAWarningNotAnError();
  void componentErrorsReachThePrint();
  void eachRunStartsAfresh();

 private:
  std::unique_ptr<TestProgram> m_p;
};

void tst_XlsReport::init() {
  m_p = std::make_unique<TestProgram>(false);
  m_p->ctx->serverData.set(QStringLiteral("SHEET^XLTSHEET"), qEnvironmentVariable("PNX_PROGRAM_DIR") + QStringLiteral("/xlt"));
}

void tst_XlsReport::cleanup() {
  // Checked before the reset, so an unmet expectation fails the test that left it.
  QCOMPARE(m_p->presenter.pending(), 0);
  QCOMPARE(m_p->dialogs.pending(), 0);
  QVERIFY(m_p->presenter.unexpected.isEmpty());
  m_p.reset();
}

// A list of 50 lines, 20 a page, called the way the list prints call the component.
void tst_XlsReport::listPrintReachesThePreview() {
  RunContext& ctx = *m_p->ctx;
  XlsReport xls(ctx);
  xls.FileName = ctx.serverData.value(QStringLiteral("SHEET^XLTSHEET")) + QStringLiteral("/ReportSample.xlsx");
  QVERIFY(xls.Start().File());
  xls.Page().Begin(QStringLiteral("ReportSample"), QStringLiteral("1-9999"));
  xls.Page().Name(QStringLiteral("一覧"));
  xls.Page().Attr().Center(1);
  xls.Page().Attr().Margin(16, 3, 16, 13, 5, 5);
  xls.Option().ExcelMode = false;
  xls.Option().DspMarginArea = false;
  xls.Cell(QStringLiteral("**HIDUKE")).Value(QStringLiteral("(2026/12/01 ～ 2026/12/14)"));
  // newPage makes Page().Start and the department cell come before each page's first line, and n
  // counts lines within the page from 0.
  bool newPage = true;
  int n = 0;
  for (int i = 0; i < 50; ++i) {
    if (newPage) {
      newPage = false;
      n = 0;
      xls.Page().Start(1, true);
      xls.Cell(QStringLiteral("**Bumon")).Value(QStringLiteral("部門名：第一営業部"));
    }
    // Copies template row 4 to row n + 4 for each line; the named cells below take n as their row
    // offset.
    xls.RowCopy(4, n + 4);
    xls.Cell(QStringLiteral("**No"), {}, n).Value(i + 1);
    xls.Cell(QStringLiteral("**name"), {}, n).Value(QStringLiteral("担当者%1").arg(i + 1));
    xls.Cell(QStringLiteral("**Jikan"), {}, n).Attr().Align(22);
    if (n > 0) xls.Pos(0, n + 4).Attr().LineTop(0);
    ++n;
    // At 20 lines, row n + 3 is the row just written, because n is already incremented; it gets
    // the bottom border and the next page begins, so 50 lines make pages of 20, 20 and 10.
    if (n == 20) {
      for (int j = 0; j <= 5; ++j) xls.Pos(j, n + 3).Attr().LineBottom(16777216);
      newPage = true;
      xls.Page().Next(true);
    }
  }
  // Closes the shorter last page the same way, with n at 10.
  for (int j = 0; j <= 5; ++j) xls.Pos(j, n + 3).Attr().LineBottom(16777216);
  xls.Page().End();
  xls.Option().SaveName = QStringLiteral("20261214_一覧");
  xls.Option().ViewCaption = QStringLiteral("一覧プレビュー");
  xls.Option().ViewPage = 1;

  // Registered before PreView, which shows the dialog; accepting it lets PreView return.
  m_p->dialogs.expectDialog([](QDialog& d) {
    auto* preview = qobject_cast<ReportPreview*>(&d);
    QVERIFY(preview);
    QCOMPARE(d.windowTitle(), QStringLiteral("一覧プレビュー"));
    QCOMPARE(d.size(), QSize(850, 650));
    QCOMPARE(preview->pageCount(), 3);
    QCOMPARE(preview->page(), 1);
    d.grab().save(testOutputPath(QStringLiteral("XlsReport_preview.png")));
    d.accept();
  });
  xls.Out().PreView(850, 650);

  const XlWorkbook& book = xls.book().book();
  QCOMPARE(book.sheets.size(), 1);
  const XlSheet& s = book.sheets[0];
  QCOMPARE(s.name, QStringLiteral("一覧"));
  QVERIFY(s.page.centerHorizontally);
  // Margins are kept in inches, so 16 mm comes back as 16 / 25.4.
  QVERIFY(qAbs(s.page.marginLeft * 25.4 - 16) < 1e-9);
  QVERIFY(qAbs(s.page.marginBottom * 25.4 - 13) < 1e-9);
  // All three pages sit on one sheet, 25 rows each.
  QCOMPARE(s.rowBreaks, (QList<int>{25, 50}));
  for (int p = 0; p < 3; ++p) QCOMPARE(s.value(25 * p + 1, 3).toString(), QStringLiteral("(2026/12/01 ～ 2026/12/14)"));
  QCOMPARE(s.value(50 + 3 + 9, 1).toString(), QStringLiteral("担当者50"));
  QCOMPARE(book.style(s.cell(50 + 3 + 9, 4).style).hAlign, XlHAlign::Center);
  // The set bottom border reads back as thin, while the row above keeps the template's hair line.
  QCOMPARE(book.style(s.cell(50 + 3 + 9, 2).style).bottom.line, XlLine::Thin);
  QCOMPARE(book.style(s.cell(50 + 3 + 8, 2).style).bottom.line, XlLine::Hair);
}

// The estimate's shape: writes with no page started, then a saved workbook.
void tst_XlsReport::bookWithoutPagesIsSaved() {
  XlsReport xls(*m_p->ctx);
  xls.FileName = qEnvironmentVariable("PNX_PROGRAM_DIR") + QStringLiteral("/xlt/ReportSample.xlsx");
  QVERIFY(xls.Start().File());
  // With no Page().Start, cells go straight into the template's single page.
  xls.Page().Begin(QStringLiteral("ReportSample"), QStringLiteral("1"));
  xls.Page().Name(QStringLiteral("案件：[新築]工事/一式"));
  xls.Option().ExcelMode = true;
  xls.Option().DspMarginArea = true;
  xls.Cell(QStringLiteral("**Naiyou"), {}, 0).Value(QStringLiteral("品名"));
  xls.Cell(QStringLiteral("**Jikan"), {}, 1).Attr().Align(23);
  xls.Cell(QStringLiteral("**Jikan"), {}, 1).Value(12.5);
  xls.Cell(QStringLiteral("**Name")).Attr().Bold(1);
  xls.Page().End();
  const QString path = m_p->path(QStringLiteral("見積書.xlsx"));
  xls.Out().Save(path, 2000);
  const XlWorkbook back = readXlsx(path);
  QCOMPARE(back.sheets.size(), 1);
  // The brackets and slash in the sheet name come back as underscores.
  QCOMPARE(back.sheets[0].name, QStringLiteral("案件：_新築_工事_一式"));
  QVERIFY(back.sheets[0].rowBreaks.isEmpty());
  QCOMPARE(back.sheets[0].value(3, 3).toString(), QStringLiteral("品名"));
  QCOMPARE(back.sheets[0].value(4, 4).toDouble(), 12.5);
  QVERIFY(back.style(back.sheets[0].cell(3, 1).style).bold);
}

void tst_XlsReport::missingTemplateIsAWarningNotAnError() {
  XlsReport xls(*m_p->ctx);
  xls.FileName = m_p->path(QStringLiteral("xlt/ReportNone.xlsx"));
  m_p->presenter.expect(QStringLiteral("帳票テンプレートが見つかりません。"));
  // A missing template makes File() return false after a warning naming the file.
  QVERIFY(!xls.Start().File());
  QCOMPARE(m_p->presenter.shown.last().style, 48);
  QVERIFY(m_p->presenter.shown.last().text.contains(QStringLiteral("ReportNone.xlsx")));
  QVERIFY(!m_p->run.ended());
}

void tst_XlsReport::componentErrorsReachThePrint() {
  XlsReport xls(*m_p->ctx);
  xls.FileName = qEnvironmentVariable("PNX_PROGRAM_DIR") + QStringLiteral("/xlt/ReportSample.xlsx");
  QVERIFY(xls.Start().File());
  xls.Page().Begin(QStringLiteral("ReportSample"));
  try {
    xls.Cell(QStringLiteral("**mokuteki"), {}, 3).Value(QString());
    QFAIL("no error");
  } catch (const std::exception& e) {
    QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("**mokuteki")));
  }
  // Saving into a folder that does not exist throws.
  QVERIFY_THROWS_EXCEPTION(std::exception, xls.Out().Save(m_p->path(QStringLiteral("no/folder/x.xlsx"))));
}

void tst_XlsReport::eachRunStartsAfresh() {
  XlsReport xls(*m_p->ctx);
  xls.FileName = qEnvironmentVariable("PNX_PROGRAM_DIR") + QStringLiteral("/xlt/ReportSample.xlsx");
  QVERIFY(xls.Start().File());
  xls.Page().Begin(QStringLiteral("ReportSample"));
  xls.Option().ViewCaption = QStringLiteral("前回");
  xls.Page().End();
  // A second Start().File() drops the earlier sheets and resets the options, the caption included.
  QVERIFY(xls.Start().File());
  QCOMPARE(xls.book().book().sheets.size(), 0);
  QVERIFY(xls.Option().ViewCaption.isEmpty());
  // An empty book still reaches the preview (a print whose selection found nobody).
  xls.Option().ViewPage = 1;
  m_p->dialogs.expectDialog([](QDialog& d) {
    QCOMPARE(qobject_cast<ReportPreview*>(&d)->pageCount(), 0);
    d.reject();
  });
  xls.Out().PreView(850, 650);
}

QTEST_MAIN(tst_XlsReport)
#include "tst_XlsReport.moc"
