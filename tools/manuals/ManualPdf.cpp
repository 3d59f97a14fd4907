// Turns one manual source (Markdown with pictures of the real screens) into the PDF that the
// menus' help entries open: A4, a title page, a table of contents, page numbers, the program's
// Japanese face.
//
//   pnx_manualpdf <source.md> <picture folder> <forms.txt> <out.pdf>
//
// A heading followed by a line "<!-- screen: frmName ... -->" starts a section about those
// screens (a list and its editor may share one); the section (up to the next heading of its
// level or higher) is left out when forms.txt, the list of screens the program has, names none
// of them, so a manual never describes a screen that is not built.

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextStream>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>

#include "platform/report/PdfText.h"

namespace {

constexpr int kDpi = 300;
const QString kFace = QStringLiteral("Noto Sans CJK JP");

// The program's face, drawn with the glyphs of the characters themselves: shaping gives some
// digits alternate glyphs (E-0012) that the PDF's text layer cannot name.
QFont face(qreal points, int weight = QFont::Normal) {
  QFont f(kFace);
  f.setPointSizeF(points);
  f.setWeight(QFont::Weight(weight));
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

int fail(const QString& text) {
  std::fprintf(stderr, "pnx_manualpdf: %s\n", qPrintable(text));
  return 1;
}

int headingLevel(const QString& line) {
  static const QRegularExpression re(QStringLiteral("^(#{1,6})\\s"));
  const auto m = re.match(line);
  return m.hasMatch() ? int(m.capturedLength(1)) : 0;
}

// The source without the sections of screens the program does not have. The first line
// "% title" and the second "% subtitle" are taken out for the title page.
QString keptText(const QStringList& lines, const QSet<QString>& forms, QStringList* dropped) {
  static const QRegularExpression screenMark(QStringLiteral("^<!--\\s*screen:\\s*(\\S+(?:\\s+\\S+)*?)\\s*-->\\s*$"));
  QStringList out;
  int skipBelow = 0;  // while > 0: leaving out a section of this level
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    const int level = headingLevel(line);
    if (skipBelow > 0) {
      if (level == 0 || level > skipBelow) continue;
      skipBelow = 0;
    }
    if (level > 0 && i + 1 < lines.size()) {
      const auto m = screenMark.match(lines[i + 1]);
      const QStringList names = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (m.hasMatch() && std::none_of(names.cbegin(), names.cend(), [&](const QString& n) { return forms.contains(n); })) {
        skipBelow = level;
        dropped->append(names);
        continue;
      }
    }
    if (screenMark.match(line).hasMatch()) continue;
    out << line;
  }
  return out.join(QLatin1Char('\n'));
}

struct Page {
  QSizeF size;      // the text area of a page, in device pixels
  qreal footer = 0; // the band below it that holds the page number
};

void styleDocument(QTextDocument& doc, const Page& page) {
  doc.setDefaultFont(face(10));
  doc.setDocumentMargin(0);
  doc.setPageSize(page.size);
  doc.setDefaultStyleSheet(QString());
  // Lengths of formats are in screen pixels, which the layout scales to the printer's.
  // Tables of the text: the whole width, light lines, a little room in each cell.
  for (QTextFrame* f : doc.rootFrame()->childFrames())
    if (auto* t = qobject_cast<QTextTable*>(f)) {
      QTextTableFormat tf = t->format();
      tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
      tf.setBorder(1);
      tf.setBorderBrush(QColor(150, 150, 150));
      tf.setBorderCollapse(true);
      tf.setCellPadding(4);
      // No heading row repeated on a following page: the text layer would hold it twice.
      tf.setHeaderRowCount(0);
      tf.setCellSpacing(0);
      tf.setBottomMargin(10);
      t->setFormat(tf);
    }
  // Headings: a chapter starts on a new page; all headings in the program's face, bold.
  QTextCursor c(&doc);
  bool firstChapter = true;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const int level = b.blockFormat().headingLevel();
    c.setPosition(b.position());
    QTextBlockFormat bf = b.blockFormat();
    if (level == 1) {
      if (!firstChapter) bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
      firstChapter = false;
    }
    if (level > 0) {
      bf.setTopMargin(level == 1 ? 0 : 16);
      bf.setBottomMargin(level == 1 ? 20 : 8);
      c.setBlockFormat(bf);
      c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
      QTextCharFormat cf;
      cf.setFontFamilies({kFace});
      cf.setFontWeight(QFont::Bold);
      cf.setFontPointSize(level == 1 ? 18 : level == 2 ? 14 : 11.5);
      if (level == 1) cf.setForeground(QColor(30, 60, 120));
      c.mergeCharFormat(cf);
      c.clearSelection();
    } else {
      const bool inTable = QTextCursor(b).currentTable() != nullptr;
      bf.setLineHeight(inTable ? 120 : 140, QTextBlockFormat::ProportionalHeight);
      if (!b.textList() && !inTable) bf.setBottomMargin(6);
      c.setBlockFormat(bf);
      c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
      QTextCharFormat cf;
      cf.setFontFamilies({kFace});
      cf.setFontPointSize(10.5);
      c.mergeCharFormat(cf);
      c.clearSelection();
    }
  }
  QTextCursor all(&doc);
  all.select(QTextCursor::Document);
  QTextCharFormat unshaped;
  unshaped.setFontStyleStrategy(QFont::PreferNoShaping);
  all.mergeCharFormat(unshaped);
}

