#include "platform/text/LengthValidator.h"

#include "platform/text/Cp932.h"

LengthValidator::LengthValidator(int limit, Unit unit, QObject* parent)
    : QValidator(parent), m_limit(limit), m_unit(unit) {}

QValidator::State LengthValidator::validate(QString& input, int& pos) const {
  Q_UNUSED(pos);
  return length(input, m_unit) <= m_limit ? Acceptable : Invalid;
}

int LengthValidator::length(const QString& text, Unit unit) {
  if (unit == Unit::Cp932Bytes) return Cp932::byteWidth(text);
  int n = 0;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    ++n;
  }
  return n;
}

QString LengthValidator::left(const QString& text, int limit, Unit unit) {
  if (unit == Unit::Cp932Bytes) return Cp932::leftBytes(text, limit);
  int i = 0;
  for (int n = 0; i < text.size() && n < limit; ++n)
    i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
  return text.left(i);
}
