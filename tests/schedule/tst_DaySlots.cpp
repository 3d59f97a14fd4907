/*
 * Checks how entries are placed in a day's row of ten-minute slots: which slots an entry and its
 * travel before and after cover, and the slot code and text chosen from category kind and status.
 * It also checks that a later entry overwrites shared slots, and it reads every staff member's row
 * for a day from the database with department and staff filters. describe folds a row back into
 * readable runs, so each case compares a single string.
 */
#include <QTest>

#include "ReportFixture.h"
#include "schedule/DaySlots.h"

using namespace report_fixture;

namespace {

// The occupied slots of a row as runs "HH:MM-HH:MM code/DRSEQ text", in slot order.
QString describe(const DaySlotRow& row) {
  QStringList runs;
  for (int s = 0; s < kDaySlots;) {
    if (row[s].isEmpty()) {
      ++s;
      continue;
    }
    int e = s;
    while (e + 1 < kDaySlots && row[e + 1].sameRun(row[s])) ++e;
    // Both ends are slot start times, so a run printed 09:30-10:50 covers nine slots, up to 11:00.
    runs << QStringLiteral("%1-%2 %3/%4 %5")
                .arg(PNX_DaySlotTimeText(s), PNX_DaySlotTimeText(e))
                .arg(row[s].code)
                .arg(row[s].drseq)
                .arg(row[s].text);
    s = e + 1;
  }
  return runs.join(QStringLiteral(", "));
}

// Builds a done visit (kind 1, status 2) for today, with customer ABC, purpose 商談 and category 訪問.
// Times are HHMM text, and the travel minutes default to none.
DayEntryRow doneVisit(int seq, const QString& start, const QString& end, int moveB = 0, int moveA = 0) {
  DayEntryRow e;
  e.drseq = seq;
  e.drymd = kToday;
  e.start = start;
  e.end = end;
  e.moveB = moveB;
  e.moveA = moveA;
  e.kbn1 = 1;
  e.status = 2;
  e.csnamer = QStringLiteral("ABC");
  e.dvname = QStringLiteral("商談");
  e.ctname = QStringLiteral("訪問");
  return e;
}

}  // namespace

class tst_DaySlots : public QObject {
  Q_OBJECT
 private slots:
  void slotTable_data();
  void slotTable();
  void codesAndTexts_data();
  void codesAndTexts();
  void laterEntryWinsSharedSlots();
  void readDay();
};

void tst_DaySlots::slotTable_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("end");
  QTest::addColumn<int>("moveB");
  QTest::addColumn<int>("moveA");
  QTest::addColumn<QString>("expected");
  // The start is rounded up to the next slot, and the slot holding the end is kept when the end
  // falls inside it. So 09:35 begins at 09:40 and 10:05 still takes the 10:00 slot, while an end
  // of exactly 11:00 stops at 10:50.
  QTest::newRow("09:35-10:05") << "0935" << "1005" << 0 << 0 << "09:40-10:00 2/1 ABC";
  QTest::newRow("09:30-11:00 nine slots") << "0930" << "1100" << 0 << 0 << "09:30-10:50 2/1 ABC";
  // Travel before takes its minutes from the start and rounds up the same way: 09:00 less 25 is
  // 08:35, giving 08:40 and 08:50. These slots get code 1 and the text 移動 under the entry's DRSEQ.
  QTest::newRow("25 minutes before 09:00") << "0900" << "1000" << 25 << 0
                                            << "08:40-08:50 1/1 移動, 09:00-09:50 2/1 ABC";
  QTest::newRow("travel after") << "0900" << "1000" << 0 << 30 << "09:00-09:50 2/1 ABC, 10:00-10:20 1/1 移動";
  // 00:20 less 60 would fall before midnight, so the travel is cut at the first slot. Travel after
  // a 24:00 end would begin past the last slot, 23:50, and is dropped.
  QTest::newRow("travel before 00:20 stops at 00:00") << "0020" << "0100" << 60 << 0
                                                      << "00:00-00:10 1/1 移動, 00:20-00:50 2/1 ABC";
  QTest::newRow("travel after 23:50 not drawn") << "2330" << "2400" << 0 << 60 << "23:30-23:50 2/1 ABC";
  // A time of "0" counts as none. With no end nothing is drawn, travel included, while a missing
  // start makes the entry begin at 00:00.
  QTest::newRow("start without end") << "0900" << "0" << 30 << 30 << "";
  QTest::newRow("end without start") << "0" << "0030" << 0 << 0 << "00:00-00:20 2/1 ABC";
  QTest::newRow("three-digit start") << "930" << "1000" << 0 << 0 << "09:30-09:50 2/1 ABC";
  QTest::newRow("neither time") << "0" << "0" << 30 << 0 << "";
}

