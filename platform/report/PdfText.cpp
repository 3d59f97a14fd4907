#include "platform/report/PdfText.h"

#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cctype>
#include <optional>

namespace {

// The characters the program's text means when the face draws one glyph for several code
// points: Japanese punctuation first (～ as the program folds 〜 to it for CP932), then the
// ideographs, unified block first, then extension A, then the compatibility block. The face
// decides which code points share a glyph, not Unicode's decompositions: the Japanese face
// draws ⼾ as 戸, where the decomposition says 户.
QHash<char32_t, char32_t> meantOfTheFace() {
  QHash<char32_t, char32_t> out;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
  const QRawFont font = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK JP")));
  if (!font.isValid()) return out;
  auto glyphsOf = [&](const QList<char32_t>& chars) {
    QString text;
    for (char32_t c : chars) text.append(QChar(char16_t(c)));
    return font.glyphIndexesForString(text);
  };
  QList<char32_t> meant = {0x30FB, 0xFF5E, 0x3000, 0x3008, 0x3009, 0xFF0F, 0xFF40, 0x2018, 0x2013};
  for (const auto& [first, last] : {std::pair<char32_t, char32_t>{0x4E00, 0x9FFF}, {0x3400, 0x4DBF}, {0xF900, 0xFAFF}})
    for (char32_t c = first; c <= last; ++c) meant.append(c);
  QHash<quint32, char32_t> meantOfGlyph;
  const QList<quint32> meantGlyphs = glyphsOf(meant);
  for (qsizetype i = 0; i < meantGlyphs.size(); ++i)
    if (meantGlyphs[i] != 0 && !meantOfGlyph.contains(meantGlyphs[i])) meantOfGlyph.insert(meantGlyphs[i], meant[i]);
  // Only a lower code point can stand for the glyph in the map Qt writes.
  QList<char32_t> lower;
  for (char32_t c = 0x20; c < 0xF900; ++c)
    if (c < 0xD800 || c > 0xDFFF) lower.append(c);
  const QList<quint32> lowerGlyphs = glyphsOf(lower);
  for (qsizetype i = 0; i < lowerGlyphs.size(); ++i) {
    const char32_t m = meantOfGlyph.value(lowerGlyphs[i], 0);
    if (m != 0 && lower[i] < m) out.insert(lower[i], m);
  }
  return out;
}

QByteArray hex4(uint v) {
  return QByteArray::number(v, 16).toUpper().rightJustified(4, '0');
}

// The code points of a ToUnicode value's hex digits (UTF-16BE).
std::optional<QList<char32_t>> codePoints(const QByteArray& hex) {
  if (hex.size() % 4 != 0) return std::nullopt;
  QString units;
  for (int i = 0; i < hex.size(); i += 4) {
    bool ok = false;
    const uint u = hex.mid(i, 4).toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    units.append(QChar(char16_t(u)));
  }
  QList<char32_t> out;
  for (char32_t c : units.toUcs4()) out.append(c);
  return out;
}

QByteArray utf16Hex(const QList<char32_t>& text) {
  QByteArray out;
  for (char32_t c : text) {
    const QString s = QString::fromUcs4(&c, 1);
    for (QChar u : s) out += hex4(u.unicode());
  }
  return out;
}

// A ToUnicode map as Qt writes it (bfrange and bfchar blocks) with each character replaced by
// the one meant; nothing when nothing changed or the map was not understood.
std::optional<QByteArray> mendedCMap(const QByteArray& cmap) {
  const qsizetype endMaps = cmap.indexOf("endcmap");
  qsizetype firstBlock = std::min(cmap.indexOf("beginbfrange") < 0 ? endMaps : cmap.indexOf("beginbfrange"),
                                  cmap.indexOf("beginbfchar") < 0 ? endMaps : cmap.indexOf("beginbfchar"));
  if (endMaps < 0 || firstBlock < 0) return std::nullopt;
  firstBlock = cmap.lastIndexOf('\n', firstBlock) + 1;  // the block's count stands before it

  // The tokens of the blocks: <hex>, [, ], and the keywords.
  QList<QByteArray> tokens;
  static const QRegularExpression token(QStringLiteral("<[0-9A-Fa-f]*>|\\[|\\]|[A-Za-z]+|[0-9]+"));
  const QString blocks = QString::fromLatin1(cmap.mid(firstBlock, endMaps - firstBlock));
  for (auto it = token.globalMatch(blocks); it.hasNext();) tokens.append(it.next().captured().toLatin1());

  QMap<uint, QList<char32_t>> map;  // code -> text
  auto hexValue = [](const QByteArray& t, bool* ok) { return t.mid(1, t.size() - 2).toUInt(ok, 16); };
  QByteArray mode;
  for (qsizetype i = 0; i < tokens.size();) {
    const QByteArray& t = tokens[i];
    if (t == "beginbfrange" || t == "beginbfchar") {
      mode = t;
      ++i;
      continue;
    }
    if (t == "endbfrange" || t == "endbfchar") {
      mode.clear();
      ++i;
      continue;
    }
    if (!t.startsWith('<')) {  // a block's count
      ++i;
      continue;
    }
    bool ok1 = false, ok2 = false;
    if (mode == "beginbfchar" && i + 1 < tokens.size()) {
      const uint code = hexValue(t, &ok1);
      const auto text = codePoints(tokens[i + 1].mid(1, tokens[i + 1].size() - 2));
      if (!ok1 || !text) return std::nullopt;
      map.insert(code, *text);
      i += 2;
    } else if (mode == "beginbfrange" && i + 2 < tokens.size()) {
      const uint lo = hexValue(t, &ok1), hi = hexValue(tokens[i + 1], &ok2);
      if (!ok1 || !ok2 || hi < lo) return std::nullopt;
      if (tokens[i + 2] == "[") {
        qsizetype j = i + 3;
        for (uint code = lo; code <= hi; ++code, ++j) {
          if (j >= tokens.size() || !tokens[j].startsWith('<')) return std::nullopt;
          const auto text = codePoints(tokens[j].mid(1, tokens[j].size() - 2));
          if (!text) return std::nullopt;
          map.insert(code, *text);
        }
        if (j >= tokens.size() || tokens[j] != "]") return std::nullopt;
        i = j + 1;
      } else {
        auto first = codePoints(tokens[i + 2].mid(1, tokens[i + 2].size() - 2));
        if (!first || first->isEmpty()) return std::nullopt;
        for (uint code = lo; code <= hi; ++code) {
          map.insert(code, *first);
          ++first->last();  // a range counts up its last character
        }
        i += 3;
      }
    } else {
      return std::nullopt;
    }
  }

  bool changed = false;
  for (QList<char32_t>& text : map)
    for (char32_t& c : text) {
      const char32_t meant = PNX_MeantCharacter(c);
      if (meant != c) {
        c = meant;
        changed = true;
      }
    }
  if (!changed) return std::nullopt;

  QByteArray out = cmap.left(firstBlock);
  QList<uint> codes = map.keys();
  for (qsizetype start = 0; start < codes.size(); start += 100) {
    const qsizetype n = std::min<qsizetype>(100, codes.size() - start);
    out += QByteArray::number(n) + " beginbfchar\n";
    for (qsizetype k = start; k < start + n; ++k) out += '<' + hex4(codes[k]) + "> <" + utf16Hex(map[codes[k]]) + ">\n";
    out += "endbfchar\n";
  }
  out += cmap.mid(endMaps);
  return out;
}

struct XrefEntry {
  qsizetype at;      // where the entry's ten digits stand in the file
  qsizetype offset;  // the object's offset
};

}  // namespace

