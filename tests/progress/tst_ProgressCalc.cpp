/*
 * Tests the progress figures two ways: against fixed expected texts, and against PerRowStatements,
 * which recomputes the same totals and checkpoint rows with one statement per total and three per
 * row. Most database tests build a TestProgram, call prepare to load the fixture at 2024-04-15 as
 * the administrator, then compare ProgressCalc's totals, row cells or chart texts. Checkpoints,
 * day text, ratios, chart axes and empty charts are tested without a database. Other tests check
 * that the kept month sums in T_PROGRESS_JM match a grouping of T_PROGRESS_J after writes,
 * rollbacks, the store's own entry and the schema upgrade, and that sums too large to compute
 * raise SumOverflow naming the figure.
 */
#include <QSqlQuery>
#include <QTest>

#include "ProgressFixture.h"
#include "TestProgram.h"
#include "core/Codes.h"
#include "core/RunContext.h"
#include "core/SumOverflow.h"
#include "db/Schema.h"
#include "progress/ProgressCalc.h"
#include "progress/ProgressStore.h"

using namespace progressfixture;

namespace {

// Builds dates in the given month's year and month from day numbers; the day of month is ignored,
// so any date in a month names that month.
QList<QDate> days(const QDate& month, const QList<int>& list) {
  QList<QDate> out;
  for (int d : list) out << QDate(month.year(), month.month(), d);
  return out;
}

// Month sums as "TNNO YM U|A|count", as a statement selecting those five columns gives them.
QStringList monthSums(Db& db, const char* sql) {
  QStringList out;
  // Columns 2 and 3 go through PNX_CCurSafe and PNX_ProgressAmountText, so kept and grouped sums
  // compare as the same text whatever numeric type each statement returns.
  QSqlQuery q = db.execExact(sql);
  while (q.next())
    out << QStringLiteral("%1 %2 %3|%4|%5").arg(q.value(0).toInt()).arg(q.value(1).toString())
               .arg(PNX_ProgressAmountText(PNX_CCurSafe(q.value(2))), PNX_ProgressAmountText(PNX_CCurSafe(q.value(3))))
               .arg(q.value(4).toInt());
  return out;
}

// The sums the database keeps, and the same grouped from the dated rows.
QStringList keptSums(Db& db) {
  // SUU <> 0 leaves out month rows whose count has fallen to zero, for example after a month's
  // only day is deleted; GROUP BY never yields such a group, so without this filter the two lists
  // would differ.
  return monthSums(db, "SELECT TNNO, YM, JISSEKI_U, JISSEKI_A, SUU FROM T_PROGRESS_JM WHERE SUU <> 0 ORDER BY 1, 2");
}

QStringList groupedSums(Db& db) {
  // LEFT(YMD, 6) is the yyyyMM month key, and COUNT(*) is what SUU must equal.
  return monthSums(db, "SELECT TNNO, LEFT(YMD, 6), SUM(JISSEKI_U), SUM(JISSEKI_A), COUNT(*) FROM T_PROGRESS_J "
                       "GROUP BY 1, 2 ORDER BY 1, 2");
}

QStringList captions(const ProgressTotals& t) {
  // Order UM, UK, UZ, AM, AK, AZ, which is the column order of totals_data's expected lists.
  return {t.UMTarget, t.UKTarget, t.UZResult, t.AMTarget, t.AKTarget, t.AZResult};
}

// The figures as the long-hand statements compute them: one statement per total, three per
// checkpoint row, dates compared through COALESCE and LEFT as the old reads did.
class PerRowStatements {
 public:
  // Builds the staff subquery that every statement joins on TNNO; zero for bmno or tnno means no
  // filter. It is an INNER JOIN of M_BM and M_TN with no DEL_FLG test, so deleted staff (kGone)
  // count but staff whose BMNO has no department row (kStray, BMNO 99) never do. m_params holds
  // the bound values in the order their placeholders appear.
  PerRowStatements(Db& db, int accountMonth, const ProgressSelection& sel) : m_db(db), m_acct(accountMonth), m_sel(sel) {
    m_staff = QStringLiteral(" SELECT BM.BMNO ,TN.TNNO FROM M_BM BM INNER JOIN M_TN TN ON BM.BMNO=TN.BMNO WHERE 1=1");
    if (sel.bmno > 0) {
      m_staff += QStringLiteral(" AND BM.BMNO=?");
      m_params << sel.bmno;
    }
    if (sel.tnno > 0) {
      m_staff += QStringLiteral(" AND TNNO=?");
      m_params << sel.tnno;
    }
  }

  // Month targets come from YM equal to the month, year targets from the fiscal range
  // PNX_GetYearRange gives, and last year's results from dated actuals in the previous year's
  // range. With account month 4 and April 2024, targets of 202404..202503 give Taro's UK
  // 1000+200+34 = 1234, and actuals of 202304..202403 give UZ 100+300 = 400; 20230331 falls
  // outside.
  ProgressTotals totals() {
    const QString ym = m_sel.month.toString("yyyyMM");
    QString from, to, pFrom, pTo;
    PNX_GetYearRange(m_sel.month.toString("yyyy/MM"), m_acct, from, to);
    PNX_GetYearRange(m_sel.month.addYears(-1).toString("yyyy/MM"), m_acct, pFrom, pTo);
    ProgressTotals t;
    // sums turns a NULL SUM into an empty text, so Hanako's NULL M_URIAGE shows UM as "".
    QStringList v = sums("SELECT SUM(PG.M_URIAGE) URIAGE,SUM(PG.M_ARARI) ARARI FROM T_PROGRESS PG", "WHERE PG.YM=?", {ym});
    t.UMTarget = v[0];
    t.AMTarget = v[1];
    // The range values are compared with LEFT(YMD,6), so PNX_GetYearRange must give them in yyyyMM
    // form, the same form as YM.
    v = sums("SELECT SUM(PG.JISSEKI_U) URIAGE,SUM(PG.JISSEKI_A) ARARI FROM T_PROGRESS_J PG",
             "WHERE LEFT(PG.YMD,6) Between ? AND ?", {pFrom, pTo});
    t.UZResult = v[0];
    t.AZResult = v[1];
    v = sums("SELECT SUM(PG.M_URIAGE) URIAGE,SUM(PG.M_ARARI) ARARI FROM T_PROGRESS PG", "WHERE PG.YM Between ? AND ?",
             {from, to});
    t.UKTarget = v[0];
    t.AKTarget = v[1];
    return t;
  }

