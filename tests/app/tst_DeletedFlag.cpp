// One reading of the deleted flag on every road that reads it: a record is deleted when its
// DEL_FLG is 1 and live otherwise, also at a value the program never writes (2, 9 from another
// tool). Each reader (a list with and without 削除ﾃﾞｰﾀを含む, a combo or picker, the choice
// check of a save, a delete, a booking, a report, the CSV mark) is run on a record of each kind
// at each flag: it sees a live record where the editors show one, and only flag 1 as deleted.

#include <QComboBox>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <functional>

#include "TestProgram.h"
#include "analysis/PatternStore.h"
#include "analysis/PlanBuilder.h"
#include "core/ChoiceAsRead.h"
#include "core/Lookups.h"
#include "core/WorkProgress.h"
#include "csv_exchange/MasterCsv.h"
#include "customers_deals/CustomerListQuery.h"
#include "customers_deals/CustomerStore.h"
#include "customers_deals/DealList.h"
#include "customers_deals/DealStore.h"
#include "customers_deals/PickSearch.h"
#include "masters/CategoryStore.h"
#include "masters/DepartmentStore.h"
#include "masters/OfficeStore.h"
#include "masters/PurposeStore.h"
#include "masters/StaffStore.h"
#include "masters/TemplateStore.h"
#include "platform/db/Db.h"
#include "platform/text/Cp932.h"
#include "schedule/DaySlots.h"
#include "shell/ComboFill.h"

namespace {

// The default rows hold office 1, department 1 営業部 with the administrator (staff 1),
// category 2 社内 with the purpose 会議 (rows 10, 11, 12) and the common pattern.
constexpr int kAdmin = 1;
// Staff number 2, 営業 太郎. The seed writes this number on customer 1, deal 1 and the one entry. The
// staff, booking, day view and plan readers look for it.
constexpr int kTaro = 2;
// Day of the seeded entry, in yyyyMMdd form. The day view and the plan build the same day,
// 2026-12-10, as a QDate.
const QString kEntryDay = QStringLiteral("20261210");

// Adds the rows the readers look at, each master row with DEL_FLG 0. A case then overwrites the
// flag of one reader's rows only, so every other record stays live and only the flagged one can
// change what the reader sees.
void seed(Db& db) {
  // Office 2 has only department 2 below it, so flagging the office shows whether a deleted office
  // also hides its departments.
  db.execute("INSERT INTO M_BS (BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG) VALUES (2, '大阪営業所', 4, 0)");
  // Department 2 lies under office 2, while staff 2 below works in department 1. Flagging
  // department 2 therefore leaves every staff reader unchanged.
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (2, 2, '大阪営業部', 0)");
  db.execute(
      "INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) "
      "VALUES (2, '営業 太郎', 1, 'TARO', NULL, 0, 0)");
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, TNNO, DEL_FLG) VALUES (1, '株式会社エービーシー', 2, 0)");
  // Deal 1 belongs to customer 1, and both carry staff 2's number. Flagging any one of the three
  // can therefore block the same booking.
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (1, '基幹更改', 2, 1, 0)");
  // The name 報告 is the one the template readers pass as read.
  db.execute("INSERT INTO M_FT (FTNO, FTNAME, FORMAT, DEL_FLG) VALUES (1, '報告', '報告内容', 0)");
  // The entry links staff 2, category 2 purpose 11, customer 1 and deal 1 on kEntryDay. This gives
  // the day view and the plan a line to show for staff 2 and deal 1.
  db.execute(
      "INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, CSNO, DVCTNO, DVNO, AKNO) "
      "VALUES (2, ?, 1, '0900', '1000', 1, 2, 11, 1)",
      {kEntryDay});
}

// Whether a reader that shows live records only, or every record, sees the record.
enum class Shows { LiveOnly, Every };

// A reader of one kind of record: the row whose flag the case sets, and whether the reader
// sees the record as live (lists it, offers it, accepts it, deletes it, books for it).
struct Reader {
  // Table whose DEL_FLG the case overwrites before the reader runs.
  const char* table;
  // Condition picking the record's rows in that table. It is spliced into the UPDATE as text, so
  // it must be a complete SQL condition.
  const char* where;
  // A LiveOnly reader must see the record exactly when its flag is not 1. An Every reader must see
  // it at every flag.
  Shows shows;
  // Runs the reader on the logged-in program and returns whether it saw the record.
  std::function<bool(RunContext&)> seesLive;
};

