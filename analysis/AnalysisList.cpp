#include "analysis/AnalysisList.h"

#include <QSqlQuery>

#include "core/DeletedFlag.h"
#include "core/RunContext.h"

namespace {

QString ymd(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// Minutes of the day of a stored time: hours are what stands before the last two digits.
QString minutesOfDay(const QString& column) {
  return QStringLiteral("(CAST(%1 AS INTEGER) / 100 * 60 + MOD(CAST(%1 AS INTEGER), 100))").arg(column);
}

QString text(const QSqlQuery& q, int i) { return q.value(i).toString(); }

}  // namespace

QString PNX_SqlEntryMinutes(const QString& alias) {
  return minutesOfDay(alias + QStringLiteral("DRENDTIME")) + QStringLiteral(" - ") +
         minutesOfDay(alias + QStringLiteral("DRSTARTTIME"));
}

QString PNX_AZTimeText(int minutes) {
  if (minutes < 60) return QString::number(minutes % 60) + QStringLiteral("分");
  return QString::number(minutes / 60) + QStringLiteral("時間") +
         QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0')) + QStringLiteral("分");
}

QString PNX_AZTimeText(const QVariant& minutes) {
  if (minutes.isNull() || !minutes.isValid()) return {};
  return PNX_AZTimeText(minutes.toInt());
}

AnalysisFilter AnalysisFilter::forUser(const RunContext& ctx, const QDate& from, const QDate& to, int bmno, int tnno) {
  AnalysisFilter f;
  f.from = from;
  f.to = to;
  f.bmno = bmno;
  f.tnno = tnno;
  f.referMode = ctx.referMode;
  f.loginBmno = ctx.login.bmno;
  f.loginTnno = ctx.login.tnno;
  return f;
}

SqlText mdlGetSQL_AZList(const AnalysisFilter& filter) {
  const bool own = filter.referMode == 0;
  const int bmno = own ? filter.loginBmno : filter.bmno;
  const int tnno = own ? filter.loginTnno : filter.tnno;

  SqlText out;
  // The entries are read per staff member through the key (TNNO, DRYMD), so a department's
  // year does not read every other department's entries first; the live staff and the
  // department are conditions of that read. The lines come sorted by their keys from the
  // summing read, and the names are joined to them in that order (left joins keep it), so
  // the wide rows with the names are never sorted.
  out.sql = QStringLiteral(
                " SELECT TDR.TNNO, TDR.CSNO, TDR.DVCTNO, TDR.DVNO, TDR.AKNO, TDR.E_TIME,"
                " M_TN.TNNAME, M_CS.CSNAME, M_CT.CTNAME, M_DV.DVNAME, M_AK.AKNAME, M_DV.STATUS"
                " FROM (SELECT T1.TNNO, T1.CSNO, T1.DVCTNO, T1.DVNO, T1.AKNO, SUM(T1.HHSS) AS E_TIME"
                " FROM (SELECT DR.TNNO, COALESCE(DR.CSNO,0) CSNO, COALESCE(DR.DVCTNO,0) DVCTNO,"
                " COALESCE(DR.DVNO,0) DVNO, COALESCE(DR.AKNO,0) AKNO, ") +
            PNX_SqlEntryMinutes(QStringLiteral("DR.")) +
            QStringLiteral(
                " AS HHSS"
                " FROM M_TN TN INNER JOIN T_DR DR ON DR.TNNO = TN.TNNO AND DR.DRYMD BETWEEN ? AND ?"
                " WHERE ") +
            PNX_LiveSql(u"TN") +
            QStringLiteral(
                " AND CHAR_LENGTH(TRIM(COALESCE(DR.DRSTARTTIME,''))) <> 0"
                " AND CHAR_LENGTH(TRIM(COALESCE(DR.DRENDTIME,''))) <> 0");
  out.params << ymd(filter.from) << ymd(filter.to);
  if (bmno > 0) {
    out.sql += QStringLiteral(" AND TN.BMNO = ?");
    out.params << bmno;
  }
  if (tnno > 0) {
    out.sql += QStringLiteral(" AND TN.TNNO = ?");
    out.params << tnno;
  }
  out.sql += QStringLiteral(
      " ) T1"
      " GROUP BY T1.TNNO, T1.CSNO, T1.DVCTNO, T1.DVNO, T1.AKNO"
      " ORDER BY T1.TNNO, T1.CSNO, T1.DVCTNO, T1.DVNO, T1.AKNO"
      " ) TDR"
      " LEFT JOIN M_TN ON TDR.TNNO = M_TN.TNNO"
      " LEFT JOIN M_CS ON TDR.CSNO = M_CS.CSNO"
      " LEFT JOIN M_AK ON TDR.AKNO = M_AK.AKNO"
      " LEFT JOIN M_CT ON TDR.DVCTNO = M_CT.CTNO"
      " LEFT JOIN M_DV ON TDR.DVCTNO = M_DV.DVCTNO AND TDR.DVNO = M_DV.DVNO"
      " WHERE (M_DV.STATUS = 2 OR M_DV.STATUS IS NULL)");
  return out;
}

AnalysisLine AnalysisLine::read(const QSqlQuery& q) {
  AnalysisLine l;
  l.tnno = q.value(0).toInt();
  l.csno = q.value(1).toInt();
  l.dvctno = q.value(2).toInt();
  l.dvno = q.value(3).toInt();
  l.akno = q.value(4).toInt();
  l.eTime = q.value(5);
  l.tnName = text(q, 6);
  l.csName = text(q, 7);
  l.ctName = text(q, 8);
  l.dvName = text(q, 9);
  l.akName = text(q, 10);
  return l;
}
