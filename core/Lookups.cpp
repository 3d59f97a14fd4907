/*
 * Answers small lookups on the run's shared connection: a category's codes, the row of a purpose
 * with another status, one column of a staff or customer row, a staff member's deleted flag, a
 * deal's stored likelihood and details of schedule entries. The functions taking a RunContext
 * catch any std::exception, pass it to PNX_UnexpectedError under their own name and return the
 * default or partial value they held, while PNX_PurposeRowsByKey lets its errors reach its caller.
 * A column name from a caller passes checkedColumn before it is formatted into the SQL, and
 * oneColumn then reads the value.
 */
#include "core/Lookups.h"

#include <QSqlQuery>
#include <QStringList>
#include <stdexcept>

#include "core/DeletedFlag.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/db/Db.h"

namespace {

const QStringList kTantoColumns = {"TNNO", "TNNAME", "BMNO", "USERID", "ADMIN_FLG", "DEL_FLG"};
const QStringList kCustomerColumns = {"CSNO",     "CSTKCD",   "CSTKCDSUB", "CSNAME", "CSNAMER", "TNNO",
                                      "POSTNO",   "ADDRESS1", "ADDRESS2",  "TELNO",  "FAXNO",   "EMAIL",
                                      "RANK",     "KAKEPC",   "CLSDAY",    "COLDAY", "DEL_FLG"};

// A column name from a caller is pasted into the SQL only when it is one of the table's own.
QString checkedColumn(const QString& column, const QStringList& allowed, const char* table) {
  // Trimmed and upper-cased first, so " tnname " is accepted as TNNAME; the normalized name, not
  // the caller's text, is what reaches the SQL. Anything else throws invalid_argument, which the
  // calling lookup reports as an unexpected error.
  const QString name = column.trimmed().toUpper();
  if (!allowed.contains(name))
    throw std::invalid_argument(QStringLiteral("列名 %1 は %2 から読めません。").arg(column, QLatin1String(table)).toStdString());
  return name;
}

QVariant oneColumn(RunContext& ctx, const QString& sql, int key) {
  // Starts as the integer 0 so that a key without a row yields 0; when several rows match, the
  // last one read wins.
  QVariant result = 0;
  QSqlQuery q = ctx.db().exec(sql, {key});
  while (q.next()) result = q.value(0);
  return result;
}

}  // namespace

QString PNX_GetKBN(RunContext& ctx, int ctno) {
  QString result = QStringLiteral("0^0");
  try {
    QSqlQuery q = ctx.db().exec(QStringLiteral("SELECT KBN1, KBN2 FROM M_CT WHERE CTNO = ?"), {ctno});
    while (q.next()) {
      // A Null code becomes an empty side: KBN1 = 2 with KBN2 Null gives "2^".
      const auto text = [](const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toInt()); };
      result = text(q.value(0)) + u'^' + text(q.value(1));
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_GetKBN"), e);
  }
  return result;
}

std::optional<std::array<int, 3>> PNX_PurposeRowsByKey(Db& db, int dvctno, int dvno) {
  // Each row's number less its STATUS is the same for the three rows of one purpose.
  QSqlQuery q = db.exec(QStringLiteral("SELECT DV.DVNO, DV.STATUS FROM M_DV S JOIN M_DV DV ON DV.DVCTNO = S.DVCTNO "
                                       "AND DV.DVNO - DV.STATUS = S.DVNO - S.STATUS "
                                       "WHERE S.DVCTNO = ? AND S.DVNO = ? AND S.STATUS BETWEEN 1 AND 3 "
                                       "AND DV.STATUS BETWEEN 1 AND 3 ORDER BY DV.STATUS"),
                        {dvctno, dvno});
  // Indexed by STATUS - 1, which the query keeps in 0..2. For rows 10, 11, 12 with STATUS 1, 2, 3,
  // each number less its status is 9, so all three land here.
  std::array<int, 3> rows{0, 0, 0};
  int found = 0;
  while (q.next()) {
    rows[q.value(1).toInt() - 1] = q.value(0).toInt();
    ++found;
  }
  Db::checkFetch(q);
  // A missing or doubled status makes found differ from 3, and a DVNO of 0 counts as not found, so
  // the caller falls back to the name.
  if (found != 3 || rows[0] == 0 || rows[1] == 0 || rows[2] == 0) return std::nullopt;
  return rows;
}

