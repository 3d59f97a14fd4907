#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "MasterFixture.h"
#include "ManageMenuFixture.h"
#include "masters/MasterScreens.h"
#include "masters/frmHLEdit.h"
#include "masters/frmHLList.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/MessagePresenter.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"
#include "shell/FormRegistry.h"
#include "shell/ScreenManagement.h"
#include "shell/frmMain.h"
#include "shell/frmMainMenu.h"
#include "shell/frmManageMenu.h"

using namespace mfix;

namespace {

// Holidays of two years, numbered out of date order.
void addHolidays(Db& db) {
  const struct { int no; const char* ymd; const char* name; } rows[] = {
      {1, "20260101", "元日"}, {2, "20250101", "元日"}, {3, "20260211", "建国記念の日"}, {4, "20251103", "文化の日"}};
  for (const auto& r : rows)
    db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (?, ?, ?)", {r.no, r.ymd, QString::fromUtf8(r.name)});
}

// Every holiday as "number:date:name", by number.
QString stored(Db& db) {
  return db.scalar("SELECT LIST(T, '/') FROM (SELECT HLNO || ':' || HLYMD || ':' || HLNAME AS T FROM M_HL ORDER BY HLNO)")
      .toString();
}

QStringList boxTexts(const QComboBox* box) {
  QStringList t;
  for (int i = 0; i < box->count(); ++i) t << box->itemText(i);
  return t;
}

}  // namespace

// The holiday list and editor: the year box, the same-date question, the hard delete.
class tst_frmHLList : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void listAndYearBox();
  void saveKeepsTheChosenYear_data();
  void saveKeepsTheChosenYear();
  void editor_data();
  void editor();
  void storedDateTheBoxCannotShow_data();
  void storedDateTheBoxCannotShow();
  void typedDate_data();
  void typedDate();
  void openedFromTheManagementMenu();
  void screenshots();

 private:
  static void chooseYear(frmHLList& list, const QString& year) {
    const int i = list.cmbYear->findText(year);
    QVERIFY(i >= 0);
    PNX_ComboSelect(list.cmbYear, i);
  }
  static int rowOf(const frmHLList& list, int hlno) {
    for (int r = 1; r <= list.spdList->maxRows(); ++r)
      if (list.spdList->text(1, r).toInt() == hlno) return r;
    return 0;
  }
  QStringList log() const {
    QStringList out;
    for (const QString& l : p->logLines().mid(m_logStart)) out << l.mid(9);
    return out;
  }
  std::unique_ptr<TestProgram> p;
  int m_logStart = 0;
};

void tst_frmHLList::init() {
  p = organisation();
  addHolidays(p->ctx->db());
  m_logStart = int(p->logLines().size());
}

void tst_frmHLList::cleanup() {
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->dialogs.pending(), 0);
  QVERIFY(p->presenter.unexpected.isEmpty());
  QVERIFY(!p->run.ended());
  p.reset();
}

void tst_frmHLList::listAndYearBox() {
  frmHLList list(*p->ctx);
  // Every year in date order, the blank year chosen; the box offers the years with holidays.
  QCOMPARE(gridRows(*list.spdList), (QStringList{"2|2025|01/01|元日|20250101", "4|2025|11/03|文化の日|20251103",
                                                 "1|2026|01/01|元日|20260101", "3|2026|02/11|建国記念の日|20260211"}));
  QVERIFY(list.spdList->isColHidden(1));
  QVERIFY(list.spdList->isColHidden(5));
  QCOMPARE(list.cmbYear->currentText(), QString());
  QCOMPARE(boxTexts(list.cmbYear), (QStringList{"", "2025", "2026"}));
  chooseYear(list, "2026");
  QCOMPARE(list.spdList->maxRows(), 0);
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  QCOMPARE(gridRows(*list.spdList), (QStringList{"1|2026|01/01|元日|20260101", "3|2026|02/11|建国記念の日|20260211"}));
  // The year's holidays were removed meanwhile by another user.
  p->otherConnection()->execute("DELETE FROM M_HL WHERE HLYMD LIKE '2026%'");
  p->presenter.expect("検索条件に一致するデータは存在しません。");
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  QCOMPARE(p->presenter.shown.last().style, 64);
  QCOMPARE(list.spdList->maxRows(), 0);
  // A holiday of the year 9999, stored before the date boxes kept to their range of dates,
  // is found under its year.
  p->ctx->db().execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (9, '99991231', '古い休日')");
  frmHLList again(*p->ctx);
  chooseYear(again, "9999");
  QTest::mouseClick(again.cmdSerach, Qt::LeftButton);
  QCOMPARE(gridRows(*again.spdList), QStringList{"9|9999|12/31|古い休日|99991231"});
  // 追加 for that year proposes today: a date box keeps to the range of dates.
  p->dialogs.expectDialog([&](QDialog& d) { QCOMPARE(dynamic_cast<frmHLEdit&>(d).dtpYMD->date(), QDate(2026, 12, 14)); });
  QTest::mouseClick(again.cmbAdd, Qt::LeftButton);
}