// Pictures fit the text width; a small one keeps its size so that it stays sharp.
bool placePictures(QTextDocument& doc, const QString& pictureDir, const Page& page, QString* error) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.charFormat().isImageFormat()) continue;
      QTextImageFormat img = f.charFormat().toImageFormat();
      const QString file = QDir(pictureDir).filePath(img.name());
      QImage picture(file);
      if (picture.isNull()) {
        *error = QStringLiteral("picture %1 cannot be read").arg(file);
        return false;
      }
      // The screens are grabbed at twice their size: 1.3 pixels of 300 dpi per grabbed pixel
      // shows them as large as on a screen of about 115 dpi.
      const qreal scale = 1.3;
      qreal w = picture.width() * scale;
      qreal h = picture.height() * scale;
      const qreal maxW = page.size.width();
      const qreal maxH = page.size.height() * 0.62;
      const qreal fit = std::min({1.0, maxW / w, maxH / h});
      w *= fit;
      h *= fit;
      doc.addResource(QTextDocument::ImageResource, QUrl(img.name()), picture);
      // The layout scales a picture's size from screen pixels to the printer's.
      img.setWidth(w * 96.0 / kDpi);
      img.setHeight(h * 96.0 / kDpi);
      QTextCursor c(&doc);
      c.setPosition(f.position());
      c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
      c.setCharFormat(img);
      QTextBlockFormat bf = b.blockFormat();
      bf.setAlignment(Qt::AlignHCenter);
      // The text's line spacing would put four tenths of the picture's height under it.
      bf.setLineHeight(100, QTextBlockFormat::SingleHeight);
      bf.setTopMargin(4);
      bf.setBottomMargin(10);
      c.setBlockFormat(bf);
    }
  }
  return true;
}

// Pagination. Qt's layout moves a line that does not fit to the next page but lets a paragraph,
// and a table row, run on over the break, and its drawing of one page also draws the line of
// such a paragraph just above the page: the text layer then holds that line twice. So no
// paragraph or row is left across a break: a paragraph is cut into two at a line on the next
// page, a row that would run over is moved whole to the next page. Each page then draws only
// what lies wholly on it. And a page break keeps what reads together: a heading goes to the
// next page with what follows it (a picture with the short paragraph that leads in to it), a
// paragraph leaves no single line at a page's foot nor at the next page's head, the last line
// of a chapter does not stand alone on a page, and no page is left empty.

// Marks in the formats: a page break the pagination set, and an item it must not move again.
constexpr int kMovedProperty = QTextFormat::UserProperty + 1;
constexpr int kStaysProperty = QTextFormat::UserProperty + 2;

