// The shared write rules on the roads that write besides the editors' saves: a write finds
// again, inside its transaction, every choice its screen read (core/ChoiceAsRead.h); a delete,
// and the saved search's update, compare the record with what the screen read
// (core/RowFingerprint.h); the login's hash upgrade leaves a password changed meanwhile alone.
// One table per rule, one row per place, each on the embedded database and on a server with a
// second connection; a refused write leaves every table it writes as it was.

#include <QSqlQuery>
#include <QTest>
#include <functional>

#include "TestProgram.h"
#include "analysis/PatternStore.h"
#include "analysis/PlanBooking.h"
#include "analysis/PlanBuilder.h"
#include "analysis/SearchConditionStore.h"
#include "core/LoginData.h"
#include "core/RowFingerprint.h"
#include "customers_deals/CustomerStore.h"
#include "customers_deals/DealStore.h"
#include "masters/CategoryStore.h"
#include "masters/DepartmentStore.h"
#include "masters/HolidayStore.h"
#include "masters/OfficeStore.h"
#include "masters/PurposeStore.h"
#include "masters/StaffStore.h"
#include "masters/TemplateStore.h"
#include "platform/db/Db.h"
#include "platform/ini/PasswordHash.h"
#include "progress/ProgressStore.h"
#include "schedule/EntryStore.h"
#include "schedule/clsReportMenu.h"

namespace {

// The default rows hold office 1, department 1 営業部 with the administrator (staff 1),
// categories 1 訪問 and 2 社内, the purposes 商談 1/2/3 (category 1), 会議 10/11/12 and
// 事務 13/14/15 (category 2), and the common default pattern.
constexpr int kAdmin = 1;
constexpr int kTaro = 2;
const QString kEntryDay = QStringLiteral("20261210");

// Adds rows on top of the default ones, and must run before login and before any place reads.
// Office 2 and department 2 exist only so that they can be deleted without touching office 1 and
// department 1, which the administrator belongs to.
void seed(Db& db) {
  // Taro starts with a NULL password. The login test sets it to what each of its rows needs before
  // the login reads it.
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) "
             "VALUES (2, '営業 太郎', 1, 'TARO', NULL, 0, 0)");
  db.execute("INSERT INTO M_BS (BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG) VALUES (2, '大阪営業所', 4, 0)");
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (2, 2, '大阪営業部', 0)");
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, TNNO, DEL_FLG) VALUES (1, '株式会社エービーシー', 2, 0)");
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (1, '基幹更改', 2, 1, 0)");
  db.execute("INSERT INTO M_FT (FTNO, FTNAME, FORMAT, DEL_FLG) VALUES (1, '報告', '報告内容', 0)");
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (1, '20270101', '元日')");
  // Taro's entry names customer 1, deal 1 and purpose 11 of category 2 (会議). A paste of it must
  // find each of these again, so every one is a choice that a change can break.
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, CSNO, DVCTNO, DVNO, AKNO) "
             "VALUES (2, ?, 1, '0900', '1000', 1, 2, 11, 1)",
             {kEntryDay});
  // Taro's first pattern (0, 個人初期設定) and a second one, 1 集計用, and a saved search.
  db.execute("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) VALUES (2, 0, '個人初期設定', 1)");
  // Pattern 1 is the one that the pattern update and delete places read. Pattern 0 is the one the
  // saved search's choices name.
  db.execute("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) VALUES (2, 1, '集計用', 2)");
  db.execute("INSERT INTO T_TNDV (TNNO, PSEQ, DSPSEQ, DSPNAME, DSP_FLG) VALUES (2, 1, 1, '社内', 1)");
  // Item 1 of pattern 1 counts purpose 11 of category 2. This gives the pattern's record rows in
  // all three of its tables, so a change to any of them shows in what was read.
  db.execute("INSERT INTO T_TNDVCR (TNNO, PSEQ, DSPSEQ, CTNO, DVNO, DSP_FLG) VALUES (2, 1, 1, 2, 11, 1)");
  // The saved search with SCID 1, named 既存, is the record that the saved search update and delete
  // places read and then write.
  db.execute("INSERT INTO T_AZC_SC (TNNO, SCID, SCNAME, DSPSEQ, VALUE1, VALUE2, VALUE3, VALUE4, VALUE5) "
             "VALUES (2, 1, '既存', 1, '1', '2', '2026/12/01', '2026/12/14', '0')");
}

