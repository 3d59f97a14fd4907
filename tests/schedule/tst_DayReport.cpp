/*
 * Checks how the calendars turn day-report rows into list lines: the text and colour item chosen
 * for each kind of entry, and how long text wraps. It also checks the time text on its own, the
 * search for entries by staff member, day, customer or deal, the customer and deal read back from
 * a line's keys, and the Monday of a date's week. Each case that reads the database builds its own
 * TestProgram with the entry fixture's rows, so no case sees another's data.
 */
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "EntryFixture.h"
#include "TestProgram.h"
#include "schedule/DayReport.h"

using namespace fixture;

static const QString kDay = QStringLiteral("20261214");

class tst_DayReport : public QObject {
  Q_OBJECT
 private slots:
  void dayListLines_data();
  void dayListLines();
  void newItemLine();
  void timeText_data();
  void timeText();
  void existsDR();
  void customerAndDealOfALine();
  void weekStart_data();
  void weekStart();
};

void tst_DayReport::dayListLines_data() {
  // One entry: start, end, customer, contents, category, purpose row (0: none); its lines
  // and their colour item.
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("end");
  QTest::addColumn<int>("csno");
  QTest::addColumn<QString>("contents");
  QTest::addColumn<int>("dvctno");
  QTest::addColumn<int>("dvno");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<int>("item");
  QTest::newRow("done visit") << "0900" << "1030" << 1 << "" << 1 << 2 << QStringList{"09:00～10:30 ABC"}
                              << int(ColorTable::LVNORMAL);
  QTest::newRow("three-digit time") << "930" << "1000" << 1 << "" << 1 << 2 << QStringList{"09:30～10:00 ABC"}
                                    << int(ColorTable::LVNORMAL);
  QTest::newRow("long name: two lines")
      << "0900" << "1000" << 2 << "" << 1 << 2 << QStringList{"09:00～10:00", "長い名前の取引先株式会社"}
      << int(ColorTable::LVNORMAL);
  // The row names count the full-width ～ as two bytes: "09:00～10:00 " is 5 + 2 + 5 + 1 = 13, so
  // twelve letters make 25 and stay on one line, while thirteen make 26 and move the text to a
  // second line. The twelve-character customer name wraps the same way.
  QTest::newRow("25 bytes: one line") << "0900" << "1000" << 1 << "abcdefghijkl" << 1 << 2
                                      << QStringList{"09:00～10:00 abcdefghijkl"} << int(ColorTable::LVNORMAL);
  QTest::newRow("26 bytes: two lines") << "0900" << "1000" << 1 << "abcdefghijklm" << 1 << 2
                                       << QStringList{"09:00～10:00", "abcdefghijklm"} << int(ColorTable::LVNORMAL);
  // With no time the text is a leading space and the name, and the colour falls to the plan item
  // even though the purpose row is a done one (DVNO 2).
  QTest::newRow("no time") << "" << "" << 1 << "" << 1 << 2 << QStringList{" ABC"} << int(ColorTable::LVPLAN);
  // Both times at 0000 count as no time, unlike timeText's "start midnight" case, where only the
  // start is 0000.
  QTest::newRow("midnight to midnight is no time")
      << "0000" << "0000" << 1 << "" << 1 << 2 << QStringList{" ABC"} << int(ColorTable::LVPLAN);
  QTest::newRow("start only") << "0900" << "" << 1 << "" << 1 << 2 << QStringList{"09:00～ ABC"}
                              << int(ColorTable::LVNORMAL);
  QTest::newRow("end only") << "" << "1000" << 1 << "" << 1 << 2 << QStringList{"～10:00 ABC"}
                            << int(ColorTable::LVNORMAL);
  // Contents take the place of the customer name. With neither (CSNO 0) the purpose name is shown,
  // and with no purpose row either (DVNO 0) the category name.
  QTest::newRow("contents before customer")
      << "0900" << "1000" << 1 << "展示会" << 1 << 2 << QStringList{"09:00～10:00 展示会"} << int(ColorTable::LVNORMAL);
  QTest::newRow("purpose name") << "0900" << "" << 0 << "" << 1 << 2 << QStringList{"09:00～ 商談"}
                                << int(ColorTable::LVNORMAL);
  QTest::newRow("category name") << "0900" << "" << 0 << "" << 1 << 0 << QStringList{"09:00～ 訪問"}
                                 << int(ColorTable::LVNORMAL);
  // The colour follows category and status: visits take LVPLAN when planned and LVNOVISIT when
  // cancelled. In-house entries take LVLOCAL whether planned or done and LVCANCEL when cancelled.
  // Done leave takes LVHL, and done travel takes LVNORMAL like a done visit.
  QTest::newRow("planned visit") << "0900" << "1000" << 1 << "" << 1 << 1 << QStringList{"09:00～10:00 ABC"}
                                 << int(ColorTable::LVPLAN);
  QTest::newRow("cancelled visit") << "0900" << "1000" << 1 << "" << 1 << 3 << QStringList{"09:00～10:00 ABC"}
                                   << int(ColorTable::LVNOVISIT);
  QTest::newRow("cancelled in-house") << "0900" << "1000" << 0 << "" << 2 << 12 << QStringList{"09:00～10:00 会議"}
                                      << int(ColorTable::LVCANCEL);
  QTest::newRow("done in-house") << "0900" << "1000" << 0 << "" << 2 << 11 << QStringList{"09:00～10:00 会議"}
                                 << int(ColorTable::LVLOCAL);
  QTest::newRow("planned in-house") << "0900" << "1000" << 0 << "" << 2 << 10 << QStringList{"09:00～10:00 会議"}
                                    << int(ColorTable::LVLOCAL);
  QTest::newRow("done leave") << "" << "" << 0 << "" << 4 << 20 << QStringList{" 休暇"} << int(ColorTable::LVHL);
  QTest::newRow("cancelled leave") << "" << "" << 0 << "" << 4 << 21 << QStringList{" 休暇"}
                                   << int(ColorTable::LVCANCEL);
  QTest::newRow("done travel") << "0800" << "0900" << 0 << "" << 3 << 17 << QStringList{"08:00～09:00 移動"}
                               << int(ColorTable::LVNORMAL);
  // With no category and no purpose row the first line is left empty and the contents go on the
  // second.
  QTest::newRow("planned visit without category")
      << "" << "" << 0 << "【営業予定】 次回訪問予定" << 0 << 0 << QStringList{"", "【営業予定】 次回訪問予定"}
      << int(ColorTable::LVPLAN);
}

