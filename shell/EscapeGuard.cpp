/*
 * Tracks whether the user has changed anything in a dialog since its last load, and while that
 * holds it swallows a plain Esc at the dialog. Controls present when the guard is built are
 * connected to setChanged. loaded reuses the dialog's one guard, so later loads only reset the
 * flag.
 */
#include "shell/EscapeGuard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

#include "shell/DateBox.h"

EscapeGuard::EscapeGuard(QDialog* dialog) : QObject(dialog) {
  dialog->installEventFilter(this);
  // Only the children present now are watched; controls added later never set the flag.
  for (QWidget* w : dialog->findChildren<QWidget*>()) watch(w);
}

void EscapeGuard::loaded(QDialog* dialog) {
  // Looking for a direct child keeps one guard per dialog, so repeated loads add no second filter
  // or second set of connections.
  auto* guard = dialog->findChild<EscapeGuard*>(QString(), Qt::FindDirectChildrenOnly);
  if (!guard) guard = new EscapeGuard(dialog);
  guard->markClean();
}

void EscapeGuard::watch(QWidget* w) {
  // Signals of the user's own edits where a widget has them; the text boxes' changes count
  // from the last markClean on, which follows every load.
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    connect(e, &QLineEdit::textEdited, this, &EscapeGuard::setChanged);
  } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
    connect(t, &QPlainTextEdit::textChanged, this, &EscapeGuard::setChanged);
  } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
    connect(t, &QTextEdit::textChanged, this, &EscapeGuard::setChanged);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    connect(c, &QComboBox::activated, this, &EscapeGuard::setChanged);
  } else if (auto* d = qobject_cast<DateBox*>(w)) {
    connect(d, &DateBox::changed, this, &EscapeGuard::setChanged);
  } else if (auto* d = qobject_cast<QDateTimeEdit*>(w)) {
    connect(d, &QDateTimeEdit::dateTimeChanged, this, &EscapeGuard::setChanged);
  } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
    connect(s, &QSpinBox::valueChanged, this, &EscapeGuard::setChanged);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) {
    connect(b, &QAbstractButton::clicked, this, &EscapeGuard::setChanged);
  }
}

bool EscapeGuard::eventFilter(QObject* watched, QEvent* event) {
  if (m_changed && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Only Esc without modifiers is taken; accepting it and returning true keeps the dialog from
    // seeing it and cancelling.
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
      key->accept();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