// What every table a write may touch holds, to tell that a refused write left them alone.
QByteArray tablesPrint(Db& db, const QStringList& tables) {
  // Every listed table's rows are gathered into one byte array. Equal arrays before and after a
  // write mean that none of the tables changed.
  RowFingerprint print;
  for (const QString& t : tables) {
    // Each table's name goes into the print ahead of its rows, so an empty table still adds to the
    // print.
    print.addMark(t.toUtf8());
    // Only the test's own table names are pasted here.
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(t));
    // The column count is taken from the query itself, so the print covers every column of each
    // row and not a fixed set.
    const int columns = Db::columnCount(q);
    while (q.next()) print.addRow(q, columns);
  }
  return print.result();
}

// Builds the two counted items, 社内 and 訪問, then pads the list with empty inputs up to
// kPatternItems, the item count that the pattern store takes.
QList<PatternItemInput> patternItems() {
  QList<PatternItemInput> items{{QStringLiteral("社内"), QStringLiteral("1")}, {QStringLiteral("訪問"), QStringLiteral("1")}};
  while (items.size() < kPatternItems) items.append(PatternItemInput{});
  return items;
}

// 会議 counted under item 1, 商談 not counted, as the pattern editor shows them.
QList<PurposeAssignment> patternAssignment() {
  // Each assignment gives the category and purpose number first. The cases show that renumbering
  // or deleting the counted 会議 (2/11) refuses the write, while deleting the uncounted 商談 (1/2)
  // does not.
  return {{2, 11, 1, QStringLiteral("会議")}, {1, 2, 0, QStringLiteral("商談")}};
}

// The department, staff member and pattern of a saved search as its screen showed them.
QList<ChoiceAsRead> searchChoices() {
  // The pattern choice is keyed by staff and pattern number, (2, 0), which is Taro's seeded
  // 個人初期設定. Deleting that row refuses the saved search add.
  return {{&kDepartmentChoice, {1}, QStringLiteral("営業部"), false},
          {&kStaffChoice, {kTaro}, QStringLiteral("営業 太郎"), false},
          {&kPatternChoice, {kTaro, 0}, QStringLiteral("個人初期設定"), false}};
}

// A place that writes: `read` does what its screen does before the user acts (logged in as
// `login`) and gives back the write, which shows its refusal as the screens do.
struct Place {
  // The staff number that runPlace logs in as before it calls read.
  int login;
  // These tables are printed before and after the write. A refused write must leave all of them
  // byte for byte as they were, and a successful write must change at least one.
  QStringList tables;
  // Called once, after login and before the other connection's changes. Whatever it captures, such
  // as a record as read, prints or a copied entry, is the state that the returned write checks
  // against.
  std::function<std::function<bool()>(RunContext&)> read;
  // When this is set, the presenter must show this message on a successful write. An empty value
  // means a successful write shows nothing.
  QString done = {};  // what the write says when it goes through, if anything
};

// Runs a store's write as the screens run it: a refusal is shown as a warning.
std::function<bool()> asScreen(RunContext& ctx, std::function<void()> write) {
  // The context is captured by reference, so it must outlive the returned closure. runPlace keeps
  // its TestProgram alive until write() has run. The bool returned is what runPlace compares with
  // whether a refusal was expected.
  return [&ctx, write] { return PNX_RunStoreAction(ctx, QStringLiteral("write"), write); };
}