void tst_DayReport::dayListLines() {
  QFETCH(QString, start);
  QFETCH(QString, end);
  QFETCH(int, csno);
  QFETCH(QString, contents);
  QFETCH(int, dvctno);
  QFETCH(int, dvno);
  QFETCH(QStringList, lines);
  QFETCH(int, item);
  // Each data row gets a fresh program and database. The entry is staff 2's DRSEQ 4, so its lines
  // must carry the keys {"2", day, "4"}.
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  // Empty strings are bound as a typed Null, so those columns hold Null rather than empty text.
  const auto orNull = [](const QString& s) { return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); };
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, CSNO, DVCTNO, DVNO, CONTENTS) "
             "VALUES (2, ?, 4, ?, ?, ?, ?, ?, ?)",
             {kDay, orNull(start), orNull(end), csno > 0 ? QVariant(csno) : QVariant(QMetaType::fromType<int>()),
              dvctno, dvno, orNull(contents)});
  // Every colour different, so the line shows which item it took.
  for (int i = 0; i < ColorTable::kItemCount; ++i) p.ctx->colors.values[i] = 1000 + i;
  // The calendars' day query.
  QSqlQuery q = db.exec(
      "SELECT DR.TNNO,DR.DRYMD,DR.DRSEQ,DR.DRSTARTTIME,DR.DRENDTIME,DR.CONTENTS,"
      "COALESCE(CS.CSNAMER,CS.CSNAME) CSNAMER,DV.DVMARK,DR.DVCTNO,DR.DVNO,DV.DVNAME,CT.CTNAME,CT.KBN1,DV.STATUS "
      "FROM ((T_DR DR LEFT JOIN M_CS CS ON DR.CSNO = CS.CSNO) LEFT JOIN M_DV DV ON (DR.DVNO = DV.DVNO) AND "
      "(DR.DVCTNO = DV.DVCTNO)) LEFT JOIN M_CT CT ON DR.DVCTNO = CT.CTNO WHERE DR.TNNO=? AND DR.DRYMD BETWEEN ? AND ? "
      "ORDER BY DR.DRYMD,DR.DRSEQ",
      {kOwner, kDay, kDay});
  QVERIFY(q.next());
  QList<DRListLine> list;
  // A holiday line is already in the list. The entry's lines must be appended after it and leave
  // it in place, which the size check of lines + 1 confirms.
  list.append(DRListLine{"【祝日】", 1, {"2", kDay, "0"}});
  PNX_AddDRListItem(list, p.ctx->colors, q.record());
  QCOMPARE(list.size(), lines.size() + 1);
  for (int i = 0; i < lines.size(); ++i) {
    const DRListLine& l = list.at(i + 1);
    QCOMPARE(l.text, lines.at(i));
    // Every line of the entry, a wrapped second line included, carries the same colour item and
    // the same keys.
    QCOMPARE(l.color, 1000 + item);
    QCOMPARE(l.subItems, (QStringList{"2", kDay, "4"}));
  }
}

void tst_DayReport::newItemLine() {
  ColorTable colors;
  colors.values[ColorTable::LVNEW] = 0x123456;
  const DRListLine l = PNX_DRNewItemLine(colors);
  QCOMPARE(l.text, QString("新規追加"));
  QCOMPARE(l.color, 0x123456);
  QVERIFY(!l.hasKeys());
  // The stored value keeps red in the low byte, so 0x123456 reads back as red 0x56, green 0x34,
  // blue 0x12.
  QCOMPARE(l.qcolor(), QColor(0x56, 0x34, 0x12));
}

