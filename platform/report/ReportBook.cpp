/*
 * Fills an .xlsx report template one output sheet at a time. open() reads the template and gives
 * an empty output workbook the template's styles, so that style indices copied from template cells
 * keep their meaning. beginSheet() builds a SheetState whose base is one template page with its
 * marker texts blanked, and startPage() pushes a copy of that base. Every write goes through
 * targets(): the open page, or the base and every page when no page is open. endSheet() stacks the
 * pages with row breaks into one output sheet, and style edits share the derived styles through
 * m_styleCache; writes throw until beginSheet() has run.
 */
#include "platform/report/ReportBook.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>

#include "platform/report/ReportRenderer.h"
#include "platform/xl/Xlsx.h"

namespace {

// "**name": two asterisks and a name without blanks.
bool markerName(const QVariant& v, QString* name) {
  // Only string cells can be markers, so numbers and empty cells are skipped.
  if (v.typeId() != QMetaType::QString) return false;
  const QString t = v.toString().trimmed();
  // "**" alone is too short to be a marker; the name is lower-cased, so "**Hiduke" is found by
  // cell("hiduke").
  if (t.size() < 3 || !t.startsWith(QLatin1String("**"))) return false;
  const QString n = t.mid(2);
  for (QChar ch : n)
    if (ch.isSpace() || ch == QLatin1Char('*')) return false;
  *name = n.toLower();
  return true;
}

// Accepts a marker with or without its "**" and lower-cases it, matching the keys that markerName
// stores.
QString markerKey(const QString& marker) {
  QString m = marker.trimmed();
  if (m.startsWith(QLatin1String("**"))) m = m.mid(2);
  return m.toLower();
}

// The top byte of a rule is the line style, clamped to 0..13: for example 16777216 >> 24 = 1.
XlLine lineOf(int rule) { return XlLine(std::clamp((quint32(rule) >> 24) & 0xFF, 0u, 13u)); }

// The low 24 bits of a rule hold red in the low byte and blue in the high byte; they are
// rearranged with full alpha, so 0x010000FF gives 0xFFFF0000. A colour of zero is returned as 0,
// not as opaque black.
XlColor colorOf(int rule) {
  const quint32 bgr = quint32(rule) & 0xFFFFFF;
  if (bgr == 0) return 0;
  const quint32 r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Margins arrive in millimetres and the page setup keeps inches: 25.4 mm becomes 1.0.
constexpr double kMmPerInch = 25.4;

}  // namespace

ReportBook::ReportBook() = default;

void ReportBook::open(const QString& templatePath) {
  // State is reset before the file is read, so a failed open leaves no open workbook and no sheet
  // in progress.
  m_open = false;
  m_sheet.reset();
  m_styleCache.clear();
  m_templatePath = templatePath;
  if (!QFileInfo(templatePath).isFile())
    throw TemplateError(templatePath,
                        QStringLiteral("帳票テンプレートが見つかりません: %1").arg(QDir::toNativeSeparators(templatePath)),
                        true);
  try {
    m_template = readXlsx(templatePath);
  } catch (const XlError& e) {
    throw TemplateError(templatePath,
                        QStringLiteral("帳票テンプレートを読めません: %1").arg(QString::fromStdString(e.what())));
  }
  // The output starts with no sheets but with the template's styles, because template rows are
  // copied with their style indices.
  m_out = XlWorkbook();
  m_out.styles = m_template.styles;
  m_out.reindexStyles();
  m_open = true;
}

const XlSheet& ReportBook::templateSheet(const QString& name, int* index) const {
  if (!m_open) throw ReportError(QStringLiteral("帳票テンプレートが開かれていません。"));
  // Throws when the sheet is missing; the index is handed out for beginSheet, which keeps it to
  // find the template again in endSheet.
  const int i = m_template.sheetIndex(name);
  if (i < 0)
    throw TemplateError(m_templatePath, QStringLiteral("帳票テンプレート %1 にシート \"%2\" がありません。")
                                            .arg(QFileInfo(m_templatePath).fileName(), name));
  if (index) *index = i;
  return m_template.sheets[i];
}

QHash<QString, QPoint> ReportBook::findMarkers(const XlSheet& sheet) {
  QHash<QString, QPoint> out;
  // Scans row by row, so when a name appears twice the first cell found wins.
  for (int r = 0; r < sheet.rowCount(); ++r) {
    const auto& cells = sheet.rows[size_t(r)].cells;
    for (int c = 0; c < int(cells.size()); ++c) {
      QString name;
      if (markerName(cells[size_t(c)].value, &name) && !out.contains(name)) out.insert(name, QPoint(c, r));
    }
  }
  return out;
}

XlRange ReportBook::pageArea(const XlSheet& sheet) {
  if (sheet.page.printArea.isValid()) return sheet.page.printArea;
  // Without a print area the page covers the used rows and the columns; max(0, ...) keeps an empty
  // sheet at cell A1.
  return XlRange{0, 0, std::max(0, sheet.usedRowCount() - 1), std::max(0, sheet.columnCount() - 1)};
}

QHash<QString, QPoint> ReportBook::markers(const QString& name) const {
  QHash<QString, QPoint> out = findMarkers(templateSheet(name));
  // Rows are shifted to count from 1 for callers; columns stay 0-based. SheetState::markers keeps
  // 0-based rows.
  for (QPoint& p : out) p.ry() += 1;
  return out;
}

// Counts from row 0, not from the print area's first row: a print area of rows 5..39 gives 40.
int ReportBook::pageRows(const QString& name) const { return pageArea(templateSheet(name)).lastRow + 1; }

// Every public write calls this first, so calls made before beginSheet throw with the operation
// named in the text.
ReportBook::SheetState& ReportBook::current(const char* operation) const {
  if (!m_sheet)
    throw ReportError(QStringLiteral("帳票のシートが始まっていません (%1)。").arg(QLatin1String(operation)));
  return *m_sheet;
}

void ReportBook::beginSheet(const QString& name) {
  // An open sheet is finished before a new one starts.
  if (m_sheet) endSheet();
  auto s = std::make_unique<SheetState>();
  const XlSheet& t = templateSheet(name, &s->templateIndex);
  s->name = t.name;
  s->markers = findMarkers(t);
  s->area = pageArea(t);
  s->pageRows = s->area.lastRow + 1;
  s->page = t.page;
  // The page template: the template's rows of one page, marker texts blanked (their places
  // are remembered above).
  s->base.rows.assign(t.rows.begin(), t.rows.begin() + std::min<size_t>(t.rows.size(), size_t(s->pageRows)));
  // A marker below the page rows has no row in the base, so only markers inside it are blanked.
  for (const QPoint& p : std::as_const(s->markers))
    if (p.y() < s->base.rowCount()) s->base.cellRef(p.y(), p.x()).value = QVariant();
  // Merges and pictures that start on the page are kept, even when they reach beyond it.
  for (const XlRange& m : t.merges)
    if (m.firstRow < s->pageRows) s->base.merges.append(m);
  for (const XlPicture& p : t.pictures)
    if (p.row < s->pageRows) s->base.pictures.append(p);
  m_sheet = std::move(s);
}

void ReportBook::setSheetName(const QString& name) { current("Name").name = name; }

void ReportBook::setPageCenter(bool center) { current("Center").page.centerHorizontally = center; }

void ReportBook::setPageMargins(double left, double top, double right, double bottom, double header, double footer) {
  XlPageSetup& p = current("Margin").page;
  p.marginLeft = left / kMmPerInch;
  p.marginTop = top / kMmPerInch;
  p.marginRight = right / kMmPerInch;
  p.marginBottom = bottom / kMmPerInch;
  p.marginHeader = header / kMmPerInch;
  p.marginFooter = footer / kMmPerInch;
}

void ReportBook::startPage() {
  SheetState& s = current("Start");
  // startPage while a page is open ends that page first.
  if (s.openPage >= 0) nextPage();
  // The copy is taken now, so writes made earlier with no page open are already in the new page.
  s.pages.push_back(s.base);
  s.openPage = int(s.pages.size()) - 1;
}

void ReportBook::nextPage() {
  SheetState& s = current("Next");
  s.openPage = -1;
}

// Zero when no sheet is open.
int ReportBook::pageCount() const { return m_sheet ? int(m_sheet->pages.size()) : 0; }

void ReportBook::endSheet() {
  SheetState& s = current("End");
  // A sheet whose page was never started outputs its base, with every write made to it, as its
  // only page.
  if (s.pages.empty()) s.pages.push_back(std::move(s.base));
  const XlSheet& t = m_template.sheets[s.templateIndex];

  XlSheet out;
  QStringList taken;
  for (const XlSheet& done : m_out.sheets) taken.append(done.name);
  // The name is only checked against sheets already finished, not against template sheet names.
  out.name = cleanSheetName(s.name, taken);
  out.colWidths = t.colWidths;
  out.defaultColWidth = t.defaultColWidth;
  out.defaultRowHeight = t.defaultRowHeight;
  out.showGridLines = t.showGridLines;
  out.page = s.page;
  out.colBreaks = t.colBreaks;
  int top = 0;
  for (size_t i = 0; i < s.pages.size(); ++i) {
    XlSheet& p = s.pages[i];
    // Each page takes at least a full template page; a page written beyond it grows. With 40 page
    // rows, two pages give a break at row 40 and top = 80.
    const int height = std::max(s.pageRows, p.usedRowCount());
    if (i > 0) out.rowBreaks.append(top);
    out.rows.resize(size_t(top + height));
    for (int r = 0; r < std::min(height, p.rowCount()); ++r) out.rows[size_t(top + r)] = std::move(p.rows[size_t(r)]);
    // Rows of the page beyond the template keep the template's heights of those rows.
    for (int r = p.rowCount(); r < height; ++r)
      if (r < t.rowCount()) out.rows[size_t(top + r)].height = t.rows[size_t(r)].height;
    for (XlRange m : std::as_const(p.merges)) {
      m.firstRow += top;
      m.lastRow += top;
      out.merges.append(m);
    }
    for (XlPicture pic : std::as_const(p.pictures)) {
      pic.row += top;
      out.pictures.append(pic);
    }
    top += height;
  }
  // The print area spans every stacked row but only the template page's columns.
  out.page.printArea = XlRange{0, s.area.firstCol, std::max(0, top - 1), s.area.lastCol};
  // "Fit to one page" of a template page becomes the percent that does it: a spreadsheet
  // program fits a whole print area on one sheet of paper and ignores page breaks.
  if (out.page.fitToPage) {
    double width = 0, height = 0;
    for (int c = s.area.firstCol; c <= s.area.lastCol; ++c) width += xlColumnWidthPoints(out.columnWidth(c));
    // The breaks cut the rows into pages, and the loop runs once more than there are breaks to
    // reach the last page; the tallest page's height is kept.
    for (int p = 0, first = 0; p <= out.rowBreaks.size(); ++p) {
      const int next = p < out.rowBreaks.size() ? out.rowBreaks[p] : top;
      double h = 0;
      for (int r = first; r < next; ++r) h += out.rowHeight(r);
      height = std::max(height, h);
      first = next;
    }
    // Other programs measure a column with the digits of their default font, a few percent
    // wider than our own measure: leave them that room.
    width *= 1.05;
    // A dimension that is not fitted is passed as 0.
    out.page.scale = ReportRenderer::fitPercent(out.page, out.page.fitToWidth > 0 ? width : 0,
                                                out.page.fitToHeight > 0 ? height : 0);
    // Cleared so that the computed scale applies instead of the fit setting.
    out.page.fitToPage = false;
  }
  m_out.sheets.append(std::move(out));
  m_sheet.reset();
}

ReportRange ReportBook::cell(const QString& marker, int colOffset, int rowOffset) const {
  const SheetState& s = current("Cell");
  const auto it = s.markers.constFind(markerKey(marker));
  if (it == s.markers.constEnd())
    throw TemplateError(m_templatePath,
                        QStringLiteral("帳票テンプレート %1 のシート %2 にマーカー \"%3\" がありません。")
                            .arg(QFileInfo(m_templatePath).fileName(), m_template.sheets[s.templateIndex].name, marker));
  // The marker's 0-based place plus the offsets; a result before row 0 or column 0 throws rather
  // than wrapping.
  const int r = it->y() + rowOffset;
  const int c = it->x() + colOffset;
  if (r < 0 || c < 0)
    throw ReportError(QStringLiteral("マーカー \"%1\" から %2 列 %3 行の位置はシートの外です。").arg(marker).arg(colOffset).arg(rowOffset));
  return ReportRange{r, c, r, c};
}

ReportRange ReportBook::pos(int col, int row) const { return pos(col, row, col, row); }

ReportRange ReportBook::pos(int col1, int row1, int col2, int row2) const {
  // Called only for its check that a sheet is open.
  current("Pos");
  if (col1 < 0 || col2 < 0 || row1 < 1 || row2 < 1)
    throw ReportError(QStringLiteral("位置 (%1, %2)-(%3, %4) はシートの外です (列は 0 から、行は 1 から)。")
                          .arg(col1)
                          .arg(row1)
                          .arg(col2)
                          .arg(row2));
  // Corners may come in any order: pos(3, 5, 1, 2) gives rows 1..4 (0-based) and columns 1..3.
  return ReportRange{std::min(row1, row2) - 1, std::min(col1, col2), std::max(row1, row2) - 1, std::max(col1, col2)};
}

std::vector<XlSheet*> ReportBook::targets() {
  // m_sheet is not checked here; every caller has already gone through current().
  SheetState& s = *m_sheet;
  if (s.openPage >= 0) return {&s.pages[size_t(s.openPage)]};
  // With no page open a write reaches the base (for pages still to come) and every page already
  // made.
  std::vector<XlSheet*> all{&s.base};
  for (XlSheet& p : s.pages) all.push_back(&p);
  return all;
}

void ReportBook::setValue(const ReportRange& at, const QVariant& value) {
  current("Value");
  QVariant v = value;
  // The integer types and float are stored as double; every other type is stored as it came.
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
      v = value.toDouble();
      break;
    default:
      break;
  }
  for (XlSheet* t : targets())
    for (int r = at.firstRow; r <= at.lastRow; ++r)
      for (int c = at.firstCol; c <= at.lastCol; ++c) t->cellRef(r, c).value = v;
}

