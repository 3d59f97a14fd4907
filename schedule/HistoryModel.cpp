/*
 * Shows the results of a HistorySearch as a four-column table, read in portions. Each entry
 * becomes a Block of consecutive rows: at least three, more when its notes wrap to more lines. The
 * blocks are kept in row order, so blockOf can find a row's block by binary search. start reads
 * the first portion inside a model reset, and fetchMore appends later portions with row-insert
 * notifications. text, rowMerged, rowColor and blockEnds take the grid's 1-based rows and columns,
 * with row 0 as the header; cell and the Qt overrides are 0-based.
 */
#include "schedule/HistoryModel.h"

#include <algorithm>

#include "core/DateInput.h"
#include "core/TextUtil.h"

HistoryModel::HistoryModel(QObject* parent) : QAbstractTableModel(parent) {}

HistoryModel::~HistoryModel() = default;

void HistoryModel::start(std::unique_ptr<HistorySearch> search) {
  beginResetModel();
  m_search = std::move(search);
  m_blocks.clear();
  m_rowCount = 0;
  m_emptyRow = false;
  // If the first read throws, the model is left empty and the reset is closed before rethrowing,
  // so the view is not left inside an open reset.
  try {
    append(m_search->next(kFirstPortion), false);
  } catch (...) {
    m_search.reset();
    m_blocks.clear();
    m_rowCount = 0;
    endResetModel();
    throw;
  }
  // A search that finds nothing gets one row outside any block, which shows blank texts.
  if (m_blocks.empty() && m_search->atEnd()) {
    m_emptyRow = true;
    m_rowCount = 1;
  }
  endResetModel();
}

void HistoryModel::clear() {
  beginResetModel();
  m_search.reset();
  m_blocks.clear();
  m_rowCount = 0;
  m_emptyRow = false;
  endResetModel();
}

void HistoryModel::fetchAll() {
  while (canFetchMore({})) fetchMore({});
}

void HistoryModel::setColors(const QColor& odd, const QColor& even) {
  m_odd = odd;
  m_even = even;
  if (m_rowCount > 0) emit dataChanged(index(0, 0), index(m_rowCount - 1, kColumns - 1), {Qt::BackgroundRole});
}

QString HistoryModel::timeText(const HistoryEntry& e) {
  auto time = [](const QVariant& v) { return v.isNull() ? QString() : PNX_HMStringToTimeString(v.toString()); };
  auto minutes = [](const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toInt()); };
  const QString t = time(e.startTime) + QStringLiteral("～") + time(e.endTime) + QLatin1Char('(') + minutes(e.moveB) +
                    QLatin1Char(',') + minutes(e.moveA) + QLatin1Char(')');
  // With no times and no travel minutes, only the separators remain; those become an empty cell.
  // With travel minutes 10 and 15 and no times, the text is "～(10,15)".
  return t == QStringLiteral("～(,)") ? QString() : t;
}

QStringList HistoryModel::splitNotes(const QString& notes) {
  if (notes.isEmpty()) return {QString(), QString(), QString()};
  QString text = notes;
  // CR LF is replaced first so that it counts as one break rather than two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) lines += lineSplit(paragraph);
  return lines;
}

QStringList HistoryModel::lineSplit(const QString& paragraph) { return PNX_TextWrapOS(paragraph); }

