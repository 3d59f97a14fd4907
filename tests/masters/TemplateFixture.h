#pragma once

// The purposes and notes templates of the template tests, over the master tests' organisation:
// categories 営業 (1) and the deleted 旧区分 (2); purposes (their 実績 rows) 商談 (2), Demo (5)
// and DEMO (8) of 営業, 点検 (11) of the deleted category and the deleted 廃止 (14); templates
// 商談 (1, two lines), 報告 (2), the deleted 旧様式 (3) and one named 指定なし (4); assigned:
// 商談 → 商談, DEMO → the deleted 旧様式, the deleted 廃止 → 報告.

#include "MasterFixture.h"

namespace tfix {

constexpr int kShodan = 2, kDemo = 5, kDemoUpper = 8, kTenken = 11, kHaishi = 14;
constexpr int kFtShodan = 1, kFtHokoku = 2, kFtOld = 3, kFtNone = 4;

inline void purpose(Db& db, int ctno, int firstDvno, const QString& name, const QString& mark, int del = 0) {
  for (int s = 1; s <= 3; ++s)
    db.execute("INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (?, ?, ?, ?, ?, ?)",
               {ctno, firstDvno + s - 1, name, s == 3 ? QStringLiteral("×") : mark, s, del});
}

inline void addTemplates(Db& db) {
  // In place of the default categories and purposes of a new database.
  db.execute("DELETE FROM M_DV");
  db.execute("DELETE FROM M_CT");
  db.execute("INSERT INTO M_CT (CTNO, CTNAME, KBN1, KBN2, DEL_FLG) VALUES (1, '営業', 1, 1, 0)");
  db.execute("INSERT INTO M_CT (CTNO, CTNAME, KBN1, KBN2, DEL_FLG) VALUES (2, '旧区分', 2, 1, 1)");
  purpose(db, 1, 1, "商談", "商");
  purpose(db, 1, 4, "Demo", "D");
  purpose(db, 1, 7, "DEMO", "DM");
  purpose(db, 2, 10, "点検", "点");
  purpose(db, 1, 13, "廃止", "廃", 1);
  const struct { int no; const char* name; const char* text; int del; } fts[] = {
      {kFtShodan, "商談", "【商談内容】\r\n【次回予定】", 0}, {kFtHokoku, "報告", "報告：", 0},
      {kFtOld, "旧様式", "旧", 1}, {kFtNone, "指定なし", "紛らわしい", 0}};
  for (const auto& f : fts)
    db.execute("INSERT INTO M_FT (FTNO, FTNAME, FORMAT, DEL_FLG) VALUES (?, ?, ?, ?)",
               {f.no, QString::fromUtf8(f.name), QString::fromUtf8(f.text), f.del});
  db.execute("INSERT INTO T_FTDV (CTNO, DVNO, FTNO) VALUES (1, ?, ?)", {kShodan, kFtShodan});
  db.execute("INSERT INTO T_FTDV (CTNO, DVNO, FTNO) VALUES (1, ?, ?)", {kDemoUpper, kFtOld});
  db.execute("INSERT INTO T_FTDV (CTNO, DVNO, FTNO) VALUES (1, ?, ?)", {kHaishi, kFtHokoku});
}

// The assignment table as "CTNO:DVNO:FTNO" in key order.
inline QString assignments(Db& db) {
  return db
      .scalar("SELECT LIST(T, '/') FROM (SELECT CTNO || ':' || DVNO || ':' || FTNO AS T FROM T_FTDV"
              " ORDER BY CTNO, DVNO)")
      .toString();
}

}  // namespace tfix
