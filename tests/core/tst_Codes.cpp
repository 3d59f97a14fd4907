/*
 * Checks the shell's code and number helpers against fixed tables: CS and AK rank codes to text
 * and back, the rank combo boxes, DR kind and status texts, CSV table titles, amount formatting,
 * division into thousands, currency conversion and account-year ranges. Most checks are a _data
 * function that builds named rows and a slot that fetches one row and compares the helper's
 * result. The combo checks fill a QComboBox and read back its count, current index, texts and item
 * data. No slot depends on another, and none touches a database.
 */
#include <QComboBox>
#include <QTest>

#include "shell/Codes.h"

class tst_Codes : public QObject {
  Q_OBJECT
 private slots:
  void rankText_data();
  void rankText();
  void rankCode_data();
  void rankCode();
  void rankCombo();
  void likelihood_data();
  void likelihood();
  void likelihoodListAndCombo();
  void kindAndStatusTexts();
  void csvTableTitles();
  void formatAmount_data();
  void formatAmount();
  void toThousand_data();
  void toThousand();
  void cCurSafe_data();
  void cCurSafe();
  void yearRange_data();
  void yearRange();
  void yearRangeAlwaysTwelveMonths();
};

void tst_Codes::rankText_data() {
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("text");
  QTest::newRow("3") << "3" << "C";
  QTest::newRow("1") << "1" << "A";
  QTest::newRow("4") << "4" << "D";
  // Only the codes 1 to 4 map to the letters A to D, so 0 and 5 just outside that range show the
  // dash, as do a letter and empty text.
  QTest::newRow("0") << "0" << "-";
  QTest::newRow("5") << "5" << "-";
  QTest::newRow("letter") << "A" << "-";
  QTest::newRow("empty") << "" << "-";
  // "2.0" gives B, so a code is read by its numeric value rather than matched as text against "2".
  QTest::newRow("whole number of 2.0") << "2.0" << "B";
}

void tst_Codes::rankText() {
  QFETCH(QString, code);
  QFETCH(QString, text);
  QCOMPARE(PNX_CSRankText(code), text);
}

void tst_Codes::rankCode_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("code");
  QTest::newRow("A") << "A" << 1;
  QTest::newRow("D") << "D" << 4;
  // The reverse lookup matches only the bare upper-case letter: "b" and the combo's "A(重要)" both
  // give 0, the same as the dash.
  QTest::newRow("lower case") << "b" << 0;
  QTest::newRow("with description") << "A(重要)" << 0;
  QTest::newRow("dash") << "-" << 0;
}

void tst_Codes::rankCode() {
  QFETCH(QString, text);
  QFETCH(int, code);
  QCOMPARE(PNX_CSRankCode(text), code);
}

void tst_Codes::rankCombo() {
  // The "old" item is there to show that filling clears the box first: five items remain, not six.
  QComboBox cmb;
  cmb.addItem("old");
  // With true each letter carries its description in parentheses, with false the bare letter is
  // used; item 0 is always the dash and the item data holds the rank code, so item 3 holds 3.
  PNX_ComboSet_CSRank(&cmb, true);
  QCOMPARE(cmb.count(), 5);
  QCOMPARE(cmb.currentIndex(), 0);
  QCOMPARE(cmb.itemText(0), QString("-"));
  QCOMPARE(cmb.itemText(1), QString("A(重要)"));
  QCOMPARE(cmb.itemText(4), QString("D(休眠)"));
  QCOMPARE(cmb.itemData(3).toInt(), 3);
  PNX_ComboSet_CSRank(&cmb, false);
  QCOMPARE(cmb.itemText(2), QString("B"));
}

void tst_Codes::likelihood_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("text");
  QTest::newRow("G") << 5 << "G";
  QTest::newRow("A") << 4 << "A";
  QTest::newRow("B") << 3 << "B";
  QTest::newRow("C") << 2 << "C";
  QTest::newRow("D") << 1 << "D";
  // NG is stored as 255, not 6; likelihoodListAndCombo shows that "6" reads as the dash.
  QTest::newRow("NG") << 255 << "NG";
}

void tst_Codes::likelihood() {
  QFETCH(int, code);
  QFETCH(QString, text);
  QCOMPARE(PNX_AKRankText(QString::number(code)), text);
  QCOMPARE(PNX_AKRankCode(text), code);
  // The reverse lookup is case-sensitive, so every lower-case letter, including "ng", gives 0.
  QCOMPARE(PNX_AKRankCode(text.toLower()), 0);
}

