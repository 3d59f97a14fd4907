#pragma once

// The fixture of the day view, day-report list and history tests: the entry fixture's staff,
// purposes and customers, a second department, a deleted staff member, deals, and a helper
// that stores an entry with any column set.

#include <QVariant>

// Entries are written with designated initializers that name only the columns a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "EntryFixture.h"
#include "TestProgram.h"
#include "core/Colors.h"

namespace report_fixture {

using namespace fixture;

// Purposes (DVNO) by category: 1 訪問 (kind 1) 商談 1/2/3; 2 社内 会議 10/11/12; 3 移動 16/17/18;
// 4 休暇 19/20/21 (planned / done / cancelled).
// (kShodanDone, kKaigiDone, kIdoDone and kKyukaDone come from the entry fixture.)
constexpr int kShodanPlan = 1, kShodanCancel = 3;
constexpr int kKaigiPlan = 10;
constexpr int kKyukaPlan = 19;
constexpr int kSecondDept = 2;
constexpr int kJiro = 4;     // staff member of department 2
constexpr int kRetired = 5;  // deleted staff member of department 1

// The clock of TestProgram stands at Monday 2026-12-14 10:00.
inline const QString kToday = QStringLiteral("20261214");

struct Entry {
  int tnno = kOwner;
  QString drymd = kToday;
  int drseq = 1;
  QVariant start, end, moveB, moveA, csno, dvctno = 1, dvno = kShodanDone, akno, tanto1, tanto2, contents, notes;
};

inline QVariant orNull(const QVariant& v) { return v.isValid() ? v : QVariant(QMetaType::fromType<QString>()); }

inline void put(Db& db, const Entry& r) {
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DRMOVETIME_B, DRMOVETIME_A, CSNO, "
             "DVCTNO, DVNO, AKNO, CSTNNAME1, CSTNNAME2, CONTENTS, NOTES) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {r.tnno, r.drymd, r.drseq, orNull(r.start), orNull(r.end), orNull(r.moveB), orNull(r.moveA), orNull(r.csno),
              orNull(r.dvctno), orNull(r.dvno), orNull(r.akno), orNull(r.tanto1), orNull(r.tanto2), orNull(r.contents),
              orNull(r.notes)});
}

// The test program on the fixture, logged in as `login`, in the reference mode that lets
// users choose, with the colour table loaded.
struct Env {
  TestProgram p;
  Db* db = nullptr;

  explicit Env(int login = kAdmin) {
    db = &p.connect();
    addRows(*db);
    db->execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (2, 1, '第二営業部', 0)");
    db->execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) "
                "VALUES (4, '営業 次郎', 2, 'JIRO', NULL, 0, 0)");
    db->execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) "
                "VALUES (5, '退職 者', 1, 'GONE', NULL, 0, 1)");
    db->execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (1, '基幹システム更改', 2, 1, 0)");
    db->execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (2, '保守契約の更新', 2, 2, 0)");
    p.loginAs(login);
    p.ctx->referMode = 1;
    PNX_LoadColors(*p.ctx);
  }
  RunContext& ctx() { return *p.ctx; }
};

}  // namespace report_fixture