// Keys must match the place names in choicesFoundAgain_data exactly, because choicesFoundAgain
// looks places up by that string.
const QHash<QString, Place>& choicePlaces() {
  static const QHash<QString, Place> places{
      {"paste of a copied entry",
       {kAdmin, {"T_DR"},
        [](RunContext& ctx) -> std::function<bool()> {
          // The menu is shared so that the entry held by Copy outlives read and stays with the
          // paste closure.
          auto menu = std::make_shared<clsReportMenu>(ctx);
          // The copy reads entry 1 of Taro's day now, before the other connection acts. The paste
          // onto the next day must then find that entry's customer, deal, category, purpose and
          // staff member again.
          menu->Copy(kTaro, kEntryDay, 1);
          return [menu] { return menu->Paste(kTaro, QStringLiteral("20261211")); };
        }}},
      {"paste of a cut entry",
       {kAdmin, {"T_DR"},
        [](RunContext& ctx) -> std::function<bool()> {
          auto menu = std::make_shared<clsReportMenu>(ctx);
          // Cut then paste. The case "customer gone, source kept" expects T_DR unchanged, so a
          // refused paste must not remove the cut source either.
          menu->Cut(kTaro, kEntryDay, 1);
          return [menu] { return menu->Paste(kTaro, QStringLiteral("20261211")); };
        }}},
      {"plan booking",
       {kAdmin, {"T_DR"},
        [](RunContext& ctx) -> std::function<bool()> {
          // 太郎's line 基幹更改 / 株式会社エービーシー as the plan read it; 12/16 is free.
          const PlanKey line{1, 1, QStringLiteral("基幹更改"), QStringLiteral("株式会社エービーシー"), QVariant(), kTaro, false,
                             QStringLiteral("営業 太郎")};
          // The booking counts as written only when it returns Booked. On success, runPlace also
          // expects the place's done message.
          return [&ctx, line] { return PNX_AZPlanBook(ctx, line, QDate(2026, 12, 16)) == PlanBookingResult::Booked; };
        },
        QStringLiteral("予約を追加しました。")}},
      {"targets",
       {kAdmin, {"T_PROGRESS"},
        [](RunContext& ctx) {
          // loadTargets fills these prints with what it read. saveTargets is handed the same
          // prints so that it can tell whether the staff member changed since.
          auto prints = std::make_shared<ProgressStore::TargetPrints>();
          auto months = std::make_shared<QList<ProgressStore::TargetMonth>>(
              ProgressStore(ctx.db()).loadTargets(kTaro, 2026, 4, prints.get()));
          (*months)[0].salesTarget = 1000;
          return asScreen(ctx, [&ctx, prints, months] {
            ProgressStore(ctx.db()).saveTargets(kTaro, *months, *prints, QStringLiteral("営業 太郎"));
          });
        }}},
      {"template assignment",
       {kAdmin, {"T_FTDV"},
        [](RunContext& ctx) {
          // The assignments are taken as read before any change. The save then maps 会議 (2/11, item
          // 1) to template 報告, and both must still exist by number and name.
          const RecordAsRead asRead = TemplateStore(ctx).assignmentsAsRead();
          return asScreen(ctx, [&ctx, asRead] {
            TemplateStore(ctx).saveAssignments({{2, 11, 1, QStringLiteral("会議"), QStringLiteral("報告")}}, asRead);
          });
        }}},
      {"pattern add",
       {kTaro, {"T_TNDVNM", "T_TNDV", "T_TNDVCR"},
        [](RunContext& ctx) {
          return asScreen(ctx, [&ctx] {
            // The add reads nothing beforehand. Its only refusal comes from finding again, inside
            // its transaction, the purposes that patternAssignment names.
            PatternStore(ctx).add(kTaro, QStringLiteral("新規"), patternItems(), patternAssignment());
          });
        }}},
      {"pattern update",
       {kTaro, {"T_TNDVNM", "T_TNDV", "T_TNDVCR"},
        [](RunContext& ctx) {
          // The pattern is read by staff, number and name before the change. update gets the same
          // name, so only the choices or the record itself can make it refuse.
          const RecordAsRead asRead = PatternStore(ctx).asRead(kTaro, 1, QStringLiteral("集計用"));
          return asScreen(ctx, [&ctx, asRead] {
            PatternStore(ctx).update(kTaro, 1, QStringLiteral("集計用"), patternItems(), patternAssignment(), asRead);
          });
        }}},
      {"saved search add",
       {kTaro, {"T_AZC_SC"},
        [](RunContext& ctx) {
          return asScreen(ctx, [&ctx] {
            // The November dates differ from the seeded December values, so a successful add or
            // update leaves T_AZC_SC with different contents.
            const SearchCondition c{1, kTaro, QDate(2026, 11, 1), QDate(2026, 11, 30), 0};
            // The choices make the add find department 1, staff 2 and pattern (2, 0) again before
            // it inserts 新規.
            SearchConditionStore(ctx).add(kTaro, QStringLiteral("新規"), c, searchChoices());
          });
        }}},
      {"saved search update",
       {kTaro, {"T_AZC_SC"},
        [](RunContext& ctx) {
          const RecordAsRead asRead = SearchConditionStore(ctx).asRead(kTaro, 1, QStringLiteral("既存"));
          return asScreen(ctx, [&ctx, asRead] {
            const SearchCondition c{1, kTaro, QDate(2026, 11, 1), QDate(2026, 11, 30), 0};
            // This overload takes both the record as read and the choices, so it can be refused
            // either because the record changed or because a choice is gone.
            SearchConditionStore(ctx).update(kTaro, 1, QStringLiteral("既存"), c, asRead, searchChoices());
          });
        }}},
  };
  return places;
}