// Looks up (old style, operation): the first call clones the style, applies change and adds it,
// and later calls return that index without calling change. op must therefore carry every input
// that change uses. Bolding 100 cells that share style 7 adds one style.
int ReportBook::restyled(int style, quint64 op, const std::function<void(XlStyle&)>& change) {
  const QPair<int, quint64> key(style, op);
  const auto it = m_styleCache.constFind(key);
  if (it != m_styleCache.constEnd()) return it.value();
  XlStyle s = m_out.style(style);
  change(s);
  const int index = m_out.addStyle(s);
  m_styleCache.insert(key, index);
  return index;
}

template <typename F>
void ReportBook::restyle(const ReportRange& at, quint64 op, F change) {
  for (XlSheet* t : targets())
    for (int r = at.firstRow; r <= at.lastRow; ++r)
      for (int c = at.firstCol; c <= at.lastCol; ++c) {
        XlCell& cell = t->cellRef(r, c);
        cell.style = restyled(cell.style, op, change);
      }
}

void ReportBook::clearNeighbour(XlSheet& sheet, int row, int col, ReportSide side) {
  // The neighbour across the side: for Left it is the cell to the left, and its right border is
  // the one cleared.
  int r = row, c = col;
  switch (side) {
    case ReportSide::Left: c -= 1; break;
    case ReportSide::Right: c += 1; break;
    case ReportSide::Top: r -= 1; break;
    case ReportSide::Bottom: r += 1; break;
    case ReportSide::Box: return;
  }
  if (r < 0 || c < 0) return;
  // Neighbours beyond the existing rows or cells are skipped, not created.
  if (r >= sheet.rowCount() || c >= int(sheet.rows[size_t(r)].cells.size())) return;
  XlCell& cell = sheet.cellRef(r, c);
  // Tag 0xC0 keeps these cache keys apart from the 0xB0 line, 0xA0 alignment and 0xA1 bold keys.
  const quint64 op = (quint64(0xC0) << 40) | quint64(side);
  cell.style = restyled(cell.style, op, [side](XlStyle& s) {
    switch (side) {
      case ReportSide::Left: s.right = {}; break;
      case ReportSide::Right: s.left = {}; break;
      case ReportSide::Top: s.bottom = {}; break;
      case ReportSide::Bottom: s.top = {}; break;
      case ReportSide::Box: break;
    }
  });
}

