#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "platform/text/TypedNumber.h"

// The figures of an estimate: each line's amount, cost, gross profit and rates, the totals,
// the consumption tax and the monthly lease fee. Every value is fixed point with four
// decimals (core/Codes.h kCurrencyScale) and every step is decimal, never double, so that
// 0.35 × 7 is 2.45 and rounds to 3 where a double would give 2.

// The 売上額 and 粗利額 of a deal's estimate row (T_AKES, yen, four places), typed in the deal
// editor or taken from an estimate's totals: at most ±99,999,999,999, what the totals row of
// the estimate sheet shows, so that the sums over many deals stay far within the 64-bit
// decimals the database sums them in.
inline constexpr NumberRule kEstimateRowAmountRule = NumberRule::whole(-99999999999, 99999999999, 4);

// Why an estimate row's 売上額 and 粗利額 from outside the deal editor's cells (a returned
// workbook) cannot be stored, by kEstimateRowAmountRule as the cells and the deal import read
// it: "売上額（100,998,900,000）は-99,999,999,999～99,999,999,999の範囲にありません。"; empty
// when both fit.
QString PNX_EstimateRowAmountsRefusal(qint64 uriage, qint64 arari);

// What the user typed on a line (an empty cell counts 0).
struct EstimateLineInput {
  qint64 quantity = 0;       // 数量
  qint64 unitPrice = 0;      // 単価
  qint64 standardPrice = 0;  // 標準価格
  qint64 cost = 0;           // 原価, the unit cost
  bool comment = false;      // a comment line carries only its name and counts 0
  // A stored 金額 the line keeps in place of quantity × unit price: its quantity and price are
  // as stored, so the stored figure stands (the other figures are reckoned from it).
  std::optional<qint64> amount;
};

// The computed columns of a line; rates in percent.
struct EstimateLineFigures {
  qint64 amount = 0;         // 金額
  qint64 costTotal = 0;      // 原価合計
  qint64 grossProfit = 0;    // 粗利合計
  qint64 grossRate = 0;      // 粗利率
  qint64 costRate = 0;       // 原価率
  qint64 salesRate = 0;      // 販売掛率
  qint64 standardTotal = 0;  // 標準合計

  bool operator==(const EstimateLineFigures&) const = default;
};

// One line. The amount is the line's kept amount, else quantity × unit price; with
// `smallNumber` (the quantity's decimal places, OPTION^Small_Number) 1 or more a fractional
// amount is rounded, a half away from zero, to smallNumber - 1 decimals and again one decimal
// fewer each time until it is whole (1501.5 → 1502, 0.45 → 0.5 → 1, 2.25 → 2.3 → 2). Without a
// standard price the three standard-price columns are 0; without a positive amount and a
// positive cost the three cost columns are 0. Figures that cannot be exact (rates) are rounded
// to four decimals.
EstimateLineFigures PNX_EstimateLine(const EstimateLineInput& in, int smallNumber);

// The most a computed figure may be, in whole yen either way: a line's 金額, 原価合計 and
// 粗利合計 (the sheet's columns and T_AKESBR.MONEY), and a line's 標準合計 and its sum. The sums
// of 金額, 原価合計 and 粗利合計 become an estimate row's amounts (kEstimateRowAmountRule).
inline constexpr qint64 kEstimateLineLimit = 99999999999;
inline constexpr qint64 kEstimateStandardLimit = 999999999999;

// The computed figure that a sheet's lines would carry beyond its limit: of one line, or of
// the sums over the lines (`total`).
enum class EstimateFigure { None, Amount, CostTotal, GrossProfit, StandardTotal };
struct EstimateOverflow {
  EstimateFigure figure = EstimateFigure::None;
  bool total = false;
  explicit operator bool() const { return figure != EstimateFigure::None; }
};
// Checks every line and the sums, exactly: what a typed quantity or price would make of them
// is refused before it reaches the sheet, so no figure wraps or overflows.
EstimateOverflow PNX_EstimateOverflow(const QList<EstimateLineInput>& lines, int smallNumber);
// The warning naming the typed field and the figure it would carry too far: "単価には、金額が
// -99,999,999,999～99,999,999,999に収まる数値を入力してください。"; empty for no overflow.
QString PNX_EstimateOverflowRefusal(const QString& field, const EstimateOverflow& overflow);

// The sums over the lines as the totals boxes and the totals row show them.
struct EstimateTotals {
  bool any = false;  // without a line the sums have no value and show empty texts
  qint64 amount = 0;
  qint64 costTotal = 0;
  qint64 grossProfit = 0;
  qint64 standardTotal = 0;
  // Hundredths of a percent: gross profit over amount while there is a cost total, else 0
  // (also when the amounts cancel out to 0).
  qint64 rateHundredths = 0;

  // Whole numbers with thousands separators, empty without a line.
  QString amountText() const;
  QString costText() const;
  QString grossText() const;
  QString standardText() const;
  // PNX_EstimateRateText; empty without a line.
  QString rateText() const;
};

EstimateTotals PNX_EstimateTotals(const QList<EstimateLineFigures>& lines);

// A rate in hundredths of a percent as every gross-profit rate of the estimates shows:
// "#,#0.00" ("25.00", "-12.50", "0.00").
QString PNX_EstimateRateText(qint64 hundredths);

// The gross-profit rate of a deal's estimate row (売上額, 粗利額) in hundredths of a percent:
// arari / uriage × 100, a half away from zero; 0 without sales.
qint64 PNX_EstimateRowRate(qint64 uriage, qint64 arari);

// The consumption tax of a displayed amount total ("4,000"): total × rate truncated toward
// zero to whole yen. None when the text is not a number (the boxes then stay as they were).
std::optional<qint64> PNX_EstimateTax(const QString& totalText, qint64 taxRate);

// A typed lease rate in percent (リース料率, 契約リース料率; NUMERIC(18,4)): four places, 0 to
// 999.9999, so that the monthly lease fee of any total the sheet takes stays a figure it shows.
inline constexpr NumberRule kEstimateLeaseRateRule{4, 0, 9999999};

// The monthly lease fee of a displayed amount total at a lease rate in percent: x = total ×
// rate / 100, raised to the next multiple of 100 unless it is less than 10 above one
// (1,230,500 at 1.000 → 12,300; 1,231,000 → 12,400). None when either text is not a number
// or the fee is beyond 64 bits of ten-thousandths.
std::optional<qint64> PNX_EstimateLeaseFee(const QString& totalText, const QString& leaseRateText);

// A whole amount with thousands separators ("12,400").
QString PNX_EstimateYen(qint64 value);

// OPTION^Small_Number as a number of decimals 0-4; anything else reads as 0.
int PNX_EstimateSmallNumber(const QString& setting);

// A typed cell as a fixed-point value; an empty text or one that is not a number counts 0.
qint64 PNX_EstimateValue(const QString& text);