void tst_frmHLList::saveKeepsTheChosenYear_data() {
  QTest::addColumn<bool>("byRow");
  QTest::newRow("追加") << false;
  QTest::newRow("double-click") << true;
}

void tst_frmHLList::saveKeepsTheChosenYear() {
  QFETCH(bool, byRow);
  frmHLList list(*p->ctx);
  chooseYear(list, "2026");
  QTest::mouseClick(list.cmdSerach, Qt::LeftButton);
  p->presenter.expect(byRow ? "休日情報更新しました。" : "休日情報追加しました。");
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmHLEdit&>(d);
    e.dtpYMD->setDate(QDate(2027, 5, 3));  // the first holiday of a new year
    e.txtHLName->setText("憲法記念日");
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  });
  if (byRow)
    emit list.spdList->dblClick(4, rowOf(list, 3));
  else
    QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  QCOMPARE(boxTexts(list.cmbYear), (QStringList{"", "2025", "2026", "2027"}));
  QCOMPARE(list.cmbYear->currentText(), QString("2026"));
  QCOMPARE(list.spdList->text(4, 1), QString("元日"));
  QCOMPARE(list.spdList->maxRows(), byRow ? 1 : 2);
  // No row is selected again.
  QCOMPARE(list.selectedRow(), 0);
}

