/*
 * Cleans what is typed, pasted or committed by an input method into a NotesBox, cutting it to the
 * stored limit and refusing text that code page 932 cannot write. It also names the field a box
 * stands for and turns the refusals of a screen's boxes into warnings shown later. Every way text
 * enters a NotesBox passes through admitted, which leaves the refused character in m_refused for
 * both the caller and the warning. The widget properties pnxRefusalsWarned and pnxRefusalPending
 * carry state between calls: the first keeps a box from being connected twice, the second keeps
 * only one warning queued at a time.
 */
#include "shell/TextRule.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QTimer>

#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/run/MessagePresenter.h"
#include "platform/text/Cp932.h"
#include "platform/text/LengthValidator.h"
#include "platform/text/TypedDate.h"
#include "shell/DateBox.h"

NotesBox::NotesBox(QWidget* parent) : QPlainTextEdit(parent) {}

int NotesBox::storedLength(const QString& text) {
  // Each line feed adds one to what LengthValidator counts, so a break weighs one more than it
  // shows, as it is stored as two characters.
  return LengthValidator::length(text, LengthValidator::Unit::Characters) + int(text.count(u'\n'));
}

QString NotesBox::admitted(const QString& typed) {
  QString text = typed;
  // Line endings become line feeds first, CR LF before a lone CR, so a pasted CR LF makes one
  // break and not two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  text.replace(QChar(QChar::ParagraphSeparator), u'\n');
  text.replace(QChar(QChar::LineSeparator), u'\n');
  text = Cp932::fold(LengthValidator::withoutControls(text, true));
  m_refused = Cp932::firstUnencodable(text);
  if (!m_refused.isEmpty()) return {};
  if (m_limit <= 0) return text;
  const QTextCursor c = textCursor();
  const QString selected = c.selection().toPlainText();
  // The insert replaces the selection, so the selection's stored length is given back: with limit
  // 10 and a box holding 8 with 2 selected, room is 4. With no room at all, the first character
  // ends the loop and the result is empty.
  const int room = m_limit - storedLength(toPlainText()) + storedLength(selected);
  QString cut;
  int used = 0;
  for (qsizetype i = 0; i < text.size();) {
    // The loop steps one whole character at a time, one or two UTF-16 units, so a cut never splits
    // a pair. With room 4, "x\nyz" keeps "x\ny": used goes 1, 3, 4, and z would make 5.
    const qsizetype units = LengthValidator::left(text.mid(i, 2), 1, LengthValidator::Unit::Characters).size();
    const int width = text.at(i) == u'\n' ? 2 : 1;
    if (used + width > room) break;
    used += width;
    cut += text.mid(i, units);
    i += units;
  }
  return cut;
}

void NotesBox::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText() || isReadOnly()) return QPlainTextEdit::insertFromMimeData(source);
  const QString text = admitted(source->text());
  if (!m_refused.isEmpty()) {
    emit inputRejected();
    return;
  }
  if (!text.isEmpty()) textCursor().insertText(text);
  ensureCursorVisible();
}

void NotesBox::keyPressEvent(QKeyEvent* e) {
  const bool lineBreak = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  const QString typed = lineBreak ? QStringLiteral("\n") : e->text();
  // Enter inserts unless Ctrl is held. Any other key inserts only when its first character is
  // printable and neither Ctrl nor Meta is down, so shortcuts and editing keys reach the base
  // class untouched.
  const bool inserts = lineBreak ? !(e->modifiers() & Qt::ControlModifier)
                                 : !typed.isEmpty() && typed.at(0).unicode() >= 0x20 && typed.at(0).unicode() != 0x7F &&
                                       !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
  if (!inserts || isReadOnly()) return QPlainTextEdit::keyPressEvent(e);
  const QString text = admitted(typed);
  if (!m_refused.isEmpty()) {
    e->accept();
    emit inputRejected();
    return;
  }
  // When nothing was cleaned or cut, the base class inserts the key itself. Otherwise only the
  // admitted part goes in, and a full box takes nothing.
  if (text == typed) return QPlainTextEdit::keyPressEvent(e);
  e->accept();
  if (!text.isEmpty()) textCursor().insertText(text);
}

void NotesBox::inputMethodEvent(QInputMethodEvent* e) {
  if (e->commitString().isEmpty() || isReadOnly()) return QPlainTextEdit::inputMethodEvent(e);
  const QString text = admitted(e->commitString());
  // On a refusal the admitted text is empty, so the event below still goes through, with an empty
  // commit and the preedit kept.
  if (!m_refused.isEmpty()) emit inputRejected();
  if (text == e->commitString()) return QPlainTextEdit::inputMethodEvent(e);
  QInputMethodEvent held(e->preeditString(), e->attributes());
  held.setCommitString(text, e->replacementStart(), e->replacementLength());
  QPlainTextEdit::inputMethodEvent(&held);
}