  // Rows cover the checkpoints of one month. fiscalStart is the fiscal year's first day as
  // yyyyMMdd, the lower bound of every cumulative figure, so the first row of March 2024 already
  // shows the 100 dated 20230407.
  QList<QStringList> rows(const QList<QDate>& cps, const ProgressTotals& t) {
    QString from, to;
    PNX_GetYearRange(cps.first().toString("yyyy/MM"), m_acct, from, to);
    const QString fiscalStart = from + "01";
    const QDate monthEnd = QDate(cps.first().year(), cps.first().month(), 1).addMonths(1).addDays(-1);
    const QString firstKey = cps.first().toString("yyyyMMdd");
    qint64 monthU = 0, monthA = 0;
    QList<QStringList> out;
    for (int i = 0; i < cps.size(); ++i) {
      const QString key = cps[i].toString("yyyyMMdd");
      // At the month end the upper key becomes yyyyMM99, which is the key of deals with no date or
      // a date of "0". On April 30 the upper key "20240499" brings in deal 3 (300) and deal 4 (NG
      // 400) only on the last row.
      const QString upper = cps[i] == monthEnd ? cps[i].toString("yyyyMM") + "99" : key;
      // The first row compares deals with the first checkpoint exactly; later rows count from that
      // day through upper, so deal figures run within the month, not the fiscal year: deal 2
      // (20240405, 250) appears from the second row on.
      const QStringList deals = dealSums(i == 0, firstKey, upper);
      const QList<qint64> act = amounts("FROM T_PROGRESS_J PG", "WHERE COALESCE(PG.YMD,'00000000') =?", {key});
      const QList<qint64> cum =
          amounts("FROM T_PROGRESS_J PG", "WHERE COALESCE(PG.YMD,'00000000') BETWEEN ? AND ?", {fiscalStart, upper});
      // monthU and monthA add only the actuals of checkpoint days; actuals dated between
      // checkpoints reach cum but not the month ratios. Taro's second row gives 100+400 = 500
      // against 1000, so 50.0.
      monthU += act[0];
      monthA += act[1];
      // Seventeen cells: sales of the day, cumulative sales, three deal groups, then ratios to the
      // month target, the year target and last year's result; the same for gross profit, with
      // gross over sales of the day after the deal groups. Example: 49 of 400 gives 12.3.
      out << QStringList{PNX_ProgressAmountText(act[0]), PNX_ProgressAmountText(cum[0]),
                         deals[0], deals[1], deals[2],
                         PNX_ProgressRatio(monthU, PNX_CCurSafe(t.UMTarget)),
                         PNX_ProgressRatio(cum[0], PNX_CCurSafe(t.UKTarget)),
                         PNX_ProgressRatio(cum[0], PNX_CCurSafe(t.UZResult)),
                         PNX_ProgressAmountText(act[1]), PNX_ProgressAmountText(cum[1]),
                         deals[3], deals[4], deals[5],
                         PNX_ProgressRatio(act[1], act[0]),
                         PNX_ProgressRatio(monthA, PNX_CCurSafe(t.AMTarget)),
                         PNX_ProgressRatio(cum[1], PNX_CCurSafe(t.AKTarget)),
                         PNX_ProgressRatio(cum[1], PNX_CCurSafe(t.AZResult))};
    }
    return out;
  }

