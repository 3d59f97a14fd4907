// The schedule's rows: the day view of every staff member and its day-report list, the
// activity history, and a save with renumbering on the copy of the database.
#include "BenchRows.h"

#include <QSqlQuery>

#include "schedule/DayGrid.h"
#include "schedule/DayGridModel.h"
#include "schedule/DaySlots.h"
#include "schedule/EntryStore.h"
#include "schedule/HistoryGrid.h"
#include "schedule/HistoryModel.h"
#include "schedule/HistorySearch.h"
#include "schedule/frmReport_D.h"
#include "schedule/frmReport_List.h"
#include "schedule/frmSLHistory.h"

namespace {

// Day slots are ordered by staff member, then by entry sequence. `kHistory` keeps `%1` free for a
// filter placed between the select and its order.
const QString kDaySlotsSql = PNX_DaySlotsSelect() + QStringLiteral(" ORDER BY TN.TNNO, DR.DRSEQ");
const QString kDayList =
    QString::fromUtf8(kDayListSelect) + QStringLiteral(" WHERE DR.TNNO = ? AND DR.DRYMD = ? ORDER BY DR.DRSEQ");
const QString kHistory = QString::fromUtf8(kHistorySelect) + QStringLiteral(" %1") + QString::fromUtf8(kHistoryOrder);

// The save works on staff member 3 on one fixed day. `prepareSaveDay` leaves `kSaveDayEntries - 1`
// entries there, and the save adds the last one.
const int kSaveStaff = 3;
const QString kSaveDay = QStringLiteral("20261210");
constexpr int kSaveDayEntries = 20;            // the day holds this many after the save

}  // namespace

