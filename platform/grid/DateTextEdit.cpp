#include "platform/grid/DateTextEdit.h"

#include <QKeyEvent>
#include <QRegularExpression>

#include "platform/text/TypedDateValidator.h"

DateTextEdit::DateTextEdit(const QRegularExpression& pattern, QWidget* parent) : QLineEdit(parent) {
  setValidator(new TypedDateValidator(pattern, this));
  // What the validator refuses outside a typed key came by a paste, a drop or a middle click.
  connect(this, &QLineEdit::inputRejected, this, [this] {
    if (!m_keying) emit pasteRefused();
  });
}

void DateTextEdit::setShownText(const QString& text) {
  m_keying = true;
  setText(text);
  m_keying = false;
}

void DateTextEdit::keyPressEvent(QKeyEvent* event) {
  m_keying = !event->matches(QKeySequence::Paste);
  QLineEdit::keyPressEvent(event);
  m_keying = false;
}
