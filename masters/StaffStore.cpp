#include "masters/StaffStore.h"

#include <QSqlQuery>

#include "core/DeletedFlag.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "masters/MasterWrite.h"
#include "platform/db/Db.h"
#include "platform/ini/PasswordHash.h"
#include "platform/text/Cp932.h"
#include "schedule/EntryStore.h"

namespace {

// What the editor's save writes back, and so what it confirms is still as read.
const RecordKind kRecord{"SELECT TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG FROM M_TN WHERE TNNO = ?",
                         "SELECT 1 FROM M_TN WHERE TNNO = ?", "担当者",
                         "他のユーザまたはCSVの取込", true};

const char* const kGoneText = "担当者が見つかりません。他のユーザにより変更された可能性があります。";

const QString kColumns = QStringLiteral(
    "TN.TNNO, TN.TNNAME, COALESCE(TN.BMNO, 0) AS BMNO, BM.BMNAME, TN.USERID, COALESCE(TN.DEL_FLG, 0) AS DEL_FLG, "
    "TN.ADMIN_FLG");

StaffRow staffRowOf(const QSqlQuery& q) {
  return {q.value(0).toInt(),    q.value(1).toString(),     q.value(2).toInt(),      q.value(3).toString(),
          q.value(4).toString(), PNX_IsDeleted(q.value(5)), q.value(6).toInt() != 0, q.value(6).toInt(),
          q.value(5).toInt()};
}

// The used check, the user ID first: a refusal always names what is taken.
void refuseUsed(Db& db, const QString& userId, const QString& name, int exceptTnno) {
  if (PNX_StaffUserIdTaken(db, userId, exceptTnno))
    throw StoreRefusal(QStringLiteral("ユーザーID【") + userId + QStringLiteral("】は使用されています。"));
  if (PNX_StaffNameTaken(db, name, exceptTnno))
    throw StoreRefusal(QStringLiteral("担当者名【") + name + QStringLiteral("】は使用されています。"));
}

// Refuses a write that takes the administrator flag from the last live administrator. The
// live administrators' rows stay locked until the write commits, so two users who take the
// flag from each other at once cannot both succeed: the second waits, meets the first one's
// change and is run again on fresh data (masters/MasterWrite.h).
void guardLastAdministrator(Db& db, int tnno, const QString& modeWord) {
  QSqlQuery q =
      db.exec(QStringLiteral("SELECT TNNO FROM M_TN WHERE ADMIN_FLG = 1 AND %1 WITH LOCK").arg(PNX_LiveSql()));
  bool isOne = false;
  int others = 0;
  while (q.next()) {
    if (q.value(0).toInt() == tnno)
      isOne = true;
    else
      ++others;
  }
  PNX_CheckFetch(q);
  if (isOne && others == 0)
    throw StoreRefusal(QStringLiteral("管理者がいなくなるため") + modeWord + QStringLiteral("できません。"));
}

}  // namespace

QString PNX_StaffUserIdValue(const QString& typed) { return PNX_Trim(typed).toUpper(); }

QVariant PNX_StaffPasswordValue(const QString& typed) {
  const QString password = PNX_RTrim(typed).toUpper();
  if (password.isEmpty()) return QVariant(QMetaType::fromType<QString>());
  return PasswordHash::hash(password);
}

bool PNX_StaffUserIdTaken(Db& db, const QString& userId, int exceptTnno) {
  // The expression matches the unique index on UPPER(USERID).
  return db.exists(QStringLiteral("SELECT 1 FROM M_TN TN WHERE UPPER(TN.USERID) = ? AND TN.TNNO <> ?"),
                   {PNX_StaffUserIdValue(userId), exceptTnno});
}

bool PNX_StaffNameTaken(Db& db, const QString& name, int exceptTnno) {
  return PNX_MasterNameTaken(db, QStringLiteral("SELECT TN.TNNAME FROM M_TN TN WHERE TN.TNNO <> ?"), {exceptTnno}, name);
}

bool PNX_IsSingleByte(const QString& text) {
  // Counted by characters, so that one outside the basic plane is not taken for two bytes.
  return Cp932::byteWidth(text) == text.toUcs4().size();
}

StaffStore::StaffStore(RunContext& ctx) : m_ctx(ctx) {}

QString StaffStore::listSql(int bsno, const StaffFilter& f, QVariantList& params, const QString& columns) {
  QString sql = QStringLiteral("SELECT ") + (columns.isEmpty() ? kColumns : columns) +
                QStringLiteral(" FROM M_TN TN LEFT JOIN M_BM BM ON TN.BMNO = BM.BMNO WHERE BM.BSNO = ?");
  params << bsno;
  if (f.bmno > 0) {
    sql += QStringLiteral(" AND TN.BMNO = ?");
    params << f.bmno;
  }
  if (f.adminOnly) sql += QStringLiteral(" AND TN.ADMIN_FLG = 1");
  if (!f.withDeleted) sql += QStringLiteral(" AND ") + PNX_LiveSql(u"TN");
  sql += QStringLiteral(" ORDER BY TN.BMNO, TN.TNNO");
  return sql;
}

