#include <QTest>

#include "core/StoredDate.h"

class tst_StoredDate : public QObject {
  Q_OBJECT
 private slots:
  void storedTexts_data();
  void storedTexts();
  void message_data();
  void message();
  void textMessage();
};

void tst_StoredDate::storedTexts_data() {
  QTest::addColumn<QString>("stored");
  QTest::addColumn<bool>("month");
  QTest::addColumn<QDate>("date");      // what a box shows; null: nothing
  QTest::addColumn<bool>("unshowable");  // said when the editor opens
  QTest::newRow("a day") << "20250228" << false << QDate(2025, 2, 28) << false;
  QTest::newRow("blanks around") << " 20250228 " << false << QDate(2025, 2, 28) << false;
  QTest::newRow("30 February") << "20250230" << false << QDate() << true;
  QTest::newRow("the range's last day") << "99981231" << false << QDate(9998, 12, 31) << false;
  QTest::newRow("past the range") << "99990101" << false << QDate() << true;
  QTest::newRow("the range's first day") << "19000101" << false << QDate(1900, 1, 1) << false;
  QTest::newRow("before the range") << "18991231" << false << QDate() << true;
  QTest::newRow("letters") << "2025O228" << false << QDate() << true;
  QTest::newRow("a slash form") << "2025/02/28" << false << QDate() << true;
  QTest::newRow("too short") << "202502" << false << QDate() << true;
  QTest::newRow("empty: no value") << "" << false << QDate() << false;
  QTest::newRow("0: no value") << "0" << false << QDate() << false;
  QTest::newRow("a month") << "202502" << true << QDate(2025, 2, 1) << false;
  QTest::newRow("month 13") << "202513" << true << QDate() << true;
  QTest::newRow("month 00") << "202500" << true << QDate() << true;
  QTest::newRow("a month past the range") << "999901" << true << QDate() << true;
  QTest::newRow("a day in a month box") << "20250228" << true << QDate() << true;
}

void tst_StoredDate::storedTexts() {
  QFETCH(QString, stored);
  QFETCH(bool, month);
  QFETCH(QDate, date);
  QFETCH(bool, unshowable);
  QCOMPARE(PNX_StoredDate(stored, month), date);
  QCOMPARE(PNX_StoredDateUnshowable(stored, month), unshowable);
}

void tst_StoredDate::message_data() {
  QTest::addColumn<QStringList>("values");  // field=stored, "!" in front: the box keeps a date
  QTest::addColumn<QString>("expected");
  const QString head = "保存されている次の値は、日付として表示できません。\r\n";
  QTest::newRow("one") << QStringList{"次回訪問予定日=20250230"}
                       << head + "「次回訪問予定日」：20250230\r\n日付を選ばずに保存すると、この値は消去されます。";
  QTest::newRow("several") << QStringList{"受注年月=202513", "納品日=99990101"}
                           << head + "「受注年月」：202513\r\n「納品日」：99990101\r\n"
                                     "日付を選ばずに保存すると、これらの値は消去されます。";
  QTest::newRow("a box that keeps a date") << QStringList{"!日付=20250230"}
                                           << head + "「日付」：20250230\r\n保存すると、表示している日付が保存されます。";
  QTest::newRow("both kinds") << QStringList{"!日付=20250230", "納品日=0000000x"}
                              << head + "「日付」：20250230\r\n「納品日」：0000000x\r\n"
                                        "日付を選ばずに保存すると、空欄の項目の値は消去されます。\r\n"
                                        "保存すると、表示している日付が保存されます。";
}

void tst_StoredDate::message() {
  QFETCH(QStringList, values);
  QFETCH(QString, expected);
  UnshownValues u;
  QVERIFY(u.isEmpty());
  QCOMPARE(u.message(), QString());
  for (QString v : values) {
    const bool keeps = v.startsWith(u'!');
    if (keeps) v.remove(0, 1);
    u.add(v.section(u'=', 0, 0), v.section(u'=', 1), !keeps);
  }
  QCOMPARE(u.message(), expected);
  u.clear();
  QVERIFY(u.isEmpty());
}

// Texts a one-line box shows otherwise come in the same one warning, after the dates, each with
// what the box shows and the save stores.
void tst_StoredDate::textMessage() {
  UnshownValues u;
  u.add(QStringLiteral("受注年月"), QStringLiteral("202513"));
  u.addText(QStringLiteral("顧客名"), QStringLiteral("山田\r\n商店"), QStringLiteral("山田 商店"));
  u.addText(QStringLiteral("住所２"), QStringLiteral("ビル\t3階\x1b"), QStringLiteral("ビル3階"));
  QCOMPARE(u.message(), QStringLiteral("保存されている次の値は、日付として表示できません。\r\n「受注年月」：202513\r\n"
                                       "日付を選ばずに保存すると、この値は消去されます。\r\n\r\n"
                                       "保存されている次の値は、1行の欄にそのままでは表示できません。\r\n"
                                       "「顧客名」：山田（改行）商店\r\n　→ 山田 商店\r\n"
                                       "「住所２」：ビル（タブ）3階[U+001B]\r\n　→ ビル3階\r\n"
                                       "保存すると、表示している値（→の後）が保存されます。"));
  UnshownValues texts;
  texts.addText(QStringLiteral("休日名"), QStringLiteral("元\n日"), QStringLiteral("元 日"));
  QCOMPARE(texts.message(), QStringLiteral("保存されている次の値は、1行の欄にそのままでは表示できません。\r\n"
                                           "「休日名」：元（改行）日\r\n　→ 元 日\r\n"
                                           "保存すると、表示している値（→の後）が保存されます。"));
}

QTEST_MAIN(tst_StoredDate)
#include "tst_StoredDate.moc"
