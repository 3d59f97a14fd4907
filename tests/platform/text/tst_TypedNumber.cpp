/*
 * Tests reading of numbers typed into a field: PNX_ReadNumber takes the typed text and a
 * NumberRule and gives a TypedNumber with an empty flag, a fault and a value in ten-thousandths.
 * PNX_HalfWidthNumber turns the full-width digits and signs into ASCII, and PNX_NumberRefusal
 * builds the warning from the field name, the fault and the rule. Rules and faults travel through
 * QTest data columns.
 */
#include <QTest>

#include "platform/text/TypedNumber.h"

// QTest::addColumn and QFETCH need these types registered as metatypes.
Q_DECLARE_METATYPE(NumberFault)
Q_DECLARE_METATYPE(NumberRule)

class tst_TypedNumber : public QObject {
  Q_OBJECT
 private slots:
  void read_data();
  void read();
  void halfWidthKeepsEveryOtherCharacter();
  void refusalNamesTheField_data();
  void refusalNamesTheField();
};

// Every typed number: what the rule reads and what it refuses. Values in ten-thousandths.
void tst_TypedNumber::read_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<NumberRule>("rule");
  QTest::addColumn<bool>("empty");
  QTest::addColumn<NumberFault>("fault");
  QTest::addColumn<qint64>("value");
  // whole() takes its bounds in whole units and scales them by 10000: quantity's 999999 reads back
  // at most as 9999990000. Given no places, quantity takes no fractional digit: "1.5" is a Places
  // fault, though "3.000" is taken.
  const NumberRule amount = NumberRule::whole(-99999999999, 99999999999, 4);  // an estimate row's 売上額
  const NumberRule quantity = NumberRule::whole(-999999, 999999);
  // The brace form gives places, lowest and highest directly in ten-thousandths: 9999999 is
  // 999.9999.
  const NumberRule rate{4, 0, 9999999};  // 0 to 999.9999
  const auto ok = NumberFault::None;
  const auto no = NumberFault::NoNumber;
  const auto places = NumberFault::Places;
  const auto range = NumberFault::Range;
  // 1000 × 10000 = 10000000.
  QTest::newRow("half-width") << "1000" << amount << false << ok << qint64(10000000);
  QTest::newRow("half-width commas") << "1,000" << amount << false << ok << qint64(10000000);
  QTest::newRow("full-width digits") << "１０００" << amount << false << ok << qint64(10000000);
  QTest::newRow("full-width comma") << "１，０００" << amount << false << ok << qint64(10000000);
  QTest::newRow("full-width minus") << "－５" << amount << false << ok << qint64(-50000);
  QTest::newRow("minus sign") << "−５" << amount << false << ok << qint64(-50000);
  QTest::newRow("half-width minus") << "-5" << amount << false << ok << qint64(-50000);
  QTest::newRow("full-width plus") << "＋７" << amount << false << ok << qint64(70000);
  // 12.5 × 10000 = 125000.
  QTest::newRow("full-width point") << "１２．５" << amount << false << ok << qint64(125000);
  QTest::newRow("full-width blanks around") << "　１２　" << amount << false << ok << qint64(120000);
  QTest::newRow("point after the digits") << "5." << amount << false << ok << qint64(50000);
  // A leading point is taken: 0.25 × 10000 = 2500.
  QTest::newRow("point first") << ".25" << amount << false << ok << qint64(2500);
  QTest::newRow("leading zeros") << "0007" << quantity << false << ok << qint64(70000);
  // Blanks only make an empty field, not a fault; the value stays 0.
  QTest::newRow("blank") << "  " << quantity << true << ok << qint64(0);
  QTest::newRow("full-width blank") << "　" << quantity << true << ok << qint64(0);
  // Refused as NoNumber: a unit, an exponent, a sign or a point alone, two points, a trailing
  // sign, an inner blank, a leading comma. The value stays 0.
  QTest::newRow("with a unit") << "200円" << amount << false << no << qint64(0);
  QTest::newRow("exponent") << "1e3" << amount << false << no << qint64(0);
  QTest::newRow("letters") << "abc" << amount << false << no << qint64(0);
  QTest::newRow("sign alone") << "-" << amount << false << no << qint64(0);
  QTest::newRow("point alone") << "." << amount << false << no << qint64(0);
  QTest::newRow("two points") << "1.2.3" << amount << false << no << qint64(0);
  QTest::newRow("sign after") << "5-" << amount << false << no << qint64(0);
  QTest::newRow("blank inside") << "1 000" << amount << false << no << qint64(0);
  QTest::newRow("comma first") << ",100" << amount << false << no << qint64(0);
  // Too many digits is a Range fault, not NoNumber; thirty nines lie far beyond qint64 and must
  // still give Range.
  QTest::newRow("17 digits") << "12345678901234567" << amount << false << range << qint64(0);
  QTest::newRow("30 digits") << QString(30, u'9') << amount << false << range << qint64(0);
  // Amount allows four places: a fifth is a Places fault, while 1.2345 gives 12345.
  QTest::newRow("fifth place") << "1.23456" << amount << false << places << qint64(0);
  QTest::newRow("fourth place") << "1.2345" << amount << false << ok << qint64(12345);
  QTest::newRow("place in a whole field") << "1.5" << quantity << false << places << qint64(0);
  QTest::newRow("zeros are no places") << "3.000" << quantity << false << ok << qint64(30000);
  QTest::newRow("highest") << "999,999" << quantity << false << ok << qint64(9999990000);
  QTest::newRow("above the highest") << "1000000" << quantity << false << range << qint64(0);
  QTest::newRow("lowest") << "-999999" << quantity << false << ok << qint64(-9999990000);
  QTest::newRow("below the lowest") << "-1000000" << quantity << false << range << qint64(0);
  // 99,999,999,999 × 10000 = 999999999990000. One ten-thousandth more is already out of range, so
  // the bound is checked on the scaled value, not on the whole part alone.
  QTest::newRow("amount highest") << "99,999,999,999" << amount << false << ok << qint64(999999999990000);
  QTest::newRow("amount just above") << "99999999999.0001" << amount << false << range << qint64(0);
  QTest::newRow("fraction edge") << "999.9999" << rate << false << ok << qint64(9999999);
  // Rate's lowest is 0, so "-0.5" is a Range fault, while "-0" reads as 0 and is taken.
  QTest::newRow("negative where none") << "-0.5" << rate << false << range << qint64(0);
  QTest::newRow("minus zero") << "-0" << rate << false << ok << qint64(0);
}

