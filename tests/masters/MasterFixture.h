#pragma once

// The small organisation of the master tests: 本社 (office 1, start month 4, from the template
// database) and 大阪 (2, start month 1), the deleted office 旧札幌 (3); departments 営業部 (1, the
// login user's), 総務部 (2) and the deleted 旧企画部 (4) in 本社, 大阪営業部 (3) in 大阪, 札幌営業部 (5)
// of the deleted office and 幽霊部 (6) of an office whose row is missing.

#include <QStringList>

#include "TestProgram.h"
#include "core/Colors.h"
#include "platform/db/Db.h"

namespace mfix {

constexpr int kHonsha = 1, kOsaka = 2, kSapporo = 3, kMissingOffice = 9;
constexpr int kEigyo = 1, kSomu = 2, kOsakaEigyo = 3, kOldKikaku = 4, kSapporoEigyo = 5, kGhost = 6;
constexpr int kAdmin = 1;  // the template database's administrator, in 営業部

inline void office(Db& db, int bsno, const QString& name, const QVariant& month, int del = 0) {
  db.execute("INSERT INTO M_BS (BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG) VALUES (?, ?, ?, ?)",
             {bsno, name, month.isValid() ? month : QVariant(QMetaType::fromType<int>()), del});
}

inline void department(Db& db, int bmno, int bsno, const QString& name, int del = 0) {
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (?, ?, ?, ?)", {bmno, bsno, name, del});
}

inline void addOrganisation(Db& db) {
  office(db, kOsaka, "大阪", 1);
  office(db, kSapporo, "旧札幌", 4, 1);
  department(db, kSomu, kHonsha, "総務部");
  department(db, kOsakaEigyo, kOsaka, "大阪営業部");
  department(db, kOldKikaku, kHonsha, "旧企画部", 1);
  department(db, kSapporoEigyo, kSapporo, "札幌営業部");
  department(db, kGhost, kMissingOffice, "幽霊部");
}

// A program folder with the organisation, the templates reachable, logged in as the
// administrator with the colours loaded.
inline std::unique_ptr<TestProgram> organisation(TestProgram::Mode mode = TestProgram::Mode::Embedded) {
  auto p = std::make_unique<TestProgram>(true, mode);
  Db& db = p->connect();
  addOrganisation(db);
  p->ctx->serverData.set("SHEET^XLTSHEET", p->path("xlt"));
  p->loginAs(kAdmin);
  PNX_LoadColors(*p->ctx);
  return p;
}

// The warning an editor gives when it opens on stored values its boxes cannot show: each as
// {field, stored, shown} ("" shown: a blank box).
struct Unshown {
  QString field, stored, shown;
};
inline QString unshownWarning(const QList<Unshown>& values) {
  QStringList lines;
  for (const Unshown& v : values)
    lines << QStringLiteral("「%1」：%2\r\n　→ %3").arg(v.field, v.stored, v.shown.isEmpty() ? QStringLiteral("（空欄）") : v.shown);
  return QStringLiteral("保存されている次の値は、この画面にそのまま表示できません。\r\n") + lines.join(QStringLiteral("\r\n")) +
         QStringLiteral("\r\n欄を変更しなければ、保存されている値のまま残ります。"
                        "欄を変更して保存すると、表示している値（→の後）が保存されます。");
}

// The grid's rows (a SpreadGrid's), each as its column texts joined by "|".
template <typename Grid>
QStringList gridRows(const Grid& grid) {
  QStringList rows;
  for (int r = 1; r <= grid.maxRows(); ++r) {
    QStringList cells;
    for (int c = 1; c <= grid.maxCols(); ++c) cells << grid.text(c, r);
    rows << cells.join(u'|');
  }
  return rows;
}

}  // namespace mfix
