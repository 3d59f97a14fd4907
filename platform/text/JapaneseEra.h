#pragma once

#include <QDate>
#include <QString>

// Japanese era dates from the program's own table of eras (明治 to 令和). A date before the
// first era has no era: its name is empty and its era year is the Western year.
namespace JapaneseEra {

struct Era {
  QDate start;         // first day of the era
  const char* name;    // 令和
  const char* letter;  // R
};

// The era a date falls in, or nullptr before the first era.
const Era* eraOf(QDate date);
// The year within the era: 1 in the era's first (calendar) year.
int eraYear(QDate date);

// Formats a date by a pattern of these tokens; every other character is copied:
//   ggg era name (令和), gg its first character (令), g its letter (R),
//   ee / e era year with / without a leading zero, yyyy Western year,
//   mm / m month, dd / d day (with / without a leading zero), aaa weekday (日 月 火 水 木 金 土).
// "ggg e年 m月 d日" gives "令和 8年 12月 14日". An invalid date gives an empty text.
QString format(QDate date, const QString& pattern);

}  // namespace JapaneseEra
