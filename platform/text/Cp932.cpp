#include "platform/text/Cp932.h"

#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace Cp932 {

namespace {

// Qt writes a character that CP932 cannot hold as FC FC, which is no character of the
// code page, so each non-ASCII character is encoded on its own and that pair replaced.
// Characters that other systems' input methods type where Windows types the CP932 one
// (the JIS forms of the wave dash, minus, double bar, dash and the currency signs).
char32_t foldToCp932(char32_t c) {
  switch (c) {
    case 0x301C: return 0xFF5E;  // 〜 -> ～
    case 0x2212: return 0xFF0D;  // − -> －
    case 0x2016: return 0x2225;  // ‖ -> ∥
    case 0x2014: return 0x2015;  // — -> ―
    case 0x00A2: return 0xFFE0;  // ¢
    case 0x00A3: return 0xFFE1;  // £
    case 0x00AC: return 0xFFE2;  // ¬
    default: return c;
  }
}

bool encodeChar(char32_t c, QByteArray& out) {
  // The bytes of each character are asked of the converter once a run and remembered: asking
  // it character by character took the larger part of writing a year's CSV file. An empty
  // entry is a character the code page cannot hold.
  thread_local QHash<char32_t, QByteArray> known;
  auto it = known.constFind(c);
  if (it == known.cend()) {
    QStringEncoder encoder("CP932");
    const char32_t folded = foldToCp932(c);
    QByteArray bytes = encoder.encode(QString::fromUcs4(&folded, 1));
    if (encoder.hasError() || bytes == QByteArrayLiteral("\xFC\xFC")) bytes.clear();
    it = known.insert(c, bytes);
  }
  if (it->isEmpty()) {
    out.append(kSubstitute);
    return false;
  }
  out.append(*it);
  return true;
}

template <typename F>
void forEachCodePoint(const QString& text, F f) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text.at(i);
    if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      f(QChar::surrogateToUcs4(ch, text.at(i + 1)), i, 2);
      ++i;
    } else {
      f(char32_t(ch.unicode()), i, 1);
    }
  }
}

}  // namespace

int byteWidth(const QString& text) {
  int width = 0;
  forEachCodePoint(text, [&](char32_t c, qsizetype, int) { width += charWidth(c); });
  return width;
}

QString leftBytes(const QString& text, int maxBytes) {
  int width = 0;
  qsizetype end = 0;
  for (qsizetype i = 0; i < text.size();) {
    const QChar ch = text.at(i);
    const bool pair = ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    const char32_t c = pair ? QChar::surrogateToUcs4(ch, text.at(i + 1)) : ch.unicode();
    const int w = charWidth(c);
    if (width + w > maxBytes) break;
    width += w;
    i += pair ? 2 : 1;
    end = i;
  }
  return text.left(end);
}

QStringList cutBytes(const QString& text, int width) {
  QStringList pieces;
  QString rest = text;
  while (!rest.isEmpty()) {
    QString piece = leftBytes(rest, width);
    if (piece.isEmpty()) piece = rest.left(rest.at(0).isHighSurrogate() && rest.size() > 1 ? 2 : 1);
    pieces.append(piece);
    rest = rest.mid(piece.size());
  }
  return pieces;
}

QByteArray encode(const QString& text) {
  QByteArray out;
  out.reserve(text.size() * 2);
  forEachCodePoint(text, [&](char32_t c, qsizetype, int) {
    if (c < 0x80)
      out.append(char(c));
    else
      encodeChar(c, out);
  });
  return out;
}

bool canEncode(const QString& text) {
  QByteArray scratch;
  bool ok = true;
  forEachCodePoint(text, [&](char32_t c, qsizetype, int) {
    if (c >= 0x80 && !encodeChar(c, scratch)) ok = false;
  });
  return ok;
}

QString firstUnencodable(const QString& text) {
  QByteArray scratch;
  QString found;
  forEachCodePoint(text, [&](char32_t c, qsizetype at, int units) {
    if (found.isEmpty() && c >= 0x80 && !encodeChar(c, scratch)) found = text.mid(at, units);
  });
  return found;
}

QString decode(const QByteArray& bytes) {
  QStringDecoder decoder("CP932");
  return decoder.decode(bytes);
}

QString fold(const QString& text) {
  // What the converter gives back for each character, asked once a run and remembered (a
  // character the code page cannot hold stays itself; refusing it is the callers' rule).
  thread_local QHash<char32_t, char32_t> back;
  QString out;
  qsizetype done = 0;
  forEachCodePoint(text, [&](char32_t c, qsizetype at, int units) {
    if (c < 0x80) return;
    auto it = back.constFind(c);
    if (it == back.cend()) {
      QByteArray bytes;
      char32_t given = c;
      if (encodeChar(c, bytes)) {
        const QList<uint> decoded = decode(bytes).toUcs4();
        if (decoded.size() == 1) given = decoded.first();
      }
      it = back.insert(c, given);
    }
    if (*it == c) return;
    out += QStringView(text).sliced(done, at - done);
    out += QString::fromUcs4(&*it, 1);
    done = at + units;
  });
  if (done == 0) return text;
  out += QStringView(text).sliced(done);
  return out;
}

}  // namespace Cp932
