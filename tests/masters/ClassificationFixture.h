#pragma once

// The small classification of the category and purpose tests, over the master organisation:
// categories 訪問 (1, kind 1, second kind 1), 社内 (2, kind 2, second kind 3) and the deleted 旧区分
// (3, kind 7); purposes 商談 (rows 1-3, mark 商) in 訪問, 会議 (4-6, 会) and the deleted 旧会議 (7-9,
// 旧) in 社内, 廃止 (10-12, 廃) in the deleted category. 商談 has a planned, a done and a
// cancelled entry of staff member 1 on 2026/12/01 (and 会議 a fourth), the notes template 1
// and the first item of the common totalling pattern.

#include "MasterFixture.h"

namespace cfix {

constexpr int kHomon = 1, kShanai = 2, kOldCategory = 3;
constexpr int kShodan = 2, kKaigi = 5, kOldKaigi = 8, kHaishi = 11;  // the done rows
inline const QString kEntryDay = QStringLiteral("20261201");

inline void category(Db& db, int ctno, const QString& name, int kbn1, int kbn2, int del = 0) {
  db.execute("INSERT INTO M_CT (CTNO, CTNAME, KBN1, KBN2, DEL_FLG) VALUES (?, ?, ?, ?, ?)",
             {ctno, name, kbn1, kbn2, del});
}

// One purpose, its three rows from `first`.
inline void purpose(Db& db, int ctno, int first, const QString& name, const QString& mark, int del = 0) {
  for (int status = 1; status <= 3; ++status)
    db.execute("INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (?, ?, ?, ?, ?, ?)",
               {ctno, first + status - 1, name, status == 3 ? QStringLiteral("×") : mark, status, del});
}

inline void entry(Db& db, int drseq, int ctno, int dvno) {
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DVCTNO, DVNO) "
             "VALUES (1, ?, ?, ?, ?, ?, ?)",
             {kEntryDay, drseq, QStringLiteral("%100").arg(8 + drseq, 2, 10, QChar(u'0')),
              QStringLiteral("%130").arg(8 + drseq, 2, 10, QChar(u'0')), ctno, dvno});
}

inline void addClassification(Db& db) {
  // The template database's own classification makes way for the small one.
  for (const char* table : {"T_TNDVCR", "T_FTDV", "M_DV", "M_CT"}) db.execute(QStringLiteral("DELETE FROM ") + table);
  category(db, kHomon, "訪問", 1, 1);
  category(db, kShanai, "社内", 2, 3);
  category(db, kOldCategory, "旧区分", 7, 1, 1);
  purpose(db, kHomon, 1, "商談", "商");
  purpose(db, kShanai, 4, "会議", "会");
  purpose(db, kShanai, 7, "旧会議", "旧", 1);
  purpose(db, kOldCategory, 10, "廃止", "廃");
  entry(db, 1, kHomon, 3);  // cancelled first, as the day's numbering has it
  entry(db, 2, kHomon, 1);
  entry(db, 3, kHomon, 2);
  entry(db, 4, kShanai, 5);
  db.execute("INSERT INTO M_FT (FTNO, FTNAME, FORMAT, DEL_FLG) VALUES (1, '商談報告', '目的：', 0)");
  db.execute("INSERT INTO T_FTDV (CTNO, DVNO, FTNO) VALUES (?, ?, 1)", {kHomon, kShodan});
  db.execute("INSERT INTO T_TNDVCR (TNNO, PSEQ, DSPSEQ, CTNO, DVNO, DSP_FLG) VALUES (0, 0, 1, ?, ?, 1)",
             {kHomon, kShodan});
  db.execute("INSERT INTO T_TNDVCR (TNNO, PSEQ, DSPSEQ, CTNO, DVNO, DSP_FLG) VALUES (0, 0, 2, ?, ?, 1)",
             {kShanai, kKaigi});
}

// The master organisation with the classification, logged in as the administrator.
inline std::unique_ptr<TestProgram> classification(TestProgram::Mode mode = TestProgram::Mode::Embedded) {
  auto p = mfix::organisation(mode);
  addClassification(p->ctx->db());
  return p;
}

// Every row of M_DV as "DVCTNO|DVNO|DVNAME|DVMARK|STATUS|DEL_FLG", by number.
inline QStringList purposeRows(Db& db) {
  QStringList out;
  QSqlQuery q = db.exec("SELECT DVCTNO || '|' || DVNO || '|' || DVNAME || '|' || DVMARK || '|' || STATUS || '|' || "
                        "DEL_FLG FROM M_DV ORDER BY DVNO");
  while (q.next()) out << q.value(0).toString();
  return out;
}

// What refers to 商談 by category: the entries' categories by DRSEQ, the template's and the
// pattern row's category, as "1,1,1|1|1".
inline QString shodanReferences(Db& db) {
  return db.scalar("SELECT LIST(DVCTNO, ',') FROM (SELECT DVCTNO FROM T_DR WHERE DVNO IN (1, 2, 3) ORDER BY DRSEQ)")
             .toString() +
         u'|' + db.scalar("SELECT LIST(CTNO) FROM T_FTDV WHERE DVNO = 2").toString() + u'|' +
         db.scalar("SELECT LIST(CTNO) FROM T_TNDVCR WHERE DVNO = 2").toString();
}

}  // namespace cfix
