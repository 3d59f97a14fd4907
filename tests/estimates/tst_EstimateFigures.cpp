/*
 * Checks the estimate arithmetic: one line's seven computed columns, the totals boxes of the
 * sheet, the limits a typed figure may not exceed, the tax and the lease fee. Inputs are written
 * as decimal text and parsed into the fixed-point qint64 the figures code uses. Results are
 * compared as text, so a failed row shows its figures. Each test passes its data rows straight to
 * one PNX_Estimate function. The totals test first runs each line through PNX_EstimateLine and
 * then sums the results with PNX_EstimateTotals.
 */
#include <QTest>

#include "core/Codes.h"
#include "estimates/EstimateFigures.h"
#include "estimates/EstimateFormat.h"

namespace {

// Parses decimal text such as 3.1234 or -0.35 into the qint64 that the figures code works on.
qint64 dec(const char* text) { return PNX_EstimateValue(QString::fromLatin1(text)); }

// Builds a line from the typed quantity, unit price, standard price and cost; the empty optional
// means no stored amount, so the amount is quantity times price.
EstimateLineInput typed(const char* q, const char* p, const char* s, const char* c, bool comment = false) {
  return {dec(q), dec(p), dec(s), dec(c), comment, std::nullopt};
}

// A line that keeps its stored amount beside its quantity and price.
EstimateLineInput kept(const char* amount, EstimateLineInput in) {
  // Setting amount makes the line keep that amount instead of quantity times price.
  in.amount = dec(amount);
  return in;
}

// The seven computed columns as decimal texts, so a failure shows the figures.
QStringList columns(const EstimateLineFigures& f) {
  // Decimal text drops trailing zeros, so an amount of 3000 reads as 3000, not 3000.0000.
  return {PNX_CurrencyDecimalText(f.amount),    PNX_CurrencyDecimalText(f.costTotal), PNX_CurrencyDecimalText(f.grossProfit),
          PNX_CurrencyDecimalText(f.grossRate), PNX_CurrencyDecimalText(f.costRate),  PNX_CurrencyDecimalText(f.salesRate),
          PNX_CurrencyDecimalText(f.standardTotal)};
}

}  // namespace

Q_DECLARE_METATYPE(EstimateLineInput)

class tst_EstimateFigures : public QObject {
  Q_OBJECT
 private slots:
  void line_data();
  void line();
  void totals_data();
  void totals();
  void overflow_data();
  void overflow();
  void tax_data();
  void tax();
  void leaseFee_data();
  void leaseFee();
};