void HistoryModel::append(const QList<HistoryEntry>& entries, bool notify) {
  const QString blank = QStringLiteral(" ");
  std::vector<Block> added;
  added.reserve(entries.size());
  int rows = m_rowCount;
  for (const HistoryEntry& e : entries) {
    Block b;
    b.firstRow = rows;
    // The parity counts every block so far, so the colours keep alternating across portions; the
    // first block is odd.
    b.odd = (m_blocks.size() + added.size()) % 2 == 0;
    b.head = QStringLiteral("【") + e.tnName + QStringLiteral("】") + PNX_YMDStringToDateString(e.drymd);
    b.time = timeText(e);
    b.purpose = e.dvName;
    b.customer = e.customer.trimmed().isEmpty() ? blank : e.customer;
    b.deal = e.akName.trimmed().isEmpty() ? blank : e.akName;
    b.cstn1 = e.cstnName1;
    b.cstn2 = e.cstnName2;
    b.notes = splitNotes(e.notes);
    // Three rows hold the head, customer and deal lines. Notes of five lines give five rows, and
    // rows 3 and 4 show blanks in columns 0 to 2.
    b.rowCount = qMax(3, int(b.notes.size()));
    rows += b.rowCount;
    added.push_back(std::move(b));
  }
  if (added.empty()) return;
  // Inside start's reset no insert notification may be sent, so notify is false there.
  if (notify) beginInsertRows({}, m_rowCount, rows - 1);
  m_blocks.insert(m_blocks.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  m_rowCount = rows;
  if (notify) endInsertRows();
}

int HistoryModel::blockOf(int row) const {
  if (row < 0 || m_blocks.empty()) return -1;
  // This finds the first block that starts after the row; the block before it is the only
  // candidate. With blocks at rows 0 (3 rows) and 3 (5 rows), row 6 gives index 1, since 6 < 8.
  auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), row,
                             [](int r, const Block& b) { return r < b.firstRow; });
  if (it == m_blocks.begin()) return -1;
  const int i = int(it - m_blocks.begin()) - 1;
  return row < m_blocks[i].firstRow + m_blocks[i].rowCount ? i : -1;
}

QString HistoryModel::cell(int row, int col) const {
  const int i = blockOf(row);
  if (i < 0) return {};
  const Block& b = m_blocks[i];
  const int line = row - b.firstRow;
  if (col == 3) return b.notes.value(line);
  static const QString blank = QStringLiteral(" ");
  switch (line) {
    case 0: return col == 0 ? b.head : col == 1 ? b.time : b.purpose;
    // Columns 0 and 1 both return the customer, so the grid's merge paints it as one cell across
    // both. A blank of " " rather than "" keeps blank lines mergeable.
    case 1: return col == 2 ? b.cstn1 : b.customer;
    case 2: return col == 2 ? b.cstn2 : b.deal;
    default: return blank;
  }
}

QString HistoryModel::text(int col, int row) const {
  if (row == 0) return headerData(col - 1, Qt::Horizontal, Qt::DisplayRole).toString();
  if (col < 1 || col > kColumns || row < 1 || row > m_rowCount) return {};
  return cell(row - 1, col - 1);
}

bool HistoryModel::rowMerged(int row) const {
  const int i = blockOf(row - 1);
  return i >= 0 && row - 1 > m_blocks[i].firstRow;
}

QColor HistoryModel::rowColor(int row) const {
  const int i = blockOf(row - 1);
  // A row outside any block, such as the empty-result row, takes the odd colour.
  return i < 0 || m_blocks[i].odd ? m_odd : m_even;
}

bool HistoryModel::blockEnds(int row) const {
  const int i = blockOf(row - 1);
  return i < 0 || row - 1 == m_blocks[i].firstRow + m_blocks[i].rowCount - 1;
}

int HistoryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rowCount; }

int HistoryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_rowCount) return {};
  switch (role) {
    case Qt::DisplayRole: return cell(index.row(), index.column());
    case Qt::BackgroundRole: return rowColor(index.row() + 1);
    case Qt::ForegroundRole: return QColor(Qt::black);
    default: return {};
  }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  switch (section) {
    case 0: return QStringLiteral("氏名/日付/顧客名/案件名");
    case 1: return QStringLiteral("時刻");
    case 2: return QStringLiteral("目的/面談");
    case 3: return QStringLiteral("備考");
    default: return {};
  }
}

Qt::ItemFlags HistoryModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool HistoryModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && m_search && !m_search->atEnd();
}

void HistoryModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  QList<HistoryEntry> more;
  try {
    more = m_search->next(kPortion);
  } catch (const std::exception& e) {
    m_search.reset();
    if (m_onError) m_onError(e);
    return;
  }
  append(more, true);
}
