/*
 * Exercises clsReportMenu's copy, cut and paste of single entries and of whole days through a
 * TestProgram with a fixed clock, checking each day of T_DR through the fixture's day helper. init
 * gives each test a fresh program with the fixture rows, logged in as kOwner, and cleanup requires
 * that every message queued with expect was shown and that badDay finds nothing wrong. Entries are
 * saved through EntryStore, held by Copy, Cut, Copy_Day or Cut_Day, and written by Paste or
 * Paste_Day. A second connection changes rows between these steps to check that a cut moves only
 * what it read and that a refused paste writes nothing.
 */
#include <QSqlQuery>
#include <QTest>

#include "EntryFixture.h"
#include "TestProgram.h"
#include "schedule/EntryStore.h"
#include "schedule/clsReportMenu.h"

using namespace fixture;

// The clock of TestProgram stands at 2026-12-14 10:00.
static const QString kPast = QStringLiteral("20261210");
// kPast lies before the clock's day and kFuture after it; several tests check that a pasted
// entry's DVNO and status depend on which side of today the target day lies.
static const QString kToday = QStringLiteral("20261214");
static const QString kFuture = QStringLiteral("20261221");

class tst_clsReportMenu : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void copiedEntryPastesTwiceWithTheTargetsStatus();
  void cutEntryMovesOnce();
  void cutEntryFoundAfterItsDayWasRenumbered();
  void cutEntryChangedMeanwhileIsNotPasted();
  void cutEntryOntoItsOwnDay();
  void entryHeldIsTheOneTheListShowed_data();
  void entryHeldIsTheOneTheListShowed();
  void cancelledEntryAloneAndWithinADay();
  void dayPaste_data();
  void dayPaste();
  void cutDayMovesWhatTheViewShowed_data();
  void cutDayMovesWhatTheViewShowed();
  void copiedDayIsReadWhenPasted();
  void emptyDayIsNotHeld();
  void entryAndDayAreHeldApart();
  void textsSurviveTheClipboard_data();
  void textsSurviveTheClipboard();
  void pasteNeedsTheEditRight();

 private:
  // init creates the program, and cutDayMovesWhatTheViewShowed replaces it with one in another
  // mode; db points at its connection, so it is valid only until p is reset in cleanup.
  std::unique_ptr<TestProgram> p;
  Db* db = nullptr;
  // Reads one entry through EntryStore; a missing entry stops the whole run with qFatal rather
  // than failing one test.
  EntryRecord row(int drseq, const QString& drymd = kPast, int tnno = kOwner);
  void save(const QString& drymd, const QString& start, const QString& notes, bool cancelled = false,
            int tnno = kOwner, int dvctno = 1, int dvno = kShodanDone);
};

void tst_clsReportMenu::init() {
  p = std::make_unique<TestProgram>();
  db = &p->connect();
  addRows(*db);
  p->loginAs(kOwner);
}

// pending() of 0 means every message a test queued with expect was shown; an empty badDay means
// every day is still numbered without gaps.
void tst_clsReportMenu::cleanup() {
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(badDay(*db), QString());
  p.reset();
}

EntryRecord tst_clsReportMenu::row(int drseq, const QString& drymd, int tnno) {
  const auto r = EntryStore(*p->ctx).read(tnno, drymd, drseq);
  if (!r) qFatal("no entry %d", drseq);
  return *r;
}

void tst_clsReportMenu::save(const QString& drymd, const QString& start, const QString& notes, bool cancelled,
                             int tnno, int dvctno, int dvno) {
  // Admin rights are granted only for the save, so entries can be put on any staff member's day
  // (kOther in pasteNeedsTheEditRight); restoring the login afterwards keeps the menu working with
  // the owner's own rights.
  const LoginState mine = p->ctx->login;
  p->ctx->login.admin = true;
  EntryStore(*p->ctx).save(entry(tnno, drymd, start, dvctno, dvno, cancelled, notes));
  p->ctx->login = mine;
}

