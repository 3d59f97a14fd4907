/*
 * Builds a freshly initialised database into a synthetic data set described by a SeedPlan. It
 * seeds in stages: organisation, holidays, customers, postal codes, deals with their estimates,
 * documents and lines, monthly progress, and schedule entries, finishing with fresh index
 * statistics. All randomness comes from three mt19937 streams seeded from `plan.seed`, +1 and +2,
 * so the same plan yields the same rows. Adding draws to one stream leaves the rows fed by the
 * others unchanged. BulkInsert writes every table through one prepared statement with periodic
 * commits. `staffDeals`, filled while deals are inserted, and the holiday set feed the schedule
 * entries, and each stage reports counts and elapsed milliseconds through `progress`.
 */
#include "Seeder.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <random>
#include <utility>
#include <vector>

#include "db/DatabaseSetup.h"
#include "platform/db/Db.h"
#include "platform/ini/PasswordHash.h"
#include "progress/ProgressCalc.h"

namespace {

// Rows go in through one prepared statement per transaction (the driver has no batch
// insert); a commit every few tens of thousands keeps the transaction small.
class BulkInsert {
 public:
  // The transaction and the prepared query are created on the first `add` after each commit, so an
  // inserter that receives no row opens no transaction.
  BulkInsert(Db& db, QString sql, int perCommit = 40000) : m_db(db), m_sql(std::move(sql)), m_perCommit(perCommit) {}
  // Rows added since the last commit are committed when the inserter goes out of scope.
  ~BulkInsert() { finish(); }
  void add(const QVariantList& values) {
    if (!m_tx) {
      m_tx = std::make_unique<Transaction>(m_db);
      m_q = std::make_unique<QSqlQuery>(m_db.handle());
      // A statement that fails to prepare throws DbError with the database message and the SQL.
      if (!m_q->prepare(m_sql)) throw DbError(m_q->lastError().databaseText(), m_sql);
    }
    for (int i = 0; i < values.size(); ++i) m_q->bindValue(i, values[i]);
    if (!m_q->exec()) throw DbError(m_q->lastError().databaseText(), m_sql);
    // `m_count` counts every row added. With the default of 40000, rows 40000 and 80000 trigger a
    // commit, and the next `add` opens a new transaction.
    if (++m_count % m_perCommit == 0) finish();
  }
  void finish() {
    if (!m_tx) return;
    // The query is dropped before the commit and prepared again with the next transaction.
    m_q.reset();
    m_tx->commit();
    m_tx.reset();
  }
  qint64 count() const { return m_count; }

 private:
  Db& m_db;
  QString m_sql;
  int m_perCommit;
  std::unique_ptr<Transaction> m_tx;
  std::unique_ptr<QSqlQuery> m_q;
  qint64 m_count = 0;
};

// The name parts are picked by the row number modulo the list size, so the names repeat in fixed
// cycles.
const char* const kFamily[] = {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "加藤",
                               "吉田", "山田", "佐々木", "山口", "松本", "井上", "木村", "林", "斎藤", "清水"};
const char* const kGiven[] = {"太郎", "花子", "一郎", "美咲", "健太", "陽子", "翔", "由美", "大輔", "恵"};
const char* const kCompany[] = {"商事", "工業", "製作所", "電機", "建設", "物産", "産業", "システム", "食品", "運輸"};
const char* const kPlace[] = {"東京", "大阪", "名古屋", "横浜", "札幌", "福岡", "仙台", "広島", "京都", "神戸"};
const char* const kNotes[] = {
    "新製品の提案を行った。次回見積提出予定。",
    "定例打合せ。先方の要望を確認し、社内で検討する。",
    "納品立会い。動作確認済み。",
    "見積書を提出。価格について再検討の依頼あり。",
    "社内会議にて今月の進捗を報告した。",
    "",
};

QString u(const char* s) {
  return QString::fromUtf8(s);
}

}  // namespace