void tst_Codes::likelihoodListAndCombo() {
  // The list is tab-separated and in display order, G first, so its codes run 5, 4, 3, 2, 1 and
  // then 255, as the combo's item data checks.
  QCOMPARE(PNX_AKRankList(), QString("-\tG\tA\tB\tC\tD\tNG"));
  for (const char* other : {"0", "01", "", "6", "ng"}) QCOMPARE(PNX_AKRankText(other), QString("-"));
  QCOMPARE(PNX_AKRankCode("-"), 0);
  QComboBox cmb;
  PNX_ComboSet_AKRank(&cmb);
  QCOMPARE(cmb.count(), 7);
  QCOMPARE(cmb.currentIndex(), 0);
  const int codes[] = {0, 5, 4, 3, 2, 1, 255};
  for (int i = 0; i < 7; ++i) QCOMPARE(cmb.itemData(i).toInt(), codes[i]);
  QCOMPARE(cmb.itemText(6), QString("NG"));
}

void tst_Codes::kindAndStatusTexts() {
  QCOMPARE(PNX_DRKindText(1), QString("訪問"));
  QCOMPARE(PNX_DRKindText(4), QString("休暇"));
  // Codes outside 1 to 4 give an empty string, not the dash that the rank helpers use.
  QCOMPARE(PNX_DRKindText(0), QString());
  QCOMPARE(PNX_DRKindText(5), QString());
  QCOMPARE(PNX_DRStatusText(1), QString("予定"));
  QCOMPARE(PNX_DRStatusText(2), QString("実績"));
  QCOMPARE(PNX_DRStatusText(3), QString("取消"));
  QCOMPARE(PNX_DRStatusText(0), QString());
  QCOMPARE(PNX_DRStatusText(4), QString());
}

void tst_Codes::csvTableTitles() {
  QCOMPARE(PNX_CSVTableTitle(CSVTableKind::CS), QString("顧客"));
  QCOMPARE(PNX_CSVTableTitle(CSVTableKind::CT), QString("分類カテゴリ"));
  QCOMPARE(PNX_CSVTableTitle(CSVTableKind::KENALL), QString("郵便番号簿"));
  // Pins the enum's numbering: KENALL must stay at 10.
  QCOMPARE(int(CSVTableKind::KENALL), 10);
}

void tst_Codes::formatAmount_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("out");
  QTest::newRow("millions") << "1234567" << "1,234,567";
  QTest::newRow("already grouped") << "1,234,567" << "1,234,567";
  QTest::newRow("small") << "999" << "999";
  QTest::newRow("zero") << "0" << "0";
  QTest::newRow("negative") << "-1234" << "-1,234";
  // Fractions are rounded to a whole number half away from zero: 2.5 gives 3, -2.5 gives -3, and
  // -0.4 gives "0" with no sign.
  QTest::newRow("fraction rounded") << "1234.6" << "1,235";
  QTest::newRow("half away from zero") << "2.5" << "3";
  QTest::newRow("negative half") << "-2.5" << "-3";
  QTest::newRow("small negative is 0") << "-0.4" << "0";
  QTest::newRow("blanks around") << " 1000 " << "1,000";
  // Any text that is not one number, including a lone sign or two points, gives an empty string.
  QTest::newRow("word") << "abc" << "";
  QTest::newRow("empty") << "" << "";
  QTest::newRow("sign only") << "-" << "";
  QTest::newRow("two points") << "1.2.3" << "";
  // The text a decimal column gives, and the forms beside it that the full reading takes.
  QTest::newRow("column text") << "123456789012.5000" << "123,456,789,013";
  QTest::newRow("negative column text") << "-1234.4999" << "-1,234";
  QTest::newRow("point without decimals") << "12." << "12";
  QTest::newRow("plus sign") << "+3" << "3";
  QTest::newRow("fifteen digits") << "123456789012345" << "123,456,789,012,345";
  // The rounding takes two steps: 0.49995 first rounds at the fourth decimal to 0.5000, and that
  // then rounds half away from zero to 1.
  QTest::newRow("fifth decimal rounds the fourth") << "0.49995" << "1";
  QTest::newRow("fraction only") << ".6" << "1";
  // Only ASCII digits are read; full-width digits count as text and give an empty string.
  QTest::newRow("full-width digits") << "１２３" << "";
}

void tst_Codes::formatAmount() {
  QFETCH(QString, in);
  QFETCH(QString, out);
  QCOMPARE(PNX_FormatAmount(in), out);
}

void tst_Codes::toThousand_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<bool>("format");
  QTest::addColumn<QString>("out");
  // The amount is first rounded to a whole number half to even and then divided by 1000 with
  // truncation toward zero: 1234567 gives 1234, -1500 gives -1, 999.5 becomes 1000 and gives 1,
  // 998.5 becomes 998 and gives 0.
  QTest::newRow("999") << "999" << false << "0";
  QTest::newRow("1000") << "1000" << false << "1";
  QTest::newRow("1234567") << "1234567" << false << "1234";
  QTest::newRow("1234567 formatted") << "1234567" << true << "1,234";
  QTest::newRow("grouped formatted") << "1,234,567" << true << "1,234";
  QTest::newRow("negative towards zero") << "-1500" << false << "-1";
  QTest::newRow("999.5 to even is 1000") << "999.5" << false << "1";
  QTest::newRow("998.5 to even is 998") << "998.5" << false << "0";
  // Unlike PNX_FormatAmount, unreadable text gives "0", with or without grouping.
  QTest::newRow("word") << "abc" << false << "0";
  QTest::newRow("word formatted") << "abc" << true << "0";
  QTest::newRow("large") << "123456789012" << true << "123,456,789";
}

