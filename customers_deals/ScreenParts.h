#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The controls the screens of customers and deals are built of, each named (objectName) as
// the screens have always named them, so that tests and the shell find them by name.
namespace screen_parts {

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip = {});
QLabel* caption(QWidget* parent, const QString& text, const char* name = nullptr);
// A sunken white label that shows a value (a customer's name ...).
QLabel* valueLabel(QWidget* parent, const char* name);
// A text box; `imeOn` false keeps the Japanese input method off while it has the focus.
// Every entry box selects its whole text when it gets the focus.
QLineEdit* textBox(QWidget* parent, const char* name, bool imeOn);
QComboBox* comboBox(QWidget* parent, const char* name, int minWidth = 0);
// The read-only text box that covers a combo in reference mode 0.
QLineEdit* coverBox(QWidget* parent, const char* name);

// The item data of the selected entry when one after the blank first entry is selected, else 0.
int selectedKey(const QComboBox* cmb);

}  // namespace screen_parts