void tst_DayReport::timeText_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("end");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<bool>("hasTime");
  QTest::newRow("both") << "0900" << "1030" << QStringList{"09:00～10:30 ABC"} << true;
  // An hour past 23 or a minute past 59 makes the pair count as no time, leaving only the leading
  // space and the name.
  QTest::newRow("invalid times") << "2500" << "0960" << QStringList{" ABC"} << false;
  // A start of 0000 with a real end still counts as a time.
  QTest::newRow("start midnight") << "0000" << "0100" << QStringList{"00:00～01:00 ABC"} << true;
}

void tst_DayReport::timeText() {
  QFETCH(QString, start);
  QFETCH(QString, end);
  QFETCH(QStringList, lines);
  QFETCH(bool, hasTime);
  QStringList got;
  // The flag starts as the opposite of the expected value, so the comparison proves the call
  // writes it.
  bool has = !hasTime;
  // The purpose 商談 and category 訪問 never appear in these lines because the customer text ABC is
  // given.
  PNX_DRTimeText(start, end, "ABC", "  ", got, has, "商談", "訪問");
  QCOMPARE(got, lines);
  QCOMPARE(has, hasTime);
}

void tst_DayReport::existsDR() {
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, CSNO, AKNO) VALUES (2, '20261214', 1, 5, 7)");
  // After the context come staff, date as a number, customer and deal. A 0 leaves that condition
  // out, so most calls below test one condition at a time.
  QVERIFY(PNX_ExistsDR(*p.ctx, kOwner, 20261214, 0, 0));
  QVERIFY(!PNX_ExistsDR(*p.ctx, kOwner, 20261215, 0, 0));
  QVERIFY(PNX_ExistsDR(*p.ctx, kOwner, 0, 0, 0));
  QVERIFY(!PNX_ExistsDR(*p.ctx, kOther, 0, 0, 0));
  // Customer 5 alone matches. Customer 5 with deal 7 matches only that pair, and deal 8 finds
  // nothing.
  QVERIFY(PNX_ExistsDR(*p.ctx, 0, 0, 5, 0));
  QVERIFY(!PNX_ExistsDR(*p.ctx, 0, 0, 6, 0));
  QVERIFY(PNX_ExistsDR(*p.ctx, 0, 0, 5, 7));
  QVERIFY(!PNX_ExistsDR(*p.ctx, 0, 0, 5, 8));
  // A -1 for staff and date also matches the row, here found by the deal alone.
  QVERIFY(PNX_ExistsDR(*p.ctx, -1, -1, 0, 7));
}

void tst_DayReport::customerAndDealOfALine() {
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, CSNO, AKNO) VALUES (2, '20261214', 1, 5, NULL)");
  int cs = -1, ak = -1;
  // An entry line's keys are staff, date and DRSEQ, as text.
  const DRListLine entryLine{"x", 0, {"2", "20261214", "1"}};
  PNX_GetDRCustomerDeal(*p.ctx, &entryLine, cs, ak, kOwner);
  QCOMPARE(cs, 5);
  // The deal column is Null, and it reads back as 0.
  QCOMPARE(ak, 0);
  const DRListLine newLine = PNX_DRNewItemLine(p.ctx->colors);
  // cs still holds 5 from the call above, so the 0 shows that a line without keys clears it.
  PNX_GetDRCustomerDeal(*p.ctx, &newLine, cs, ak, kOwner);
  QCOMPARE(cs, 0);
  // A line whose DRSEQ key is 0, as the holiday line has, yields no customer.
  const DRListLine holiday{"【祝日】", 0, {"2", "20261214", "0"}};
  cs = -1;
  PNX_GetDRCustomerDeal(*p.ctx, &holiday, cs, ak, kOwner);
  QCOMPARE(cs, 0);
  cs = -1;
  // cs is reset to -1 before this call and the one above, so the 0 must come from the call.
  PNX_GetDRCustomerDeal(*p.ctx, nullptr, cs, ak, kOwner);
  QCOMPARE(cs, 0);
  // The staff member is the argument, not the line's first key.
  PNX_GetDRCustomerDeal(*p.ctx, &entryLine, cs, ak, kOther);
  QCOMPARE(cs, 0);
}

void tst_DayReport::weekStart_data() {
  QTest::addColumn<QString>("date");
  QTest::addColumn<QDate>("monday");
  // Dates are accepted both with slashes and as eight digits. Saturday and Sunday go back to the
  // Monday before them, so a week runs Monday to Sunday.
  QTest::newRow("monday") << "2026/12/14" << QDate(2026, 12, 14);
  QTest::newRow("saturday") << "2026/12/19" << QDate(2026, 12, 14);
  QTest::newRow("sunday") << "2026/12/20" << QDate(2026, 12, 14);
  // 2027-01-02 is a Saturday, so its week starts in the previous year.
  QTest::newRow("across the year") << "20270102" << QDate(2026, 12, 28);
  // An impossible month gives a null QDate.
  QTest::newRow("not a date") << "2026/13/01" << QDate();
}

void tst_DayReport::weekStart() {
  QFETCH(QString, date);
  QFETCH(QDate, monday);
  QCOMPARE(PNX_WeekStartDate(date), monday);
}

QTEST_MAIN(tst_DayReport)
#include "tst_DayReport.moc"
