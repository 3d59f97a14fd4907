#pragma once

// The fixture of the sales plan tests: the analysis fixture's offices, departments, staff and
// customers (without its entries), customer ranks, more deals, a purpose without a mark, and
// the entries of the plan period of the test clock (Monday 2026-12-14: the period runs from
// 2026-11-21, index 0, to 2026-12-20, index 29).

#include "AnalysisFixture.h"
#include "analysis/PlanBuilder.h"
#include "core/Codes.h"

namespace planfix {

using azfix::kAdmin;
using azfix::kHanako;
using azfix::kJiro;
using azfix::kRetired;
using azfix::kTaro;
using azfix::put;

constexpr int kUchiawase = 40;  // 打合せ of category 2, a purpose without a mark

inline void addPlanRows(Db& db) {
  azfix::addMasters(db);
  db.execute("UPDATE M_CS SET RANK = 1 WHERE CSNO = 1");
  db.execute("UPDATE M_CS SET RANK = 0 WHERE CSNO = 2");
  db.execute("UPDATE M_CS SET RANK = 5 WHERE CSNO = 3");
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, RANK, DEL_FLG) VALUES (4, '新規商事', NULL, 0)");
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (3, '削除案件', 2, 1, 1)");
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (4, '閉店商事の案件', 4, 3, 0)");
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (5, '新規案件', 2, 4, 0)");
  db.execute("INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (2, 40, '打合せ', '', 2, 0)");
}

inline void addPlanEntries(Db& db) {
  // 太郎's line of deal 1: a second entry on 12/01 ("重"), a booked visit on 12/02, an entry
  // of category 2 without a mark on 12/03.
  put(db, {.drymd = "20261201", .start = "0900", .end = "1000", .csno = 1, .akno = 1});
  put(db, {.drymd = "20261201", .drseq = 2, .start = "1100", .end = "1200", .csno = 1, .dvctno = 2,
           .dvno = azfix::kKaigiDone, .akno = 1});
  put(db, {.drymd = "20261202", .csno = 1, .dvctno = 0, .dvno = 0, .akno = 1, .notes = QStringLiteral("【営業予定】管理者")});
  put(db, {.drymd = "20261203", .start = "1300", .end = "1400", .csno = 1, .dvctno = 2, .dvno = kUchiawase, .akno = 1});
  // 花子 on the same deal and day: a line of her own, after 太郎's.
  put(db, {.tnno = kHanako, .drymd = "20261201", .start = "0900", .end = "1000", .csno = 1, .akno = 1});
  // The period's last day; the days just outside it are not read.
  put(db, {.drymd = "20261220", .csno = 2, .dvno = azfix::kShodanPlan, .akno = 2});
  put(db, {.drymd = "20261221", .csno = 2, .dvno = azfix::kShodanPlan, .akno = 2});
  put(db, {.drymd = "20261120", .start = "0900", .end = "1000", .csno = 2, .akno = 2});
  // A deleted staff member and a deleted deal are left out; a deleted customer stays.
  put(db, {.tnno = kRetired, .drymd = "20261205", .start = "0900", .end = "1000", .csno = 1, .akno = 1});
  put(db, {.drymd = "20261205", .start = "0900", .end = "1000", .csno = 1, .akno = 3});
  put(db, {.tnno = kJiro, .drymd = "20261210", .start = "0900", .end = "1000", .csno = 3, .akno = 4});
  put(db, {.drymd = "20261215", .csno = 4, .dvno = azfix::kShodanPlan, .akno = 5});
  // No deal: not on the plan.
  put(db, {.drymd = "20261207", .start = "0900", .end = "1000", .csno = 1});
}

// A line as "deal|customer|rank|TNNO i:mark,..." for its claimed days.
inline QString rowText(const PlanRow& r) {
  QStringList days;
  for (int i = 0; i < r.cells.size(); ++i)
    if (r.cells[i].claimed) days << QStringLiteral("%1:%2").arg(i).arg(r.cells[i].mark);
  return QStringList({r.key.akName, r.key.csName, PNX_CSRankText(r.key.rank.isNull() ? QString() : r.key.rank.toString())})
             .join(u'|') +
         QStringLiteral("|%1 ").arg(r.key.tnno) + days.join(u',');
}

// The lines of the fixture on the screen, for the blank department.
inline const QStringList kScreenRows = {
    "基幹システム更改|株式会社エービーシー|A|2 10:重,11:予,12:",
    "基幹システム更改|株式会社エービーシー|A|3 10:商",
    "保守契約の更新|長い名前の取引先株式会社|-|2 29:商",
    "閉店商事の案件|閉店商事|-|4 19:商",
    "新規案件|新規商事|-|2 24:商",
};

struct Env {
  TestProgram p;
  Db* db = nullptr;

  explicit Env(int login = kAdmin, TestProgram::Mode mode = TestProgram::Mode::Embedded) : p(true, mode) {
    db = &p.connect();
    addPlanRows(*db);
    addPlanEntries(*db);
    p.loginAs(login);
    p.ctx->referMode = 1;
    p.ctx->serverData.set(QStringLiteral("SHEET^XLTSHEET"), qEnvironmentVariable("PNX_PROGRAM_DIR") + QStringLiteral("/xlt"));
    PNX_LoadColors(*p.ctx);
  }
  RunContext& ctx() { return *p.ctx; }
};

}  // namespace planfix