void ReportBook::setLine(const ReportRange& given, ReportSide side, int rule) {
  current("Attr");
  const XlBorderSide line{lineOf(rule), colorOf(rule)};
  // A rule of a merged cell is the rule of the whole merged area, as on a spreadsheet.
  ReportRange at = given;
  // The range grows to cover every merge of the first target that it touches. The loop repeats
  // because growing can reach a further merge: B2 touching B2:C3, with C3:D4 also merged, ends as
  // B2:D4.
  for (bool grown = true; grown;) {
    grown = false;
    for (const XlRange& m : std::as_const(targets().front()->merges)) {
      const bool meets = m.firstRow <= at.lastRow && m.lastRow >= at.firstRow && m.firstCol <= at.lastCol &&
                         m.lastCol >= at.firstCol;
      if (!meets) continue;
      const ReportRange u{std::min(at.firstRow, m.firstRow), std::min(at.firstCol, m.firstCol),
                          std::max(at.lastRow, m.lastRow), std::max(at.lastCol, m.lastCol)};
      if (u.firstRow != at.firstRow || u.firstCol != at.firstCol || u.lastRow != at.lastRow || u.lastCol != at.lastCol) {
        at = u;
        grown = true;
      }
    }
  }
  // The edges of the range, as a spreadsheet program draws a range's left, right, top and bottom.
  auto edge = [&](ReportSide one) {
    ReportRange e = at;
    if (one == ReportSide::Left) e.lastCol = at.firstCol;
    if (one == ReportSide::Right) e.firstCol = at.lastCol;
    if (one == ReportSide::Top) e.lastRow = at.firstRow;
    if (one == ReportSide::Bottom) e.firstRow = at.lastRow;
    // The key holds the side and the whole rule, so different rules or sides never share a cached
    // style.
    const quint64 op = (quint64(0xB0 | int(one)) << 40) | quint32(rule);
    restyle(e, op, [&](XlStyle& s) {
      switch (one) {
        case ReportSide::Left: s.left = line; break;
        case ReportSide::Right: s.right = line; break;
        case ReportSide::Top: s.top = line; break;
        case ReportSide::Bottom: s.bottom = line; break;
        case ReportSide::Box: break;
      }
    });
    // A removed line is also removed from the facing border of the cell next to it, in every
    // target.
    if (line.line == XlLine::None)
      for (XlSheet* t : targets())
        for (int r = e.firstRow; r <= e.lastRow; ++r)
          for (int c = e.firstCol; c <= e.lastCol; ++c) clearNeighbour(*t, r, c, one);
  };
  if (side == ReportSide::Box) {
    for (ReportSide one : {ReportSide::Left, ReportSide::Right, ReportSide::Top, ReportSide::Bottom}) edge(one);
  } else {
    edge(side);
  }
}