void tst_clsReportMenu::copiedEntryPastesTwiceWithTheTargetsStatus() {
  save(kPast, "0900", "a");
  save(kPast, "1000", "b");
  save(kFuture, "0800", "there");
  clsReportMenu menu(*p->ctx);
  // A copied entry stays held after a paste, so the two pastes below write two copies of "b" and
  // FLG stays set.
  menu.Copy(kOwner, kPast, 2);
  QVERIFY(menu.entryHeld() && menu.entryCopyMode() && menu.FLG());
  QVERIFY(menu.Paste(kOwner, kFuture));
  QVERIFY(menu.Paste(kOwner, kToday));
  QVERIFY(menu.entryHeld());
  QVERIFY(menu.FLG());
  QCOMPARE(day(*db, kOwner, kPast), (QStringList{"1:0900:a", "2:1000:b"}));
  QCOMPARE(day(*db, kOwner, kFuture), (QStringList{"1:0800:there", "2:1000:b"}));
  QCOMPARE(day(*db, kOwner, kToday), QStringList{"1:1000:b"});
  QCOMPARE(row(2, kFuture).dvno, std::optional<int>(1));  // planned row of the future day
  // The same held entry gets DVNO 1 on the future day and 2 on today, so the value comes from the
  // target day, not from the source row.
  QCOMPARE(row(1, kToday).dvno, std::optional<int>(2));   // done row of today
  // What the entry did not have is written as 0, the interviewees as empty texts.
  QCOMPARE(row(1, kToday).csno, std::optional<int>(0));
  QCOMPARE(row(1, kToday).akno, std::optional<int>(0));
  QCOMPARE(row(1, kToday).cstnName1, std::optional<QString>(QString("")));
}

void tst_clsReportMenu::cutEntryMovesOnce() {
  save(kPast, "0900", "a");
  save(kPast, "1000", "b");
  save(kPast, "1100", "c");
  save(kFuture, "1030", "there");
  clsReportMenu menu(*p->ctx);
  // A cut entry is dropped after its first paste: the source day is renumbered from 1, a second
  // Paste returns false, and T_DR still holds four rows in all.
  menu.Cut(kOwner, kPast, 1);
  QVERIFY(menu.entryHeld() && !menu.entryCopyMode());
  QVERIFY(menu.Paste(kOwner, kFuture));
  QVERIFY(!menu.entryHeld());
  QVERIFY(!menu.FLG());
  QCOMPARE(day(*db, kOwner, kPast), (QStringList{"1:1000:b", "2:1100:c"}));  // the gap closed
  QCOMPARE(day(*db, kOwner, kFuture), (QStringList{"1:0900:a", "2:1030:there"}));
  QVERIFY(!menu.Paste(kOwner, kToday));
  QCOMPARE(db->scalar("SELECT COUNT(*) FROM T_DR").toInt(), 4);
}

void tst_clsReportMenu::cutEntryFoundAfterItsDayWasRenumbered() {
  save(kPast, "0900", "a");
  save(kPast, "1000", "b");
  clsReportMenu menu(*p->ctx);
  menu.Cut(kOwner, kPast, 2);  // "b"
  // Another save on the source day moves "b" to 3; its old number 2 now names "a".
  save(kPast, "0800", "early");
  QCOMPARE(day(*db, kOwner, kPast), (QStringList{"1:0800:early", "2:0900:a", "3:1000:b"}));
  // The cut still finds "b" although its number changed from 2 to 3, so the paste moves "b" and
  // leaves "a".
  QVERIFY(menu.Paste(kOwner, kFuture));
  QCOMPARE(day(*db, kOwner, kPast), (QStringList{"1:0800:early", "2:0900:a"}));
  QCOMPARE(day(*db, kOwner, kFuture), QStringList{"1:1000:b"});
}