// Keys must match the place names in writeComparesWithWhatWasRead_data. Each place reads its
// record before the change and hands that to its delete or update.
const QHash<QString, Place>& deletePlaces() {
  static const QHash<QString, Place> places{
      {"customer",
       {kAdmin, {"M_CS"},
        [](RunContext& ctx) {
          // read(1) is dereferenced at once, so customer 1 must exist when the screen reads.
          // seed() and the default rows provide it.
          const RecordAsRead asRead = CustomerStore(ctx.db()).read(1)->asRead;
          return asScreen(ctx, [&ctx, asRead] { CustomerStore(ctx.db()).markDeleted(1, asRead); });
        }}},
      {"deal",
       {kAdmin, {"M_AK"},
        [](RunContext& ctx) {
          const RecordAsRead asRead = DealStore(ctx.db()).read(1)->asRead;
          return asScreen(ctx, [&ctx, asRead] { DealStore(ctx.db()).markDeleted(1, asRead); });
        }}},
      {"office",
       {kAdmin, {"M_BS"},
        [](RunContext& ctx) {
          // Office 2 is read by number and by the name that its list shows.
          const RecordAsRead asRead = OfficeStore(ctx).asRead(2, QStringLiteral("大阪営業所"));
          return asScreen(ctx, [&ctx, asRead] { OfficeStore(ctx).remove(2, asRead); });
        }}},
      {"department",
       {kAdmin, {"M_BM"},
        [](RunContext& ctx) {
          const RecordAsRead asRead = DepartmentStore(ctx).asRead(2, QStringLiteral("大阪営業部"));
          return asScreen(ctx, [&ctx, asRead] { DepartmentStore(ctx).remove(2, asRead); });
        }}},
      {"staff",
       {kAdmin, {"M_TN"},
        [](RunContext& ctx) {
          const RecordAsRead asRead = StaffStore(ctx).asRead(kTaro, QStringLiteral("営業 太郎"));
          return asScreen(ctx, [&ctx, asRead] { StaffStore(ctx).remove(kTaro, asRead); });
        }}},
      {"category",
       {kAdmin, {"M_CT"},
        [](RunContext& ctx) {
          const RecordAsRead asRead = CategoryStore(ctx).asRead(2, QStringLiteral("社内"));
          return asScreen(ctx, [&ctx, asRead] { CategoryStore(ctx).remove(2, asRead); });
        }}},
      {"purpose",
       {kAdmin, {"M_DV"},
        [](RunContext& ctx) {
          // 会議 spans the three rows 10, 11 and 12 of category 2. It is read and removed as one
          // purpose, so the delete case flags all three.
          const RecordAsRead asRead = PurposeStore(ctx).asRead(2, {10, 11, 12}, QStringLiteral("会議"));
          return asScreen(ctx, [&ctx, asRead] { PurposeStore(ctx).remove({10, 11, 12}, 2, asRead); });
        }}},
      {"holiday",
       {kAdmin, {"M_HL"},
        [](RunContext& ctx) {
          const RecordAsRead asRead = HolidayStore(ctx).asRead(1, QStringLiteral("元日"));
          // The holiday is removed by its number together with its date, 20270101, as seeded.
          return asScreen(ctx, [&ctx, asRead] { HolidayStore(ctx).remove(1, QStringLiteral("20270101"), asRead); });
        }}},
      {"template",
       {kAdmin, {"M_FT"},
        [](RunContext& ctx) {
          const RecordAsRead asRead = TemplateStore(ctx).asRead(1, QStringLiteral("報告"));
          return asScreen(ctx, [&ctx, asRead] { TemplateStore(ctx).remove(1, asRead); });
        }}},
      {"pattern",
       {kTaro, {"T_TNDVNM", "T_TNDV", "T_TNDVCR"},
        [](RunContext& ctx) {
          const RecordAsRead asRead = PatternStore(ctx).asRead(kTaro, 1, QStringLiteral("集計用"));
          return asScreen(ctx, [&ctx, asRead] { PatternStore(ctx).remove(kTaro, 1, asRead); });
        }}},
      {"saved search",
       {kTaro, {"T_AZC_SC"},
        [](RunContext& ctx) {
          const RecordAsRead asRead = SearchConditionStore(ctx).asRead(kTaro, 1, QStringLiteral("既存"));
          return asScreen(ctx, [&ctx, asRead] { SearchConditionStore(ctx).remove(kTaro, 1, asRead); });
        }}},
      {"saved search update",
       {kTaro, {"T_AZC_SC"},
        [](RunContext& ctx) {
          const RecordAsRead asRead = SearchConditionStore(ctx).asRead(kTaro, 1, QStringLiteral("既存"));
          // This overload of update gets no choices. It only compares the record with what was
          // read, which is why it sits with the delete places.
          return asScreen(ctx, [&ctx, asRead] {
            const SearchCondition c{1, kTaro, QDate(2026, 11, 1), QDate(2026, 11, 30), 0};
            SearchConditionStore(ctx).update(kTaro, 1, QStringLiteral("既存"), c, asRead);
          });
        }}},
  };
  return places;
}