// Reads run on the main database through `db`. Only the save row writes, and it writes to
// `b.copyCtx`.
void addScheduleRows(Bench& b, std::vector<Op>& ops) {
  Db& db = b.db();
  RunContext& ctx = *b.ctx;

  // Day view of the blank department: every live staff member.
  {
    auto rowsShown = [&b] {
      auto* v = b.screen<frmReport_D>("frmReport_D");
      // Returns the number of rows in the day grid, or 0 when no day view is open.
      return v ? qint64(v->spdList->dayModel()->rowCount()) : 0;
    };
    // `before` fetches the menu action from `openFromMenu`, and `screen` only calls it, so only
    // the click falls in the timed part.
    auto click = std::make_shared<std::function<void()>>();
    Op open(QStringLiteral("day view: open (all staff)"), QStringLiteral("read"), 100);
    open.overheadMs = 15;
    open.before = [&b, click] { *click = b.openFromMenu("cmdDay", 0, 0); };
    open.screen = [click, rowsShown] {
      (*click)();
      return rowsShown();
    };
    open.sql = [&db] {
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        return readAll(db, kDaySlotsSql, {ymd(kToday)});
      });
    };
    ops.push_back(open);

    Op move(QStringLiteral("day view: next/previous day"), QStringLiteral("read"), 100);
    move.overheadMs = 15;
    auto moved = std::make_shared<int>(0);
    auto day = std::make_shared<QDate>(kToday);
    // `ensureOpen` opens the day view only if it is not already shown.
    move.before = [&b] { b.ensureOpen("frmReport_D", "cmdDay", 0, 0); };
    move.screen = [&b, moved, day, rowsShown] {
      frmReport_D* v = b.screen<frmReport_D>("frmReport_D");
      // The runs alternate next and back: run 1 shows the day after `kToday`, and run 2 returns to
      // `kToday`. `day` records the date the screen landed on.
      const bool next = ++*moved % 2;
      (next ? v->cmdNext : v->cmdBack)->click();
      *day = v->dtpYMD->date();
      paintNow();
      return rowsShown();
    };
    // `*day` is read when the lambda runs, so the sql follows whatever date the last screen run
    // left. It is `kToday` before any run.
    move.sql = [&db, day] { return inOneTransaction(db, [&] { return readAll(db, kDaySlotsSql, {ymd(*day)}); }); };
    ops.push_back(move);

    // Day-report list: a double click on a staff member's name in the day view.
    Op list(QStringLiteral("day-report list: open from the day view"), QStringLiteral("read"), 100);
    list.before = [&b] {
      b.ensureOpen("frmReport_D", "cmdDay", 0, 0);
      // The date is reset so the list always opens on `kToday`, whatever the month row left
      // behind.
      b.screen<frmReport_D>("frmReport_D")->dtpYMD->setDate(kToday);
    };
    list.screen = [&b] {
      // The list counts as open only if the double click added a dialog to `b.dialogs.shown`.
      // Otherwise the row throws. It reports 0 rows because the dialog's contents are not counted.
      const qsizetype before = b.dialogs.shown.size();
      // Row 2 of the grid: staff member 2.
      b.screen<frmReport_D>("frmReport_D")->spdList_DblClick(1, kStaff);
      if (b.dialogs.shown.size() == before) throw std::runtime_error("the day-report list did not open");
      return qint64(0);
    };
    list.sql = [&db] {
      return inOneTransaction(db, [&] {
        // The sql checks that the day has an entry, reads the staff name, then reads the day's
        // list.
        readAll(db, QStringLiteral("SELECT FIRST 1 TNNO FROM T_DR WHERE 1=1 AND TNNO = ? AND DRYMD = ?"),
                {kStaff, ymd(kToday)});
        readAll(db, QStringLiteral("SELECT TNNAME FROM M_TN WHERE TNNO = ?"), {kStaff});
        return readAll(db, kDayList, {kStaff, ymd(kToday)});
      });
    };
    ops.push_back(list);
  }

  // Activity history: by the customer and by the deal with the most entries, and unfiltered.
  {
    // Found when first needed: each is a walk through the whole table.
    auto busiest = [&db](const char* column) {
      // Returns a lambda that asks once for the value of `column` with the most T_DR rows, ties
      // going to the lowest value. It caches that value in the shared `key`. While the cached
      // value is not valid, each call runs the query again.
      auto key = std::make_shared<QVariant>();
      return [&db, key, column] {
        if (!key->isValid())
          *key = db.scalar(QStringLiteral("SELECT FIRST 1 %1 FROM T_DR WHERE %1 IS NOT NULL GROUP BY %1 "
                                          "ORDER BY COUNT(*) DESC, %1")
                               .arg(QLatin1String(column)));
        return *key;
      };
    };
    const auto busiestCustomer = busiest("CSNO");
    const auto busiestDeal = busiest("AKNO");
    // Holds the history dialog across `before`, `screen` and `after` and across rows. Assigning a
    // new dialog in `openHistory` destroys any earlier one.
    auto dialog = std::make_shared<std::unique_ptr<frmSLHistory>>();
    // Builds the dialog for `kDept` and all staff, with the given customer and deal; callers pass
    // 0 for the side they do not filter. It initializes and shows the dialog, then returns the
    // number of entries the history model loaded.
    auto openHistory = [&ctx, &b, dialog](int csno, int akno) {
      *dialog = std::make_unique<frmSLHistory>(ctx, b.frame);
      (*dialog)->setBMNO(kDept);
      (*dialog)->setTNNO(0);
      (*dialog)->setCSNO(csno);
      (*dialog)->setAKNO(akno);
      (*dialog)->Initialize();
      (*dialog)->show();
      paintNow();
      return qint64((*dialog)->mfgMain->historyModel()->entries());
    };
    // The lists, the names of the customer and the deal shown, and the entries.
    auto filtered = [&db](const QString& condition, std::function<QVariant()> key, bool byCustomer) {
      // The name lookup of the filtered side binds the key and the other side binds 0. `key()` is
      // called up to three times, but after the first call it returns the cached value.
      return [&db, condition, key, byCustomer] {
        return inOneTransaction(db, [&] {
          readAll(db, kDepartments, {1});
          readAll(db, kStaffOf, {kDept});
          readAll(db, QStringLiteral("SELECT CSNAME FROM M_CS WHERE CSNO = ?"), {byCustomer ? key() : QVariant(0)});
          readAll(db, QStringLiteral("SELECT AKNAME FROM M_AK WHERE AKNO = ?"), {byCustomer ? QVariant(0) : key()});
          return readAll(db, kHistory.arg(condition), {key()});
        });
      };
    };
    Op byCustomer{QStringLiteral("history: by customer (open)"), QStringLiteral("first screen"), 100};
    byCustomer.before = [&b] { b.loginAs(*b.ctx, kAdmin, kDept, 0); };
    byCustomer.screen = [openHistory, busiestCustomer] { return openHistory(busiestCustomer().toInt(), 0); };
    // Closing here means the next row's `before` starts without a dialog.
    byCustomer.after = [dialog] { closeAndDelete(*dialog); };
    byCustomer.sql = filtered(QStringLiteral("AND DR.CSNO = ?"), busiestCustomer, true);
    ops.push_back(byCustomer);

    Op byDeal{QStringLiteral("history: by deal (open)"), QStringLiteral("first screen"), 100};
    // The deal row reuses the customer row's login and close.
    byDeal.before = byCustomer.before;
    byDeal.screen = [openHistory, busiestDeal] { return openHistory(0, busiestDeal().toInt()); };
    byDeal.after = byCustomer.after;
    byDeal.sql = filtered(QStringLiteral("AND DR.AKNO = ?"), busiestDeal, false);
    ops.push_back(byDeal);

    // The bare reads of the unfiltered history: the days its first screen of rows covers.
    auto firstScreenDays = std::make_shared<std::pair<QString, QString>>();
    // Runs once: it reads the first portion of the unfiltered history and stores the days of its
    // last and first entries. The last entry's day goes first, as the lower bound of the BETWEEN.
    // If the portion is empty, the pair stays empty and the search runs again on the next call.
    auto findFirstScreenDays = [&db, firstScreenDays] {
      if (!firstScreenDays->first.isEmpty()) return;
      HistorySearch s(db, HistoryFilter{});
      const QList<HistoryEntry> first = s.next(HistoryModel::kFirstPortion);
      if (!first.isEmpty()) *firstScreenDays = {first.last().drymd, first.first().drymd};
    };
    Op unfiltered{QStringLiteral("history: unfiltered (open)"), QStringLiteral("first screen"), 100};
    unfiltered.before = byCustomer.before;
    unfiltered.screen = [openHistory] { return openHistory(0, 0); };
    unfiltered.after = byCustomer.after;
    unfiltered.sql = [&db, firstScreenDays, findFirstScreenDays] {
      findFirstScreenDays();
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        readAll(db, kStaffOf, {kDept});
        readAll(db, QStringLiteral("SELECT CSNAME FROM M_CS WHERE CSNO = ?"), {0});
        readAll(db, QStringLiteral("SELECT AKNAME FROM M_AK WHERE AKNO = ?"), {0});
        return readAll(db, kHistory.arg(QStringLiteral("AND DR.DRYMD BETWEEN ? AND ?")),
                       {firstScreenDays->first, firstScreenDays->second});
      });
    };
    ops.push_back(unfiltered);

    Op again{QStringLiteral("history: unfiltered (search, Yes)"), QStringLiteral("first screen"), 100};
    again.before = [&b, dialog, openHistory] {
      // An already open dialog is reused. Otherwise the row logs in and opens the unfiltered
      // history untimed, so only the search click is timed.
      if (*dialog) return;
      b.loginAs(*b.ctx, kAdmin, kDept, 0);
      openHistory(0, 0);
    };
    again.screen = [dialog] {
      (*dialog)->cmdSearch->click();
      paintNow();
      return qint64((*dialog)->mfgMain->historyModel()->entries());
    };
    // A search re-reads only the history rows. The lists and names loaded at open are not read
    // again.
    again.sql = [&db, firstScreenDays, findFirstScreenDays] {
      findFirstScreenDays();
      return inOneTransaction(db, [&] {
        return readAll(db, kHistory.arg(QStringLiteral("AND DR.DRYMD BETWEEN ? AND ?")),
                       {firstScreenDays->first, firstScreenDays->second});
      });
    };
    ops.push_back(again);
    ops.push_back(Op{QStringLiteral("(history closed)")});
    // This row carries no sql. It closes the dialog that the search row leaves open, since that
    // row has no `after`.
    ops.back().screen = [dialog] {
      closeAndDelete(*dialog);
      return qint64(0);
    };
  }

  // A save with renumbering on a day of 20 entries, on the copy of the database.
  {
    Op save{QStringLiteral("save: new entry, day of 20 renumbered"), QStringLiteral("save"), 30, false};
    auto lastSeq = std::make_shared<int>(0);
    save.screen = [&b, lastSeq] {
      EntryInput in;
      in.tnno = kSaveStaff;
      in.drymd = kSaveDay;
      in.startTime = QStringLiteral("0800");  // before every other entry: the whole day moves
      in.endTime = QStringLiteral("0830");
      in.moveB = 0;
      in.moveA = 10;
      in.csno = 1;
      in.dvctno = 1;
      in.dvno = 2;
      in.notes = QStringLiteral("朝一番の打合せ。");
      // The save goes through EntryStore on the copy database. `r.drseq` is kept for `after`, and
      // the day's highest sequence is returned: 20 after the 19 prepared entries and the new one.
      const SaveResult r = EntryStore(*b.copyCtx).save(in);
      *lastSeq = r.drseq;
      return qint64(r.maxSeq);
    };
    // Each run adds the entry; the entry goes again, untimed, before the next.
    save.after = [&b, lastSeq] {
      // Removes only an entry that a run recorded, then clears the mark so a repeated `after` does
      // nothing.
      if (*lastSeq > 0) EntryStore(*b.copyCtx).deleteEntry(kSaveStaff, kSaveDay, *lastSeq);
      *lastSeq = 0;
    };
    // Replays the save by hand on the copy. It locks the day's rows, does two purpose lookups,
    // inserts at MAX + 1, and renumbers in display order.
    save.sql = [&b, lastSeq] {
      Db& c = b.copyCtx->db();
      Transaction tx(c);
      readAll(c, QStringLiteral("SELECT DRSEQ FROM T_DR WHERE TNNO = ? AND DRYMD = ? ORDER BY DRSEQ WITH LOCK"),
              {kSaveStaff, kSaveDay});
      readAll(c, QStringLiteral("SELECT DVNAME FROM M_DV WHERE DVCTNO = ? AND DVNO = ?"), {1, 2});
      readAll(c, QStringLiteral("SELECT DVNO FROM M_DV WHERE DVCTNO = ? AND DVNAME = ? AND STATUS = ?"),
              {1, QStringLiteral("商談"), 2});
      // With the 19 prepared rows this gives 20; an empty day gives 1.
      const int next = c.scalar(QStringLiteral("SELECT COALESCE(MAX(DRSEQ), 0) FROM T_DR WHERE TNNO = ? AND DRYMD = ?"),
                                {kSaveStaff, kSaveDay})
                           .toInt() +
                       1;
      c.execute(QStringLiteral("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DRMOVETIME_B, "
                               "DRMOVETIME_A, CSNO, DVCTNO, DVNO, NOTES) VALUES (?, ?, ?, '0800', '0830', 0, 10, 1, 1, 2, ?)"),
                {kSaveStaff, kSaveDay, next, QStringLiteral("朝一番の打合せ。")});
      QList<int> order;
      {
        // The new order puts first the rows whose purpose has STATUS 3, which get CANCELFIRST 0.
        // Within each group rows go by start time, nulls first, then by old sequence. The new 0800
        // entry leads the others.
        QSqlQuery q = c.exec(QStringLiteral("SELECT DR.DRSEQ, CASE WHEN DV.STATUS = 3 THEN 0 ELSE 1 END AS CANCELFIRST "
                                            "FROM T_DR DR LEFT JOIN M_DV DV ON DR.DVNO = DV.DVNO AND DR.DVCTNO = DV.DVCTNO "
                                            "WHERE DR.TNNO = ? AND DR.DRYMD = ? "
                                            "ORDER BY 2, DR.DRSTARTTIME NULLS FIRST, DR.DRSEQ"),
                             {kSaveStaff, kSaveDay});
        while (q.next()) order << q.value(0).toInt();
      }
      // Renumbering runs in two passes, so no row is set to a number another row of the day still
      // holds. First every sequence becomes `-seq - offset`, which is negative and distinct. Then
      // each row is found by that value and numbered 1, 2, … in `order`. With `next` = 20 the
      // offset is 41, so old 5 becomes -46 and is then looked up as -5 - 41.
      const int offset = 2 * next + 1;
      c.execute(QStringLiteral("UPDATE T_DR SET DRSEQ = -DRSEQ - ? WHERE TNNO = ? AND DRYMD = ?"),
                {offset, kSaveStaff, kSaveDay});
      int counter = 1;
      for (int old : order)
        c.execute(QStringLiteral("UPDATE T_DR SET DRSEQ = ?, SEQFLG = NULL WHERE TNNO = ? AND DRYMD = ? AND DRSEQ = ?"),
                  {counter++, kSaveStaff, kSaveDay, -old - offset});
      const int max = c.scalar(QStringLiteral("SELECT COALESCE(MAX(DRSEQ), 0) FROM T_DR WHERE TNNO = ? AND DRYMD = ?"),
                               {kSaveStaff, kSaveDay})
                          .toInt();
      tx.commit();
      *lastSeq = 1;
      return qint64(max);
    };
    ops.push_back(save);
  }
}