void tst_frmHLList::editor_data() {
  // How the editor opens: "add" with the year box's choice, "row" by a double-click on the
  // holiday `hlno` of the list of every year, "below" by one under the last row. The clock's
  // date, the date it opens on, the date picked (null: as it opened), the name typed (null: as
  // it opened), the button, the messages with their answers (a trailing "=No" answers No),
  // every holiday afterwards, the log line of the write.
  QTest::addColumn<QString>("open");
  QTest::addColumn<QString>("year");
  QTest::addColumn<int>("hlno");
  QTest::addColumn<QDate>("today");
  QTest::addColumn<QString>("opensOn");
  QTest::addColumn<QDate>("pick");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QString>("after");
  QTest::addColumn<QString>("logLine");
  const QDate today(2026, 12, 14), keep;
  const QString before = "1:20260101:元日/2:20250101:元日/3:20260211:建国記念の日/4:20251103:文化の日", none;
  QTest::newRow("blank year: today, the name as typed")
      << "add" << "" << 0 << today << "2026/12/14" << keep << "  創立記念日 " << "update"
      << QStringList{"休日情報追加しました。"} << before + "/5:20261214:  創立記念日 " << "【追加】休日No : 5";
  QTest::newRow("a year: today's month and day in it")
      << "add" << "2025" << 0 << today << "2025/12/14" << keep << "振替休日" << "update"
      << QStringList{"休日情報追加しました。"} << before + "/5:20251214:振替休日" << "【追加】休日No : 5";
  QTest::newRow("29 February in a year without one")
      << "add" << "2025" << 0 << QDate(2028, 2, 29) << "2025/02/28" << keep << "臨時休業" << "update"
      << QStringList{"休日情報追加しました。"} << before + "/5:20250228:臨時休業" << "【追加】休日No : 5";
  QTest::newRow("below the last row: add on today")
      << "below" << "" << 0 << today << "2026/12/14" << keep << "年末休暇" << "update"
      << QStringList{"休日情報追加しました。"} << before + "/5:20261214:年末休暇" << "【追加】休日No : 5";
  QTest::newRow("taken date, Yes: that holiday renamed")
      << "add" << "" << 0 << today << "2026/12/14" << QDate(2026, 1, 1) << " 元旦 " << "update"
      << QStringList{"同じ日付の休日情報がありますが、更新しますか。", "休日情報更新しました。"}
      << "1:20260101:元旦/2:20250101:元日/3:20260211:建国記念の日/4:20251103:文化の日" << "【更新】休日No : 1";
  QTest::newRow("taken date, No: nothing, the editor stays")
      << "add" << "" << 0 << today << "2026/12/14" << QDate(2026, 1, 1) << "元旦" << "update"
      << QStringList{"同じ日付の休日情報がありますが、更新しますか。=No"} << before << none;
  QTest::newRow("edit onto a taken date: no question")
      << "row" << "" << 4 << today << "2025/11/03" << QDate(2025, 1, 1) << QString() << "update"
      << QStringList{"休日情報更新しました。"}
      << "1:20260101:元日/2:20250101:元日/3:20260211:建国記念の日/4:20250101:文化の日" << "【更新】休日No : 4";
  QTest::newRow("edit trims the name")
      << "row" << "" << 3 << today << "2026/02/11" << keep << "  建国記念日  " << "update"
      << QStringList{"休日情報更新しました。"}
      << "1:20260101:元日/2:20250101:元日/3:20260211:建国記念日/4:20251103:文化の日" << "【更新】休日No : 3";
  QTest::newRow("blank name") << "add" << "" << 0 << today << "2026/12/14" << keep << "   " << "update"
                              << QStringList{"名称が入力されていません。"} << before << none;
  QTest::newRow("delete, Yes: gone for good, whatever the picker shows")
      << "row" << "" << 3 << today << "2026/02/11" << QDate(2026, 3, 1) << QString() << "delete"
      << QStringList{"削除してよろしいですか？", "休日情報を削除しました。"}
      << "1:20260101:元日/2:20250101:元日/4:20251103:文化の日" << "【削除】休日No : 3 休日名 : 建国記念の日";
  QTest::newRow("delete, No") << "row" << "" << 3 << today << "2026/02/11" << keep << QString() << "delete"
                              << QStringList{"削除してよろしいですか？=No"} << before << none;
}

void tst_frmHLList::editor() {
  QFETCH(QString, open);
  QFETCH(QString, year);
  QFETCH(int, hlno);
  QFETCH(QDate, today);
  QFETCH(QString, opensOn);
  QFETCH(QDate, pick);
  QFETCH(QString, name);
  QFETCH(QString, button);
  QFETCH(QStringList, messages);
  QFETCH(QString, after);
  QFETCH(QString, logLine);
  p->clock.current = QDateTime(today, QTime(9, 0));
  frmHLList list(*p->ctx);
  if (!year.isEmpty()) chooseYear(list, year);
  for (const QString& m : messages)
    p->presenter.expect(m.section("=", 0, 0), m.endsWith("=No") ? MsgAnswer::No : MsgAnswer::Yes);
  bool shown = false;
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmHLEdit&>(d);
    shown = true;
    QCOMPARE(e.windowTitle(), QString("休日編集"));
    QCOMPARE(e.dtpYMD->date().toString("yyyy/MM/dd"), opensOn);
    QCOMPARE(e.cmdUpdate->text(), open == "row" ? QString("更新") : QString("追加"));
    QCOMPARE(e.cmdDelete->isEnabled(), open == "row");
    if (pick.isValid()) e.dtpYMD->setDate(pick);
    if (!name.isNull()) {
      e.txtHLName->selectAll();
      e.txtHLName->insert(name);
    }
    QTest::mouseClick(button == "delete" ? e.cmdDelete : e.cmdUpdate, Qt::LeftButton);
    // A refusal or a No leaves the editor open with its input; the user cancels.
    if (e.isVisible() || e.result() == QDialog::Rejected) {
      if (!name.isNull()) QCOMPARE(e.txtHLName->text(), name);
      QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
    }
  });
  if (open == "add")
    QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  else
    emit list.spdList->dblClick(2, open == "row" ? rowOf(list, hlno) : list.spdList->maxRows() + 1);
  QVERIFY(shown);
  QCOMPARE(p->presenter.shown.size(), messages.size());
  for (int i = 0; i < messages.size(); ++i) {
    const QString& m = messages.at(i);
    const int style = m.startsWith("同じ日付") ? 36 : m.startsWith("削除して") ? 292 : m.endsWith("しました。") ? 64 : 48;
    QCOMPARE(p->presenter.shown.at(i).style, style);
  }
  QCOMPARE(stored(p->ctx->db()), after);
  const QStringList lines = log();
  QVERIFY(lines.contains("休日編集画面 LOAD"));
  QVERIFY(lines.contains("休日編集画面 UNLOAD"));
  QCOMPARE(lines.filter("【").join(u'/'), logLine);
  // After a write the list shows what is stored, of the year chosen.
  if (!logLine.isEmpty() && year.isEmpty())
    QCOMPARE(list.spdList->maxRows(), int(after.count(u'/')) + 1);
}

