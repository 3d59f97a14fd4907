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
#include <QTextDocumentFragment>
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

// Marks in the formats: a page break the pagination set, an item it must not move again, and
// a table whose first row is the heading of its columns.
constexpr int kMovedProperty = QTextFormat::UserProperty + 1;
constexpr int kStaysProperty = QTextFormat::UserProperty + 2;
constexpr int kHeadedProperty = QTextFormat::UserProperty + 3;
constexpr int kPartProperty = QTextFormat::UserProperty + 4;  // a table's part after a cut

// A page that carries this many lines or fewer, and no picture, reads as nearly empty (one
// line below what a reader would call so, for what the layout counts apart from the PDF).
constexpr int kShortPage = 7;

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
      // A table cut at a page break gets a copy of its heading row (splitTable), not Qt's
      // repeated one, so that no row is drawn split over two pages.
      tf.setHeaderRowCount(0);
      tf.setProperty(kHeadedProperty, true);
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
// page, a table is cut into two before the row that would run over, the second part under a
// copy of the heading row. Each page then draws only what lies wholly on it. And a page break
// keeps what reads together: a heading goes to the next page with what follows it, a picture
// stays on the page of its heading (moved there with its heading and text, or made a little
// smaller to fit), a table leaves at least two rows under its heading row on each page, a
// paragraph leaves no single line at a page's foot nor at the next page's head, no page but
// the last carries only a few lines (more of what comes before it goes over), and no page is
// left empty.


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

// The first of what goes to the next page with an item: the headings right above it, for a
// table the short paragraph that leads in to it, and for a picture all of its section above
// it, from its heading on.
int runStart(const QList<Item>& items, int i) {
  int first = i;
  if (items[i].picture()) {
    int h = previousDrawn(items, i);
    while (h >= 0 && !items[h].heading()) h = previousDrawn(items, h);
    if (h >= 0) first = h;
  } else if (items[i].table) {
    const int p = previousDrawn(items, i);
    if (p >= 0 && items[p].leadIn()) first = p;
  }
  for (int p = previousDrawn(items, first); p >= 0 && items[p].heading(); p = previousDrawn(items, first)) first = p;
  return first;
}

// Takes back a page break the pagination set before an item.
void clearBreak(const Item& item) {
  if (item.table) {
    QTextTableFormat f = item.table->format();
    f.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    f.clearProperty(kMovedProperty);
    item.table->setFormat(f);
  } else {
    QTextBlockFormat f = item.block.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
    f.clearProperty(kMovedProperty);
    QTextCursor(item.block).setBlockFormat(f);
  }
}

// Moves an item to the next page together with what goes with it (runStart); false when the
// first of them already starts a page (a chapter, or what is longer than a page) or must stay.
bool moveToNextPage(const QList<Item>& items, int i) {
  const int first = runStart(items, i);
  if (items[first].startsPage() || items[first].stays()) return false;
  setBreak(items[first], true);
  return true;
}

