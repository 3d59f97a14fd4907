#pragma once

// A small fixture for the analysis tests: staff of two departments and a deleted one, and
// helpers that put and read the totalling patterns and saved search conditions.

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>

#include "StoredRows.h"
#include "TestProgram.h"
#include "analysis/NamedList.h"
#include "core/RunContext.h"
#include "platform/db/Db.h"

namespace analysis_fixture {

// The default rows hold department 1 (営業部, office 1) with the administrator, staff 1;
// categories 1 訪問, 2 社内, 3 移動, 4 休暇; the purposes 商談 1/2/3, 納品 4/5/6, 訪問 7/8/9
// (category 1), 会議 10/11/12, 事務 13/14/15 (2), 移動 16/17/18 (3), 休暇 19/20/21 (4); and the
// common default pattern (staff 0, pattern 0) with one item per category.
constexpr int kAdmin = 1;
constexpr int kOwner = 2;     // department 1, no administrator flag
constexpr int kColleague = 3; // department 1
constexpr int kOtherDept = 4; // department 2
constexpr int kGone = 5;      // department 1, deleted
constexpr int kLivePurposes = 7;

inline void addStaff(Db& db) {
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (2, 1, '開発部', 0)");
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (3, 1, '旧部門', 1)");
  db.execute("INSERT INTO M_BS (BSNO, BSNAME, DEL_FLG) VALUES (2, '大阪営業所', 0)");
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (4, 2, '大阪営業部', 0)");
  const char* staff[][4] = {{"2", "営業 太郎", "1", "0"},
                            {"3", "営業 花子", "1", "0"},
                            {"4", "開発 次郎", "2", "0"},
                            {"5", "退職 三郎", "1", "1"},
                            {"6", "大阪 四郎", "4", "0"}};
  for (const auto& s : staff)
    db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) VALUES (?, ?, ?, ?, NULL, 0, ?)",
               {QString::fromUtf8(s[0]).toInt(), QString::fromUtf8(s[1]), QString::fromUtf8(s[2]).toInt(),
                QStringLiteral("USER") + QString::fromUtf8(s[0]), QString::fromUtf8(s[3]).toInt()});
}

// Puts `count` entries into a named list of an owner, numbered from the list's first number
// with positions in the same order. Patterns: 0 "個人初期設定", 1 "既存", 2 "別名", then "P3" ...
// Conditions: 1 "既存", 2 "別名", then "C3" ...
inline void seedList(Db& db, const NamedListKind& kind, int owner, int count) {
  const bool pattern = QLatin1String(kind.table) == QLatin1String("T_TNDVNM");
  for (int k = 0; k < count; ++k) {
    const int number = kind.firstNumber + k;
    QString name = pattern ? QStringLiteral("P%1").arg(k) : QStringLiteral("C%1").arg(k);
    if (pattern && k == 0) name = QStringLiteral("個人初期設定");
    if (k == (pattern ? 1 : 0)) name = QStringLiteral("既存");
    if (k == (pattern ? 2 : 1)) name = QStringLiteral("別名");
    if (pattern)
      db.execute("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) VALUES (?, ?, ?, ?)", {owner, number, name, k});
    else
      db.execute("INSERT INTO T_AZC_SC (TNNO, SCID, SCNAME, DSPSEQ, VALUE1, VALUE2, VALUE3, VALUE4, VALUE5) "
                 "VALUES (?, ?, ?, ?, '0', '0', '2026/12/01', '2026/12/14', '0')",
                 {owner, number, name, k});
  }
}

// Every row of a query, all columns joined by "|" (Null as "-").
inline QStringList rows(Db& db, const QString& sql, const QVariantList& params = {}) {
  return storedRows(db, sql, params, u'|');
}

// The whole content of the three pattern tables of one owner.
inline QStringList patternTables(Db& db, int owner) {
  return rows(db, "SELECT PSEQ, PNAME, DSPSEQ FROM T_TNDVNM WHERE TNNO = ? ORDER BY PSEQ", {owner}) +
         rows(db, "SELECT PSEQ, DSPSEQ, DSPNAME, DSP_FLG FROM T_TNDV WHERE TNNO = ? ORDER BY PSEQ, DSPSEQ", {owner}) +
         rows(db, "SELECT PSEQ, CTNO, DVNO, DSPSEQ, DSP_FLG FROM T_TNDVCR WHERE TNNO = ? ORDER BY PSEQ, CTNO, DVNO",
              {owner});
}

// Makes every insert into a table fail as a database fault would, from the moment it is made.
inline void failInserts(Db& db, const QString& table, const QString& condition = QStringLiteral("1 = 1")) {
  db.execute("CREATE EXCEPTION TEST_FAULT 'injected fault'");
  db.execute(QStringLiteral("CREATE TRIGGER TEST_FAULT_%1 FOR %1 BEFORE INSERT AS BEGIN IF (%2) THEN "
                            "EXCEPTION TEST_FAULT; END")
                 .arg(table, condition));
}

}  // namespace analysis_fixture