 private:
  QString join(const QString& head, const QString& where) const {
    // The subquery text comes before the caller's WHERE, which is why m_params are bound ahead of
    // the caller's values.
    return head + " INNER JOIN (" + m_staff + ") BMTN ON PG.TNNO=BMTN.TNNO " + where;
  }
  QStringList sums(const QString& head, const QString& where, const QVariantList& more) {
    QSqlQuery q = m_db.execExact(join(head, where), m_params + more);
    // No row gives two empty texts; a NULL sum gives an empty text, otherwise a formatted amount
    // such as "1,234".
    if (!q.next()) return {QString(), QString()};
    return {q.value(0).isNull() ? QString() : PNX_FormatAmount(PNX_CurrencyText(PNX_CCurSafe(q.value(0)))),
            q.value(1).isNull() ? QString() : PNX_FormatAmount(PNX_CurrencyText(PNX_CCurSafe(q.value(1))))};
  }
  QList<qint64> amounts(const QString& from, const QString& where, const QVariantList& more) {
    QSqlQuery q = m_db.execExact(join("SELECT SUM(PG.JISSEKI_U) URIAGE,SUM(PG.JISSEKI_A) ARARI " + from, where),
                                 m_params + more);
    // An aggregate with no GROUP BY always returns exactly one row, so the result of next() is not
    // checked.
    q.next();
    return {PNX_CCurSafe(q.value(0)), PNX_CCurSafe(q.value(1))};
  }
  // Each of the three SELECTs fills one likelihood group's pair of columns and NULL for the
  // others, and the outer MAX merges them into one row, since MAX skips NULLs. Likelihood 0 and
  // NULL fall in no group (deals 7 and 10). DEL_FLG=0 sits in the LEFT JOIN's ON, so a deleted
  // deal keeps its row but joins no estimate and adds nothing; deal 11's AKESSEQ 9 has no estimate
  // row either.
  QStringList dealSums(bool firstRow, const QString& firstKey, const QString& upper) {
    const QStringList names[3] = {{"URIAGE2", "ARARI2"}, {"URIAGE3", "ARARI3"}, {"URIAGE4", "ARARI4"}};
    const QString groups[3] = {" AND AK.KAKUDO=5", " AND AK.KAKUDO IN(1 ,2 ,3 ,4 )", " AND AK.KAKUDO=255"};
    QStringList inner;
    QVariantList params;
    for (int g = 0; g < 3; ++g) {
      QStringList cols;
      for (int k = 0; k < 3; ++k) {
        cols << (k == g ? "SUM(AKES.URIAGE) " : "Null ") + names[k][0];
        cols << (k == g ? "SUM(AKES.ARARI) " : "Null ") + names[k][1];
      }
      QString s = "SELECT " + cols.join(',') + " FROM M_AK AK INNER JOIN (" + m_staff +
                  ") BMTN ON AK.TNNO=BMTN.TNNO"
                  " LEFT JOIN T_AKES AKES ON (AK.AKESSEQ = AKES.AKESSEQ) AND (AK.AKNO = AKES.AKNO) AND (AK.DEL_FLG=0)"
                  " WHERE CASE WHEN COALESCE(AK.DLYMD,'0')='0' THEN COALESCE(AK.URYM,'000000') || '99'"
                  " ELSE COALESCE(AK.DLYMD,'00000000') END ";
      // Each union part has its own copy of the staff subquery, so the staff values are bound
      // again for every group.
      params << m_params;
      if (firstRow) {
        s += "=?";
        params << firstKey;
      } else {
        s += "BETWEEN ? AND ?";
        params << firstKey << upper;
      }
      inner << s + groups[g];
    }
    // Column order is sales for groups 2, 3, 4 and then gross, which the caller reads as
    // deals[0..2] and deals[3..5].
    QSqlQuery q = m_db.execExact(
        "SELECT MAX(URIAGE2) URIAGE2, MAX(URIAGE3) URIAGE3, MAX(URIAGE4) URIAGE4, MAX(ARARI2) ARARI2,"
        " MAX(ARARI3) ARARI3, MAX(ARARI4) ARARI4 FROM (" + inner.join(" UNION ALL ") + ") TOTAL",
        params);
    q.next();
    QStringList out;
    // Deal amounts are in yen and shown in thousands: in the April rows deal 1's 1,000,000 shows
    // as 1000 and its -1,500 as -1.
    for (int i = 0; i < 6; ++i) out << PNX_ToThousand(PNX_CurrencyText(PNX_CCurSafe(q.value(i))), false);
    return out;
  }

  Db& m_db;
  int m_acct;
  // A copy of the selection; totals() reads its month.
  ProgressSelection m_sel;
  QString m_staff;
  QVariantList m_params;
};

// Whether the screen's snapshot shows the totals and rows the long-hand statements give.
bool sameAsLongHand(Db& db, const ProgressSelection& selection) {
  // The reference rows are computed for the snapshot's own checkpoints, so both sides use the same
  // dates; totals are compared through captions, and rows as cell texts.
  const ProgressSnapshot s = ProgressCalc(db, 4).snapshot(selection);
  PerRowStatements ref(db, 4, selection);
  const ProgressTotals t = ref.totals();
  QList<QStringList> rows;
  for (const ProgressRow& r : s.rows) rows << r.cells();
  return captions(s.totals) == captions(t) && rows == ref.rows(s.checkpoints, t);
}

}  // namespace

class tst_ProgressCalc : public QObject {
  Q_OBJECT
 private slots:
  void checkpoints_data();
  void checkpoints();
  void dayTextGivesTheDateBack();
  void ratio_data();
  void ratio();
  void totals_data();
  void totals();
  void cells_data();
  void cells();
  void bucketedReadsEqualPerRowStatements();
  void keptMonthSumsFollowTheDatedActuals_data();
  void keptMonthSumsFollowTheDatedActuals();
  void upgradeSumsTheStoredActuals();
  void axis_data();
  void axis();
  void charts_data();
  void charts();
  void emptyCharts();
  void sumsTooLargeAreReported_data();
  void sumsTooLargeAreReported();
};

void tst_ProgressCalc::checkpoints_data() {
  QTest::addColumn<QDate>("month");
  QTest::addColumn<QList<int>>("expected");
  // The rows show the pattern: the 1st, each Friday and the last day, each listed once, whatever
  // date of the month is given. A Friday 1st goes straight to the 8th, and a Friday month end such
  // as 2025-02-28 appears once.
  QTest::newRow("2024/04 Monday the 1st") << QDate(2024, 4, 15) << QList<int>{1, 5, 12, 19, 26, 30};
  QTest::newRow("2024/03 Friday the 1st") << QDate(2024, 3, 31) << QList<int>{1, 8, 15, 22, 29, 31};
  QTest::newRow("2025/02 Saturday, 28 days") << QDate(2025, 2, 1) << QList<int>{1, 7, 14, 21, 28};
  QTest::newRow("2008/02 Friday, 29 days") << QDate(2008, 2, 29) << QList<int>{1, 8, 15, 22, 29};
  QTest::newRow("2030/02 Friday, 28 days") << QDate(2030, 2, 10) << QList<int>{1, 8, 15, 22, 28};
  QTest::newRow("2024/11 Friday, 30 days") << QDate(2024, 11, 1) << QList<int>{1, 8, 15, 22, 29, 30};
  QTest::newRow("2024/05 Thursday the 30th end") << QDate(2024, 5, 2) << QList<int>{1, 3, 10, 17, 24, 31};
}

