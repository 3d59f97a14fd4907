/*
 * Checks JapaneseEra::format against a table of dates and patterns: era names, era letters and
 * short names, era years with and without padding, months, days, weekday names, era boundaries, a
 * date before the first era and an invalid date. Each row's date, pattern and expected text feed
 * one QCOMPARE.
 */
#include <QTest>

#include "platform/text/JapaneseEra.h"

class tst_JapaneseEra : public QObject {
  Q_OBJECT
 private slots:
  void format_data();
  void format();
};

// "e" writes the era year unpadded and "ee" pads it to two digits (令和01); "g" gives the letter and
// "gg" the short name. The boundary rows pin each change of era to its first day: 2019-04-30 is
// 平成31, 2019-05-01 is 令和01. Before the first era the name is empty and the year is the western
// one. An invalid date gives an empty string.
void tst_JapaneseEra::format_data() {
  QTest::addColumn<QDate>("date");
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<QString>("out");
  const QString day = QStringLiteral("ggg e年 m月 d日");
  const QString print = QStringLiteral("gggee年mm月dd日");
  QTest::newRow("day label") << QDate(2026, 12, 14) << day << "令和 8年 12月 14日";
  QTest::newRow("print form") << QDate(2008, 5, 1) << print << "平成20年05月01日";
  QTest::newRow("first day of Reiwa") << QDate(2019, 5, 1) << print << "令和01年05月01日";
  QTest::newRow("last day of Heisei") << QDate(2019, 4, 30) << print << "平成31年04月30日";
  QTest::newRow("first day of Heisei") << QDate(1989, 1, 8) << day << "平成 1年 1月 8日";
  QTest::newRow("last day of Showa") << QDate(1989, 1, 7) << day << "昭和 64年 1月 7日";
  QTest::newRow("Taisho") << QDate(1920, 3, 3) << day << "大正 9年 3月 3日";
  QTest::newRow("Meiji") << QDate(1900, 1, 1) << day << "明治 33年 1月 1日";
  QTest::newRow("letter and short name") << QDate(2024, 2, 29) << "g/gg/ee" << "R/令/06";
  QTest::newRow("weekday") << QDate(2026, 12, 14) << "m/d(aaa)" << "12/14(月)";
  QTest::newRow("western year kept") << QDate(2026, 1, 2) << "yyyy/mm/dd" << "2026/01/02";
  QTest::newRow("before the first era") << QDate(1800, 1, 1) << day << " 1800年 1月 1日";
  QTest::newRow("invalid date") << QDate() << day << "";
}

void tst_JapaneseEra::format() {
  QFETCH(QDate, date);
  QFETCH(QString, pattern);
  QFETCH(QString, out);
  QCOMPARE(JapaneseEra::format(date, pattern), out);
}

QTEST_GUILESS_MAIN(tst_JapaneseEra)
#include "tst_JapaneseEra.moc"
