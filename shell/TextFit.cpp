/*
 * Measures texts once per font and width, in a cache that every TextFits of the same font shares,
 * and widens a list's last column to fit its widest text.
 */
#include "shell/TextFit.h"

#include <QHeaderView>
#include <QTableView>

namespace {

// A few thousand texts a font: more than a screen's worth, little memory.
constexpr qsizetype kMaxFitsPerFont = 4096;

}  // namespace

TextFits::TextFits(const QFont& font) : m_metrics(font) {
  static QHash<QString, QHash<std::pair<QString, int>, TextFit>> byFont;
  m_fits = &byFont[font.key()];
}

const TextFit& TextFits::fit(const QString& text, int width) {
  // Past 4096 entries the whole cache of this font is dropped, and this call then fills it again
  // with a single entry.
  if (m_fits->size() > kMaxFitsPerFont) m_fits->clear();
  auto it = m_fits->find({text, width});
  if (it == m_fits->end())
    it = m_fits->insert({text, width},
                        TextFit{m_metrics.horizontalAdvance(text), m_metrics.elidedText(text, Qt::ElideRight, width)});
  return *it;
}

void PNX_FitLastColumn(QTableView& list, int col, int widest, int base) {
  const int width = widest + kCellTextPadding;
  QHeaderView* header = list.horizontalHeader();
  header->setStretchLastSection(false);
  list.setColumnWidth(col, qMax(width, base));
  header->setStretchLastSection(width <= base);
}