void ReportBook::setAlign(const ReportRange& at, int code) {
  current("Attr");
  // Horizontal and vertical codes change separate fields, so a cell keeps one of each; the code is
  // part of the cache key.
  const quint64 op = (quint64(0xA0) << 40) | quint32(code);
  restyle(at, op, [code](XlStyle& s) {
    switch (code) {
      case ReportAlign::General: s.hAlign = XlHAlign::General; break;
      case ReportAlign::Left: s.hAlign = XlHAlign::Left; break;
      case ReportAlign::Center: s.hAlign = XlHAlign::Center; break;
      case ReportAlign::Right: s.hAlign = XlHAlign::Right; break;
      case ReportAlign::Top: s.vAlign = XlVAlign::Top; break;
      case ReportAlign::Middle: s.vAlign = XlVAlign::Center; break;
      case ReportAlign::Bottom: s.vAlign = XlVAlign::Bottom; break;
      default: break;
    }
  });
}

void ReportBook::setBold(const ReportRange& at, bool bold) {
  current("Attr");
  // The bool is part of the key, so bold and not-bold are cached apart.
  const quint64 op = (quint64(0xA1) << 40) | quint32(bold);
  restyle(at, op, [bold](XlStyle& s) { s.bold = bold; });
}

void ReportBook::addPicture(const ReportRange& at, const QByteArray& png, double width, double height) {
  current("Picture");
  // With no page open the picture is added to the base and to each page.
  for (XlSheet* t : targets()) t->pictures.append(XlPicture{at.firstRow, at.firstCol, width, height, png});
}