void tst_clsReportMenu::cutEntryChangedMeanwhileIsNotPasted() {
  save(kPast, "0900", "a");
  clsReportMenu menu(*p->ctx);
  menu.Cut(kOwner, kPast, 1);
  // The cut row changes in another connection before the paste: the paste shows
  // kCutSourceChangedText with style 48, drops the held entry and writes neither day.
  p->otherConnection()->execute("UPDATE T_DR SET NOTES = 'changed' WHERE TNNO = 2");
  p->presenter.expect(QString::fromUtf8(kCutSourceChangedText));
  QVERIFY(!menu.Paste(kOwner, kFuture));
  QCOMPARE(p->presenter.shown.last().style, 48);
  QVERIFY(!menu.entryHeld());
  QCOMPARE(day(*db, kOwner, kPast), QStringList{"1:0900:changed"});
  QCOMPARE(day(*db, kOwner, kFuture), QStringList{});
  QVERIFY(!menu.Paste(kOwner, kFuture));  // nothing held, nothing said
}

void tst_clsReportMenu::entryHeldIsTheOneTheListShowed_data() {
  QTest::addColumn<bool>("copy");
  QTest::newRow("copy") << true;
  QTest::newRow("cut") << false;
}

void tst_clsReportMenu::entryHeldIsTheOneTheListShowed() {
  QFETCH(bool, copy);
  save(kPast, "0900", "a");
  save(kPast, "1000", "b");
  // The list lines of entry 2 are taken before the extra save, as a list filled earlier would
  // still show them.
  const QStringList shown = listLines(*p->ctx, kOwner, kPast, 2);  // "b" as the list shows it
  // Another save on the day after the list was filled moves "b" to 3; 2 now names "a".
  save(kPast, "0800", "early");
  clsReportMenu menu(*p->ctx);
  // With the shown lines the menu holds "b", the entry the lines describe, although number 2 now
  // names "a".
  copy ? menu.Copy(kOwner, kPast, 2, shown) : menu.Cut(kOwner, kPast, 2, shown);
  QVERIFY(menu.entryHeld());
  QCOMPARE(menu.heldEntry().notes, std::optional<QString>(QString("b")));
  // Once "b" has changed, the lines the list showed hold nothing.
  p->otherConnection()->execute("UPDATE T_DR SET DRSTARTTIME = '1100' WHERE TNNO = 2 AND DRSEQ = 3");
  p->presenter.expect("このスケジュールは他のユーザによって変更または削除されました");
  // Once "b"'s start time has changed, the same lines match no entry: the menu shows the message
  // with style 48 and holds nothing.
  copy ? menu.Copy(kOwner, kPast, 3, shown) : menu.Cut(kOwner, kPast, 3, shown);
  QCOMPARE(p->presenter.shown.last().style, 48);
  QVERIFY(!menu.entryHeld());
}

void tst_clsReportMenu::cutEntryOntoItsOwnDay() {
  save(kPast, "0900", "a");
  save(kPast, "1000", "b", true);
  save(kPast, "1100", "c");
  clsReportMenu menu(*p->ctx);
  menu.Cut(kOwner, kPast, 1);  // the cancelled "b"
  QVERIFY(menu.Paste(kOwner, kPast));
  // The same three entries; "b" is no longer cancelled (a pasted entry takes the target's
  // status) and so sorts by its time.
  QCOMPARE(day(*db, kOwner, kPast), (QStringList{"1:0900:a", "2:1000:b", "3:1100:c"}));
}

void tst_clsReportMenu::cancelledEntryAloneAndWithinADay() {
  save(kPast, "0900", "a");
  save(kPast, "1000", "x", true);
  // The cancelled "x" is number 1 although it starts later than "a", so cancelled entries sort
  // ahead of the others.
  QCOMPARE(row(1).status, 3);
  clsReportMenu menu(*p->ctx);
  menu.Copy(kOwner, kPast, 1);
  QVERIFY(menu.Paste(kOwner, kFuture));
  QCOMPARE(row(1, kFuture).status, 1);  // alone: planned on a future day
  menu.Copy_Day(kOwner, kPast);
  QVERIFY(menu.Paste_Day(kOwner, kToday));
  // A day paste keeps the cancelled entry first with status 3, while "a" gets status 2 on today.
  QCOMPARE(day(*db, kOwner, kToday), (QStringList{"1:1000:x", "2:0900:a"}));
  QCOMPARE(row(1, kToday).status, 3);  // within a day: stays cancelled
  QCOMPARE(row(2, kToday).status, 2);
}