// Runs one place: reads, lets the other connection change what it names, writes.
void runPlace(const Place& place, TestProgram::Mode mode, const QStringList& change, const QStringList& before,
              const QString& refusal) {
  // The mode picks the embedded database or a server. On a server, otherConnection() is a separate
  // session.
  TestProgram p(true, mode);
  Db& db = p.connect();
  seed(db);
  // These statements run on the test's own connection before the screen reads. What they set is
  // therefore part of what was read, not a change made since.
  for (const QString& sql : before) db.execute(sql);
  p.loginAs(place.login);
  // Login comes first because read works as the logged-in user. For example, Taro's pattern and
  // saved search places log in as staff 2.
  const std::function<bool()> write = place.read(*p.ctx);
  auto other = p.otherConnection();
  // The other connection changes rows between the read and the write, the way another user or an
  // import would.
  for (const QString& sql : change) other->execute(sql);
  // The print is taken after the other connection's changes, so the final comparison measures only
  // what the write itself did.
  const QByteArray unwritten = tablesPrint(db, place.tables);
  // Expectations are registered before the write runs, so the message that it shows can be
  // matched.
  if (!refusal.isEmpty()) p.presenter.expect(refusal);
  if (refusal.isEmpty() && !place.done.isEmpty()) p.presenter.expect(place.done);
  // The write reports success exactly when no refusal is expected.
  QCOMPARE(write(), refusal.isEmpty());
  // Every message that was expected must have been shown.
  QCOMPARE(p.presenter.pending(), 0);
  // Any message that no expectation matched fails the row, and the messages are listed in the
  // failure text.
  QVERIFY2(p.presenter.unexpected.isEmpty(), qPrintable(p.presenter.unexpected.join(u'\n')));
  // Refused: nothing written; else the write went through.
  QCOMPARE(tablesPrint(db, place.tables) == unwritten, !refusal.isEmpty());
}

}  // namespace

class tst_WriteRules : public QObject {
  Q_OBJECT
 private slots:
  void choicesFoundAgain_data();
  void choicesFoundAgain();
  void writeComparesWithWhatWasRead_data();
  void writeComparesWithWhatWasRead();
  void loginHashLeavesAChangedPasswordAlone_data();
  void loginHashLeavesAChangedPasswordAlone();
};

