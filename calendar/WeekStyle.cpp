#include "calendar/WeekStyle.h"

#include <QFont>
#include <QFontDatabase>
#include <QLabel>

#include "calendar/DateLabel.h"
#include "calendar/PanelLabel.h"

namespace WeekStyle {

namespace {

QFont labelFont() {
  QFont f;
  // The Mincho face of the design; the sans face where no Mincho is installed.
  if (QFontDatabase::families().contains(QStringLiteral("Noto Serif CJK JP")))
    f.setFamily(QStringLiteral("Noto Serif CJK JP"));
  f.setPointSizeF(9.75);
  return f;
}

void style(PanelLabel* l, const QColor& back) {
  static const QFont font = labelFont();
  l->setFont(font);
  l->setFixedHeight(kLabelHeight);
  l->setBackColor(back);
}

}  // namespace

QLabel* nameLabel(QWidget* parent) {
  auto* l = new PanelLabel(parent);
  style(l, QColor(255, 224, 192));
  l->setIndent(4);
  return l;
}

QLabel* weekdayCaption(const QString& text, bool weekend, QWidget* parent) {
  auto* l = new PanelLabel(text, parent);
  style(l, weekend ? QColor(255, 255, 192) : QColor(192, 255, 255));
  l->setAlignment(Qt::AlignCenter);
  return l;
}

DateLabel* dateLabel(QWidget* parent) {
  auto* l = new DateLabel(parent);
  style(l, QColor(192, 255, 192));
  return l;
}

}  // namespace WeekStyle