// Columns: amount, cost total, gross profit, gross rate, cost rate, sales rate, standard total.
void tst_EstimateFigures::line_data() {
  QTest::addColumn<EstimateLineInput>("in");
  // smallNumber picks how the amount is rounded: 2 goes one decimal at a time, 1 rounds once, 0
  // keeps the fraction, as the rows show.
  QTest::addColumn<int>("smallNumber");
  QTest::addColumn<QStringList>("out");
  const auto cols = [](const char* text) { return QString::fromLatin1(text).split(u' '); };
  // 3 x 1000 = 3000 and cost 3 x 800 = 2400; gross 600 is 20% of the amount; the cost rate
  // 2400/3750 = 64 and the sales rate 3000/3750 = 80 are taken against the standard total 3 x 1250
  // = 3750.
  QTest::newRow("3 x 1000, standard 1250, cost 800") << typed("3", "1000", "1250", "800") << 2
                                                      << cols("3000 2400 600 20 64 80 3750");
  // With a cost of 0 the gross profit is 0, not the whole amount.
  QTest::newRow("no cost: no gross profit") << typed("1", "1000", "0", "0") << 2 << cols("1000 0 0 0 0 0 0");
  QTest::newRow("standard 0 zeroes its three columns") << typed("2", "500", "0", "300") << 2
                                                        << cols("1000 600 400 40 0 0 0");
  // Decimal rounding: one decimal fewer each time until whole.
  QTest::newRow("0.45 -> 0.5 -> 1") << typed("0.45", "1", "0", "0") << 2 << cols("1 0 0 0 0 0 0");
  QTest::newRow("2.25 -> 2.3 -> 2") << typed("2.25", "1", "0", "0") << 2 << cols("2 0 0 0 0 0 0");
  QTest::newRow("1.5 x 1001 -> 1501.5 -> 1502") << typed("1.5", "1001", "0", "0") << 2 << cols("1502 0 0 0 0 0 0");
  // 2.45 becomes 2.5 and then 3; a binary double holds 2.45 slightly low and would end at 2.
  QTest::newRow("0.35 x 7 -> 2.45 -> 2.5 -> 3 (double: 2)") << typed("0.35", "7", "0", "0") << 2
                                                           << cols("3 0 0 0 0 0 0");
  QTest::newRow("Small_Number 1 rounds once") << typed("0.5", "3", "0", "0") << 1 << cols("2 0 0 0 0 0 0");
  QTest::newRow("Small_Number 0 keeps the fraction") << typed("0.5", "3", "0", "0") << 0
                                                     << cols("1.5 0 0 0 0 0 0");
  // -2.45 rounds to -2.5 and then -3, each half going away from zero.
  QTest::newRow("negative halves away from zero") << typed("-0.35", "7", "0", "0") << 2
                                                  << cols("-3 0 0 0 0 0 0");
  // The cost rate 2100/9000 and the sales rate 3000/9000 are kept to four decimals.
  QTest::newRow("rates that do not end") << typed("3", "1000", "3000", "700") << 2
                                         << cols("3000 2100 900 30 23.3333 33.3333 9000");
  QTest::newRow("comment line counts 0") << typed("3", "1000", "1250", "800", true) << 2 << cols("0 0 0 0 0 0 0");
  // A stored amount kept: the cost and gross columns are reckoned from it, not from 3,123.4.
  QTest::newRow("kept 3000 beside 3.1234 x 1000, cost 700") << kept("3000", typed("3.1234", "1000", "0", "700")) << 2
                                                            << cols("3000 2186.38 813.62 27.1207 0 0 0");
  // The sales rate 61.5 is 123/200, from quantity times price, not from the kept 456.
  QTest::newRow("kept 456 beside 1 x 123, standard 200") << kept("456", typed("1", "123", "200", "0")) << 2
                                                         << cols("456 0 0 0 0 61.5 200");
  QTest::newRow("kept amount of a comment line counts 0") << kept("3000", typed("3", "1000", "0", "0", true)) << 2
                                                          << cols("0 0 0 0 0 0 0");
  // A line stored before the sheet refused it, beyond 64 bits: held at the end, never wrapped
  // into a negative amount.
  QTest::newRow("beyond 64 bits, never negative") << typed("999999", "999999999", "0", "0") << 2
                                                  << cols("922337203685477.5807 0 0 0 0 0 0");
}

void tst_EstimateFigures::line() {
  QFETCH(EstimateLineInput, in);
  QFETCH(int, smallNumber);
  QFETCH(QStringList, out);
  // Comparing lists of text shows every column of a failed row at once.
  QCOMPARE(columns(PNX_EstimateLine(in, smallNumber)), out);
}

