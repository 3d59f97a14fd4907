// Times the report layer on the shape of the daily report of a department of 20 staff members:
// one sheet each, 25 blocks of three rows a page, block copies, rules and markers, then the
// preview window painting its first page. The daily report must reach its preview within 1 s.
//
//   bench_report [staff] [pages.pdf]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/report/ReportBook.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/run/QtDialogRunner.h"
#include "platform/xl/Xlsx.h"

namespace {

// A template in the daily report's layout: header markers, a detail block on rows 4-6.
void writeTemplate(const QString& path) {
  XlWorkbook book;
  XlSheet s;
  // The sheet is named ReportD because beginSheet in fillDaily asks for that name.
  s.name = QStringLiteral("ReportD");
  XlStyle cell;
  cell.fontSize = 9;
  cell.left = cell.right = {XlLine::Thin, 0};
  // There is one style with 9-point text and thin left and right rules. addStyle returns its
  // index, which the detail cells use.
  const int st = book.addStyle(cell);
  s.setValue(0, 0, QStringLiteral("営業日報"));
  s.setValue(1, 0, QStringLiteral("**hiduke"));
  s.setValue(1, 8, QStringLiteral("**shimei"));
  const char* first[] = {"**Stime", "**Etime", "**Vtime", "**Mvtime", "**mokuteki", "**nexttime", "**result"};
  // The seven markers land in row 3, columns 0 to 6, with **result in column 6.
  for (int c = 0; c < 7; ++c) s.cellRef(3, c == 6 ? 6 : c) = {QString::fromLatin1(first[c]), st};
  s.cellRef(4, 0) = {QStringLiteral("**cstnname1"), st};
  s.cellRef(4, 2) = {QStringLiteral("**cstnname2"), st};
  s.cellRef(5, 0) = {QStringLiteral("**koname"), st};
  s.cellRef(5, 3) = {QStringLiteral("**anken"), st};
  // Cells in rows 3 to 5, columns 0 to 11, that still have style 0 get the bordered style, so the
  // blank cells of the block carry rules too.
  for (int r = 3; r <= 5; ++r)
    for (int c = 0; c < 12; ++c)
      if (s.cell(r, c).style == 0) s.cellRef(r, c).style = st;
  for (int c = 0; c < 12; ++c) s.setColumnWidth(c, 7);
  // The print area covers rows 0 to 80 and columns 0 to 11, and the page is fitted.
  s.page.printArea = XlRange{0, 0, 80, 11};
  s.page.fitToPage = true;
  book.sheets.append(s);
  writeXlsx(book, path);
}

// Each staff member gets one sheet filled from the template: header values, `entries` filled
// blocks, empty blocks up to 25, and a total.
void fillDaily(ReportBook& b, const QString& path, int staff, int entries) {
  const QStringList detail = {QStringLiteral("**Stime"),    QStringLiteral("**Etime"),    QStringLiteral("**Vtime"),
                              QStringLiteral("**Mvtime"),   QStringLiteral("**mokuteki"), QStringLiteral("**nexttime"),
                              QStringLiteral("**cstnname1"), QStringLiteral("**cstnname2"), QStringLiteral("**koname"),
                              QStringLiteral("**anken")};
  b.open(path);
  for (int t = 0; t < staff; ++t) {
    b.beginSheet(QStringLiteral("ReportD"));
    b.setSheetName(QStringLiteral("担当者%1_営業日報").arg(t + 1));
    b.setPageCenter(true);
    b.setPageMargins(16, 3, 16, 13, 5, 5);
    b.setValue(b.cell(QStringLiteral("**hiduke")), QStringLiteral("2026年12月14日"));
    b.setValue(b.cell(QStringLiteral("**shimei")), QStringLiteral("担当者%1").arg(t + 1));
    b.startPage();
    int block = 0;
    // newRow(k) copies rows 4 to 6 to rows 3k+4 to 3k+6 and clears the markers found 3k rows down.
    // For example, k = 2 copies to rows 10 to 12.
    auto newRow = [&](int k) {
      b.rowCopy(4, 3 * k + 4);
      b.rowCopy(5, 3 * k + 5);
      b.rowCopy(6, 3 * k + 6);
      for (const QString& m : detail) b.setValue(b.cell(m, 0, 3 * k), QString());
      // **result is cleared on each of the block's three rows.
      for (int i = 0; i < 3; ++i) b.setValue(b.cell(QStringLiteral("**result"), 0, 3 * k + i), QString());
    };
    for (int e = 0; e < entries; ++e) {
      newRow(block);
      // The rules use the block's last row, 3·block+6: a hair rule under columns 0 to 5, rule 0
      // under 6 to 11, and finally a thin rule across 0 to 11.
      b.setLine(b.pos(0, 3 * block + 6, 5, 3 * block + 6), ReportSide::Bottom, ReportRule::Hair);
      b.setLine(b.pos(6, 3 * block + 6, 11, 3 * block + 6), ReportSide::Bottom, 0);
      for (const QString& m : detail) b.setValue(b.cell(m, 0, 3 * block), QStringLiteral("値"));
      b.setValue(b.cell(QStringLiteral("**result"), 0, 3 * block), QStringLiteral("打合せの結果と次回の予定"));
      b.setLine(b.pos(0, 3 * block + 6, 11, 3 * block + 6), ReportSide::Bottom, ReportRule::Thin);
      ++block;
    }
    // The remaining blocks stay empty but keep the thin rule. With 8 entries, that leaves 17 empty
    // blocks and 25 × 3 = 75 rows.
    while (block < 25) {
      newRow(block);
      b.setLine(b.pos(0, 3 * block + 6, 11, 3 * block + 6), ReportSide::Bottom, ReportRule::Thin);
      ++block;
    }
    // An offset of 72 is 3 × 24, which is the row of the 25th block.
    b.setValue(b.cell(QStringLiteral("**Stime"), 0, 72), QStringLiteral("合計"));
    b.endSheet();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // atoi gives 0 for a non-numeric argument, and then no sheets are filled.
  const int staff = argc > 1 ? std::atoi(argv[1]) : 20;
  // The temporary folder and the template inside it are removed when main returns.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("ReportD.xlsx"));
  writeTemplate(path);

  QElapsedTimer t;
  t.start();
  ReportBook b;
  fillDaily(b, path, staff, 8);
  const qint64 filled = t.elapsed();
  QtDialogRunner dialogs;
  ReportPreview preview(b.book(), dialogs);
  preview.resize(850, 650);
  const QImage shot = preview.grab().toImage();  // lays out the pages and paints the first
  // t is never restarted, so this figure includes the fill time. It is the total from the start to
  // the painted preview.
  const qint64 shown = t.elapsed();
  std::printf("daily report, %d staff, %d pages: filled %lld ms, preview painted %lld ms\n", staff,
              preview.pageCount(), static_cast<long long>(filled), static_cast<long long>(shown));
  // The optional second argument writes the laid-out pages to a PDF.
  if (argc > 2) preview.renderer().writePdf(QString::fromLocal8Bit(argv[2]));
  // The exit code is 1 only when the grabbed image is null.
  return shot.isNull() ? 1 : 0;
}
