#include "platform/text/TypedDateValidator.h"

#include "platform/text/TypedNumber.h"

TypedDateValidator::TypedDateValidator(const QRegularExpression& pattern, QObject* parent)
    : QRegularExpressionValidator(pattern, parent) {}

QValidator::State TypedDateValidator::validate(QString& input, int& pos) const {
  input = PNX_HalfWidthNumber(input).replace(u'／', u'/');
  qsizetype first = 0;
  while (first < input.size() && input.at(first).isSpace()) ++first;
  qsizetype end = input.size();
  while (end > first && input.at(end - 1).isSpace()) --end;
  input = input.mid(first, end - first);
  pos = int(qBound(qsizetype(0), pos - first, input.size()));
  return QRegularExpressionValidator::validate(input, pos);
}
