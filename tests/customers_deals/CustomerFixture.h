#pragma once

// The fixture of the customers-and-deals tests: two offices, departments, staff (one deleted,
// one of the other office), customers of every rank and none, with a quote in a name, without
// staff, deleted, deals with every likelihood and none, one deleted, and a small postal-code
// directory.

#include <QSqlQuery>
#include <QTest>

#include "TestProgram.h"
#include "core/Colors.h"
#include "core/LoginData.h"
#include "core/RunContext.h"

namespace csfix {

constexpr int kAdmin = 1;   // 営業部, administrator of the default rows
constexpr int kTaro = 2;    // 営業部
constexpr int kHanako = 3;  // 営業部
constexpr int kRetired = 4;  // 営業部, deleted
constexpr int kGoro = 5;    // 営業二部
constexpr int kOsaka = 6;   // 大阪支店 of office 2

inline QVariant nullInt() { return QVariant(QMetaType::fromType<int>()); }
inline QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }

inline void staff(Db& db, int tnno, const QString& name, int bmno, const QString& userId, int del = 0) {
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) VALUES (?, ?, ?, ?, NULL, 0, ?)",
             {tnno, name, bmno, userId, del});
}

// A customer: number, name, staff member (0: Null), rank (-1: Null), deleted.
inline void customer(Db& db, int csno, const QString& name, int tnno, int rank, int del = 0,
                     const QString& nameR = {}, const QString& tel = {}) {
  db.execute("INSERT INTO M_CS (CSNO, CSTKCD, CSTKCDSUB, CSNAME, CSNAMER, TNNO, TELNO, RANK, DEL_FLG) "
             "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?)",
             {csno, csno * 10, name, nameR.isEmpty() ? nullText() : QVariant(nameR), tnno > 0 ? QVariant(tnno) : nullInt(),
              tel.isEmpty() ? nullText() : QVariant(tel), rank >= 0 ? QVariant(rank) : nullInt(), del});
}

// A deal: number, name, staff member, customer, order and sales months, likelihood (-1: Null),
// last visit, deleted.
inline void deal(Db& db, int akno, const QString& name, int tnno, int csno, const QString& jcym, const QString& urym,
                 int kakudo, const QString& lvymd = {}, int del = 0) {
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, JCYM, URYM, KAKUDO, LVYMD, DEL_FLG) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {akno, name, tnno, csno, jcym.isEmpty() ? nullText() : QVariant(jcym),
              urym.isEmpty() ? nullText() : QVariant(urym), kakudo >= 0 ? QVariant(kakudo) : nullInt(),
              lvymd.isEmpty() ? nullText() : QVariant(lvymd), del});
}

inline void postal(Db& db, int kcode, const QString& p5, const QString& p7, const QString& ken, const QString& city,
                   const QString& town) {
  db.execute("INSERT INTO M_KENALL (KCODE, POSTNO5, POSTNO7, KENNAME, CITYNAME, TOWNNAME) VALUES (?, ?, ?, ?, ?, ?)",
             {kcode, p5, p7, ken, city, town});
}

inline void addRows(Db& db) {
  db.execute("INSERT INTO M_BS (BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG) VALUES (2, '大阪事業所', 4, 0)");
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (2, 1, '営業二部', 0)");
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (3, 2, '大阪支店', 0)");
  staff(db, kTaro, "営業 太郎", 1, "TARO");
  staff(db, kHanako, "営業 花子", 1, "HANAKO");
  staff(db, kRetired, "退職 四郎", 1, "TAISHOKU", 1);
  staff(db, kGoro, "田中 五郎", 2, "TANAKA");
  staff(db, kOsaka, "大阪 六郎", 3, "OSAKA");

  customer(db, 1, "株式会社エービーシー", kTaro, 1, 0, "ABC商事", "03-1111-2222");
  customer(db, 2, "東京精機株式会社", kTaro, 2, 0, {}, "03-3333-4444");
  customer(db, 3, "O'Reilly商会", kHanako, 3);
  customer(db, 4, "田中物産", kGoro, 4);
  customer(db, 5, "無担当商店", 0, 0);
  customer(db, 6, "ランクなし工業", kTaro, -1);
  customer(db, 7, "削除済商事", kTaro, 1, 1);
  customer(db, 8, "退職者の顧客", kRetired, 2);
  customer(db, 9, "大阪の顧客", kOsaka, 1);
  customer(db, 10, "株式会社花子商店", kHanako, 2);

  deal(db, 1, "システム更新", kTaro, 1, "202612", "202701", 4, "20261201");
  deal(db, 2, "保守契約", kTaro, 1, "202611", {}, 0, "20261210", 1);     // deleted: its visit still counts
  deal(db, 3, "他担当案件", kHanako, 1, "202610", {}, 2, "20261213");    // another staff member's visit
  deal(db, 4, "機械導入", kTaro, 2, "202611", "2026xx", -1, "2026113");  // no likelihood, no real visit day
  deal(db, 5, "花子案件", kHanako, 3, "202612", {}, 255, "20261105");
  deal(db, 6, "田中案件", kGoro, 4, "202612", {}, 1);
  deal(db, 7, "確度B案件", kTaro, 2, "202612", {}, 3);
  deal(db, 8, "確度なし", kTaro, 2, "202612", {}, -1);

  postal(db, 1, "100  ", "1000000", "東京都", "千代田区", "以下に掲載がない場合");
  postal(db, 2, "100  ", "1000001", "東京都", "千代田区", "千代田");
  postal(db, 4, "530  ", "5300001", "大阪府", "大阪市北区", "梅田");
  postal(db, 3, "530  ", "5300001", "大阪府", "大阪市北区", "角田町");  // the same code: the lower KCODE first
}

// Sets the reference mode and the customer-name setting of the run.
inline void settings(TestProgram& p, int referMode, const QString& csName = {}) {
  p.ctx->referMode = referMode;
  p.ctx->serverData.set(QStringLiteral("OPTION^CSNAME"), csName);
}

// Another user at another machine: a run of its own (messages, clock, dialogs) on a
// connection of its own to the program's database, logged in as `tnno`, with the settings,
// reference mode and colours of the program's run.
struct OtherUser : OtherRun {
  OtherUser(TestProgram& p, int tnno) : OtherRun(p, tnno) {
    ctx.ini = p.ctx->ini;
    ctx.serverData = p.ctx->serverData;
    ctx.referMode = p.ctx->referMode;
    PNX_LoadColors(ctx);
  }
  ~OtherUser() { ctx.connection->close(); }
};

inline QStringList lockRows(Db& db) {
  QStringList rows;
  QSqlQuery q = db.exec("SELECT EXTNNO, WRTNNO, DISPNO FROM T_HAITA ORDER BY EXTNNO, DISPNO, WRTNNO");
  while (q.next())
    rows << QStringLiteral("%1,%2,%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
  return rows;
}

}  // namespace csfix
