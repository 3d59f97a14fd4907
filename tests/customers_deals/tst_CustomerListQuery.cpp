/*
 * Tests mdlGetSQL_CS, which builds a ListQuery (SQL text and bound values) from a
 * CustomerListFilter, the run's reference mode and the login. statement compares the conditions
 * after "WHERE 1=1" and the bound values against the expected ones, with a login set by hand. rows
 * runs the statement on the fixture's customers and compares the customer numbers it lists. The
 * filter carries department, staff member, name, whether deleted customers are included and the
 * ticked rank boxes.
 */
#include <QSqlQuery>
#include <QTest>

#include "CustomerFixture.h"
#include "customers_deals/CustomerListQuery.h"

using namespace csfix;

// Needed so CustomerListFilter can be a QTest data column and be read by QFETCH.
Q_DECLARE_METATYPE(CustomerListFilter)

namespace {

CustomerListFilter filterOf(int bmno, int tnno, const QString& name, bool withDeleted, const QList<int>& ranks) {
  CustomerListFilter f;
  f.bmno = bmno;
  f.tnno = tnno;
  f.name = name;
  f.withDeleted = withDeleted;
  f.ranks = ranks;
  return f;
}

// Every rank box: 1 to 4 for A to D and 0 for "-".
const QList<int> kAll{1, 2, 3, 4, 0};

// The name's condition, its pattern of n characters bound.
QString nameLike(int n) { return QStringLiteral(" AND CS.CSNAME LIKE CAST(? AS VARCHAR(%1)) ESCAPE '\\'").arg(n); }

}  // namespace

class tst_CustomerListQuery : public QObject {
  Q_OBJECT
 private slots:
  void statement_data();
  void statement();
  void rows_data();
  void rows();
};

// The conditions after "WHERE 1=1" and the values bound, in order.
void tst_CustomerListQuery::statement_data() {
  QTest::addColumn<int>("referMode");
  QTest::addColumn<CustomerListFilter>("filter");
  QTest::addColumn<QString>("conditions");
  QTest::addColumn<QVariantList>("params");
  // COALESCE makes a Null DEL_FLG count as not deleted.
  const QString del = QStringLiteral(" AND COALESCE(CS.DEL_FLG, 0) <> 1");
  // Every box ticked: no condition on the rank, so that a rank no box offers is listed too.
  const QString all;
  // With every box ticked and no other choice, only the deleted condition is added and nothing is
  // bound.
  QTest::newRow("defaults") << 1 << filterOf(0, 0, {}, false, kAll) << del + all << QVariantList{};
  QTest::newRow("deleted included") << 1 << filterOf(0, 0, {}, true, kAll) << all << QVariantList{};
  // The quote is bound, not written into the text; the cast length is the pattern's length, so
  // "%O'Reilly%" gives 10.
  QTest::newRow("quote bound as typed") << 1 << filterOf(0, 0, "O'Reilly", false, kAll)
                                        << nameLike(10) + del + all << QVariantList{"%O'Reilly%"};
  // Blanks around the name are kept: "% 商 %" is 5 characters.
  QTest::newRow("blanks around the name stay") << 1 << filterOf(0, 0, " 商 ", false, kAll)
                                               << nameLike(5) + del + all << QVariantList{"% 商 %"};
  QTest::newRow("wildcards mean themselves") << 1 << filterOf(0, 0, "10%_\\", false, kAll) << nameLike(10) + del + all
                                             << QVariantList{"%10\\%\\_\\\\%"};
  // A name made only of blanks, half- or full-width, adds no name condition.
  QTest::newRow("blanks only") << 1 << filterOf(0, 0, "   ", false, kAll) << del + all << QVariantList{};
  QTest::newRow("full-width blanks only") << 1 << filterOf(0, 0, "\u3000 \u3000", false, kAll) << del + all << QVariantList{};
  // COALESCE turns a Null rank into 0, so the "-" box matches both Null and 0; the list follows
  // the filter's order.
  QTest::newRow("D and -") << 1 << filterOf(0, 0, {}, false, {4, 0}) << del + " AND COALESCE(CS.RANK,0) IN(4,0)"
                           << QVariantList{};
  // No box ticked excludes every offered rank, so only ranks no box offers could be listed.
  QTest::newRow("no rank") << 1 << filterOf(0, 0, {}, false, {})
                           << del + " AND COALESCE(CS.RANK,0) NOT IN(1,2,3,4,0)" << QVariantList{};
  // The department is tested on the joined staff row and the staff member on the customer; the
  // values are bound in that order.
  QTest::newRow("department and staff") << 1 << filterOf(2, kGoro, {}, false, kAll)
                                        << " AND TN.BMNO=? AND CS.TNNO=?" + del + all << QVariantList{2, kGoro};
  // In mode 0 the login's department 1 and 太郎 replace whatever the filter holds, even when it
  // holds nothing.
  QTest::newRow("mode 0 forces the login") << 0 << filterOf(2, kGoro, "商", false, kAll)
                                           << " AND TN.BMNO=? AND CS.TNNO=?" + nameLike(3) + del + all
                                           << QVariantList{1, kTaro, "%商%"};
  QTest::newRow("mode 0 with blank lists") << 0 << filterOf(0, 0, "商", false, kAll)
                                           << " AND TN.BMNO=? AND CS.TNNO=?" + nameLike(3) + del + all
                                           << QVariantList{1, kTaro, "%商%"};
}

