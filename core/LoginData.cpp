#include "core/LoginData.h"

#include <QSqlQuery>
#include <stdexcept>

#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/db/Db.h"
#include "platform/ini/PasswordHash.h"

void PNX_LoginUserData(RunContext& ctx, int tnno) {
  try {
    QSqlQuery q = ctx.db().exec(QStringLiteral("SELECT TN.USERID, TN.TNNAME, TN.TNNO, TN.BMNO, TN.ADMIN_FLG, "
                                               "BM.BSNO, BS.ACCOUNTMONTH FROM M_TN TN "
                                               "LEFT JOIN M_BM BM ON BM.BMNO = TN.BMNO "
                                               "LEFT JOIN M_BS BS ON BM.BSNO = BS.BSNO WHERE TN.TNNO=?"),
                                {tnno});
    if (!q.next()) throw std::runtime_error("担当者が見つかりません。");
    // A staff member without a department, or a department without an office, has no value
    // to take: the same failure as a missing staff member.
    for (int i = 0; i < 7; ++i)
      if (i != 1 && q.value(i).isNull()) throw std::runtime_error("担当者の部門または事業所が見つかりません。");
    LoginState& login = ctx.login;
    QString userId = q.value(0).toString();
    while (userId.endsWith(u' ')) userId.chop(1);
    QString name = q.value(1).toString();
    while (name.endsWith(u' ')) name.chop(1);
    login.userId = userId;
    login.tnName = name;
    login.tnno = q.value(2).toInt();
    login.bmno = q.value(3).toInt();
    login.admin = q.value(4).toInt() == 1;
    login.bsno = q.value(5).toInt();
    login.accountMonth = q.value(6).toInt();
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_LoginUserData"), e, true);
  }
}

bool PNX_HashPlainPassword(Db& db, int tnno, const QVariant& storedAsRead, const QString& typed) {
  if (!storedAsRead.isNull() && PasswordHash::isHash(storedAsRead.toString())) return false;
  // The value read goes into the condition: the update then finds no row once it has changed.
  return db.execute(QStringLiteral("UPDATE M_TN SET PASSWD = ? WHERE TNNO = ? AND PASSWD IS NOT DISTINCT FROM ?"),
                    {PasswordHash::hash(typed), tnno, storedAsRead}) > 0;
}