void tst_clsReportMenu::dayPaste_data() {
  QTest::addColumn<bool>("cut");
  QTest::addColumn<QString>("target");
  QTest::addColumn<int>("pastes");
  QTest::addColumn<QStringList>("sourceAfter");
  QTest::addColumn<QStringList>("targetAfter");
  // The source day as saved: cancelled entry first, then by time. t1 is saved after t2 but
  // numbered first, so a save sorts the day by start time.
  const QStringList source{"1:1300:s-cancelled", "2:0800:s1", "3:1200:s2"};
  const QStringList target{"1:0700:t1", "2:1000:t2"};
  // A copied day merges into the target by the same order, cancelled entries first, then by time,
  // and the day is renumbered 1..n.
  QTest::newRow("copy onto a day with entries")
      << false << kFuture << 1 << source
      << QStringList{"1:1300:s-cancelled", "2:0700:t1", "3:0800:s1", "4:1000:t2", "5:1200:s2"};
  QTest::newRow("copy twice") << false << kFuture << 2 << source
                              << QStringList{"1:1300:s-cancelled", "2:1300:s-cancelled", "3:0700:t1", "4:0800:s1",
                                             "5:0800:s1", "6:1000:t2", "7:1200:s2", "8:1200:s2"};
  QTest::newRow("cut onto a day with entries")
      << true << kFuture << 1 << QStringList{}
      << QStringList{"1:1300:s-cancelled", "2:0700:t1", "3:0800:s1", "4:1000:t2", "5:1200:s2"};
  // The second paste of a cut day writes nothing, so the target looks the same as after one paste.
  QTest::newRow("cut pasted twice") << true << kFuture << 2 << QStringList{}
                                    << QStringList{"1:1300:s-cancelled", "2:0700:t1", "3:0800:s1", "4:1000:t2",
                                                   "5:1200:s2"};
  QTest::newRow("copy onto itself doubles")
      << false << kPast << 1
      << QStringList{"1:1300:s-cancelled", "2:1300:s-cancelled", "3:0800:s1", "4:0800:s1", "5:1200:s2", "6:1200:s2"}
      << QStringList{"1:1300:s-cancelled", "2:1300:s-cancelled", "3:0800:s1", "4:0800:s1", "5:1200:s2", "6:1200:s2"};
  // Pasting a cut day onto its own day is refused and leaves the day as it was.
  QTest::newRow("cut onto itself changes nothing") << true << kPast << 1 << source << source;
}

void tst_clsReportMenu::dayPaste() {
  QFETCH(bool, cut);
  QFETCH(QString, target);
  QFETCH(int, pastes);
  QFETCH(QStringList, sourceAfter);
  QFETCH(QStringList, targetAfter);
  save(kPast, "0800", "s1");
  save(kPast, "1200", "s2");
  save(kPast, "1300", "s-cancelled", true);
  save(kFuture, "1000", "t2");
  save(kFuture, "0700", "t1");
  const bool ontoItself = target == kPast;
  clsReportMenu menu(*p->ctx);
  if (cut)
    menu.Cut_Day(kOwner, kPast);
  else
    menu.Copy_Day(kOwner, kPast);
  QVERIFY(menu.dayHeld());
  QCOMPARE(menu.dayCopyMode(), !cut);
  for (int i = 0; i < pastes; ++i) {
    // A cut pastes only once and never onto its own day: with pastes 2, i = 0 expects true and i =
    // 1 false; a cut onto kPast expects false at once; a copy always expects true.
    const bool expectPasted = !(cut && (i > 0 || ontoItself));
    QCOMPARE(menu.Paste_Day(kOwner, target), expectPasted);
  }
  // A copy stays held, a cut stays held only when its one paste went onto its own day and was
  // refused.
  QCOMPARE(menu.dayHeld(), !cut || ontoItself);
  QCOMPARE(day(*db, kOwner, kPast), sourceAfter);
  QCOMPARE(day(*db, kOwner, target), targetAfter);
  // The pasted rows of a future day refer to the planned rows, the cancelled one stays cancelled.
  if (target == kFuture)
    QCOMPARE(db->scalar("SELECT LIST(DISTINCT DVNO) FROM T_DR WHERE DRYMD = ?", {kFuture}).toString(), QString("1,3"));
}

