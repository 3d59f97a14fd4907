/*
 * Finds a date's era by scanning the newest-first table, and formats dates by walking the pattern
 * in runs of one repeated character. Each run is matched against a token. A run longer than its
 * token is consumed only as far as the token, and the rest is read as a new run on the next pass.
 * Characters that are no token are copied one at a time.
 */
#include "platform/text/JapaneseEra.h"

#include <iterator>

namespace JapaneseEra {

namespace {

// Newest first, so the first era that started on or before a date is its era.
const Era kEras[] = {
    {QDate(2019, 5, 1), "令和", "R"},
    {QDate(1989, 1, 8), "平成", "H"},
    {QDate(1926, 12, 25), "昭和", "S"},
    {QDate(1912, 7, 30), "大正", "T"},
    {QDate(1868, 1, 25), "明治", "M"},
};

// Counts how many times the character at `at` repeats from there; `at` must lie inside the
// pattern.
int runLength(const QString& pattern, qsizetype at) {
  const QChar ch = pattern.at(at);
  int n = 1;
  while (at + n < pattern.size() && pattern.at(at + n) == ch) ++n;
  return n;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

const Era* eraOf(QDate date) {
  if (!date.isValid()) return nullptr;
  for (const Era& era : kEras)
    if (date >= era.start) return &era;
  return nullptr;
}

int eraYear(QDate date) {
  const Era* era = eraOf(date);
  // A date in 2026 under 令和 gives 2026 - 2019 + 1 = 8; an era's first calendar year is 1 whatever
  // its starting day.
  return era ? date.year() - era->start.year() + 1 : date.year();
}

QString format(QDate date, const QString& pattern) {
  if (!date.isValid()) return {};
  static const char* const kWeekdays[] = {"月", "火", "水", "木", "金", "土", "日"};
  const Era* era = eraOf(date);
  QString out;
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar ch = pattern.at(i);
    const int n = runLength(pattern, i);
    int used = n;
    if (ch == u'g') {
      const QString name = era ? QString::fromUtf8(era->name) : QString();
      // Four or more g take three as the name and leave the rest as a new run, so "gggg" gives the
      // name and then the letter.
      if (n >= 3) {
        out += name;
        used = 3;
      } else if (n == 2) {
        out += name.left(1);
      } else {
        out += era ? QString::fromLatin1(era->letter) : QString();
      }
    } else if (ch == u'e') {
      // "eee" is read as ee followed by e, giving the year twice.
      used = qMin(n, 2);
      out += used == 2 ? twoDigits(eraYear(date)) : QString::number(eraYear(date));
    } else if (ch == u'y' && n >= 4) {
      used = 4;
      out += QString::number(date.year());
    } else if (ch == u'm') {
      used = qMin(n, 2);
      out += used == 2 ? twoDigits(date.month()) : QString::number(date.month());
    } else if (ch == u'd') {
      used = qMin(n, 2);
      out += used == 2 ? twoDigits(date.day()) : QString::number(date.day());
    } else if (ch == u'a' && n >= 3) {
      used = 3;
      // dayOfWeek runs from 1 for Monday to 7 for Sunday, so the table starts at 月.
      out += QString::fromUtf8(kWeekdays[date.dayOfWeek() - 1]);
    } else {
      used = 1;
      out += ch;
    }
    i += used;
  }
  return out;
}

}  // namespace JapaneseEra