// Each case is run once for every mode from TestProgram::modes(). Row names read "mode: place:
// what".
void tst_WriteRules::choicesFoundAgain_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("place");
  QTest::addColumn<QStringList>("change");  // statements of the other connection
  QTest::addColumn<QString>("refusal");     // empty: written
  // The common ending of a refusal for a choice that was deleted or changed after the screen
  // opened. Each refusal adds the kind and name of the choice in front of it.
  const QString taken = QStringLiteral("は、画面を開いた後に他のユーザまたはCSVの取込で削除または変更されました。");
  // The 会議 rows are deleted and inserted again as 40, 41 and 42. The name still exists, but the
  // numbers that were read (10 to 12, and 11 in the entry) do not, so a write that matched by name
  // alone would wrongly go through.
  const QStringList purposeRenumbered{
      "DELETE FROM M_DV WHERE DVNAME = '会議'",
      "INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (2, 40, '会議', '会', 1, 0)",
      "INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (2, 41, '会議', '会', 2, 0)",
      "INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (2, 42, '会議', '×', 3, 0)"};
  // Customer number 1 now names another company. A check by number alone would pass, so the
  // refusal needs the name to be compared as well.
  const QStringList customerTakenOver{"DELETE FROM M_CS WHERE CSNO = 1",
                                      "INSERT INTO M_CS (CSNO, CSNAME, DEL_FLG) VALUES (1, '別会社', 0)"};
  // The paste and the plan have no 更新: each names what the user does there instead.
  const QString pasted = QStringLiteral(
      "は、コピーまたは切り取りの後に他のユーザまたはCSVの取込で削除または変更されました。\r\n"
      "貼り付けを中止し、スケジュールを読み込み直します。内容を確認してから、もう一度コピーまたは切り取りして貼り付けてください。");
  const QString booked = QStringLiteral(
      "は、計画を表示した後に他のユーザまたはCSVの取込で削除または変更されました。\r\n"
      "予約を中止し、計画を読み込み直します。内容を確認してから、予約する日をもう一度ダブルクリックしてください。");
  const QString kaigi = "選択した目的「会議」" + taken;
  const QString taro = "選択した担当者「営業 太郎」" + taken;
  struct Case {
    const char* place;
    const char* what;
    QStringList change;
    QString refusal;
  };
  // Every place has a row where nothing changed. The rows "another purpose deleted" and "purpose
  // not counted deleted" show that only the choices a write actually uses can refuse it.
  const QList<Case> cases{
      {"paste of a copied entry", "nothing changed", {}, ""},
      {"paste of a copied entry", "another purpose deleted", {"UPDATE M_DV SET DEL_FLG = 1 WHERE DVNAME = '事務'"}, ""},
      {"paste of a copied entry", "customer deleted", {"UPDATE M_CS SET DEL_FLG = 1 WHERE CSNO = 1"},
       "貼り付けるスケジュールの顧客「株式会社エービーシー」" + pasted},
      {"paste of a copied entry", "customer's number now another's", customerTakenOver,
       "貼り付けるスケジュールの顧客「株式会社エービーシー」" + pasted},
      {"paste of a copied entry", "deal deleted", {"UPDATE M_AK SET DEL_FLG = 1 WHERE AKNO = 1"},
       "貼り付けるスケジュールの案件「基幹更改」" + pasted},
      {"paste of a copied entry", "category deleted", {"UPDATE M_CT SET DEL_FLG = 1 WHERE CTNO = 2"},
       "貼り付けるスケジュールの分類カテゴリ「社内」" + pasted},
      {"paste of a copied entry", "purpose renumbered by an import", purposeRenumbered, "貼り付けるスケジュールの目的「会議」" + pasted},
      {"paste of a copied entry", "target day's staff member deleted", {"UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 2"},
       "貼り付けるスケジュールの担当者" + pasted},
      {"paste of a cut entry", "nothing changed", {}, ""},
      {"paste of a cut entry", "customer gone, source kept", {"DELETE FROM M_CS WHERE CSNO = 1"},
       "貼り付けるスケジュールの顧客「株式会社エービーシー」" + pasted},
      {"plan booking", "nothing changed", {}, ""},
      {"plan booking", "customer deleted", {"UPDATE M_CS SET DEL_FLG = 1 WHERE CSNO = 1"}, "選択した顧客「株式会社エービーシー」" + booked},
      {"plan booking", "deal's number now another's", {"UPDATE M_AK SET AKNAME = '別案件' WHERE AKNO = 1"},
       "選択した案件「基幹更改」" + booked},
      {"plan booking", "staff member deleted", {"UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 2"}, "選択した担当者「営業 太郎」" + booked},
      {"targets", "nothing changed", {}, ""},
      {"targets", "staff member deleted", {"UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 2"},
       "担当者「営業 太郎」は、画面を開いた後に他のユーザまたはCSVの取込で削除されました。"},
      {"targets", "staff member gone", {"DELETE FROM M_TN WHERE TNNO = 2"},
       "担当者「営業 太郎」は、画面を開いた後に他のユーザまたはCSVの取込で削除されました。"},
      {"targets", "staff number now another's", {"UPDATE M_TN SET TNNAME = '営業 次郎' WHERE TNNO = 2"}, taro},
      {"template assignment", "nothing changed", {}, ""},
      {"template assignment", "another purpose deleted", {"UPDATE M_DV SET DEL_FLG = 1 WHERE DVNAME = '事務'"}, ""},
      {"template assignment", "template deleted", {"UPDATE M_FT SET DEL_FLG = 1 WHERE FTNO = 1"}, "選択した様式「報告」" + taken},
      {"template assignment", "template's number now another's", {"UPDATE M_FT SET FTNAME = '議事録' WHERE FTNO = 1"},
       "選択した様式「報告」" + taken},
      {"template assignment", "purpose renumbered by an import", purposeRenumbered, kaigi},
      {"pattern add", "nothing changed", {}, ""},
      {"pattern add", "purpose not counted deleted", {"UPDATE M_DV SET DEL_FLG = 1 WHERE DVNAME = '商談'"}, ""},
      {"pattern add", "counted purpose deleted", {"UPDATE M_DV SET DEL_FLG = 1 WHERE DVNAME = '会議'"}, kaigi},
      {"pattern update", "nothing changed", {}, ""},
      {"pattern update", "counted purpose renumbered by an import", purposeRenumbered, kaigi},
      {"saved search add", "nothing changed", {}, ""},
      {"saved search add", "department deleted", {"UPDATE M_BM SET DEL_FLG = 1 WHERE BMNO = 1"}, "選択した部門「営業部」" + taken},
      {"saved search add", "pattern gone", {"DELETE FROM T_TNDVNM WHERE TNNO = 2 AND PSEQ = 0"},
       "選択した集計パターン「個人初期設定」" + taken},
      {"saved search update", "nothing changed", {}, ""},
      {"saved search update", "staff number now another's", {"UPDATE M_TN SET TNNAME = '営業 次郎' WHERE TNNO = 2"}, taro},
  };
  // Row names are built as byte arrays and handed over through constData.
  for (const auto& [name, mode] : TestProgram::modes())
    for (const Case& c : cases)
      QTest::newRow((name + ": " + c.place + ": " + c.what).constData()) << mode << QString(c.place) << c.change << c.refusal;
}