QList<StaffRow> StaffStore::list(int bsno, const StaffFilter& f) {
  QVariantList params;
  QSqlQuery q = m_ctx.db().exec(listSql(bsno, f, params), params);
  QList<StaffRow> rows;
  while (q.next()) rows.append(staffRowOf(q));
  PNX_CheckFetch(q);
  return rows;
}

int StaffStore::rowOf(int bsno, const StaffFilter& f, int tnno) {
  QVariantList params;
  QSqlQuery q = m_ctx.db().exec(listSql(bsno, f, params, QStringLiteral("TN.TNNO")), params);
  int row = 0;
  while (q.next()) {
    ++row;
    if (q.value(0).toInt() == tnno) return row;
  }
  PNX_CheckFetch(q);
  return row;
}

std::optional<StaffRow> StaffStore::read(int tnno) {
  QSqlQuery q = m_ctx.db().exec(QStringLiteral("SELECT ") + kColumns +
                                    QStringLiteral(" FROM M_TN TN LEFT JOIN M_BM BM ON TN.BMNO = BM.BMNO "
                                                   "WHERE TN.TNNO = ?"),
                                {tnno});
  if (!q.next()) {
    PNX_CheckFetch(q);
    return std::nullopt;
  }
  return staffRowOf(q);
}

int StaffStore::insert(const StaffInput& in, const QString& password, const QList<ChoiceAsRead>& choices) {
  const QString name = PNX_RTrim(in.name);
  const QString userId = PNX_StaffUserIdValue(in.userId);
  const QVariant passwd = PNX_StaffPasswordValue(password);
  int tnno = 0;
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    PNX_ConfirmChoices(db, choices);
    refuseUsed(db, userId, name, 0);
    tnno = db.scalar(QStringLiteral("SELECT COALESCE(MAX(TNNO), 0) FROM M_TN")).toInt() + 1;
    db.execute(QStringLiteral("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) "
                              "VALUES (?, ?, ?, ?, ?, ?, 0)"),
               {tnno, name, in.bmno, userId, passwd, in.admin ? 1 : 0});
  });
  return tnno;
}

RecordAsRead StaffStore::asRead(int tnno, const QString& name) {
  return RecordAsRead::take(m_ctx.db(), kRecord, {tnno}, name);
}

ColumnValues StaffStore::columns(const StaffInput& in) {
  return {{"TNNAME", PNX_RTrim(in.name)},
          {"BMNO", in.bmno},
          {"USERID", PNX_StaffUserIdValue(in.userId)},
          {"ADMIN_FLG", in.admin ? 1 : 0}};
}

void StaffStore::update(int tnno, const StaffInput& in, const std::optional<QString>& password,
                        const RecordEdit& edit, const QList<ChoiceAsRead>& choices) {
  ColumnValues now = columns(in);
  // The boxes never show a password: one typed is always a change, none leaves PASSWD alone.
  if (password) now.add("PASSWD", PNX_StaffPasswordValue(*password));
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    edit.asRead().confirm(db);
    PNX_ConfirmChoices(db, choices);
    const auto after = [&](const char* column) {
      return PNX_ValueAfterSave(db, edit, now, column, "M_TN", "TNNO = ?", {tnno}).toString();
    };
    refuseUsed(db, PNX_StaffUserIdValue(after("USERID")), after("TNNAME"), tnno);
    // Only a save that takes the flag away can leave no administrator.
    if (!in.admin && edit.changes(now, "ADMIN_FLG")) guardLastAdministrator(db, tnno, kModeUpdate);
    if (PNX_MasterUpdate(db, "M_TN", edit.changed(now), "TNNO = ?", {tnno}) == 0)
      throw StoreRefusal(QString::fromUtf8(kGoneText));
  });
}

void StaffStore::remove(int tnno, const RecordAsRead& asRead) {
  PNX_MasterWrite(m_ctx, [&](Db& db) {
    // A record another administrator or an import changed since the editor read it is not
    // the one the user chose to delete.
    asRead.confirm(db);
    guardLastAdministrator(db, tnno, QStringLiteral("削除"));
    if (PNX_MarkDeleted(db, "M_TN", "TNNO = ?", {tnno}) == 0)
      throw StoreRefusal(QString::fromUtf8(kGoneText));
  });
}