void tst_Codes::toThousand() {
  QFETCH(QString, in);
  QFETCH(bool, format);
  QFETCH(QString, out);
  QCOMPARE(PNX_ToThousand(in, format), out);
}

void tst_Codes::cCurSafe_data() {
  QTest::addColumn<QVariant>("in");
  QTest::addColumn<qint64>("out");
  // The result is the value in ten-thousandths: 12 gives 120000, and "1,234.5678" gives 12345678
  // once the grouping is dropped.
  QTest::newRow("int") << QVariant(12) << qint64(120000);
  QTest::newRow("text") << QVariant("1,234.5678") << qint64(12345678);
  // A fifth decimal is rounded half to even into the fourth: 0.00005 gives 0 and 0.00015 gives 2.
  QTest::newRow("more decimals round half even") << QVariant("0.00005") << qint64(0);
  QTest::newRow("more decimals up") << QVariant("0.00015") << qint64(2);
  QTest::newRow("double") << QVariant(2.25) << qint64(22500);
  QTest::newRow("null") << QVariant() << qint64(0);
  QTest::newRow("word") << QVariant("x") << qint64(0);
  // Null, unreadable and out-of-range input all give 0 rather than failing.
  QTest::newRow("too large") << QVariant("99999999999999999999") << qint64(0);
  // How the database driver hands over round decimals and their sums.
  QTest::newRow("driver's exponent form") << QVariant("1e+06") << qint64(10000000000);
  QTest::newRow("driver's negative exponent") << QVariant("-1.5e+07") << qint64(-150000000000);
  // Rounding to four decimals removes the double's trailing noise, so 1.2345000000000002 gives
  // exactly 12345.
  QTest::newRow("driver's double noise") << QVariant("1.2345000000000002") << qint64(12345);
}

void tst_Codes::cCurSafe() {
  QFETCH(QVariant, in);
  QFETCH(qint64, out);
  QCOMPARE(PNX_CCurSafe(in), out);
}

void tst_Codes::yearRange_data() {
  QTest::addColumn<QString>("ym");
  QTest::addColumn<int>("account");
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  // The account month is the year's first month. A month at or after it starts the range in its
  // own year, and an earlier month goes back one year: 2024/03 with 4 gives 202304 to 202403.
  QTest::newRow("A4 March") << "2024/03" << 4 << "202304" << "202403";
  QTest::newRow("A4 April") << "2024/04" << 4 << "202404" << "202503";
  QTest::newRow("A1 July") << "2024/07" << 1 << "202401" << "202412";
  QTest::newRow("A12 November") << "2024/11" << 12 << "202312" << "202411";
  QTest::newRow("A12 December") << "2024/12" << 12 << "202412" << "202511";
  // A month above 12, unreadable text or account month 0 makes the call return false.
  QTest::newRow("not a month") << "2024/13" << 4 << "" << "";
  QTest::newRow("word") << "abc" << 4 << "" << "";
  QTest::newRow("no account month") << "2024/04" << 0 << "" << "";
}

void tst_Codes::yearRange() {
  QFETCH(QString, ym);
  QFETCH(int, account);
  QFETCH(QString, from);
  QFETCH(QString, to);
  // The outputs are seeded with "x" and "y" so the failing rows prove that both are set to empty
  // strings, not left as they were.
  QString f = "x", t = "y";
  QCOMPARE(PNX_GetYearRange(ym, account, f, t), !from.isEmpty());
  QCOMPARE(f, from);
  QCOMPARE(t, to);
}

// For each account month a, the year's first month (a) and its last month (a - 1, or 12 when a is
// 1) must both give the same range of exactly twelve months starting at 2024 and a.
void tst_Codes::yearRangeAlwaysTwelveMonths() {
  for (int a = 1; a <= 12; ++a) {
    const int lastMonth = a == 1 ? 12 : a - 1;
    for (int m : {a, lastMonth}) {
      const int year = (m < a) ? 2025 : 2024;  // a's first month in 2024, its last possibly in 2025
      QString from, to;
      QVERIFY(PNX_GetYearRange(QStringLiteral("%1/%2").arg(year).arg(m, 2, 10, QLatin1Char('0')), a, from, to));
      // Counts months inclusively: for 202404 to 202503 it is (2025 - 2024) * 12 + 3 - 4 + 1 = 12.
      const int months = (to.left(4).toInt() - from.left(4).toInt()) * 12 + to.right(2).toInt() - from.right(2).toInt() + 1;
      QCOMPARE(months, 12);
      QCOMPARE(from, QStringLiteral("2024%1").arg(a, 2, 10, QLatin1Char('0')));
    }
  }
}

QTEST_MAIN(tst_Codes)
#include "tst_Codes.moc"