void tst_ProgressCalc::checkpoints() {
  QFETCH(QDate, month);
  QFETCH(QList<int>, expected);
  QCOMPARE(PNX_AZProgress_SetFriday(month), days(month, expected));
}

void tst_ProgressCalc::dayTextGivesTheDateBack() {
  // Each checkpoint of December 2024 must survive a trip to its M/d text and back; the reference
  // date supplies the year, and text that is no date gives an invalid date.
  for (const QDate& d : PNX_AZProgress_SetFriday(QDate(2024, 12, 3))) {
    QCOMPARE(PNX_ProgressDayFromText(PNX_ProgressDayText(d), QDate(2024, 12, 3)), d);
  }
  QCOMPARE(PNX_ProgressDayText(QDate(2024, 4, 7)), QStringLiteral("4/7"));
  QVERIFY(!PNX_ProgressDayFromText(QStringLiteral("日付"), QDate(2024, 4, 1)).isValid());
}

void tst_ProgressCalc::ratio_data() {
  QTest::addColumn<qint64>("numerator");
  QTest::addColumn<qint64>("divisor");
  QTest::addColumn<QString>("expected");
  // Amounts are integers scaled by kCurrencyScale. The ratio is numerator over divisor times 100
  // to one decimal, ties away from zero: 49/400 = 12.25% gives 12.3 and 12.5/1000 = 1.25% gives
  // 1.3. A divisor of 0 gives 0.0, and 900000000000/3 gives 30000000000000.0.
  const qint64 k = kCurrencyScale;
  QTest::newRow("tie away from zero") << 49 * k << 400 * k << "12.3";
  QTest::newRow("negative tie") << -49 * k << 400 * k << "-12.3";
  QTest::newRow("a third") << 1 * k << 3 * k << "33.3";
  QTest::newRow("two thirds") << 2 * k << 3 * k << "66.7";
  QTest::newRow("whole") << 100 * k << 1000 * k << "10.0";
  QTest::newRow("above a hundred") << 2500 * k << 1000 * k << "250.0";
  QTest::newRow("divisor 0") << 5 * k << qint64(0) << "0.0";
  QTest::newRow("both 0") << qint64(0) << qint64(0) << "0.0";
  QTest::newRow("negative divisor") << 1 * k << -8 * k << "-12.5";
  QTest::newRow("fractions") << 125 * k / 10 << 1000 * k << "1.3";
  QTest::newRow("large") << 900000000000 * k << 3 * k << "30000000000000.0";
}

void tst_ProgressCalc::ratio() {
  QFETCH(qint64, numerator);
  QFETCH(qint64, divisor);
  QFETCH(QString, expected);
  QCOMPARE(PNX_ProgressRatio(numerator, divisor), expected);
}

void tst_ProgressCalc::totals_data() {
  QTest::addColumn<int>("accountMonth");
  QTest::addColumn<int>("bmno");
  QTest::addColumn<int>("tnno");
  QTest::addColumn<QDate>("month");
  QTest::addColumn<QStringList>("expected");  // UM, UK, UZ, AM, AK, AZ
  const QDate apr(2024, 4, 15);
  // Taro in April 2024: month targets 1000/300, year targets 1234/360, fiscal 2023 actuals
  // 400/120.
  QTest::newRow("staff member") << 4 << kDept1 << kTaro << apr << QStringList{"1,000", "1,234", "400", "300", "360", "120"};
  QTest::newRow("staff member, Null sales target")
      << 4 << kDept2 << kHanako << apr << QStringList{"", "", "1,000", "120", "120", "200"};
  // The department adds deleted kGone's 50/10 to Taro's targets; Hanako sits in department 2.
  QTest::newRow("department, deleted staff count")
      << 4 << kDept1 << 0 << apr << QStringList{"1,050", "1,284", "400", "310", "370", "120"};
  // Month sales target 1000 + 500 (Jiro) + 50 (kGone) = 1550; Hanako's NULL adds nothing and
  // kStray never joins.
  QTest::newRow("blank spans every office")
      << 4 << 0 << 0 << apr << QStringList{"1,550", "1,784", "1,400", "530", "590", "320"};
  QTest::newRow("staff without a department row never counts")
      << 4 << 0 << kStray << apr << QStringList{"", "", "", "", "", ""};
  // With account month 1, year 2024 runs from January to December, so last year's actuals include
  // the 5000 of 20230331: 100 + 5000 = 5100.
  QTest::newRow("fiscal start 1") << 1 << kDept1 << kTaro << apr << QStringList{"1,000", "1,200", "5,100", "300", "360", "5,030"};
  QTest::newRow("March closes fiscal 2024")
      << 4 << kDept1 << kTaro << QDate(2025, 3, 1) << QStringList{"34", "1,234", "400", "", "360", "120"};
  // May 2023 has no month target; the year is fiscal 2023 (9999) and the year before holds only
  // 20230331's 5000.
  QTest::newRow("nothing last year") << 4 << kDept1 << kTaro << QDate(2023, 5, 1)
                                     << QStringList{"", "9,999", "5,000", "", "9,999", "5,000"};
}

void tst_ProgressCalc::totals() {
  QFETCH(int, accountMonth);
  QFETCH(int, bmno);
  QFETCH(int, tnno);
  QFETCH(QDate, month);
  QFETCH(QStringList, expected);
  TestProgram p;
  prepare(p);
  const ProgressSelection s{bmno, tnno, month};
  // totals() and the snapshot's totals must agree.
  QCOMPARE(captions(ProgressCalc(p.ctx->db(), accountMonth).totals(s)), expected);
  QCOMPARE(captions(ProgressCalc(p.ctx->db(), accountMonth).snapshot(s).totals), expected);
}

