#pragma once

// A small fixture of the progress figures, for a clock on 2024-04-15 and fiscal years that
// begin in April (the default office):
//   offices 1 and 2; departments 1 営業部 and 2 営業二部 of office 1, 3 大阪営業部 of office 2;
//   staff 1 (administrator, department 1), 2 and 5 (deleted) of department 1, 3 of department
//   2, 4 of department 3, 6 of a department that has no row;
//   targets and dated actuals of fiscal 2024 and 2023; deals of each likelihood group dated on
//   the 1st, on a Friday, by their sales month only and on 31 March, a deleted one, one of
//   likelihood 0 and one without likelihood.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include "TestProgram.h"
#include "core/RunContext.h"

namespace progressfixture {

constexpr int kDept1 = 1, kDept2 = 2, kDeptOsaka = 3;
constexpr int kTaro = 2, kHanako = 3, kJiro = 4, kGone = 5, kStray = 6;

inline void target(Db& db, int tnno, const char* ym, const QVariant& u, const QVariant& a) {
  db.execute("INSERT INTO T_PROGRESS (TNNO, YM, M_URIAGE, M_ARARI) VALUES (?, ?, ?, ?)", {tnno, ym, u, a});
}

inline void actual(Db& db, int tnno, const char* ymd, const char* u, const char* a) {
  db.execute("INSERT INTO T_PROGRESS_J (TNNO, YMD, JISSEKI_U, JISSEKI_A) VALUES (?, ?, CAST(? AS NUMERIC(18,4)), CAST(? AS NUMERIC(18,4)))",
             {tnno, ymd, u, a});
}

// A deal whose applied estimate is row 2; row 1 (a large amount) is not applied. A negative
// seq applies a row that does not exist.
inline void deal(Db& db, int akno, int tnno, const QVariant& kakudo, const QVariant& dlymd, const QVariant& urym,
                 qint64 uriage, qint64 arari, int delFlg = 0, int seq = 2) {
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, URYM, AKESSEQ, KAKUDO, DLYMD, DEL_FLG) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             {akno, QStringLiteral("案件%1").arg(akno), tnno, urym, seq < 0 ? 9 : seq, kakudo, dlymd, delFlg});
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, URIAGE, ARARI) VALUES (?, 1, 5000000, 5000000)", {akno});
  if (seq > 0)
    db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, URIAGE, ARARI) VALUES (?, ?, ?, ?)", {akno, seq, uriage, arari});
}

inline void addRows(Db& db) {
  db.execute("INSERT INTO M_BS (BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG) VALUES (2, '大阪支店', 4, 0)");
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (2, 1, '営業二部', 0)");
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (3, 2, '大阪営業部', 0)");
  const char* staff[][4] = {{"2", "営業 太郎", "1", "0"}, {"3", "営業 花子", "2", "0"}, {"4", "大阪 次郎", "3", "0"},
                            {"5", "退職 三郎", "1", "1"}, {"6", "迷子 四郎", "99", "0"}};
  for (const auto& s : staff)
    db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (?, ?, ?, ?, 0, ?)",
               {QString::fromUtf8(s[0]).toInt(), QString::fromUtf8(s[1]), QString::fromUtf8(s[2]).toInt(),
                QStringLiteral("U%1").arg(QString::fromUtf8(s[0])), QString::fromUtf8(s[3]).toInt()});
  const QVariant null;
  // Targets (thousand yen) of fiscal 2024 (April 2024 to March 2025) and one of fiscal 2023.
  target(db, kTaro, "202404", 1000, 300);
  target(db, kTaro, "202405", 200, 60);
  target(db, kTaro, "202503", 34, null);
  target(db, kTaro, "202304", 9999, 9999);
  target(db, kHanako, "202404", null, 120);
  target(db, kJiro, "202404", 500, 100);
  target(db, kGone, "202404", 50, 10);
  target(db, kStray, "202404", 7777, 7777);
  // Dated actuals (thousand yen): fiscal 2023, fiscal 2024 and one of fiscal 2022.
  actual(db, kTaro, "20230331", "5000", "5000");
  actual(db, kTaro, "20230407", "100", "30");
  actual(db, kTaro, "20240329", "300", "90");
  actual(db, kTaro, "20240401", "100", "20");
  actual(db, kTaro, "20240405", "400", "49");
  actual(db, kTaro, "20240426", "12.5", "2.5");
  actual(db, kHanako, "20231006", "1000", "200");
  actual(db, kHanako, "20240405", "50", "10");
  actual(db, kJiro, "20240430", "70", "7");
  actual(db, kGone, "20240412", "30", "3");
  actual(db, kStray, "20240401", "9999", "9999");
  // Deals (yen). Likelihood 5 G, 1-4 D C B A, 255 NG.
  deal(db, 1, kTaro, 5, "20240401", "202404", 1000000, -1500);
  deal(db, 2, kTaro, 4, "20240405", "202404", 250000, 50000);
  deal(db, 3, kTaro, 1, null, "202404", 300000, 60000);
  deal(db, 4, kTaro, 255, "0", "202404", 400000, 80000);
  deal(db, 5, kTaro, 5, "20240331", "202403", 700000, 70000);
  deal(db, 6, kTaro, 5, "20240412", "202404", 800000, 80000, 1);
  deal(db, 7, kTaro, 0, "20240412", "202404", 900000, 90000);
  deal(db, 8, kTaro, 2, "20240419", "202404", 1999, 999);
  deal(db, 9, kHanako, 3, "20240426", "202404", 600000, 60000);
  deal(db, 10, kTaro, null, "20240405", "202404", 100000, 10000);
  deal(db, 11, kTaro, 5, "20240405", "202404", 0, 0, 0, -1);
  deal(db, 12, kJiro, 255, null, "202403", 200000, 20000);
  deal(db, 13, kStray, 5, "20240401", "202404", 9000000, 9000000);
}

// The program on the fixture: clock 2024-04-15, logged in as the administrator.
inline void prepare(TestProgram& p) {
  p.clock.current = QDateTime(QDate(2024, 4, 15), QTime(10, 0));
  addRows(p.connect());
  p.loginAs(1);
}

}  // namespace progressfixture