void tst_DaySlots::slotTable() {
  QFETCH(QString, start);
  QFETCH(QString, end);
  QFETCH(int, moveB);
  QFETCH(int, moveA);
  QFETCH(QString, expected);
  DaySlotRow row;
  PNX_PlaceDayEntry(doneVisit(1, start, end, moveB, moveA), row);
  QCOMPARE(describe(row), expected);
}

void tst_DaySlots::codesAndTexts_data() {
  QTest::addColumn<QVariant>("kbn1");
  QTest::addColumn<QVariant>("status");
  QTest::addColumn<QString>("contents");  // what the query's CASEs make of the contents
  QTest::addColumn<QString>("csnamer");
  QTest::addColumn<QString>("expected");
  const QVariant none;
  // The codes in these rows are 1 for travel, 2 for a done visit, 3 for done in-house, 4 for
  // planned of any kind and 5 for done leave.
  QTest::newRow("done visit, short name") << QVariant(1) << QVariant(2) << "" << "ABC" << "10:00-10:50 2/1 ABC";
  QTest::newRow("done visit, contents") << QVariant(1) << QVariant(2) << "見積提出" << "見積提出"
                                        << "10:00-10:50 2/1 見積提出";
  // A visit with an empty csnamer falls back to the ctname text.
  QTest::newRow("done visit, no name: category") << QVariant(1) << QVariant(2) << "" << "" << "10:00-10:50 2/1 訪問";
  QTest::newRow("planned visit") << QVariant(1) << QVariant(1) << "" << "ABC" << "10:00-10:50 4/1 ABC";
  // Kinds other than 1 show the purpose name, here doneVisit's 商談, whatever csnamer and ctname
  // hold.
  QTest::newRow("done in-house shows purpose") << QVariant(2) << QVariant(2) << "打合せ" << "打合せ"
                                               << "10:00-10:50 3/1 商談";
  QTest::newRow("done travel") << QVariant(3) << QVariant(2) << "" << "" << "10:00-10:50 1/1 商談";
  QTest::newRow("planned leave") << QVariant(4) << QVariant(1) << "" << "" << "10:00-10:50 4/1 商談";
  QTest::newRow("done leave") << QVariant(4) << QVariant(2) << "" << "" << "10:00-10:50 5/1 商談";
  // A cancelled entry is not placed at all, and neither is one without a category kind or without
  // a purpose status.
  QTest::newRow("cancelled") << QVariant(1) << QVariant(3) << "" << "ABC" << "";
  QTest::newRow("no category") << none << none << "" << "" << "";
  QTest::newRow("no purpose row") << QVariant(1) << none << "" << "ABC" << "";
}

void tst_DaySlots::codesAndTexts() {
  QFETCH(QVariant, kbn1);
  QFETCH(QVariant, status);
  QFETCH(QString, contents);
  QFETCH(QString, csnamer);
  QFETCH(QString, expected);
  DayEntryRow e = doneVisit(1, QStringLiteral("1000"), QStringLiteral("1100"));
  e.kbn1 = kbn1;
  e.status = status;
  e.csnamer = csnamer;
  e.ctname = contents.isEmpty() ? QStringLiteral("訪問") : contents;
  DaySlotRow row;
  PNX_PlaceDayEntry(e, row);
  QCOMPARE(describe(row), expected);
  QCOMPARE(PNX_DaySlotColorItem(SlotMove), ColorTable::DRMOVE);
  QCOMPARE(PNX_DaySlotColorItem(SlotOut), ColorTable::DROUT);
  QCOMPARE(PNX_DaySlotColorItem(SlotIn), ColorTable::DRIN);
  QCOMPARE(PNX_DaySlotColorItem(SlotPlan), ColorTable::DRPLAN);
  QCOMPARE(PNX_DaySlotColorItem(SlotHoliday), ColorTable::DRHOLIDAY);
}

