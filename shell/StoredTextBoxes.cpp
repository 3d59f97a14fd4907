#include "shell/StoredTextBoxes.h"

#include <QComboBox>
#include <QLineEdit>

#include "core/StoredDate.h"
#include "platform/text/Cp932.h"
#include "platform/text/LengthValidator.h"
#include "shell/TextRule.h"

namespace {

// What of a stored text a box can hold: a character code page 932 cannot write is left out, as
// the rule would refuse the whole text, and no one typed it here.
QString withoutUnwritable(const QString& stored) {
  if (Cp932::canEncode(stored)) return stored;
  QString kept;
  for (qsizetype i = 0; i < stored.size();) {
    const qsizetype n = stored.at(i).isHighSurrogate() && i + 1 < stored.size() && stored.at(i + 1).isLowSurrogate() ? 2 : 1;
    if (const QString c = stored.mid(i, n); Cp932::canEncode(c)) kept += c;
    i += n;
  }
  return kept;
}

}  // namespace

StoredTextBoxes::StoredTextBoxes(QWidget* screen, UnshownValues& unshown) : m_screen(screen), m_unshown(unshown) {
  for (QLineEdit* e : screen->findChildren<QLineEdit*>()) {
    const auto* v = qobject_cast<const LengthValidator*>(e->validator());
    if (!v) continue;
    m_held.append({e, v, e->maxLength()});
    // Without its rule and its own maximum, the box holds the stored text whole.
    e->setValidator(nullptr);
    e->setMaxLength(32767);
  }
}

StoredTextBoxes::~StoredTextBoxes() {
  for (const Held& h : m_held) {
    if (!h.box) continue;
    const QString stored = h.box->text();
    h.box->setMaxLength(h.maxLength);
    h.box->setValidator(h.validator);
    // A box checks a text only when it changes: the same text again would stay unchecked.
    h.box->clear();
    h.box->setText(withoutUnwritable(stored));
    const QString shown = h.box->text();
    // A password box never stands in a message.
    if (shown == stored || h.box->isReadOnly() || h.box->echoMode() != QLineEdit::Normal || !m_screen) continue;
    QWidget* field = h.box;
    if (auto* c = qobject_cast<QComboBox*>(h.box->parentWidget()); c && c->lineEdit() == h.box) field = c;
    m_unshown.add(PNX_FieldName(m_screen, field), stored, shown);
  }
}
