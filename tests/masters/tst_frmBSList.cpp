/*
 * Drives the office list screen and its editor dialog through their widgets, checking grid rows,
 * messages, the stored M_BS row and the save log lines. init adds three offices to the fixture
 * organisation: one whose name holds a quote and a percent sign, one whose name holds an
 * underscore and has no start month, and one whose name differs from the underscore one only at
 * that character. These let the filter and save paths be checked against SQL special characters
 * and a null month. As in the department tests, editor actions are scripted through
 * p->dialogs.expectDialog before the opening click. cleanup requires that every expected message
 * and dialog was used up.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "MasterFixture.h"
#include "core/Codes.h"
#include "masters/frmBSEdit.h"
#include "masters/frmBSList.h"
#include "platform/grid/SpreadGrid.h"

using namespace mfix;

// The office list and editor on the master screen frame.
class tst_frmBSList : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void listAndFilter_data();
  void listAndFilter();
  void editor_data();
  void editor();
  void reselectAfterEdit_data();
  void reselectAfterEdit();
  void startMonthOfTheLoginOfficeTakesEffectAtOnce();
  void officeChangedByAnotherUserOpensWithItsRecord();
  void screenshots();

 private:
  // Column 1 holds the office number here; returns 0 when the office is not listed.
  int rowOf(frmBSList& list, int bsno) {
    for (int r = 1; r <= list.spdList->maxRows(); ++r)
      if (list.spdList->text(1, r).toInt() == bsno) return r;
    return 0;
  }
  std::unique_ptr<TestProgram> p;
};

void tst_frmBSList::init() {
  p = organisation();
  Db& db = p->ctx->db();
  office(db, 4, "O'Hara 10%商事", 10);
  // A null ACCOUNTMONTH, shown in the grid and the editor as blank.
  office(db, 5, "名古屋_支店", QVariant());
  office(db, 6, "名古屋X支店", 12);
}

void tst_frmBSList::cleanup() {
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->dialogs.pending(), 0);
  QVERIFY(p->presenter.unexpected.isEmpty());
  QVERIFY(!p->run.ended());
  p.reset();
}

void tst_frmBSList::listAndFilter_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<bool>("deleted");
  QTest::addColumn<QStringList>("rows");
  // The month is shown with a suffix in column 3 and as a bare number in hidden column 5; × marks
  // the deleted office.
  const QString honsha = "1|本社| 4月||4", osaka = "2|大阪| 1月||1", sapporo = "3|旧札幌| 4月|×|4",
                ohara = "4|O'Hara 10%商事|10月||10", nagoyaU = "5|名古屋_支店|||", nagoyaX = "6|名古屋X支店|12月||12";
  QTest::newRow("all live") << "" << false << QStringList{honsha, osaka, ohara, nagoyaU, nagoyaX};
  // A filter made only of blanks lists every live office.
  QTest::newRow("blanks only list all") << "   " << false << QStringList{honsha, osaka, ohara, nagoyaU, nagoyaX};
  QTest::newRow("with deleted") << "" << true << QStringList{honsha, osaka, sapporo, ohara, nagoyaU, nagoyaX};
  QTest::newRow("part of a name") << "阪" << false << QStringList{osaka};
  QTest::newRow("a quote") << "O'H" << false << QStringList{ohara};
  // % and _ are matched literally, not as LIKE wildcards, so 名古屋X支店 does not match 屋_支.
  QTest::newRow("percent means itself") << "10%商" << false << QStringList{ohara};
  QTest::newRow("underscore means itself") << "屋_支" << false << QStringList{nagoyaU};
  // The filter is not trimmed, so the trailing blank prevents any match.
  QTest::newRow("typed as is: the blank counts") << "大阪 " << false << QStringList{};
}

void tst_frmBSList::listAndFilter() {
  QFETCH(QString, filter);
  QFETCH(bool, deleted);
  QFETCH(QStringList, rows);
  frmBSList list(*p->ctx);
  // Unlike the department list, this list is filled as soon as it opens.
  QCOMPARE(list.spdList->maxRows(), 5);  // opened on every live office
  if (!filter.isEmpty()) list.txtZigyou->insert(filter);
  if (deleted) list.chkDelZigyou->click();
  QCOMPARE(list.spdList->maxRows(), filter.isEmpty() && !deleted ? 5 : 0);  // a filter change empties it
  // The no-match notice is expected only for rows that find nothing.
  if (rows.isEmpty()) p->presenter.expect("検索条件に一致するデータは存在しません。");
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  QCOMPARE(gridRows(*list.spdList), rows);
  QVERIFY(list.spdList->isColHidden(5));
}

void tst_frmBSList::editor_data() {
  QTest::addColumn<int>("bsno");   // 0: 追加
  QTest::addColumn<QString>("name");  // null: as it opened
  QTest::addColumn<int>("month");     // -1: as it opened; 0 the blank entry
  QTest::addColumn<QString>("button");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QString>("stored");  // "BSNAME|ACCOUNTMONTH|DEL_FLG" of the office (7 for an add)
  QTest::addColumn<QString>("logLine");
  const QString none;
  QTest::newRow("add") << 0 << "福岡" << 10 << "update" << QStringList{"事業所情報を追加しました。"} << "福岡|10|0"
                       << "【追加】事業所No : 7";
  // Trailing blanks are trimmed from the name before it is stored.
  QTest::newRow("add right-trims") << 0 << "福岡  " << 1 << "update" << QStringList{"事業所情報を追加しました。"}
                                   << "福岡|1|0" << "【追加】事業所No : 7";
  QTest::newRow("blank-only name refused") << 0 << "   " << 4 << "update"
                                           << QStringList{"事業所が入力されていません。"} << none << none;
  QTest::newRow("no month") << 0 << "福岡" << 0 << "update" << QStringList{"年度開始月が選択されていません。"} << none
                            << none;
  // A deleted office's name is refused, even with a trailing blank added.
  QTest::newRow("deleted office's name refused")
      << 0 << "旧札幌 " << 4 << "update" << QStringList{"同一事業所名があるため追加できません。"} << none << none;
  QTest::newRow("own unchanged name") << 2 << QString() << -1 << "update"
                                      << QStringList{"事業所情報を更新しました。"} << "大阪|1|0" << "【更新】事業所No : 2";
  QTest::newRow("another's name refused on update")
      << 2 << "本社" << -1 << "update" << QStringList{"同一事業所名があるため更新できません。"} << "大阪|1|0" << none;
  QTest::newRow("quote round-trips") << 2 << "大阪'南" << 12 << "update" << QStringList{"事業所情報を更新しました。"}
                                     << "大阪'南|12|0" << "【更新】事業所No : 2";
  // Saving the deleted office unchanged stores it live again.
  QTest::newRow("revive") << 3 << QString() << -1 << "update" << QStringList{"事業所情報を更新しました。"}
                          << "旧札幌|4|0" << "【更新】事業所No : 3";
  QTest::newRow("delete") << 2 << QString() << -1 << "delete" << QStringList{"事業所情報を削除しました。"}
                          << "大阪|1|1" << "【削除】事業所No : 2";
}

void tst_frmBSList::editor() {
  QFETCH(int, bsno);
  QFETCH(QString, name);
  QFETCH(int, month);
  QFETCH(QString, button);
  QFETCH(QStringList, messages);
  QFETCH(QString, stored);
  QFETCH(QString, logLine);
  frmBSList list(*p->ctx);
  // Deleted offices are listed so that office 3 can be opened.
  list.chkDelZigyou->click();
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  for (const QString& m : messages) p->presenter.expect(m);
  const int logStart = int(p->logLines().size());
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmBSEdit&>(d);
    QCOMPARE(e.cmdUpdate->text(), bsno ? QString("更新") : QString("追加"));
    // Not in add mode, not for the login user's own office (1), not for a deleted one (3).
    QCOMPARE(e.cmdDelete->isEnabled(), bsno == 2);
    // 13 entries: a blank one, then 01 to 12, so an entry's index equals its month number.
    QCOMPARE(e.cmbBeinningMonth->count(), 13);
    QCOMPARE(e.cmbBeinningMonth->itemText(1), QString("01"));
    if (!name.isNull()) e.txtZigyou->setText(name);
    if (month >= 0) e.cmbBeinningMonth->setCurrentIndex(month);
    QTest::mouseClick(button == "delete" ? e.cmdDelete : e.cmdUpdate, Qt::LeftButton);
    if (e.isVisible()) QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
  });
  if (bsno)
    emit list.spdList->dblClick(2, rowOf(list, bsno));
  else
    QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  // COALESCE turns a null month into an empty field instead of a null for the whole string.
  QSqlQuery q = p->ctx->db().exec("SELECT BSNAME || '|' || COALESCE(CAST(ACCOUNTMONTH AS VARCHAR(2)), '') || '|' || DEL_FLG FROM M_BS "
                                  "WHERE BSNO = ?",
                                  {bsno ? bsno : 7});
  QCOMPARE(q.next() ? q.value(0).toString() : QString(), stored);
  QStringList lines;
  for (const QString& l : p->logLines().mid(logStart)) lines << l.mid(9);
  // The editor's LOAD line must be the first line logged after the click.
  QCOMPARE(lines.first(), QString("事業所編集画面 LOAD"));
  QCOMPARE(lines.filter("【").join(u'/'), logLine);
  QVERIFY(lines.contains("事業所編集画面 UNLOAD"));
}

void tst_frmBSList::reselectAfterEdit_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<int>("bsno");
  QTest::addColumn<QString>("newName");
  QTest::addColumn<int>("selected");
  QTest::newRow("same rows: the clicked row") << "" << kOsaka << "大阪第二" << 2;
  // Office 6 renamed 岐阜 drops out of the 名古屋 filter, so the selection falls back to row 1.
  QTest::newRow("left the filter: row 1") << "名古屋" << 6 << "岐阜" << 1;
}

void tst_frmBSList::reselectAfterEdit() {
  QFETCH(QString, filter);
  QFETCH(int, bsno);
  QFETCH(QString, newName);
  QFETCH(int, selected);
  frmBSList list(*p->ctx);
  list.txtZigyou->setText(filter);
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  p->presenter.expect("事業所情報を更新しました。");
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmBSEdit&>(d);
    e.txtZigyou->setText(newName);
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  });
  const int row = rowOf(list, bsno);
  // Both cases edit the office that sits in row 2 before the save.
  QCOMPARE(row, 2);
  emit list.spdList->dblClick(2, row);
  QCOMPARE(list.selectedRow(), selected);
}

void tst_frmBSList::startMonthOfTheLoginOfficeTakesEffectAtOnce() {
  QString from, to;
  // The year range follows the login's start month: for 2026/12 with month 4 it runs from 202604
  // to 202703.
  QVERIFY(PNX_GetYearRange("2026/12", p->ctx->login.accountMonth, from, to));
  QCOMPARE(from + "-" + to, QString("202604-202703"));
  frmBSList list(*p->ctx);
  p->presenter.expect("事業所情報を更新しました。");
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmBSEdit&>(d);
    QVERIFY(!e.cmdDelete->isEnabled());  // the login user's own office
    // Index 10 is month 10, given the blank entry at index 0.
    e.cmbBeinningMonth->setCurrentIndex(10);
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  });
  emit list.spdList->dblClick(2, rowOf(list, kHonsha));
  QCOMPARE(p->ctx->login.accountMonth, 10);
  QVERIFY(PNX_GetYearRange("2026/12", p->ctx->login.accountMonth, from, to));
  QCOMPARE(from + "-" + to, QString("202610-202709"));
  // The reloaded grid shows the new month for 本社 in column 3.
  QCOMPARE(list.spdList->text(3, rowOf(list, kHonsha)), QString("10月"));
}

void tst_frmBSList::officeChangedByAnotherUserOpensWithItsRecord() {
  frmBSList list(*p->ctx);
  // Another workstation changes 大阪's start month after the list was read, and a row without
  // a month has none to pass.
  p->otherConnection()->execute("UPDATE M_BS SET ACCOUNTMONTH = 7 WHERE BSNO = 2");
  for (int bsno : {kOsaka, 5}) {
    p->dialogs.expectDialog([&](QDialog& d) {
      auto& e = dynamic_cast<frmBSEdit&>(d);
      QCOMPARE(e.cmdUpdate->text(), QString("更新"));
      QCOMPARE(e.txtZigyou->text(), bsno == kOsaka ? QString("大阪") : QString("名古屋_支店"));
      // The editor reads the stored record when it opens, so it shows 07 instead of the month the
      // list read, and blank for office 5's null month.
      QCOMPARE(e.cmbBeinningMonth->currentText(), bsno == kOsaka ? QString("07") : QString());
      QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
    });
    emit list.spdList->dblClick(2, rowOf(list, bsno));
  }
}

void tst_frmBSList::screenshots() {
  frmBSList list(*p->ctx);
  // The size fixes the geometry of the saved screenshot.
  list.resize(760, 380);
  list.chkDelZigyou->click();
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&list));
  QVERIFY(list.grab().save(testOutputPath("frmBSList.png")));
  p->dialogs.expectDialog([&](QDialog& d) {
    QVERIFY(d.grab().save(testOutputPath("frmBSEdit_add.png")));
    QTest::mouseClick(dynamic_cast<frmBSEdit&>(d).cmdCancel, Qt::LeftButton);
  });
  QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  p->dialogs.expectDialog([&](QDialog& d) {
    QVERIFY(d.grab().save(testOutputPath("frmBSEdit_update.png")));
    QTest::mouseClick(dynamic_cast<frmBSEdit&>(d).cmdCancel, Qt::LeftButton);
  });
  // Row 1 is 本社 in the list that includes deleted offices, opened to capture the editor in update
  // mode.
  emit list.spdList->dblClick(2, 1);
}

QTEST_MAIN(tst_frmBSList)
#include "tst_frmBSList.moc"