void tst_DaySlots::laterEntryWinsSharedSlots() {
  DaySlotRow row;
  PNX_PlaceDayEntry(doneVisit(2, QStringLiteral("1000"), QStringLiteral("1100")), row);
  DayEntryRow later = doneVisit(3, QStringLiteral("1030"), QStringLiteral("1130"), 10);
  later.csnamer = QStringLiteral("XYZ");
  PNX_PlaceDayEntry(later, row);
  // The later entry's travel slot at 10:20 and its own slots from 10:30 replace the earlier
  // entry's, which keeps only 10:00 and 10:10.
  QCOMPARE(describe(row), QStringLiteral("10:00-10:10 2/2 ABC, 10:20-10:20 1/3 移動, 10:30-11:20 2/3 XYZ"));
}

void tst_DaySlots::readDay() {
  Env env;
  Db& db = *env.db;
  // The owner's visit 09:00-10:00 has 20 minutes of travel before it, which gives the slots 08:40
  // and 08:50.
  put(db, {.tnno = kOwner, .drseq = 1, .start = "0900", .end = "1000", .moveB = 20, .csno = 1});
  put(db, {.tnno = kOwner, .drseq = 2, .start = "1300", .end = "1400", .dvctno = 2, .dvno = kKaigiDone,
           .contents = "定例"});
  // An entry on another day and one of the deleted staff member must not show.
  put(db, {.tnno = kOwner, .drymd = "20261215", .drseq = 1, .start = "0900", .end = "1000", .csno = 1});
  // Jiro's planned visit takes code 4 and shows its contents 下見 instead of the customer's name.
  put(db, {.tnno = kJiro, .drseq = 1, .start = "1000", .end = "1030", .csno = 2, .dvno = kShodanPlan,
           .contents = "下見"});
  put(db, {.tnno = kRetired, .drseq = 1, .start = "0900", .end = "1000", .csno = 1});

  const QDate day(2026, 12, 14);
  QList<DayStaffRow> rows = PNX_ReadDaySlots(env.ctx(), day, 0, 0);
  QStringList staff;
  for (const DayStaffRow& r : rows) staff << QStringLiteral("%1 %2").arg(r.tnno).arg(r.tnname);
  // Every live staff member of every department, in number order; the deleted one left out.
  QCOMPARE(staff, QStringList({"1 管理者", "2 営業 太郎", "3 営業 花子", "4 営業 次郎"}));
  QCOMPARE(describe(rows.at(1).slotRow), QStringLiteral("08:40-08:50 1/1 移動, 09:00-09:50 2/1 ABC, 13:00-13:50 3/2 会議"));
  // Staff 3 has no entries yet still gets a row, with every slot empty.
  QCOMPARE(describe(rows.at(2).slotRow), QString());
  QCOMPARE(describe(rows.at(3).slotRow), QStringLiteral("10:00-10:20 4/1 下見"));
  // Slot 54 is 09:00 (54 × 10 minutes), and it carries the entry's date.
  QCOMPARE(rows.at(1).slotRow[54].drymd, kToday);

  // A department number keeps only that department's staff, and a staff number narrows the result
  // to that one member.
  rows = PNX_ReadDaySlots(env.ctx(), day, kSecondDept, 0);
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows.at(0).tnno, kJiro);
  rows = PNX_ReadDaySlots(env.ctx(), day, 1, kOwner);
  QCOMPARE(rows.size(), 1);
  QCOMPARE(rows.at(0).tnno, kOwner);
}

QTEST_MAIN(tst_DaySlots)
#include "tst_DaySlots.moc"
