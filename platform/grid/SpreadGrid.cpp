#include "platform/grid/SpreadGrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include "platform/grid/SpreadDelegate.h"
#include "platform/text/LengthValidator.h"
#include "platform/text/TypedDate.h"
#include "platform/grid/SpreadHeader.h"
#include "platform/grid/SpreadModel.h"

namespace {

constexpr int kCellPaddingPx = 6;  // the delegate's text margins on both sides
const QAbstractItemView::EditTriggers kEditTriggers =
    QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;

// Calls f for each addressed cell of a block; -1 passes through as "every row" or
// "every column" so the model can treat the column or row as a whole.
template <typename F>
void forBlock(int col1, int row1, int col2, int row2, F f) {
  const int ca = col1 == -1 ? -1 : qMin(col1, col2), cb = col1 == -1 ? -1 : qMax(col1, col2);
  const int ra = row1 == -1 ? -1 : qMin(row1, row2), rb = row1 == -1 ? -1 : qMax(row1, row2);
  for (int c = ca; c <= cb; ++c)
    for (int r = ra; r <= rb; ++r) f(c, r);
}

}  // namespace

SpreadGrid::SpreadGrid(QWidget* parent) : QTableView(parent) {
  m_model = new SpreadModel(this);
  m_header = new SpreadHeader(m_model, this);
  setHorizontalHeader(m_header);
  setModel(m_model);
  m_delegate = new SpreadDelegate(this);
  setItemDelegate(m_delegate);
  m_corner = new SpreadCorner(m_model, m_header, this);
  m_corner->hide();

  setEditTriggers(kEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setCornerButtonEnabled(false);
  setWordWrap(false);
  m_header->setSectionResizeMode(QHeaderView::Interactive);
  m_header->setStretchLastSection(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  verticalHeader()->setMinimumSectionSize(4);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setHighlightSections(false);
  verticalHeader()->hide();

  connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
    applyGeometry();
    // A fill with the redraw off keeps the active cell where the screen left it.
    if (m_redraw && m_pendingRow > 0) {
      m_silentCurrent = true;
      setActiveCell(m_pendingCol, m_pendingRow);
      m_silentCurrent = false;
      m_pendingCol = m_pendingRow = 0;
    }
    structureUpdated();
  });
  connect(m_model, &QAbstractItemModel::columnsInserted, this, [this] { applyGeometry(); });
  connect(m_model, &SpreadModel::headerChanged, this, [this] {
    m_header->updateGeometry();
    updateGeometries();
    m_header->viewport()->update();
    m_corner->update();
  });
  connect(m_model, &SpreadModel::cellEdited, this, [this](int col, int row) {
    if (m_editing.isValid() && m_editing.column() + 1 == col && m_editing.row() + 1 == row) m_editChanged = true;
    emit cellChanged(col, row);
  });
  connect(m_model, &SpreadModel::entryRefused, this, [this](int col, int row, const QString& message) {
    if (m_editing.isValid() && m_editing.column() + 1 == col && m_editing.row() + 1 == row) m_refusal = message;
  });
  connect(m_delegate, &SpreadDelegate::textRefused, this, [this](const QModelIndex& i, const QString& character) {
    if (m_editing.isValid() && m_editing == i)
      m_refusal = LengthValidator::refusalText(m_model->headerText(i.column() + 1, m_model->headerRows()), character);
  });
  connect(m_delegate, &SpreadDelegate::dateRefused, this, [this](const QModelIndex& i) {
    if (m_editing.isValid() && m_editing == i)
      m_refusal = PNX_DateRefusal(m_model->headerText(i.column() + 1, m_model->headerRows()),
                                  m_model->format(i.column() + 1, i.row() + 1).isMonth());
  });
  connect(m_delegate, &SpreadDelegate::buttonClicked, this,
          [this](const QModelIndex& i, int value) { emit buttonClicked(i.column() + 1, i.row() + 1, value); });
  connect(this, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& i) { emit cellClicked(i.column() + 1, i.row() + 1); });
  connect(this, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& i) { emit dblClick(i.column() + 1, i.row() + 1); });
  connect(m_header, &QHeaderView::sectionDoubleClicked, this, [this](int s) { emit dblClick(s + 1, 0); });
  connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int s) { emit dblClick(0, s + 1); });
  // Widths the user drags become the columns' widths, so a saved layout keeps them.
  connect(m_header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (m_settingWidths || size <= 0 || isColumnHidden(section)) return;
    m_model->setColWidth(section + 1, pxToChars(size));
  });
  m_header->viewport()->installEventFilter(this);
  verticalHeader()->viewport()->installEventFilter(this);
}

