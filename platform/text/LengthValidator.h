#pragma once

#include <QValidator>

// The rule of a one-line text box or grid cell: a line break put in (a paste, a drop) becomes
// a blank, any other control character is dropped, a character that code page 932 gives back
// as another is that other (Cp932::fold), and the text stays within its limit,
// counted the way the database or the file counts it: characters (code points) or CP932
// bytes, never UTF-16 units, so a character outside the basic plane is taken whole or not at
// all. A key typed into a full box changes nothing; a paste that does not fit is cut to what
// fits, as a box with a maximum length cuts it.
//
// Every file the program exchanges is code page 932, so a text holding a character that it
// cannot write is refused whole (the box stays as it was, and emits inputRejected); the
// character is kept for the warning that names it (refusedCharacter, refusalText).
//
//   box->setValidator(new LengthValidator(20, LengthValidator::Unit::Characters, box));
class LengthValidator : public QValidator {
  Q_OBJECT
 public:
  enum class Unit { Characters, Cp932Bytes };
  // A limit of 0 or less: one line of any length.
  LengthValidator(int limit, Unit unit, QObject* parent = nullptr);
  State validate(QString& input, int& pos) const override;

  int limit() const { return m_limit; }
  Unit unit() const { return m_unit; }
  // The character that the last refused text held and code page 932 cannot write; empty when
  // the last text was taken.
  QString refusedCharacter() const { return m_refused; }

  static int length(const QString& text, Unit unit);
  // The longest start of text within the limit; never half a character.
  static QString left(const QString& text, int limit, Unit unit);
  // The text on one line: each line break (CR LF, CR or LF) one blank. `pos`, a position in
  // the text, moves with it.
  static QString oneLine(const QString& text, int* pos = nullptr);
  // The text without control characters (C0, DEL, C1) and halves of a surrogate pair; with
  // `keepLines`, LF, CR and TAB stay (multi-line notes). `pos` moves with it.
  static QString withoutControls(const QString& text, bool keepLines, int* pos = nullptr);
  // A control character (C0, DEL, C1), or the byte-order mark that pasted text may start with
  // unseen (no character of code page 932): what no box stores and no import takes, but for
  // the line breaks and tabs of notes.
  static constexpr bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFEFF; }
  // How a refusal names the character: as it is, or not at all (a password box, whose text
  // no message or log may show).
  enum class Shown { Named, Hidden };
  // The warning for a character that code page 932 cannot write, naming the field when there
  // is one: "単位には、Shift_JISで書けない文字「😀」は使用できません。"
  static QString refusalText(const QString& field, const QString& character, Shown shown = Shown::Named);
  // The character as a message names it: a combining mark, a format character, a blank or a
  // control that would show as nothing is named by its code ("U+0308").
  static QString shownCharacter(const QString& character);

 private:
  int m_limit;
  Unit m_unit;
  mutable QString m_refused;
};