void tst_CustomerListQuery::statement() {
  QFETCH(int, referMode);
  QFETCH(CustomerListFilter, filter);
  QFETCH(QString, conditions);
  QFETCH(QVariantList, params);
  // Only the statement's text and values are checked here; the login is set directly.
  TestProgram p(false);
  p.ctx->referMode = referMode;
  p.ctx->login.bmno = 1;
  p.ctx->login.tnno = kTaro;
  const ListQuery q = mdlGetSQL_CS(*p.ctx, filter);
  // Fixed column list, LEFT JOIN of staff and order by customer number, around the conditions.
  QCOMPARE(q.sql, "SELECT CS.CSNO, CS.CSTKCD, CS.CSTKCDSUB, CS.CSNAME, CS.CSNAMER, CS.TNNO, TN.TNNAME, CS.POSTNO, "
                  "CS.ADDRESS1, CS.ADDRESS2, CS.TELNO, CS.FAXNO, CS.EMAIL, CS.RANK "
                  "FROM M_CS CS LEFT JOIN M_TN TN ON CS.TNNO = TN.TNNO WHERE 1=1" +
                      conditions + " ORDER BY CS.CSNO");
  QCOMPARE(q.params, params);
}

// The statement on the fixture's customers.
void tst_CustomerListQuery::rows_data() {
  QTest::addColumn<int>("referMode");
  QTest::addColumn<CustomerListFilter>("filter");
  QTest::addColumn<QList<int>>("listed");
  // Customer 7 is deleted and is left out.
  QTest::newRow("everything") << 1 << filterOf(0, 0, {}, false, kAll) << QList<int>{1, 2, 3, 4, 5, 6, 8, 9, 10};
  QTest::newRow("with deleted") << 1 << filterOf(0, 0, {}, true, kAll) << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Customer 5 has rank 0 and customer 6 a Null rank.
  QTest::newRow("- alone: rank 0 and Null") << 1 << filterOf(0, 0, {}, false, {0}) << QList<int>{5, 6};
  QTest::newRow("no rank box") << 1 << filterOf(0, 0, {}, false, {}) << QList<int>{};
  QTest::newRow("a quote") << 1 << filterOf(0, 0, "O'R", false, kAll) << QList<int>{3};
  // Customers whose staff member is in department 1: 太郎's 1, 2, 6, 花子's 3, 10 and the deleted
  // staff member's 8; customer 5 has no staff member, so its joined BMNO is Null and does not
  // match.
  QTest::newRow("department: no staff, no match") << 1 << filterOf(1, 0, {}, false, kAll)
                                                  << QList<int>{1, 2, 3, 6, 8, 10};
  QTest::newRow("staff") << 1 << filterOf(1, kHanako, {}, false, kAll) << QList<int>{3, 10};
  // Mode 0 logged in as 太郎 lists his customers that are not deleted, whatever the filter asks.
  QTest::newRow("mode 0") << 0 << filterOf(0, 0, {}, false, kAll) << QList<int>{1, 2, 6};
  QTest::newRow("mode 0, another staff asked") << 0 << filterOf(2, kGoro, {}, false, kAll) << QList<int>{1, 2, 6};
  // Customer 9 holds rank 7, which no box offers (a value of an older version or another tool).
  QTest::newRow("every box: rank 7 too") << 1 << filterOf(0, 0, {}, false, {0, 4, 3, 2, 1}) << QList<int>{1, 2, 3, 4, 5, 6, 8, 9, 10};
  // Without the "-" box, customers 5 and 6 drop out, and so does 9 with rank 7.
  QTest::newRow("not every box: no rank 7") << 1 << filterOf(0, 0, {}, false, {1, 2, 3, 4}) << QList<int>{1, 2, 3, 4, 8, 10};
}

void tst_CustomerListQuery::rows() {
  QFETCH(int, referMode);
  QFETCH(CustomerListFilter, filter);
  QFETCH(QList<int>, listed);
  TestProgram p;
  addRows(p.connect());
  // Only the rows whose tag names rank 7 give customer 9 that rank, before the statement runs.
  if (QByteArray(QTest::currentDataTag()).contains("rank 7")) p.connect().execute("UPDATE M_CS SET RANK = 7 WHERE CSNO = 9");
  p.loginAs(kTaro);
  p.ctx->referMode = referMode;
  const ListQuery q = mdlGetSQL_CS(*p.ctx, filter);
  QSqlQuery r = p.ctx->db().exec(q.sql, q.params);
  QList<int> got;
  while (r.next()) got << r.value(QStringLiteral("CSNO")).toInt();
  QCOMPARE(got, listed);
}

QTEST_GUILESS_MAIN(tst_CustomerListQuery)
#include "tst_CustomerListQuery.moc"
