#pragma once

// A small fixture for the analysis tests: staff of two departments and a deleted one, and
// helpers that put and read the totalling patterns and saved search conditions.

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>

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
  QStringList out;
  QSqlQuery q = db.exec(sql, params);
  while (q.next()) {
    QStringList cols;
    for (int i = 0; i < q.record().count(); ++i) cols << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
    out << cols.join(u'|');
  }
  return out;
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
