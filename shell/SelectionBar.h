#pragma once

#include <QWidget>
#include <initializer_list>

#include "shell/DateBox.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The bar over a working screen where the user chooses what it shows: department, staff
// member, a date, month or period, the screen's own conditions and 検索, with the screen's
// commands (CSV, 印刷 ...) at the right. The controls keep the names the screens have always
// given them, and the screen keeps pointers to them.
//
// One layout rule for every screen: the bar is made of groups (a caption with its boxes, or
// buttons that belong together), which stand left to right at their natural sizes and are
// never squeezed; a group that does not fit in what is left of a line starts the next one,
// so nothing ever overlaps. The commands stand at the right end of the first line with room
// for them. newLine() starts a line of its own (the check boxes of the lists).
class SelectionBar : public QWidget {
  Q_OBJECT
 public:
  explicit SelectionBar(QWidget* screen);
  ~SelectionBar() override;

  // 部門名: the department list (lblSection, cmbBumon) and the box that covers it in
  // reference mode 0 (txtBumon).
  void addDepartment(QLabel*& label, QComboBox*& list, QLineEdit*& cover);
  // 担当者名: the staff list (lblCharge, cmbTanto) and its cover (txtTanto).
  void addStaff(QLabel*& label, QComboBox*& list, QLineEdit*& cover);
  // A date or month box with its caption: lblYMD and the box named `name`.
  DateBox* addDate(QLabel*& label, const QString& caption, DateBox::Unit unit, const char* name = "dtpYMD");
  // 年月 with the buttons to the month before and after around the month box: lblYMD,
  // cmdBack, dtpYMD, cmdNext.
  DateBox* addSteppedMonth(QLabel*& label, QPushButton*& back, QPushButton*& next);
  // A period: the caption lblYMD, dtpFrom, the mark "～" named `markName` and dtpTo.
  void addPeriod(QLabel*& label, const QString& caption, DateBox::Unit unit, DateBox*& from, QLabel*& mark,
                 const char* markName, DateBox*& to);
  // Any other condition or buttons that belong together, as one group.
  void addGroup(std::initializer_list<QWidget*> widgets);
  void addGroup(const QList<QWidget*>& widgets);
  // 検索 (cmdSearch).
  QPushButton* addSearch();
  // A command of the screen, at the right end.
  void addCommand(QWidget* command);
  void newLine();

 private:
  class Layout;
  Layout* m_layout;
};