void ReportBook::rowCopy(int sourceRow, int targetRow) {
  current("RowCopy");
  if (sourceRow < 1 || targetRow < 1)
    throw ReportError(QStringLiteral("行のコピー %1 → %2: 行は 1 から数えます。").arg(sourceRow).arg(targetRow));
  // Rows arrive counting from 1 and are used from 0; copying a row onto itself changes nothing.
  const int src = sourceRow - 1, dst = targetRow - 1;
  if (src == dst) return;
  for (XlSheet* t : targets()) {
    // A source row beyond the fragment's rows copies an empty row, which blanks the target.
    const XlRow row = src < t->rowCount() ? t->rows[size_t(src)] : XlRow();
    t->rowRef(dst) = row;
    // Merges within the source row come along; those on the target row give way.
    QList<XlRange> kept;
    QList<XlRange> copied;
    for (const XlRange& m : std::as_const(t->merges)) {
      // Single-row merges on the source row are repeated on the target; every merge that covers
      // the target row is dropped.
      if (m.firstRow == src && m.lastRow == src) copied.append(XlRange{dst, m.firstCol, dst, m.lastCol});
      if (m.firstRow <= dst && m.lastRow >= dst) continue;
      kept.append(m);
    }
    t->merges = kept + copied;
  }
}

