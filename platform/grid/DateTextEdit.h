#pragma once

#include <QLineEdit>

class QRegularExpression;

// The text of a date or a month, in a date box and in a date cell's editor: typed or pasted as
// TypedDateValidator takes it (`pattern`: the digits and separators of the box's own form). A
// key it cannot take changes nothing, as in any box; a paste or drop it cannot take is refused
// whole and told by pasteRefused, never dropped without a word.
class DateTextEdit : public QLineEdit {
  Q_OBJECT
 public:
  DateTextEdit(const QRegularExpression& pattern, QWidget* parent = nullptr);
  // The program's own setting of the text, which is no one's input.
  void setShownText(const QString& text);

 signals:
  void pasteRefused();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool m_keying = false;
};