int PNX_GetSTATUS(RunContext& ctx, int dvctno, int dvno, int status) {
  int result = 0;
  try {
    // Only statuses 1 to 3 can use the key; any other status goes straight to the match by
    // category and name.
    if (status >= 1 && status <= 3)
      if (const auto rows = PNX_PurposeRowsByKey(ctx.db(), dvctno, dvno)) return (*rows)[status - 1];
    QString name;
    QSqlQuery q = ctx.db().exec(QStringLiteral("SELECT DVNAME FROM M_DV WHERE DVCTNO = ? AND DVNO = ?"),
                                {dvctno, dvno});
    while (q.next()) name = q.value(0).toString();
    QSqlQuery s = ctx.db().exec(
        QStringLiteral("SELECT DVNO FROM M_DV WHERE DVCTNO = ? AND DVNAME = ? AND STATUS = ?"),
        {dvctno, name, status});
    while (s.next()) result = s.value(0).toInt();
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("Err_PNX_GetSTATUS"), e);
  }
  return result;
}

QVariant PNX_GetDB_Tanto(RunContext& ctx, const QString& column, int tnno) {
  try {
    const QString col = checkedColumn(column, kTantoColumns, "M_TN");
    return oneColumn(ctx, QStringLiteral("SELECT %1 FROM M_TN WHERE TNNO = ?").arg(col), tnno);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_GetDB_Tanto"), e);
  }
  return 0;
}

QVariant PNX_GetDB_Customer(RunContext& ctx, const QString& column, int csno) {
  try {
    const QString col = checkedColumn(column, kCustomerColumns, "M_CS");
    return oneColumn(ctx, QStringLiteral("SELECT %1 FROM M_CS WHERE CSNO = ?").arg(col), csno);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_GetDB_Customer"), e);
  }
  return 0;
}

bool PNX_TantoDelChk(RunContext& ctx, int tnno) {
  try {
    QSqlQuery q = ctx.db().exec(QStringLiteral("SELECT DEL_FLG FROM M_TN WHERE TNNO = ?"), {tnno});
    // Only the first row is looked at; a staff number without a row falls through to false.
    if (q.next()) return PNX_IsDeleted(q.value(0));
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_TantoDelChk"), e);
  }
  return false;
}

bool PNX_KakudoChangeCheck(RunContext& ctx, int akno, int /*newKakudo*/, int& oldKakudo) {
  try {
    // COALESCE turns a Null likelihood into 0; oldKakudo is written only when the deal exists.
    QSqlQuery q = ctx.db().exec(QStringLiteral("SELECT COALESCE(KAKUDO,0) KAKUDO FROM M_AK WHERE AKNO = ?"), {akno});
    if (q.next()) oldKakudo = q.value(0).toInt();
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_KakudoChangeCheck"), e);
    return false;
  }
}

bool PNX_GetScheduleSEQMaxNo(RunContext& ctx, int tnno, const QString& drymd, int& seq) {
  try {
    const QVariant max =
        ctx.db().scalar(QStringLiteral("SELECT MAX(DRSEQ) MAXSEQ FROM T_DR WHERE TNNO = ? AND DRYMD = ?"), {tnno, drymd});
    // MAX over no rows is Null, giving 0; a day whose highest DRSEQ is 4 gives 5.
    seq = max.isNull() ? 0 : max.toInt() + 1;
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_GetScheduleSEQMaxNo"), e);
    return false;
  }
}

bool PNX_GetScheduleCSName(RunContext& ctx, int tnno, const QString& drymd, int drseq, QString& csname) {
  try {
    QSqlQuery q = ctx.db().exec(QStringLiteral("SELECT CS.CSNAME FROM T_DR DR INNER JOIN M_CS CS ON DR.CSNO = CS.CSNO "
                                               "WHERE DR.TNNO = ? AND DR.DRYMD = ? AND DR.DRSEQ = ?"),
                                {tnno, drymd, drseq});
    // The inner join drops an entry whose customer is missing, so csname is then left as the
    // caller passed it.
    if (q.next()) csname = q.value(0).toString();
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_GetScheduleCSName"), e);
    return false;
  }
}
