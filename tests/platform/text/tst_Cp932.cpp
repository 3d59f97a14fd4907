/*
 * Tests the Cp932 text helpers: how many bytes a text takes in code page 932, byte-bounded
 * prefixes and pieces, encoding with a '?' for each character the code page cannot hold, decoding,
 * and the fold that maps the JIS forms other systems type onto the forms the code page reads back.
 * Each data slot feeds rows to one checking slot. Two loops check the fold over whole ranges:
 * against the encode/decode round trip for every character of the basic plane, and against what
 * every two-byte code decodes to.
 */
#include <QTest>

#include "platform/text/Cp932.h"

class tst_Cp932 : public QObject {
  Q_OBJECT
 private slots:
  void byteWidth_data();
  void byteWidth();
  void leftBytes_data();
  void leftBytes();
  void cutBytes_data();
  void cutBytes();
  void encodeSubstitutesWhatTheCodePageCannotHold_data();
  void encodeSubstitutesWhatTheCodePageCannotHold();
  void encodedLengthMatchesWidth();
  void decodeRoundTrips();
  void fold_data();
  void fold();
  void foldIsTheCodecsRoundTrip();
  void decodedTextIsFolded();
};

// ASCII and half-width kana count one byte each, kanji, kana and full-width forms two: "A営ｱ" is 1
// + 2 + 1 = 4. For "a" followed by an emoji, the 'a' takes 1 and the surrogate pair is one
// two-byte character, so the total is 3.
void tst_Cp932::byteWidth_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("width");
  QTest::newRow("empty") << "" << 0;
  QTest::newRow("ascii with CR LF") << "ab\r\ncd" << 6;
  QTest::newRow("half-width kana") << "ｱｲｳﾞ" << 4;
  QTest::newRow("kanji and kana") << "営業あア" << 8;
  QTest::newRow("full-width digits") << "１２" << 4;
  QTest::newRow("mixed") << "A営ｱ" << 4;
  QTest::newRow("outside the plane counts once") << QString::fromUtf8("a\xF0\x9F\x98\x80") << 3;
}

void tst_Cp932::byteWidth() {
  QFETCH(QString, text);
  QFETCH(int, width);
  QCOMPARE(Cp932::byteWidth(text), width);
}

// The prefix never ends inside a two-byte character. "あいう" at 3 bytes gives "あ", because "い" would
// need bytes 3 and 4. "aあbい" at 4 gives a (1) + あ (2) + b (1) = 4.
void tst_Cp932::leftBytes_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<int>("bytes");
  QTest::addColumn<QString>("out");
  QTest::newRow("ascii") << "abcdef" << 4 << "abcd";
  QTest::newRow("half-kana") << "ｱｲｳ" << 2 << "ｱｲ";
  QTest::newRow("no-split") << "あいう" << 3 << "あ";
  QTest::newRow("exact") << "あいう" << 4 << "あい";
  QTest::newRow("mixed") << "aあbい" << 4 << "aあb";
  QTest::newRow("zero") << "abc" << 0 << "";
  QTest::newRow("longer than text") << "aあ" << 10 << "aあ";
  // After 'a' uses 1 of the 2 bytes, the pair would overrun the limit, so it is dropped whole
  // rather than split.
  QTest::newRow("surrogate pair kept whole") << QString::fromUtf8("a\xF0\x9F\x98\x80") << 2 << "a";
}

void tst_Cp932::leftBytes() {
  QFETCH(QString, in);
  QFETCH(int, bytes);
  QFETCH(QString, out);
  QCOMPARE(Cp932::leftBytes(in, bytes), out);
}

// Pieces hold at most width bytes each. For "abあい" at 3, "ab" is 2 bytes; adding "あ" would make 4,
// so a new piece starts, and the same happens for "い". Empty text gives no pieces, not one empty
// piece. A character wider than the width still forms a piece of its own, so the cut moves on.
void tst_Cp932::cutBytes_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<int>("width");
  QTest::addColumn<QStringList>("pieces");
  QTest::newRow("empty") << "" << 46 << QStringList();
  QTest::newRow("character across the cut") << "abあい" << 3 << QStringList{"ab", "あ", "い"};
  QTest::newRow("kana half-width") << "ｱｲｳｴ" << 3 << QStringList{"ｱｲｳ", "ｴ"};
  QTest::newRow("width 1 with kanji moves on") << "あい" << 1 << QStringList{"あ", "い"};
}

void tst_Cp932::cutBytes() {
  QFETCH(QString, in);
  QFETCH(int, width);
  QFETCH(QStringList, pieces);
  QCOMPARE(Cp932::cutBytes(in, width), pieces);
}

// Each character the code page cannot hold, a surrogate pair included, becomes one '?'. A lone
// surrogate does too.
void tst_Cp932::encodeSubstitutesWhatTheCodePageCannotHold_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("ascii") << "AZ,\r\n" << QByteArray("AZ,\r\n");
  QTest::newRow("kanji") << "営業" << QByteArray("\x89\x63\x8B\xC6");
  QTest::newRow("half-width kana") << "ｱ" << QByteArray("\xB1");
  QTest::newRow("NEC special") << "①" << QByteArray("\x87\x40");
  // The '?' for the emoji must follow, as written, a two-byte code whose second byte is 0xFC.
  QTest::newRow("after a trail byte FC") << QString::fromUtf8("\xE2\x97\xAF\xF0\x9F\x98\x80")
                                         << QByteArray("\x81\xFC?");
  QTest::newRow("emoji") << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << QByteArray("a?b");
  QTest::newRow("hangul") << QString::fromUtf8("\xED\x95\x9C") << QByteArray("?");
  QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray("?");
  QTest::newRow("JIS wave dash and minus") << QString::fromUtf8("\xE3\x80\x9C\xE2\x88\x92") << QByteArray("\x81\x60\x81\x7C");
}