void tst_WriteRules::choicesFoundAgain() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, place);
  QFETCH(QStringList, change);
  QFETCH(QString, refusal);
  // This table runs no statements before the read.
  runPlace(choicePlaces().value(place), mode, change, {}, refusal);
}

void tst_WriteRules::writeComparesWithWhatWasRead_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("place");
  QTest::addColumn<QStringList>("before");  // statements before the screen reads
  QTest::addColumn<QStringList>("change");  // statements of the other connection after it
  QTest::addColumn<QString>("refusal");     // empty: written
  const QString changed = QStringLiteral("で更新されました。");
  const QString deleted = QStringLiteral("で削除されました。");
  struct Case {
    const char* place;
    QString changeSql;  // a change of the record
    QString deleteSql;  // its delete (flag, or the row gone)
  };
  // For each record there is one change of a single column and one delete, either by flag or by
  // removing the row. Both must refuse the write after the screen has read it.
  const QList<Case> cases{
      {"customer", "UPDATE M_CS SET CSNAME = '株式会社エービーシー商事' WHERE CSNO = 1", "UPDATE M_CS SET DEL_FLG = 1 WHERE CSNO = 1"},
      {"deal", "UPDATE M_AK SET AKNAME = '基幹更改二期' WHERE AKNO = 1", "DELETE FROM M_AK WHERE AKNO = 1"},
      {"office", "UPDATE M_BS SET BSNAME = '大阪支店' WHERE BSNO = 2", "UPDATE M_BS SET DEL_FLG = 1 WHERE BSNO = 2"},
      {"department", "UPDATE M_BM SET BMNAME = '大阪営業一部' WHERE BMNO = 2", "UPDATE M_BM SET DEL_FLG = 1 WHERE BMNO = 2"},
      {"staff", "UPDATE M_TN SET BMNO = 2 WHERE TNNO = 2", "UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 2"},
      {"category", "UPDATE M_CT SET CTNAME = '社内業務' WHERE CTNO = 2", "UPDATE M_CT SET DEL_FLG = 1 WHERE CTNO = 2"},
      {"purpose", "UPDATE M_DV SET DVMARK = '議' WHERE DVCTNO = 2 AND DVNO = 10",
       "UPDATE M_DV SET DEL_FLG = 1 WHERE DVCTNO = 2 AND DVNO IN (10, 11, 12)"},
      {"holiday", "UPDATE M_HL SET HLNAME = '正月' WHERE HLNO = 1", "DELETE FROM M_HL WHERE HLNO = 1"},
      {"template", "UPDATE M_FT SET FORMAT = '別の内容' WHERE FTNO = 1", "UPDATE M_FT SET DEL_FLG = 1 WHERE FTNO = 1"},
      {"pattern", "UPDATE T_TNDV SET DSPNAME = '社内業務' WHERE TNNO = 2 AND PSEQ = 1",
       "DELETE FROM T_TNDVNM WHERE TNNO = 2 AND PSEQ = 1"},
      {"saved search", "UPDATE T_AZC_SC SET VALUE3 = '2026/11/01' WHERE TNNO = 2 AND SCID = 1",
       "DELETE FROM T_AZC_SC WHERE TNNO = 2 AND SCID = 1"},
      {"saved search update", "UPDATE T_AZC_SC SET SCNAME = '別ログイン' WHERE TNNO = 2 AND SCID = 1",
       "DELETE FROM T_AZC_SC WHERE TNNO = 2 AND SCID = 1"},
  };
  for (const auto& [name, mode] : TestProgram::modes()) {
    for (const Case& c : cases) {
      const QByteArray row = name + ": " + c.place;
      // With no change, the write must go through and the tables must differ afterwards.
      QTest::newRow(row + ": as read") << mode << QString(c.place) << QStringList{} << QStringList{} << QString();
      // A change after the read refuses the write with the message ending "updated".
      QTest::newRow(row + ": changed since") << mode << QString(c.place) << QStringList{} << QStringList{c.changeSql} << changed;
      // A delete after the read refuses the write with the message ending "deleted".
      QTest::newRow(row + ": deleted since") << mode << QString(c.place) << QStringList{} << QStringList{c.deleteSql} << deleted;
    }
    // A deal the editor read as deleted is not reported as deleted by this delete.
    QTest::newRow(name + ": deal: read deleted") << mode << QString("deal")
                                                 << QStringList{"UPDATE M_AK SET DEL_FLG = 1 WHERE AKNO = 1"} << QStringList{}
                                                 << deleted;
  }
}