// The tops and bottoms of a block's lines in the document.
QList<std::pair<qreal, qreal>> lineSpans(QTextDocument& doc, const QTextBlock& b) {
  const QTextLayout* tl = b.layout();
  const qreal origin = doc.documentLayout()->blockBoundingRect(b).top() - tl->boundingRect().top();
  QList<std::pair<qreal, qreal>> spans;
  for (int i = 0; i < tl->lineCount(); ++i) {
    const QTextLine l = tl->lineAt(i);
    spans.append({origin + l.y(), origin + l.y() + l.height()});
  }
  return spans;
}

int pageAt(const QTextDocument& doc, qreal y) { return int(std::floor(y / doc.pageSize().height())); }

// The page a line ends on; the layout leaves some lines across a page's foot.
int endPage(const QTextDocument& doc, const std::pair<qreal, qreal>& span) {
  return pageAt(doc, std::max(span.first, span.second - 1));
}

// The pages a block's lines lie on: where the first starts and where the last ends.
std::pair<int, int> blockPages(QTextDocument& doc, const QTextBlock& b) {
  const auto spans = lineSpans(doc, b);
  if (spans.isEmpty()) return {-1, -1};
  return {pageAt(doc, spans.first().first), endPage(doc, spans.last())};
}

// The pages of a table row's lines; {-1, -1} for a row without text.
std::pair<int, int> rowPages(QTextDocument& doc, QTextTable* t, int row) {
  int first = -1, last = -1;
  for (int c = 0; c < t->columns(); ++c) {
    const QTextTableCell cell = t->cellAt(row, c);
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
      const auto [from, to] = blockPages(doc, it.currentBlock());
      if (from < 0) continue;
      first = first < 0 ? from : std::min(first, from);
      last = std::max(last, to);
    }
  }
  return {first, last};
}

// One item of the text: a block or a table of the root frame, with the pages it draws on.
struct Item {
  QTextBlock block;
  QTextTable* table = nullptr;
  int first = -1;  // -1: draws nothing (an empty block)
  int last = -1;
  int lines = 0;  // a block's lines

  QTextFormat format() const { return table ? QTextFormat(table->format()) : QTextFormat(block.blockFormat()); }
  bool draws() const { return first >= 0; }
  bool heading() const { return !table && block.blockFormat().headingLevel() > 0; }
  bool picture() const { return !table && block.text() == QString(QChar::ObjectReplacementCharacter); }
  bool paragraph() const { return !table && !heading() && !picture(); }
  bool startsPage() const {
    return format().intProperty(QTextFormat::PageBreakPolicy) & QTextFormat::PageBreak_AlwaysBefore;
  }
  bool stays() const { return format().boolProperty(kStaysProperty); }
  // A short paragraph just above a picture that introduces it.
  bool leadIn() const { return paragraph() && !block.textList() && lines <= 2; }
};

QList<Item> rootItems(QTextDocument& doc) {
  QList<Item> items;
  for (QTextFrame::iterator it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
    Item item;
    if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) {
      item.table = t;
      for (int r = 0; r < t->rows(); ++r) {
        const auto [from, to] = rowPages(doc, t, r);
        if (from < 0) continue;
        if (item.first < 0) item.first = from;
        item.last = std::max(item.last, to);
      }
    } else if (it.currentFrame()) {
      continue;
    } else {
      item.block = it.currentBlock();
      item.lines = item.block.layout()->lineCount();
      if (!item.block.text().isEmpty()) std::tie(item.first, item.last) = blockPages(doc, item.block);
    }
    items.append(item);
  }
  return items;
}

void setBreak(const Item& item, bool moved) {
  const auto policy = moved ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto;
  if (item.table) {
    QTextTableFormat f = item.table->format();
    f.setPageBreakPolicy(policy);
    f.setProperty(moved ? kMovedProperty : kStaysProperty, true);
    if (!moved) f.clearProperty(kMovedProperty);
    item.table->setFormat(f);
  } else {
    QTextBlockFormat f = item.block.blockFormat();
    f.setPageBreakPolicy(policy);
    f.setProperty(moved ? kMovedProperty : kStaysProperty, true);
    if (!moved) f.clearProperty(kMovedProperty);
    QTextCursor(item.block).setBlockFormat(f);
  }
}