// amount, cost, gross, rate, standard as the boxes show them.
void tst_EstimateFigures::totals_data() {
  QTest::addColumn<QList<EstimateLineInput>>("lines");
  QTest::addColumn<QStringList>("out");
  const auto cols = [](const char* text) { return QString::fromUtf8(text).split(u'|'); };
  // Amounts 3000 + 1000 = 4000, cost 2400, gross 600 (the cost-free line adds none), rate 600/4000
  // = 15.00, standard 3750.
  QTest::newRow("with a line without cost") << QList<EstimateLineInput>{typed("3", "1000", "1250", "800"),
                                                                         typed("1", "1000", "0", "0")}
                                            << cols("4,000|2,400|600|15.00|3,750");
  QTest::newRow("no cost at all: rate 0.00") << QList<EstimateLineInput>{typed("2", "5000", "0", "0")}
                                             << cols("10,000|0|0|0.00|0");
  // The amounts sum to 0, so the rate shows as 0.00 rather than failing on a division; the gross
  // of 600 comes from the first line alone.
  QTest::newRow("amounts cancelling out do not fail") << QList<EstimateLineInput>{typed("1", "1000", "0", "400"),
                                                                                   typed("-1", "1000", "0", "0")}
                                                      << cols("0|400|600|0.00|0");
  QTest::newRow("comment line only") << QList<EstimateLineInput>{typed("0", "0", "0", "0", true)}
                                     << cols("0|0|0|0.00|0");
  // With no lines every box is empty rather than 0.
  QTest::newRow("no lines: empty") << QList<EstimateLineInput>{} << cols("||||");
  // Cost 3 x 666.67 = 2000.01 and gross 999.99 show as whole yen, 2,000 and 1,000; the rate
  // 999.99/3000 shows as 33.33.
  QTest::newRow("a third") << QList<EstimateLineInput>{typed("3", "1000", "0", "666.67")}
                           << cols("3,000|2,000|1,000|33.33|0");
}

void tst_EstimateFigures::totals() {
  QFETCH(QList<EstimateLineInput>, lines);
  QFETCH(QStringList, out);
  QList<EstimateLineFigures> figures;
  for (const EstimateLineInput& in : lines) figures << PNX_EstimateLine(in, 2);
  const EstimateTotals t = PNX_EstimateTotals(figures);
  QCOMPARE((QStringList{t.amountText(), t.costText(), t.grossText(), t.rateText(), t.standardText()}), out);
}

// What the sheet refuses to let a typed figure carry: a line's amount, cost or gross profit
// beyond ±99,999,999,999, its standard total beyond ±999,999,999,999, and the same of the sums.
void tst_EstimateFigures::overflow_data() {
  QTest::addColumn<QList<EstimateLineInput>>("lines");
  // figure holds the offending EstimateFigure as an int, None when nothing exceeds its limit;
  // total says whether a sum, not one line, broke the limit.
  QTest::addColumn<int>("figure");  // EstimateFigure
  QTest::addColumn<bool>("total");
  using F = EstimateFigure;
  // 99999 x 999999 = 99,998,900,001 stays under 99,999,999,999.
  QTest::newRow("the largest line") << QList<EstimateLineInput>{typed("99999", "999999", "0", "0")} << int(F::None) << false;
  QTest::newRow("amount") << QList<EstimateLineInput>{typed("999999", "999999999", "0", "0")} << int(F::Amount) << false;
  QTest::newRow("negative amount") << QList<EstimateLineInput>{typed("-999999", "999999999", "0", "0")} << int(F::Amount)
                                   << false;
  QTest::newRow("cost total") << QList<EstimateLineInput>{typed("999999", "1", "0", "99999999")} << int(F::CostTotal)
                              << false;
  // The amount -99999 x -1000000 = 99,999,000,000 and the cost -99,999,000,000 are both allowed,
  // but the gross 199,998,000,000 is not.
  QTest::newRow("gross profit") << QList<EstimateLineInput>{typed("-99999", "-1000000", "0", "1000000")}
                                << int(F::GrossProfit) << false;
  QTest::newRow("standard total") << QList<EstimateLineInput>{typed("999999", "1", "9999999999", "0")}
                                  << int(F::StandardTotal) << false;
  QTest::newRow("a comment line counts nothing") << QList<EstimateLineInput>{typed("999999", "999999999", "0", "0", true)}
                                                 << int(F::None) << false;
  // Each line's 60 x 999999999 = 59,999,999,940 is allowed; their sum 119,999,999,880 is not.
  QTest::newRow("sum of amounts") << QList<EstimateLineInput>{typed("60", "999999999", "0", "0"),
                                                              typed("60", "999999999", "0", "0")}
                                  << int(F::Amount) << true;
  // Only the summed value is checked, so +60 and -60 lines pass.
  QTest::newRow("sums that cancel") << QList<EstimateLineInput>{typed("60", "999999999", "0", "0"),
                                                                typed("-60", "999999999", "0", "0")}
                                    << int(F::None) << false;
  // Each line's standard total of 600,000,000,000 is allowed; the sum 1,200,000,000,000 exceeds
  // 999,999,999,999.
  QTest::newRow("sum of standard totals") << QList<EstimateLineInput>{typed("600", "1", "1000000000", "0"),
                                                                      typed("600", "1", "1000000000", "0")}
                                          << int(F::StandardTotal) << true;
}