QRectF itemRect(QTextDocument& doc, const Item& item) {
  return item.table ? doc.documentLayout()->frameBoundingRect(item.table)
                    : doc.documentLayout()->blockBoundingRect(item.block);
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

// Cuts a table before row r: the rows from r on become a table of their own, under a copy of
// the heading row, that starts the next page. The block Qt keeps between two tables takes no
// room.
void splitTable(QTextDocument& doc, QTextTable* t, int r) {
  const int rows = t->rows();
  const int columns = t->columns();
  const bool headed = t->format().boolProperty(kHeadedProperty);
  QTextCursor at(&doc);
  at.setPosition(t->lastPosition() + 1);
  QTextTableFormat f = t->format();
  f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
  f.setProperty(kMovedProperty, true);
  f.setProperty(kPartProperty, true);
  f.clearProperty(kStaysProperty);
  QTextTable* second = at.insertTable(rows - r + (headed ? 1 : 0), columns, f);
  auto copyRow = [&](int from, int to) {
    for (int c = 0; c < columns; ++c) {
      const QTextTableCell cell = t->cellAt(from, c);
      QTextCursor source(&doc);
      source.setPosition(cell.firstPosition());
      source.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
      QTextTableCell target = second->cellAt(to, c);
      target.setFormat(cell.format());
      QTextCursor into = target.firstCursorPosition();
      into.setBlockFormat(cell.firstCursorPosition().blockFormat());
      into.insertFragment(source.selection());
    }
  };
  if (headed) copyRow(0, 0);
  for (int k = r; k < rows; ++k) copyRow(k, k - r + (headed ? 1 : 0));
  t->removeRows(r, rows - r);
  QTextCursor between(&doc);
  between.setPosition(t->lastPosition() + 1);
  QTextBlockFormat none;
  none.setLineHeight(0, QTextBlockFormat::FixedHeight);
  between.setBlockFormat(none);
}

// Puts a table's part after a cut back under the part before it, when the two have come to lie
// on one page.
void joinTables(QTextDocument& doc, QTextTable* t, QTextTable* part) {
  const int first = part->format().boolProperty(kHeadedProperty) ? 1 : 0;
  const int start = t->rows();
  t->appendRows(part->rows() - first);
  for (int r = first; r < part->rows(); ++r)
    for (int c = 0; c < t->columns(); ++c) {
      const QTextTableCell cell = part->cellAt(r, c);
      QTextCursor source(&doc);
      source.setPosition(cell.firstPosition());
      source.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
      QTextCursor into = t->cellAt(start + r - first, c).firstCursorPosition();
      into.setBlockFormat(cell.firstCursorPosition().blockFormat());
      into.insertFragment(source.selection());
    }
  QTextCursor whole(&doc);
  whole.setPosition(part->firstPosition() - 1);
  whole.setPosition(part->lastPosition() + 1, QTextCursor::KeepAnchor);
  whole.removeSelectedText();
}

// The rows of a table, each with the pages it draws on.
QList<std::pair<int, int>> tableRows(QTextDocument& doc, QTextTable* t) {
  QList<std::pair<int, int>> rows;
  for (int r = 0; r < t->rows(); ++r) rows << rowPages(doc, t, r);
  return rows;
}

// A table with a page break before or inside one of its rows: cut there, so that no row runs
// over the break. A table with a heading row keeps at least two rows under it on each page:
// one whose first two rows do not fit on the page goes whole to the next, and one that would
// leave a single row on the next page gives it the row above. True when something changed.
bool mendTable(QTextDocument& doc, const QList<Item>& items, int i) {
  QTextTable* t = items[i].table;
  const bool headed = t->format().boolProperty(kHeadedProperty);
  const int least = headed ? 2 : 1;  // rows that stay together at either side of a cut
  const QList<std::pair<int, int>> rows = tableRows(doc, t);
  for (int r = headed ? 1 : 0; r < rows.size(); ++r) {
    const bool runsOver = rows[r].first >= 0 && rows[r].second > rows[r].first;
    const bool below = r > 0 && rows[r].first > rows[r - 1].second;  // Qt put it on the next page
    if (!runsOver && !below) continue;
    const int first = headed ? 1 : 0;  // the first row of the body
    int cut = std::min(r, int(rows.size()) - least);
    if (cut - first < least && moveToNextPage(items, i)) return true;
    // A table that cannot go whole (it starts a page) is cut where it runs over.
    if (cut <= first) cut = r;
    if (cut <= first) return false;
    splitTable(doc, t, cut);
    return true;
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

// Makes a picture smaller by a factor.
void shrinkPicture(QTextDocument& doc, const QTextBlock& b, qreal factor) {
  for (auto it = b.begin(); !it.atEnd(); ++it) {
    const QTextFragment f = it.fragment();
    if (!f.charFormat().isImageFormat()) continue;
    QTextImageFormat img = f.charFormat().toImageFormat();
    img.setWidth(img.width() * factor);
    img.setHeight(img.height() * factor);
    QTextCursor c(&doc);
    c.setPosition(f.position());
    c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
    c.setCharFormat(img);
    return;
  }
}

// A picture's height on the page, in device pixels.
qreal pictureHeight(const QTextBlock& b) {
  for (auto it = b.begin(); !it.atEnd(); ++it)
    if (it.fragment().charFormat().isImageFormat()) return it.fragment().charFormat().toImageFormat().height() * kDpi / 96.0;
  return 0;
}

// A picture on a later page than its heading: made smaller to fit below the text above it
// when a little will do, else moved to the next page together with its heading and the text
// between. True when something changed.
bool keepWithHeading(QTextDocument& doc, const QList<Item>& items, int i) {
  int h = previousDrawn(items, i);
  while (h >= 0 && !items[h].heading()) h = previousDrawn(items, h);
  const int above = previousDrawn(items, i);
  // Qt leaves a picture that does not fit across the page's foot: it ends on the next page.
  if (h < 0 || items[h].first >= items[i].last || items[above].last != items[h].first) return false;
  const qreal pageHeight = doc.pageSize().height();
  const QRectF picture = itemRect(doc, items[i]);
  const qreal pageEnd = (items[h].first + 1) * pageHeight;
  // Where the picture starts on the heading's page: where Qt left it across the page's foot,
  // else below the text above it with the margins between them.
  const qreal toDevice = kDpi / 96.0;
  const qreal aboveMargin = items[above].table ? items[above].table->format().bottomMargin()
                                               : items[above].block.blockFormat().bottomMargin();
  const qreal top = picture.top() < pageEnd
                        ? picture.top()
                        : itemRect(doc, items[above]).bottom() + (aboveMargin + items[i].block.blockFormat().topMargin()) * toDevice;
  const qreal room = pageEnd - top - items[i].block.blockFormat().bottomMargin() * toDevice - 2;
  const qreal factor = room / pictureHeight(items[i].block);
  if (factor >= 1) {
    // It would fit: a break set before it earlier is taken back.
    if (!items[i].format().boolProperty(kMovedProperty)) return false;
    clearBreak(items[i]);
    return true;
  }
  if (factor >= 0.8) {
    shrinkPicture(doc, items[i].block, factor);
    return true;
  }
  const int first = runStart(items, h);
  const bool fits = picture.height() + itemRect(doc, items[above]).bottom() - itemRect(doc, items[first]).top() < pageHeight;
  if (fits && moveToNextPage(items, h)) return true;
  if (factor >= 0.5) {
    shrinkPicture(doc, items[i].block, factor);
    return true;
  }
  return false;
}

// The lines of a table row as a reader counts them: those of its tallest cell.
int rowLines(QTextTable* t, int r) {
  int most = 0;
  for (int c = 0; c < t->columns(); ++c) {
    int lines = 0;
    const QTextTableCell cell = t->cellAt(r, c);
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it)
      if (!it.currentBlock().text().isEmpty()) lines += it.currentBlock().layout()->lineCount();
    most = std::max(most, lines);
  }
  return most;
}

// What a page carries: its lines as a reader counts them (a table row as many as its tallest
// cell), whether a picture is on it, and the lowest point drawn on it.
struct PageFill {
  int lines = 0;
  bool picture = false;
  qreal bottom = 0;
};

QList<PageFill> pageFills(QTextDocument& doc, const QList<Item>& items) {
  QList<PageFill> fills(doc.pageCount());
  auto add = [&](int page, int lines, qreal bottom) {
    if (page < 0 || page >= fills.size()) return;
    fills[page].lines += lines;
    fills[page].bottom = std::max(fills[page].bottom, bottom);
  };
  for (const Item& item : items) {
    if (!item.draws()) continue;
    if (item.table) {
      const QList<std::pair<int, int>> rows = tableRows(doc, item.table);
      for (int r = 0; r < rows.size(); ++r) {
        qreal bottom = 0;  // of the row's lowest line
        for (int c = 0; c < item.table->columns(); ++c) {
          const QTextTableCell cell = item.table->cellAt(r, c);
          for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it)
            for (const auto& span : lineSpans(doc, it.currentBlock())) bottom = std::max(bottom, span.second);
        }
        add(rows[r].first, rowLines(item.table, r), bottom);
      }
      continue;
    }
    for (const auto& span : lineSpans(doc, item.block)) add(endPage(doc, span), item.picture() ? 0 : 1, span.second);
    if (item.picture()) fills[item.first].picture = true;
  }
  return fills;
}

// Moves the last n rows of a table to just below the heading row of the table's next part.
void giveRows(QTextDocument& doc, QTextTable* from, QTextTable* to, int n) {
  const int start = from->rows() - n;
  to->insertRows(1, n);
  for (int k = 0; k < n; ++k)
    for (int c = 0; c < from->columns(); ++c) {
      const QTextTableCell cell = from->cellAt(start + k, c);
      QTextCursor source(&doc);
      source.setPosition(cell.firstPosition());
      source.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
      QTextCursor into = to->cellAt(1 + k, c).firstCursorPosition();
      into.setBlockFormat(cell.firstCursorPosition().blockFormat());
      into.insertFragment(source.selection());
    }
  from->removeRows(start, n);
}

// The rows at the end of a table that give a page at least `need` lines, leaving `least` rows
// of its body; 0 when it cannot.
int rowsToGive(QTextTable* t, int need, int least) {
  const bool headed = t->format().boolProperty(kHeadedProperty);
  int lines = 0;
  for (int n = 1; t->rows() - n - (headed ? 1 : 0) >= least; ++n) {
    lines += rowLines(t, t->rows() - n);
    if (lines >= need && n >= least) return n;
  }
  return 0;
}

// The lines of the items from..to that lie on a page.
int linesOn(QTextDocument& doc, const QList<Item>& items, int from, int to, int page) {
  int lines = 0;
  for (int i = from; i <= to; ++i) {
    if (!items[i].draws() || items[i].picture()) continue;
    if (items[i].table) {
      const QList<std::pair<int, int>> rows = tableRows(doc, items[i].table);
      for (int r = 0; r < rows.size(); ++r)
        if (rows[r].first == page) lines += rowLines(items[i].table, r);
      continue;
    }
    for (const auto& span : lineSpans(doc, items[i].block))
      if (endPage(doc, span) == page) ++lines;
  }
  return lines;
}

// A page that carries only a few lines and no picture, neither the first nor the last, takes
// over the end of the page before: rows of a table, lines of a paragraph, or its last item
// with its heading, as long as both pages then fit and the page before still carries enough.
// Not a page that starts a chapter. True when something changed.
bool mendShortPage(QTextDocument& doc, const QList<Item>& items) {
  const QList<PageFill> fills = pageFills(doc, items);
  int last = int(fills.size()) - 1;
  while (last > 0 && fills[last].lines == 0 && !fills[last].picture) --last;
  const qreal pageHeight = doc.pageSize().height();
  for (int p = 1; p < last; ++p) {
    if (fills[p].picture || fills[p].lines > kShortPage) continue;
    int f = -1;  // what the page draws first
    for (int i = 0; i < items.size() && f < 0; ++i)
      if (items[i].draws() && items[i].first == p) f = i;
    int k = -1;  // what the page before draws last
    for (int i = 0; i < items.size(); ++i)
      if (items[i].draws() && items[i].last == p - 1) k = i;
    if (f < 0 || k < 0 || k >= f) continue;
    const bool movedBreak = items[f].format().boolProperty(kMovedProperty);
    if (items[f].startsPage() && !movedBreak) continue;
    const int need = kShortPage + 1 - fills[p].lines;
    const qreal used = fills[p].bottom - p * pageHeight;  // the room the page's own text takes
    // What the page before keeps must still be enough.
    auto keepsEnough = [&](int moved) { return fills[p - 1].picture || fills[p - 1].lines - moved > kShortPage; };
    auto fits = [&](qreal top) { return fills[p - 1].bottom - top + used < pageHeight * 0.97; };
    // The page's first item no longer starts it: what goes over comes before it on the page.
    auto joined = [&] {
      if (movedBreak) clearBreak(items[f]);
    };
    const Item& item = items[k];
    if (item.table) {
      QTextTable* t = item.table;
      const bool headed = t->format().boolProperty(kHeadedProperty);
      const int n = rowsToGive(t, need, headed ? 2 : 1);
      int moved = 0;
      for (int r = t->rows() - n; n > 0 && r < t->rows(); ++r) moved += rowLines(t, r);
      const auto spans = n > 0 ? lineSpans(doc, t->cellAt(t->rows() - n, 0).firstCursorPosition().block())
                               : QList<std::pair<qreal, qreal>>();
      if (n > 0 && !spans.isEmpty() && keepsEnough(moved) && fits(spans.first().first)) {
        // The table's own next part, on the page, takes the rows below its heading row.
        QTextTable* part = items[f].table;
        if (f == nextDrawn(items, k) && part && headed && part->columns() == t->columns() &&
            part->format().boolProperty(kHeadedProperty)) {
          giveRows(doc, t, part, n);
        } else {
          joined();
          splitTable(doc, t, t->rows() - n);
        }
        return true;
      }
    } else if (item.paragraph() && item.lines >= 4 && !item.stays()) {
      const int moved = std::clamp(need, 2, item.lines - 2);
      const auto spans = lineSpans(doc, item.block);
      if (keepsEnough(moved) && fits(spans[item.lines - moved].first)) {
        joined();
        cutBefore(doc, item.block, item.lines - moved);
        const QTextBlock second = item.block.next();
        QTextBlockFormat bf = second.blockFormat();
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        bf.setProperty(kMovedProperty, true);
        QTextCursor(second).setBlockFormat(bf);
        return true;
      }
    }
    // The last item whole, with its heading; not when it is all the page before carries.
    const int first = runStart(items, k);
    const int before = previousDrawn(items, first);
    if (before < 0 || items[before].last < p - 1 || items[first].startsPage() || items[first].stays()) continue;
    const bool pictureStays = fills[p - 1].picture && [&] {
      for (int i = 0; i < first; ++i)
        if (items[i].picture() && items[i].first == p - 1) return true;
      return false;
    }();
    const int moved = linesOn(doc, items, first, k, p - 1);
    if ((pictureStays || fills[p - 1].lines - moved > kShortPage) && fits(itemRect(doc, items[first]).top())) {
      joined();
      setBreak(items[first], true);
      return true;
    }
  }
  return false;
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
      // A cut table whose two parts have come to lie on one page is one table again.
      const int next = nextDrawn(items, i);
      if (next >= 0 && items[next].table && items[next].table->format().boolProperty(kPartProperty) &&
          items[next].first == item.last && items[next].table->columns() == item.table->columns()) {
        joinTables(doc, item.table, items[next].table);
        return true;
      }
      if (mendTable(doc, items, i)) return true;
      continue;
    }
    const int next = nextDrawn(items, i);
    const int previous = previousDrawn(items, i);
    // A heading with what follows it.
    if (item.heading() && next >= 0 && items[next].first > item.last && moveToNextPage(items, next)) return true;
    // A picture on the page of its heading.
    if (item.picture() && keepWithHeading(doc, items, i)) return true;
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
  // Once every break is right: no page left nearly empty.
  return mendShortPage(doc, items);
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

// The page a heading is drawn on: that of the middle of its first line. A heading that starts
// a page may lie a fraction of a pixel above the page's top in the layout's own rounding, and
// its block's top margin may lie on the page before.
int pageOf(QTextDocument& doc, const QTextBlock& b) {
  const auto spans = lineSpans(doc, b);
  if (spans.isEmpty()) return pageAt(doc, doc.documentLayout()->blockBoundingRect(b).top());
  return pageAt(doc, (spans.first().first + spans.first().second) / 2);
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
  // Laid out whole, as the pages are drawn.
  body.markContentsDirty(0, body.characterCount());
  body.pageCount();
  for (QTextBlock b = body.begin(); b.isValid(); b = b.next()) {
    const int level = b.blockFormat().headingLevel();
    if (level == 1 || level == 2) entries.append({level, b.text(), pageOf(body, b)});
  }
  // `tight` sets the lines closer, for contents that would leave only a few lines on a page
  // of their own.
  auto contentsDoc = [&](int bodyStart, bool tight) {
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
    tf.setCellPadding(tight ? 1 : 2);
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    tf.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 90),
                                  QTextLength(QTextLength::PercentageLength, 10)});
    c.movePosition(QTextCursor::End);
    QTextTable* table = c.insertTable(int(entries.size()), 2, tf);
    for (int i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      QTextCharFormat cf;
      cf.setFontFamilies({kFace});
      cf.setFontPointSize(e.level == 1 ? (tight ? 10.5 : 11) : (tight ? 9.5 : 10));
      if (e.level == 1) cf.setFontWeight(QFont::Bold);
      cf.setFontStyleStrategy(QFont::PreferNoShaping);
      QTextBlockFormat left;
      left.setLeftMargin(e.level == 1 ? 0 : 28);
      left.setTopMargin(e.level == 1 ? (tight ? 5 : 10) : 0);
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
  // The contents fill their pages or fit on fewer: a last page of a few lines is set tighter.
  bool tight = false;
  int contentsPages = 0;
  {
    auto doc = contentsDoc(0, false);
    contentsPages = printedPages(*doc);
    const QList<PageFill> fills = pageFills(*doc, rootItems(*doc));
    if (contentsPages > 1 && fills.value(contentsPages - 1).lines <= kShortPage) {
      auto tighter = contentsDoc(0, true);
      if (printedPages(*tighter) < contentsPages) {
        tight = true;
        contentsPages = printedPages(*tighter);
      }
    }
  }
  const int bodyStart = 2 + contentsPages;  // the title page is page 1
  auto contents = contentsDoc(bodyStart, tight);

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
