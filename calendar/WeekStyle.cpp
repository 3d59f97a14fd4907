/*
 * Factory functions that build the weekly views' name label, label strips, weekday captions and
 * date labels. Each one applies the shared font, label height and back colour.
 */
#include "calendar/WeekStyle.h"

#include <QFont>
#include <QFontDatabase>
#include <QLabel>

#include "calendar/DateLabel.h"
#include "calendar/PanelLabel.h"

namespace WeekStyle {

namespace {

const QFont& labelFont() {
  // Built once, on first use, and shared by every label; the family is set only when that face is
  // installed, otherwise the default family stays.
  static const QFont font = [] {
    QFont f;
    // The Mincho face of the design; the sans face where no Mincho is installed.
    if (QFontDatabase::families().contains(QStringLiteral("Noto Serif CJK JP")))
      f.setFamily(QStringLiteral("Noto Serif CJK JP"));
    f.setPointSizeF(9.75);
    return f;
  }();
  return font;
}

}  // namespace

QLabel* nameLabel(QWidget* parent) {
  auto* l = new PanelLabel(parent);
  l->setFont(labelFont());
  l->setFixedHeight(kLabelHeight);
  l->setBackColor(QColor(255, 224, 192));
  l->setIndent(4);
  return l;
}

LabelStrip* strip(int rows, QWidget* parent) {
  auto* s = new LabelStrip(rows, kLabelHeight, parent);
  s->setFont(labelFont());
  return s;
}

PanelCell* weekdayCaption(LabelStrip* strip, int row, int column) {
  static const QStringList captions = {QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                                       QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土／日")};
  auto* c = new PanelCell(strip, row, column);
  // QStringList::value gives an empty caption for a column outside 0..5.
  c->setText(captions.value(column));
  c->setBackColor(column == 5 ? QColor(255, 255, 192) : QColor(192, 255, 255));
  c->setAlignment(Qt::AlignCenter);
  return c;
}

DateLabel* dateLabel(LabelStrip* strip, int row, int day) {
  // Days 0..4 each take their own column. Saturday and Sunday both go to column 5, with day - 5 (0
  // or 1) and 2 as the extra arguments.
  auto* l = day < 5 ? new DateLabel(strip, row, day) : new DateLabel(strip, row, 5, day - 5, 2);
  l->setBackColor(QColor(192, 255, 192));
  return l;
}

}  // namespace WeekStyle