void tst_ProgressCalc::cells_data() {
  QTest::addColumn<int>("bmno");
  QTest::addColumn<int>("tnno");
  QTest::addColumn<QDate>("month");
  QTest::addColumn<QStringList>("expected");  // one text per row, cells joined by "|"
  QTest::newRow("staff member, April 2024")
      << kDept1 << kTaro << QDate(2024, 4, 15)
      << QStringList{"100|100|1000|0|0|10.0|8.1|25.0|20|20|-1|0|0|20.0|6.7|5.6|16.7",
                     "400|500|1000|250|0|50.0|40.5|125.0|49|69|-1|50|0|12.3|23.0|19.2|57.5",
                     "0|500|1000|250|0|50.0|40.5|125.0|0|69|-1|50|0|0.0|23.0|19.2|57.5",
                     "0|500|1000|251|0|50.0|40.5|125.0|0|69|-1|50|0|0.0|23.0|19.2|57.5",
                     "12.5|512.5|1000|251|0|51.3|41.5|128.1|2.5|71.5|-1|50|0|20.0|23.8|19.9|59.6",
                     "0|512.5|1000|551|400|51.3|41.5|128.1|0|71.5|-1|110|80|0.0|23.8|19.9|59.6"};
  // Fiscal 2023: the 29th adds 20240329's 300 and the 31st brings deal 5 (20240331, 700). With no
  // March target the month ratio is 0.0; 100/9999 = 1.0 and 100/5000 = 2.0.
  QTest::newRow("department, March 2024: fiscal 2023, the 31st in the month end")
      << kDept1 << 0 << QDate(2024, 3, 31)
      << QStringList{"0|100|0|0|0|0.0|1.0|2.0|0|30|0|0|0|0.0|0.0|0.3|0.6", "0|100|0|0|0|0.0|1.0|2.0|0|30|0|0|0|0.0|0.0|0.3|0.6", "0|100|0|0|0|0.0|1.0|2.0|0|30|0|0|0|0.0|0.0|0.3|0.6", "0|100|0|0|0|0.0|1.0|2.0|0|30|0|0|0|0.0|0.0|0.3|0.6",
                     "300|400|0|0|0|0.0|4.0|8.0|90|120|0|0|0|30.0|0.0|1.2|2.4",
                     "0|400|700|0|0|0.0|4.0|8.0|0|120|70|0|0|0.0|0.0|1.2|2.4"};
  // Everyone in April: the 12th adds kGone's 30, the 26th adds Hanako's deal 9 (600) to the second
  // group, and the 30th adds Jiro's 70. Jiro's undated deal 12 has sales month 202403 and never
  // shows.
  QTest::newRow("blank, month end of April 2024")
      << 0 << 0 << QDate(2024, 4, 1)
      << QStringList{"100|100|1000|0|0|6.5|5.6|7.1|20|20|-1|0|0|20.0|3.8|3.4|6.3",
                     "450|550|1000|250|0|35.5|30.8|39.3|59|79|-1|50|0|13.1|14.9|13.4|24.7",
                     "30|580|1000|250|0|37.4|32.5|41.4|3|82|-1|50|0|10.0|15.5|13.9|25.6",
                     "0|580|1000|251|0|37.4|32.5|41.4|0|82|-1|50|0|0.0|15.5|13.9|25.6",
                     "12.5|592.5|1000|851|0|38.2|33.2|42.3|2.5|84.5|-1|110|0|20.0|15.9|14.3|26.4",
                     "70|662.5|1000|1151|400|42.7|37.1|47.3|7|91.5|-1|170|80|10.0|17.3|15.5|28.6"};
}

void tst_ProgressCalc::cells() {
  QFETCH(int, bmno);
  QFETCH(int, tnno);
  QFETCH(QDate, month);
  QFETCH(QStringList, expected);
  TestProgram p;
  prepare(p);
  const ProgressSnapshot s = ProgressCalc(p.ctx->db(), 4).snapshot({bmno, tnno, month});
  QStringList rows;
  for (const ProgressRow& r : s.rows) rows << r.cells().join(u'|');
  QCOMPARE(rows, expected);
}

static QStringList chartTexts(const ProgressChart& c) {
  // The first text is the labels, then one text per series with commas removed from amounts, then
  // "maximum/major unit".
  QStringList out{c.labels.join(u',')};
  for (const auto& s : c.series) {
    QStringList v;
    for (qint64 x : s) v << PNX_ProgressAmountText(x).remove(u',');
    out << v.join(u',');
  }
  out << QStringLiteral("%1/%2").arg(c.axisMaximum).arg(c.axisMajorUnit);
  return out;
}

