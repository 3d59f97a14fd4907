/*
 * Turns a deal row's stored T_AKEXCEL values into the cells of the estimate template and reads a
 * saved workbook back into those values and the row's sums. Every cell is reached through the
 * defined names in kNames, each checked before anything is written or read. Figures move as
 * fixed-point integers, parsed by PNX_ParseCurrency and multiplied or added only through times and
 * plus, which round a half away from zero and refuse anything at or beyond kAmountLimit.
 * PNX_EstimateStoredSums repeats the read side's summing on stored values, so a caller can predict
 * what an unchanged workbook will give back.
 */
#include "estimates/EstimateWorkbook.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/Codes.h"
#include "estimates/EstimateFigures.h"
#include "estimates/EstimateFormat.h"

namespace EF = EstimateField;

namespace {

// NUMERIC(18,4) holds below 10^14 yen.
constexpr qint64 kAmountLimit = 1000000000000000000LL;
// A stored count beyond these is taken as these, so that a damaged row cannot make the book huge.
constexpr int kMaxDetailLines = 1000;
constexpr int kMaxNotesLines = 100;

// Every name here must exist on the first sheet; fill and read both resolve all of them up front,
// so a missing one throws before a cell is touched.
const char* const kNames[] = {"AKNAME", "SURYO", "UNIT", "TANKA", "KAKAKU", "GENKA", "NOTES", "CSNAME", "CSTNNAME",
                              "ESNO", "OPT1", "OPT2", "OPT3", "OPT4", "OPT5", "OPT6", "DBINFO", "ESROW"};
// The columns of one detail line, in field-code order 101-106.
const char* const kLineNames[] = {"AKNAME", "SURYO", "UNIT", "TANKA", "KAKAKU", "GENKA"};
// Labels for the error texts, in the same order as kLineNames and OPT1-OPT6.
const char* const kLineLabels[] = {"品名", "数量", "単位", "単価", "価格", "原価"};
const char* const kOptLabels[] = {"有効期限", "納期", "支払条件", "リース期間", "消費税率", "リース料率"};

// Trims first, so a value padded with blanks still counts as a number.
bool numeric(const QString& text, qint64& value) { return PNX_ParseCurrency(text.trimmed(), value); }
bool notBlank(const QString& text) { return !text.trimmed().isEmpty(); }

// Fixed point to the double a spreadsheet cell holds.
QVariant numberCell(qint64 fixed) { return double(fixed) / double(kCurrencyScale); }

// A fixed-point value as a whole number, a half away from zero.
qint64 wholeNumber(qint64 fixed) {
  const qint64 half = kCurrencyScale / 2;
  // Integer division truncates toward zero, so adding or subtracting half first rounds a half away
  // from zero: 2.5 gives 3, −2.5 gives −3.
  return (fixed >= 0 ? fixed + half : fixed - half) / kCurrencyScale;
}

// Resolves a name like PNX_EstimateName, but throws an error naming the missing name instead of
// returning an invalid range.
struct Names {
  const XlSheet& sheet;
  XlRange operator()(const char* name) const {
    const XlRange r = PNX_EstimateName(sheet, QLatin1String(name));
    if (!r.isValid()) throw EstimateWorkbookError(QStringLiteral("名前「%1」のセルがありません。").arg(QLatin1String(name)));
    return r;
  }
};

// Adds `count` copies of row `source` before row `at` (the copies take its look and merges).
void insertCopies(XlSheet& s, int at, int count, int source) {
  s.insertRows(at, count);
  // Inserting rows at `at` pushes a source row at or below it down by count: source 20, at 20,
  // count 3 leaves the source at 23, copied into 20, 21 and 22.
  const int moved = source >= at ? source + count : source;
  for (int i = 0; i < count; ++i) s.copyRow(moved, at + i);
}

}  // namespace

XlRange PNX_EstimateName(const XlSheet& sheet, const QString& name) {
  const XlRange r = sheet.namedRange(name);
  // Tries the plain name first, then the underscored one.
  return r.isValid() ? r : sheet.namedRange(QLatin1Char('_') + name);
}