SpreadGrid::~SpreadGrid() = default;

// --- layout files

void SpreadGrid::loadLayout(const QString& path) { applyLayout(GridLayout::load(path)); }

void SpreadGrid::applyLayout(const GridLayout& l) {
  m_rowHeaderChars = l.rowHeaderWidth;
  m_defaultRowPoints = l.rowHeight;
  m_model->applyLayout(l);
  setRowHeaderVisible(l.rowHeaderVisible);
  setEditable(l.editable);
  setRowSelect(l.rowSelect);
  verticalHeader()->setDefaultSectionSize(m_defaultRowPoints > 0 ? pointsToPx(m_defaultRowPoints)
                                                                 : fontMetrics().height() + 6);
  applyGeometry();
  emit m_model->headerChanged();
}

GridLayout SpreadGrid::currentLayout() const {
  GridLayout l = m_model->currentLayout();
  l.rowHeight = m_defaultRowPoints;
  l.rowHeaderVisible = isRowHeaderVisible();
  l.rowHeaderWidth = m_rowHeaderChars;
  l.rowSelect = m_rowSelect;
  return l;
}

void SpreadGrid::saveLayout(const QString& path) const { currentLayout().save(path); }

// --- size

int SpreadGrid::maxRows() const { return m_model->rows(); }
void SpreadGrid::setMaxRows(int rows) { m_model->setRows(rows); }
void SpreadGrid::emptyRowsFreeingLater() { m_model->emptyRowsFreeingLater(); }
void SpreadGrid::freeEmptiedRows() { m_model->freeEmptiedRows(); }
int SpreadGrid::maxCols() const { return m_model->cols(); }
void SpreadGrid::setMaxCols(int cols) { m_model->setCols(cols); }

int SpreadGrid::addRow() {
  m_model->setRows(m_model->rows() + 1);
  return m_model->rows();
}

void SpreadGrid::insertRows(int row, int count) { m_model->insertRowsAt(row, count); }
void SpreadGrid::deleteRows(int row, int count) { m_model->removeRowsAt(row, count); }

// --- cells

QString SpreadGrid::text(int col, int row) const { return m_model->text(col, row); }
void SpreadGrid::setText(int col, int row, const QString& text) { m_model->setText(col, row, text); }
QVariant SpreadGrid::value(int col, int row) const {
  if (m_model->format(col, row).type == CellType::Combo) {
    const QString t = m_model->value(col, row).toString();
    return t.isEmpty() ? -1 : int(m_model->format(col, row).items.indexOf(t));
  }
  return m_model->value(col, row);
}
void SpreadGrid::setValue(int col, int row, const QVariant& value) { m_model->setValue(col, row, value); }
QString SpreadGrid::plainText(int col, int row) const { return m_model->plainText(col, row); }

void SpreadGrid::setRowTexts(int row, const QStringList& texts, int firstCol) {
  for (int i = 0; i < texts.size(); ++i) m_model->setText(firstCol + i, row, texts.at(i));
}

// --- types, locks, colours

void SpreadGrid::setCellType(int col, int row, const CellFormat& format) { m_model->setFormat(col, row, format); }

void SpreadGrid::setCellType(int col1, int row1, int col2, int row2, const CellFormat& format) {
  forBlock(col1, row1, col2, row2, [&](int c, int r) { m_model->setFormat(c, r, format); });
}