int previousDrawn(const QList<Item>& items, int i) {
  do --i;
  while (i >= 0 && !items[i].draws());
  return i;
}

int nextDrawn(const QList<Item>& items, int i) {
  do ++i;
  while (i < items.size() && !items[i].draws());
  return i < items.size() ? i : -1;
}

// Moves an item to the next page together with the headings right above it, and a picture
// with its lead-in; false when the first of them already starts a page (a chapter, or what is
// longer than a page) or must stay.
bool moveToNextPage(const QList<Item>& items, int i) {
  int first = i;
  if (items[i].picture()) {
    const int p = previousDrawn(items, first);
    if (p >= 0 && items[p].leadIn()) first = p;
  }
  for (int p = previousDrawn(items, first); p >= 0 && items[p].heading(); p = previousDrawn(items, first)) first = p;
  if (items[first].startsPage() || items[first].stays()) return false;
  setBreak(items[first], true);
  return true;
}

// Cuts a paragraph before one of its lines; the second part is no new item of a list, and
// starts right at the page's top.
void cutBefore(QTextDocument& doc, const QTextBlock& b, int line) {
  QTextCursor c(&doc);
  c.setPosition(b.position() + b.layout()->lineAt(line).textStart());
  c.insertBlock();
  QTextBlock second = c.block();
  if (QTextList* list = second.textList()) {
    const int indent = list->format().indent();
    list->remove(second);
    QTextBlockFormat f = second.blockFormat();
    f.setIndent(f.indent() + indent);
    QTextCursor(second).setBlockFormat(f);
  }
  QTextBlockFormat f = second.blockFormat();
  f.setTopMargin(0);
  f.setTextIndent(0);
  f.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
  f.clearProperty(kMovedProperty);
  QTextCursor(second).setBlockFormat(f);
}

// Moves a table's row to the next page, which the row's first line lies on: Qt moves a row
// whole once the first line of each of its cells is below the page, so the row above is given
// the room down to there. False for a row that starts near a page's top (longer than a page).
bool pushRow(QTextDocument& doc, QTextTable* t, int r, int page) {
  const qreal pageBottom = (page + 1) * doc.pageSize().height();
  qreal firstTop = pageBottom;  // the highest first line of a cell of the row
  for (int c = 0; c < t->columns(); ++c) {
    const auto spans = lineSpans(doc, t->cellAt(r, c).firstCursorPosition().block());
    if (!spans.isEmpty()) firstTop = std::min(firstTop, spans.first().first);
  }
  if (pageBottom - firstTop > 0.9 * doc.pageSize().height()) return false;
  const qreal push = (pageBottom - firstTop) * 96.0 / kDpi + 1;  // formats are in screen pixels
  for (int c = 0; c < t->columns(); ++c) {
    QTextTableCell cell = t->cellAt(r - 1, c);
    QTextTableCellFormat cf = cell.format().toTableCellFormat();
    const qreal padding = cf.hasProperty(QTextFormat::TableCellBottomPadding) ? cf.bottomPadding()
                                                                             : t->format().cellPadding();
    cf.setBottomPadding(padding + push);
    cell.setFormat(cf);
  }
  return true;
}

// A table whose row runs over a page's foot, or whose last row stands alone on a page; true
// when something was changed.
bool mendTable(QTextDocument& doc, const QList<Item>& items, int i) {
  QTextTable* t = items[i].table;
  for (int r = 0; r < t->rows(); ++r) {
    const auto [from, to] = rowPages(doc, t, r);
    const bool runsOver = from >= 0 && to > from;
    // The heading row stays with the first row below it.
    const bool orphan = r == 1 && from > rowPages(doc, t, 0).second;
    if (!runsOver && !orphan) continue;
    if (r <= 1) return moveToNextPage(items, i);  // false: longer than a page
    if (pushRow(doc, t, r, from)) return true;
  }
  // The last row alone on a page: the row above goes with it.
  const int last = t->rows() - 1;
  const int next = nextDrawn(items, i);
  if (last >= 3) {
    const int page = rowPages(doc, t, last).first;
    const auto above = rowPages(doc, t, last - 1);
    if (page >= 0 && above.second >= 0 && above.second < page && (next < 0 || items[next].first > page))
      return pushRow(doc, t, last - 1, above.first);
  }
  return false;
}