void PNX_FillEstimateWorkbook(XlWorkbook& book, const EstimateWorkbookFill& fill) {
  if (book.sheets.isEmpty()) throw EstimateWorkbookError(QStringLiteral("シートがありません。"));
  XlSheet& s = book.sheets[0];
  const Names name{s};
  for (const char* n : kNames) name(n);
  // A code with no stored values reads as one empty text, so first() gives "" rather than failing.
  auto values = [&](int code) { return fill.values.value(code, QStringList{QString()}); };
  auto first = [&](int code) { return values(code).value(0); };

  // Lines beyond the template's go inside the areas, so that the names of the first line stay
  // and everything below moves down with them.
  qint64 count = 0;
  if (numeric(first(EF::kDetailCount), count)) {
    const int n = int(std::clamp<qint64>(wholeNumber(count), 0, kMaxDetailLines));
    if (n > kEstimateDetailLines) {
      // r is the template's 14th line; the copies go in before it, so the 15th (last) line and
      // every named cell below move down together.
      const int r = name("AKNAME").firstRow + kEstimateDetailLines - 2;  // the 14th line
      insertCopies(s, r, n - kEstimateDetailLines, r);
      // Renumbers column 0 from the 15th line on, since the copies carry the 14th line's number.
      // For n = 18: copies at r..r+2, the old 14th at r+3, the old 15th at r+4, and 15, 16, 17, 18
      // are written at r+1..r+4.
      for (int i = 0; i <= n - kEstimateDetailLines; ++i) s.setValue(r + 1 + i, 0, double(i + kEstimateDetailLines));
    }
  }
  if (numeric(first(EF::kNotesCount), count)) {
    // A count that does not parse leaves the template as it is; otherwise it is rounded and held
    // to 0..kMaxNotesLines.
    const int m = int(std::clamp<qint64>(wholeNumber(count), 0, kMaxNotesLines));
    if (m > kEstimateNotesLines) {
      const int b = name("NOTES").firstRow;
      // Copies the second notes line into place after it, so NOTES keeps its first row and DBINFO
      // moves down.
      insertCopies(s, b + 1, m - kEstimateNotesLines, b + 1);
    }
  }

  // offset counts rows below the name's first cell, in the name's first column.
  auto put = [&](const char* cell, int offset, const QVariant& v) {
    const XlRange r = name(cell);
    s.setValue(r.firstRow + offset, r.firstCol, v);
  };
  auto putText = [&](const char* cell, int code) {
    // A blank stored text leaves whatever the template holds in the cell.
    if (notBlank(first(code))) put(cell, 0, first(code));
  };
  auto putNumber = [&](const char* cell, int code, bool percent) {
    qint64 v = 0;
    if (!numeric(first(code), v)) return;
    // A rate is stored as percent, so a stored 8 goes into the cell as 0.08; a value that does not
    // parse leaves the cell untouched.
    put(cell, 0, percent ? QVariant(double(v) / double(kCurrencyScale) / 100.0) : numberCell(v));
  };

  put("CSNAME", 0, notBlank(first(EF::kCustomer)) ? first(EF::kCustomer) : fill.customerName);
  putText("CSTNNAME", EF::kContact);
  putNumber("ESNO", EF::kEstimateNo, false);
  putNumber("OPT1", EF::kOpt1, false);
  // OPT2 is numeric and OPT3 text, matching how PNX_ReadEstimateWorkbook reads them back.
  putNumber("OPT2", EF::kOpt1 + 1, false);
  putText("OPT3", EF::kOpt1 + 2);
  putNumber("OPT4", EF::kOpt1 + 3, false);
  putNumber("OPT5", EF::kOpt1 + 4, true);
  putNumber("OPT6", EF::kOpt1 + 5, true);

  if (PNX_EstimateStoredHasLines(fill.values)) {
    for (int c = 0; c < 6; ++c) {
      // Item name and unit are texts; quantity, unit price, price and cost are numbers.
      const bool text = c == 0 || c == 2;
      const QStringList list = values(EF::kName + c);
      for (int k = 0; k < list.size(); ++k) {
        qint64 v = 0;
        if (text && notBlank(list[k])) put(kLineNames[c], k, list[k]);
        if (!text && numeric(list[k], v)) put(kLineNames[c], k, numberCell(v));
      }
    }
  } else {
    // Without stored lines, the row's own figures become one line: quantity 1, unit price uriage,
    // cost uriage − arari. Read back, this gives sales uriage and gross profit uriage − (uriage −
    // arari) = arari.
    put("AKNAME", 0, fill.dealName);
    put("SURYO", 0, 1.0);
    put("TANKA", 0, numberCell(fill.uriage));
    put("GENKA", 0, numberCell(fill.uriage - fill.arari));
  }

  const QStringList notes = values(EF::kNote);
  // When the first note is blank, no note is written at all.
  if (notBlank(notes.value(0)))
    for (int k = 0; k < notes.size(); ++k)
      if (notBlank(notes[k])) put("NOTES", k, notes[k]);

  put("DBINFO", 0, fill.dbInfo);
  put("ESROW", 0, double(fill.akesseq));
}

