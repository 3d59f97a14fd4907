/*
 * Tests how date texts as stored are turned into what a date or month box shows, and the single
 * warning that lists values a box cannot show as stored. PNX_StoredDate and
 * PNX_StoredDateUnshowable are checked together on each row, so every text that gives a null date
 * is either an empty value or one flagged as unshowable. UnshownValues collects field, stored and
 * shown triples and builds one message from them, with a head and tail chosen by its origin.
 */
#include <QTest>

#include "core/StoredDate.h"

class tst_StoredDate : public QObject {
  Q_OBJECT
 private slots:
  void storedTexts_data();
  void storedTexts();
  void message_data();
  void message();
};

void tst_StoredDate::storedTexts_data() {
  QTest::addColumn<QString>("stored");
  QTest::addColumn<bool>("month");
  QTest::addColumn<QDate>("date");      // what a box shows; null: nothing
  QTest::addColumn<bool>("unshowable");  // said when the editor opens
  QTest::newRow("a day") << "20250228" << false << QDate(2025, 2, 28) << false;
  // Blanks around the eight digits are ignored.
  QTest::newRow("blanks around") << " 20250228 " << false << QDate(2025, 2, 28) << false;
  // A day the calendar lacks gives no date and is flagged, rather than rolling over into March.
  QTest::newRow("30 February") << "20250230" << false << QDate() << true;
  // The range runs from 1900-01-01 to 9998-12-31; a day just outside either end is unshowable.
  QTest::newRow("the range's last day") << "99981231" << false << QDate(9998, 12, 31) << false;
  QTest::newRow("past the range") << "99990101" << false << QDate() << true;
  QTest::newRow("the range's first day") << "19000101" << false << QDate(1900, 1, 1) << false;
  QTest::newRow("before the range") << "18991231" << false << QDate() << true;
  QTest::newRow("letters") << "2025O228" << false << QDate() << true;
  QTest::newRow("a slash form") << "2025/02/28" << false << QDate() << true;
  QTest::newRow("too short") << "202502" << false << QDate() << true;
  // Empty and 0 both mean nothing stored: the box is empty and nothing is flagged.
  QTest::newRow("empty: no value") << "" << false << QDate() << false;
  QTest::newRow("0: no value") << "0" << false << QDate() << false;
  // In a month box six digits give the first day of that month, and an eight-digit day is refused
  // there.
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

// One warning names every value an editor's boxes could not show as stored, dates, texts, choices
// and codes alike, with what the box shows, and says that a box left alone keeps its value.
void tst_StoredDate::message_data() {
  QTest::addColumn<QStringList>("values");  // field=stored=shown
  QTest::addColumn<bool>("defaults");        // the settings' defaults of a new record, nothing stored
  QTest::addColumn<QString>("expected");
  const QString head = "保存されている次の値は、この画面にそのまま表示できません。\r\n";
  const QString tail = "\r\n欄を変更しなければ、保存されている値のまま残ります。欄を変更して保存すると、表示している値（→の後）が保存されます。";
  QTest::newRow("a date an optional box leaves blank")
      << QStringList{"次回訪問予定日=20250230="} << false << head + "「次回訪問予定日」：20250230\r\n　→ （空欄）" + tail;
  QTest::newRow("a date a box must show")
      << QStringList{"日付=20250230=2026/12/16"} << false << head + "「日付」：20250230\r\n　→ 2026/12/16" + tail;
  // In the stored text a CRLF becomes one line-break mark, a tab a tab mark and another control
  // character its U+ code; an empty shown part reads as blank and an empty stored part as empty.
  QTest::newRow("texts, a choice and a code")
      << QStringList{"顧客名=山田\r\n商店=山田 商店", "住所２=ビル\t3階\x1b=ビル3階", "締日=45=", "得意先コード==00000-000"}
      << false << head +
             "「顧客名」：山田（改行）商店\r\n　→ 山田 商店\r\n"
             "「住所２」：ビル（タブ）3階[U+001B]\r\n　→ ビル3階\r\n"
             "「締日」：45\r\n　→ （空欄）\r\n"
             "「得意先コード」：（空）\r\n　→ 00000-000" +
             tail;
  // With SettingDefaults both head and tail change: the value is called a default, and a box left
  // alone saves that default.
  QTest::newRow("a default of the settings")
      << QStringList{"リース料率=2.123456=2.1235"} << true
      << "設定されている次の既定値は、この画面にそのまま表示できません。\r\n「リース料率」：2.123456\r\n　→ 2.1235\r\n"
         "欄を変更しなければ、既定値のまま保存されます。欄を変更して保存すると、表示している値（→の後）が保存されます。";
}

void tst_StoredDate::message() {
  QFETCH(QStringList, values);
  QFETCH(bool, defaults);
  QFETCH(QString, expected);
  // Origin chooses the message's head and tail: values stored in a record, or the settings'
  // defaults of a new one.
  UnshownValues u(defaults ? UnshownValues::Origin::SettingDefaults : UnshownValues::Origin::Stored);
  QVERIFY(u.isEmpty());
  QCOMPARE(u.message(), QString());
  // Each row packs field=stored=shown, and the fields are added in row order, which is the order
  // the message lists them.
  for (const QString& v : values) u.add(v.section(u'=', 0, 0), v.section(u'=', 1, 1), v.section(u'=', 2, 2));
  QCOMPARE(u.message(), expected);
  // clear empties the list so the same object can collect another editor's values.
  u.clear();
  QVERIFY(u.isEmpty());
}

QTEST_MAIN(tst_StoredDate)
#include "tst_StoredDate.moc"