void tst_EstimateFigures::overflow() {
  QFETCH(QList<EstimateLineInput>, lines);
  QFETCH(int, figure);
  QFETCH(bool, total);
  const EstimateOverflow o = PNX_EstimateOverflow(lines, 2);
  QCOMPARE(int(o.figure), figure);
  QCOMPARE(o.total, total);
}

void tst_EstimateFigures::tax_data() {
  QTest::addColumn<QString>("total");
  QTest::addColumn<QString>("rate");
  QTest::addColumn<QString>("tax");  // empty: no figure
  // 1,999 x 0.05 = 99.95, which is cut to 99.
  QTest::newRow("0.05 of 1,999") << "1,999" << "0.05" << "99";
  QTest::newRow("0.05 of 10,000") << "10,000" << "0.05" << "500";
  QTest::newRow("0.08 of 1,000 (single precision: 79)") << "1,000" << "0.08" << "80";
  QTest::newRow("0.10 of 3,333") << "3,333" << "0.10" << "333";
  // -99.95 is cut toward zero, to -99.
  QTest::newRow("negative toward zero") << "-1,999" << "0.05" << "-99";
  QTest::newRow("empty total") << "" << "0.05" << "";
}

void tst_EstimateFigures::tax() {
  QFETCH(QString, total);
  QFETCH(QString, rate);
  QFETCH(QString, tax);
  const std::optional<qint64> x = PNX_EstimateTax(total, PNX_EstimateValue(rate));
  // An empty optional, as for an empty total, compares as empty text.
  QCOMPARE(x ? PNX_EstimateYen(*x) : QString(), tax);
}

void tst_EstimateFigures::leaseFee_data() {
  QTest::addColumn<QString>("total");
  QTest::addColumn<QString>("rate");
  QTest::addColumn<QString>("fee");
  // The rows show the fee going up to the next hundred, as 12,310 becomes 12,400, while the 500 of
  // 1,230,500 does not lift 12,300.
  QTest::newRow("1,230,500 at 1.000") << "1,230,500" << "1.000" << "12,300";
  QTest::newRow("1,231,000 at 1.000") << "1,231,000" << "1.000" << "12,400";
  QTest::newRow("1,235,000 at 1.000") << "1,235,000" << "1.000" << "12,400";
  QTest::newRow("exact hundreds stay") << "1,230,000" << "1.000" << "12,300";
  // The rate reads as a percentage: 1,000,000 x 1.8125% = 18,125, which goes up to 18,200.
  QTest::newRow("four decimals of rate") << "1,000,000" << "1.8125" << "18,200";
  // A rate that does not parse, or a missing total, gives no fee.
  QTest::newRow("rate not a number") << "1,000,000" << "abc" << "";
  QTest::newRow("no total") << "" << "1.000" << "";
}

void tst_EstimateFigures::leaseFee() {
  QFETCH(QString, total);
  QFETCH(QString, rate);
  QFETCH(QString, fee);
  const std::optional<qint64> f = PNX_EstimateLeaseFee(total, rate);
  QCOMPARE(f ? PNX_EstimateYen(*f) : QString(), fee);
}

QTEST_APPLESS_MAIN(tst_EstimateFigures)
#include "tst_EstimateFigures.moc"