// A holiday of existing data on a day the box cannot show: the editor says so once, naming
// the value and the date the box shows in its place (today's). A save that leaves the date
// box keeps the stored date exactly, and finds the holiday by it; a date the user picks is
// stored as shown.
void tst_frmHLList::storedDateTheBoxCannotShow_data() {
  QTest::addColumn<QString>("storedYmd");
  QTest::addColumn<QDate>("pick");  // null: the date box is left as it opened
  const struct { const char* row; const char* ymd; } dates[] = {
      {"30 February", "20250230"}, {"past the range", "99990121"}, {"before the range", "18991231"}};
  for (const auto& d : dates) {
    QTest::newRow((QByteArray(d.row) + ", name changed").constData()) << d.ymd << QDate();
    QTest::newRow((QByteArray(d.row) + ", date picked").constData()) << d.ymd << QDate(2027, 3, 1);
  }
}

void tst_frmHLList::storedDateTheBoxCannotShow() {
  QFETCH(QString, storedYmd);
  QFETCH(QDate, pick);
  p->clock.current = QDateTime(QDate(2026, 12, 14), QTime(9, 0));
  p->ctx->db().execute("UPDATE M_HL SET HLYMD = ? WHERE HLNO = 4", {storedYmd});
  frmHLList list(*p->ctx);
  p->presenter.expect(QStringLiteral("保存されている次の値は、この画面にそのまま表示できません。\r\n「日付」：%1\r\n"
                                     "　→ 2026/12/14\r\n欄を変更しなければ、保存されている値のまま残ります。"
                                     "欄を変更して保存すると、表示している値（→の後）が保存されます。")
                          .arg(storedYmd));
  p->presenter.expect(QStringLiteral("休日情報更新しました。"));
  bool shown = false;
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmHLEdit&>(d);
    shown = true;
    QCOMPARE(p->presenter.pending(), 1);
    QCOMPARE(e.dtpYMD->date(), QDate(2026, 12, 14));
    e.txtHLName->setText("文化の日（振替）");
    if (pick.isValid()) e.dtpYMD->setDate(pick);
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
  });
  const int row = rowOf(list, 4);
  QVERIFY(row > 0);
  emit list.spdList->dblClick(2, row);
  QVERIFY(shown);
  const QString ymd = pick.isValid() ? pick.toString("yyyyMMdd") : storedYmd;
  QCOMPARE(stored(p->ctx->db()).split(u'/').last(), QStringLiteral("4:%1:文化の日（振替）").arg(ymd));
  QCOMPARE(log().filter("【"), QStringList{"【更新】休日No : 4"});
}

void tst_frmHLList::typedDate_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QString>("added");  // the new holiday's date, empty for none
  QTest::addColumn<bool>("left");      // the focus leaves the date box before 追加
  const QStringList saved{"休日情報追加しました。"}, wrong{"入力した日付に誤りがあります。"};
  QTest::newRow("slashes") << "2027/1/3" << saved << "20270103" << false;
  QTest::newRow("digits") << "20270103" << saved << "20270103" << false;
  QTest::newRow("no such day") << "2027/02/30" << wrong << "" << false;
  QTest::newRow("year 1") << "0001/01/01" << wrong << "" << false;
  // Refused when the focus left: the box shows its date again, and that date is saved.
  QTest::newRow("no such day, left") << "2027/02/30" << saved << "20261214" << true;
  QTest::newRow("year 1, left") << "0001/01/01" << saved << "20261214" << true;
  QTest::newRow("after the range, left") << "9999/12/27" << saved << "20261214" << true;
  QTest::newRow("digits, left") << "20270103" << saved << "20270103" << true;
}

