/*
 * Implements a QValidator that cleans each edit and bounds its length. validate passes the input
 * through oneLine, withoutControls and Cp932::fold, moving the caret with it. It then refuses a
 * text holding a character code page 932 cannot write, keeping that character for refusalText, and
 * cuts what was just put in to fit the limit. length and left count in code points or CP932 bytes
 * alike. shownCharacter names an invisible character by its code.
 */
#include "platform/text/LengthValidator.h"

#include "platform/text/Cp932.h"

LengthValidator::LengthValidator(int limit, Unit unit, QObject* parent)
    : QValidator(parent), m_limit(limit), m_unit(unit) {}

QValidator::State LengthValidator::validate(QString& input, int& pos) const {
  // Folding keeps every position: the characters it replaces and their replacements are all
  // in the basic plane.
  input = Cp932::fold(withoutControls(oneLine(input, &pos), false, &pos));
  // Set on every call: it is empty whenever the text has no such character, even if the text is
  // then refused as too long.
  m_refused = Cp932::firstUnencodable(input);
  if (!m_refused.isEmpty()) return Invalid;
  if (m_limit <= 0 || length(input, m_unit) <= m_limit) return Acceptable;
  // The box puts the caret after what was just put in: of that, only the start that fits
  // stays. A text too long without it (not the user's) is refused as before.
  const QString after = input.mid(pos);
  const int room = m_limit - length(after, m_unit);
  // The text after the caret alone is over the limit, so no cut of what was put in can make it
  // fit.
  if (room < 0) return Invalid;
  const QString before = left(input.left(pos), room, m_unit);
  input = before + after;
  pos = int(before.size());
  return Acceptable;
}

int LengthValidator::length(const QString& text, Unit unit) {
  if (unit == Unit::Cp932Bytes) return Cp932::byteWidth(text);
  int n = 0;
  for (int i = 0; i < text.size(); ++i) {
    // A complete surrogate pair counts once; a lone half counts as one character.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    ++n;
  }
  return n;
}

QString LengthValidator::left(const QString& text, int limit, Unit unit) {
  if (unit == Unit::Cp932Bytes) return Cp932::leftBytes(text, limit);
  int i = 0;
  // Steps over a whole pair at once, so the cut never falls between its halves.
  for (int n = 0; i < text.size() && n < limit; ++n)
    i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
  return text.left(i);
}

QString LengthValidator::oneLine(const QString& text, int* pos) {
  if (!text.contains(u'\r') && !text.contains(u'\n')) return text;
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
      // CR LF becomes a single blank, one unit shorter, so a caret past the LF moves back by one.
      if (pos && *pos > i + 1) --*pos;
      ++i;
      out += u' ';
    } else {
      out += (c == u'\r' || c == u'\n') ? QChar(u' ') : c;
    }
  }
  return out;
}

QString LengthValidator::withoutControls(const QString& text, bool keepLines, int* pos) {
  const auto dropped = [keepLines](const QString& t, qsizetype i) {
    const char16_t c = t.at(i).unicode();
    // A surrogate half without its partner is dropped; both halves of a complete pair stay.
    if (QChar::isHighSurrogate(c)) return !(i + 1 < t.size() && t.at(i + 1).isLowSurrogate());
    if (QChar::isLowSurrogate(c)) return !(i > 0 && t.at(i - 1).isHighSurrogate());
    if (keepLines && (c == u'\n' || c == u'\r' || c == u'\t')) return false;
    return isControl(c);
  };
  qsizetype i = 0;
  while (i < text.size() && !dropped(text, i)) ++i;
  // Nothing to drop: the text is returned as it came.
  if (i == text.size()) return text;
  QString out = text.left(i);
  // The caret is compared with positions in the original text, while *pos itself is lowered once
  // for each character dropped before it.
  const int caret = pos ? *pos : 0;
  for (; i < text.size(); ++i) {
    if (!dropped(text, i))
      out += text.at(i);
    else if (pos && i < caret)
      --*pos;
  }
  return out;
}

QString LengthValidator::shownCharacter(const QString& character) {
  const QList<uint> points = character.toUcs4();
  // Not a single code point: shown as given.
  if (points.size() != 1) return character;
  // A mark, a format character or a blank shows as nothing (or on the bracket): its code does.
  switch (QChar::category(char32_t(points.front()))) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
      // U+ then the code in upper-case hex, at least four digits: 0x308 gives "U+0308".
      return QStringLiteral("U+") + QString::number(points.front(), 16).toUpper().rightJustified(4, u'0');
    default:
      return character;
  }
}

QString LengthValidator::refusalText(const QString& field, const QString& character, Shown shown) {
  const QString what = shown == Shown::Hidden
                           ? QStringLiteral("Shift_JISで書けない文字は使用できません。")
                           : QStringLiteral("Shift_JISで書けない文字「%1」は使用できません。").arg(shownCharacter(character));
  // With a field name, the field and には lead the sentence.
  return field.isEmpty() ? what : field + QStringLiteral("には、") + what;
}
