#pragma once

// The fixture of the analysis list tests, the clock at Monday 2026-12-14 (the list's default
// range is 2026-11-14 to 2026-12-14):
//
//   office 1: department 1 営業部 (staff 1 the administrator, 2 営業 太郎, 3 営業 花子, 5 退職 者
//             deleted), department 2 第二営業部 (4 営業 次郎)
//   office 2: department 3 大阪営業部 (6 大阪 三郎)
//   customers 1 株式会社エービーシー, 2 長い名前の取引先株式会社, 3 閉店商事 (deleted)
//   deals 1 基幹システム更改, 2 保守契約の更新
//   purposes of the default rows: 商談 1/2/3 (category 1 訪問), 会議 10/11/12 (category 2 社内)
//
// and entries of every kind the list must count or leave out (see addEntries).

// Entries are written with designated initializers that name only the columns a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QDir>
#include <QStringList>
#include <QVariant>

#include "TestProgram.h"
#include "analysis/AnalysisList.h"
#include "core/Colors.h"
#include "core/RunContext.h"
#include "platform/db/Db.h"

namespace azfix {

constexpr int kAdmin = 1, kTaro = 2, kHanako = 3, kJiro = 4, kRetired = 5, kOsaka = 6;
constexpr int kShodanPlan = 1, kShodanDone = 2, kShodanCancel = 3, kKaigiDone = 11;

inline const QString kNotes = QStringLiteral("一行目\r\n\r\nO'Neil様へ\"至急\"\r\n") +
                              QStringLiteral("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをんアイウエオカキ");

struct Entry {
  int tnno = kTaro;
  QString drymd;
  int drseq = 1;
  QVariant start, end, moveB, moveA, csno, dvctno = 1, dvno = kShodanDone, akno, contents, notes;
};

inline QVariant orNull(const QVariant& v) { return v.isValid() ? v : QVariant(QMetaType::fromType<QString>()); }

inline void put(Db& db, const Entry& r) {
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DRMOVETIME_B, DRMOVETIME_A, CSNO, DVCTNO,"
             " DVNO, AKNO, CSTNNAME1, CSTNNAME2, CONTENTS, NOTES) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {r.tnno, r.drymd, r.drseq, orNull(r.start), orNull(r.end), orNull(r.moveB), orNull(r.moveA), orNull(r.csno),
              orNull(r.dvctno), orNull(r.dvno), orNull(r.akno), QStringLiteral("山田部長"), QString(), orNull(r.contents),
              orNull(r.notes)});
}

inline void addMasters(Db& db) {
  db.execute("INSERT INTO M_BS (BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG) VALUES (2, '大阪支店', 4, 0)");
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (2, 1, '第二営業部', 0)");
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (3, 2, '大阪営業部', 0)");
  const char* staff = "INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) VALUES (?, ?, ?, ?, NULL, 0, ?)";
  db.execute(staff, {kTaro, QStringLiteral("営業 太郎"), 1, QStringLiteral("TARO"), 0});
  db.execute(staff, {kHanako, QStringLiteral("営業 花子"), 1, QStringLiteral("HANAKO"), 0});
  db.execute(staff, {kJiro, QStringLiteral("営業 次郎"), 2, QStringLiteral("JIRO"), 0});
  db.execute(staff, {kRetired, QStringLiteral("退職 者"), 1, QStringLiteral("GONE"), 1});
  db.execute(staff, {kOsaka, QStringLiteral("大阪 三郎"), 3, QStringLiteral("OSAKA"), 0});
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, DEL_FLG) VALUES (1, '株式会社エービーシー', 0)");
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, DEL_FLG) VALUES (2, '長い名前の取引先株式会社', 0)");
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, DEL_FLG) VALUES (3, '閉店商事', 1)");
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (1, '基幹システム更改', 2, 1, 0)");
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (2, '保守契約の更新', 2, 2, 0)");
}