SeedCounts seedDatabase(const DbConfig& config, const SeedPlan& plan,
                        const std::function<void(const QString&)>& progress) {
  SeedCounts counts;
  std::mt19937 rng(plan.seed);
  // `pick(lo, hi)` is inclusive at both ends.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // The progress figures draw from a stream of their own, so the older rows stay as they were.
  std::mt19937 rng2(plan.seed + 1);
  auto pick2 = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng2); };

  DefaultRows::FirstAdmin admin;
  admin.userId = QStringLiteral("ADMIN");
  admin.password = QStringLiteral("pass");
  // The database is recreated with the first admin, which becomes staff member 1.
  DatabaseSetup::initDatabase(config, admin);
  Db db(config);
  db.open();
  QElapsedTimer t;
  t.start();

  {
    Transaction tx(db);
    // Numbering starts at 2 for offices, departments and staff, so number 1 of each is not
    // inserted here.
    for (int bs = 2; bs <= plan.offices; ++bs)
      db.execute("INSERT INTO M_BS (BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG) VALUES (?, ?, 4, 0)",
                 {bs, u(kPlace[bs % 10]) + u("支店")});
    // Department `bm` goes to office 1 + (bm − 1) % offices: with 5 offices, department 2 goes to
    // office 2 and department 6 to office 1.
    for (int bm = 2; bm <= plan.departments; ++bm)
      db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (?, ?, ?, 0)",
                 {bm, 1 + (bm - 1) % plan.offices, QStringLiteral("営業%1課").arg(bm)});
    // Department 1 holds 20 staff (the admin is staff 1); the others are spread evenly.
    const QString hash = PasswordHash::hash(QStringLiteral("pass"), 1000);
    for (int tn = 2; tn <= plan.staff; ++tn) {
      // Staff 21 and above cycle over departments 2 to `departments`. With 10 departments, staff
      // 21 goes to department 2, 29 to 10 and 30 to 2 again. This needs at least two departments
      // once staff exceed 20.
      const int bm = tn <= 20 ? 1 : 2 + (tn - 21) % (plan.departments - 1);
      db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) VALUES (?, ?, ?, ?, ?, 0, 0)",
                 {tn, u(kFamily[tn % 20]) + u(" ") + u(kGiven[tn % 10]) + QString::number(tn), bm,
                  QStringLiteral("U%1").arg(tn, 3, 10, QChar(u'0')), hash});
    }
    tx.commit();
  }
  progress(QStringLiteral("organisation: %1 staff (%2 ms)").arg(plan.staff).arg(t.elapsed()));

  // Holidays: the fixed-date national holidays of every year, ten years at least.
  const int firstYear = plan.lastYear - plan.years + 1;
  // Holidays run from at least nine years before `lastYear` through the year after it. With
  // `lastYear` 2026 and 3 years, that is 2017 to 2027: 11 years × 12 dates = 132 rows.
  const int firstHolidayYear = std::min(firstYear, plan.lastYear - 9);
  QSet<QString> holidays;
  {
    const struct { int m, d; const char* name; } fixed[] = {
        {1, 1, "元日"}, {2, 11, "建国記念の日"}, {2, 23, "天皇誕生日"}, {4, 29, "昭和の日"},
        {5, 3, "憲法記念日"}, {5, 4, "みどりの日"}, {5, 5, "こどもの日"}, {8, 11, "山の日"},
        {11, 3, "文化の日"}, {11, 23, "勤労感謝の日"}, {12, 30, "年末休暇"}, {12, 31, "年末休暇"}};
    BulkInsert ins(db, "INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (?, ?, ?)");
    int no = 0;
    for (int y = firstHolidayYear; y <= plan.lastYear + 1; ++y)
      for (const auto& h : fixed) {
        const QString ymd = QDate(y, h.m, h.d).toString(QStringLiteral("yyyyMMdd"));
        // The set decides workdays for the schedule entries further down.
        holidays.insert(ymd);
        ins.add({++no, ymd, u(h.name)});
      }
    ins.finish();
    counts.holidays = no;
  }

  {
    BulkInsert ins(db, "INSERT INTO M_CS (CSNO, CSTKCD, CSTKCDSUB, CSNAME, CSNAMER, TNNO, POSTNO, ADDRESS1, TELNO, RANK, "
                       "DEL_FLG) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 0)");
    for (int cs = 1; cs <= plan.customers; ++cs) {
      const QString name = QStringLiteral("株式会社%1%2%3").arg(u(kFamily[cs % 20]), u(kCompany[(cs / 20) % 10])).arg(cs);
      // CSNAMER takes characters 4 to 13 of the name. The customer's staff member, postal and
      // phone digits and rank 0–4 are drawn from `rng`.
      ins.add({cs, cs % 100000, name, name.mid(4, 10), pick(1, plan.staff),
               QStringLiteral("%1-%2").arg(pick(100, 999)).arg(pick(1000, 9999)),
               u(kPlace[cs % 10]) + QStringLiteral("市中央%1-%2").arg(cs % 9 + 1).arg(cs % 30 + 1),
               QStringLiteral("03-%1-%2").arg(pick(1000, 9999)).arg(pick(1000, 9999)), pick(0, 4)});
    }
    ins.finish();
    counts.customers = plan.customers;
  }
  progress(QStringLiteral("customers: %1 (%2 ms)").arg(plan.customers).arg(t.elapsed()));

  // Each staff member's deals with their customers: the visits on a deal take one of these.
  std::vector<std::vector<std::pair<int, int>>> staffDeals(size_t(plan.staff) + 1);
  {
    // A postal-code directory of the size of the national file: every three-digit area holds
    // its codes, most of them with the five-digit column blank-padded as the file has it.
    BulkInsert ins(db, "INSERT INTO M_KENALL (KCODE, POSTNO5, POSTNO7, KENNAMEKANA, CITYNAMEKANA, TOWNNAMEKANA, "
                       "KENNAME, CITYNAME, TOWNNAME, FLG1, FLG2, FLG3, FLG4, FLG5, FLG6) "
                       "VALUES (?, ?, ?, '', '', '', ?, ?, ?, '0', '0', '0', '0', '0', '0')");
    int no = 0;
    // Codes are spread over the 900 areas 100 to 999. `perArea` is `postalCodes / 900 + 1`, so the
    // total is reached before the areas run out. For 120000 that is 134 codes per area, ending
    // partway through the 896th area.
    for (int area = 100; area <= 999 && no < plan.postalCodes; ++area) {
      const int perArea = plan.postalCodes / 900 + 1;
      for (int k = 1; k <= perArea && no < plan.postalCodes; ++k) {
        ++no;
        const QString p7 = QStringLiteral("%1%2").arg(area).arg(k, 4, 10, QLatin1Char('0'));
        // Every tenth code fills POSTNO5 with its first five digits. The others hold the area
        // followed by two spaces.
        const QString p5 = k % 10 == 0 ? p7.left(5) : QString::number(area) + QStringLiteral("  ");
        // KCODE is area × 1000 + k, which is unique while `perArea` stays below 1000.
        ins.add({area * 1000 + k, p5, p7, u(kPlace[area % 10]) + u("県"),
                 u(kPlace[(area / 10) % 10]) + u("市") + u(kFamily[area % 20]) + u("区"),
                 u(kFamily[k % 20]) + u("町") + QString::number(k % 9 + 1) + u("丁目")});
      }
    }
    ins.finish();
  }
  progress(QStringLiteral("postal codes: %1 (%2 ms)").arg(plan.postalCodes).arg(t.elapsed()));

  {
    struct Estimate { int akno; QString ymd; int amount; int tnno; int csno; };
    std::vector<Estimate> estimates;
    BulkInsert deal(db, "INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, JCYM, URYM, AKESSEQ, KAKUDO, LVYMD, DLYMD, DEL_FLG) "
                        "VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?, ?, 0)");
    for (int ak = 1; ak <= plan.deals; ++ak) {
      // A deal's date is uniform over `years × 365` days from 1 January of `firstYear`.
      const QDate d = QDate(firstYear, 1, 1).addDays(pick(0, plan.years * 365 - 1));
      const int tn = pick(1, plan.staff);
      const int cs = pick(1, plan.customers);
      staffDeals[size_t(tn)].push_back({ak, cs});
      const int kakudo = QList<int>{1, 2, 3, 4, 5, 255}[pick(0, 5)];
      // Delivery in the sales month on most deals, '0' or none on some; likelihood 0 on a few.
      const QDate sales = d.addMonths(1);
      const int dl = pick2(1, 24);
      // Draw 1 of 24 stores '0' and draw 2 stores NULL. The other 22 pick a day of the sales
      // month, the month after the deal.
      const QVariant dlymd = dl == 1 ? QVariant(QStringLiteral("0"))
                           : dl == 2 ? QVariant(QMetaType::fromType<QString>())
                                     : QVariant(QDate(sales.year(), sales.month(), pick2(1, sales.daysInMonth()))
                                                    .toString(QStringLiteral("yyyyMMdd")));
      pick(1, plan.customers);  // keeps the stream of the rows below as it was
      deal.add({ak, QStringLiteral("%1 導入案件 %2").arg(u(kCompany[ak % 10])).arg(ak), tn, cs,
                d.toString(QStringLiteral("yyyyMM")), sales.toString(QStringLiteral("yyyyMM")),
                pick2(1, 40) == 1 ? 0 : kakudo, d.toString(QStringLiteral("yyyyMMdd")), dlymd});
      // The amount is 10,000 to 5,000,000 in steps of 1000. It becomes the first estimate row of
      // the deal.
      estimates.push_back({ak, d.toString(QStringLiteral("yyyyMMdd")), pick(10, 5000) * 1000, tn, cs});
    }
    deal.finish();

    // Estimates draw from a stream of their own. Each deal has 1-5 rows (the first the applied
    // one), most rows a document with 5-20 lines; the document's terms come from a few values
    // per customer, its units mostly from a handful of common ones.
    std::mt19937 rng3(plan.seed + 2);
    auto pick3 = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng3); };
    struct Document { int akesno; int akno; int csno; int lines; };
    std::vector<Document> documents;
    {
      BulkInsert est(db, "INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO, AKESNO) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)");
      int akesno = 0;
      for (const Estimate& e : estimates) {
        const int rowsOfDeal = pick3(1, 5);
        for (int seq = 1; seq <= rowsOfDeal; ++seq) {
          const int amount = seq == 1 ? e.amount : pick3(10, 5000) * 1000;
          // AKESNO is a typed null unless the draw exceeds 1. That happens for 8 rows in 9, and
          // those get consecutive numbers across all deals plus a document with 5 to 20 lines.
          QVariant no(QMetaType::fromType<int>());
          if (pick3(1, 9) > 1) {
            no = ++akesno;
            documents.push_back({akesno, e.akno, e.csno, pick3(5, 20)});
          }
          // ARARI is a quarter of URIAGE, in integer division.
          est.add({e.akno, seq, e.ymd, amount, amount / 4, e.tnno, no});
        }
      }
      est.finish();
      counts.estimates = est.count();
    }
    static const char* const kContact[] = {"ご担当者様", "購買部 ご担当者様", "総務部長", "情報システム課長"};
    static const char* const kDelivery[] = {"貴社指定場所", "本社", "第二工場", "物流センター"};
    static const char* const kPayment[] = {"月末締め翌月末払い", "現金", "手形 90日", "従来通り"};
    static const char* const kValidity[] = {"発行後1ヶ月", "発行後3ヶ月", "2027年3月末"};
    {
      BulkInsert head(db, "INSERT INTO T_AKES_D (AKESNO, AKNO, CSNO, CSNAME, CSTNNAME, DELI_PLACE, DELI_DATE, PAYMENT, "
                          "LIMITDATE, PRINTYMD, ESNO, TAX, LEASE, LEASE_RATE, LEASE_CP, CTLEASE_RATE, NOTES) "
                          "VALUES (?, ?, ?, ?, ?, ?, '別途ご相談', ?, ?, NULL, ?, ?, 1, NULL, NULL, NULL, NULL)");
      for (const Document& d : documents) {
        // `c` is `csno` or `csno + 1`, so one customer's documents use at most two combinations of
        // contact, delivery, payment and validity.
        const int c = d.csno + pick3(0, 1);
        head.add({d.akesno, d.akno, d.csno, QStringLiteral("顧客%1").arg(d.csno), u(kContact[c % 4]),
                  u(kDelivery[(c / 2) % 4]), u(kPayment[(c / 3) % 4]), u(kValidity[c % 3]),
                  QStringLiteral("E-%1").arg(d.akesno, 6, 10, QLatin1Char('0')), pick3(0, 1)});
      }
      head.finish();
      counts.documents = head.count();
    }
    {
      static const char* const kUnits[] = {"個", "台", "式", "本", "枚", "箱", "人月", "時間", "月", "年",
                                           "セット", "ケース", "m", "kg", "L", "巻", "冊", "組", "足", "脚",
                                           "着", "回", "件", "日", "ライセンス", "ロット", "缶", "袋", "対", "基"};
      BulkInsert line(db, "INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, "
                          "SD_PRICE, COST, FIELDS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '0~0~0')",
                      50000);
      std::uniform_real_distribution<double> skew(0.0, 1.0);
      for (const Document& d : documents)
        for (int i = 1; i <= d.lines; ++i) {
          const double r = skew(rng3);
          // `r⁴` pulls toward 0: about half of all lines get unit 0 or 1, since `r⁴ < 2/30` when
          // `r` is below about 0.51.
          const int unit = int(30 * r * r * r * r);  // most lines take the first few units
          const int quantity = pick3(1, 20);
          const int price = pick3(1, 2000) * 100;
          line.add({d.akesno, d.akno, i, d.csno, QStringLiteral("%1 品目%2").arg(u(kCompany[i % 10])).arg(pick3(1, 500)),
                    quantity, u(kUnits[std::min(unit, 29)]), price, qint64(price) * quantity, price + price / 5,
                    price * 3 / 4});
        }
      line.finish();
      counts.documentLines = line.count();
    }
    // A planned next visit on some deals.
    {
      // The same inserter runs UPDATEs. One deal in ten gets a next visit 7 to 60 days after its
      // date.
      BulkInsert next(db, "UPDATE M_AK SET NVYMD = ? WHERE AKNO = ?");
      for (const Estimate& e : estimates)
        if (pick3(1, 10) == 1)
          next.add({QDate::fromString(e.ymd, QStringLiteral("yyyyMMdd")).addDays(pick3(7, 60)).toString(QStringLiteral("yyyyMMdd")),
                    e.akno});
      next.finish();
    }
    counts.deals = plan.deals;
  }
  progress(QStringLiteral("deals: %1, estimates %2, documents %3, document lines %4 (%5 ms)")
               .arg(plan.deals)
               .arg(counts.estimates)
               .arg(counts.documents)
               .arg(counts.documentLines)
               .arg(t.elapsed()));

  // Monthly targets of every staff member and month; dated actuals at each checkpoint of the
  // month, the month's actual columns their sums (thousand yen).
  {
    QList<QVariantList> months;
    // Dated actuals are written for each checkpoint day that `PNX_AZProgress_SetFriday` gives for
    // the month. The monthly rows carry their sums and are kept in `months`, so T_PROGRESS is
    // written only after every dated row.
    BulkInsert dated(db, "INSERT INTO T_PROGRESS_J (TNNO, YMD, JISSEKI_U, JISSEKI_A) VALUES (?, ?, ?, ?)", 50000);
    for (int tn = 1; tn <= plan.staff; ++tn)
      for (QDate m(firstYear, 1, 1); m.year() <= plan.lastYear; m = m.addMonths(1)) {
        qint64 sumU = 0, sumA = 0;
        for (const QDate& cp : PNX_AZProgress_SetFriday(m)) {
          // The sales figure is 0 to 1200 in steps of 10, and the margin is a quarter of it: 1190
          // gives 297.
          const int ju = pick2(0, 120) * 10, ja = ju / 4;
          sumU += ju;
          sumA += ja;
          dated.add({tn, cp.toString(QStringLiteral("yyyyMMdd")), ju, ja});
        }
        // Targets run from 400 to 3000 in steps of 10, with a margin target of a quarter.
        const int target = pick2(40, 300) * 10;
        months.append({tn, m.toString(QStringLiteral("yyyyMM")), target, target / 4, sumU, sumA});
      }
    dated.finish();
    BulkInsert month(db, "INSERT INTO T_PROGRESS (TNNO, YM, M_URIAGE, M_ARARI, J_URIAGE, J_ARARI) VALUES (?, ?, ?, ?, ?, ?)");
    for (const QVariantList& row : months) month.add(row);
    month.finish();
    // `progressRows` counts the dated rows only, not the monthly ones.
    counts.progressRows = dated.count();
  }
  progress(QStringLiteral("progress: %1 dated actuals (%2 ms)").arg(counts.progressRows).arg(t.elapsed()));

  // Purposes of the default rows: (category, DVNO of the planned row) per purpose.
  QList<QPair<int, int>> purposes;
  {
    // Each purpose of STATUS 1 gives its category and the DVNO of its planned row. An entry stores
    // `pur.second + status − 1`, so status 1, 2, 3 on planned DVNO 4 gives 4, 5, 6.
    QSqlQuery q = db.exec("SELECT DVCTNO, DVNO FROM M_DV WHERE STATUS=1 ORDER BY DVNO");
    while (q.next()) purposes.append({q.value(0).toInt(), q.value(1).toInt()});
  }
  // Entries after 14 December of `lastYear` become plans.
  const QDate today(plan.lastYear, 12, 14);
  {
    BulkInsert ins(db,
                   "INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DRMOVETIME_B, DRMOVETIME_A, CSNO, "
                   "DVCTNO, DVNO, AKNO, CSTNNAME1, CONTENTS, NOTES) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   50000);
    const QDate first(firstYear, 1, 1), last(plan.lastYear, 12, 31);
    for (int tn = 1; tn <= plan.staff; ++tn) {
      for (QDate d = first; d <= last; d = d.addDays(1)) {
        const QString ymd = d.toString(QStringLiteral("yyyyMMdd"));
        const bool workday = d.dayOfWeek() <= 5 && !holidays.contains(ymd);
        // A non-workday is kept only when the draw is 0, 1 time in 21.
        if (!workday && pick(0, 20) != 0) continue;  // now and then a Saturday or holiday at work
        // A workday gets `minPerDay` to `maxPerDay` entries, and a kept non-workday gets 1 to 3.
        const int n = workday ? pick(plan.minPerDay, plan.maxPerDay) : pick(1, 3);
        const auto& deals = staffDeals[size_t(tn)];
        int seq = 1;
        // Now and then a planned visit booked on the sales plan for a day ahead: no times, no
        // category or purpose, one of the staff member's deals; without a time it is the
        // day's first entry.
        if (d > today && workday && !deals.empty() && pick(0, 4) == 0) {
          const auto& [akno, csno] = deals[size_t(pick(0, int(deals.size()) - 1))];
          ins.add({tn, ymd, seq++, QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QString>()),
                   QVariant(QMetaType::fromType<int>()), QVariant(QMetaType::fromType<int>()), csno, 0, 0, akno,
                   QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QString>()),
                   u("【営業予定】") + admin.name});
        }
        // Entries follow each other from 08:30, each 30 to 90 minutes long, with gaps of 0 to 20
        // minutes. From 08:30 a 60-minute entry ends at 09:30, and a 10-minute gap starts the next
        // at 09:40. Starts are capped at 22:50 and ends at 23:50, so a long day piles its last
        // entries at the caps.
        int minute = 8 * 60 + 30;
        for (int i = 1; i <= n; ++i) {
          const int length = pick(3, 9) * 10;
          const int start = std::min(minute, 23 * 60 - 10);
          const int end = std::min(start + length, 23 * 60 + 50);
          minute = end + pick(0, 2) * 10;
          const auto& pur = purposes[pick(0, purposes.size() - 1)];
          // Entries after "today" are plans; before, mostly done, now and then cancelled.
          const int status = d > today ? 1 : (pick(0, 30) == 0 ? 3 : 2);
          // Only category 1 counts as a visit. Visits alone get travel times, a customer and a
          // contact name. One visit in four uses a deal when the staff member has any.
          const bool visit = pur.first == 1;
          const int moveB = visit ? pick(0, 6) * 10 : 0;
          const int moveA = visit ? pick(0, 6) * 10 : 0;
          QVariant csno(QMetaType::fromType<int>()), akno(QMetaType::fromType<int>());
          if (visit) {
            // A visit on a deal goes to one of the staff member's deals and its customer.
            if (!deals.empty() && pick(0, 3) == 0) {
              const auto& [ak, cs] = deals[size_t(pick(0, int(deals.size()) - 1))];
              akno = ak;
              csno = cs;
            } else {
              csno = pick(1, plan.customers);
            }
          }
          ins.add({tn, ymd, seq++, QStringLiteral("%1%2").arg(start / 60, 2, 10, QChar(u'0')).arg(start % 60, 2, 10, QChar(u'0')),
                   QStringLiteral("%1%2").arg(end / 60, 2, 10, QChar(u'0')).arg(end % 60, 2, 10, QChar(u'0')),
                   moveB, moveA, csno, pur.first, pur.second + status - 1, akno,
                   visit ? QVariant(u(kFamily[pick(0, 19)]) + u("様")) : QVariant(QMetaType::fromType<QString>()),
                   QVariant(QMetaType::fromType<QString>()), u(kNotes[pick(0, 5)])});
        }
      }
      if (tn % 10 == 0)
        progress(QStringLiteral("entries: %1 staff, %2 rows (%3 ms)").arg(tn).arg(ins.count()).arg(t.elapsed()));
    }
    ins.finish();
    counts.entries = ins.count();
  }
  // Fresh index statistics, as a database in use would have.
  QSqlQuery idx = db.exec("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG,0)=0");
  QStringList names;
  while (idx.next()) names << idx.value(0).toString();
  for (const QString& n : names) db.exec(QStringLiteral("SET STATISTICS INDEX %1").arg(n));
  progress(QStringLiteral("done (%1 ms)").arg(t.elapsed()));
  return counts;
}