CellType SpreadGrid::cellType(int col, int row) const { return m_model->format(col, row).type; }
CellFormat SpreadGrid::cellFormat(int col, int row) const { return m_model->format(col, row); }

void SpreadGrid::setComboList(int col, int row, const QStringList& items) {
  CellFormat f = m_model->format(col, row);
  f.type = CellType::Combo;
  f.items = items;
  m_model->setFormat(col, row, f);
}

void SpreadGrid::setLocked(int col, int row, bool locked) { m_model->setLocked(col, row, locked); }

void SpreadGrid::setLocked(int col1, int row1, int col2, int row2, bool locked) {
  forBlock(col1, row1, col2, row2, [&](int c, int r) { m_model->setLocked(c, r, locked); });
}

bool SpreadGrid::isLocked(int col, int row) const { return m_model->isLocked(col, row); }

void SpreadGrid::setColHidden(int col, bool hidden) {
  m_model->setColHidden(col, hidden);
  if (col >= 1 && col <= m_header->count()) {
    m_settingWidths = true;
    setColumnHidden(col - 1, hidden);
    m_settingWidths = false;
  }
}

bool SpreadGrid::isColHidden(int col) const { return m_model->isColHidden(col); }

void SpreadGrid::setBackColor(int col, int row, const QColor& color) { m_model->setBackColor(col, row, color); }

void SpreadGrid::setBackColor(int col1, int row1, int col2, int row2, const QColor& color) {
  forBlock(col1, row1, col2, row2, [&](int c, int r) { m_model->setBackColor(c, r, color); });
}

QColor SpreadGrid::backColor(int col, int row) const { return m_model->backColor(col, row); }
void SpreadGrid::setForeColor(int col, int row, const QColor& color) { m_model->setForeColor(col, row, color); }
QColor SpreadGrid::foreColor(int col, int row) const { return m_model->foreColor(col, row); }
void SpreadGrid::setAlignment(int col, int row, Qt::Alignment a) { m_model->setAlignment(col, row, a); }
Qt::Alignment SpreadGrid::alignment(int col, int row) const { return m_model->alignment(col, row); }
void SpreadGrid::setBold(int col, int row, bool bold) { m_model->setBold(col, row, bold); }
bool SpreadGrid::isBold(int col, int row) const { return m_model->isBold(col, row); }

void SpreadGrid::setOddEvenRowColors(const QColor& oddBack, const QColor& oddFore, const QColor& evenBack,
                                     const QColor& evenFore) {
  SpreadModel::Colors c = m_model->colors();
  c.oddBack = oddBack;
  c.oddFore = oddFore;
  c.evenBack = evenBack;
  c.evenFore = evenFore;
  m_model->setColors(c);
}

void SpreadGrid::setLockBackColor(const QColor& color) {
  SpreadModel::Colors c = m_model->colors();
  c.lockBack = color;
  m_model->setColors(c);
}

// --- geometry

int SpreadGrid::charWidthPx() const { return qMax(1, fontMetrics().horizontalAdvance(QLatin1Char('0'))); }

int SpreadGrid::charsToPx(double chars) const {
  return chars <= 0 ? 0 : qRound(chars * charWidthPx()) + kCellPaddingPx;
}

double SpreadGrid::pxToChars(int px) const {
  return px <= kCellPaddingPx ? 0 : qRound(double(px - kCellPaddingPx) / charWidthPx() * 10) / 10.0;
}

int SpreadGrid::pointsToPx(double points) const { return qMax(1, qRound(points * logicalDpiY() / 72.0)); }

void SpreadGrid::setColWidth(int col, double chars) {
  if (col == 0) {
    m_rowHeaderChars = chars;
    verticalHeader()->setFixedWidth(charsToPx(chars));
    updateGeometries();
    return;
  }
  m_model->setColWidth(col, chars);
  if (col >= 1 && col <= m_header->count()) {
    m_settingWidths = true;
    setColumnWidth(col - 1, charsToPx(chars));
    m_settingWidths = false;
  }
}

double SpreadGrid::colWidth(int col) const { return col == 0 ? m_rowHeaderChars : m_model->colWidth(col); }

