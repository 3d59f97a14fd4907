#pragma once

// The staff of the staff tests, on the organisation of MasterFixture.h. In 本社 (the login
// office): 管理者 (1, ADMIN, the template's administrator) and 山田 (2) in 営業部, 佐藤 (3) in
// 総務部, the deleted administrator 鈴木 (4) in 総務部, 田中 (5) in the deleted 旧企画部. Elsewhere:
// 伊藤 (6) in 大阪営業部, 渡辺 (7) in a department whose row is missing, 中村 (8) without one.

#include "MasterFixture.h"
#include "platform/ini/PasswordHash.h"

namespace sfix {

constexpr int kYamada = 2, kSato = 3, kSuzuki = 4, kTanaka = 5, kIto = 6, kWatanabe = 7, kNakamura = 8;
constexpr int kMissingDepartment = 99;
// 山田's password; no other fixture user has one but the administrator's "pass".
inline const QString kYamadaPassword = QStringLiteral("sun7");

inline void staff(Db& db, int tnno, const QString& name, int bmno, const QString& userId, const QVariant& passwd,
                  int admin, int del) {
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {tnno, name, bmno, userId, passwd, admin, del});
}

inline void addStaff(Db& db) {
  const QVariant none(QMetaType::fromType<QString>());
  staff(db, kYamada, "山田 太郎", mfix::kEigyo, "YAMADA", PasswordHash::hash(kYamadaPassword), 0, 0);
  staff(db, kSato, "佐藤 花子", mfix::kSomu, "SATO", none, 0, 0);
  staff(db, kSuzuki, "鈴木 一郎", mfix::kSomu, "SUZUKI", none, 1, 1);
  staff(db, kTanaka, "田中 三郎", mfix::kOldKikaku, "TANAKA", none, 0, 0);
  staff(db, kIto, "伊藤 四郎", mfix::kOsakaEigyo, "ITO", none, 0, 0);
  staff(db, kWatanabe, "渡辺 五郎", kMissingDepartment, "WATANABE", none, 0, 0);
  staff(db, kNakamura, "中村 六郎", 0, "NAKAMURA", none, 0, 0);
}

// The organisation with its staff, logged in as the administrator.
inline std::unique_ptr<TestProgram> staffOrganisation(TestProgram::Mode mode = TestProgram::Mode::Embedded) {
  auto p = mfix::organisation(mode);
  addStaff(p->ctx->db());
  return p;
}

}  // namespace sfix