// Runs the query with its bound parameters and returns true at the first row whose column reads as
// key. An empty result gives false. The customer and deal lists and pickers call it with column 0
// and key 1.
bool anyOf(Db& db, const QString& sql, const QVariantList& params, int column, int key) {
  QSqlQuery q = db.exec(sql, params);
  while (q.next())
    if (q.value(column).toInt() == key) return true;
  return false;
}

// findData gives -1 for an absent key. A key found only at index 0 also counts as not offered
// here, so the record must stand at index 1 or later.
bool offers(QComboBox& box, int key) { return box.findData(key) > 0; }

// A save's finding again of a choice its screen read live.
bool accepted(RunContext& ctx, const ChoiceAsRead& choice) {
  // Passes one choice through the routine a save runs; the choice carries the key and the name its
  // screen read. Only ChoiceChangedRefusal turns into false, and any other exception leaves this
  // function.
  try {
    PNX_ConfirmChoices(ctx.db(), {choice});
    return true;
  } catch (const ChoiceChangedRefusal&) {
    return false;
  }
}

// A delete as its screen runs it on the record it read: refused, or the flag is 1 after it.
bool deletes(RunContext& ctx, const char* table, const char* where, const std::function<void()>& remove) {
  // remove runs the store's delete with the state read before it. A StoreRefusal means the delete
  // did not go ahead, which the case expects only for a record already at flag 1.
  try {
    remove();
  } catch (const StoreRefusal&) {
    return false;
  }
  // Reads the flag back: a delete that went through must leave exactly 1. For example, at flag 9
  // remove succeeds, DEL_FLG becomes 1 and the result is true; if the flag stayed 9 the result
  // would be false.
  return ctx.db()
             .scalar(QStringLiteral("SELECT DEL_FLG FROM %1 WHERE %2").arg(QLatin1String(table), QLatin1String(where)))
             .toInt() == 1;
}

// The deal editor's booking of its next visit, for the deal, its customer and staff member as
// the editor read them (live).
bool books(RunContext& ctx) {
  // The staff, customer and deal cases share this one booking, and each case flags only one of the
  // three. A refusal therefore comes from that record.
  NextVisit visit;
  visit.tnno = kTaro;
  visit.tnName = QStringLiteral("営業 太郎");
  visit.drymd = QStringLiteral("20261215");
  visit.csno = 1;
  visit.csName = QStringLiteral("株式会社エービーシー");
  visit.akno = 1;
  try {
    // The booking's own result counts, and a StoreRefusal reads as not booked.
    return PNX_BookNextVisit(ctx, visit);
  } catch (const StoreRefusal&) {
    return false;
  }
}

// The plan of the entry's week shows the deal's line of the staff member.
bool planned(RunContext& ctx) {
  PlanFilter f;
  f.date = QDate(2026, 12, 10);
  // The period is built from the entry's own date, so it takes in kEntryDay; the screen's mark
  // rule is used.
  PlanBuilder plan(PlanPeriod::of(f.date), PlanMarkRule::Screen);
  plan.read(ctx.db(), mdlGetSQL_AZPlan(f));
  // A line counts only when both deal 1 and staff 2 match. This lets one check serve the staff
  // case and the deal case alike.
  for (const PlanRow& row : plan.rows())
    if (row.key.akno == 1 && row.key.tnno == kTaro) return true;
  return false;
}

// The master CSV file of the kind: the record's line (the one starting with `line`) carries no
// deleted mark.
bool exportedLive(RunContext& ctx, CSVTableKind kind, const QString& line) {
  // The file is written into the program directory, which is also handed to the export as its
  // folder argument.
  const QString folder = ctx.programDir;
  const QString file = folder + QStringLiteral("/flag.csv");
  NoProgress progress;
  // A failed export, a file that will not open, or no line starting with `line` all give false.
  // That is the same answer as a deleted mark.
  if (!PNX_CSVExport(ctx, kind, file, folder, progress)) return false;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // The file is CP932 text with CRLF line ends. Decoding before splitting lets the Japanese
  // prefixes match.
  const QStringList lines = Cp932::decode(f.readAll()).split(QStringLiteral("\r\n"));
  for (const QString& l : lines)
    if (l.startsWith(line)) return !l.contains(QStringLiteral("\"×\""));
  return false;
}

