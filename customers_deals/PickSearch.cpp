/*
 * Builds the parameterised SQL for the customer picker and the deal picker. Each query begins with
 * a fixed SELECT and the not-deleted condition from PNX_LiveSql. The local helpers then append "
 * AND ..." clauses and push each bound value onto q.params in the same order as the ? marks. Text
 * filters become part matches of their trimmed text, and numeric filters become equalities.
 */
#include "customers_deals/PickSearch.h"

#include "core/DeletedFlag.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "platform/db/LikeSearch.h"

namespace {

// Drops only trailing whitespace, so "abc  " becomes "abc" while "  abc" keeps its leading blanks
// for the match.
QString trimmedEnd(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s.at(n - 1).isSpace()) --n;
  return s.left(n);
}

// Adds the column's part match of the text when the text holds more than blanks.
void addLike(ListQuery& q, const char* column, const QString& text) {
  if (PNX_IsBlank(text)) return;
  const LikeCondition like = likeContains(QLatin1String(column), trimmedEnd(text));
  // The SQL and the value are appended together because the marks are positional: q.params must
  // stay in step with the ? marks.
  q.sql += QStringLiteral(" AND ") + like.sql;
  q.params << like.value;
}

void addEquals(ListQuery& q, const char* column, const QVariant& value) {
  q.sql += QStringLiteral(" AND %1=?").arg(QLatin1String(column));
  q.params << value;
}

}  // namespace

ListQuery PNX_CustomerPickQuery(const RunContext& ctx, const CustomerPickFilter& f) {
  // The last visit is read per customer through the deals' (TNNO, CSNO) index; a derived table
  // grouping every deal would be built again for each customer.
  ListQuery q;
  q.sql = QStringLiteral(
      "SELECT CS.CSNO, CS.CSNAME, TN.TNNAME, CS.RANK, "
      "(SELECT MAX(AK.LVYMD) FROM M_AK AK WHERE AK.TNNO = CS.TNNO AND AK.CSNO = CS.CSNO) AS MAXLVYMD "
      "FROM M_CS CS LEFT JOIN M_TN TN ON CS.TNNO = TN.TNNO WHERE ") + PNX_LiveSql(u"CS");
  addLike(q, "CS.CSNAME", f.name);
  addLike(q, "CS.CSNAMER", f.nameR);
  addLike(q, "CS.TELNO", f.telNo);
  // In mode 0 the login's department and staff member are compared even when they are 0, so
  // "TN.BMNO=?" is bound to 0 and not skipped.
  const bool own = ctx.referMode == 0;
  const int bmno = own ? ctx.login.bmno : f.bmno;
  const int tnno = own ? ctx.login.tnno : f.tnno;
  if (own || bmno > 0) addEquals(q, "TN.BMNO", bmno);
  if (own || tnno > 0) addEquals(q, "CS.TNNO", tnno);
  if (f.rank) addEquals(q, "CS.RANK", *f.rank);
  q.sql += QStringLiteral(" ORDER BY CS.CSNO");
  return q;
}

ListQuery PNX_DealPickQuery(const RunContext& ctx, const DealPickFilter& f) {
  ListQuery q;
  q.sql = QStringLiteral(
      "SELECT AK.AKNO, AK.AKNAME, TN.TNNAME, AK.CSNO, CS.CSNAME, AK.JCYM, AK.URYM, COALESCE(AK.KAKUDO,0) AS KAKUDO "
      "FROM (M_AK AK LEFT JOIN M_TN TN ON AK.TNNO = TN.TNNO) LEFT JOIN M_CS CS ON AK.CSNO = CS.CSNO "
      "WHERE ") + PNX_LiveSql(u"AK");
  addLike(q, "AK.AKNAME", f.name);
  // Mode 0 adds both the staff member and the department. Otherwise only one is added: the staff
  // member if one is given, else the department.
  if (ctx.referMode == 0) {
    addEquals(q, "AK.TNNO", ctx.login.tnno);
    addEquals(q, "TN.BMNO", ctx.login.bmno);
  } else if (f.tnno > 0) {
    addEquals(q, "AK.TNNO", f.tnno);
  } else if (f.bmno > 0) {
    addEquals(q, "TN.BMNO", f.bmno);
  }
  if (f.csno > 0) addEquals(q, "AK.CSNO", f.csno);
  if (!f.month.isEmpty()) addEquals(q, "AK.JCYM", f.month);
  if (f.likelihoods) {
    QString marks;
    for (int code : *f.likelihoods) {
      marks += QStringLiteral("?,");
      q.params << code;
    }
    // The closing "0)" means 0 is always listed, and COALESCE also turns Null into 0. For {2,3}
    // this gives "IN (?,?,0)" with params 2 and 3. An empty list gives "IN (0)".
    q.sql += QStringLiteral(" AND COALESCE(AK.KAKUDO,0) IN (") + marks + QStringLiteral("0)");
  }
  q.sql += QStringLiteral(" ORDER BY AK.AKNO");
  return q;
}