// The date typed into the editor; text that is no date is refused and never stored as some
// other day: while it is shown, with the editor's message; once the box has refused it and
// shows its date again, that date is what 追加 saves.
void tst_frmHLList::typedDate() {
  QFETCH(QString, typed);
  QFETCH(QStringList, messages);
  QFETCH(QString, added);
  QFETCH(bool, left);
  frmHLList list(*p->ctx);
  for (const QString& m : messages) p->presenter.expect(m);
  p->dialogs.expectDialog([&](QDialog& d) {
    auto& e = dynamic_cast<frmHLEdit&>(d);
    e.txtHLName->setText("臨時休業");
    if (left) {
      QApplication::setActiveWindow(&d);
      QVERIFY(QTest::qWaitForWindowActive(&d));
      e.dtpYMD->setFocus(Qt::TabFocusReason);
      QTRY_VERIFY(e.dtpYMD->lineEdit()->hasFocus());
    }
    e.dtpYMD->lineEdit()->selectAll();
    QTest::keyClicks(e.dtpYMD, typed);
    if (left) {
      e.txtHLName->setFocus(Qt::TabFocusReason);
      QTRY_VERIFY(e.txtHLName->hasFocus());
      QCOMPARE(e.dtpYMD->text(), e.dtpYMD->displayText(e.dtpYMD->date()));
    }
    QTest::mouseClick(e.cmdUpdate, Qt::LeftButton);
    if (added.isEmpty()) {
      QCOMPARE(e.dtpYMD->date(), QDate(2026, 12, 14));
      QTest::mouseClick(e.cmdCancel, Qt::LeftButton);
    }
  });
  QTest::mouseClick(list.cmbAdd, Qt::LeftButton);
  QCOMPARE(p->presenter.pending(), 0);
  const QString rows = stored(p->ctx->db());
  QCOMPARE(rows.contains(u"臨時休業"), !added.isEmpty());
  if (!added.isEmpty()) QVERIFY(rows.contains(added + QStringLiteral(":臨時休業")));
}

void tst_frmHLList::openedFromTheManagementMenu() {
  RunContext& ctx = *p->ctx;
  frmManageMenu* manage = mfix::openManageMenu(ctx, {"frmHLList"});
  QVERIFY(manage);
  QVERIFY(!manage->cmdHoliday->isEnabled());
  registerMasterScreens();
  PNX_MenuButtonSet(ctx, manage, true, nullptr);
  QVERIFY(manage->cmdHoliday->isEnabled());
  QTest::mouseClick(manage->cmdHoliday, Qt::LeftButton);
  auto* list = qobject_cast<frmHLList*>(PNX_FindForm(ctx, "frmHLList"));
  QVERIFY(list);
  QCOMPARE(list->spdList->maxRows(), 4);
  QVERIFY(log().contains("休日一覧画面表示"));
  QVERIFY(log().contains("休日一覧画面 LOAD"));
  p->dialogs.expectDialog([](QDialog& d) { QCOMPARE(d.windowTitle(), QString("帳票プレビュー")); });
  QTest::mouseClick(list->cmdPrint, Qt::LeftButton);
  QVERIFY(log().contains("休日一覧帳票を出力しました。"));
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmMain") && w->isVisible()) w->close();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmLogin")) delete w;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(log().contains("休日一覧画面 UNLOAD"));
}

void tst_frmHLList::screenshots() {
  frmHLList list(*p->ctx);
  list.resize(760, 380);
  list.show();
  QVERIFY(QTest::qWaitForWindowExposed(&list));
  QVERIFY(list.grab().save(testOutputPath("frmHLList.png")));
  p->dialogs.expectDialog([&](QDialog& d) {
    QVERIFY(d.grab().save(testOutputPath("frmHLEdit_update.png")));
    QTest::mouseClick(dynamic_cast<frmHLEdit&>(d).cmdCancel, Qt::LeftButton);
  });
  emit list.spdList->dblClick(2, 2);
}

QTEST_MAIN(tst_frmHLList)
#include "tst_frmHLList.moc"
