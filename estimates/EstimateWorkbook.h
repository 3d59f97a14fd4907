#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/xl/Workbook.h"

// The estimate workbook 新規見積書 handed to the desktop spreadsheet for one row of a deal's
// estimate list: filled from the values the workbook left in T_AKEXCEL the last time, and read
// back into those values and the row's two sums when the user has saved it. Everything lies on
// the book's first sheet and is reached by defined names; nothing here touches the database.

// Field codes of T_AKEXCEL (AKKBN).
namespace EstimateField {
inline constexpr int kDetailCount = 1001, kNotesCount = 1002;
inline constexpr int kCustomer = 1, kContact = 2, kEstimateNo = 3;
inline constexpr int kOpt1 = 1011;  // 1011-1016: OPT1-OPT6
inline constexpr int kName = 101, kQuantity = 102, kUnit = 103, kUnitPrice = 104, kPrice = 105, kCost = 106;
inline constexpr int kNote = 201;
}  // namespace EstimateField

// The template's lines before rows are added.
inline constexpr int kEstimateDetailLines = 15;
inline constexpr int kEstimateNotesLines = 3;

// A workbook that lacks what the program needs, or a value that cannot be taken back. The
// text tells the user what and where; the caller names the file.
class EstimateWorkbookError : public std::runtime_error {
 public:
  explicit EstimateWorkbookError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
  QString message() const { return m_message; }

 private:
  QString m_message;
};

// What one hand-over fills in.
struct EstimateWorkbookFill {
  // The stored values by field code, each code's values in AKLINE order.
  QHash<int, QStringList> values;
  QString dealName;      // the default item name (txtAKName)
  QString customerName;  // CSNAME when none is stored (txtCustomer)
  qint64 uriage = 0;     // the row's sales and gross profit, fixed point
  qint64 arari = 0;
  QString dbInfo;        // the seven fields joined by "^"
  int akesseq = 0;       // ESROW
};

// Fills the first sheet of `book` (the template as read). Throws EstimateWorkbookError when a
// defined name is missing.
void PNX_FillEstimateWorkbook(XlWorkbook& book, const EstimateWorkbookFill& fill);

// One T_AKEXCEL value: the field code, its order and the text (empty for Null).
struct EstimateCellValue {
  int akkbn = 0;
  int akline = 0;
  QString value;
  bool operator==(const EstimateCellValue&) const = default;
};

// A saved workbook read back: the values to store under the row and its sums.
struct EstimateWorkbookReturn {
  QList<EstimateCellValue> cells;
  qint64 uriage = 0;  // Σ 価格, 数量 × 単価 where 価格 is empty
  qint64 arari = 0;   // uriage − Σ 数量 × 原価
};

// The longest text T_AKEXCEL.CELLVALUE holds.
inline constexpr int kEstimateCellTextMax = 1000;

// Reads and checks the first sheet of a saved workbook: numbers where numbers belong (a text
// there is refused, not taken as 0), texts within the column. Throws EstimateWorkbookError.
EstimateWorkbookReturn PNX_ReadEstimateWorkbook(const XlWorkbook& book);

// Whether the stored values give a workbook its detail lines: their first item name is not
// blank (else the workbook takes the row's own figures as its one line).
bool PNX_EstimateStoredHasLines(const QHash<int, QStringList>& values);

// The 売上額 and 粗利額 that a workbook filled from the stored values gives back when saved
// unchanged, summed as PNX_ReadEstimateWorkbook sums its lines; none when they cannot be summed
// (a figure beyond the amounts' range).
std::optional<std::pair<qint64, qint64>> PNX_EstimateStoredSums(const QHash<int, QStringList>& values);

// The range of a defined name of the sheet, also under the "_" that Excel puts in front of a
// name that reads as a cell (OPT1); invalid when there is neither.
XlRange PNX_EstimateName(const XlSheet& sheet, const QString& name);