namespace analysis_fixture {

// The statistics fixture: the owner's copy of the common default as pattern 0, changed to
// 1 訪問 (商談 2 and 訪問 8), 2 社内 (会議 11), 3 移動 (移動 17), 4 休暇 hidden (休暇 20);
// 納品 and 事務 not counted. Entries of December 2026 of the owner, a colleague, another
// department, a deleted staff member and another office.
struct Entry {
  int tnno;
  const char* drymd;
  int drseq;
  const char* start;  // nullptr: Null
  const char* end;
  int dvctno;         // 0: Null
  int dvno;
  int moveB;          // -1: Null
  int moveA;
};

inline const QList<Entry>& statisticsEntries() {
  static const QList<Entry> entries = {
      {kOwner, "20261201", 1, "0900", "1030", 1, 2, 10, 20},     // 訪問 90, travel 30
      {kOwner, "20261201", 2, "1300", nullptr, 2, 11, 15, 15},   // start without end: nothing
      {kOwner, "20261202", 1, nullptr, "0900", 2, 11, -1, 5},    // end only: 社内 540, travel 5
      {kOwner, "20261202", 2, nullptr, nullptr, 3, 17, 30, -1},  // no times: 移動 0, travel 30
      {kOwner, "20261203", 1, "1000", "1100", 1, 1, 5, 5},       // planned: not counted
      {kOwner, "20261203", 2, "1100", "1130", 1, 3, 5, 5},       // cancelled: not counted
      {kOwner, "20261204", 1, "0900", "1200", 4, 20, 7, 7},      // under the hidden item
      {kOwner, "20261204", 2, "1400", "1500", 2, 14, 7, 7},      // 事務: not counted
      {kOwner, "20261207", 1, "0900", "1000", 0, 0, 7, 7},       // no purpose
      {kOwner, "20261214", 1, "1000", "0930", 2, 11, -1, -1},    // ends before it starts: -30
      {kOwner, "20261215", 1, "0900", "1000", 1, 2, 0, 0},       // after the period
      {kOwner, "20261113", 1, "0900", "1000", 1, 2, 0, 0},       // before the period
      {kColleague, "20261205", 1, "1000", "1115", 1, 8, 10, 10}, // 訪問 75, travel 20
      {kOtherDept, "20261205", 1, "0900", "0945", 2, 11, 0, 0},  // 社内 45
      {kGone, "20261205", 1, "0900", "1000", 1, 2, 9, 9},        // deleted staff member
      {6, "20261206", 1, "0800", "0900", 1, 2, 5, 5},            // another office: 訪問 60, travel 10
  };
  return entries;
}

inline void putEntry(Db& db, const Entry& e) {
  const QVariant nullText(QMetaType::fromType<QString>());
  const QVariant nullInt(QMetaType::fromType<int>());
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DRMOVETIME_B, DRMOVETIME_A, DVCTNO, DVNO) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {e.tnno, QString::fromLatin1(e.drymd), e.drseq,
              e.start ? QVariant(QString::fromLatin1(e.start)) : nullText,
              e.end ? QVariant(QString::fromLatin1(e.end)) : nullText, e.moveB < 0 ? nullInt : QVariant(e.moveB),
              e.moveA < 0 ? nullInt : QVariant(e.moveA), e.dvctno ? QVariant(e.dvctno) : nullInt,
              e.dvctno ? QVariant(e.dvno) : nullInt});
}

// The owner's pattern 0 as above and every entry.
inline void statisticsFixture(Db& db) {
  db.execute("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) VALUES (?, 0, '個人初期設定', 0)", {kOwner});
  const char* names[] = {"訪問", "社内", "移動", "休暇"};
  for (int n = 1; n <= 10; ++n)
    db.execute("INSERT INTO T_TNDV (TNNO, PSEQ, DSPSEQ, DSPNAME, DSP_FLG) VALUES (?, 0, ?, ?, ?)",
               {kOwner, n, n <= 4 ? QVariant(QString::fromUtf8(names[n - 1])) : QVariant(QMetaType::fromType<QString>()),
                n <= 3 ? 1 : 0});
  const int cr[][3] = {{1, 2, 1}, {1, 5, 0}, {1, 8, 1}, {2, 11, 2}, {2, 14, 0}, {3, 17, 3}, {4, 20, 4}};
  for (const auto& r : cr)
    db.execute("INSERT INTO T_TNDVCR (TNNO, PSEQ, DSPSEQ, CTNO, DVNO, DSP_FLG) VALUES (?, 0, ?, ?, ?, ?)",
               {kOwner, r[2], r[0], r[1], r[2] > 0 ? 1 : 0});
  for (const Entry& e : statisticsEntries()) putEntry(db, e);
}

}  // namespace analysis_fixture