namespace {

QString where(const QString& label, int row, int col) {
  return QStringLiteral("%1（%2）").arg(label, xlCellName(row, col));
}

// A cell as text: a number in its shortest decimal form, empty for an empty cell.
QString cellText(const QVariant& v, const QString& at) {
  if (!v.isValid() || v.isNull()) return {};
  if (v.typeId() == QMetaType::Double) {
    qint64 fixed = 0;
    if (!PNX_ParseCurrency(QString::number(v.toDouble(), 'f', 4), fixed))
      throw EstimateWorkbookError(QStringLiteral("%1の数値が大きすぎます。").arg(at));
    return PNX_CurrencyDecimalText(fixed);
  }
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  const QString t = v.toString();
  if (t.size() > kEstimateCellTextMax)
    throw EstimateWorkbookError(QStringLiteral("%1が長すぎます（%2文字、%3文字まで）。").arg(at).arg(t.size()).arg(kEstimateCellTextMax));
  return t;
}

// A cell that must hold a number or nothing.
std::optional<qint64> cellNumber(const QVariant& v, const QString& at) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  if (v.typeId() == QMetaType::Double) {
    qint64 fixed = 0;
    const double d = v.toDouble();
    if (!std::isfinite(d) || !PNX_ParseCurrency(QString::number(d, 'f', 4), fixed) || qAbs(fixed) >= kAmountLimit)
      throw EstimateWorkbookError(QStringLiteral("%1の数値が大きすぎます。").arg(at));
    return fixed;
  }
  // A boolean becomes "TRUE", which does not parse, so it is refused like any other non-numeric
  // text; a blank text counts as empty.
  const QString t = v.typeId() == QMetaType::Bool ? QStringLiteral("TRUE") : v.toString();
  if (t.trimmed().isEmpty()) return std::nullopt;
  qint64 fixed = 0;
  if (!PNX_ParseCurrency(t.trimmed(), fixed) || qAbs(fixed) >= kAmountLimit)
    throw EstimateWorkbookError(QStringLiteral("%1に数値でない値「%2」があります。").arg(at, t.left(40)));
  return fixed;
}

// a × b of two fixed-point values, a half away from zero.
qint64 times(qint64 a, qint64 b, const QString& at) {
  // Both factors are fixed point, so their product carries the scale twice. It is built in 128
  // bits and divided by the scale once, so it cannot overflow before the range check.
  const __int128 p = __int128(a) * b;
  const __int128 half = kCurrencyScale / 2;
  const __int128 r = (p >= 0 ? p + half : p - half) / kCurrencyScale;
  if (r >= kAmountLimit || r <= -kAmountLimit) throw EstimateWorkbookError(QStringLiteral("%1の金額が大きすぎます。").arg(at));
  return qint64(r);
}

qint64 plus(qint64 a, qint64 b) {
  // Both operands lie within ±kAmountLimit, so their sum cannot overflow qint64 before the check.
  const qint64 r = a + b;
  if (r >= kAmountLimit || r <= -kAmountLimit) throw EstimateWorkbookError(QStringLiteral("合計金額が大きすぎます。"));
  return r;
}

}  // namespace

bool PNX_EstimateStoredHasLines(const QHash<int, QStringList>& values) { return notBlank(values.value(EF::kName).value(0)); }

std::optional<std::pair<qint64, qint64>> PNX_EstimateStoredSums(const QHash<int, QStringList>& values) {
  qsizetype lines = 0;
  // The line count is the longest of the six lists, so a line missing from some codes still
  // counts.
  for (int c = 0; c < 6; ++c) lines = std::max(lines, values.value(EF::kName + c).size());
  // A value the workbook would not take as a number leaves its cell empty there.
  const auto number = [&](int code, qsizetype k) -> std::optional<qint64> {
    qint64 v = 0;
    return numeric(values.value(code).value(k), v) ? std::optional<qint64>(v) : std::nullopt;
  };
  qint64 sales = 0, cost = 0;
  try {
    for (qsizetype k = 0; k < lines; ++k) {
      const QString label = QStringLiteral("明細%1行目").arg(k + 1);
      const qint64 quantity = number(EF::kQuantity, k).value_or(0);
      const std::optional<qint64> price = number(EF::kPrice, k);
      // As on the read side, a line's price, when given, replaces quantity × unit price, and a
      // missing quantity counts as 0.
      sales = plus(sales, price ? *price : times(quantity, number(EF::kUnitPrice, k).value_or(0), label));
      cost = plus(cost, times(quantity, number(EF::kCost, k).value_or(0), label));
    }
    return std::pair{sales, plus(sales, -cost)};
  } catch (const EstimateWorkbookError&) {
    // A figure out of range gives no sums rather than an error.
    return std::nullopt;
  }
}