void SpreadGrid::setColWidthTwips(int col, int twips) {
  // 15 twips to the pixel at 96 dots per inch.
  const int px = qMax(0, qRound(twips * logicalDpiX() / 1440.0));
  setColWidth(col, pxToChars(px));
  if (col >= 1 && col <= m_header->count()) {
    m_settingWidths = true;
    setColumnWidth(col - 1, px);
    m_settingWidths = false;
  }
}

void SpreadGrid::setRowHeightPoints(int row, double points) {
  if (row == 0) {
    m_header->setHeaderRowHeight(points > 0 ? pointsToPx(points) : 0);
    updateGeometries();
    m_corner->update();
    return;
  }
  if (row == -1) {
    m_defaultRowPoints = points;
    for (int r = 1; r <= m_model->rows(); ++r)
      if (m_model->rowHeight(r) > 0) m_model->setRowHeight(r, 0);
    verticalHeader()->setDefaultSectionSize(points > 0 ? pointsToPx(points) : fontMetrics().height() + 6);
    return;
  }
  m_model->setRowHeight(row, points);
  if (row >= 1 && row <= verticalHeader()->count())
    verticalHeader()->resizeSection(row - 1, points > 0 ? pointsToPx(points) : verticalHeader()->defaultSectionSize());
}

void SpreadGrid::setRowHeightTwips(int row, int twips) { setRowHeightPoints(row, twips / 20.0); }

double SpreadGrid::rowHeightPoints(int row) const {
  if (row == 0) return m_header->headerRowHeight() * 72.0 / logicalDpiY();
  if (row >= 1 && row <= verticalHeader()->count()) return rowHeight(row - 1) * 72.0 / logicalDpiY();
  return m_model->rowHeight(row) > 0 ? m_model->rowHeight(row) : m_defaultRowPoints;
}

void SpreadGrid::applyGeometry() {
  m_settingWidths = true;
  for (int c = 1; c <= m_model->cols() && c <= m_header->count(); ++c) {
    setColumnWidth(c - 1, charsToPx(m_model->colWidth(c)));
    setColumnHidden(c - 1, m_model->isColHidden(c));
  }
  m_settingWidths = false;
  for (int r = 1; r <= m_model->rows() && r <= verticalHeader()->count(); ++r)
    if (m_model->rowHeight(r) > 0) verticalHeader()->resizeSection(r - 1, pointsToPx(m_model->rowHeight(r)));
  if (isRowHeaderVisible()) verticalHeader()->setFixedWidth(charsToPx(m_rowHeaderChars));
}

// --- headers

void SpreadGrid::setHeaderRows(int rows) { m_model->setHeaderRows(rows); }
int SpreadGrid::headerRows() const { return m_model->headerRows(); }
void SpreadGrid::setHeaderText(int col, int headerRow, const QString& text) {
  m_model->setHeaderText(col, headerRow, text);
}
QString SpreadGrid::headerText(int col, int headerRow) const { return m_model->headerText(col, headerRow); }
void SpreadGrid::addHeaderSpan(int col, int headerRow, int cols, int rows) {
  m_model->addHeaderSpan(HeaderSpan{col, headerRow, cols, rows});
}

void SpreadGrid::setRowHeaderVisible(bool visible) {
  verticalHeader()->setVisible(visible);
  if (visible) verticalHeader()->setFixedWidth(charsToPx(m_rowHeaderChars));
  updateGeometries();
}

bool SpreadGrid::isRowHeaderVisible() const { return !verticalHeader()->isHidden(); }

// --- the active cell

int SpreadGrid::activeRow() const {
  if (!m_redraw) return m_pendingRow;
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() + 1 : 0;
}

int SpreadGrid::activeCol() const {
  if (!m_redraw) return m_pendingCol;
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.column() + 1 : 0;
}

void SpreadGrid::setActiveCell(int col, int row) {
  if (!m_redraw) {
    m_pendingCol = col;
    m_pendingRow = row;
    return;
  }
  if (row < 1 || row > m_model->rowCount() || col < 1 || col > m_model->columnCount()) return;
  const QModelIndex i = m_model->index(row - 1, col - 1);
  setCurrentIndex(i);
  scrollTo(i);
}