// 12/10 shows two entries; the user cuts the day and pastes it on 12/21. Another user changes
// 12/10 before the cut (the view is stale) or between cut and paste. A cut day moves only the
// entries the view showed and the cut read: else nothing is written, nothing stays held, the
// user is told and the view reads its days again.
void tst_clsReportMenu::cutDayMovesWhatTheViewShowed_data() {
  // Each case below is added once per mode from TestProgram::modes(), with the mode's name as a
  // prefix, so the row names stay unique.
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("when");  // "before" the cut or "after" it
  QTest::addColumn<QString>("change");
  QTest::addColumn<QString>("refusal");  // empty: moved
  const QString added = "INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DVCTNO, DVNO, NOTES) "
                        "VALUES (2, '20261210', 3, '1500', 1, 2, 'third')";
  const QString timeChanged = "UPDATE T_DR SET DRSTARTTIME = '1100' WHERE TNNO = 2 AND DRYMD = '20261210' AND DRSEQ = 1";
  const QString notesChanged = "UPDATE T_DR SET NOTES = 'changed' WHERE TNNO = 2 AND DRYMD = '20261210' AND DRSEQ = 1";
  const QString cutText = QString::fromUtf8(kCutDayChangedText);
  for (const auto& [name, mode] : TestProgram::modes()) {
    // Returns the address of the new data row so that each dereferenced use can chain its values
    // with <<.
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("nothing") << mode << "after" << "" << "";
    *row("an entry added before the cut") << mode << "before" << added << QString::fromUtf8(kDayChangedText);
    *row("an entry's time changed before the cut") << mode << "before" << timeChanged << QString::fromUtf8(kDayChangedText);
    *row("an entry added after the cut") << mode << "after" << added << cutText;
    *row("an entry's time changed after the cut") << mode << "after" << timeChanged << cutText;
    *row("an entry's notes changed after the cut") << mode << "after" << notesChanged << cutText;
    *row("the day deleted after the cut") << mode << "after" << "DELETE FROM T_DR WHERE DRYMD = '20261210'" << cutText;
    // The user's own save on the cut day: the refusal blames no other user.
    *row("the user's own entry added after the cut") << mode << "after" << "own save" << cutText;
    *row("another staff member's day changed")
        << mode << "after"
        << "INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DVCTNO, DVNO) VALUES (3, '20261210', 1, '1500', 1, 2)"
        << "";
  }
}

