#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "shell/DateBox.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QWidget;
class SpreadGrid;

// The controls the screens of customers and deals are built of, each named (objectName) as
// the screens have always named them, so that tests and the shell find them by name.
namespace screen_parts {

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip = {});
QLabel* caption(QWidget* parent, const QString& text, const char* name = nullptr);
// A sunken white label that shows a value (a customer's name ...).
QLabel* valueLabel(QWidget* parent, const char* name);
// A one-line text box; `imeOn` false keeps the Japanese input method off while it has the
// focus. Every entry box selects its whole text when it gets the focus; a pasted line break
// becomes a blank (a box with a limit gets its own LengthValidator).
QLineEdit* textBox(QWidget* parent, const char* name, bool imeOn);
QComboBox* comboBox(QWidget* parent, const char* name, int minWidth = 0);
// A date or month box with a check box in front (no value while it is cleared); it starts
// with none.
DateBox* optionalDateBox(QWidget* parent, const char* name, DateBox::Unit unit);

// The controls the customer list and the deal list share.
struct ListFrame {
  QLabel* lblSection = nullptr;
  QComboBox* cmbBumon = nullptr;
  QLineEdit* txtBumon = nullptr;
  QLabel* lblCharge = nullptr;
  QComboBox* cmbTanto = nullptr;
  QLineEdit* txtTanto = nullptr;
  QLabel* lblCSName = nullptr;
  QLineEdit* txtCSName = nullptr;
  QCheckBox* chkDelChargeShow = nullptr;
  QPushButton* cmdSearch = nullptr;
  QPushButton* cmdAdd = nullptr;
  QPushButton* cmdCSV = nullptr;
  QPushButton* cmdPrint = nullptr;
  SpreadGrid* spdList = nullptr;
  QMenu* mnuPUSchedule = nullptr;
  QAction* mnuPUScheduleHistory = nullptr;
  QStatusBar* StatusBar1 = nullptr;
};

// Builds a list screen into `frame`: the selection bar with department, staff member, 顧客名,
// the list's own `conditions`, 検索 and 追加, and CSV and 印刷 at the right; the list's check
// boxes (`flags`, 削除担当者表示 and `withDeleted`) on a line of their own; the grid with its
// pop-up menu (履歴) and the status bar below.
void buildListFrame(QWidget* screen, ListFrame& frame, const QList<QWidget*>& conditions,
                    const QList<QWidget*>& flags, QCheckBox* withDeleted);

// The item data of the selected entry when one after the blank first entry is selected, else 0.
int selectedKey(const QComboBox* cmb);

// What a list print of `rows` lines, `linesPerPage` to a page, tells of its pages on the status
// bar: "帳票を作成しています。（n / m ページ）".
// The bar is painted at once for the first page, then at most every tenth of a second: painted
// for each of a long list's hundreds of pages, it took a tenth of the print.
std::function<void(int pages)> printProgress(QStatusBar* bar, int rows, int linesPerPage);

}  // namespace screen_parts