QString PNX_FieldName(QWidget* screen, QWidget* box) {
  const QVariant own = box->property("field");
  if (own.isValid()) return own.toString();
  // Walks from the box up through its parents to the screen, so a label bound to a container of
  // the box names it too.
  for (QWidget* w = box; w; w = w->parentWidget()) {
    for (const QLabel* l : screen->findChildren<QLabel*>())
      if (l->buddy() == w) {
        QString t = l->text();
        t.remove(u'&');
        while (t.endsWith(u'：') || t.endsWith(u':')) t.chop(1);
        return t.trimmed();
      }
    if (w == screen) break;
  }
  // A box and its caption named as pairs are: txtCSName and lblCSName, dtpJCYM and lblJCYM.
  const QString name = box->objectName();
  // Only these three prefixes are paired. The paired caption loses "&" and surrounding blanks but
  // keeps any colon.
  if (name.startsWith(u"txt") || name.startsWith(u"cmb") || name.startsWith(u"dtp")) {
    if (const auto* l = screen->findChild<QLabel*>(QStringLiteral("lbl") + name.mid(3))) return l->text().remove(u'&').trimmed();
  }
  return {};
}

namespace {

// One warning at a time: keys repeated while it is on its way add none.
void warnLater(RunContext& ctx, QWidget* screen, QWidget* box, const QString& character) {
  if (character.isEmpty() || box->property("pnxRefusalPending").toBool()) return;
  box->setProperty("pnxRefusalPending", true);
  // A password box's text shows in no message and no log, not even one character of it.
  const auto* line = qobject_cast<QLineEdit*>(box);
  const bool secret = line && line->echoMode() != QLineEdit::Normal;
  const QString message = LengthValidator::refusalText(
      PNX_FieldName(screen, box), character, secret ? LengthValidator::Shown::Hidden : LengthValidator::Shown::Named);
  // Queued with the box as context, so the message shows once the current event is done, and not
  // at all if the box is destroyed first.
  QTimer::singleShot(0, box, [&ctx, box, message] {
    box->setProperty("pnxRefusalPending", false);
    PNX_MsgBox(ctx, message, MsgStyle::Warning, QStringLiteral("警告"));
  });
}

}  // namespace

void PNX_WarnTextRefusals(RunContext& ctx, QWidget* screen) {
  for (QLineEdit* e : screen->findChildren<QLineEdit*>()) {
    auto* v = qobject_cast<const LengthValidator*>(e->validator());
    if (!v || e->property("pnxRefusalsWarned").toBool()) continue;
    e->setProperty("pnxRefusalsWarned", true);
    QWidget* box = e;
    // An editable combo's own line edit is named through the combo, so the field lookup starts
    // from the combo.
    if (auto* c = qobject_cast<QComboBox*>(e->parentWidget()); c && c->lineEdit() == e) box = c;
    QObject::connect(e, &QLineEdit::inputRejected, e, [&ctx, screen, box, e] {
      // A box the user cannot type into only shows what the program put there.
      if (e->isReadOnly()) return;
      const auto* v = qobject_cast<const LengthValidator*>(e->validator());
      if (!v) return;
      // A key or paste the rule refuses is undone at once; a text the program sets (a stored
      // value, a chosen entry) stays as set. Only what the user put in is warned of.
      QTimer::singleShot(0, e, [&ctx, screen, box, e, refused = e->text(), character = v->refusedCharacter()] {
        if (e->text() != refused) warnLater(ctx, screen, box, character);
      });
    });
  }
  for (DateBox* d : screen->findChildren<DateBox*>()) {
    if (d->property("pnxRefusalsWarned").toBool()) continue;
    d->setProperty("pnxRefusalsWarned", true);
    QObject::connect(d, &DateBox::pasteRefused, d, [&ctx, screen, d] {
      if (d->property("pnxRefusalPending").toBool()) return;
      d->setProperty("pnxRefusalPending", true);
      QTimer::singleShot(0, d, [&ctx, screen, d] {
        d->setProperty("pnxRefusalPending", false);
        PNX_MsgBox(ctx, PNX_DateRefusal(PNX_FieldName(screen, d), d->unit() == DateBox::Month), MsgStyle::Warning,
                   QStringLiteral("警告"));
      });
    });
  }
  for (NotesBox* n : screen->findChildren<NotesBox*>()) {
    if (n->property("pnxRefusalsWarned").toBool()) continue;
    n->setProperty("pnxRefusalsWarned", true);
    QObject::connect(n, &NotesBox::inputRejected, n, [&ctx, screen, n] { warnLater(ctx, screen, n, n->refusedCharacter()); });
  }
}
