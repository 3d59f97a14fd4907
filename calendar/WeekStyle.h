#pragma once

#include <QString>

class DateLabel;
class LabelStrip;
class PanelCell;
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
// Rows of captions and date labels over a week's six day lists.
LabelStrip* strip(int rows, QWidget* parent);
// Caption `column` (0 = Monday .. 5 = Saturday and Sunday) of a row: "月" .. "金" on light
// cyan, "土／日" on light yellow.
PanelCell* weekdayCaption(LabelStrip* strip, int row, int column);
// The date label of `day` (0 = Monday .. 6 = Sunday) in a row; Saturday and Sunday share the
// sixth column.
DateLabel* dateLabel(LabelStrip* strip, int row, int day);

}  // namespace WeekStyle