// A paragraph over a page's foot: cut, or moved whole when a part would be a single line.
bool mendParagraph(QTextDocument& doc, const QList<Item>& items, int i) {
  const QTextBlock b = items[i].block;
  const auto spans = lineSpans(doc, b);
  const int n = int(spans.size());
  int line = 0;  // the first line that does not end on the page the paragraph starts on
  while (endPage(doc, spans[line]) == items[i].first) ++line;
  int cut = line;
  if (n - line == 1 && line >= 3) cut = line - 1;  // two lines go over, two or more stay
  const bool whole = line == 0 || line == 1 || (n - line == 1 && line < 3);
  if (whole) {
    if (moveToNextPage(items, i)) return true;
    if (line == 0) return false;
    cut = line;
  }
  cutBefore(doc, b, cut);
  return true;
}

// Mends the first place a page break leaves wrong; false when there is none.
bool mendOneBreak(QTextDocument& doc) {
  // Laid out afresh and whole: after a change the layout places what follows it lazily, not
  // always on the pages the drawing finds.
  doc.markContentsDirty(0, doc.characterCount());
  doc.pageCount();
  const QList<Item> items = rootItems(doc);
  for (int i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    if (!item.draws()) continue;
    if (item.table) {
      if (mendTable(doc, items, i)) return true;
      continue;
    }
    const int next = nextDrawn(items, i);
    const int previous = previousDrawn(items, i);
    // A heading with what follows it.
    if (item.heading() && next >= 0 && items[next].first > item.last && moveToNextPage(items, next)) return true;
    // A picture with its lead-in.
    if (item.picture() && previous >= 0 && items[previous].leadIn() && item.first > items[previous].last &&
        moveToNextPage(items, i))
      return true;
    if (item.last > item.first) {
      if (mendParagraph(doc, items, i)) return true;
      continue;
    }
    // The last line of a chapter alone on a page: a line of the paragraph above goes with it.
    const bool alone = item.lines == 1 && !item.startsPage() && previous >= 0 &&
                       items[previous].last < item.first && (next < 0 || items[next].first > item.last);
    if (alone && items[previous].paragraph()) {
      const Item& above = items[previous];
      if (above.lines >= 3 && !above.stays()) {
        cutBefore(doc, above.block, above.lines - 1);
        return true;
      }
      if (moveToNextPage(items, previous)) return true;
    }
  }
  return false;
}

// The pages on which nothing is drawn.
QList<int> emptyPages(QTextDocument& doc) {
  doc.markContentsDirty(0, doc.characterCount());
  std::vector<bool> drawn(doc.pageCount(), false);
  for (const Item& item : rootItems(doc))
    for (int p = std::max(item.first, 0); item.draws() && p <= item.last && p < int(drawn.size()); ++p) drawn[p] = true;
  QList<int> empty;
  for (int p = 0; p < int(drawn.size()); ++p)
    if (!drawn[p]) empty << p;
  return empty;
}

void mendPageBreaks(QTextDocument& doc) {
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 1000 && mendOneBreak(doc); ++i) {
    }
    // A break before what the layout had already put at a page's top leaves the page before
    // it empty: that break is taken back, and the item stays where it falls.
    const QList<int> empty = emptyPages(doc);
    if (empty.isEmpty()) return;
    const QList<Item> items = rootItems(doc);
    auto after = std::find_if(items.cbegin(), items.cend(), [&](const Item& it) { return it.first > empty.first(); });
    if (after == items.cend() || !after->format().boolProperty(kMovedProperty)) return;
    setBreak(*after, false);
  }
}

