/*
 * Turns full-width digits and signs half-width, turns "／" into "/" and trims blanks around the
 * text, keeping the cursor, before the pattern judges it.
 */
#include "platform/text/TypedDateValidator.h"

#include "platform/text/TypedNumber.h"

TypedDateValidator::TypedDateValidator(const QRegularExpression& pattern, QObject* parent)
    : QRegularExpressionValidator(pattern, parent) {}

QValidator::State TypedDateValidator::validate(QString& input, int& pos) const {
  input = PNX_HalfWidthNumber(input).replace(u'／', u'/');
  PNX_DropBlanksAround(input, pos);
  return QRegularExpressionValidator::validate(input, pos);
}
