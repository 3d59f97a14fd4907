#include "shell/TextFit.h"

namespace {

// A few thousand texts a font: more than a screen's worth, little memory.
constexpr qsizetype kMaxFitsPerFont = 4096;

}  // namespace

TextFits::TextFits(const QFont& font) : m_metrics(font) {
  static QHash<QString, QHash<std::pair<QString, int>, TextFit>> byFont;
  m_fits = &byFont[font.key()];
}

const TextFit& TextFits::fit(const QString& text, int width) {
  if (m_fits->size() > kMaxFitsPerFont) m_fits->clear();
  auto it = m_fits->find({text, width});
  if (it == m_fits->end())
    it = m_fits->insert({text, width},
                        TextFit{m_metrics.horizontalAdvance(text), m_metrics.elidedText(text, Qt::ElideRight, width)});
  return *it;
}
