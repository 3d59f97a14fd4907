#pragma once

// A small fixture for the schedule tests: a second and third staff member, a purpose with
// no planned row, two customers, and helpers that read a day back.

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>

#include "TestProgram.h"
#include "core/RunContext.h"
#include "schedule/DayReport.h"
#include "schedule/EntryStore.h"

namespace fixture {

// The default rows hold categories 1 訪問 (kind 1), 2 社内 (2), 3 移動 (3), 4 休暇 (4); the
// purposes are three rows each: 商談 1/2/3, 納品 4/5/6, 訪問 7/8/9 of category 1, 会議 10/11/12
// and 事務 13/14/15 of category 2, 移動 16/17/18 of 3, 休暇 19/20/21 of 4.
constexpr int kAdmin = 1;   // administrator
constexpr int kOwner = 2;   // a staff member without the administrator flag
constexpr int kOther = 3;   // another one
constexpr int kShodanDone = 2;  // 商談, STATUS 2 row
constexpr int kKaigiDone = 11;  // 会議
constexpr int kKyukaDone = 20;  // 休暇
constexpr int kIdoDone = 17;    // 移動
constexpr int kPartialDone = 30;  // 欠番: a purpose with a done and a cancelled row only

inline void addRows(Db& db) {
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) "
             "VALUES (2, '営業 太郎', 1, 'TARO', NULL, 0, 0)");
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) "
             "VALUES (3, '営業 花子', 1, 'HANAKO', NULL, 0, 0)");
  db.execute("INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (2, 30, '欠番', '欠', 2, 0)");
  db.execute("INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (2, 31, '欠番', '×', 3, 0)");
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, CSNAMER, DEL_FLG) VALUES (1, '株式会社エービーシー', 'ABC', 0)");
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, CSNAMER, DEL_FLG) VALUES (2, '長い名前の取引先株式会社', NULL, 0)");
}

// A new entry of the editor: start 'HHMM' (empty for none), a purpose (STATUS 2 row) of a
// category, the cancel box, notes.
inline EntryInput entry(int tnno, const QString& drymd, const QString& start, int dvctno = 1,
                        int dvno = kShodanDone, bool cancelled = false, const QString& notes = {}) {
  EntryInput in;
  in.tnno = tnno;
  in.drymd = drymd;
  in.startTime = start;
  in.dvctno = dvctno;
  in.dvno = dvno;
  in.cancelled = cancelled;
  in.notes = notes;
  return in;
}

// The day as "DRSEQ:start:notes" in DRSEQ order ("-" for a Null start).
inline QStringList day(Db& db, int tnno, const QString& drymd) {
  QStringList rows;
  QSqlQuery q = db.exec("SELECT DRSEQ, DRSTARTTIME, NOTES FROM T_DR WHERE TNNO = ? AND DRYMD = ? ORDER BY DRSEQ",
                        {tnno, drymd});
  while (q.next())
    rows << QStringLiteral("%1:%2:%3")
                .arg(q.value(0).toInt())
                .arg(q.value(1).isNull() ? QStringLiteral("-") : q.value(1).toString(), q.value(2).toString());
  return rows;
}

// Every row of a day, all columns, as one text per row: "the day as it was".
inline QStringList fullDay(Db& db, int tnno, const QString& drymd) {
  QStringList rows;
  QSqlQuery q = db.exec("SELECT * FROM T_DR WHERE TNNO = ? AND DRYMD = ? ORDER BY DRSEQ", {tnno, drymd});
  while (q.next()) {
    QStringList cols;
    for (int i = 0; i < q.record().count(); ++i)
      cols << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
    rows << cols.join(u'|');
  }
  return rows;
}

// Whether every day of the table is numbered 1..n without a flag left set; names the first
// day that is not.
inline QString badDay(Db& db) {
  QSqlQuery q = db.exec("SELECT TNNO, DRYMD, COUNT(*), MIN(DRSEQ), MAX(DRSEQ), COUNT(SEQFLG) FROM T_DR "
                        "GROUP BY TNNO, DRYMD");
  while (q.next()) {
    const int n = q.value(2).toInt();
    if (q.value(3).toInt() != 1 || q.value(4).toInt() != n || q.value(5).toInt() != 0)
      return QStringLiteral("%1/%2: %3 rows numbered %4..%5, %6 flagged")
          .arg(q.value(0).toString(), q.value(1).toString())
          .arg(n)
          .arg(q.value(3).toInt())
          .arg(q.value(4).toInt())
          .arg(q.value(5).toInt());
  }
  return {};
}

// A raw row, for days set up with given numbers.
inline void rawRow(Db& db, int tnno, const QString& drymd, int drseq, const QString& start, const QString& notes,
                   int dvctno = 1, int dvno = kShodanDone) {
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DVCTNO, DVNO, NOTES) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {tnno, drymd, drseq, start.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(start), dvctno,
              dvno, notes});
}

// The lines a calendar's day list shows for one entry.
inline QStringList listLines(RunContext& ctx, int tnno, const QString& drymd, int drseq) {
  QList<DRListLine> lines;
  QSqlQuery q = ctx.db().exec(QString::fromUtf8(kDRListSelect) +
                                  QStringLiteral(" WHERE DR.TNNO = ? AND DR.DRYMD = ? AND DR.DRSEQ = ?"),
                              {tnno, drymd, drseq});
  while (q.next()) PNX_AddDRListItem(lines, ctx.colors, q.record());
  QStringList texts;
  for (const DRListLine& l : lines) texts << l.text;
  return texts;
}

// The lines a calendar shows for each entry of a day, in DRSEQ order.
inline QList<QStringList> dayLines(RunContext& ctx, int tnno, const QString& drymd) {
  QList<QStringList> entries;
  QSqlQuery q = ctx.db().exec("SELECT DRSEQ FROM T_DR WHERE TNNO = ? AND DRYMD = ? ORDER BY DRSEQ", {tnno, drymd});
  while (q.next()) entries << listLines(ctx, tnno, drymd, q.value(0).toInt());
  return entries;
}

}  // namespace fixture