void tst_TypedNumber::read() {
  QFETCH(QString, typed);
  QFETCH(NumberRule, rule);
  QFETCH(bool, empty);
  QFETCH(NumberFault, fault);
  QFETCH(qint64, value);
  // In every refused row the expected value is 0, whatever part of the text was readable.
  const TypedNumber n = PNX_ReadNumber(typed, rule);
  QCOMPARE(n.empty, empty);
  QCOMPARE(n.fault, fault);
  QCOMPARE(n.value, value);
}

// Full-width minus, digits, comma, point and the ideographic space become ASCII; 円 and the
// full-width letter stay as they are.
void tst_TypedNumber::halfWidthKeepsEveryOtherCharacter() {
  QCOMPARE(PNX_HalfWidthNumber(QStringLiteral("－１，２３４．５　円ａ")), QStringLiteral("-1,234.5 円ａ"));
}

// No fault gives an empty message. For Places, a rule with places names the count, one without
// asks for a whole number. For Range, the bounds are written with thousands separators and the
// rule's places: 9999999 shows as 999.9999. With no field name the message loses its "には" prefix.
void tst_TypedNumber::refusalNamesTheField_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<NumberFault>("fault");
  QTest::addColumn<NumberRule>("rule");
  QTest::addColumn<QString>("message");
  const NumberRule amount = NumberRule::whole(-99999999999, 99999999999, 4);
  QTest::newRow("taken") << "売上額" << NumberFault::None << amount << "";
  QTest::newRow("no number") << "売上額" << NumberFault::NoNumber << amount << "売上額には数値を入力してください。";
  QTest::newRow("places") << "原価" << NumberFault::Places << NumberRule::whole(-99999999, 99999999, 2)
                          << "原価には小数点以下2桁までの数値を入力してください。";
  QTest::newRow("whole") << "数量" << NumberFault::Places << NumberRule::whole(-999999, 999999)
                         << "数量には整数を入力してください。";
  QTest::newRow("range") << "粗利額" << NumberFault::Range << amount
                         << "粗利額には-99,999,999,999～99,999,999,999の範囲の数値を入力してください。";
  QTest::newRow("range with places") << "リース料率" << NumberFault::Range << NumberRule{4, 0, 9999999}
                                     << "リース料率には0～999.9999の範囲の数値を入力してください。";
  QTest::newRow("no field") << "" << NumberFault::NoNumber << amount << "数値を入力してください。";
}

void tst_TypedNumber::refusalNamesTheField() {
  QFETCH(QString, field);
  QFETCH(NumberFault, fault);
  QFETCH(NumberRule, rule);
  QFETCH(QString, message);
  QCOMPARE(PNX_NumberRefusal(field, fault, rule), message);
}

// No application object is created; nothing here needs one.
QTEST_APPLESS_MAIN(tst_TypedNumber)
#include "tst_TypedNumber.moc"