// Resets the save day to `kSaveDayEntries - 1` = 19 entries, numbered 1 to 19. They run back to
// back in 30-minute slots from 08:30: entry 1 is 0830–0900 and entry 19 is 1730–1800. Each has
// CSNO equal to its number.
void prepareSaveDay(RunContext& c) {
  Db& db = c.db();
  Transaction tx(db);
  db.execute(QStringLiteral("DELETE FROM T_DR WHERE TNNO = ? AND DRYMD = ?"), {kSaveStaff, kSaveDay});
  for (int seq = 1; seq < kSaveDayEntries; ++seq) {
    // Minutes from midnight: 510 + 30·(seq − 1). For seq 3 that is 570, which formats as "0930".
    const int start = 8 * 60 + 30 + 30 * (seq - 1);
    const QString from = QStringLiteral("%1%2").arg(start / 60, 2, 10, QChar(u'0')).arg(start % 60, 2, 10, QChar(u'0'));
    const QString to =
        QStringLiteral("%1%2").arg((start + 30) / 60, 2, 10, QChar(u'0')).arg((start + 30) % 60, 2, 10, QChar(u'0'));
    db.execute(QStringLiteral("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DVCTNO, DVNO, CSNO, NOTES) "
                              "VALUES (?, ?, ?, ?, ?, 1, 2, ?, ?)"),
               {kSaveStaff, kSaveDay, seq, from, to, seq, QStringLiteral("定例訪問 %1").arg(seq)});
  }
  tx.commit();
}