char32_t PNX_MeantCharacter(char32_t c) {
  static const QHash<char32_t, char32_t> ofTheFace = meantOfTheFace();
  if (const auto it = ofTheFace.constFind(c); it != ofTheFace.cend()) return *it;
  // Without the face (no GUI here), Unicode's decomposition of a Kangxi radical.
  if (c >= 0x2F00 && c <= 0x2FDF) {
    const QList<uint> decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KC).toUcs4();
    if (decomposed.size() == 1) return decomposed.first();
  }
  return c;
}

QByteArray PNX_SearchablePdf(const QByteArray& pdf) {
  // The classic cross-reference table that Qt writes: "xref", subsections "first count" and
  // their 20-byte entries, then "trailer".
  const qsizetype startxref = pdf.lastIndexOf("startxref");
  if (startxref < 0) return pdf;
  qsizetype p = startxref + 9;
  while (p < pdf.size() && (pdf[p] == '\r' || pdf[p] == '\n' || pdf[p] == ' ')) ++p;
  qsizetype numberEnd = p;
  while (numberEnd < pdf.size() && std::isdigit(uchar(pdf[numberEnd]))) ++numberEnd;
  bool ok = false;
  const qsizetype xrefAt = pdf.mid(p, numberEnd - p).toLongLong(&ok);
  if (!ok || xrefAt <= 0 || xrefAt >= startxref || !pdf.mid(xrefAt).startsWith("xref")) return pdf;
  QMap<int, XrefEntry> entries;
  qsizetype q = xrefAt + 4;
  static const QRegularExpression subsection(QStringLiteral("^\\s*(\\d+) (\\d+)\\s*?\\r?\\n"));
  while (true) {
    const auto m = subsection.match(QString::fromLatin1(pdf.mid(q, 40)));
    if (!m.hasMatch()) break;
    const int first = m.captured(1).toInt();
    const int count = m.captured(2).toInt();
    q += m.capturedLength(0);
    for (int k = 0; k < count; ++k, q += 20) {
      if (q + 20 > pdf.size()) return pdf;
      if (pdf[q + 17] == 'n') entries.insert(first + k, {q, pdf.mid(q, 10).toLongLong()});
    }
  }
  if (!pdf.mid(q).trimmed().startsWith("trailer")) return pdf;

  // The ToUnicode objects, each rewritten whole.
  struct Change {
    qsizetype from, to;  // the object's bytes
    QByteArray bytes;
  };
  QList<Change> changes;
  QSet<int> seen;
  static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode (\\d+) 0 R"));
  for (auto it = toUnicode.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
    const int object = it.next().captured(1).toInt();
    if (seen.contains(object) || !entries.contains(object)) continue;
    seen.insert(object);
    const qsizetype at = entries[object].offset;
    const QByteArray head = QByteArray::number(object) + " 0 obj";
    if (!pdf.mid(at).startsWith(head)) return pdf;
    const qsizetype stream = pdf.indexOf("stream", at);
    const qsizetype lengthAt = pdf.indexOf("/Length ", at);
    if (stream < 0 || lengthAt < 0 || lengthAt > stream) return pdf;
    const qsizetype length = pdf.mid(lengthAt + 8, stream - lengthAt - 8).split('>').first().trimmed().toLongLong(&ok);
    if (!ok) return pdf;
    qsizetype dataAt = stream + 6;
    if (pdf.mid(dataAt, 2) == "\r\n") dataAt += 2;
    else if (pdf[dataAt] == '\n') dataAt += 1;
    const qsizetype end = pdf.indexOf("endobj", dataAt + length);
    if (end < 0) return pdf;
    const auto cmap = mendedCMap(pdf.mid(dataAt, length));
    if (!cmap) continue;
    QByteArray bytes = head + "\n<< /Length " + QByteArray::number(cmap->size()) + " >>\nstream\n" + *cmap +
                       "\nendstream\nendobj";
    changes.append({at, end + 6, bytes});
  }
  if (changes.isEmpty()) return pdf;
  std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.from < b.from; });

  QByteArray out;
  out.reserve(pdf.size() + 4096);
  qsizetype copied = 0;
  for (const Change& c : changes) {
    if (c.from < copied) return pdf;
    out += pdf.mid(copied, c.from - copied);
    out += c.bytes;
    copied = c.to;
  }
  out += pdf.mid(copied);
  auto moved = [&](qsizetype offset) {
    qsizetype shift = 0;
    for (const Change& c : changes)
      if (c.from < offset) shift += c.bytes.size() - (c.to - c.from);
    return offset + shift;
  };
  for (const XrefEntry& e : entries) {
    const QByteArray digits = QByteArray::number(moved(e.offset)).rightJustified(10, '0');
    out.replace(moved(e.at), 10, digits);
  }
  out.replace(moved(p), numberEnd - p, QByteArray::number(moved(xrefAt)));
  return out;
}
