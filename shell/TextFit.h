#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>
#include <utility>

class QTableView;

// A text as a font sets it: its full advance and the text cut with "…" to a width. Lists and
// grids that show the same names, places and activities over and over (the day view's bars,
// the calendars' day lists) lay each out once per font and width; the layout of a text was
// most of the time their pictures took.
struct TextFit {
  int advance = 0;
  QString shown;
};

// The fits of one font, kept for every widget that paints in it (a new screen finds what
// the last one measured). Make one per paint, from the widget's font of the moment.
class TextFits {
 public:
  explicit TextFits(const QFont& font);

  // The reference is good until the next call.
  const TextFit& fit(const QString& text, int width);

 private:
  QFontMetrics m_metrics;
  QHash<std::pair<QString, int>, TextFit>* m_fits;
};

// A list's last column widened to its widest line: `widest` is the widest text's advance, and
// the column keeps at least `base` pixels. The column stretches while nothing is wider; else it
// takes the line whole and the list scrolls sideways rather than cut it.
inline constexpr int kCellTextPadding = 12;  // a cell's text margins and its grid line
void PNX_FitLastColumn(QTableView& list, int col, int widest, int base);