inline void addEntries(Db& db) {
  // 太郎's line (customer 1, 商談, deal 1) sums three days: 90 + 45 + 30 minutes.
  put(db, {.drymd = "20261201", .start = "0900", .end = "1030", .csno = 1, .akno = 1});
  put(db, {.drymd = "20261202", .start = "1300", .end = "1345", .moveA = 15, .csno = 1, .akno = 1});
  put(db, {.drymd = "20261209", .start = "1000", .end = "1030", .csno = 1, .akno = 1, .notes = kNotes});
  // Planned and cancelled entries are not counted.
  put(db, {.drymd = "20261203", .start = "0900", .end = "1000", .csno = 1, .dvno = kShodanPlan, .akno = 1});
  put(db, {.drymd = "20261203", .drseq = 2, .start = "1100", .end = "1200", .csno = 1, .dvno = kShodanCancel});
  // A start without an end is left out (it makes no line); start equal to end is 0 minutes.
  put(db, {.drymd = "20261204", .start = "1400", .csno = 2});
  put(db, {.drymd = "20261204", .drseq = 2, .start = "1500", .end = "1500", .csno = 2, .akno = 2});
  // A three-character time is 09:30; no customer.
  put(db, {.drymd = "20261205", .start = "930", .end = "1100", .dvctno = 2, .dvno = kKaigiDone});
  // No customer, category or purpose (keys 0); a category without a purpose, its keys stored as 0.
  put(db, {.drymd = "20261207", .start = "1000", .end = "1100", .dvctno = 0, .dvno = QVariant()});
  put(db, {.drymd = "20261210", .start = "1600", .end = "1630", .csno = 0, .dvctno = 2, .dvno = 0, .akno = 0});
  // A deleted customer keeps its name.
  put(db, {.drymd = "20261208", .start = "1300", .end = "1400", .csno = 3});
  // Outside the range.
  put(db, {.drymd = "20261113", .start = "0900", .end = "1000", .csno = 1, .akno = 1});
  put(db, {.drymd = "20261215", .start = "0900", .end = "1000", .csno = 1, .akno = 1});
  // The other staff members; the deleted one is never listed.
  put(db, {.tnno = kHanako, .drymd = "20261201", .start = "0900", .end = "1000", .csno = 2});
  put(db, {.tnno = kJiro, .drymd = "20261201", .start = "1000", .end = "1200", .csno = 1});
  put(db, {.tnno = kRetired, .drymd = "20261201", .start = "0900", .end = "1000", .csno = 1});
  put(db, {.tnno = kOsaka, .drymd = "20261201", .start = "0900", .end = "0930", .csno = 2});
}

// The test program on the fixture, logged in as `login` in the reference mode that lets users
// choose, with the colour table loaded and the program folder's templates.
struct Env {
  TestProgram p;
  Db* db = nullptr;

  explicit Env(int login = kAdmin, TestProgram::Mode mode = TestProgram::Mode::Embedded) : p(true, mode) {
    db = &p.connect();
    addMasters(*db);
    addEntries(*db);
    p.loginAs(login);
    p.ctx->referMode = 1;
    p.ctx->serverData.set(QStringLiteral("SHEET^XLTSHEET"), qEnvironmentVariable("PNX_PROGRAM_DIR") + QStringLiteral("/xlt"));
    PNX_LoadColors(*p.ctx);
  }
  RunContext& ctx() { return *p.ctx; }
};

// A line of the list as "TNNO/CSNO/DVCTNO/DVNO/AKNO staff|customer|category|purpose|deal time".
inline QString lineText(const AnalysisLine& l) {
  return QStringLiteral("%1/%2/%3/%4/%5 ").arg(l.tnno).arg(l.csno).arg(l.dvctno).arg(l.dvno).arg(l.akno) +
         QStringList({l.tnName, l.csName, l.ctName, l.dvName, l.akName}).join(u'|') + u' ' + PNX_AZTimeText(l.eTime);
}

// Every line of the fixture in the list's order, for the blank department.
inline const QStringList kAllLines = {
    "2/0/0/0/0 営業 太郎|||| 1時間00分",
    "2/0/2/0/0 営業 太郎||社内|| 30分",
    "2/0/2/11/0 営業 太郎||社内|会議| 1時間30分",
    "2/1/1/2/1 営業 太郎|株式会社エービーシー|訪問|商談|基幹システム更改 2時間45分",
    "2/2/1/2/2 営業 太郎|長い名前の取引先株式会社|訪問|商談|保守契約の更新 0分",
    "2/3/1/2/0 営業 太郎|閉店商事|訪問|商談| 1時間00分",
    "3/2/1/2/0 営業 花子|長い名前の取引先株式会社|訪問|商談| 1時間00分",
    "4/1/1/2/0 営業 次郎|株式会社エービーシー|訪問|商談| 2時間00分",
    "6/2/1/2/0 大阪 三郎|長い名前の取引先株式会社|訪問|商談| 30分",
};

}  // namespace azfix