EstimateWorkbookReturn PNX_ReadEstimateWorkbook(const XlWorkbook& book) {
  if (book.sheets.isEmpty()) throw EstimateWorkbookError(QStringLiteral("シートがありません。"));
  const XlSheet& s = book.sheets[0];
  const Names name{s};
  for (const char* n : kNames) name(n);

  // Detail lines run from AKNAME down to the row above the 備考 heading, notes from NOTES down
  // to the row above DBINFO: names a spreadsheet program moves with every row added.
  const XlRange first = name("AKNAME");
  // One row, the 備考 heading, separates the last detail line from NOTES. With AKNAME on row 20 and
  // NOTES on row 36, there are 15 lines.
  const int lines = name("NOTES").firstRow - 1 - first.firstRow;
  const int notes = name("DBINFO").firstRow - name("NOTES").firstRow;
  if (lines < 1 || notes < 1) throw EstimateWorkbookError(QStringLiteral("明細行または備考行の並びが崩れています。"));
  // Every line column must start on AKNAME's row, or the cells of one line would come from
  // different rows.
  for (const char* n : kLineNames)
    if (name(n).firstRow != first.firstRow) throw EstimateWorkbookError(QStringLiteral("明細の1行目の名前「%1」の位置が違います。").arg(QLatin1String(n)));

  EstimateWorkbookReturn out;
  auto add = [&](int code, int line, const QString& v) { out.cells.append({code, line, v}); };
  auto at = [&](const char* n) {
    const XlRange r = name(n);
    return std::pair{r.firstRow, r.firstCol};
  };
  auto text = [&](const char* n, const QString& label) {
    const auto [r, c] = at(n);
    return cellText(s.value(r, c), where(label, r, c));
  };
  auto number = [&](const char* n, const QString& label) -> std::optional<qint64> {
    const auto [r, c] = at(n);
    return cellNumber(s.value(r, c), where(label, r, c));
  };
  auto decimal = [](const std::optional<qint64>& v) { return v ? PNX_CurrencyDecimalText(*v) : QString(); };

  // The counts are stored so that the next fill inserts the same number of rows.
  add(EF::kDetailCount, 1, QString::number(lines));
  add(EF::kNotesCount, 1, QString::number(notes));
  add(EF::kCustomer, 1, text("CSNAME", QStringLiteral("顧客名")));
  add(EF::kContact, 1, text("CSTNNAME", QStringLiteral("顧客担当者")));
  add(EF::kEstimateNo, 1, decimal(number("ESNO", QStringLiteral("見積No."))));
  for (int i = 0; i < 6; ++i) {
    const QByteArray n = "OPT" + QByteArray::number(i + 1);
    const QString label = QString::fromUtf8(kOptLabels[i]);
    if (i == 2) {
      add(EF::kOpt1 + i, 1, text(n.constData(), label));
      continue;
    }
    std::optional<qint64> v = number(n.constData(), label);
    // The two rates are kept as percent: 0.08 in the cell is stored as 8.
    if (v && (i == 4 || i == 5)) v = times(*v, 100 * kCurrencyScale, label);
    add(EF::kOpt1 + i, 1, decimal(v));
  }

  qint64 sales = 0, cost = 0;
  for (int k = 0; k < lines; ++k) {
    const int row = first.firstRow + k;
    std::optional<qint64> num[6];
    QString texts[6];
    for (int c = 0; c < 6; ++c) {
      const int col = name(kLineNames[c]).firstCol;
      const QString label = QStringLiteral("明細%1行目の%2").arg(k + 1).arg(QString::fromUtf8(kLineLabels[c]));
      if (c == 0 || c == 2) {
        texts[c] = cellText(s.value(row, col), where(label, row, col));
      } else {
        num[c] = cellNumber(s.value(row, col), where(label, row, col));
        texts[c] = decimal(num[c]);
      }
      // Every cell is added, empty ones included, with 1-based line numbers.
      add(EF::kName + c, k + 1, texts[c]);
    }
    const QString label = QStringLiteral("明細%1行目").arg(k + 1);
    const qint64 quantity = num[1].value_or(0);
    // An empty 価格 falls back to 数量 × 単価; an empty 数量 makes both products 0.
    sales = plus(sales, num[4] ? *num[4] : times(quantity, num[3].value_or(0), label));
    cost = plus(cost, times(quantity, num[5].value_or(0), label));
  }
  for (int k = 0; k < notes; ++k) {
    const int row = name("NOTES").firstRow + k;
    const int col = name("NOTES").firstCol;
    add(EF::kNote, k + 1, cellText(s.value(row, col), where(QStringLiteral("備考%1行目").arg(k + 1), row, col)));
  }
  out.uriage = sales;
  // Gross profit is sales minus the summed cost, range-checked like every other sum.
  out.arari = plus(sales, -cost);
  // The sums become the row's 売上額 and 粗利額, which the deal editor's cells must hold.
  const QString refusal = PNX_EstimateRowAmountsRefusal(out.uriage, out.arari);
  // The refusal text is appended to 明細の合計の, so the user sees which sums it concerns.
  if (!refusal.isEmpty()) throw EstimateWorkbookError(QStringLiteral("明細の合計の") + refusal);
  return out;
}
