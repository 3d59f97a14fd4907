#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <functional>

#include "CustomerFixture.h"
#include "customers_deals/CustomerListQuery.h"
#include "customers_deals/DealList.h"
#include "customers_deals/PickSearch.h"
#include "masters/OfficeStore.h"

// Every search box that finds a typed text as a part of a name: a typed % _ or \ means itself,
// and a character that code page 932 gives back as another finds that other (as texts are
// stored), in each of them. Record n of each table (customer n, deal n, office 10 + n) holds
// name n.

using namespace csfix;

namespace {

// The seventh name fills the shortest column searched (TELNO, 20 characters); the last two hold
// the Windows forms that the JIS ones are stored as.
const QStringList kNames{"10%引き商会", "10X引き商会", "A_B商事", "AXB商事", "C\\D工業", "CD工業", "全長二十文字の名前全長二十文字の名前全長",
                         "10～20物産", "－∥―￠￡￢工房"};

// The numbers a search lists, in the order it lists them.
QList<int> listed(Db& db, const QString& sql, const QVariantList& params, int offset = 0) {
  QList<int> numbers;
  QSqlQuery q = db.exec(sql, params);
  while (q.next()) numbers << q.value(0).toInt() - offset;
  // An error met while fetching ends the rows as quietly as their end: it lists -1, a number
  // no record has, so that the comparison fails with the error printed.
  if (q.lastError().isValid()) qWarning() << q.lastError().text();
  return q.lastError().isValid() ? QList<int>{-1} : numbers;
}

using Search = std::function<QList<int>(TestProgram&, const QString&)>;

const QList<QPair<const char*, Search>>& searches() {
  static const QList<QPair<const char*, Search>> list{
      {"customer list", [](TestProgram& p, const QString& t) {
         CustomerListFilter f;
         f.name = t;
         const ListQuery q = mdlGetSQL_CS(*p.ctx, f);
         return listed(p.ctx->db(), q.sql, q.params);
       }},
      {"customer picker, name", [](TestProgram& p, const QString& t) {
         CustomerPickFilter f;
         f.name = t;
         const ListQuery q = PNX_CustomerPickQuery(*p.ctx, f);
         return listed(p.ctx->db(), q.sql, q.params);
       }},
      {"customer picker, short name", [](TestProgram& p, const QString& t) {
         CustomerPickFilter f;
         f.nameR = t;
         const ListQuery q = PNX_CustomerPickQuery(*p.ctx, f);
         return listed(p.ctx->db(), q.sql, q.params);
       }},
      {"customer picker, phone", [](TestProgram& p, const QString& t) {
         CustomerPickFilter f;
         f.telNo = t;
         const ListQuery q = PNX_CustomerPickQuery(*p.ctx, f);
         return listed(p.ctx->db(), q.sql, q.params);
       }},
      {"deal list, customer", [](TestProgram& p, const QString& t) {
         DealListFilter f;
         f.csName = t;
         const ListQuery q = mdlGetSQL_AK(*p.ctx, f);
         return listed(p.ctx->db(), q.sql, q.params);
       }},
      {"deal picker", [](TestProgram& p, const QString& t) {
         DealPickFilter f;
         f.name = t;
         const ListQuery q = PNX_DealPickQuery(*p.ctx, f);
         return listed(p.ctx->db(), q.sql, q.params);
       }},
      {"office list", [](TestProgram& p, const QString& t) {
         QVariantList params;
         const QString sql = OfficeStore::listSql({t, false}, params);
         return listed(p.ctx->db(), sql, params, 10);
       }},
  };
  return list;
}

}  // namespace

class tst_TypedSearch : public QObject {
  Q_OBJECT
 private slots:
  void typedCharacterMeansItself_data();
  void typedCharacterMeansItself();
};

void tst_TypedSearch::typedCharacterMeansItself_data() {
  QTest::addColumn<int>("search");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QList<int>>("found");
  const struct {
    const char* name;
    QString typed;
    QList<int> found;
  } cases[] = {
      {"a percent sign alone", "%", {1}},
      {"an underscore alone", "_", {3}},
      {"a backslash alone", "\\", {5}},
      {"a name holding a percent sign", "10%引", {1}},
      {"a name holding an underscore", "A_B", {3}},
      {"a name holding a backslash", "C\\D", {5}},
      {"an escaped-looking text", "\\%", {}},
      {"wildcards together", "%_", {}},
      {"a plain part", "商", {1, 2, 3, 4}},
      {"a JIS wave dash finds the Windows one", "0〜2", {8}},
      {"the Windows wave dash itself", "0～2", {8}},
      {"each JIS form finds its Windows one", "−‖—¢£¬", {9}},
      {"a name of the column's full length", kNames[6], {7}},
      {"percent signs over the column's length", QString(50, u'%'), {}},
      {"a text longer than any column holds", QString(5000, u'%'), {}},
  };
  for (int s = 0; s < searches().size(); ++s)
    for (const auto& c : cases)
      QTest::newRow(QByteArray(searches()[s].first) + ": " + c.name) << s << c.typed << c.found;
}

void tst_TypedSearch::typedCharacterMeansItself() {
  QFETCH(int, search);
  QFETCH(QString, typed);
  QFETCH(QList<int>, found);
  TestProgram p;
  Db& db = p.connect();
  for (int n = 1; n <= kNames.size(); ++n) {
    const QString& name = kNames[n - 1];
    customer(db, n, name, kAdmin, 1, 0, name, name);
    deal(db, n, name, kAdmin, n, "202612", {}, 4);
    db.execute("INSERT INTO M_BS (BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG) VALUES (?, ?, 4, 0)", {10 + n, name});
  }
  p.loginAs(kAdmin);
  p.ctx->referMode = 1;
  QCOMPARE(searches()[search].second(p, typed), found);
}

QTEST_GUILESS_MAIN(tst_TypedSearch)
#include "tst_TypedSearch.moc"
