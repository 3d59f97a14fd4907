#include "shell/DateInput.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

class NumInputFilter : public QObject {
 public:
  explicit NumInputFilter(QLineEdit* edit) : QObject(edit), m_edit(edit) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_edit) return false;
    if (event->type() == QEvent::KeyPress) {
      const QString text = static_cast<QKeyEvent*>(event)->text();
      if (text.isEmpty()) return false;  // cursor and function keys
      return !PNX_IsNumInput(text.at(0).unicode() < 128 ? text.at(0).unicode() : 128, m_edit->text());
    }
    if (event->type() == QEvent::InputMethod) {
      QString current = m_edit->text();
      for (const QChar c : static_cast<QInputMethodEvent*>(event)->commitString()) {
        if (!PNX_IsNumInput(c.unicode() < 128 ? c.unicode() : 128, current)) return true;
        current += c;
      }
    }
    return false;
  }

 private:
  QLineEdit* m_edit;
};

class SelectAllOnFocus : public QObject {
 public:
  explicit SelectAllOnFocus(QObject* parent, bool onClick = false) : QObject(parent), m_onClick(onClick) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn || (m_onClick && event->type() == QEvent::MouseButtonRelease))
      PNX_SelectAllLate(qobject_cast<QWidget*>(watched));
    return false;
  }

 private:
  bool m_onClick;
};

}  // namespace

void PNX_InstallNumInputFilter(QLineEdit* edit) {
  if (edit) edit->installEventFilter(new NumInputFilter(edit));
}

void PNX_TextSelectAll(QLineEdit* txt) {
  if (txt) txt->setSelection(0, int(txt->text().size()));
}

void PNX_SelectAllLate(QWidget* ctl) {
  if (!ctl) return;
  QTimer::singleShot(0, ctl, [w = QPointer<QWidget>(ctl)] {
    if (auto* edit = qobject_cast<QLineEdit*>(w.data()))
      edit->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w.data()))
      spin->selectAll();
  });
}

void PNX_InstallSelectAllOnFocus(QLineEdit* txt) {
  if (txt) txt->installEventFilter(new SelectAllOnFocus(txt));
}

void PNX_InstallTimeBoxSelectAll(QLineEdit* box) {
  if (box) box->installEventFilter(new SelectAllOnFocus(box, true));
}
