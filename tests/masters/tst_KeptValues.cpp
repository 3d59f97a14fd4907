/*
 * Drives each master editor, and the template assignment grid, against a stored value that one of
 * its boxes cannot show. It checks the warning shown on opening, that opening writes nothing, and
 * what each save leaves in the table. Each case in cases() seeds the value, opens the editor, and
 * pairs two edits with the rows expected after 更新. keptUnlessChanged runs both edits for every
 * case. flagCases() drives the deletion-flag tests, which compare whole tables with their record
 * versions to prove that a save of nothing writes nothing. One more test changes a record through
 * a second session while its editor is open, and one saves a screenshot.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <functional>
#include <memory>

#include "ClassificationFixture.h"
#include "StaffFixture.h"
#include "masters/frmBMEdit.h"
#include "masters/frmBSEdit.h"
#include "masters/frmCTEdit.h"
#include "masters/frmDVEdit.h"
#include "masters/frmFTDVEdit.h"
#include "masters/frmFTEdit.h"
#include "masters/frmHLEdit.h"
#include "masters/frmTNEdit.h"
#include "platform/grid/SpreadGrid.h"
#include "shell/DateBox.h"

// Every master editor and the template assignment, on a stored value one of its boxes cannot
// show (another tool's or an older version's): the editor names it when it opens; a save that
// changes another field keeps it exactly; a change of that box stores what the box shows.

using namespace mfix;

namespace {

// A staff password as stored; never shown, and a save that leaves the password boxes keeps it.
const QString kStoredHash = QStringLiteral("$pbkdf2-sha256$1000$c2FsdA$aGFzaA");

// One box of one editor and the stored value it cannot show.
struct KeptCase {
  // Runs before the editor opens, so the editor reads the seeded value; an empty lambda means the
  // fixtures already hold the value.
  std::function<void(Db&)> store;                                // writes the value the box cannot show
  std::function<std::unique_ptr<QDialog>(RunContext&)> open;     // the editor on that record
  // Empty when the editor must open without a warning. Each entry gives the box's label, the
  // stored value as text, and what the box shows instead, blank when the box stands empty.
  QList<Unshown> named;                                          // the opening warning
  // A SELECT over every row the editor's save may write, read through dumpRows so rows compare as
  // '|'-joined strings.
  const char* dump;                                              // the record's rows, all columns
  QStringList before;                                            // as stored
  std::function<void(QDialog&)> changeOther;                     // another field changed
  // The rows of dump after changeOther and a save: the value the box cannot show comes back byte
  // for byte.
  QStringList afterOther;
  std::function<void(QDialog&)> changeBox;                       // the box changed
  // The rows after changeBox and a save: what the box shows replaces the stored value, and the
  // field changed in changeOther is not part of this run, so it keeps its stored text.
  QStringList afterBox;
  // The one message the presenter must get after 更新; the test treats any other message as a
  // failure.
  const char* saved;                                             // the message of the save
};

// Builds an editor of type Form on ctx and lets keys call the record's key setters, and only then
// calls Initialize, where the record is read. The test expects any opening warning to have been
// shown by the time this returns, so the keys must be set first.
template <typename Form>
std::unique_ptr<QDialog> editor(RunContext& ctx, const std::function<void(Form&)>& keys) {
  auto e = std::make_unique<Form>(ctx);
  keys(*e);
  e->Initialize();
  return e;
}

// Casts the dialog returned by a case's open back to its editor type to reach its boxes; a
// dynamic_cast to a reference throws std::bad_cast when a case pairs the wrong type.
template <typename Form>
Form& as(QDialog& d) {
  return dynamic_cast<Form&>(d);
}

// Picks the entry whose item data equals key and emits activated as a user pick would, since
// setCurrentIndex alone does not send activated, which Qt sends only for user selections.
void choose(QComboBox* cmb, int key) {
  const int i = cmb->findData(key);
  // Index 0 fails as well as -1 (not found), so the first entry can never be picked through here;
  // on failure QVERIFY returns from this function before the combo changes.
  QVERIFY(i > 0);
  cmb->setCurrentIndex(i);
  emit cmb->activated(i);
}

// Scans rows 1 to maxRows for the one whose column 2 text equals purpose; returns 0 when no row
// matches.
int gridRow(const SpreadGrid& g, const QString& purpose) {
  for (int r = 1; r <= g.maxRows(); ++r)
    if (g.text(2, r) == purpose) return r;
  return 0;
}

// Runs sql and turns each result row into its column values joined by '|', in result order. A NULL
// becomes an empty cell, so an unset PASSWD reads as "3|佐藤 花子|2|SATO||2|0".
QStringList dumpRows(Db& db, const char* sql) {
  QStringList out;
  QSqlQuery q = db.exec(QString::fromUtf8(sql));
  while (q.next()) {
    QStringList cells;
    for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
    out << cells.join(u'|');
  }
  return out;
}

// Built once on first call; QMap keeps the cases sorted by key, which is the order the data rows
// are added in.
const QMap<QString, KeptCase>& cases() {
  static const QMap<QString, KeptCase> map{
      {"office: start month outside 1-12",
       {[](Db& db) { db.execute("UPDATE M_BS SET ACCOUNTMONTH = 13 WHERE BSNO = ?", {kOsaka}); },
        [](RunContext& c) { return editor<frmBSEdit>(c, [](frmBSEdit& e) { e.setBSNO(kOsaka); }); },
        {{"年度開始月", "13", ""}},
        "SELECT BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG FROM M_BS WHERE BSNO = 2",
        {"2|大阪|13|0"},
        [](QDialog& d) { as<frmBSEdit>(d).txtZigyou->setText("大阪支社"); },
        {"2|大阪支社|13|0"},
        [](QDialog& d) { choose(as<frmBSEdit>(d).cmbBeinningMonth, 4); },
        {"2|大阪|4|0"},
        "事業所情報を更新しました。"}},
      {"office: name on two lines",
       {[](Db& db) { db.execute("UPDATE M_BS SET BSNAME = ? WHERE BSNO = ?", {"大阪\r\n支社", kOsaka}); },
        [](RunContext& c) { return editor<frmBSEdit>(c, [](frmBSEdit& e) { e.setBSNO(kOsaka); }); },
        {{"事業所名", "大阪（改行）支社", "大阪 支社"}},
        "SELECT BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG FROM M_BS WHERE BSNO = 2",
        {"2|大阪\r\n支社|1|0"},
        [](QDialog& d) { choose(as<frmBSEdit>(d).cmbBeinningMonth, 4); },
        {"2|大阪\r\n支社|4|0"},
        [](QDialog& d) { as<frmBSEdit>(d).txtZigyou->insert("店"); },
        {"2|大阪 支社店|1|0"},
        "事業所情報を更新しました。"}},
      {"department: office deleted",
       {[](Db&) {},
        [](RunContext& c) { return editor<frmBMEdit>(c, [](frmBMEdit& e) { e.setBMNO(kSapporoEigyo); }); },
        {{"事業所名", "旧札幌（削除）", ""}},
        "SELECT BMNO, BSNO, BMNAME, DEL_FLG FROM M_BM WHERE BMNO = 5",
        {"5|3|札幌営業部|0"},
        [](QDialog& d) { as<frmBMEdit>(d).txtBMName->setText("札幌支部"); },
        {"5|3|札幌支部|0"},
        [](QDialog& d) { choose(as<frmBMEdit>(d).cmbZigyou, kOsaka); },
        {"5|2|札幌営業部|0"},
        "部門情報を更新しました。"}},
      {"department: office missing",
       {[](Db&) {},
        [](RunContext& c) { return editor<frmBMEdit>(c, [](frmBMEdit& e) { e.setBMNO(kGhost); }); },
        {{"事業所名", "事業所№9", ""}},
        "SELECT BMNO, BSNO, BMNAME, DEL_FLG FROM M_BM WHERE BMNO = 6",
        {"6|9|幽霊部|0"},
        [](QDialog& d) { as<frmBMEdit>(d).txtBMName->setText("幽霊課"); },
        {"6|9|幽霊課|0"},
        [](QDialog& d) { choose(as<frmBMEdit>(d).cmbZigyou, kHonsha); },
        {"6|1|幽霊部|0"},
        "部門情報を更新しました。"}},
      {"staff: department deleted",
       {[](Db& db) { db.execute("UPDATE M_TN SET PASSWD = ? WHERE TNNO = ?", {kStoredHash, sfix::kTanaka}); },
        [](RunContext& c) { return editor<frmTNEdit>(c, [](frmTNEdit& e) { e.setTNNO(sfix::kTanaka); }); },
        {{"部門名", "旧企画部（削除）", ""}},
        "SELECT TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG FROM M_TN WHERE TNNO = 5",
        {"5|田中 三郎|4|TANAKA|" + kStoredHash + "|0|0"},
        [](QDialog& d) { as<frmTNEdit>(d).txtTNName->setText("田中 三朗"); },
        {"5|田中 三朗|4|TANAKA|" + kStoredHash + "|0|0"},
        [](QDialog& d) { choose(as<frmTNEdit>(d).cmbBumon, kSomu); },
        {"5|田中 三郎|2|TANAKA|" + kStoredHash + "|0|0"},
        "担当者情報を更新しました。"}},
      {"staff: user ID in lower case",
       {[](Db& db) {
          // The box shows the ID upper-cased; the stored hash must survive both saves, including
          // the one that changes the ID box.
          db.execute("UPDATE M_TN SET USERID = 'sato', PASSWD = ? WHERE TNNO = ?", {kStoredHash, sfix::kSato});
        },
        [](RunContext& c) { return editor<frmTNEdit>(c, [](frmTNEdit& e) { e.setTNNO(sfix::kSato); }); },
        {{"ユーザーＩＤ", "sato", "SATO"}},
        "SELECT TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG FROM M_TN WHERE TNNO = 3",
        {"3|佐藤 花子|2|sato|" + kStoredHash + "|0|0"},
        [](QDialog& d) { as<frmTNEdit>(d).txtTNName->setText("佐藤 華子"); },
        {"3|佐藤 華子|2|sato|" + kStoredHash + "|0|0"},
        [](QDialog& d) { as<frmTNEdit>(d).txtUserID->setText("SATOH"); },
        {"3|佐藤 花子|2|SATOH|" + kStoredHash + "|0|0"},
        "担当者情報を更新しました。"}},
      {"staff: administrator flag 2",
       {[](Db& db) { db.execute("UPDATE M_TN SET ADMIN_FLG = 2 WHERE TNNO = ?", {sfix::kSato}); },
        [](RunContext& c) { return editor<frmTNEdit>(c, [](frmTNEdit& e) { e.setTNNO(sfix::kSato); }); },
        {{"管理者権限", "2", "管理者"}},
        "SELECT TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG FROM M_TN WHERE TNNO = 3",
        {"3|佐藤 花子|2|SATO||2|0"},
        [](QDialog& d) { choose(as<frmTNEdit>(d).cmbBumon, kEigyo); },
        {"3|佐藤 花子|1|SATO||2|0"},
        [](QDialog& d) { as<frmTNEdit>(d).chkAdmin->click(); },
        {"3|佐藤 花子|2|SATO||0|0"},
        "担当者情報を更新しました。"}},
      {"category: kind outside 1-4",
       {[](Db& db) { db.execute("UPDATE M_CT SET KBN1 = 0 WHERE CTNO = ?", {cfix::kShanai}); },
        [](RunContext& c) { return editor<frmCTEdit>(c, [](frmCTEdit& e) { e.setCTNO(cfix::kShanai); }); },
        {{"区分", "0", ""}},
        "SELECT CTNO, CTNAME, KBN1, KBN2, DEL_FLG FROM M_CT WHERE CTNO = 2",
        {"2|社内|0|3|0"},
        [](QDialog& d) { as<frmCTEdit>(d).txtBunruiName->setText("社内業務"); },
        {"2|社内業務|0|3|0"},
        [](QDialog& d) { as<frmCTEdit>(d).OptToDo.at(2)->click(); },
        {"2|社内|3|3|0"},
        "分類カテゴリ情報を更新しました。"}},
      {"purpose: category deleted",
       {[](Db&) {},
        [](RunContext& c) {
          // A purpose is three rows, STATUS 1, 2 and 3, so each expected list has three lines, and
          // choosing another category moves all three (DVCTNO 3 becomes 1).
          return editor<frmDVEdit>(c, [](frmDVEdit& e) {
            e.setDVCTNO(cfix::kOldCategory);
            e.setDVNO(cfix::kHaishi);
          });
        },
        {{"分類カテゴリ名", "旧区分（削除）", ""}},
        "SELECT DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG FROM M_DV WHERE DVNO BETWEEN 10 AND 12 ORDER BY DVNO",
        {"3|10|廃止|廃|1|0", "3|11|廃止|廃|2|0", "3|12|廃止|×|3|0"},
        [](QDialog& d) { as<frmDVEdit>(d).txtBunruiName->setText("廃止予定"); },
        {"3|10|廃止予定|廃|1|0", "3|11|廃止予定|廃|2|0", "3|12|廃止予定|×|3|0"},
        [](QDialog& d) { choose(as<frmDVEdit>(d).cmbDVCT, cfix::kHomon); },
        {"1|10|廃止|廃|1|0", "1|11|廃止|廃|2|0", "1|12|廃止|×|3|0"},
        "分類情報を更新しました。"}},
      {"purpose: mark code page 932 gives back as another",
       {[](Db& db) { db.execute("UPDATE M_DV SET DVMARK = '〜' WHERE DVNO IN (4, 5)"); },
        [](RunContext& c) {
          // Only the STATUS 1 and 2 rows hold the seeded mark; the STATUS 3 row keeps × through
          // both saves.
          return editor<frmDVEdit>(c, [](frmDVEdit& e) {
            e.setDVCTNO(cfix::kShanai);
            e.setDVNO(cfix::kKaigi);
          });
        },
        {{"分類記号", "〜", "～"}},
        "SELECT DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG FROM M_DV WHERE DVNO BETWEEN 4 AND 6 ORDER BY DVNO",
        {"2|4|会議|〜|1|0", "2|5|会議|〜|2|0", "2|6|会議|×|3|0"},
        [](QDialog& d) { as<frmDVEdit>(d).txtBunruiName->setText("定例会議"); },
        {"2|4|定例会議|〜|1|0", "2|5|定例会議|〜|2|0", "2|6|定例会議|×|3|0"},
        [](QDialog& d) { as<frmDVEdit>(d).txtBunruiMark->setText("議"); },
        {"2|4|会議|議|1|0", "2|5|会議|議|2|0", "2|6|会議|×|3|0"},
        "分類情報を更新しました。"}},
      // A name another tool gave the done row alone: the purpose's rows are found by key, not
      // by that name, so the save reaches all three and checks the name against other purposes.
      {"purpose: name with a tab on its done row",
       {[](Db& db) { db.execute("UPDATE M_DV SET DVNAME = ? WHERE DVNO = 5", {"会\t議"}); },
        [](RunContext& c) {
          // Only the STATUS 2 row holds the tab, yet the editor names it, and a save of the mark
          // leaves that row's name as stored.
          return editor<frmDVEdit>(c, [](frmDVEdit& e) {
            e.setDVCTNO(cfix::kShanai);
            e.setDVNO(cfix::kKaigi);
          });
        },
        {{"分類名", "会（タブ）議", "会議"}},
        "SELECT DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG FROM M_DV WHERE DVNO BETWEEN 4 AND 6 ORDER BY DVNO",
        {"2|4|会議|会|1|0", "2|5|会\t議|会|2|0", "2|6|会議|×|3|0"},
        [](QDialog& d) { as<frmDVEdit>(d).txtBunruiMark->setText("議"); },
        {"2|4|会議|議|1|0", "2|5|会\t議|議|2|0", "2|6|会議|×|3|0"},
        [](QDialog& d) { as<frmDVEdit>(d).txtBunruiName->setText("定例会議"); },
        {"2|4|定例会議|会|1|0", "2|5|定例会議|会|2|0", "2|6|定例会議|×|3|0"},
        "分類情報を更新しました。"}},
      {"purpose: name with a tab on its three rows",
       {[](Db& db) { db.execute("UPDATE M_DV SET DVNAME = ? WHERE DVNO IN (4, 5, 6)", {"会\t議"}); },
        [](RunContext& c) {
          // The same name is on all three rows: a save of the mark keeps it on each, and a new
          // name replaces it on each.
          return editor<frmDVEdit>(c, [](frmDVEdit& e) {
            e.setDVCTNO(cfix::kShanai);
            e.setDVNO(cfix::kKaigi);
          });
        },
        {{"分類名", "会（タブ）議", "会議"}},
        "SELECT DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG FROM M_DV WHERE DVNO BETWEEN 4 AND 6 ORDER BY DVNO",
        {"2|4|会\t議|会|1|0", "2|5|会\t議|会|2|0", "2|6|会\t議|×|3|0"},
        [](QDialog& d) { as<frmDVEdit>(d).txtBunruiMark->setText("議"); },
        {"2|4|会\t議|議|1|0", "2|5|会\t議|議|2|0", "2|6|会\t議|×|3|0"},
        [](QDialog& d) { as<frmDVEdit>(d).txtBunruiName->setText("定例会議"); },
        {"2|4|定例会議|会|1|0", "2|5|定例会議|会|2|0", "2|6|定例会議|×|3|0"},
        "分類情報を更新しました。"}},
      {"template: name on two lines",
       {[](Db& db) { db.execute("UPDATE M_FT SET FTNAME = ? WHERE FTNO = 1", {"商談\r\n報告"}); },
        [](RunContext& c) { return editor<frmFTEdit>(c, [](frmFTEdit& e) { e.setFTNO(1); }); },
        {{"様式名", "商談（改行）報告", "商談 報告"}},
        "SELECT FTNO, FTNAME, FORMAT, DEL_FLG FROM M_FT WHERE FTNO = 1",
        {"1|商談\r\n報告|目的：|0"},
        [](QDialog& d) { as<frmFTEdit>(d).txtNotes->setPlainText("目的：\n結果："); },
        {"1|商談\r\n報告|目的：\r\n結果：|0"},
        [](QDialog& d) { as<frmFTEdit>(d).txtFTName->insert("書"); },
        {"1|商談 報告書|目的：|0"},
        "様式情報を更新しました。"}},
      // The box shows each line feed as a line break: nothing to name, and the bytes stay.
      {"template: text with bare line feeds",
       {[](Db& db) { db.execute("UPDATE M_FT SET FORMAT = ? WHERE FTNO = 1", {"目的：\n結果："}); },
        [](RunContext& c) { return editor<frmFTEdit>(c, [](frmFTEdit& e) { e.setFTNO(1); }); },
        {},
        "SELECT FTNO, FTNAME, FORMAT, DEL_FLG FROM M_FT WHERE FTNO = 1",
        {"1|商談報告|目的：\n結果：|0"},
        [](QDialog& d) { as<frmFTEdit>(d).txtFTName->setText("商談記録"); },
        {"1|商談記録|目的：\n結果：|0"},
        [](QDialog& d) {
          // Appends a line so the box's text differs from what was read; the save then writes
          // every line break as \r\n, the first one included, as afterBox shows.
          QPlainTextEdit* notes = as<frmFTEdit>(d).txtNotes;
          notes->moveCursor(QTextCursor::End);
          notes->insertPlainText("\n次回：");
        },
        {"1|商談報告|目的：\r\n結果：\r\n次回：|0"},
        "様式情報を更新しました。"}},
      {"holiday: date the box refuses",
       {[](Db& db) { db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (1, '20250230', '休業')"); },
        [](RunContext& c) {
          // The editor gets the stored date string and the number. 20250230 is no calendar date,
          // so the date box shows the clock's day set in masters(), 2026/12/14.
          return editor<frmHLEdit>(c, [](frmHLEdit& e) {
            e.setYMD("20250230");
            e.setHNO(1);
          });
        },
        {{"日付", "20250230", "2026/12/14"}},
        "SELECT HLNO, HLYMD, HLNAME FROM M_HL WHERE HLNO = 1",
        {"1|20250230|休業"},
        [](QDialog& d) { as<frmHLEdit>(d).txtHLName->setText("臨時休業"); },
        {"1|20250230|臨時休業"},
        [](QDialog& d) { as<frmHLEdit>(d).dtpYMD->setDate(QDate(2027, 3, 1)); },
        {"1|20270301|休業"},
        "休日情報更新しました。"}},
      {"template assignment: template deleted",
       {[](Db& db) {
          // Template 1, assigned in T_FTDV to category 1 purpose 2, is deleted, and a live
          // template 2 is added so the grid has a name to pick.
          db.execute("UPDATE M_FT SET DEL_FLG = 1 WHERE FTNO = 1");
          db.execute("INSERT INTO M_FT (FTNO, FTNAME, FORMAT, DEL_FLG) VALUES (2, '会議録', '議題：', 0)");
        },
        [](RunContext& c) { return std::unique_ptr<QDialog>(std::make_unique<frmFTDVEdit>(c)); },
        {{"様式（訪問／商談）", "商談報告（削除）", "指定なし"}},
        "SELECT CTNO, DVNO, FTNO FROM T_FTDV ORDER BY CTNO, DVNO",
        {"1|2|1"},
        [](QDialog& d) {
          // Giving the 会議 purpose a template adds its row (category 2, purpose 5) and leaves the
          // row pointing at the deleted template as it was.
          SpreadGrid& g = *as<frmFTDVEdit>(d).spdList;
          g.setText(3, gridRow(g, "会議"), "会議録");
        },
        {"1|2|1", "2|5|2"},
        [](QDialog& d) {
          // Replacing the template on the 商談 row itself stores template 2 there, and no row is
          // added.
          SpreadGrid& g = *as<frmFTDVEdit>(d).spdList;
          g.setText(3, gridRow(g, "商談"), "会議録");
        },
        {"1|2|2"},
        "様式情報を更新しました。"}},
  };
  return map;
}


// One master editor on one live record, for the saves that change nothing but what the user
// changed: the record's rows (`where` of `table`) and a name box the user may change.
struct FlagCase {
  const char* table;
  // SQL condition picking the record's rows; for the purpose it spans DVNO 4 to 6, all three
  // status rows.
  const char* where;
  std::function<std::unique_ptr<QDialog>(RunContext&)> open;
  // The box a rename types into, reached through the editor type.
  std::function<QLineEdit*(QDialog&)> nameBox;
  // The column that nameBox's text is stored in, read back together with DEL_FLG after a rename.
  const char* nameColumn;
  const char* saved;
  bool hasFlag = true;  // DEL_FLG
};

// Holiday rows carry no DEL_FLG, so that case gets only the live, nothing-changed run; its record
// is inserted by the test itself.
const QMap<QString, FlagCase>& flagCases() {
  static const QMap<QString, FlagCase> map{
      {"office", {"M_BS", "BSNO = 2", [](RunContext& c) { return editor<frmBSEdit>(c, [](frmBSEdit& e) { e.setBSNO(kOsaka); }); },
                  [](QDialog& d) { return as<frmBSEdit>(d).txtZigyou; }, "BSNAME", "事業所情報を更新しました。"}},
      {"department", {"M_BM", "BMNO = 2", [](RunContext& c) { return editor<frmBMEdit>(c, [](frmBMEdit& e) { e.setBMNO(kSomu); }); },
                      [](QDialog& d) { return as<frmBMEdit>(d).txtBMName; }, "BMNAME", "部門情報を更新しました。"}},
      {"staff", {"M_TN", "TNNO = 3", [](RunContext& c) { return editor<frmTNEdit>(c, [](frmTNEdit& e) { e.setTNNO(sfix::kSato); }); },
                 [](QDialog& d) { return as<frmTNEdit>(d).txtTNName; }, "TNNAME", "担当者情報を更新しました。"}},
      {"category", {"M_CT", "CTNO = 2", [](RunContext& c) { return editor<frmCTEdit>(c, [](frmCTEdit& e) { e.setCTNO(cfix::kShanai); }); },
                    [](QDialog& d) { return as<frmCTEdit>(d).txtBunruiName; }, "CTNAME", "分類カテゴリ情報を更新しました。"}},
      {"purpose", {"M_DV", "DVNO BETWEEN 4 AND 6",
                   [](RunContext& c) {
                     return editor<frmDVEdit>(c, [](frmDVEdit& e) {
                       e.setDVCTNO(cfix::kShanai);
                       e.setDVNO(cfix::kKaigi);
                     });
                   },
                   [](QDialog& d) { return as<frmDVEdit>(d).txtBunruiName; }, "DVNAME", "分類情報を更新しました。"}},
      {"template", {"M_FT", "FTNO = 1", [](RunContext& c) { return editor<frmFTEdit>(c, [](frmFTEdit& e) { e.setFTNO(1); }); },
                    [](QDialog& d) { return as<frmFTEdit>(d).txtFTName; }, "FTNAME", "様式情報を更新しました。"}},
      {"holiday", {"M_HL", "HLNO = 1",
                   [](RunContext& c) {
                     return editor<frmHLEdit>(c, [](frmHLEdit& e) {
                       e.setYMD("20261223");
                       e.setHNO(1);
                     });
                   },
                   [](QDialog& d) { return as<frmHLEdit>(d).txtHLName; }, "HLNAME", "休日情報更新しました。", false}},
  };
  return map;
}

// Selects columns from the case's table aliased T, so callers can ask for T.* and Firebird's
// T.RDB$RECORD_VERSION, ordered by the first two columns. A null where reads the case's own rows,
// and "1 = 1" reads the whole table. For the office case and "*" this is SELECT * FROM M_BS T
// WHERE BSNO = 2 ORDER BY 1, 2.
QStringList flagRows(Db& db, const FlagCase& c, const char* columns, const char* where = nullptr) {
  return dumpRows(db, qPrintable(QStringLiteral("SELECT %1 FROM %2 T WHERE %3 ORDER BY 1, 2")
                                     .arg(QLatin1String(columns), QLatin1String(c.table),
                                          QLatin1String(where ? where : c.where))));
}

// The organisation with its staff and classification, logged in as the administrator.
std::unique_ptr<TestProgram> masters(TestProgram::Mode mode) {
  // The staff and classification fixtures are added on top of the organisation, and the clock is
  // fixed at 2026-12-14 09:00, the day a date box shows when it has nothing it can show.
  auto p = organisation(mode);
  sfix::addStaff(p->ctx->db());
  cfix::addClassification(p->ctx->db());
  p->clock.current = QDateTime(QDate(2026, 12, 14), QTime(9, 0));
  return p;
}

}  // namespace

// Each slot builds its own program through masters(), so no test sees another's writes.
class tst_KeptValues : public QObject {
  Q_OBJECT
 private slots:
  void keptUnlessChanged_data();
  void keptUnlessChanged();
  void savesWriteOnlyWhatChanged_data();
  void savesWriteOnlyWhatChanged();
  // Runs once for each mode row that TestProgram::addModeRows adds; the other tests use the
  // embedded mode only.
  void keptValueChangedMeanwhile_data() { TestProgram::addModeRows(); }
  void keptValueChangedMeanwhile();
  void screenshots();
};

void tst_KeptValues::keptUnlessChanged_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<bool>("changeBox");
  // Two rows per case: one saves after changing another field, one after changing the box itself.
  for (const QString& name : cases().keys()) {
    QTest::newRow(qPrintable(name + ", another field saved")) << name << false;
    QTest::newRow(qPrintable(name + ", the box changed")) << name << true;
  }
}

void tst_KeptValues::keptUnlessChanged() {
  QFETCH(QString, box);
  QFETCH(bool, changeBox);
  const KeptCase& c = cases()[box];
  auto p = masters(TestProgram::Mode::Embedded);
  Db& db = p->ctx->db();
  // The seed is checked before the editor opens, so a wrong seed fails here rather than looking
  // like a wrong save.
  c.store(db);
  QCOMPARE(dumpRows(db, c.dump), c.before);

  // The warning is expected only when the case names values; pending 0 then proves it came during
  // open, and the shown count proves no other message did.
  if (!c.named.isEmpty()) p->presenter.expect(unshownWarning(c.named));
  const std::unique_ptr<QDialog> d = c.open(*p->ctx);
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->presenter.shown.size(), c.named.isEmpty() ? 0 : 1);
  // Opening writes nothing.
  QCOMPARE(dumpRows(db, c.dump), c.before);

  (changeBox ? c.changeBox : c.changeOther)(*d);
  // Exactly this message must follow the click; the empty unexpected list proves nothing else,
  // such as a refusal, was shown.
  p->presenter.expect(QString::fromUtf8(c.saved));
  // Found by object name, so every editor and the assignment grid are driven through the same
  // button name.
  auto* update = d->findChild<QPushButton*>("cmdUpdate");
  QVERIFY(update);
  QTest::mouseClick(update, Qt::LeftButton);
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->presenter.unexpected, QStringList());
  QCOMPARE(dumpRows(db, c.dump), changeBox ? c.afterBox : c.afterOther);
}

// 更新 on every master editor writes only what the user changed. With nothing changed a live
// record gets no write at all (its record versions stay), and a deleted one (DEL_FLG 1, shown
// deleted) is revived. A deleted flag the editor cannot show (2, another tool's) is named when
// it opens and kept: a save of nothing writes nothing, a changed name is stored with the flag
// as it was, and 削除 stays offered.
void tst_KeptValues::savesWriteOnlyWhatChanged_data() {
  QTest::addColumn<QString>("editor");
  QTest::addColumn<int>("flag");
  QTest::addColumn<bool>("rename");
  for (const QString& name : flagCases().keys()) {
    QTest::newRow(qPrintable(name + ", live, nothing changed")) << name << 0 << false;
    if (!flagCases()[name].hasFlag) continue;
    QTest::newRow(qPrintable(name + ", deleted, nothing changed")) << name << 1 << false;
    QTest::newRow(qPrintable(name + ", flag 2, nothing changed")) << name << 2 << false;
    QTest::newRow(qPrintable(name + ", flag 2, name changed")) << name << 2 << true;
  }
}

void tst_KeptValues::savesWriteOnlyWhatChanged() {
  QFETCH(QString, editor);
  QFETCH(int, flag);
  QFETCH(bool, rename);
  const FlagCase& c = flagCases()[editor];
  auto p = masters(TestProgram::Mode::Embedded);
  Db& db = p->ctx->db();
  // The holiday editor's record; it lies outside the other editors' tables, so their comparisons
  // are unaffected.
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (1, '20261223', '休業')");
  // Read before the flag is set, so for flag 1 it is the record as a revival must leave it,
  // DEL_FLG 0 included.
  const QStringList live = flagRows(db, c, "*");
  // Sets the flag on all of the case's rows, so the purpose's three rows are all deleted or all
  // flag 2.
  if (flag != 0) db.execute(QStringLiteral("UPDATE %1 SET DEL_FLG = ? WHERE %2").arg(c.table, c.where), {flag});
  // Every row of the table with its record version: what no write may touch.
  const QStringList before = flagRows(db, c, "T.RDB$RECORD_VERSION, T.*", "1 = 1");

  // Flag 2 is named on opening with a blank box; 削除 is disabled only for flag 1, which the editor
  // shows as deleted.
  if (flag == 2) p->presenter.expect(unshownWarning({{"削除", "2", ""}}));
  const std::unique_ptr<QDialog> d = c.open(*p->ctx);
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->presenter.shown.size(), flag == 2 ? 1 : 0);
  QCOMPARE(d->findChild<QPushButton*>("cmdDelete")->isEnabled(), flag != 1);
  // Flag-2 rows only: the rename must be stored without touching the flag.
  if (rename) c.nameBox(*d)->setText("新しい名前");
  p->presenter.expect(QString::fromUtf8(c.saved));
  QTest::mouseClick(d->findChild<QPushButton*>("cmdUpdate"), Qt::LeftButton);
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->presenter.unexpected, QStringList());

  // Flag 1 must read back exactly as before the deletion. Without a rename, every row of the table
  // keeps its record version, which proves no row was written. With a rename, each of the case's
  // rows holds the new name and flag 2.
  if (flag == 1) {
    QCOMPARE(flagRows(db, c, "*"), live);
  } else if (!rename) {
    QCOMPARE(flagRows(db, c, "T.RDB$RECORD_VERSION, T.*", "1 = 1"), before);
  } else {
    const QString names = QStringLiteral("T.%1, T.DEL_FLG").arg(QLatin1String(c.nameColumn));
    for (const QString& row : flagRows(db, c, qPrintable(names))) QCOMPARE(row, QStringLiteral("新しい名前|2"));
  }
}

// Another user (or an import) moves the department whose office was deleted while its editor
// is open: the save is refused, the editor reads it again and names what is stored now, and the
// next save keeps that, never the value first read or the blank the box shows.
void tst_KeptValues::keptValueChangedMeanwhile() {
  QFETCH(TestProgram::Mode, mode);
  auto p = masters(mode);
  Db& db = p->ctx->db();
  // Department 5's office is deleted, so opening names it and leaves the office box blank.
  p->presenter.expect(unshownWarning({{"事業所名", "旧札幌（削除）", ""}}));
  frmBMEdit e(*p->ctx);
  e.setBMNO(kSapporoEigyo);
  e.Initialize();
  QCOMPARE(p->presenter.pending(), 0);

  // A second session moves department 5 to kMissingOffice while the editor is open; exactly one
  // row must change.
  OtherRun b(*p, kAdmin);
  QCOMPARE(b.ctx.connection->execute("UPDATE M_BM SET BSNO = ? WHERE BMNO = ?", {kMissingOffice, kSapporoEigyo}), 1);
  // The rename is typed after the other session's change, so the save must detect that the record
  // changed since it was read.
  e.txtBMName->setText("札幌支部");
  // The refusal and then the reopening warning for the office now stored must both come from the
  // one click.
  p->presenter.expect("部門「札幌営業部」は、画面を開いた後に他のユーザまたはCSVの取込で更新されました。\r\n"
                      "保存を中止し、部門情報を読み込み直します。内容を確認してから、もう一度更新してください。");
  p->presenter.expect(unshownWarning({{"事業所名", "事業所№9", ""}}));
  QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  QCOMPARE(p->presenter.pending(), 0);
  // The refused save wrote nothing, and the reload put the stored name back in the box, dropping
  // the typed rename.
  QCOMPARE(dumpRows(db, "SELECT BMNO, BSNO, BMNAME, DEL_FLG FROM M_BM WHERE BMNO = 5"), QStringList{"5|9|札幌営業部|0"});
  QCOMPARE(e.txtBMName->text(), QString("札幌営業部"));

  // The retyped rename is saved with BSNO 9 as stored now; it is read back through the other
  // session's connection, which sees only committed rows.
  e.txtBMName->setText("札幌支部");
  p->presenter.expect("部門情報を更新しました。");
  QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->presenter.unexpected, QStringList());
  QCOMPARE(dumpRows(*b.ctx.connection, "SELECT BMNO, BSNO, BMNAME, DEL_FLG FROM M_BM WHERE BMNO = 5"),
           QStringList{"5|9|札幌支部|0"});
  // Neither the refusal nor the save left a transaction open on the editor's connection.
  QVERIFY(!db.inTransaction());
}

// The staff editor on 田中, whose department was deleted: the box stands blank.
void tst_KeptValues::screenshots() {
  auto p = masters(TestProgram::Mode::Embedded);
  p->presenter.expect(unshownWarning({{"部門名", "旧企画部（削除）", ""}}));
  frmTNEdit e(*p->ctx);
  e.setTNNO(sfix::kTanaka);
  e.Initialize();
  e.show();
  QVERIFY(QTest::qWaitForWindowExposed(&e));
  // Waits for the window to be exposed so the grab holds the drawn editor with its blank
  // department box.
  QVERIFY(e.grab().save(testOutputPath("frmTNEdit_keptDepartment.png")));
  QCOMPARE(p->presenter.pending(), 0);
}

QTEST_MAIN(tst_KeptValues)
#include "tst_KeptValues.moc"
