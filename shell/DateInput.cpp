/*
 * Line-edit helpers for numbers and times, each built from an event filter parented to its box, so
 * it lives and dies with that box. Number boxes get NumInputFilter for typing, and through
 * PNX_InstallNumberBox also NumberBoxGuard, which checks the finished text against a NumberRule
 * and puts back the text held at focus-in when it is refused. Time boxes get SelectAllOnFocus and
 * TimeBoxDigits, and plain line edits can get SelectAllOnFocus alone. Where a filter rewrites
 * full-width input, it sends a new event to the same box; that event passes through the filter
 * again and, being half-width now, goes on to the box.
 */
#include "shell/DateInput.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <utility>

#include "core/MsgBox.h"
#include "platform/run/MessagePresenter.h"

namespace {

// Every non-ASCII character maps to the one code 128, so PNX_IsNumInput sees a single value for
// all of them.
int keyCode(QChar c) { return c.unicode() < 128 ? c.unicode() : 128; }

class NumInputFilter : public QObject {
 public:
  explicit NumInputFilter(QLineEdit* edit) : QObject(edit), m_edit(edit) {}

 protected:
  // Full-width digits and point (as the input method gives them) go in as their half-width
  // forms; a key PNX_IsNumInput refuses is dropped.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_edit) return false;
    if (event->type() == QEvent::KeyPress) {
      const QString typed = static_cast<QKeyEvent*>(event)->text();
      if (typed.isEmpty()) return false;  // cursor and function keys
      const QString text = PNX_HalfWidthNumber(typed);
      // Only the first character of the key's text is checked, against the text as it was before
      // the key; insert() then puts the half-width text in at the cursor without a second key
      // event.
      if (!PNX_IsNumInput(keyCode(text.at(0)), m_edit->text())) return true;
      if (text == typed) return false;
      m_edit->insert(text);
      return true;
    }
    if (event->type() == QEvent::InputMethod) {
      auto* ime = static_cast<QInputMethodEvent*>(event);
      const QString commit = PNX_HalfWidthNumber(ime->commitString());
      QString current = m_edit->text();
      // Each committed character is checked against the text plus the characters already checked,
      // so one refused character drops the whole commit.
      for (const QChar c : commit) {
        if (!PNX_IsNumInput(keyCode(c), current)) return true;
        current += c;
      }
      if (commit == ime->commitString()) return false;
      // The rebuilt event keeps the preedit and the replacement range and only swaps the commit
      // string.
      QInputMethodEvent halfWidth(ime->preeditString(), ime->attributes());
      halfWidth.setCommitString(commit, ime->replacementStart(), ime->replacementLength());
      QCoreApplication::sendEvent(m_edit, &halfWidth);
      return true;
    }
    return false;
  }

 private:
  QLineEdit* m_edit;
};

// Remembers what a number box held when the user went into it, and puts it back when the
// text the edit leaves is refused.
class NumberBoxGuard : public QObject {
 public:
  // The context is held by reference and must outlive the box; the guard is the box's child and is
  // destroyed with it.
  NumberBoxGuard(RunContext& ctx, QLineEdit* box, QString field, const NumberRule& rule)
      : QObject(box), m_ctx(ctx), m_box(box), m_field(std::move(field)), m_rule(rule), m_accepted(box->text()) {
    box->installEventFilter(this);
    // Connected before the screen's own handlers, which then see the text put back.
    connect(box, &QLineEdit::editingFinished, this, &NumberBoxGuard::finished);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Refreshed on each focus-in, so a refusal goes back to the text the user found on entering,
    // not the text at install.
    if (event->type() == QEvent::FocusIn) m_accepted = m_box->text();
    return false;
  }

 private:
  void finished() {
    const TypedNumber n = PNX_ReadNumber(m_box->text(), m_rule);
    if (n.ok()) {
      // A text the rule takes is rewritten in half-width form without surrounding spaces, and that
      // text becomes the value to restore next time.
      m_box->setText(PNX_HalfWidthNumber(m_box->text()).trimmed());
      m_accepted = m_box->text();
      return;
    }
    m_box->setText(m_accepted);
    PNX_MsgBox(m_ctx, PNX_NumberRefusal(m_field, n.fault, m_rule), MsgStyle::Warning, QStringLiteral("警告"));
  }

  RunContext& m_ctx;
  QLineEdit* m_box;
  QString m_field;
  NumberRule m_rule;
  QString m_accepted;
};

class SelectAllOnFocus : public QObject {
 public:
  explicit SelectAllOnFocus(QObject* parent, bool onClick = false) : QObject(parent), m_onClick(onClick) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A click places the cursor after focus-in, so a time box selects again on mouse release.
    if (event->type() == QEvent::FocusIn || (m_onClick && event->type() == QEvent::MouseButtonRelease))
      PNX_SelectAllLate(qobject_cast<QWidget*>(watched));
    return false;
  }

 private:
  bool m_onClick;
};

// The time box's mask takes any digit, full-width ones too: they go in as half-width, as every
// typed number reads them, so what the box shows is what the save reads.
class TimeBoxDigits : public QObject {
 public:
  explicit TimeBoxDigits(QLineEdit* box) : QObject(box), m_box(box) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_box) return false;
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const QString half = PNX_HalfWidthNumber(key->text());
      if (key->text().isEmpty() || half == key->text()) return false;
      // A single ASCII character keeps its own key code; anything else keeps the original key.
      const int code = half.size() == 1 && half.at(0).unicode() < 128 ? half.at(0).unicode() : key->key();
      QKeyEvent typed(QEvent::KeyPress, code, key->modifiers(), half, key->isAutoRepeat(), ushort(key->count()));
      QCoreApplication::sendEvent(m_box, &typed);
      return true;
    }
    if (event->type() == QEvent::InputMethod) {
      auto* ime = static_cast<QInputMethodEvent*>(event);
      const QString half = PNX_HalfWidthNumber(ime->commitString());
      if (half == ime->commitString()) return false;
      QInputMethodEvent halfWidth(ime->preeditString(), ime->attributes());
      halfWidth.setCommitString(half, ime->replacementStart(), ime->replacementLength());
      QCoreApplication::sendEvent(m_box, &halfWidth);
      return true;
    }
    return false;
  }

 private:
  QLineEdit* m_box;
};

}  // namespace

void PNX_InstallNumInputFilter(QLineEdit* edit) {
  if (edit) edit->installEventFilter(new NumInputFilter(edit));
}

void PNX_InstallNumberBox(RunContext& ctx, QLineEdit* box, const QString& field, const NumberRule& rule) {
  if (!box) return;
  PNX_InstallNumInputFilter(box);
  new NumberBoxGuard(ctx, box, field, rule);
}

void PNX_TextSelectAll(QLineEdit* txt) {
  if (txt) txt->setSelection(0, int(txt->text().size()));
}

void PNX_SelectAllLate(QWidget* ctl) {
  if (!ctl) return;
  // The zero timer runs after the current event. The QPointer gives null if the widget went in the
  // meantime, and widgets of other kinds are left alone.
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
  if (!box) return;
  box->installEventFilter(new SelectAllOnFocus(box, true));
  box->installEventFilter(new TimeBoxDigits(box));
}
