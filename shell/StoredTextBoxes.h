#pragma once

#include <QList>
#include <QPointer>

class QLineEdit;
class QValidator;
class QWidget;
class UnshownValues;

// Shows a record's stored texts in the one-line boxes of an editor without changing any of
// them without a word. While it lives, each one-line box of the screen (one with a
// LengthValidator) takes what the editor's load sets as it stands; when it goes, each box holds
// what its rule makes of that (a line break a blank, a tab dropped, a character code page 932
// gives back as another as that one, one it cannot write left out, the box's length) with no
// refusal of its own filling, and a text that came out otherwise is
// added to `unshown` under the box's field, for PNX_WarnUnshownValues to say once:
//
//   { StoredTextBoxes stored(this, m_unshown); txtCSName->setText(r->name); ... }
//   PNX_WarnUnshownValues(m_ctx, m_unshown);
//
// A read-only box only shows what the program put there, and a password box is never named
// with its text: both are left out.
class StoredTextBoxes {
 public:
  StoredTextBoxes(QWidget* screen, UnshownValues& unshown);
  ~StoredTextBoxes();
  StoredTextBoxes(const StoredTextBoxes&) = delete;
  StoredTextBoxes& operator=(const StoredTextBoxes&) = delete;

 private:
  struct Held {
    QPointer<QLineEdit> box;
    QPointer<const QValidator> validator;
    int maxLength;
  };
  QPointer<QWidget> m_screen;
  UnshownValues& m_unshown;
  QList<Held> m_held;
};
