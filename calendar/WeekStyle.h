#pragma once

#include <QString>

class DateLabel;
class QLabel;
class QWidget;

// The look the two calendars share: the staff member's name label, the weekday captions and
// the date labels in their back colours, in the Mincho face the calendars have always used.
namespace WeekStyle {

// A day list holds at least four lines' height.
constexpr int kMinLines = 4;
constexpr int kMinColumnWidth = 150;
constexpr int kLabelHeight = 20;

QLabel* nameLabel(QWidget* parent);
// "月" .. "金" on light cyan, "土／日" on light yellow.
QLabel* weekdayCaption(const QString& text, bool weekend, QWidget* parent);
DateLabel* dateLabel(QWidget* parent);

}  // namespace WeekStyle