const XlWorkbook& ReportBook::book() {
  // Calling book() while a sheet is open finishes that sheet.
  if (m_sheet) endSheet();
  return m_out;
}

void ReportBook::save(const OutputTarget& path) { writeXlsx(book(), path); }

QString ReportBook::cleanSheetName(const QString& wanted, const QStringList& taken) {
  QString name = wanted;
  static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
  // The characters that a sheet name cannot hold become "_", before trimming and the removal of
  // quotes.
  name.replace(bad, QStringLiteral("_"));
  name = name.trimmed();
  while (name.startsWith(QLatin1Char('\''))) name.remove(0, 1);
  while (name.endsWith(QLatin1Char('\''))) name.chop(1);
  // 31 characters at most, counted in UTF-16 units.
  name = name.left(31);
  if (name.isEmpty()) name = QStringLiteral("Sheet");
  auto isTaken = [&](const QString& n) {
    for (const QString& t : taken)
      if (t.compare(n, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  if (!isTaken(name)) return name;
  // Tries "(2)", "(3)" ... and shortens the name to leave room for the suffix: a 31-character name
  // becomes its first 28 characters + "(2)". The list of taken names is finite, so a free name is
  // always reached.
  for (int i = 2;; ++i) {
    const QString suffix = QStringLiteral("(%1)").arg(i);
    const QString candidate = name.left(31 - suffix.size()) + suffix;
    if (!isTaken(candidate)) return candidate;
  }
}
