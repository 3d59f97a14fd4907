/*
 * Checks the text helpers: doubling of single quotes, trimming and blank tests that treat
 * different characters as blank, reading and writing numbered items of a delimited string, and
 * wrapping text into lines by display width. Each helper is table-driven, one row per case, with
 * the expected lines built from repeated characters so that widths can be counted.
 */
#include <QTest>

#include "core/TextUtil.h"

class tst_TextUtil : public QObject {
  Q_OBJECT
 private slots:
  void replaceQuote_data();
  void replaceQuote();
  void blankTrims_data();
  void blankTrims();
  void isBlank_data();
  void isBlank();
  void getDelimitedItems_data();
  void getDelimitedItems();
  void setDelimitedItem_data();
  void setDelimitedItem();
  void wrap_data();
  void wrap();
  void wrapWidths();
};

void tst_TextUtil::replaceQuote_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("out");
  // Each single quote is doubled, so two in a row become four; no other character is touched.
  QTest::newRow("two quotes") << "O'Neil's" << "O''Neil''s";
  QTest::newRow("empty") << "" << "";
  QTest::newRow("only quotes") << "''" << "''''";
  // Percent, underscore, backslash and double quote pass through unchanged.
  QTest::newRow("nothing else escaped") << "%_\\\"" << "%_\\\"";
}

void tst_TextUtil::replaceQuote() {
  QFETCH(QString, in);
  QFETCH(QString, out);
  QCOMPARE(PNX_ReplaceQuote(in), out);
}

void tst_TextUtil::blankTrims_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("right");
  QTest::addColumn<QString>("both");
  QTest::newRow("blanks both sides") << "  営業部  " << "  営業部" << "営業部";
  QTest::newRow("inner blank kept") << " 第一 営業 " << " 第一 営業" << "第一 営業";
  QTest::newRow("blanks only") << "   " << "" << "";
  QTest::newRow("empty") << "" << "" << "";
  // Only the half-width space is trimmed: the ideographic space U+3000 at either end stays, and
  // only the half-width blank after it goes.
  QTest::newRow("full-width blank kept") << "\u3000営業\u3000 " << "\u3000営業\u3000" << "\u3000営業\u3000";
  // Tabs and line breaks are not trimmed either.
  QTest::newRow("line break and tab kept") << "\t営業\r\n" << "\t営業\r\n" << "\t営業\r\n";
}

void tst_TextUtil::blankTrims() {
  QFETCH(QString, in);
  QFETCH(QString, right);
  QFETCH(QString, both);
  QCOMPARE(PNX_RTrim(in), right);
  QCOMPARE(PNX_Trim(in), both);
}

void tst_TextUtil::isBlank_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<bool>("blank");
  QTest::newRow("empty") << "" << true;
  QTest::newRow("half-width blanks") << "   " << true;
  // PNX_IsBlank counts more as blank than the trims do: full-width spaces, tabs and line breaks
  // all count, while a full-width digit or a middle dot does not.
  QTest::newRow("full-width blanks") << "\u3000\u3000" << true;
  QTest::newRow("both widths") << " \u3000 " << true;
  QTest::newRow("tab and line break") << "\t\r\n" << true;
  QTest::newRow("a name") << "営業部" << false;
  QTest::newRow("a name in full-width blanks") << "\u3000営業\u3000" << false;
  QTest::newRow("a full-width digit") << "\u3000１" << false;
  QTest::newRow("a middle dot") << "\u30FB" << false;
}

void tst_TextUtil::isBlank() {
  QFETCH(QString, in);
  QFETCH(bool, blank);
  QCOMPARE(PNX_IsBlank(in), blank);
}

void tst_TextUtil::getDelimitedItems_data() {
  QTest::addColumn<QString>("s");
  QTest::addColumn<QString>("delim");
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  QTest::addColumn<QString>("out");
  // Items count from 1, and a to of -1 means the from item alone.
  QTest::newRow("item 2") << "a^b^c" << "^" << 2 << -1 << "b";
  QTest::newRow("2 to -1") << "a^b^c" << "^" << 2 << -1 << "b";
  // A to past the last item stops at the end, so items 2 to 9 of a^b^c give b^c.
  QTest::newRow("2 to 9") << "a^b^c" << "^" << 2 << 9 << "b^c";
  // A from beyond the last item, or after to, gives an empty string.
  QTest::newRow("beyond the end") << "a^b^c" << "^" << 4 << -1 << "";
  QTest::newRow("from after to") << "a^b^c" << "^" << 3 << 2 << "";
  QTest::newRow("empty text") << "" << "^" << 1 << -1 << "";
  // Empty items count as items and keep their delimiters.
  QTest::newRow("empty items kept") << "a,,c" << "," << 1 << 3 << "a,,c";
  QTest::newRow("comma") << "1,2,3" << "," << 3 << 3 << "3";
}