// Built once, on the first call, as a function-local static, so the data function and every test
// row share one table keyed by case name. QHash keeps no order, so the data function sorts the
// names.
const QHash<QString, Reader>& readers() {
  static const QHash<QString, Reader> all{
      // 事業所
      {"office: list",
       {"M_BS", "BSNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          // Looks for office 2 in the list without deleted rows and returns the row's own deleted
          // mark. A flagged row that still appears therefore fails a LiveOnly case too.
          for (const OfficeRow& r : OfficeStore(ctx).list({QString(), false}))
            if (r.bsno == 2) return !r.deleted;
          return false;
        }}},
      {"office: list with deleted",
       {"M_BS", "BSNO = 2", Shows::Every,
        [](RunContext& ctx) {
          // With deleted rows included, the office must appear at every flag, 1 included.
          for (const OfficeRow& r : OfficeStore(ctx).list({QString(), true}))
            if (r.bsno == 2) return true;
          return false;
        }}},
      {"office: combo",
       {"M_BS", "BSNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          QComboBox box;
          PNX_ComboSet_BSName(ctx, &box, false);
          return offers(box, 2);
        }}},
      {"office: choice",
       {"M_BS", "BSNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          // The choice is built as its screen would read it, live. A save must accept it unless
          // the office now stands at flag 1.
          return accepted(ctx, {&kOfficeChoice, {2}, QStringLiteral("大阪営業所"), false});
        }}},
      {"office: delete",
       {"M_BS", "BSNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          // The state is read before the delete, as the screen reads its record, and remove
          // receives it.
          const RecordAsRead asRead = OfficeStore(ctx).asRead(2, QStringLiteral("大阪営業所"));
          return deletes(ctx, "M_BS", "BSNO = 2", [&] { OfficeStore(ctx).remove(2, asRead); });
        }}},
      {"office: its departments listed with deleted",
       {"M_BS", "BSNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          // This lists departments with deleted rows, yet the case is LiveOnly. Department 2,
          // under office 2, must drop out even here when the office is at 1, and must stay listed
          // at 0, 2 and 9.
          for (const DepartmentRow& r : DepartmentStore(ctx).list({0, 0, true}))
            if (r.bmno == 2) return true;
          return false;
        }}},
      {"office: CSV mark",
       {"M_BS", "BSNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) { return exportedLive(ctx, CSVTableKind::BS, QStringLiteral("2,\"大阪営業所\"")); }}},
      // 部門
      {"department: list",
       {"M_BM", "BMNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          for (const DepartmentRow& r : DepartmentStore(ctx).list({0, 0, false}))
            if (r.bmno == 2) return !r.deleted;
          return false;
        }}},
      {"department: list with deleted",
       {"M_BM", "BMNO = 2", Shows::Every,
        [](RunContext& ctx) {
          for (const DepartmentRow& r : DepartmentStore(ctx).list({0, 0, true}))
            if (r.bmno == 2) return true;
          return false;
        }}},
      {"department: combo",
       {"M_BM", "BMNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          QComboBox box;
          PNX_ComboSet_Bumon(ctx, &box, false, 2);
          return offers(box, 2);
        }}},
      {"department: choice",
       {"M_BM", "BMNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          return accepted(ctx, {&kDepartmentChoice, {2}, QStringLiteral("大阪営業部"), false});
        }}},
      {"department: delete",
       {"M_BM", "BMNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          const RecordAsRead asRead = DepartmentStore(ctx).asRead(2, QStringLiteral("大阪営業部"));
          return deletes(ctx, "M_BM", "BMNO = 2", [&] { DepartmentStore(ctx).remove(2, asRead); });
        }}},
      {"department: CSV mark",
       {"M_BM", "BMNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) { return exportedLive(ctx, CSVTableKind::BM, QStringLiteral("2,\"大阪営業所\",2,")); }}},
      // 担当者
      {"staff: list",
       {"M_TN", "TNNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          // Like the office list, this returns the staff row's own deleted mark when staff 2
          // appears.
          for (const StaffRow& r : StaffStore(ctx).list(1, StaffFilter{}))
            if (r.tnno == kTaro) return !r.deleted;
          return false;
        }}},
      {"staff: list with deleted",
       {"M_TN", "TNNO = 2", Shows::Every,
        [](RunContext& ctx) {
          StaffFilter f;
          // Only this switch differs from the filter of the live list above.
          f.withDeleted = true;
          for (const StaffRow& r : StaffStore(ctx).list(1, f))
            if (r.tnno == kTaro) return true;
          return false;
        }}},
      {"staff: combo",
       {"M_TN", "TNNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          QComboBox department, staff;
          // The staff combo is filled from the department combo's current item. Department 1,
          // where staff 2 works, is therefore selected before the staff are filled.
          PNX_ComboSet_Bumon(ctx, &department, false, 1);
          department.setCurrentIndex(department.findData(1));
          PNX_ComboSet_Tanto(ctx, &staff, &department, false);
          return offers(staff, kTaro);
        }}},
      {"staff: deal list's staff",
       {"M_TN", "TNNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          for (const DealListStaff& s : PNX_DealListStaff(ctx, 1, false))
            if (s.tnno == kTaro) return true;
          return false;
        }}},
      {"staff: deleted check",
       {"M_TN", "TNNO = 2", Shows::LiveOnly, [](RunContext& ctx) { return !PNX_TantoDelChk(ctx, kTaro); }}},
      {"staff: choice",
       {"M_TN", "TNNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          return accepted(ctx, {&kStaffChoice, {kTaro}, QStringLiteral("営業 太郎"), false});
        }}},
      {"staff: delete",
       {"M_TN", "TNNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          const RecordAsRead asRead = StaffStore(ctx).asRead(kTaro, QStringLiteral("営業 太郎"));
          return deletes(ctx, "M_TN", "TNNO = 2", [&] { StaffStore(ctx).remove(kTaro, asRead); });
        }}},
      {"staff: booking", {"M_TN", "TNNO = 2", Shows::LiveOnly, books}},
      {"staff: day view",
       {"M_TN", "TNNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          // Staff 2 owns the seeded entry, so the day view of kEntryDay must list staff 2 exactly
          // when that staff row is live.
          for (const DayStaffRow& r : PNX_ReadDaySlots(ctx, QDate(2026, 12, 10), 1, 0))
            if (r.tnno == kTaro) return true;
          return false;
        }}},
      {"staff: plan", {"M_TN", "TNNO = 2", Shows::LiveOnly, planned}},
      {"staff: CSV mark",
       {"M_TN", "TNNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) { return exportedLive(ctx, CSVTableKind::TN, QStringLiteral("2,\"営業 太郎\"")); }}},
      // 分類カテゴリ
      {"category: list",
       {"M_CT", "CTNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          // Returns the category row's own deleted mark, as the other live lists do.
          for (const CategoryRow& r : CategoryStore(ctx).list(false))
            if (r.ctno == 2) return !r.deleted;
          return false;
        }}},
      {"category: list with deleted",
       {"M_CT", "CTNO = 2", Shows::Every,
        [](RunContext& ctx) {
          for (const CategoryRow& r : CategoryStore(ctx).list(true))
            if (r.ctno == 2) return true;
          return false;
        }}},
      {"category: combo",
       {"M_CT", "CTNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          QComboBox box;
          PNX_ComboSet_CTName(ctx, &box, false);
          return offers(box, 2);
        }}},
      {"category: choice",
       {"M_CT", "CTNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          return accepted(ctx, {&kCategoryChoice, {2}, QStringLiteral("社内"), false});
        }}},
      {"category: delete",
       {"M_CT", "CTNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          const RecordAsRead asRead = CategoryStore(ctx).asRead(2, QStringLiteral("社内"));
          return deletes(ctx, "M_CT", "CTNO = 2", [&] { CategoryStore(ctx).remove(2, asRead); });
        }}},
      {"category: its purposes listed with deleted",
       {"M_CT", "CTNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) {
          PurposeFilter f;
          f.withDeleted = true;
          // Purpose 11 under category 2 must vanish even from the list with deleted rows while its
          // category stands at flag 1.
          for (const PurposeListRow& r : PurposeStore(ctx).list(f))
            if (r.dvno == 11) return true;
          return false;
        }}},
      {"category: CSV mark",
       {"M_CT", "CTNO = 2", Shows::LiveOnly,
        [](RunContext& ctx) { return exportedLive(ctx, CSVTableKind::CT, QStringLiteral("2,\"社内\"")); }}},
      // 分類 (its three rows carry one flag)
      {"purpose: list",
       {"M_DV", "DVCTNO = 2 AND DVNO IN (10, 11, 12)", Shows::LiveOnly,
        [](RunContext& ctx) {
          // The case flags rows 10, 11 and 12 together; every purpose reader looks at row 11.
          for (const PurposeListRow& r : PurposeStore(ctx).list(PurposeFilter{}))
            if (r.dvno == 11) return !r.deleted;
          return false;
        }}},
      {"purpose: list with deleted",
       {"M_DV", "DVCTNO = 2 AND DVNO IN (10, 11, 12)", Shows::Every,
        [](RunContext& ctx) {
          PurposeFilter f;
          f.withDeleted = true;
          for (const PurposeListRow& r : PurposeStore(ctx).list(f))
            if (r.dvno == 11) return true;
          return false;
        }}},
      {"purpose: common pattern's grid",
       {"M_DV", "DVCTNO = 2 AND DVNO IN (10, 11, 12)", Shows::LiveOnly,
        [](RunContext& ctx) {
          for (const PurposeRow& r : PatternStore(ctx).loadPurposes(kCommonOwner, 0))
            if (r.dvctno == 2 && r.dvno == 11) return true;
          return false;
        }}},
      {"purpose: template assignment's list",
       {"M_DV", "DVCTNO = 2 AND DVNO IN (10, 11, 12)", Shows::LiveOnly,
        [](RunContext& ctx) {
          for (const PurposeTemplateRow& r : TemplateStore(ctx).purposes())
            if (r.ctno == 2 && r.dvno == 11) return true;
          return false;
        }}},
      {"purpose: choice",
       {"M_DV", "DVCTNO = 2 AND DVNO IN (10, 11, 12)", Shows::LiveOnly,
        [](RunContext& ctx) {
          return accepted(ctx, {&kPurposeChoice, {2, 11}, QStringLiteral("会議"), false});
        }}},
      {"purpose: delete",
       {"M_DV", "DVCTNO = 2 AND DVNO IN (10, 11, 12)", Shows::LiveOnly,
        [](RunContext& ctx) {
          // The delete is handed all three rows. deletes checks only row 11, and the count then
          // needs all three at 1, so at flag 9 a delete that rewrote only some of the rows fails.
          const RecordAsRead asRead = PurposeStore(ctx).asRead(2, {10, 11, 12}, QStringLiteral("会議"));
          return deletes(ctx, "M_DV", "DVCTNO = 2 AND DVNO = 11",
                         [&] {
                           PurposeStore(ctx).remove({10, 11, 12}, 2, asRead);
                         }) &&
                 ctx.db().scalar(QStringLiteral("SELECT COUNT(*) FROM M_DV WHERE DVCTNO = 2 AND DVNO IN (10, 11, 12) "
                                                "AND DEL_FLG = 1"))
                         .toInt() == 3;
        }}},
      {"purpose: CSV mark",
       {"M_DV", "DVCTNO = 2 AND DVNO IN (10, 11, 12)", Shows::LiveOnly,
        [](RunContext& ctx) { return exportedLive(ctx, CSVTableKind::DV, QStringLiteral("2,\"社内\",11,")); }}},
      // 様式
      {"template: list",
       {"M_FT", "FTNO = 1", Shows::LiveOnly,
        [](RunContext& ctx) {
          for (const TemplateRow& r : TemplateStore(ctx).list(false))
            if (r.ftno == 1) return !r.deleted;
          return false;
        }}},
      {"template: list with deleted",
       {"M_FT", "FTNO = 1", Shows::Every,
        [](RunContext& ctx) {
          for (const TemplateRow& r : TemplateStore(ctx).list(true))
            if (r.ftno == 1) return true;
          return false;
        }}},
      {"template: assignment's choices",
       {"M_FT", "FTNO = 1", Shows::LiveOnly,
        [](RunContext& ctx) {
          // Template 1 must be among the offered templates at flags 0, 2 and 9, and absent only at
          // 1.
          for (const TemplateRow& r : TemplateStore(ctx).liveTemplates())
            if (r.ftno == 1) return true;
          return false;
        }}},
      {"template: assignment's save",
       {"M_FT", "FTNO = 1", Shows::LiveOnly,
        [](RunContext& ctx) {
          // The assignment state is read first, then a save assigns template 1 to purpose 2/11.
          // Only a StoreRefusal counts as not accepted, and the case expects one just at flag 1.
          const RecordAsRead asRead = TemplateStore(ctx).assignmentsAsRead();
          try {
            TemplateStore(ctx).saveAssignments({{2, 11, 1, QStringLiteral("会議"), QStringLiteral("報告")}}, asRead);
          } catch (const StoreRefusal&) {
            return false;
          }
          return true;
        }}},
      {"template: delete",
       {"M_FT", "FTNO = 1", Shows::LiveOnly,
        [](RunContext& ctx) {
          const RecordAsRead asRead = TemplateStore(ctx).asRead(1, QStringLiteral("報告"));
          return deletes(ctx, "M_FT", "FTNO = 1", [&] { TemplateStore(ctx).remove(1, asRead); });
        }}},
      // 顧客
      {"customer: list",
       {"M_CS", "CSNO = 1", Shows::LiveOnly,
        [](RunContext& ctx) {
          CustomerListFilter f;
          f.ranks = {1, 2, 3, 4, 0};
          const ListQuery q = mdlGetSQL_CS(ctx, f);
          return anyOf(ctx.db(), q.sql, q.params, 0, 1);
        }}},
      {"customer: list with deleted",
       {"M_CS", "CSNO = 1", Shows::Every,
        [](RunContext& ctx) {
          CustomerListFilter f;
          f.ranks = {1, 2, 3, 4, 0};
          // Both customer lists set the same ranks; only withDeleted tells the two apart.
          f.withDeleted = true;
          const ListQuery q = mdlGetSQL_CS(ctx, f);
          return anyOf(ctx.db(), q.sql, q.params, 0, 1);
        }}},
      {"customer: picker",
       {"M_CS", "CSNO = 1", Shows::LiveOnly,
        [](RunContext& ctx) {
          const ListQuery q = PNX_CustomerPickQuery(ctx, CustomerPickFilter{});
          return anyOf(ctx.db(), q.sql, q.params, 0, 1);
        }}},
      {"customer: choice",
       {"M_CS", "CSNO = 1", Shows::LiveOnly,
        [](RunContext& ctx) {
          return accepted(ctx, {&kCustomerChoice, {1}, QStringLiteral("株式会社エービーシー"), false});
        }}},
      {"customer: delete",
       {"M_CS", "CSNO = 1", Shows::LiveOnly,
        [](RunContext& ctx) {
          // read(1)'s result is dereferenced, so the store must find customer 1 at every flag, 1
          // included. Only the delete that follows may refuse it.
          const RecordAsRead asRead = CustomerStore(ctx.db()).read(1)->asRead;
          return deletes(ctx, "M_CS", "CSNO = 1", [&] { CustomerStore(ctx.db()).markDeleted(1, asRead); });
        }}},
      {"customer: booking", {"M_CS", "CSNO = 1", Shows::LiveOnly, books}},
      {"customer: CSV mark",
       {"M_CS", "CSNO = 1", Shows::LiveOnly,
        [](RunContext& ctx) { return exportedLive(ctx, CSVTableKind::CS, QStringLiteral("1,")); }}},
      // 案件
      {"deal: list",
       {"M_AK", "AKNO = 1", Shows::LiveOnly,
        [](RunContext& ctx) {
          const ListQuery q = mdlGetSQL_AK(ctx, DealListFilter{});
          QSqlQuery rows = ctx.db().exec(q.sql, q.params);
          while (rows.next())
            if (rows.value(0).toInt() == 1) return !DealListRow::read(rows).deleted;
          return false;
        }}},
      {"deal: list with deleted",
       {"M_AK", "AKNO = 1", Shows::Every,
        [](RunContext& ctx) {
          DealListFilter f;
          f.withDeleted = true;
          const ListQuery q = mdlGetSQL_AK(ctx, f);
          return anyOf(ctx.db(), q.sql, q.params, 0, 1);
        }}},
      {"deal: picker",
       {"M_AK", "AKNO = 1", Shows::LiveOnly,
        [](RunContext& ctx) {
          const ListQuery q = PNX_DealPickQuery(ctx, DealPickFilter{});
          return anyOf(ctx.db(), q.sql, q.params, 0, 1);
        }}},
      {"deal: choice",
       {"M_AK", "AKNO = 1", Shows::LiveOnly,
        [](RunContext& ctx) {
          return accepted(ctx, {&kDealChoice, {1}, QStringLiteral("基幹更改"), false});
        }}},
      {"deal: delete",
       {"M_AK", "AKNO = 1", Shows::LiveOnly,
        [](RunContext& ctx) {
          // As with the customer, read(1) must find deal 1 at any flag, since its result is
          // dereferenced before the delete runs.
          const RecordAsRead asRead = DealStore(ctx.db()).read(1)->asRead;
          return deletes(ctx, "M_AK", "AKNO = 1", [&] { DealStore(ctx.db()).markDeleted(1, asRead); });
        }}},
      {"deal: booking", {"M_AK", "AKNO = 1", Shows::LiveOnly, books}},
      {"deal: plan", {"M_AK", "AKNO = 1", Shows::LiveOnly, planned}},
      {"deal: CSV mark",
       {"M_AK", "AKNO = 1", Shows::LiveOnly,
        [](RunContext& ctx) { return exportedLive(ctx, CSVTableKind::AK, QStringLiteral("1,\"基幹更改\"")); }}},
  };
  return all;
}

}  // namespace