void tst_Cp932::encodeSubstitutesWhatTheCodePageCannotHold() {
  QFETCH(QString, text);
  QFETCH(QByteArray, bytes);
  QCOMPARE(Cp932::encode(text), bytes);
  // This holds because no row's text contains a literal '?': any '?' in the bytes is a substitute.
  QCOMPARE(Cp932::canEncode(text), !bytes.contains('?'));
}

void tst_Cp932::encodedLengthMatchesWidth() {
  // Every character the code page holds takes as many bytes as its width says.
  const QString text = QStringLiteral("営業日報 ｱｲｳ ABC １２３ ①② ～ ー－ 髙﨑 〜−");
  QVERIFY(Cp932::canEncode(text));
  // Ties byteWidth to the real encoder, so a width rule that drifts from the code page fails here.
  QCOMPARE(Cp932::encode(text).size(), Cp932::byteWidth(text));
}

void tst_Cp932::decodeRoundTrips() {
  const QString text = QStringLiteral("顧客名,ｶﾅ,\"営業\"\r\n");
  // A CSV-like line with quotes and a CR LF must come back unchanged.
  QCOMPARE(Cp932::decode(Cp932::encode(text)), text);
}

void tst_Cp932::fold_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("folded");
  // The characters other systems type where Windows has its own, as the files give them back.
  QTest::newRow("wave dash") << QStringLiteral("10〜20") << QStringLiteral("10～20");
  QTest::newRow("minus") << QStringLiteral("−5") << QStringLiteral("－5");
  QTest::newRow("double bar") << QStringLiteral("‖") << QStringLiteral("∥");
  QTest::newRow("em dash") << QStringLiteral("—") << QStringLiteral("―");
  QTest::newRow("cent") << QStringLiteral("¢") << QStringLiteral("￠");
  QTest::newRow("pound") << QStringLiteral("£") << QStringLiteral("￡");
  QTest::newRow("not sign") << QStringLiteral("¬") << QStringLiteral("￢");
  QTest::newRow("all in one text") << QStringLiteral("a〜b−c‖d—e¢f£g¬h") << QStringLiteral("a～b－c∥d―e￠f￡g￢h");
  QTest::newRow("the Windows forms stay") << QStringLiteral("～－∥―￠￡￢") << QStringLiteral("～－∥―￠￡￢");
  QTest::newRow("plain text stays") << QStringLiteral("営業日報 ｱｲｳ ABC①髙") << QStringLiteral("営業日報 ｱｲｳ ABC①髙");
  // Refusing them is the boxes' rule; the fold leaves them.
  QTest::newRow("characters the code page cannot hold stay") << QStringLiteral("😀가¥") << QStringLiteral("😀가¥");
  // A null string folds to itself.
  QTest::newRow("empty") << QString() << QString();
}

// Three checks per row: the expected result, that folding is idempotent, and that text and its
// fold encode to the same bytes, so folding never changes what is written.
void tst_Cp932::fold() {
  QFETCH(QString, text);
  QFETCH(QString, folded);
  QCOMPARE(Cp932::fold(text), folded);
  QCOMPARE(Cp932::fold(folded), folded);
  QCOMPARE(Cp932::encode(text), Cp932::encode(folded));
}

// Every character of the basic plane that the code page writes: the fold gives what the
// program's own converter reads back from the bytes it writes, in the same number of units.
void tst_Cp932::foldIsTheCodecsRoundTrip() {
  int folded = 0;
  for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
    // Surrogate code units are skipped, since a lone one is not a character.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const QString one = QChar(char16_t(c));
    // A character the code page cannot hold is expected to fold to itself, so here `back` is the
    // character unchanged.
    const QString back = Cp932::canEncode(one) ? Cp932::decode(Cp932::encode(one)) : one;
    if (Cp932::fold(one) != back)
      QFAIL(qPrintable(QStringLiteral("U+%1: %2, read back %3").arg(uint(c), 4, 16, QLatin1Char('0')).arg(Cp932::fold(one), back)));
    // Every round-tripped character stays one UTF-16 unit, so folding never changes a string's
    // length.
    QCOMPARE(back.size(), 1);
    if (back != one) ++folded;
  }
  // The seven JIS forms and one private-use code that the converter writes as No.
  QCOMPARE(folded, 8);
}

// What the CSV reader decodes from a file is already what the fold gives: every code of the
// code page reads as a character the fold leaves.
void tst_Cp932::decodedTextIsFolded() {
  // Counts the two-byte codes that decode without a replacement character.
  int codes = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead)
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const QString text = Cp932::decode(QByteArray{char(lead), char(trail)});
      // A pair whose decoding holds a replacement character is not a code of the page and is
      // skipped.
      if (text.contains(QChar::ReplacementCharacter)) continue;
      ++codes;
      QCOMPARE(Cp932::fold(text), text);
    }
  // Guards against a decoder that refuses nearly everything, which would let the loop above pass
  // with nothing checked.
  QVERIFY(codes > 10000);
  // Single bytes 0xA1 to 0xDF, decoded on their own, must also be left unchanged by the fold.
  for (int b = 0xA1; b <= 0xDF; ++b) QCOMPARE(Cp932::fold(Cp932::decode(QByteArray(1, char(b)))), Cp932::decode(QByteArray(1, char(b))));
}

// Runs with a QCoreApplication only; nothing here needs a GUI.
QTEST_GUILESS_MAIN(tst_Cp932)
#include "tst_Cp932.moc"