void tst_WriteRules::writeComparesWithWhatWasRead() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, place);
  QFETCH(QStringList, before);
  QFETCH(QStringList, change);
  QFETCH(QString, refusal);
  runPlace(deletePlaces().value(place), mode, change, before, refusal);
}

void tst_WriteRules::loginHashLeavesAChangedPasswordAlone_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QVariant>("read");     // what the login read and checked (invalid: Null)
  QTest::addColumn<QVariant>("stored");   // what is stored when it writes
  QTest::addColumn<bool>("hashed");       // the typed password's hash written
  // An invalid QVariant stands for a NULL password, both as read and as stored.
  const QVariant null;
  // A hash of a different password, which looks like one set by the staff editor.
  const QVariant otherHash = PasswordHash::hash(QStringLiteral("other"));
  for (const auto& [name, mode] : TestProgram::modes()) {
    // The user types exactly the plain password that was read, so nothing changed and the hash is
    // written.
    QTest::newRow(name + ": plain, unchanged") << mode << QVariant("Secret") << QVariant("Secret") << true;
    QTest::newRow(name + ": none, unchanged") << mode << null << null << true;
    QTest::newRow(name + ": plain, changed by the staff editor") << mode << QVariant("Secret") << otherHash << false;
    QTest::newRow(name + ": plain, changed to another plain by an import")
        << mode << QVariant("Secret") << QVariant("Other") << false;
    QTest::newRow(name + ": none, set since") << mode << null << otherHash << false;
    QTest::newRow(name + ": plain, cleared since") << mode << QVariant("Secret") << null << false;
  }
}

void tst_WriteRules::loginHashLeavesAChangedPasswordAlone() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QVariant, read);
  QFETCH(QVariant, stored);
  QFETCH(bool, hashed);
  TestProgram p(true, mode);
  Db& db = p.connect();
  seed(db);
  // Turns an invalid value into a null QString-typed QVariant, so the bound parameter is a typed
  // NULL.
  const auto text = [](const QVariant& v) { return v.isValid() ? v : QVariant(QMetaType::fromType<QString>()); };
  db.execute("UPDATE M_TN SET PASSWD = ? WHERE TNNO = 2", {text(read)});
  // Read back after the update: this is the value the login compared the typed password against.
  const QVariant asRead = db.scalar("SELECT PASSWD FROM M_TN WHERE TNNO = 2");
  // The other connection replaces the stored password between the login's read and its write.
  p.otherConnection()->execute("UPDATE M_TN SET PASSWD = ? WHERE TNNO = 2", {text(stored)});
  // The typed password equals what was read. A NULL read means an empty typed password.
  const QString typed = read.isValid() ? read.toString() : QString();
  // Given the password as read, the upgrade writes the hash only while the stored value still
  // equals it, and returns whether it wrote.
  QCOMPARE(PNX_HashPlainPassword(db, kTaro, asRead, typed), hashed);
  const QVariant now = db.scalar("SELECT PASSWD FROM M_TN WHERE TNNO = 2");
  if (hashed) {
    QVERIFY(PasswordHash::isHash(now.toString()));
    // The stored hash checks against the lower-cased typed password. For example, for "Secret" it
    // is verified with "secret".
    QVERIFY(PasswordHash::verify(typed.toLower(), now.toString()));
  } else {
    // When no hash is written, the stored value stays exactly as the other connection left it:
    // NULL stays NULL, and a text value keeps its text.
    QCOMPARE(now.isNull(), !stored.isValid());
    if (stored.isValid()) QCOMPARE(now.toString(), stored.toString());
  }
}

// Generates the main function that runs tst_WriteRules.
QTEST_MAIN(tst_WriteRules)
#include "tst_WriteRules.moc"