void tst_clsReportMenu::cutDayMovesWhatTheViewShowed() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, when);
  QFETCH(QString, change);
  QFETCH(QString, refusal);
  // Replaces the program made by init with one in the row's mode, so the whole test runs in that
  // mode and cleanup checks that program.
  p = std::make_unique<TestProgram>(true, mode);
  db = &p->connect();
  addRows(*db);
  p->loginAs(kOwner);
  save(kPast, "0800", "a");
  save(kPast, "1200", "b");
  // The lines of the day taken before any change stand for what the view showed; the cut is
  // checked against them.
  const QList<QStringList> shown = dayLines(*p->ctx, kOwner, kPast);
  auto other = p->otherConnection();
  clsReportMenu menu(*p->ctx);
  // A change before the cut makes the view stale: Cut_Day refuses at once with kDayChangedText,
  // holds nothing and sets staleView.
  if (when == "before" && !change.isEmpty()) other->execute(change);
  if (when == "before" && !refusal.isEmpty()) p->presenter.expect(refusal);
  menu.Cut_Day(kOwner, kPast, shown);
  if (when == "after" && change == "own save")
    save(kPast, "1500", "c");
  else if (when == "after" && !change.isEmpty())
    other->execute(change);
  // Snapshot of the source day after every change, so a refused paste must leave the day exactly
  // like this.
  const QStringList source = fullDay(*db, kOwner, kPast);
  if (when == "before" && !refusal.isEmpty()) {
    QVERIFY(!menu.dayHeld());
    QVERIFY(menu.staleView());
  } else {
    QVERIFY(menu.dayHeld());
    if (!refusal.isEmpty()) p->presenter.expect(refusal);
    // A change after the cut lets Cut_Day hold the day but makes Paste_Day refuse with cutText and
    // mark the view stale; either way nothing stays held.
    QCOMPARE(menu.Paste_Day(kOwner, kFuture), refusal.isEmpty());
    QCOMPARE(menu.staleView(), !refusal.isEmpty());
    if (!refusal.isEmpty()) QVERIFY(!p->presenter.shown.last().text.contains("他のユーザ"));
    QVERIFY(!menu.dayHeld());
  }
  QCOMPARE(p->presenter.pending(), 0);
  QVERIFY(p->presenter.unexpected.isEmpty());
  if (refusal.isEmpty()) {
    // On success the source day is empty and both entries sit on the target day with their order
    // and numbers.
    QCOMPARE(day(*db, kOwner, kPast), QStringList{});
    QCOMPARE(day(*db, kOwner, kFuture), (QStringList{"1:0800:a", "2:1200:b"}));
    return;
  }
  QCOMPARE(fullDay(*db, kOwner, kPast), source);
  QCOMPARE(day(*db, kOwner, kFuture), QStringList{});
  // Nothing is held: a second paste writes nothing and says nothing.
  QVERIFY(!menu.Paste_Day(kOwner, kFuture));
  QCOMPARE(day(*db, kOwner, kFuture), QStringList{});
}

void tst_clsReportMenu::copiedDayIsReadWhenPasted() {
  save(kPast, "0900", "a");
  clsReportMenu menu(*p->ctx);
  menu.Copy_Day(kOwner, kPast);
  // A copied day is read again when pasted, so an entry saved after the copy is pasted too.
  save(kPast, "1000", "added later");
  QVERIFY(menu.Paste_Day(kOwner, kFuture));
  QCOMPARE(day(*db, kOwner, kFuture), (QStringList{"1:0900:a", "2:1000:added later"}));
}

void tst_clsReportMenu::emptyDayIsNotHeld() {
  save(kPast, "0900", "a");
  clsReportMenu menu(*p->ctx);
  menu.Copy_Day(kOwner, kPast);
  QVERIFY(menu.dayHeld());
  // Cut_Day on a day without entries replaces the copied day held before, so nothing is held.
  menu.Cut_Day(kOwner, kToday);  // no entries: nothing is held any more
  QVERIFY(!menu.dayHeld());
  QVERIFY(!menu.Paste_Day(kOwner, kFuture));
  QCOMPARE(day(*db, kOwner, kFuture), QStringList{});
  // A copied day emptied before the paste pastes nothing.
  menu.Copy_Day(kOwner, kPast);
  // The held copied day is deleted through PNX_RunStoreAction, so the paste finds no entries and
  // returns false.
  QVERIFY(PNX_RunStoreAction(*p->ctx, "x", [&] { EntryStore(*p->ctx).deleteDay(kOwner, kPast); }));
  QVERIFY(!menu.Paste_Day(kOwner, kFuture));
  // Copy of an entry that does not exist holds nothing.
  menu.Copy(kOwner, kPast, 5);
  QVERIFY(!menu.entryHeld());
  QVERIFY(!menu.FLG());
  QVERIFY(!menu.Paste(kOwner, kFuture));
}

void tst_clsReportMenu::entryAndDayAreHeldApart() {
  save(kPast, "0900", "a");
  save(kToday, "1000", "b");
  clsReportMenu menu(*p->ctx);
  // An entry and a day are held side by side in one menu, so both pastes succeed and write to the
  // same target day.
  menu.Copy(kOwner, kPast, 1);
  menu.Copy_Day(kOwner, kToday);
  QVERIFY(menu.Paste(kOwner, kFuture));
  QVERIFY(menu.Paste_Day(kOwner, kFuture));
  QCOMPARE(day(*db, kOwner, kFuture), (QStringList{"1:0900:a", "2:1000:b"}));
}