namespace {

// Peak memory of this process (kB) as the kernel counts it.
qint64 statusKb(const char* field) {
  // Returns the first number after the field prefix: the line "VmHWM:   123456 kB" gives 123456.
  // Returns -1 when the file cannot be opened or the field is missing.
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

}  // namespace

// Opens the history for `kDept` and prints the peak memory and the entry count. It then fetches
// and scrolls ten more portions and prints both again. VmHWM is a high-water mark, so the second
// figure is never below the first. Returns 1 when the presenter recorded any error, otherwise 0.
int historyMemory(Bench& b) {
  b.loginAs(*b.ctx, kAdmin, kDept, 0);
  frmSLHistory w(*b.ctx, b.frame);
  w.setBMNO(kDept);
  w.Initialize();
  w.show();
  paintNow();
  benchOut() << "open " << statusKb("VmHWM:") << ' ' << w.mfgMain->historyModel()->entries() << Qt::endl;
  // Ten screens further down, as a user paging through the newest weeks.
  for (int i = 0; i < 10; ++i) {
    w.mfgMain->historyModel()->fetchMore({});
    w.mfgMain->scrollToBottom();
    paintNow();
  }
  benchOut() << "scrolled " << statusKb("VmHWM:") << ' ' << w.mfgMain->historyModel()->entries() << Qt::endl;
  return b.presenter.errors.isEmpty() ? 0 : 1;
}