void SpreadGrid::cellAt(const QPoint& viewportPos, int* col, int* row) const {
  const QModelIndex i = indexAt(viewportPos);
  if (col) *col = i.isValid() ? i.column() + 1 : -1;
  if (row) *row = i.isValid() ? i.row() + 1 : -1;
}

void SpreadGrid::showRow(int row) {
  if (row < 1 || row > m_model->rowCount() || m_model->columnCount() == 0) return;
  scrollTo(m_model->index(row - 1, qMax(0, currentIndex().column())), QAbstractItemView::PositionAtTop);
}

int SpreadGrid::topRow() const {
  const int r = rowAt(0);
  return r < 0 ? 0 : r + 1;
}

// --- behaviour

void SpreadGrid::setRedraw(bool on) {
  if (on == m_redraw) return;
  if (!on) {
    m_pendingCol = activeCol();
    m_pendingRow = activeRow();
    m_redraw = false;
    setUpdatesEnabled(false);
    m_model->beginBatch();
    return;
  }
  m_redraw = true;
  m_model->endBatch();  // a reset puts the active cell back itself
  // A reset lays the rows out on a timer, which runs after the next paint and paints the grid
  // a second time: lay them out now. A grid not shown yet is laid out as it is shown.
  if (isVisible()) executeDelayedItemsLayout();
  if (m_pendingRow > 0) {
    m_silentCurrent = true;
    setActiveCell(m_pendingCol, m_pendingRow);
    m_silentCurrent = false;
  }
  m_pendingCol = m_pendingRow = 0;
  setUpdatesEnabled(true);
  viewport()->update();
}

void SpreadGrid::repaintNow() {
  executeDelayedItemsLayout();
  repaint();
}

void SpreadGrid::setEditable(bool editable) {
  m_model->setEditable(editable);
  setEditTriggers(editable ? kEditTriggers : QAbstractItemView::NoEditTriggers);
}

bool SpreadGrid::isEditable() const { return m_model->isEditable(); }

void SpreadGrid::setRowSelect(bool rows) {
  m_rowSelect = rows;
  m_model->setWholeRows(rows);
  setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

bool SpreadGrid::isRowSelect() const { return m_rowSelect; }

void SpreadGrid::setToolTipProvider(std::function<QString(int, int)> provider) {
  m_model->setToolTipProvider(std::move(provider));
}

void SpreadGrid::setCellTextToolTips() {
  m_model->setToolTipProvider([this](int col, int row) { return m_model->text(col, row); });
}

void SpreadGrid::setEntryCheck(std::function<QString(int, int, const QString&)> check) {
  m_model->setEntryCheck(std::move(check));
}

void SpreadGrid::structureUpdated() {}

// --- events

void SpreadGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    int col = -1, row = -1;
    cellAt(event->position().toPoint(), &col, &row);
    rightClickAt(col, row, event->globalPosition().toPoint());
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

void SpreadGrid::rightClickAt(int col, int row, const QPoint& globalPos) {
  // The row under the mouse becomes the active row before any screen hears of the click, so
  // that a row's menu acts on the row clicked, never on the row active before. A row number
  // keeps the active column where there is one.
  if (row >= 1 && row <= m_model->rowCount()) {
    int at = col;
    if (at < 1) at = activeCol();
    for (int c = 1; at < 1 && c <= m_model->columnCount(); ++c)
      if (!isColHidden(c)) at = c;
    if (at >= 1) setActiveCell(at, row);
  }
  emit rightClick(col, row, globalPos);
}

bool SpreadGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() == Qt::RightButton) {
      if (watched == m_header->viewport()) {
        const int s = m_header->logicalIndexAt(me->position().toPoint());
        emit rightClick(s < 0 ? -1 : s + 1, 0, me->globalPosition().toPoint());
        return true;
      }
      if (watched == verticalHeader()->viewport()) {
        const int s = verticalHeader()->logicalIndexAt(me->position().toPoint());
        rightClickAt(0, s < 0 ? -1 : s + 1, me->globalPosition().toPoint());
        return true;
      }
    }
  }
  return QTableView::eventFilter(watched, event);
}

void SpreadGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (m_silentCurrent || !m_redraw) return;
  emit leaveCell(previous.isValid() ? previous.column() + 1 : 0, previous.isValid() ? previous.row() + 1 : 0,
                 current.isValid() ? current.column() + 1 : 0, current.isValid() ? current.row() + 1 : 0);
}

bool SpreadGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool wasEditing = state() == QAbstractItemView::EditingState;
  const bool result = QTableView::edit(index, trigger, event);
  if (result && !wasEditing && state() == QAbstractItemView::EditingState) {
    m_editing = index;
    m_editChanged = false;
    m_refusal.clear();
    emit editModeChanged(index.column() + 1, index.row() + 1, true, false);
  }
  return result;
}

void SpreadGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  const QPointer<QWidget> alive(editor);
  // The value was committed before the editor closes; tell the screen before any next editor opens.
  if (m_editing.isValid()) {
    const QPersistentModelIndex index = m_editing;
    const int col = index.column() + 1, row = index.row() + 1;
    const bool changed = m_editChanged;
    const QString refusal = m_refusal;
    m_editing = QPersistentModelIndex();
    m_editChanged = false;
    m_refusal.clear();
    // Whether the editor is the focus its window gives back when it is active again: a message
    // shown below leaves the window inactive, and the view then does not see that it had it.
    const auto inEditor = [&alive](const QWidget* w) { return w && alive && (w == alive || alive->isAncestorOf(w)); };
    const bool focusWasHere = inEditor(window()->focusWidget());
    // The edit is over. A modal message of the screen's takes the focus from the editor, and
    // the delegate would then commit and close it a second time from inside the message's
    // event loop, deleting it under this call.
    if (editor) editor->removeEventFilter(itemDelegateForIndex(index));
    if (!refusal.isEmpty()) emit entryRefused(col, row, refusal);
    emit editModeChanged(col, row, false, changed);
    // Until the desktop activates the window again, the focus it will restore is the editor,
    // which goes with this edit: Qt would then focus the window's first box. The grid takes
    // its place, so the keys that follow go to the cell the user was in.
    if (focusWasHere && isVisible() && focusPolicy() != Qt::NoFocus) {
      const QWidget* now = window()->focusWidget();
      if (!now || (inEditor(now) && !now->hasFocus())) setFocus(Qt::OtherFocusReason);
    }
    // A screen that built the grid anew let the editor go with its cell (and a message's
    // event loop may have deleted it): the view no longer knows it, and no longer edits.
    if (!alive || indexWidget(index) != editor) {
      if (!indexWidget(currentIndex())) setState(NoState);
      return;
    }
  }
  if (!alive) return;
  QTableView::closeEditor(editor, hint);
}

// Every cell gives its text colour, which the delegate puts into the option's palette: one
// copy of the palette per cell painted. Where all rows share one text colour the option starts
// with it, and a cell of that colour leaves the palette as it is. (Only then: a cell with no
// colour of its own keeps the view's text colour, which this would change.)
void SpreadGrid::initViewItemOption(QStyleOptionViewItem* option) const {
  QTableView::initViewItemOption(option);
  const SpreadModel::Colors& c = m_model->colors();
  if (c.oddFore.isValid() && c.oddFore == c.evenFore) option->palette.setBrush(QPalette::Text, c.oddFore);
}

void SpreadGrid::updateGeometries() {
  QTableView::updateGeometries();
  placeCorner();
}

void SpreadGrid::placeCorner() {
  if (!m_corner) return;
  if (verticalHeader()->isHidden() || m_header->isHidden()) {
    m_corner->hide();
    return;
  }
  m_corner->setGeometry(verticalHeader()->x(), m_header->y(), verticalHeader()->width(), m_header->height());
  m_corner->show();
  m_corner->raise();
  m_corner->update();
}
