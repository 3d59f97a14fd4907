#pragma once

#include <QValidator>

// Refuses an edit that would make a text box's text longer than its limit, counted the way the
// database or the file counts it: characters (code points) or CP932 bytes, never UTF-16
// units, so a character outside the basic plane is taken whole or not at all.
//
//   box->setValidator(new LengthValidator(20, LengthValidator::Unit::Characters, box));
class LengthValidator : public QValidator {
  Q_OBJECT
 public:
  enum class Unit { Characters, Cp932Bytes };
  LengthValidator(int limit, Unit unit, QObject* parent = nullptr);
  State validate(QString& input, int& pos) const override;

  static int length(const QString& text, Unit unit);
  // The longest start of text within the limit; never half a character.
  static QString left(const QString& text, int limit, Unit unit);

 private:
  int m_limit;
  Unit m_unit;
};
