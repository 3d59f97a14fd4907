/*
 * Checks the estimate sheet's text helpers and one cache rule. They cover whole-yen formatting of
 * amount text, the characters replaced in file names, rounding a fixed-point value at a chosen
 * digit in three modes, and decimal text without trailing zeros. They also check that the cache
 * hands out the negative temporary key nearest to -1 that no header holds.
 */
#include <QTest>

#include "core/Codes.h"
#include "estimates/EstimateCache.h"
#include "estimates/EstimateFormat.h"

class tst_EstimateFormat : public QObject {
  Q_OBJECT
 private slots:
  void formatAmount_data();
  void formatAmount();
  void cleanFileName_data();
  void cleanFileName();
  void everyListedCharacterIsReplaced();
  void round_data();
  void round();
  void decimalText_data();
  void decimalText();
  void temporaryKeysAreTheFirstFree();
};

void tst_EstimateFormat::formatAmount_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("out");
  // Amounts round to whole yen with halves going away from zero, so -2.5 gives -3.
  QTest::newRow("half up") << "1234.5" << "1235";
  QTest::newRow("below half") << "1234.4" << "1234";
  QTest::newRow("negative half") << "-2.5" << "-3";
  QTest::newRow("zero") << "0" << "0";
  QTest::newRow("million plain") << "1234567.0000" << "1234567";
  // 0.49999999 is rounded once to 0, not stepped up through 0.5.
  QTest::newRow("many decimals exact") << "0.49999999" << "0";
  QTest::newRow("separators") << "1,234.5" << "1235";
  // -0.4 gives 0, never -0.
  QTest::newRow("negative below half") << "-0.4" << "0";
  // Text that is not a number gives an empty string.
  QTest::newRow("not numeric") << "abc" << "";
  QTest::newRow("empty") << "" << "";
}

void tst_EstimateFormat::formatAmount() {
  QFETCH(QString, in);
  QFETCH(QString, out);
  QCOMPARE(mdlReport_ES_FormatAmount(in), out);
}

void tst_EstimateFormat::cleanFileName_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("out");
  QTest::newRow("slash and blank") << "A/B C" << "A-B-C";
  QTest::newRow("corner brackets") << "「見積」" << "-見積-";
  QTest::newRow("empty") << "" << "";
  // The backslash becomes '-', while the kanji and half-width katakana stay.
  QTest::newRow("nothing to replace") << "株式会社ｱｲｳ\\0" << "株式会社ｱｲｳ-0";
  // The half-width yen sign is not in the list; the full-width ￥ is.
  QTest::newRow("half-width yen stays") << "¥100" << "¥100";
  QTest::newRow("full-width forms") << "Ａ＊？￥／｜＜＞：；“”　Ｂ" << "Ａ------------Ｂ";
}

void tst_EstimateFormat::cleanFileName() {
  QFETCH(QString, in);
  QFETCH(QString, out);
  QCOMPARE(mdlReport_ES_CleanFileName(in), out);
}

void tst_EstimateFormat::everyListedCharacterIsReplaced() {
  const QString all = QStringLiteral("*?\\/|<>:;\"[] ＊？￥／｜＜＞：；“”「」　");
  // All 27 listed characters are counted first, so each is proven to be replaced one for one.
  QCOMPARE(all.size(), 27);
  QCOMPARE(mdlReport_ES_CleanFileName(all), QString(27, u'-'));
}

void tst_EstimateFormat::round_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<int>("digits");
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("out");
  // Mode 0 rounds halves away from zero, mode 1 rounds any remainder up away from zero, and mode 2
  // cuts toward zero; negative digits round to tens or hundreds.
  QTest::newRow("0: 2.375 to 2") << "2.375" << 2 << 0 << "2.38";
  QTest::newRow("0: 2.5 to 0") << "2.5" << 0 << 0 << "3";
  QTest::newRow("0: -2.5 to 0") << "-2.5" << 0 << 0 << "-3";
  QTest::newRow("0: 1234 to -2") << "1234" << -2 << 0 << "1200";
  QTest::newRow("0: 1250 to -2") << "1250" << -2 << 0 << "1300";
  // 1.005 is held exactly in decimal, so it reaches 1.01.
  QTest::newRow("0: 1.005 to 2 (decimal)") << "1.005" << 2 << 0 << "1.01";
  QTest::newRow("0: 1.0049 to 2") << "1.0049" << 2 << 0 << "1";
  QTest::newRow("1: 2.1 to 0") << "2.1" << 0 << 1 << "3";
  QTest::newRow("1: -2.1 to 0") << "-2.1" << 0 << 1 << "-3";
  QTest::newRow("1: 2.0 to 0") << "2.0" << 0 << 1 << "2";
  QTest::newRow("1: 40000.5 to 0") << "40000.5" << 0 << 1 << "40001";
  QTest::newRow("2: 2.9 to 0") << "2.9" << 0 << 2 << "2";
  QTest::newRow("2: -2.9 to 0") << "-2.9" << 0 << 2 << "-2";
  // Six digits go past the four decimals a value holds, so it comes back unchanged.
  QTest::newRow("digits beyond the scale") << "1.2345" << 6 << 0 << "1.2345";
}

void tst_EstimateFormat::round() {
  QFETCH(QString, value);
  QFETCH(int, digits);
  QFETCH(int, mode);
  QFETCH(QString, out);
  qint64 v = 0;
  QVERIFY(PNX_ParseCurrency(value, v));
  QCOMPARE(PNX_CurrencyDecimalText(mdlReport_ES_Round(v, digits, mode)), out);
}

void tst_EstimateFormat::decimalText_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("out");
  QTest::newRow("whole") << "1235" << "1235";
  QTest::newRow("one decimal") << "1234.5" << "1234.5";
  QTest::newRow("negative fraction") << "-0.25" << "-0.25";
  QTest::newRow("four decimals") << "0.0001" << "0.0001";
  // Trailing zeros are dropped, down to a plain 0.
  QTest::newRow("zero") << "0.000" << "0";
}

void tst_EstimateFormat::decimalText() {
  QFETCH(QString, in);
  QFETCH(QString, out);
  qint64 v = 0;
  QVERIFY(PNX_ParseCurrency(in, v));
  QCOMPARE(PNX_CurrencyDecimalText(v), out);
}

void tst_EstimateFormat::temporaryKeysAreTheFirstFree() {
  EstimateCache cache;
  // Temporary keys are negative, and the first one is -1.
  QCOMPARE(cache.newTemporaryKey(), -1);
  cache.setHeader(-1, {});
  QCOMPARE(cache.newTemporaryKey(), -2);
  cache.setHeader(-3, {});
  // -2 is still free after -3 is taken, so the free key nearest to -1 comes back, not one below
  // the lowest.
  QCOMPARE(cache.newTemporaryKey(), -2);
  cache.setLine(-2, 1, {});  // lines alone do not take the key
  QCOMPARE(cache.newTemporaryKey(), -2);
  // clear frees every key, so -1 comes back.
  cache.clear();
  QCOMPARE(cache.newTemporaryKey(), -1);
}

QTEST_GUILESS_MAIN(tst_EstimateFormat)
#include "tst_EstimateFormat.moc"