int pageOf(QTextDocument& doc, const QTextBlock& b) {
  const QRectF r = doc.documentLayout()->blockBoundingRect(b);
  return int(r.top() / doc.pageSize().height());
}

// The pages to print: a page of nothing but the empty block that ends the text is not.
int printedPages(QTextDocument& doc) {
  int count = doc.pageCount();
  const QList<int> empty = emptyPages(doc);
  while (count > 1 && empty.contains(count - 1)) --count;
  return count;
}

void drawPages(QPainter& p, QPdfWriter& writer, QTextDocument& doc, const Page& page, int firstNumber, bool& firstPage) {
  const int count = printedPages(doc);
  for (int i = 0; i < count; ++i) {
    if (!firstPage) writer.newPage();
    firstPage = false;
    p.save();
    const QRectF view(0, i * page.size.height(), page.size.width(), page.size.height());
    p.translate(0, -view.top());
    QAbstractTextDocumentLayout::PaintContext ctx;
    // Just inside the page: a line that only touches its edge lies on the page next to it.
    ctx.clip = view.adjusted(0, 0.5, 0, -0.5);
    ctx.palette.setColor(QPalette::Text, Qt::black);
    p.setClipRect(view);
    doc.documentLayout()->draw(&p, ctx);
    p.restore();
    p.setFont(face(9));
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRectF(0, page.size.height(), page.size.width(), page.footer), Qt::AlignCenter,
               QStringLiteral("- %1 -").arg(firstNumber + i));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 5) return fail(QStringLiteral("usage: pnx_manualpdf <source.md> <picture folder> <forms.txt> <out.pdf>"));
  const QString sourcePath = args[1], pictureDir = args[2], formsPath = args[3], outPath = args[4];

  QFile source(sourcePath);
  if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) return fail(QStringLiteral("cannot read %1").arg(sourcePath));
  QStringList lines = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
  if (lines.size() < 2 || !lines[0].startsWith(QLatin1String("% ")) || !lines[1].startsWith(QLatin1String("% ")))
    return fail(QStringLiteral("%1: the first two lines must be '%% title' and '%% subtitle'").arg(sourcePath));
  const QString title = lines[0].mid(2).trimmed();
  const QString subtitle = lines[1].mid(2).trimmed();
  lines = lines.mid(2);

  QFile formsFile(formsPath);
  if (!formsFile.open(QIODevice::ReadOnly | QIODevice::Text)) return fail(QStringLiteral("cannot read %1").arg(formsPath));
  QSet<QString> forms;
  for (const QString& f : QString::fromUtf8(formsFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    forms.insert(f.trimmed());

  QStringList dropped;
  const QString text = keptText(lines, forms, &dropped);
  if (!dropped.isEmpty())
    std::fprintf(stderr, "pnx_manualpdf: %s: left out (not built): %s\n", qPrintable(QFileInfo(sourcePath).fileName()),
                 qPrintable(dropped.join(QLatin1Char(' '))));

  QSaveFile out(outPath);
  if (!out.open(QIODevice::WriteOnly)) return fail(QStringLiteral("cannot write %1").arg(outPath));
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  QPdfWriter writer(&pdf);
  writer.setResolution(kDpi);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(20, 18, 20, 12), QPageLayout::Millimeter);
  writer.setTitle(title + QLatin1Char(' ') + subtitle);
  writer.setCreator(QStringLiteral("pnx"));
  const QRect paint = writer.pageLayout().paintRectPixels(kDpi);
  Page page;
  page.footer = 0.06 * paint.height();
  page.size = QSizeF(paint.width(), paint.height() - page.footer);

  QTextDocument body;
  body.documentLayout()->setPaintDevice(&writer);
  body.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
  styleDocument(body, page);
  QString error;
  if (!placePictures(body, pictureDir, page, &error)) return fail(error);
  mendPageBreaks(body);

  // The contents: chapters and sections with the page each starts on. Its own length is known
  // before the numbers are, as every line is one block.
  struct Entry {
    int level;
    QString text;
    int page;
  };
  QList<Entry> entries;
  for (QTextBlock b = body.begin(); b.isValid(); b = b.next()) {
    const int level = b.blockFormat().headingLevel();
    if (level == 1 || level == 2) entries.append({level, b.text(), pageOf(body, b)});
  }
  auto contentsDoc = [&](int bodyStart) {
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(&writer);
    doc->setDefaultFont(face(10));
    doc->setDocumentMargin(0);
    doc->setPageSize(page.size);
    QTextCursor c(doc.get());
    QTextBlockFormat head;
    head.setBottomMargin(20);
    QTextCharFormat headFont;
    headFont.setFontPointSize(18);
    headFont.setFontWeight(QFont::Bold);
    headFont.setFontStyleStrategy(QFont::PreferNoShaping);
    headFont.setForeground(QColor(30, 60, 120));
    c.setBlockFormat(head);
    c.insertText(QStringLiteral("目次"), headFont);
    // One borderless table: the headings on the left, their pages on the right.
    QTextTableFormat tf;
    tf.setBorder(0);
    tf.setCellPadding(2);
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    tf.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 90),
                                  QTextLength(QTextLength::PercentageLength, 10)});
    c.movePosition(QTextCursor::End);
    QTextTable* table = c.insertTable(int(entries.size()), 2, tf);
    for (int i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      QTextCharFormat cf;
      cf.setFontFamilies({kFace});
      cf.setFontPointSize(e.level == 1 ? 11 : 10);
      if (e.level == 1) cf.setFontWeight(QFont::Bold);
      cf.setFontStyleStrategy(QFont::PreferNoShaping);
      QTextBlockFormat left;
      left.setLeftMargin(e.level == 1 ? 0 : 28);
      left.setTopMargin(e.level == 1 ? 10 : 0);
      QTextCursor cell = table->cellAt(i, 0).firstCursorPosition();
      cell.setBlockFormat(left);
      cell.insertText(e.text, cf);
      QTextBlockFormat right;
      right.setAlignment(Qt::AlignRight);
      right.setTopMargin(left.topMargin());
      cell = table->cellAt(i, 1).firstCursorPosition();
      cell.setBlockFormat(right);
      cell.insertText(QString::number(bodyStart + e.page), cf);
    }
    mendPageBreaks(*doc);
    return doc;
  };
  const int contentsPages = printedPages(*contentsDoc(0));
  const int bodyStart = 2 + contentsPages;  // the title page is page 1
  auto contents = contentsDoc(bodyStart);

  QPainter p;
  if (!p.begin(&writer)) return fail(QStringLiteral("cannot paint %1").arg(outPath));
  // Title page.
  p.fillRect(QRectF(0, paint.height() * 0.28, paint.width(), 8), QColor(30, 60, 120));
  p.setFont(face(26, QFont::Bold));
  p.setPen(QColor(30, 60, 120));
  p.drawText(QRectF(0, paint.height() * 0.30, paint.width(), paint.height() * 0.08), Qt::AlignCenter, title);
  p.setFont(face(20));
  p.setPen(Qt::black);
  p.drawText(QRectF(0, paint.height() * 0.38, paint.width(), paint.height() * 0.06), Qt::AlignCenter, subtitle);
  p.fillRect(QRectF(0, paint.height() * 0.45, paint.width(), 8), QColor(30, 60, 120));
  p.setFont(face(11));
  p.drawText(QRectF(0, paint.height() * 0.85, paint.width(), paint.height() * 0.05), Qt::AlignCenter,
             QStringLiteral("第%1版").arg(QStringLiteral(PNX_MANUAL_VERSION)));
  bool firstPage = false;
  drawPages(p, writer, *contents, page, 2, firstPage);
  drawPages(p, writer, body, page, bodyStart, firstPage);
  p.end();
  out.write(PNX_SearchablePdf(pdf.data()));
  if (!out.commit()) return fail(QStringLiteral("cannot write %1").arg(outPath));
  return 0;
}
