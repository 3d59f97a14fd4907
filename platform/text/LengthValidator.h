#pragma once

#include <QValidator>

// The rule of a one-line text box or grid cell: a line break put in (a paste, a drop) becomes
// a blank, and the text stays within its limit, counted the way the database or the file
// counts it: characters (code points) or CP932 bytes, never UTF-16 units, so a character
// outside the basic plane is taken whole or not at all. A key typed into a full box changes
// nothing; a paste that does not fit is cut to what fits, as a box with a maximum length cuts it.
//
//   box->setValidator(new LengthValidator(20, LengthValidator::Unit::Characters, box));
class LengthValidator : public QValidator {
  Q_OBJECT
 public:
  enum class Unit { Characters, Cp932Bytes };
  // A limit of 0 or less: one line of any length.
  LengthValidator(int limit, Unit unit, QObject* parent = nullptr);
  State validate(QString& input, int& pos) const override;

  static int length(const QString& text, Unit unit);
  // The longest start of text within the limit; never half a character.
  static QString left(const QString& text, int limit, Unit unit);
  // The text on one line: each line break (CR LF, CR or LF) one blank. `pos`, a position in
  // the text, moves with it.
  static QString oneLine(const QString& text, int* pos = nullptr);

 private:
  int m_limit;
  Unit m_unit;
};