void tst_ProgressCalc::bucketedReadsEqualPerRowStatements() {
  TestProgram p;
  prepare(p);
  Db& db = p.ctx->db();
  // Edge dates beside the fixture: the fiscal start, a month end's "day 99", the 1st of the
  // next month and a deal dated on a checkpoint of another month.
  actual(db, kTaro, "20240331", "11", "1");
  // The May rows and this deal fall outside the fixture's months, so they test that month bounds
  // keep them out; 20250331 is the last day of fiscal 2024.
  actual(db, kHanako, "20240501", "13", "3");
  deal(db, 20, kTaro, 3, "20240501", "202405", 123456, 23456);
  deal(db, 21, kJiro, 4, "0", "202405", 654321, 54321);
  deal(db, 22, kHanako, 255, "20250331", "202503", 5555, 555);
  // Covers a staff member, whole departments, everyone, kStray (who never counts) and the other
  // office.
  const QList<QPair<int, int>> people = {{kDept1, kTaro}, {kDept1, 0}, {kDept2, 0}, {0, 0}, {0, kStray}, {kDeptOsaka, kJiro}};
  // Month ends, the 1st of a month, the first month of fiscal 2023 and the last month of fiscal
  // 2024.
  const QList<QDate> months = {QDate(2024, 4, 30), QDate(2024, 3, 31), QDate(2024, 5, 1), QDate(2023, 4, 7), QDate(2025, 3, 2)};
  for (const auto& who : people)
    for (const QDate& m : months) {
      const ProgressSelection selection{who.first, who.second, m};
      const QByteArray name = QStringLiteral("%1/%2 %3").arg(who.first).arg(who.second).arg(m.toString("yyyy-MM")).toUtf8();
      QVERIFY2(sameAsLongHand(db, selection), name.constData());
      // The screen's one read of the chart months' deals draws what the print's reads draw.
      for (bool sales : {true, false}) {
        // For both sales and gross, the charts in the snapshot must equal those charts() builds.
        ProgressSelection charted = selection;
        charted.sales = sales;
        const ProgressSnapshot screen = ProgressCalc(db, 4).snapshot(charted);
        ProgressChart month, sum;
        ProgressCalc(db, 4).charts(charted, month, sum);
        QVERIFY2(chartTexts(screen.monthChart) == chartTexts(month), name.constData());
        QVERIFY2(chartTexts(screen.sumChart) == chartTexts(sum), name.constData());
      }
    }
}

void tst_ProgressCalc::keptMonthSumsFollowTheDatedActuals_data() {
  QTest::addColumn<QStringList>("writes");
  QTest::addColumn<bool>("committed");
  // One dated actual written straight into the table rather than through the store.
  const QString add = "INSERT INTO T_PROGRESS_J (TNNO, YMD, JISSEKI_U, JISSEKI_A) VALUES (%1, '%2', %3, %4)";
  QTest::newRow("as stored") << QStringList{} << true;
  QTest::newRow("a day added to a month with days")
      << QStringList{add.arg(kTaro).arg("20240412").arg("1.25").arg("0.5")} << true;
  QTest::newRow("a first day of a month") << QStringList{add.arg(kHanako).arg("20230531").arg("77").arg("7")} << true;
  QTest::newRow("amounts changed")
      << QStringList{"UPDATE T_PROGRESS_J SET JISSEKI_U = JISSEKI_U * 3, JISSEKI_A = -1 WHERE TNNO = 2"} << true;
  QTest::newRow("a day moved to another month and staff member")
      << QStringList{"UPDATE T_PROGRESS_J SET YMD = '20230630', TNNO = 3 WHERE TNNO = 2 AND YMD = '20230407'"} << true;
  QTest::newRow("a month's only day deleted")
      << QStringList{"DELETE FROM T_PROGRESS_J WHERE TNNO = 3 AND YMD = '20231006'"} << true;
  // Every month row's count falls to zero first, so keptSums must drop them and keep only the new
  // one.
  QTest::newRow("every day deleted, one written again")
      << QStringList{"DELETE FROM T_PROGRESS_J", add.arg(kJiro).arg("20240405").arg("5").arg("1")} << true;
  // Not committed: the kept sums are then compared with whatever the dated rows hold after the
  // scope ends.
  QTest::newRow("rolled back") << QStringList{add.arg(kTaro).arg("20240412").arg("1").arg("1"),
                                              "DELETE FROM T_PROGRESS_J WHERE TNNO = 3"}
                               << false;
}

// The kept month sums follow every write of the dated actuals, in the writer's transaction,
// and the figures read through them equal the long-hand statements over the dated rows.
void tst_ProgressCalc::keptMonthSumsFollowTheDatedActuals() {
  QFETCH(QStringList, writes);
  QFETCH(bool, committed);
  TestProgram p;
  prepare(p);
  Db& db = p.ctx->db();
  {
    // The writes share one transaction, and the kept sums are checked against the dated rows only
    // after it ends.
    Transaction tx(db);
    for (const QString& sql : writes) db.execute(sql);
    if (committed) tx.commit();
  }
  // The program's own entry writes through the same kept sums.
  ProgressStore store(db);
  // The day's current actuals are passed in; 3 * kCurrencyScale is an amount of 3.
  store.enterActual(kTaro, QDate(2024, 4, 19), 3 * kCurrencyScale, kCurrencyScale, store.dayActuals(kTaro, QDate(2024, 4, 19)));
  QCOMPARE(keptSums(db), groupedSums(db));
  // A second connection sees the same sums, so they are stored in the database and not held by
  // this connection.
  std::unique_ptr<Db> other = p.otherConnection();
  QCOMPARE(keptSums(*other), groupedSums(db));
  for (const QPair<int, int>& who : QList<QPair<int, int>>{{0, 0}, {kDept1, 0}, {kDept1, kTaro}, {kDept2, kHanako}})
    for (const QDate& m : {QDate(2024, 4, 30), QDate(2024, 5, 1), QDate(2023, 6, 30), QDate(2025, 3, 2)})
      QVERIFY2(sameAsLongHand(db, ProgressSelection{who.first, who.second, m}),
               qPrintable(QStringLiteral("%1/%2 %3").arg(who.first).arg(who.second).arg(m.toString("yyyy-MM"))));
}

// A database of an earlier version with dated actuals gets their month sums with the upgrade.
void tst_ProgressCalc::upgradeSumsTheStoredActuals() {
  TestProgram p(false);
  // An earlier-version database is loaded with the fixture rows through addRows before the
  // upgrade.
  p.makeFirstVersionDatabase(addRows);
  Db& db = p.connect();
  Schema::upgrade(db);
  // Guards against a pass where both lists are empty.
  QVERIFY(!groupedSums(db).isEmpty());
  QCOMPARE(keptSums(db), groupedSums(db));
  // Counted once: a day written after the upgrade adds to the stored sums.
  actual(db, kTaro, "20240412", "2", "1");
  QCOMPARE(keptSums(db), groupedSums(db));
  QVERIFY(sameAsLongHand(db, ProgressSelection{0, 0, QDate(2024, 4, 15)}));
}

