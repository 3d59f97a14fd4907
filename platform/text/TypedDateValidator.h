#pragma once

#include <QRegularExpressionValidator>

// The validator of every box and cell a date or a month is typed or pasted into: full-width
// digits, "／" and "－" turn half-width and blanks around are dropped (a date pasted from a mail
// or a sheet often carries them), and what is left must match `pattern`, the digits and
// separators of the box's own form. The date itself is then read by PNX_TypedDate or
// PNX_TypedMonth (platform/text/TypedDate.h).
class TypedDateValidator : public QRegularExpressionValidator {
  Q_OBJECT
 public:
  TypedDateValidator(const QRegularExpression& pattern, QObject* parent = nullptr);
  State validate(QString& input, int& pos) const override;
};