// Runs every reader at every flag as separate data rows, each row on a program of its own.
class tst_DeletedFlag : public QObject {
  Q_OBJECT
 private slots:
  void oneReading_data();
  void oneReading();
};

// The names are sorted because QHash keys come in no set order; sorting gives the rows a fixed
// order. Each name gets four rows, flags 0, 1, 2 and 9, named like "office: combo, flag 9".
void tst_DeletedFlag::oneReading_data() {
  QTest::addColumn<QString>("reader");
  QTest::addColumn<int>("flag");
  QStringList names = readers().keys();
  names.sort();
  for (const QString& name : names)
    for (int flag : {0, 1, 2, 9})
      QTest::newRow(qPrintable(name + QStringLiteral(", flag %1").arg(flag))) << name << flag;
}

// A fresh program for each row means one row's delete or booking never reaches another row. The
// steps run in order: seed, set the flag, log in, then compare.
void tst_DeletedFlag::oneReading() {
  QFETCH(QString, reader);
  QFETCH(int, flag);
  // The name comes from this same table's keys, so the lookup always finds its reader.
  const Reader& r = readers()[reader];
  TestProgram p;
  Db& db = p.connect();
  seed(db);
  // The flag is set after the seed and before the login, so every store and query the reader runs
  // sees it. For the purpose cases this one UPDATE sets all three rows.
  db.execute(QStringLiteral("UPDATE %1 SET DEL_FLG = ? WHERE %2").arg(QLatin1String(r.table), QLatin1String(r.where)),
             {flag});
  p.loginAs(kAdmin);
  // The lists and pickers show every staff member's records.
  p.ctx->referMode = 1;
  // Only 1 counts as deleted. For example, flag 2 makes live true, so a LiveOnly reader must see
  // the record; an Every reader is expected to see it whatever the flag.
  const bool live = flag != 1;
  QCOMPARE(r.seesLive(*p.ctx), r.shows == Shows::Every || live);
  // Every refusal went through the reader itself: nothing was shown to the user.
  QVERIFY2(p.presenter.unexpected.isEmpty(), qPrintable(p.presenter.unexpected.join(u'\n')));
}

// QTEST_MAIN gives the test its own main, which creates the application object the QComboBox
// readers need.
QTEST_MAIN(tst_DeletedFlag)
#include "tst_DeletedFlag.moc"