void tst_ProgressCalc::axis_data() {
  QTest::addColumn<bool>("cumulative");
  QTest::addColumn<bool>("sales");
  QTest::addColumn<QString>("largest");
  QTest::addColumn<qint64>("maximum");
  QTest::addColumn<qint64>("unit");
  // Examples from the table: monthly sales 999 gives 1000/250 and 1000 gives 2000/400; monthly
  // gross 199 gives 200/50; cumulative gross 499 gives 500/100. Values are parsed into scaled
  // qint64, so the last row, far beyond 32 bits, still fits.
  const struct { bool cum, sales; const char* largest; qint64 max, unit; } rows[] = {
      {false, true, "0", 1000, 250},       {false, true, "999", 1000, 250},    {false, true, "1000", 2000, 400},
      {false, true, "1499", 2000, 400},    {false, true, "1500", 3000, 600},   {false, true, "2500", 3000, 600},
      {false, true, "9600", 15000, 3000},  {false, true, "12345", 15000, 3000}, {false, true, "14000", 20000, 4000},
      {false, true, "96000", 100000, 20000}, {false, true, "99600", 155000, 31000}, {false, true, "150000", 205000, 41000},
      {false, false, "199", 200, 50},      {false, false, "200", 1000, 200},   {false, false, "500", 1000, 200},
      {false, false, "501", 2000, 400},    {true, true, "2999.9999", 3000, 500}, {true, true, "3000", 4000, 800},
      {true, true, "3499", 4000, 800},     {true, true, "3500", 5000, 1000},   {true, true, "8500", 9000, 1800},
      {true, true, "9500", 15000, 3000},   {true, true, "17800", 20000, 4000}, {true, true, "94000", 100000, 20000},
      {true, true, "999600", 1555000, 311000}, {true, false, "499", 500, 100}, {true, false, "500", 1000, 200},
      {true, false, "2500", 3000, 600},    {true, false, "4600", 6000, 1200},
      // Beyond 32 bits: a year of the largest targets the editor takes.
      {true, true, "119999999988", 155555555000, 31111111000}};
  for (const auto& r : rows)
    QTest::addRow("%s %s %s", r.cum ? "cumulative" : "monthly", r.sales ? "sales" : "gross", r.largest)
        << r.cum << r.sales << QString::fromLatin1(r.largest) << r.max << r.unit;
}

void tst_ProgressCalc::axis() {
  QFETCH(bool, cumulative);
  QFETCH(bool, sales);
  QFETCH(QString, largest);
  QFETCH(qint64, maximum);
  QFETCH(qint64, unit);
  qint64 value = 0;
  // A fractional input such as "2999.9999" checks that the limit compares scaled amounts, not
  // whole units.
  QVERIFY(PNX_ParseCurrency(largest, value));
  qint64 m = 0, u = 0;
  PNX_ProgressAxis(value, sales, cumulative, m, u);
  QCOMPARE(m, maximum);
  QCOMPARE(u, unit);
}

void tst_ProgressCalc::charts_data() {
  QTest::addColumn<bool>("sales");
  QTest::addColumn<QStringList>("month");  // labels, then each series joined by ","
  QTest::addColumn<QStringList>("sum");
  QTest::newRow("sales") << true
      << QStringList{"2023/10,2023/11,2023/12,2024/01,2024/02,2024/03,2024/04,2024/05,2024/06",
                     "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,1551,0,0", "0,0,0,0,0,0,0,0,0",
                     "0,0,0,0,0,0,1000,200,0", "3000/600"}
      << QStringList{"2024/04,2024/05,2024/06,2024/07,2024/08,2024/09,2024/10,2024/11,2024/12,2025/01,2025/02,2025/03",
                     "0,0,0,0,0,0,0,0,0,0,0,0", "1551,1551,1551,1551,1551,1551,1551,1551,1551,1551,1551,1551",
                     "0,0,0,0,0,0,0,0,0,0,0,0", "1000,1200,1200,1200,1200,1200,1200,1200,1200,1200,1200,1234",
                     "3000/500"};
  QTest::newRow("gross profit") << false
      << QStringList{"2023/10,2023/11,2023/12,2024/01,2024/02,2024/03,2024/04,2024/05,2024/06",
                     "0,0,0,0,0,0,0,0,0", "0,0,0,0,0,0,109,0,0", "0,0,0,0,0,0,0,0,0",
                     "0,0,0,0,0,0,300,60,0", "1000/200"}
      << QStringList{"2024/04,2024/05,2024/06,2024/07,2024/08,2024/09,2024/10,2024/11,2024/12,2025/01,2025/02,2025/03",
                     "0,0,0,0,0,0,0,0,0,0,0,0", "109,109,109,109,109,109,109,109,109,109,109,109",
                     "0,0,0,0,0,0,0,0,0,0,0,0", "300,360,360,360,360,360,360,360,360,360,360,360", "500/100"};
}