void tst_clsReportMenu::textsSurviveTheClipboard_data() {
  QTest::addColumn<QString>("notes");
  QTest::addColumn<QString>("contents");
  QTest::addColumn<QString>("dayNotes");  // after a day paste: blanks at both ends removed
  // Values with quotes, carets, line breaks and blanks at both ends; the expected day notes drop
  // the outer blanks only.
  QTest::newRow("quote and caret") << "O'Brien ^ 様^^x^" << "a^b'c" << "O'Brien ^ 様^^x^";
  QTest::newRow("lines") << "一行目^\r\n'二行目'" << "^" << "一行目^\r\n'二行目'";
  QTest::newRow("blanks") << "  ^ padded ^  " << " x " << "^ padded ^";
}

void tst_clsReportMenu::textsSurviveTheClipboard() {
  QFETCH(QString, notes);
  QFETCH(QString, contents);
  QFETCH(QString, dayNotes);
  EntryInput in = entry(kOwner, kPast, "0900", 1, kShodanDone, false, notes);
  in.contents = contents;
  // The interviewee text "^" is read back as cstnName1 after both kinds of paste.
  in.tanto1 = "^";
  EntryStore(*p->ctx).save(in);
  clsReportMenu menu(*p->ctx);
  menu.Copy(kOwner, kPast, 1);
  // An entry paste keeps every text unchanged, blanks at both ends included.
  QVERIFY(menu.Paste(kOwner, kToday));
  const EntryRecord e = row(1, kToday);
  QCOMPARE(*e.notes, notes);
  QCOMPARE(*e.contents, contents);
  QCOMPARE(*e.cstnName1, QString("^"));
  QCOMPARE(*e.startTime, QString("0900"));
  menu.Copy_Day(kOwner, kPast);
  // A day paste trims the blanks around contents and notes but keeps the carets, quotes and line
  // breaks inside; the future day gives DVNO 1.
  QVERIFY(menu.Paste_Day(kOwner, kFuture));
  const EntryRecord d = row(1, kFuture);
  QCOMPARE(*d.notes, dayNotes);
  QCOMPARE(*d.contents, contents.trimmed());
  QCOMPARE(*d.cstnName1, QString("^"));
  QCOMPARE(*d.startTime, QString("0900"));
  QCOMPARE(d.dvno, std::optional<int>(1));
}

void tst_clsReportMenu::pasteNeedsTheEditRight() {
  save(kPast, "0900", "mine");
  save(kPast, "0900", "theirs", false, kOther);
  clsReportMenu menu(*p->ctx);
  // Onto another staff member's day.
  menu.Copy(kOwner, kPast, 1);
  // Pasting onto kOther's day needs the edit right, which the owner lacks since save restored the
  // login: the rights message is shown and nothing is written.
  p->presenter.expect("権限がありません");
  QVERIFY(!menu.Paste(kOther, kFuture));
  menu.Copy_Day(kOwner, kPast);
  p->presenter.expect("権限がありません");
  QVERIFY(!menu.Paste_Day(kOther, kFuture));
  // A cut from another's day would remove their entry: refused, even onto one's own day.
  menu.Cut(kOther, kPast, 1);
  p->presenter.expect("権限がありません");
  QVERIFY(!menu.Paste(kOwner, kFuture));
  menu.Cut_Day(kOther, kPast);
  p->presenter.expect("権限がありません");
  QVERIFY(!menu.Paste_Day(kOwner, kFuture));
  // Copying from another's day onto one's own is fine.
  menu.Copy(kOther, kPast, 1);
  // Copying leaves the other staff member's day unchanged and writes only to the owner's future
  // day.
  QVERIFY(menu.Paste(kOwner, kFuture));
  QCOMPARE(day(*db, kOther, kPast), QStringList{"1:0900:theirs"});
  QCOMPARE(day(*db, kOther, kFuture), QStringList{});
  QCOMPARE(day(*db, kOwner, kFuture), QStringList{"1:0900:theirs"});
}

QTEST_MAIN(tst_clsReportMenu)
#include "tst_clsReportMenu.moc"
