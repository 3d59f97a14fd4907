#include "calendar/WeekStyle.h"

#include <QFont>
#include <QFontDatabase>
#include <QLabel>

#include "calendar/DateLabel.h"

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

void style(QLabel* l, const char* back) {
  l->setFont(labelFont());
  l->setFixedHeight(kLabelHeight);
  l->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: palette(window-text);"
                                  " border: 1px solid rgb(150, 150, 150); }")
                       .arg(QLatin1String(back)));
}

}  // namespace

QLabel* nameLabel(QWidget* parent) {
  auto* l = new QLabel(parent);
  style(l, "rgb(255, 224, 192)");
  l->setIndent(4);
  return l;
}

QLabel* weekdayCaption(const QString& text, bool weekend, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  style(l, weekend ? "rgb(255, 255, 192)" : "rgb(192, 255, 255)");
  l->setAlignment(Qt::AlignCenter);
  return l;
}

DateLabel* dateLabel(QWidget* parent) {
  auto* l = new DateLabel(parent);
  style(l, "rgb(192, 255, 192)");
  return l;
}

}  // namespace WeekStyle