void tst_ProgressCalc::charts() {
  QFETCH(bool, sales);
  QFETCH(QStringList, month);
  QFETCH(QStringList, sum);
  TestProgram p;
  prepare(p);
  Db& db = p.ctx->db();
  // Last year's actual columns and a deal whose staff member has no month row.
  db.execute("UPDATE T_PROGRESS SET J_URIAGE = 77, J_ARARI = 7 WHERE TNNO = ? AND YM = '202304'", {kTaro});
  const ProgressSnapshot s = ProgressCalc(db, 4).snapshot({kDept1, kTaro, QDate(2024, 4, 15), sales});
  QStringList m = month, y = sum;
  // 前期 of April 2024 is April 2023's actual column.
  m[3] = sales ? "0,0,0,0,0,0,77,0,0" : "0,0,0,0,0,0,7,0,0";
  y[3] = sales ? "77,77,77,77,77,77,77,77,77,77,77,77" : "7,7,7,7,7,7,7,7,7,7,7,7";
  QCOMPARE(chartTexts(s.monthChart), m);
  QCOMPARE(chartTexts(s.sumChart), y);
}

void tst_ProgressCalc::emptyCharts() {
  // With no data, the April 2024 sales month chart keeps its nine labels, zero series and the 1000
  // maximum the axis table gives for 0.
  const ProgressChart m = PNX_ProgressEmptyMonthChart(QDate(2024, 4, 1), true);
  QCOMPARE(m.labels.first(), QStringLiteral("2023/10"));
  QCOMPARE(m.labels.last(), QStringLiteral("2024/6"));
  QCOMPARE(m.series[2], QList<qint64>(9, 0));
  QCOMPARE(m.axisMaximum, 1000);
  // The empty cumulative gross chart takes 500/100, as a largest value of 499 does in axis_data.
  const ProgressChart s = PNX_ProgressEmptySumChart(QDate(2024, 4, 1), false);
  QCOMPARE(s.labels.first(), QStringLiteral("2024/1"));
  QCOMPARE(s.labels.last(), QStringLiteral("2024/12"));
  QCOMPARE(s.axisMaximum, 500);
  QCOMPARE(s.axisMajorUnit, 100);
}

// Ten deals of 売上額 99,999,999,999,999 (what an import can store): their sum leaves
// NUMERIC(18,4) in the database, or the program's amounts when the days are summed.
void tst_ProgressCalc::sumsTooLargeAreReported_data() {
  QTest::addColumn<QString>("fixture");
  QTest::addColumn<QString>("figure");      // as the screen's snapshot names it
  QTest::addColumn<QString>("rowsFigure");  // as the report's reads of totals and rows name it
  // The one-day case overflows the database's own SUM; the ten-day cases fit per day, so the
  // overflow appears when rows or charts add the days. The second name is what totals() and
  // monthRows() report.
  QTest::newRow("fixed deals of one day: the database's sum") << "one day" << "案件の売上額・粗利額" << "案件の売上額・粗利額";
  QTest::newRow("fixed deals of ten days: the rows' sum") << "ten days" << "売上(月別) 予想" << "売上 確定";
  QTest::newRow("expected deals of ten days") << "ten days expected" << "売上(月別) 予想" << "売上 見込";
  QTest::newRow("lost deals of ten days: no chart counts them") << "ten days lost" << "売上 失注" << "売上 失注";
  QTest::newRow("targets of two months: the year's") << "targets" << "売上 年間計画" << "売上・粗利の計画";
}

void tst_ProgressCalc::sumsTooLargeAreReported() {
  QFETCH(QString, fixture);
  QFETCH(QString, figure);
  QFETCH(QString, rowsFigure);
  TestProgram p;
  prepare(p);
  Db& db = p.ctx->db();
  const QString huge = QStringLiteral("99999999999999");
  if (fixture == "targets") {
    db.execute("UPDATE T_PROGRESS SET M_URIAGE = CAST(? AS NUMERIC(18,4)) WHERE TNNO = ? AND YM IN ('202404', '202405')",
               {QStringLiteral("900000000000000"), kTaro});
  } else {
    for (int i = 0; i < 10; ++i) {
      const int akno = 100 + i;
      const int kakudo = fixture == "ten days expected" ? 3 : fixture == "ten days lost" ? 255 : 5;
      // "one day" puts all ten deals on 20240405; otherwise they fall on 20240401 through
      // 20240410.
      const QString day = fixture == "one day" ? QStringLiteral("20240405") : QStringLiteral("202404%1").arg(i + 1, 2, 10, QLatin1Char('0'));
      db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, URYM, AKESSEQ, KAKUDO, DLYMD, DEL_FLG) VALUES (?, ?, ?, '202404', 1, ?, ?, 0)",
                 {akno, QStringLiteral("大口%1").arg(i), kTaro, kakudo, day});
      db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, URIAGE, ARARI) VALUES (?, 1, CAST(? AS NUMERIC(18,4)), 0)", {akno, huge});
    }
  }
  const ProgressSelection sel{kDept1, kTaro, QDate(2024, 4, 15)};
  ProgressCalc calc(db, 4);
  try {
    // snapshot must throw SumOverflow; reaching QFAIL prints a row's cells to show what was
    // computed.
    const ProgressSnapshot s = calc.snapshot(sel);
    QFAIL(qPrintable(QStringLiteral("no refusal; first row: ") + s.rows.value(s.rows.size() - 1).cells().join(u'|')));
  } catch (const SumOverflow& o) {
    QCOMPARE(o.figure(), figure);
    // The message embeds the figure's name.
    QCOMPARE(o.message(), QStringLiteral("「%1」の合計が計算できる範囲を超えたため、表示できません。").arg(figure));
  }
  // The report's reads refuse the same way.
  QString refused;
  try {
    // The report path reads totals and then the rows of the month's checkpoints; if nothing
    // throws, refused stays empty and the comparison fails.
    const ProgressTotals t = calc.totals(sel);
    calc.monthRows(sel, PNX_AZProgress_SetFriday(sel.month), t);
  } catch (const SumOverflow& o) {
    refused = o.figure();
  }
  QCOMPARE(refused, rowsFigure);
}

QTEST_MAIN(tst_ProgressCalc)
#include "tst_ProgressCalc.moc"
