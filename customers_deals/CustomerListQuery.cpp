/*
 * Builds the customer list's SELECT with its conditions appended in a fixed order: department,
 * staff member, name, deleted flag, rank. The name goes in as a bound parameter and the rank codes
 * as literal text, and the rows come back ordered by CSNO.
 */
#include "customers_deals/CustomerListQuery.h"

#include <algorithm>

#include "core/DeletedFlag.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "platform/db/LikeSearch.h"

const QList<int>& PNX_CustomerRankCodes() {
  // Five codes in the order of the screen's boxes, with the "-" code 0 last.
  static const QList<int> codes{1, 2, 3, 4, 0};
  return codes;
}

ListQuery mdlGetSQL_CS(const RunContext& ctx, const CustomerListFilter& f) {
  ListQuery q;
  q.sql = QStringLiteral(
      "SELECT CS.CSNO, CS.CSTKCD, CS.CSTKCDSUB, CS.CSNAME, CS.CSNAMER, CS.TNNO, TN.TNNAME, CS.POSTNO, CS.ADDRESS1, "
      "CS.ADDRESS2, CS.TELNO, CS.FAXNO, CS.EMAIL, CS.RANK "
      "FROM M_CS CS LEFT JOIN M_TN TN ON CS.TNNO = TN.TNNO WHERE 1=1");
  // In mode 0 both conditions are added whatever their values, even 0. For example, a login with
  // tnno 0 lists only the customers whose TNNO is 0.
  const bool own = ctx.referMode == 0;
  const int bmno = own ? ctx.login.bmno : f.bmno;
  const int tnno = own ? ctx.login.tnno : f.tnno;
  // Outside mode 0, a filter value of 0 adds no condition at all.
  if (own || bmno > 0) {
    q.sql += QStringLiteral(" AND TN.BMNO=?");
    q.params << bmno;
  }
  if (own || tnno > 0) {
    q.sql += QStringLiteral(" AND CS.TNNO=?");
    q.params << tnno;
  }
  if (!PNX_IsBlank(f.name)) {
    const LikeCondition like = likeContains(QStringLiteral("CS.CSNAME"), f.name);
    q.sql += QStringLiteral(" AND ") + like.sql;
    q.params << like.value;
  }
  if (!f.withDeleted) q.sql += QStringLiteral(" AND ") + PNX_LiveSql(u"CS");
  // The codes are the program's own small numbers, written into the text.
  // Every box ticked lists every customer, one of a rank no box offers included.
  const QList<int>& all = PNX_CustomerRankCodes();
  // When all five boxes are ticked, no rank condition is added, so a customer whose rank is
  // outside the five (say 7) is listed too.
  const bool every = std::all_of(all.cbegin(), all.cend(), [&](int c) { return f.ranks.contains(c); });
  QStringList codes;
  // An empty selection lists all five codes for the NOT IN. Trace: ranks {} gives NOT
  // IN(1,2,3,4,0), and ranks {1,0} gives IN(1,0). COALESCE makes a Null rank match as 0.
  for (int c : f.ranks.isEmpty() ? all : f.ranks) codes << QString::number(c);
  if (!every)
    q.sql += (f.ranks.isEmpty() ? QStringLiteral(" AND COALESCE(CS.RANK,0) NOT IN(") : QStringLiteral(" AND COALESCE(CS.RANK,0) IN(")) +
             codes.join(u',') + QStringLiteral(")");
  q.sql += QStringLiteral(" ORDER BY CS.CSNO");
  return q;
}