void tst_TextUtil::getDelimitedItems() {
  QFETCH(QString, s);
  QFETCH(QString, delim);
  QFETCH(int, from);
  QFETCH(int, to);
  QFETCH(QString, out);
  QCOMPARE(PNX_GetDelimitedItems(s, delim, from, to), out);
}

void tst_TextUtil::setDelimitedItem_data() {
  QTest::addColumn<QString>("s");
  QTest::addColumn<QString>("value");
  QTest::addColumn<int>("n");
  QTest::addColumn<QString>("out");
  // Writing past the end adds empty items until the nth exists: setting item 4 of a^b gives
  // a^b^^x.
  QTest::newRow("beyond the end") << "a^b" << "x" << 4 << "a^b^^x";
  QTest::newRow("empty text") << "" << "x" << 2 << "^x";
  QTest::newRow("replace") << "a^b^c" << "x" << 2 << "a^x^c";
  // An empty text is one empty item, so setting item 1 gives x, while item 2 first needs one
  // delimiter.
  QTest::newRow("first of empty") << "" << "x" << 1 << "x";
  QTest::newRow("clear an item") << "a^b" << "" << 1 << "^b";
}

void tst_TextUtil::setDelimitedItem() {
  QFETCH(QString, s);
  QFETCH(QString, value);
  QFETCH(int, n);
  QFETCH(QString, out);
  PNX_SetDelimitedItem(s, value, QStringLiteral("^"), n);
  QCOMPARE(s, out);
}

void tst_TextUtil::wrap_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("width");
  QTest::addColumn<QStringList>("lines");
  const QString a46(46, u'a');
  // A double-byte character counts as width 2 and an ASCII one as 1, so 23 of these fill a width
  // of 46 exactly.
  const QString k22 = QString(22, QChar(0x55B6));  // 営 x 22
  const QString k23 = QString(23, QChar(0x55B6));
  QTest::newRow("46 ascii in one line") << a46 << 46 << QStringList{a46};
  QTest::newRow("47 ascii") << a46 + u'b' << 46 << QStringList{a46, "b"};
  QTest::newRow("23 double-byte") << k23 << 46 << QStringList{k23};
  // 22 wide characters and x take 45; the next wide one would make 47, so it starts the next line
  // instead of being split.
  QTest::newRow("double-byte across the cut")
      << k22 + u'x' + QChar(0x696D) << 46 << QStringList{k22 + u'x', QString(QChar(0x696D))};
  QTest::newRow("30 ascii") << QString(30, u'z') << 46 << QStringList{QString(30, u'z')};
  // Empty text yields one empty line, never an empty list.
  QTest::newRow("empty gives one empty line") << "" << 46 << QStringList{""};
  QTest::newRow("line breaks split") << "ab\r\ncd" << 46 << QStringList{"ab", "cd"};
  // Half-width kana U+FF71 counts as width 1, like ASCII.
  QTest::newRow("half-width kana count one") << QString(92, QChar(0xFF71)) + "x" << 92
                                             << QStringList{QString(92, QChar(0xFF71)), "x"};
  QTest::newRow("92 wide: 45 kanji, ascii, kanji")
      << QString(45, QChar(0x55B6)) + "ab" + QChar(0x696D) << 92
      << QStringList{QString(45, QChar(0x55B6)) + "ab", QString(QChar(0x696D))};
  // a plus 45 wide characters is 91; the 46th would reach 93, so it moves to the second line.
  QTest::newRow("92 wide: kanji across the cut")
      << "a" + QString(46, QChar(0x55B6)) << 92
      << QStringList{"a" + QString(45, QChar(0x55B6)), QString(QChar(0x55B6))};
  // CR and LF each count as one, so a width-4 cut can fall between them, leaving CR on the first
  // line and LF at the start of the second.
  QTest::newRow("cut between CR and LF") << "abc\r\nd" << 4 << QStringList{"abc\r", "\nd"};
}

void tst_TextUtil::wrap() {
  QFETCH(QString, text);
  QFETCH(int, width);
  QFETCH(QStringList, lines);
  QCOMPARE(PNX_TextWrap(text, width), lines);
}

void tst_TextUtil::wrapWidths() {
  const QString text = QString(60, QChar(0x55B6));
  // The 60 wide characters split at 46 and at 50, so PNX_TextWrapOS wraps at width 92 and
  // PNX_TextWrap100 at width 100.
  QCOMPARE(PNX_TextWrapOS(text), (QStringList{QString(46, QChar(0x55B6)), QString(14, QChar(0x55B6))}));
  QCOMPARE(PNX_TextWrap100(text), (QStringList{QString(50, QChar(0x55B6)), QString(10, QChar(0x55B6))}));
}

QTEST_GUILESS_MAIN(tst_TextUtil)
#include "tst_TextUtil.moc"
