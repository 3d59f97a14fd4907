#pragma once

#include <QPlainTextEdit>
#include <QString>

class QWidget;
class RunContext;

// What a user types or pastes into a text box is held to what the stored column and code
// page 932 (every file the program exchanges) can keep: the one-line boxes by their
// LengthValidator (platform/text), the multi-line notes by NotesBox, the grid cells by their
// column's format (platform/grid). A character code page 932 cannot write is refused where it
// is typed; PNX_WarnTextRefusals says so, naming the field and the character.

// Multi-line notes: line breaks stay, each counting two characters (stored as CR LF); any
// other control character but TAB is dropped; a key into a full box changes nothing and a
// paste or an input method's text is cut to what fits, never half a character; a text holding
// a character that code page 932 cannot write is refused whole (inputRejected). What the
// program sets (setPlainText) is taken as it is.
class NotesBox : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit NotesBox(QWidget* parent = nullptr);
  // Characters as stored; 0 for no limit.
  void setLimit(int limit) { m_limit = limit; }
  int limit() const { return m_limit; }
  QString refusedCharacter() const { return m_refused; }
  // The stored length of a box text: characters, a line break two.
  static int storedLength(const QString& text);

 signals:
  void inputRejected();

 protected:
  void insertFromMimeData(const QMimeData* source) override;
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;

 private:
  // What of `text` goes in at the cursor: cleaned and cut to the room left; empty (with
  // m_refused set) when it holds a character code page 932 cannot write.
  QString admitted(const QString& text);
  int m_limit = 0;
  QString m_refused;
};

// Shows the warning, through the presenter, for each text that a box of the screen refused
// for a character code page 932 cannot write, naming the field (the box's buddy label, or its
// "field" property) and the character. The warning comes after the key or paste is done; a
// text the program itself sets is never warned of (an editor names a stored value). Call
// once the screen's boxes are made; boxes made later (grid editors) tell their grid instead.
// A paste a date box refuses (DateBox::pasteRefused) is said likewise, as a date cell says it:
// "受注年月には正しい年月を入力してください。"
void PNX_WarnTextRefusals(RunContext& ctx, QWidget* screen);

// The field a box of the screen stands for, as its messages name it: its "field" property,
// else the caption of its buddy label (or of the label named as its pair: lblCSName for
// txtCSName, lblJCYM for dtpJCYM), without "&" and a closing colon; empty when there is none.
QString PNX_FieldName(QWidget* screen, QWidget* box);
