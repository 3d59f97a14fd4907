/*
 * Checks that PDFs from the report layer carry a text layer that matches what was drawn.
 * PNX_MeantCharacter is tested directly against a table of code points. Sheets are then rendered
 * to PDF, either by ReportRenderer::writePdf or through ReportPreview's print dialog, and
 * pdfTextMismatch compares the file's text with what drawnTexts reports the renderer drew.
 * PNX_SearchablePdf is also checked to hand back input that is not a PDF unchanged.
 */
#include <QPrintDialog>
#include <QPrinter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "PdfTextCheck.h"
#include "TestProgram.h"
#include "platform/report/PdfText.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportRenderer.h"
#include "platform/xl/Workbook.h"

// The text layer of the PDFs the report layer writes: what a viewer's search and pdftotext
// find is the text drawn, kanji as kanji, never the radicals the Japanese face draws alike.
class tst_PdfText : public QObject {
  Q_OBJECT
 private slots:
  void sharedGlyphsGiveTheCharacterMeant_data();
  void sharedGlyphsGiveTheCharacterMeant();
  void pdfTextIsTheTextDrawn_data();
  void pdfTextIsTheTextDrawn();
  void otherFilesStayAsTheyAre();

 private:
  // Shared by every data row; the data tag in each file name keeps the rows' PDFs apart.
  QTemporaryDir m_dir;
};

namespace {

// A sheet of one column, a line per text.
XlWorkbook sheetOf(const QStringList& lines) {
  // Each string goes into column 0 of its own row, with a fixed row height and column width.
  XlWorkbook book;
  XlSheet s;
  s.name = QStringLiteral("text");
  s.defaultRowHeight = 18;
  s.setColumnWidth(0, 90);
  for (int r = 0; r < lines.size(); ++r) s.setValue(r, 0, lines[r]);
  book.sheets.append(s);
  return book;
}

// Every character whose glyph the face shares with a lower code point, forty to a line.
QStringList sharedGlyphs() {
  // Starts with one empty line so lines.last() is valid at the first append; if nothing maps
  // elsewhere, the result is a single empty line.
  QStringList lines(1);
  QSet<char32_t> seen;
  // Scans code points from 0x21 up to 0xF8FF, one char32_t at a time.
  for (char32_t c = 0x21; c < 0xF900; ++c) {
    const char32_t meant = PNX_MeantCharacter(c);
    // Skips characters that map to themselves, targets that are whitespace, and targets already
    // collected, so each target appears once even when several code points share it (⻑ and ⾧ both
    // give 0x9577).
    if (meant == c || QChar::isSpace(meant) || seen.contains(meant)) continue;
    seen.insert(meant);
    // size() counts QChar units, and a new line is started once the current one holds 40.
    if (lines.last().size() >= 40) lines.append(QString());
    lines.last() += QString::fromUcs4(&meant, 1);
  }
  return lines;
}

}  // namespace

void tst_PdfText::sharedGlyphsGiveTheCharacterMeant_data() {
  QTest::addColumn<uint>("in");
  QTest::addColumn<uint>("out");
  // Each row names a radical or punctuation code point and the character it must become; the last
  // three rows must map to themselves.
  QTest::newRow("⼀ one") << 0x2F00u << 0x4E00u;
  QTest::newRow("⽇ sun") << 0x2F47u << 0x65E5u;
  QTest::newRow("⽉ moon") << 0x2F49u << 0x6708u;
  QTest::newRow("⼾ door: the Japanese form 戸") << 0x2F3Eu << 0x6238u;
  QTest::newRow("⺟ mother (supplement)") << 0x2E9Fu << 0x6BCDu;
  QTest::newRow("⻑ long (supplement, shared with ⾧)") << 0x2ED1u << 0x9577u;
  QTest::newRow("‧ is the katakana middle dot ・") << 0x2027u << 0x30FBu;
  QTest::newRow("〜 is the full-width tilde ～ of CP932") << 0x301Cu << 0xFF5Eu;
  QTest::newRow("日 stays") << 0x65E5u << 0x65E5u;
  QTest::newRow("・ stays") << 0x30FBu << 0x30FBu;
  QTest::newRow("A stays") << 0x41u << 0x41u;
}

void tst_PdfText::sharedGlyphsGiveTheCharacterMeant() {
  QFETCH(uint, in);
  QFETCH(uint, out);
  QCOMPARE(uint(PNX_MeantCharacter(in)), out);
}

void tst_PdfText::pdfTextIsTheTextDrawn_data() {
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<bool>("printed");  // through the print dialog into a PDF file
  // Every line holds a full-width space (U+3000), which the check on the first line depends on.
  const QStringList words = {QStringLiteral("営業日報　2026年12月14日（月）"), QStringLiteral("月報・週報・一覧・顧客・案件　12/01～12/31"),
                             QStringLiteral("山田 太郎　見積書の説明と価格交渉"), QStringLiteral("ｷｬﾝｾﾙ　ＡＢＣ商事　1,234,567円"),
                             QStringLiteral("見積番号 E-0012　案件No 70001")};
  QTest::newRow("written") << words << false;
  QTest::newRow("printed to a file") << words << true;
  // This row renders the whole sharedGlyphs() list, so each distinct target character is drawn at
  // least once.
  QTest::newRow("every character drawn like a lower one") << sharedGlyphs() << false;
}

void tst_PdfText::pdfTextIsTheTextDrawn() {
  QFETCH(QStringList, lines);
  QFETCH(bool, printed);
  const XlWorkbook book = sheetOf(lines);
  ReportRenderer renderer(book);
  const QString pdf = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
  if (printed) {
    ScriptedDialogRunner dialogs;
    ReportPreview w(book, dialogs);
    // accept() comes first because accepting applies the dialog's own choices to the printer; the
    // PDF format and file name set afterwards are the ones that stay.
    dialogs.expectDialog([&](QDialog& d) {
      auto* pd = qobject_cast<QPrintDialog*>(&d);
      QVERIFY(pd);
      d.accept();
      pd->printer()->setOutputFormat(QPrinter::PdfFormat);
      pd->printer()->setOutputFileName(pdf);
    });
    QVERIFY(w.printPages());
  } else {
    QVERIFY(renderer.writePdf(pdf));
  }
  // The expected text comes from this renderer of the same book, also in the printed row, where
  // ReportPreview does the printing.
  const QStringList drawn = drawnTexts(renderer);
  // The drawn text must contain the first line up to its first U+3000, for example "営業日報" in the
  // first two rows; with no U+3000, section() returns the whole first line.
  QVERIFY(drawn.join(QString()).contains(lines.first().section(QChar(0x3000), 0, 0)));
  // An empty result means the PDF text matched; otherwise it is the failure message.
  const QString mismatch = pdfTextMismatch(pdf, drawn);
  QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void tst_PdfText::otherFilesStayAsTheyAre() {
  // The input holds a radical (⽇) but has no PDF header, and it must come back byte for byte;
  // empty input gives empty output.
  const QByteArray notPdf = "not a PDF at all, but 日報 ⽇報";
  QCOMPARE(PNX_SearchablePdf(notPdf), notPdf);
  QCOMPARE(PNX_SearchablePdf(QByteArray()), QByteArray());
}

QTEST_MAIN(tst_PdfText)
#include "tst_PdfText.moc"
