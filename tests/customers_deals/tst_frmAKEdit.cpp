#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

#include "DealFixture.h"
#include "GridTyping.h"
#include "ImportFixture.h"
#include "ScreenFixture.h"
#include "StoredRows.h"
#include "core/Colors.h"
#include "core/Exclusive.h"
#include "platform/run/MessagePresenter.h"
#include "customers_deals/DealList.h"
#include "customers_deals/DealStore.h"
#include "shell/DateBox.h"
#include "customers_deals/frmAKEdit.h"
#include "customers_deals/frmCSView.h"
#include "core/Settings.h"
#include "estimates/EstimateSeams.h"
#include "estimates/frmReport_ES.h"
#include "shell/ComboFill.h"

using namespace csfix;

namespace {

const QString kLog = QStringLiteral("【追加】案件No : ");

void estimate(Db& db, int akno, int seq, int akesno, const QString& uriage, const QString& arari, int tnno = kTaro) {
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO, AKESNO) VALUES (?, ?, '20261201', ?, ?, ?, ?)",
             {akno, seq, uriage, arari, tnno, akesno > 0 ? QVariant(akesno) : nullInt()});
  if (akesno <= 0) return;
  db.execute("INSERT INTO T_AKES_D (AKESNO, AKNO, CSNO, CSNAME, TAX, LEASE) VALUES (?, ?, 1, '株式会社エービーシー', 1, 0)",
             {akesno, akno});
  db.execute("INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, SD_PRICE, COST) "
             "VALUES (?, ?, 1, 1, 'サーバ機', 1, '台', 500, 500, 600, 400)",
             {akesno, akno});
}

QStringList rows(Db& db, const QString& sql, const QVariantList& params = {}) { return storedRows(db, sql, params); }

QStringList gridColumn(frmAKEdit& d, int col) {
  QStringList out;
  for (int r = 1; r <= d.spdList->maxRows(); ++r) out << d.spdList->text(col, r);
  return out;
}

struct Env {
  TestProgram p;
  explicit Env(int login = kTaro, bool fixture = true, TestProgram::Mode mode = TestProgram::Mode::Embedded)
      : p(true, mode) {
    Db& db = p.connect();
    if (fixture) addRows(db);
    p.loginAs(login);
    settings(p, 1);
    PNX_LoadColors(*p.ctx);
  }
  ~Env() {
    PNX_SetEstimateSheetOpener({});
    PNX_SetEstimateWorkbookStarter({});
    PNX_SetDealCommitFault({});
  }
  Db& db() { return p.ctx->db(); }
  // Opens the editor as EntryPickers::editDeal does and runs `work` while it is shown.
  std::optional<EntryPick> edit(const EntryPickRequest& r, const std::function<void(frmAKEdit&)>& work,
                                EntryEditOutcome* outcome = nullptr) {
    p.dialogs.expectDialog([&](QDialog& d) { work(static_cast<frmAKEdit&>(d)); });
    return PNX_EditDeal(*p.ctx, nullptr, r, outcome);
  }
  std::optional<EntryPick> edit(int akno, const std::function<void(frmAKEdit&)>& work,
                                EntryEditOutcome* outcome = nullptr) {
    EntryPickRequest r;
    r.ankenNo = akno;
    return edit(r, work, outcome);
  }
};

// An amount as the estimate list shows it: thousands separators in its whole part.
QString grouped(QString text) {
  text.remove(u',');
  const qsizetype end = text.contains(u'.') ? text.indexOf(u'.') : text.size();
  for (qsizetype i = end - 3; i > (text.startsWith(u'-') ? 1 : 0); i -= 3) text.insert(i, u',');
  return text;
}

// The user's typing into a cell of the grid: F2, the text, Return (the active cell stays); an
// amount shows grouped once its cell is left.
void typeCell(SpreadGrid* g, int col, int row, const QString& text) {
  g->setActiveCell(col, row);
  g->setFocus();
  QTest::keyClick(g->viewport(), Qt::Key_F2);
  QLineEdit* editor = nullptr;
  for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) editor = e;
  QVERIFY(editor);
  editor->setText(text);
  QTest::keyClick(editor, Qt::Key_Return);
  QTRY_COMPARE(g->text(col, row), col == 3 || col == 4 ? grouped(text) : text);
}

// The tables a deal save writes, as one text.
QString stored(Db& db) {
  return (rows(db, "SELECT AKNO, AKNAME FROM M_AK ORDER BY AKNO") +
          rows(db, "SELECT AKNO, AKESSEQ, AKESNO, CAST(URIAGE AS VARCHAR(30)) FROM T_AKES ORDER BY AKNO, AKESSEQ") +
          rows(db, "SELECT * FROM T_AKES_D ORDER BY AKESNO") +
          rows(db, "SELECT * FROM T_AKESBR ORDER BY AKESNO, AKBRSEQ"))
      .join("\n");
}

// A row of deal 1's estimate list as a workbook return writes it: in place, naming no estimate.
void writtenByReturn(Db& db, int seq, int uriage, int arari) {
  db.execute("DELETE FROM T_AKES WHERE AKNO = 1 AND AKESSEQ = ?", {seq});
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO) VALUES (1, ?, '20261214', ?, ?, ?)",
             {seq, uriage, arari, kTaro});
}

// The estimate sheet itself behind 見積書, with the settings file it reads.
void realEstimateSheet(TestProgram& p) {
  QFile ini(p.ctx->iniFilePath);
  if (!ini.open(QIODevice::WriteOnly)) qFatal("ini");
  ini.write("[REPORT_ES]\r\nROW=20\r\nTAX=0.1\r\n");
  ini.close();
  mdlCommon_GetIniData(*p.ctx);
  PNX_RegisterEstimateSheet();
}

// Document 1 of deal 1, every column as stored (Null as "-"), the header then each line; with
// `versions`, each row's record version too (a row written again has another).
QStringList storedDocument(Db& db, bool versions = false) {
  const QString version = versions ? QStringLiteral(", RDB$RECORD_VERSION") : QString();
  return rows(db, "SELECT D.*" + version + " FROM T_AKES_D D WHERE AKESNO = 1") +
         rows(db, "SELECT L.*" + version + " FROM T_AKESBR L WHERE AKESNO = 1 ORDER BY AKBRSEQ");
}

// The customer picker's choice of the customer of that number (its column 5), searched by name
// (the picker opens on the name the deal editor shows).
void chooseCustomer(frmCSView& v, int csno, const QString& name) {
  v.txtName->setText(name);
  QTest::mouseClick(v.cmdSearch, Qt::LeftButton);
  for (int r = 1; r <= v.spdList->maxRows(); ++r) {
    if (v.spdList->text(5, r).toInt() != csno) continue;
    v.spdList->setActiveCell(1, r);
    QTest::mouseClick(v.cmdSelect, Qt::LeftButton);
    return;
  }
  QFAIL("customer not listed");
}

// The user's tick of a check-box cell.
void tick(frmAKEdit& d, int row, bool on) {
  d.spdList->setValue(1, row, on ? 1 : 0);
  emit d.spdList->buttonClicked(1, row, on ? 1 : 0);
}

// The sheet's work a user leaves unsaved in the deal editor: line 1 of the document renamed.
void renameLineOne(EstimateCache& cache, int akesno) {
  EstimateLine l = cache.lines(akesno).value(1);
  l.name = "サーバ改";
  cache.setLine(akesno, 1, l);
}

// The estimate sheet as such a user closes it: line 1 renamed, totals 500 / 100 at 20 %.
void sheetRenamesLineOne() {
  PNX_SetEstimateSheetOpener([](RunContext&, DealEstimateHost& host, const EstimateSheetRequest& req) {
    renameLineOne(host.estimateCache(), req.akesno);
    return EstimateSheetResult{500 * kCurrencyScale, 100 * kCurrencyScale, 20 * kCurrencyScale, req.akesno, true, false};
  });
}

}  // namespace

class tst_frmAKEdit : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { programLook(); }
  void newDealFromTheEntryEditor();
  void rowMenuActsOnTheRowClicked_data();
  void rowMenuActsOnTheRowClicked();
  void deletedFlagTheEditorCannotShowIsKept_data();
  void deletedFlagTheEditorCannotShowIsKept();
  void refusedCustomerIsChosenAgainByName_data();
  void refusedCustomerIsChosenAgainByName();
  void firstDealGetsOne();
  void listLoadsInOrderWithItsTick();
  void rateOfTypedAmounts_data();
  void rateOfTypedAmounts();
  void typedEntriesAreReadOrRefused_data();
  void typedEntriesAreReadOrRefused();
  void storedAmountsShowGrouped_data();
  void storedAmountsShowGrouped();
  void rowCommandsAndTheirRefusals();
  void estimateSheetRoundTrip();
  void sheetTotalsReachTheRow_data();
  void sheetTotalsReachTheRow();
  void sheetClosedUnchangedLeavesTheRow_data();
  void sheetClosedUnchangedLeavesTheRow();
  void blankNameIsRefusedAndTheLockReleased();
  void lockHeldElsewhereRefusesTheSave_data() { TestProgram::addModeRows(); }
  void lockHeldElsewhereRefusesTheSave();
  void lockTakenAwayRefusesTheWrite_data();
  void lockTakenAwayRefusesTheWrite();
  void lockIsFreeWhileAMessageWaits_data();
  void lockIsFreeWhileAMessageWaits();
  void listChangedElsewhereIsReadAgain();
  void documentChangedElsewhereIsRefused_data() { TestProgram::addModeRows(); }
  void documentChangedElsewhereIsRefused();
  void refusedSaveReadsAgainWhatItSays_data();
  void refusedSaveReadsAgainWhatItSays();
  void listReadAgainAfterARefusedReturn_data();
  void listReadAgainAfterARefusedReturn();
  void dealChangedElsewhereIsReadAgain_data();
  void dealChangedElsewhereIsReadAgain();
  void excelInitShowsTheReturnedRow();
  void acceptedReturnKeepsUnsavedEdits_data();
  void acceptedReturnKeepsUnsavedEdits();
  void refusedSaveLeavesNothingToSave_data();
  void refusedSaveLeavesNothingToSave();
  void acceptedReturnShowsAnotherUsersRows_data();
  void acceptedReturnShowsAnotherUsersRows();
  void returnReadAgainTakesTheEstimatesWithIt();
  void returnOverUnsavedRowAsks_data();
  void returnOverUnsavedRowAsks();
  void unsavedChangesAreToldApart();
  void faultLeavesANewDealNew();
  void staffTheListsCannotShowIsKept();
  void nextVisit_data();
  void nextVisit();
  void nextVisitOnlyWhenAsked_data();
  void nextVisitOnlyWhenAsked();
  void nextVisitFailedIsBookedAtTheNextSave();
  void refusedVisitIsBookedAsTheWarningSays_data();
  void refusedVisitIsBookedAsTheWarningSays();
  void newDealWithARefusedVisitStaysOpenOnIt();
  void nextVisitOfAKeptChoice_data();
  void nextVisitOfAKeptChoice();
  void storedDatesTheBoxesCannotShow_data();
  void storedDatesTheBoxesCannotShow();
  void datesPastedIntoTheBoxes_data();
  void datesPastedIntoTheBoxes();
  void documentKeepsWhatTheUserLeft_data();
  void documentKeepsWhatTheUserLeft();
  void documentOnlyOpenedStaysAsStored();
  void rowFiguresMoveOnlyWithTheUsersFigures_data();
  void rowFiguresMoveOnlyWithTheUsersFigures();
  void deleteAsksAndKeepsTheList();
  void picture();
};

// A new deal for 東京精機株式会社 (customer 2); an import swaps the numbers of 株式会社エービーシー
// and 東京精機株式会社, or another user deletes the customer. 追加 is refused; the customer box then
// shows the same customer by name under its new number, or is empty when it is gone, and the
// next 追加 stores exactly that.
void tst_frmAKEdit::refusedCustomerIsChosenAgainByName_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QStringList>("change");
  QTest::addColumn<QString>("shown");  // the customer box after the refusal
  QTest::addColumn<QString>("stored");  // CSNO of the deal added
  const QStringList swapped{"UPDATE M_CS SET CSNO = 99 WHERE CSNO = 1", "UPDATE M_CS SET CSNO = 1 WHERE CSNO = 2",
                            "UPDATE M_CS SET CSNO = 2 WHERE CSNO = 99"};
  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("numbers swapped") << mode << swapped << "東京精機株式会社" << "1";
    *row("deleted") << mode << QStringList{"UPDATE M_CS SET DEL_FLG = 1 WHERE CSNO = 2"} << "" << "-";
    *row("gone") << mode << QStringList{"DELETE FROM M_CS WHERE CSNO = 2"} << "" << "-";
  }
}

void tst_frmAKEdit::refusedCustomerIsChosenAgainByName() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QStringList, change);
  QFETCH(QString, shown);
  QFETCH(QString, stored);
  Env env(kTaro, true, mode);
  EntryPickRequest r;
  r.bumonNo = 1;
  r.tantoNo = kTaro;
  r.customerNo = 2;
  r.customerName = "東京精機株式会社";
  env.edit(r, [&](frmAKEdit& d) {
    d.txtAKName->setText("新規案件");
    auto other = env.p.otherConnection();
    for (const QString& sql : change) other->execute(sql);
    env.p.presenter.expect("選択した顧客「東京精機株式会社」は、画面を開いた後に他のユーザまたはCSVの取込で削除または変更されました。");
    d.cmdUpdate->click();
    QCOMPARE(env.p.presenter.pending(), 0);
    QVERIFY(d.isVisible());
    QCOMPARE(d.txtCustomer->text(), shown);
    env.p.presenter.expect("案件情報を追加しました。");
    d.cmdUpdate->click();
    QCOMPARE(env.p.presenter.pending(), 0);
  });
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  QCOMPARE(rows(env.db(), "SELECT CSNO FROM M_AK WHERE AKNAME = '新規案件'"), QStringList{stored});
}

void tst_frmAKEdit::newDealFromTheEntryEditor() {
  Env env;
  EntryPickRequest r;
  r.bumonNo = 1;
  r.tantoNo = kHanako;
  r.customerNo = 3;
  r.customerName = "O'Reilly商会";
  env.edit(r, [&](frmAKEdit& d) {
    QCOMPARE(d.windowTitle(), "案件編集");
    QCOMPARE(d.cmdUpdate->text(), "追加");
    QVERIFY(!d.cmdDelete->isEnabled());
    QCOMPARE(d.txtCustomer->text(), "O'Reilly商会");
    QCOMPARE(d.cmbBumon->currentText(), "営業部");
    QCOMPARE(d.cmbTanto->currentText(), "営業 花子");
    QCOMPARE(d.cmbKakudo->currentText(), "-");
    QCOMPARE(d.spdList->maxRows(), 0);
    for (DateBox* dtp : {d.dtpJCYM, d.dtpURYM, d.dtpLVYMD, d.dtpNVYMD, d.dtpDLYMD}) QVERIFY(!dtp->hasValue());
    // No estimate screen registered: their commands are off.
    QVERIFY(!d.mnuAKEditES->isEnabled());
    QVERIFY(!d.mnuAKEditBoot->isEnabled());
    // The name is held to the column's length.
    d.txtAKName->setFocus();
    d.txtAKName->insert(QString(120, u'案'));
    QCOMPARE(d.txtAKName->text().size(), 100);
  });
}

void tst_frmAKEdit::firstDealGetsOne() {
  Env env(kAdmin, false);
  env.p.presenter.expect("案件情報を追加しました。");
  EntryEditOutcome outcome = EntryEditOutcome::None;
  const std::optional<EntryPick> saved = env.edit(0, [&](frmAKEdit& d) {
    d.txtAKName->setText("最初の案件");
    d.cmdUpdate->click();
    QVERIFY(!d.isVisible());
  }, &outcome);
  QVERIFY(saved);
  QCOMPARE(saved->number, 1);
  QCOMPARE(saved->name, "最初の案件");
  QCOMPARE(outcome, EntryEditOutcome::Saved);
  QVERIFY(env.p.logLines().join("\n").contains(kLog + "1"));
  QCOMPARE(rows(env.db(), "SELECT AKNO, AKNAME, TNNO, CSNO, KAKUDO, NVYMD, DEL_FLG FROM M_AK"),
           QStringList{"1,最初の案件,-,-,0,-,0"});
  QCOMPARE(lockRows(env.db()), QStringList());
}

// 更新 of the deal row writes only what the user changed: with nothing changed no row of M_AK
// is written (their record versions stay), and a deleted deal (DEL_FLG 1) is revived. A
// deleted flag the editor cannot show (2, another tool's; the lists hide the deal) is named
// when it opens and kept, a changed name stored beside it.
void tst_frmAKEdit::deletedFlagTheEditorCannotShowIsKept_data() {
  QTest::addColumn<int>("flag");
  QTest::addColumn<bool>("rename");
  QTest::newRow("live, nothing changed") << 0 << false;
  QTest::newRow("deleted, nothing changed") << 1 << false;
  QTest::newRow("flag 2, nothing changed") << 2 << false;
  QTest::newRow("flag 2, name changed") << 2 << true;
}

void tst_frmAKEdit::deletedFlagTheEditorCannotShowIsKept() {
  QFETCH(int, flag);
  QFETCH(bool, rename);
  Env env;
  Db& db = env.db();
  const QString deals = "SELECT RDB$RECORD_VERSION, AKNO, AKNAME, DEL_FLG FROM M_AK ORDER BY AKNO";
  const QStringList live = rows(db, "SELECT AKNO, AKNAME, DEL_FLG FROM M_AK ORDER BY AKNO");
  db.execute("UPDATE M_AK SET DEL_FLG = ? WHERE AKNO = 1", {flag});
  const QStringList before = rows(db, deals);
  if (flag == 2) env.p.presenter.expect("「削除」：2\r\n　→ （空欄）");
  env.edit(1, [&](frmAKEdit& d) {
    QCOMPARE(env.p.presenter.pending(), 0);
    QCOMPARE(d.cmdDelete->isEnabled(), flag != 1);
    if (rename) d.txtAKName->setText("システム更改");
    env.p.presenter.expect("案件情報を更新しました。");
    QTest::mouseClick(d.cmdUpdate, Qt::LeftButton);
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(env.p.presenter.unexpected, QStringList());
  if (flag == 1)
    QCOMPARE(rows(db, "SELECT AKNO, AKNAME, DEL_FLG FROM M_AK ORDER BY AKNO"), live);
  else if (!rename)
    QCOMPARE(rows(db, deals), before);
  else
    QCOMPARE(rows(db, "SELECT AKNAME, DEL_FLG FROM M_AK WHERE AKNO = 1"), QStringList{"システム更改,2"});
}

void tst_frmAKEdit::listLoadsInOrderWithItsTick() {
  Env env;
  Db& db = env.db();
  estimate(db, 1, 3, 0, "3000", "300");
  estimate(db, 1, 1, 11, "1000", "250");
  estimate(db, 1, 2, 12, "2000", "500", kRetired);
  db.execute("UPDATE M_AK SET AKESSEQ = 2 WHERE AKNO = 1");
  env.edit(1, [&](frmAKEdit& d) {
    QCOMPARE(d.cmdUpdate->text(), "更新");
    QCOMPARE(d.txtAKName->text(), "システム更新");
    QCOMPARE(d.dtpJCYM->valueText(), "202612");
    QCOMPARE(d.dtpURYM->valueText(), "202701");
    QCOMPARE(d.dtpLVYMD->valueText(), "20261201");
    QVERIFY(!d.dtpNVYMD->hasValue());
    QCOMPARE(d.cmbKakudo->currentText(), "A");
    QCOMPARE(gridColumn(d, 8), QStringList({"1", "2", "3"}));
    QCOMPARE(gridColumn(d, 1), QStringList({"0", "1", "0"}));
    QCOMPARE(gridColumn(d, 2), QStringList({"2026/12/01", "2026/12/01", "2026/12/01"}));
    QCOMPARE(gridColumn(d, 3), QStringList({"1,000", "2,000", "3,000"}));
    QCOMPARE(gridColumn(d, 5), QStringList({"25.00", "25.00", "10.00"}));
    QCOMPARE(gridColumn(d, 6), QStringList({"営業 太郎", "退職 四郎", "営業 太郎"}));
    QCOMPARE(gridColumn(d, 9), QStringList({"11", "12", ""}));
    QCOMPARE(d.lblAKESSEQ->text(), "2");
    tick(d, 3, true);
    QCOMPARE(gridColumn(d, 1), QStringList({"0", "0", "1"}));
    QCOMPARE(d.lblAKESSEQ->text(), "3");
    tick(d, 3, false);
    QCOMPARE(d.lblAKESSEQ->text(), "");
    tick(d, 1, true);
    // Removing the ticked last row of one leaves an empty label.
    d.spdList->setActiveCell(2, 1);
    d.mnuAKEditDel->trigger();
    QCOMPARE(gridColumn(d, 8), QStringList({"2", "3"}));
    QCOMPARE(d.lblAKESSEQ->text(), "");
    d.reject();
  });
}

// Row 1 of the estimate list is active when the user right-clicks row 3 (or row 2), at its
// number or at a cell, and picks a command of the menu: the command acts on the row clicked.
void tst_frmAKEdit::rowMenuActsOnTheRowClicked_data() {
  QTest::addColumn<int>("col");  // 0: the row's number
  QTest::addColumn<QString>("command");
  QTest::addColumn<int>("row");
  QTest::addColumn<QStringList>("seqs");  // the list's SEQ column after
  for (const auto& [col, where] : {std::pair{0, "number"}, {3, "cell"}}) {
    const QByteArray at = QByteArray(" at the ") + where;
    QTest::newRow("起動 on row 3" + at) << col << "起動" << 3 << QStringList{"1", "2", "3"};
    QTest::newRow("見積書 of row 3" + at) << col << "見積書" << 3 << QStringList{"1", "2", "3"};
    QTest::newRow("削除 of row 2" + at) << col << "削除" << 2 << QStringList{"1", "3"};
  }
}

void tst_frmAKEdit::rowMenuActsOnTheRowClicked() {
  QFETCH(int, col);
  QFETCH(QString, command);
  QFETCH(int, row);
  QFETCH(QStringList, seqs);
  Env env;
  Db& db = env.db();
  for (int seq = 1; seq <= 3; ++seq) estimate(db, 1, seq, 10 + seq, QString::number(1000 * seq), "100");
  QList<int> bootRows, sheetEstimates;
  PNX_SetEstimateWorkbookStarter([&](RunContext&, DealEstimateHost& host) { bootRows << host.activeRow(); });
  PNX_SetEstimateSheetOpener([&](RunContext&, DealEstimateHost&, const EstimateSheetRequest& req) {
    sheetEstimates << req.akesno;
    EstimateSheetResult r;
    r.changed = false;
    return r;
  });
  env.edit(1, [&](frmAKEdit& d) {
    d.spdList->setActiveCell(2, 1);
    rightClickRow(d.spdList, col, row);
    QTRY_VERIFY(d.mnuAKEdit->isVisible());
    QCOMPARE(d.spdList->activeRow(), row);
    // Kept for a look: the row clicked shown as the active one while its menu is open.
    if (col == 0 && command == "削除") d.grab().save(testOutputPath(QStringLiteral("deal-editor-row-menu.png")));
    QAction* picked = command == "起動" ? d.mnuAKEditBoot : command == "見積書" ? d.mnuAKEditES : d.mnuAKEditDel;
    picked->trigger();
    d.mnuAKEdit->hide();
    QCOMPARE(bootRows, command == "起動" ? QList<int>{row} : QList<int>{});
    // The sheet opens once the menu has closed.
    QTRY_COMPARE(sheetEstimates, command == "見積書" ? QList<int>{10 + row} : QList<int>{});
    QCOMPARE(gridColumn(d, 8), seqs);
    d.reject();
  });
}

// 利率 in one form, two decimals, shown as soon as an amount is typed and again when its cell
// is left.
void tst_frmAKEdit::rateOfTypedAmounts_data() {
  QTest::addColumn<QString>("uriage");
  QTest::addColumn<QString>("arari");
  QTest::addColumn<QString>("rate");
  QTest::newRow("1000/250") << "1000" << "250" << "25.00";
  QTest::newRow("no sales") << "" << "250" << "0.00";
  QTest::newRow("both empty") << "" << "" << "";
  QTest::newRow("a third") << "3000" << "1000" << "33.33";
  QTest::newRow("two thirds, half up") << "3000" << "2000" << "66.67";
  QTest::newRow("loss") << "1,000" << "-125" << "-12.50";
}

void tst_frmAKEdit::rateOfTypedAmounts() {
  QFETCH(QString, uriage);
  QFETCH(QString, arari);
  QFETCH(QString, rate);
  Env env;
  env.edit(8, [&](frmAKEdit& d) {
    d.mnuAKEditAdd->trigger();
    QCOMPARE(d.spdList->maxRows(), 1);
    QCOMPARE(d.spdList->text(2, 1), "2026/12/14");
    QCOMPARE(d.spdList->text(6, 1), "営業 太郎");
    QCOMPARE(d.spdList->text(7, 1), QString::number(kTaro));
    d.spdList->setText(3, 1, "5");
    d.spdList->setText(4, 1, "5");
    d.spdList->setText(5, 1, "99");
    typeCell(d.spdList, 3, 1, uriage);
    typeCell(d.spdList, 4, 1, arari);
    QCOMPARE(d.spdList->activeCol(), 4);
    QCOMPARE(d.spdList->text(5, 1), rate);
    d.spdList->setText(5, 1, "99");
    d.spdList->setActiveCell(6, 1);  // leaves column 4
    QCOMPARE(d.spdList->text(5, 1), rate);
    d.reject();
  });
}

// 登録日, 売上額 and 粗利額 typed as a user types them (full-width forms from the input method):
// a number reads in half-width form; what is still no number, has more than four places or
// leaves what an estimate row holds, and a day that does not exist, are refused with a warning
// naming the column, and the cell and the stored row keep their values.
void tst_frmAKEdit::typedEntriesAreReadOrRefused_data() {
  QTest::addColumn<int>("col");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("message");  // empty: taken
  QTest::addColumn<QString>("shown");    // the cell afterwards; empty: as it was
  QTest::addColumn<QString>("stored");   // AKESYMD, URIAGE, ARARI after 更新
  const QString kept = "20261201,1000.0000,250.0000";
  const QString noNumber = "売上額には数値を入力してください。";
  const QString range = "売上額には-99,999,999,999～99,999,999,999の範囲の数値を入力してください。";
  // A number taken shows as a read amount does: with thousands separators.
  QTest::newRow("full-width") << 3 << "１０００" << "" << "1,000" << "20261201,1000.0000,250.0000";
  QTest::newRow("full-width commas") << 3 << "１，２００" << "" << "1,200" << "20261201,1200.0000,250.0000";
  QTest::newRow("full-width minus") << 4 << "－５" << "" << "-5" << "20261201,1000.0000,-5.0000";
  QTest::newRow("half-width commas") << 3 << "1,500" << "" << "1,500" << "20261201,1500.0000,250.0000";
  QTest::newRow("half-width minus") << 4 << "-5" << "" << "-5" << "20261201,1000.0000,-5.0000";
  QTest::newRow("four places") << 3 << "10.1234" << "" << "10.1234" << "20261201,10.1234,250.0000";
  QTest::newRow("highest") << 3 << "99999999999" << "" << "99,999,999,999" << "20261201,99999999999.0000,250.0000";
  QTest::newRow("lowest") << 4 << "-99999999999" << "" << "-99,999,999,999" << "20261201,1000.0000,-99999999999.0000";
  QTest::newRow("grouped with places") << 3 << "1234567.5" << "" << "1,234,567.5" << "20261201,1234567.5000,250.0000";
  QTest::newRow("with a unit") << 3 << "200円" << noNumber << "" << kept;
  QTest::newRow("exponent") << 3 << "1e3" << noNumber << "" << kept;
  QTest::newRow("letters") << 4 << "abc" << "粗利額には数値を入力してください。" << "" << kept;
  QTest::newRow("17 digits") << 3 << "12345678901234567" << range << "" << kept;
  QTest::newRow("beyond an estimate row") << 3 << "100000000000" << range << "" << kept;
  QTest::newRow("fifth place") << 4 << "1.23456" << "粗利額には小数点以下4桁までの数値を入力してください。" << "" << kept;
  QTest::newRow("day that does not exist") << 2 << "2026/02/30" << "登録日には正しい日付を入力してください。" << "" << kept;
  QTest::newRow("day") << 2 << "2027/01/05" << "" << "2027/01/05" << "20270105,1000.0000,250.0000";
}

void tst_frmAKEdit::typedEntriesAreReadOrRefused() {
  QFETCH(int, col);
  QFETCH(QString, typed);
  QFETCH(QString, message);
  QFETCH(QString, shown);
  QFETCH(QString, stored);
  Env env;
  estimate(env.db(), 1, 1, 1, "1000", "250");
  if (!message.isEmpty()) env.p.presenter.expect(message);
  env.p.presenter.expect("案件情報を更新しました。");
  env.edit(1, [&](frmAKEdit& d) {
    SpreadGrid* g = d.spdList;
    const QString before = g->text(col, 1);
    typeIntoCell(g, col, 1, typed);
    QCOMPARE(env.p.presenter.pending(), 1);
    QCOMPARE(g->text(col, 1), shown.isEmpty() ? before : shown);
    d.cmdUpdate->click();
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(rows(env.db(), "SELECT AKESYMD, CAST(URIAGE AS VARCHAR(30)), CAST(ARARI AS VARCHAR(30)) FROM T_AKES WHERE AKNO = 1"),
           QStringList{stored});
}

void tst_frmAKEdit::storedAmountsShowGrouped_data() {
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("shown");
  QTest::newRow("zero") << "0" << "0";
  QTest::newRow("three digits") << "999" << "999";
  QTest::newRow("four digits") << "1000" << "1,000";
  QTest::newRow("negative four digits") << "-1000" << "-1,000";
  QTest::newRow("negative three digits") << "-999" << "-999";
  QTest::newRow("millions with places") << "1234567.25" << "1,234,567.25";
  QTest::newRow("small negative fraction") << "-0.5" << "-0.5";
  QTest::newRow("largest") << "99999999999" << "99,999,999,999";
  QTest::newRow("most negative") << "-99999999999" << "-99,999,999,999";
  QTest::newRow("beyond a row, as stored by an import") << "99999999999999" << "99,999,999,999,999";
}

// The estimate list shows every stored amount in one form, whatever its size and sign.
void tst_frmAKEdit::storedAmountsShowGrouped() {
  QFETCH(QString, stored);
  QFETCH(QString, shown);
  Env env;
  estimate(env.db(), 1, 1, 1, stored, stored);
  env.edit(1, [&](frmAKEdit& d) {
    QCOMPARE(d.spdList->text(3, 1), shown);
    QCOMPARE(d.spdList->text(4, 1), shown);
    d.reject();
  });
}

void tst_frmAKEdit::rowCommandsAndTheirRefusals() {
  Env env;
  int sheets = 0, boots = 0;
  PNX_SetEstimateSheetOpener([&](RunContext&, DealEstimateHost&, const EstimateSheetRequest&) {
    ++sheets;
    return EstimateSheetResult{};
  });
  PNX_SetEstimateWorkbookStarter([&](RunContext&, DealEstimateHost& host) {
    ++boots;
    QCOMPARE(host.activeRow(), 1);
  });
  env.edit(0, [&](frmAKEdit& d) {
    QVERIFY(d.mnuAKEditES->isEnabled());
    QVERIFY(d.mnuAKEditBoot->isEnabled());
    for (QAction* a : {d.mnuAKEditES, d.mnuAKEditBoot}) {
      env.p.presenter.expect("対象行がありません。");
      a->trigger();
    }
    d.mnuAKEditAdd->trigger();
    d.spdList->setCurrentIndex(QModelIndex());  // no cell active
    QCOMPARE(d.spdList->activeRow(), 0);
    for (QAction* a : {d.mnuAKEditES, d.mnuAKEditBoot}) {
      env.p.presenter.expect("有効行を選択してください。");
      a->trigger();
    }
    d.spdList->setActiveCell(2, 1);
    d.mnuAKEditBoot->trigger();
    QCOMPARE(boots, 1);
    // The sheet wants a deal name first, then a customer, whatever the other holds.
    env.p.presenter.expect("案件名を入力してください。");
    d.mnuAKEditES->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(env.p.presenter.pending(), 0, 5000);
    d.txtAKName->setText("新しい案件");
    env.p.presenter.expect("顧客を選択してください。");
    d.mnuAKEditES->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(env.p.presenter.pending(), 0, 5000);
    QCOMPARE(sheets, 0);
    d.reject();
  });
}

// Closing the sheet writes both its totals and its rate into the row, whatever they are: a
// sheet whose lines have no 原価 (gross profit 0), or no lines at all, never leaves the row's
// old 粗利額 and 利率 beside its new 売上額.
void tst_frmAKEdit::sheetTotalsReachTheRow_data() {
  QTest::addColumn<qint64>("uriage");
  QTest::addColumn<qint64>("arari");
  QTest::addColumn<qint64>("rate");
  QTest::addColumn<QStringList>("row");  // 売上額, 粗利額, 利率 as the row then shows them
  QTest::newRow("no cost: gross profit 0") << 300LL << 0LL << 0LL << QStringList{"300", "0", "0.00"};
  QTest::newRow("no lines: all 0") << 0LL << 0LL << 0LL << QStringList{"0", "0", "0.00"};
  QTest::newRow("sales 0, a loss") << 0LL << -500LL << 0LL << QStringList{"0", "-500", "0.00"};
  QTest::newRow("ordinary") << 3000LL << 900LL << 30LL << QStringList{"3,000", "900", "30.00"};
  QTest::newRow("large loss") << 1234567LL << -1000000LL << -81LL << QStringList{"1,234,567", "-1,000,000", "-81.00"};
}

void tst_frmAKEdit::sheetTotalsReachTheRow() {
  QFETCH(qint64, uriage);
  QFETCH(qint64, arari);
  QFETCH(qint64, rate);
  QFETCH(QStringList, row);
  Env env;
  Db& db = env.db();
  estimate(db, 1, 1, 1, "2000", "1100");
  PNX_SetEstimateSheetOpener([&](RunContext&, DealEstimateHost&, const EstimateSheetRequest& req) {
    return EstimateSheetResult{uriage * kCurrencyScale, arari * kCurrencyScale, rate * kCurrencyScale, req.akesno};
  });
  env.edit(1, [&](frmAKEdit& d) {
    QCOMPARE(d.spdList->text(5, 1), "55.00");
    for (int col : {2, 3, 4}) {  // wherever the cursor stands in the row
      d.spdList->setActiveCell(col, 1);
      d.mnuAKEditES->trigger();
      QTRY_COMPARE_WITH_TIMEOUT(d.spdList->text(3, 1), row[0], 5000);
      QCOMPARE((QStringList{d.spdList->text(3, 1), d.spdList->text(4, 1), d.spdList->text(5, 1)}), row);
      d.spdList->setText(3, 1, "2000");
      d.spdList->setText(4, 1, "1100");
      d.spdList->setText(5, 1, "55.00");
    }
    d.reject();
  });
}

// The estimate sheet itself, opened on a row without an estimate whose 売上額 and 粗利額 were
// typed here or are stored: closed as it opened, the row keeps its figures and no estimate,
// and the editor holds no more change than before (起動 then asks nothing); changed (a name
// typed, the totals 0), its totals reach the row, 0 included, and 更新 stores them.
void tst_frmAKEdit::sheetClosedUnchangedLeavesTheRow_data() {
  QTest::addColumn<bool>("typed");
  QTest::addColumn<bool>("change");
  QTest::addColumn<QStringList>("row");  // 売上額, 粗利額, 利率 after the close
  QTest::addColumn<bool>("unsaved");
  QTest::addColumn<QString>("stored");   // URIAGE, ARARI, AKESNO after 更新
  QTest::newRow("typed figures, closed unchanged")
      << true << false << QStringList{"1,000", "200", "20.00"} << true << "1000.0000,200.0000,-";
  QTest::newRow("stored figures, closed unchanged")
      << false << false << QStringList{"1,000", "200", "20.00"} << false << "1000.0000,200.0000,-";
  QTest::newRow("typed figures, a name typed in the sheet")
      << true << true << QStringList{"0", "0", "0.00"} << true << "0.0000,0.0000,1";
}

void tst_frmAKEdit::sheetClosedUnchangedLeavesTheRow() {
  QFETCH(bool, typed);
  QFETCH(bool, change);
  QFETCH(QStringList, row);
  QFETCH(bool, unsaved);
  QFETCH(QString, stored);
  Env env;
  Db& db = env.db();
  estimate(db, 1, 1, 0, typed ? "500" : "1000", typed ? "100" : "200");
  QFile ini(env.p.ctx->iniFilePath);
  QVERIFY(ini.open(QIODevice::WriteOnly));
  ini.write("[REPORT_ES]\r\nROW=20\r\nTAX=0.1\r\n");
  ini.close();
  mdlCommon_GetIniData(*env.p.ctx);
  PNX_RegisterEstimateSheet();
  env.p.presenter.expect("案件情報を更新しました。");
  env.edit(1, [&](frmAKEdit& d) {
    if (typed) {
      typeCell(d.spdList, 3, 1, "1000");
      typeCell(d.spdList, 4, 1, "200");
    }
    bool shown = false;
    env.p.dialogs.expectDialog([&](QDialog& dialog) {
      auto& sheet = static_cast<frmReport_ES&>(dialog);
      if (change) sheet.spdList->setText(1, 1, "保守");
      shown = true;
      sheet.reject();
    });
    d.spdList->setActiveCell(2, 1);
    d.mnuAKEditES->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(shown, 5000);
    QCOMPARE((QStringList{d.spdList->text(3, 1), d.spdList->text(4, 1), d.spdList->text(5, 1)}), row);
    QCOMPARE(d.hasUnsavedChanges(), unsaved);
    d.cmdUpdate_Click();
  });
  QCOMPARE(rows(db, "SELECT CAST(URIAGE AS VARCHAR(30)), CAST(ARARI AS VARCHAR(30)), AKESNO FROM T_AKES WHERE AKNO = 1"),
           QStringList{stored});
}

// 見積書 on a new row: the sheet gets the row's facts, its totals and key come back into the
// row, and the save stores the new document under its number.
void tst_frmAKEdit::estimateSheetRoundTrip() {
  Env env;
  Db& db = env.db();
  estimate(db, 1, 1, 1, "1000", "250");
  EstimateSheetRequest seen;
  PNX_SetEstimateSheetOpener([&](RunContext&, DealEstimateHost& host, const EstimateSheetRequest& req) {
    seen = req;
    EstimateCache& cache = host.estimateCache();
    const int key = cache.newTemporaryKey();
    EstimateHeader h;
    h.csno = host.customerNo();
    h.csName = host.customerName();
    cache.setHeader(key, h);
    cache.setLine(key, 1, EstimateLine{"保守", "1", "式", "50000", "50000", "60000", "30000", ""});
    cache.setState(key, EstimateState::New);
    return EstimateSheetResult{50000 * kCurrencyScale, 20000 * kCurrencyScale, 40 * kCurrencyScale, key};
  });
  env.p.presenter.expect("案件情報を更新しました。");
  env.edit(1, [&](frmAKEdit& d) {
    d.mnuAKEditAdd->trigger();
    d.spdList->setActiveCell(2, 2);
    d.mnuAKEditES->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(d.activeEstimateNo(), std::optional<int>(-1), 5000);
    // 見積書№ shows no number until the estimate is stored.
    QCOMPARE(d.spdList->text(9, 2), "");
    QCOMPARE(seen.akesno, 0);
    QCOMPARE(seen.akno, 1);
    QCOMPARE(seen.akName, "システム更新");
    QCOMPARE(seen.csName, "株式会社エービーシー");
    QCOMPARE(seen.tnName, "営業 太郎");
    QCOMPARE(d.spdList->text(3, 2), "50,000");
    QCOMPARE(d.spdList->text(4, 2), "20,000");
    QCOMPARE(d.spdList->text(5, 2), "40.00");
    QCOMPARE(d.activeEstimateNo(), std::optional<int>(-1));
    QCOMPARE(d.saveWithoutClosing(), DealSaveOutcome::Saved);
    QVERIFY(d.isVisible());
    QCOMPARE(d.spdList->text(9, 2), "2");
    QCOMPARE(d.activeEstimateNo(), std::optional<int>(2));
    // A stored document is loaded into the cache before the sheet opens.
    d.spdList->setActiveCell(2, 1);
    d.mnuAKEditES->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(seen.akesno, 1, 5000);
    QVERIFY(d.estimateCache().hasHeader(1));
    QCOMPARE(d.estimateCache().lines(1).value(1).name, "サーバ機");
    d.reject();
  });
  QCOMPARE(rows(db, "SELECT AKESSEQ, AKESNO, CAST(URIAGE AS VARCHAR(30)) FROM T_AKES WHERE AKNO = 1 ORDER BY AKESSEQ"),
           QStringList({"1,1,1000.0000", "2,2,50000.0000"}));
  QCOMPARE(rows(db, "SELECT NAME, UNIT_PRICE FROM T_AKESBR WHERE AKESNO = 2"), QStringList{"保守,50000"});
}

void tst_frmAKEdit::blankNameIsRefusedAndTheLockReleased() {
  Env env;
  env.p.presenter.expect("案件名を入力してください。");
  env.edit(1, [&](frmAKEdit& d) {
    d.txtAKName->setText("   ");
    d.cmdUpdate->click();
    QVERIFY(d.isVisible());
    QCOMPARE(d.focusWidget(), d.txtAKName);
    d.reject();
  });
  QCOMPARE(env.db().scalar("SELECT AKNAME FROM M_AK WHERE AKNO = 1").toString(), "システム更新");
  QCOMPARE(lockRows(env.db()), QStringList());
}

void tst_frmAKEdit::lockHeldElsewhereRefusesTheSave() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  addRows(p.connect());
  p.loginAs(kTaro);
  settings(p, 1);
  p.otherConnection()->execute("INSERT INTO T_HAITA (EXTNNO, DISPNO, WRTNNO) VALUES (?, ?, 0)", {kHanako, DispNo::Deal});
  p.presenter.expect("他のユーザが当画面を編集中です。");
  p.dialogs.expectDialog([&](QDialog& dlg) {
    auto& d = static_cast<frmAKEdit&>(dlg);
    d.txtAKName->setText("書き換え");
    d.cmdUpdate->click();
    QVERIFY(d.isVisible());
    d.reject();
  });
  EntryPickRequest r;
  r.ankenNo = 1;
  QVERIFY(!PNX_EditDeal(*p.ctx, nullptr, r));
  QCOMPARE(p.ctx->db().scalar("SELECT AKNAME FROM M_AK WHERE AKNO = 1").toString(), "システム更新");
  QCOMPARE(lockRows(p.ctx->db()), QStringList{QString("%1,0,4").arg(kHanako)});
}

// Another workstation removes the deal lock between its taking and the write: the save or
// delete is refused with the lock's warning, writes nothing, and the editor stays open.
void tst_frmAKEdit::lockTakenAwayRefusesTheWrite_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<int>("akno");
  QTest::addColumn<QString>("button");
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow((name + ": add").constData()) << mode << 0 << "cmdUpdate";
    QTest::newRow((name + ": update").constData()) << mode << 1 << "cmdUpdate";
    QTest::newRow((name + ": delete").constData()) << mode << 1 << "cmdDelete";
  }
}

void tst_frmAKEdit::lockTakenAwayRefusesTheWrite() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(int, akno);
  QFETCH(QString, button);
  TestProgram p(true, mode);
  addRows(p.connect());
  p.loginAs(kTaro);
  settings(p, 1);
  estimate(p.ctx->db(), 1, 1, 0, "100", "10");
  auto other = p.otherConnection();
  const auto stored = [&] {
    return rows(*other, "SELECT AKNO, AKNAME, DEL_FLG FROM M_AK ORDER BY AKNO") +
           rows(*other, "SELECT AKNO, AKESSEQ, URIAGE FROM T_AKES ORDER BY AKNO, AKESSEQ");
  };
  const QStringList before = stored();
  p.dialogs.expectDialog([&](QDialog& dlg) {
    auto& d = static_cast<frmAKEdit&>(dlg);
    d.txtAKName->setText("書き換え");
    LockTakenAway takenAway(*other);
    if (button == "cmdDelete") p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes);
    p.presenter.expect("の排他が強制解除されたため、保存できません。");
    d.findChild<QPushButton*>(button)->click();
    QCOMPARE(p.presenter.pending(), 0);
    QVERIFY(d.isVisible());
    d.reject();
  });
  EntryPickRequest r;
  r.ankenNo = akno;
  r.customerNo = 1;
  r.customerName = "株式会社エービーシー";
  QVERIFY(!PNX_EditDeal(*p.ctx, nullptr, r));
  QCOMPARE(stored(), before);
  QCOMPARE(lockRows(*other), QStringList());
  QVERIFY(p.presenter.unexpected.isEmpty());
}

void tst_frmAKEdit::lockIsFreeWhileAMessageWaits_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("action");
  for (const auto& [name, mode] : TestProgram::modes())
    for (const char* action : {"add", "update", "delete", "changed since", "deleted since", "no name"})
      QTest::newRow((name + ": " + action).constData()) << mode << QString(action);
}

// While any message of a save or delete waits for the user (the success, a refusal, a check,
// the question), the deal lock is free: another user's deal save could go through, and a run
// killed at the message leaves no lock behind.
void tst_frmAKEdit::lockIsFreeWhileAMessageWaits() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, action);
  Env env(kTaro, true, mode);
  OtherUser hanako(env.p, kHanako);
  LockFreeWhileShown lockFree(env.p, hanako, 0, DispNo::Deal);
  EntryPickRequest r;
  r.ankenNo = action == "add" ? 0 : 1;
  r.customerNo = 1;
  r.customerName = "株式会社エービーシー";
  env.edit(r, [&](frmAKEdit& d) {
    d.txtAKName->setText(action == "no name" ? "" : "書き換え");
    if (action == "add") lockFree.expect("案件情報を追加しました。");
    if (action == "update") lockFree.expect("案件情報を更新しました。");
    if (action == "delete") lockFree.expect("削除してよろしいですか？", MsgAnswer::Yes).expect("案件情報を削除しました。");
    if (action == "no name") lockFree.expect("案件名を入力してください。");
    if (action == "changed since") {
      QVERIFY(PNX_AKListUpdate(hanako.ctx, 1, DealListField::Name, QString("改名")));
      lockFree.expect("で更新されました。");
    }
    if (action == "deleted since") {
      DealStore(hanako.ctx.db()).markDeleted(1);
      lockFree.expect("で削除されました。");
    }
    (action == "delete" ? d.cmdDelete : d.cmdUpdate)->click();
    if (d.isVisible()) d.reject();
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  QCOMPARE(lockFree.heldAt, QStringList());
  QCOMPARE(lockRows(hanako.ctx.db()), QStringList());
}

void tst_frmAKEdit::listChangedElsewhereIsReadAgain() {
  Env env;
  estimate(env.db(), 1, 1, 1, "1000", "250");
  env.p.presenter.expect("他のユーザ、Excelからの取込またはCSVの取込で更新されました");
  env.edit(1, [&](frmAKEdit& d) {
    // The workbook's hand-back replaces the row meanwhile, without a document.
    env.p.otherConnection()->execute("UPDATE T_AKES SET URIAGE = 1200, AKESNO = NULL WHERE AKNO = 1");
    d.txtAKName->setText("書き換え");
    d.spdList->setText(3, 1, "999");
    d.cmdUpdate->click();
    QVERIFY(d.isVisible());
    QCOMPARE(gridColumn(d, 3), QStringList{"1,200"});
    QCOMPARE(gridColumn(d, 9), QStringList{""});
    // Read again, it saves; the document no row refers to goes.
    env.p.presenter.expect("案件情報を更新しました。");
    d.cmdUpdate->click();
    QVERIFY(!d.isVisible());
  });
  QCOMPARE(env.db().scalar("SELECT AKNAME FROM M_AK WHERE AKNO = 1").toString(), "書き換え");
  QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM T_AKES_D WHERE AKNO = 1").toInt(), 0);
}

// Two users open the same deal and the same estimate document; the first changes line 1 and
// saves, the second changes line 2 and saves: refused with the document named, nothing
// written, the list read again. Opened again, the sheet shows the first user's change and the
// second save keeps both.
void tst_frmAKEdit::documentChangedElsewhereIsRefused() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kTaro);
  settings(p, 1);
  PNX_LoadColors(*p.ctx);
  estimate(db, 1, 1, 1, "1000", "250");
  db.execute("INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, SD_PRICE, COST) "
             "VALUES (1, 1, 2, 1, 'モニタ', 1, '台', 100, 100, 120, 80)");
  OtherUser hanako(p, kHanako);
  // The sheet as each user types into it: one line's name; the totals stay as they were
  // (売上額 1000, 粗利額 250, 25%).
  QHash<DealEstimateHost*, QPair<int, QString>> typing;
  PNX_SetEstimateSheetOpener([&](RunContext&, DealEstimateHost& host, const EstimateSheetRequest& req) {
    const auto [line, name] = typing.value(&host);
    EstimateLine l = host.estimateCache().lines(req.akesno).value(line);
    l.name = name;
    host.estimateCache().setLine(req.akesno, line, l);
    return EstimateSheetResult{1000 * kCurrencyScale, 250 * kCurrencyScale, 25 * kCurrencyScale, req.akesno};
  });
  const auto open = [](RunContext& ctx) {
    auto d = std::make_unique<frmAKEdit>(ctx);
    d->setAKNO(1);
    d->Initialize();
    d->show();
    return d;
  };
  const auto sheet = [&](frmAKEdit& d, int line, const QString& name) {
    typing[&d] = {line, name};
    d.spdList->setActiveCell(2, 1);
    d.mnuAKEditES->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(d.estimateCache().lines(1).value(line).name, name, 5000);
  };
  auto mine = open(*p.ctx);
  auto theirs = open(hanako.ctx);
  sheet(*mine, 1, "サーバX");
  sheet(*theirs, 2, "モニタY");
  p.presenter.expect("案件情報を更新しました。");
  mine->cmdUpdate->click();
  QVERIFY(!mine->isVisible());
  const QString afterMine = stored(db);

  hanako.presenter.expect("この案件の見積書（見積書№ 1）は、画面を開いた後に他のユーザが更新しました。");
  theirs->cmdUpdate->click();
  QCOMPARE(hanako.presenter.pending(), 0);
  QVERIFY(theirs->isVisible());
  QCOMPARE(stored(db), afterMine);
  QVERIFY(!theirs->estimateCache().hasHeader(1));
  QCOMPARE(gridColumn(*theirs, 9), QStringList{"1"});

  sheet(*theirs, 2, "モニタY");
  QCOMPARE(theirs->estimateCache().lines(1).value(1).name, "サーバX");
  hanako.presenter.expect("案件情報を更新しました。");
  theirs->cmdUpdate->click();
  QVERIFY(!theirs->isVisible());
  QCOMPARE(rows(db, "SELECT AKBRSEQ, NAME FROM T_AKESBR WHERE AKESNO = 1 ORDER BY AKBRSEQ"),
           QStringList({"1,サーバX", "2,モニタY"}));
  QVERIFY(p.presenter.unexpected.isEmpty());
  QVERIFY(hanako.presenter.unexpected.isEmpty());
}

// While this editor holds estimate 1 as the sheet read it, and perhaps estimate 2 changed,
// another user saves deal 1 from an editor of his own with estimate 1 changed (its figures,
// which moves the list too, or a line's name), perhaps renaming the deal in the deal list, or
// his workbook return writes row 1. 更新 is refused once: what the message says it reads
// again is read again, the estimates with the list (the message names the rows whose sheet
// work goes), so the second 更新, after the user has done his change again, stores it beside
// the other user's, and only it.
void tst_frmAKEdit::refusedSaveReadsAgainWhatItSays_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("theirs");
  QTest::addColumn<bool>("mine");        // estimate 2 changed here, besides estimate 1 read
  QTest::addColumn<QString>("refusal");
  QTest::addColumn<QString>("row");      // row 1 in the end: SEQ, 売上額, 粗利額, 見積書№
  QTest::addColumn<QStringList>("line");  // estimate 1's line in the end: 見積書№, name, 単価, 金額
  QTest::addColumn<QString>("dealName");
  const QString list = QString::fromUtf8(kDealListChangedText);
  const QString document = QString::fromUtf8(kDealEstimateChangedText).arg(1);
  const QString deal = "案件「システム更新」は、画面を開いた後に他のユーザ、案件一覧またはCSVの取込で更新されました。\r\n"
                       "保存を中止し、案件情報を読み込み直します。内容を確認してから、もう一度更新してください。";
  const struct {
    const char* theirs;
    QString refusal;
    const char* row;
    QStringList line;
    const char* dealName;
  } causes[] = {
      {"figures", list, "1,1200,800,1", {"1,サーバ機,1200,1200"}, "システム更新"},
      {"line name", document, "1,500,100,1", {"1,サーバX,500,500"}, "システム更新"},
      {"line name and deal name", deal, "1,500,100,1", {"1,サーバX,500,500"}, "改名"},
      // A return names no estimate: the one no row names any more goes with the save.
      {"workbook return", list, "1,700,200,-", {}, "システム更新"}};
  for (const auto& [name, mode] : TestProgram::modes())
    for (const auto& c : causes)
      for (bool mine : {false, true})
        QTest::newRow((name + ": another user's " + c.theirs + (mine ? ", estimate 2 changed here" : "")).constData())
            << mode << QString(c.theirs) << mine << c.refusal << QString(c.row) << c.line << QString(c.dealName);
}

void tst_frmAKEdit::refusedSaveReadsAgainWhatItSays() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, theirs);
  QFETCH(bool, mine);
  QFETCH(QString, refusal);
  QFETCH(QString, row);
  QFETCH(QStringList, line);
  QFETCH(QString, dealName);
  Env env(kTaro, true, mode);
  TestProgram& p = env.p;
  Db& db = env.db();
  estimate(db, 1, 1, 1, "500", "100");
  estimate(db, 1, 2, 2, "500", "100");
  OtherUser hanako(p, kHanako);
  // The sheet as each user leaves it: a line's name, or (their figures) line 1 at 1,200 yen.
  struct Typing {
    QString name;
    bool figures = false;
  };
  QHash<QPair<DealEstimateHost*, int>, Typing> typing;
  PNX_SetEstimateSheetOpener([&](RunContext&, DealEstimateHost& host, const EstimateSheetRequest& req) {
    const auto t = typing.constFind({&host, req.akesno});
    if (t == typing.cend()) return EstimateSheetResult{0, 0, 0, req.akesno, false, false};
    EstimateLine l = host.estimateCache().lines(req.akesno).value(1);
    if (!t->name.isEmpty()) l.name = t->name;
    if (t->figures) l.unitPrice = l.money = "1200";
    host.estimateCache().setLine(req.akesno, 1, l);
    return EstimateSheetResult{(t->figures ? 1200 : 500) * kCurrencyScale, (t->figures ? 800 : 100) * kCurrencyScale,
                               0, req.akesno, true, t->figures};
  });
  const auto sheet = [&](frmAKEdit& d, int row) {
    d.spdList->setActiveCell(2, row);
    d.mnuAKEditES->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(d.estimateCache().hasHeader(row), 5000);
  };
  frmAKEdit d(*p.ctx);
  d.setAKNO(1);
  d.Initialize();
  d.show();
  sheet(d, 1);
  const auto myChange = [&] {
    typing[{&d, 2}] = {"サーバ改"};
    sheet(d, 2);
  };
  if (mine) myChange();
  if (theirs == "workbook return") {
    writtenByReturn(hanako.ctx.db(), 1, 700, 200);
  } else {
    frmAKEdit other(hanako.ctx);
    other.setAKNO(1);
    other.Initialize();
    other.show();
    typing[{&other, 1}] = theirs == "figures" ? Typing{QString(), true} : Typing{"サーバX"};
    sheet(other, 1);
    hanako.presenter.expect("案件情報を更新しました。");
    other.cmdUpdate->click();
    QVERIFY(!other.isVisible());
  }
  if (theirs == "line name and deal name") QVERIFY(PNX_AKListUpdate(hanako.ctx, 1, DealListField::Name, QString("改名")));
  const QString afterTheirs = stored(db);
  const QStringList theirDocument = storedDocument(db, true);

  const QString told =
      refusal + (mine ? "\r\n見積書も読み込み直すため、見積一覧の2行目の見積書で変更して保存していない内容は失われます。" : "");
  p.presenter.expect(told);
  d.cmdUpdate->click();
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.last().text, told);
  QVERIFY(d.isVisible());
  QCOMPARE(stored(db), afterTheirs);
  QCOMPARE(gridColumn(d, 3).value(0), grouped(row.section(',', 1, 1)));
  // Read again, the estimates too: nothing of the sheet's is left to save.
  QVERIFY(!d.hasUnsavedChanges());

  if (mine) myChange();
  p.presenter.expect("案件情報を更新しました。");
  d.cmdUpdate->click();
  QVERIFY(!d.isVisible());
  QCOMPARE(p.presenter.pending(), 0);
  QVERIFY(p.presenter.unexpected.isEmpty());
  QVERIFY(hanako.presenter.unexpected.isEmpty());
  QCOMPARE(rows(db, "SELECT AKESSEQ, CAST(URIAGE AS INTEGER), CAST(ARARI AS INTEGER), AKESNO FROM T_AKES WHERE AKNO = 1 "
                    "ORDER BY AKESSEQ"),
           (QStringList{row, "2,500,100,2"}));
  QCOMPARE(rows(db, "SELECT AKESNO, NAME, CAST(UNIT_PRICE AS INTEGER), CAST(MONEY AS INTEGER) FROM T_AKESBR ORDER BY AKESNO"),
           line + QStringList{mine ? "2,サーバ改,500,500" : "2,サーバ機,500,500"});
  QCOMPARE(rows(db, "SELECT AKNAME FROM M_AK WHERE AKNO = 1"), QStringList{dealName});
  // Only what the user did is written: estimate 1, which he left alone, keeps the other
  // user's rows as they were, not written again (or goes with the row that named it).
  QCOMPARE(storedDocument(db, true), line.isEmpty() ? QStringList() : theirDocument);
}

// A workbook return refused because another user saved the list meanwhile has the editor
// read its list again, and its estimates with it, as a refused 更新 does: the user is told
// which rows' sheet work goes, and 更新 then stores the other user's row, not refused.
void tst_frmAKEdit::listReadAgainAfterARefusedReturn_data() {
  QTest::addColumn<bool>("sheetWork");  // estimate 2 changed in the sheet
  QTest::newRow("estimate 2 changed in the sheet") << true;
  QTest::newRow("nothing changed here") << false;
}

void tst_frmAKEdit::listReadAgainAfterARefusedReturn() {
  QFETCH(bool, sheetWork);
  Env env;
  Db& db = env.db();
  estimate(db, 1, 1, 1, "500", "100");
  estimate(db, 1, 2, 2, "500", "100");
  OtherUser hanako(env.p, kHanako);
  sheetRenamesLineOne();
  env.edit(1, [&](frmAKEdit& d) {
    if (sheetWork) {
      d.spdList->setActiveCell(2, 2);
      d.mnuAKEditES->trigger();
      QTRY_VERIFY_WITH_TIMEOUT(d.hasUnsavedChanges(), 5000);
    }
    saveAsAnotherUser(hanako.ctx.db(), 1, [](DealInput& in) { in.rows[0].uriage = "800"; });
    if (sheetWork)
      env.p.presenter.expect("見積一覧を読み込み直します。\r\n"
                             "見積書も読み込み直すため、見積一覧の2行目の見積書で変更して保存していない内容は失われます。");
    PNX_OpenDealEstimateHost()->readEstimateListAgain();
    QCOMPARE(env.p.presenter.pending(), 0);
    QCOMPARE(gridColumn(d, 3), (QStringList{"800", "500"}));
    QVERIFY(!d.hasUnsavedChanges());
    env.p.presenter.expect("案件情報を更新しました。");
    d.cmdUpdate->click();
    QVERIFY(!d.isVisible());
  });
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  QCOMPARE(rows(db, "SELECT AKESSEQ, CAST(URIAGE AS INTEGER), AKESNO FROM T_AKES WHERE AKNO = 1 ORDER BY AKESSEQ"),
           (QStringList{"1,800,1", "2,500,2"}));
  QCOMPARE(rows(db, "SELECT AKESNO, NAME FROM T_AKESBR ORDER BY AKESNO"), (QStringList{"1,サーバ機", "2,サーバ機"}));
}

// The workbook's hand-back reaches the open editor through the seam.
void tst_frmAKEdit::dealChangedElsewhereIsReadAgain_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");  // another user's, while this editor has deal 1 open
  QTest::addColumn<QString>("button");  // what user 1 presses: 更新, or 削除 (refused alike)
  for (const auto& [name, mode] : TestProgram::modes()) {
    for (const char* change : {"edited in the deal list", "deleted", "deleted, saved from the estimate sheet"})
      QTest::newRow((name + ": " + change).constData()) << mode << QString(change) << "cmdUpdate";
    for (const char* change : {"edited in the deal list", "deleted"})
      QTest::newRow((name + ": " + change + ", then 削除").constData()) << mode << QString(change) << "cmdDelete";
  }
}

// User 2 edits deal 1 in the deal list, or deletes it, while user 1 has it open. User 1's 更新
// without a change is refused with the deal named and writes nothing: the editor shows the deal
// as stored (fields a stored Null leaves empty included) and its next 更新 keeps user 2's change.
// A deleted deal closes the editor, also when the estimate sheet asked for the save.
void tst_frmAKEdit::dealChangedElsewhereIsReadAgain() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, change);
  QFETCH(QString, button);
  Env env(kTaro, true, mode);
  TestProgram& p = env.p;
  Db& db = env.db();
  estimate(db, 1, 1, 1, "1000", "250");
  OtherUser hanako(p, kHanako);
  const QString deleted = "案件「システム更新」は、画面を開いた後に他のユーザ、案件一覧またはCSVの取込で削除されました。\r\n"
                          "保存を中止し、画面を閉じます。";
  DealSaveOutcome fromSheet = DealSaveOutcome::Saved;
  PNX_SetEstimateSheetOpener([&](RunContext&, DealEstimateHost& host, const EstimateSheetRequest& req) {
    DealStore(hanako.ctx.db()).markDeleted(1);
    p.presenter.expect(deleted);
    fromSheet = host.saveWithoutClosing();
    // The editor under the sheet stays until the sheet is closed.
    if (!host.hostWidget()->isVisible()) fromSheet = DealSaveOutcome::Failed;
    return EstimateSheetResult{0, 0, 0, req.akesno};
  });
  const auto before = [&] { return rows(db, "SELECT * FROM M_AK ORDER BY AKNO") + rows(db, "SELECT * FROM T_AKES"); };
  QStringList stored;
  EntryEditOutcome outcome = EntryEditOutcome::None;
  env.edit(1, [&](frmAKEdit& d) {
    QCOMPARE(d.cmbKakudo->currentText(), "A");
    QVERIFY(d.dtpLVYMD->hasValue());
    if (change == "deleted, saved from the estimate sheet") {
      d.spdList->setActiveCell(2, 1);
      d.mnuAKEditES->trigger();
      QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), 5000);
      QCOMPARE(fromSheet, DealSaveOutcome::Refused);
      return;
    }
    if (change == "deleted") {
      DealStore(hanako.ctx.db()).markDeleted(1);
      stored = before();
      if (button == "cmdDelete") p.presenter.expect("削除してよろしいですか？", 6);
      p.presenter.expect(deleted);
      (button == "cmdDelete" ? d.cmdDelete : d.cmdUpdate)->click();
      QVERIFY(!d.isVisible());
      return;
    }
    QVERIFY(PNX_AKListUpdate(hanako.ctx, 1, DealListField::Name, QString("改名")));
    QVERIFY(PNX_AKListUpdate(hanako.ctx, 1, DealListField::Likelihood, 0));
    QVERIFY(PNX_AKListUpdate(hanako.ctx, 1, DealListField::LastVisit, QString()));
    stored = before();
    if (button == "cmdDelete") p.presenter.expect("削除してよろしいですか？", 6);
    p.presenter.expect("案件「システム更新」は、画面を開いた後に他のユーザ、案件一覧またはCSVの取込で更新されました。\r\n"
                       "保存を中止し、案件情報を読み込み直します。内容を確認してから、もう一度更新してください。");
    (button == "cmdDelete" ? d.cmdDelete : d.cmdUpdate)->click();
    QVERIFY(d.isVisible());
    QCOMPARE(before(), stored);
    QCOMPARE(d.txtAKName->text(), "改名");
    QCOMPARE(d.cmbKakudo->currentText(), "-");
    QVERIFY(!d.dtpLVYMD->hasValue());
    QVERIFY(!d.hasUnsavedChanges());
    p.presenter.expect("案件情報を更新しました。");
    d.cmdUpdate->click();
    QVERIFY(!d.isVisible());
  }, &outcome);
  QCOMPARE(p.presenter.pending(), 0);
  QVERIFY(p.presenter.unexpected.isEmpty());
  if (change.startsWith("deleted")) {
    QCOMPARE(outcome, EntryEditOutcome::Deleted);
    QCOMPARE(db.scalar("SELECT DEL_FLG FROM M_AK WHERE AKNO = 1").toInt(), 1);
    if (!stored.isEmpty()) QCOMPARE(before(), stored);
    return;
  }
  QCOMPARE(outcome, EntryEditOutcome::Saved);
  QCOMPARE(rows(db, "SELECT AKNAME, KAKUDO, LVYMD FROM M_AK WHERE AKNO = 1"), QStringList{"改名,0,-"});
}

// The question whether to take a return is asked before it is written (the tick's); once
// written, the editor shows the returned row without another question.
void tst_frmAKEdit::excelInitShowsTheReturnedRow() {
  Env env;
  estimate(env.db(), 1, 1, 1, "1000", "250");
  env.edit(1, [&](frmAKEdit& d) {
    QCOMPARE(PNX_OpenDealEstimateHost(), static_cast<DealEstimateHost*>(&d));
    QVERIFY(d.takesReturn({1, 1}));
    env.db().execute("UPDATE T_AKES SET URIAGE = 2100, ARARI = 800, AKESNO = NULL WHERE AKNO = 1");
    PNX_OpenDealEstimateHost()->excelInit({{1, 1}});
    QCOMPARE(gridColumn(d, 3), QStringList{"2,100"});
    QCOMPARE(gridColumn(d, 5), QStringList{"38.10"});
    QCOMPARE(gridColumn(d, 9), QStringList{""});
    // What was read again is what the save compares with.
    env.p.presenter.expect("案件情報を更新しました。");
    QCOMPARE(d.saveWithoutClosing(), DealSaveOutcome::Saved);
    d.reject();
  });
  QCOMPARE(PNX_OpenDealEstimateHost(), nullptr);
}

// A workbook return written while the editor holds unsaved work (a new 案件名, a row deleted):
// only the returned row is read again. The deleted row stays deleted (said when it is the
// returned one), the name stays as typed, and 更新 stores that, not refused over the user's
// own return. An editor without changes holds none after it either: 起動 then asks nothing.
void tst_frmAKEdit::acceptedReturnKeepsUnsavedEdits_data() {
  QTest::addColumn<int>("deleted");  // the row deleted here, 0 none
  QTest::addColumn<bool>("rename");
  QTest::addColumn<QStringList>("grid");  // 売上額 of the rows after the return
  QTest::addColumn<QStringList>("stored");
  QTest::newRow("another row deleted, the name changed")
      << 3 << true << QStringList{"1,000", "7,000"} << QStringList{"1,1000.0000,-", "2,7000.0000,-"};
  QTest::newRow("the returned row deleted, the name changed")
      << 2 << true << QStringList{"1,000", "3,000"} << QStringList{"1,1000.0000,-", "2,3000.0000,3"};
  QTest::newRow("nothing changed here")
      << 0 << false << QStringList{"1,000", "7,000", "3,000"}
      << QStringList{"1,1000.0000,-", "2,7000.0000,-", "3,3000.0000,3"};
}

void tst_frmAKEdit::acceptedReturnKeepsUnsavedEdits() {
  QFETCH(int, deleted);
  QFETCH(bool, rename);
  QFETCH(QStringList, grid);
  QFETCH(QStringList, stored);
  Env env;
  Db& db = env.db();
  estimate(db, 1, 1, 0, "1000", "250");
  estimate(db, 1, 2, 2, "2000", "500");
  estimate(db, 1, 3, 3, "3000", "900");
  bool askedToSave = true;
  PNX_SetEstimateWorkbookStarter([&](RunContext&, DealEstimateHost& host) { askedToSave = host.hasUnsavedChanges(); });
  env.edit(1, [&](frmAKEdit& d) {
    if (rename) d.txtAKName->setText("改名した案件");
    if (deleted) {
      d.spdList->setActiveCell(2, deleted);
      d.mnuAKEditDel->trigger();
    }
    // Row 2 as a workbook return writes it: in place, naming no estimate.
    db.execute("DELETE FROM T_AKES WHERE AKNO = 1 AND AKESSEQ = 2");
    db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO) VALUES (1, 2, '20261214', 7000, 2100, ?)",
               {kTaro});
    if (deleted == 2) env.p.presenter.expect("見積一覧の2行目は、この画面で削除されています。");
    d.excelInit({{1, 2}, {2, 1}});
    QCOMPARE(gridColumn(d, 3), grid);
    QCOMPARE(d.txtAKName->text(), rename ? "改名した案件" : "システム更新");
    if (deleted != 2) {
      const int row = grid.indexOf("7,000") + 1;
      QCOMPARE((QStringList{d.spdList->text(2, row), d.spdList->text(4, row), d.spdList->text(5, row), d.spdList->text(9, row)}),
               (QStringList{"2026/12/14", "2,100", "30.00", ""}));
    }
    QCOMPARE(d.hasUnsavedChanges(), rename || deleted);
    d.spdList->setActiveCell(2, 1);
    d.mnuAKEditBoot->trigger();
    QCOMPARE(askedToSave, rename || deleted);
    env.p.presenter.expect("案件情報を更新しました。");
    d.cmdUpdate_Click();
  });
  QCOMPARE(rows(db, "SELECT AKESSEQ, CAST(URIAGE AS VARCHAR(30)), AKESNO FROM T_AKES WHERE AKNO = 1 ORDER BY AKESSEQ"), stored);
  QCOMPARE(rows(db, "SELECT AKNAME FROM M_AK WHERE AKNO = 1"), QStringList{rename ? "改名した案件" : "システム更新"});
}

// 更新 refused because the estimate list changed meanwhile (a deal import, or another user's
// workbook return) reads the list again; with nothing typed the editor then holds
// nothing to save, so 起動 asks no registration question, and the next 更新 stores what is
// shown. A name typed before the refusal stays a change.
void tst_frmAKEdit::refusedSaveLeavesNothingToSave_data() {
  QTest::addColumn<QString>("cause");
  QTest::addColumn<bool>("typed");
  for (const char* cause : {"a deal import", "another user's return"}) {
    QTest::newRow((QString(cause) + ", nothing typed").toUtf8().constData()) << QString(cause) << false;
    QTest::newRow((QString(cause) + ", a name typed").toUtf8().constData()) << QString(cause) << true;
  }
}

void tst_frmAKEdit::refusedSaveLeavesNothingToSave() {
  QFETCH(QString, cause);
  QFETCH(bool, typed);
  Env env;
  Db& db = env.db();
  // Values the import takes as they are.
  db.execute("UPDATE M_AK SET URYM = NULL, LVYMD = NULL WHERE AKNO = 4");
  estimate(db, 1, 1, 0, "1000", "250");
  estimate(db, 1, 2, 0, "2000", "500");
  OtherUser admin(env.p, kAdmin);
  OtherUser hanako(env.p, kHanako);
  std::optional<bool> asked;
  PNX_SetEstimateWorkbookStarter([&](RunContext&, DealEstimateHost& host) { asked = host.hasUnsavedChanges(); });
  env.edit(1, [&](frmAKEdit& d) {
    if (typed) d.txtAKName->setText("改名した案件");
    if (cause == "a deal import") {
      QVERIFY(importEdited(admin.ctx, env.p.dir(), CSVTableKind::AK, [](const QString& line) {
        QStringList f = line.split(',');
        if (f[0] == "1" && f[16] == "2") f[18] = "1234";
        return f.join(',');
      }));
    } else {
      writtenByReturn(hanako.ctx.db(), 2, 1234, 300);
    }
    env.p.presenter.expect(QString::fromUtf8(kDealListChangedText));
    d.cmdUpdate->click();
    QVERIFY(d.isVisible());
    QCOMPARE(gridColumn(d, 3), (QStringList{"1,000", "1,234"}));
    QCOMPARE(d.hasUnsavedChanges(), typed);
    d.spdList->setActiveCell(2, 1);
    d.mnuAKEditBoot->trigger();
    QCOMPARE(asked, std::optional<bool>(typed));
    env.p.presenter.expect("案件情報を更新しました。");
    d.cmdUpdate->click();
    QVERIFY(!d.isVisible());
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  QCOMPARE(rows(db, "SELECT AKESSEQ, CAST(URIAGE AS INTEGER) FROM T_AKES WHERE AKNO = 1 ORDER BY AKESSEQ"),
           (QStringList{"1,1000", "2,1234"}));
  QCOMPARE(rows(db, "SELECT AKNAME FROM M_AK WHERE AKNO = 1"), QStringList{typed ? "改名した案件" : "システム更新"});
}

// Another user saves deal 1 with row 3 changed while this editor has it open; a workbook
// return then writes row 2 and the user accepts it. Row 3 shows as the other user stored it
// unless this screen changed row 3 too: then the list is read again whole after a question
// (いいえ keeps the screen as it is, and 更新 is refused as before). Whatever is shown, 更新
// stores it without overwriting the other user's row.
void tst_frmAKEdit::acceptedReturnShowsAnotherUsersRows_data() {
  QTest::addColumn<QString>("mine");     // what this screen changed first: "", "name", "row 3"
  QTest::addColumn<int>("answer");       // to the question of a reload, 0 when none is asked
  QTest::addColumn<QStringList>("grid");  // 売上額 after the return
  QTest::addColumn<bool>("unsaved");
  QTest::addColumn<QStringList>("stored");  // 売上額 of the rows after 更新
  QTest::newRow("nothing changed here") << "" << 0 << QStringList{"1,000", "7,000", "3,333"} << false
                                        << QStringList{"1000", "7000", "3333"};
  QTest::newRow("the name changed here") << "name" << 0 << QStringList{"1,000", "7,000", "3,333"} << true
                                         << QStringList{"1000", "7000", "3333"};
  QTest::newRow("the same row changed here, read again")
      << "row 3" << int(MsgAnswer::Yes) << QStringList{"1,000", "7,000", "3,333"} << false
      << QStringList{"1000", "7000", "3333"};
  QTest::newRow("the same row changed here, kept")
      << "row 3" << int(MsgAnswer::No) << QStringList{"1,000", "2,000", "3,500"} << true << QStringList{"1000", "7000", "3333"};
}

void tst_frmAKEdit::acceptedReturnShowsAnotherUsersRows() {
  QFETCH(QString, mine);
  QFETCH(int, answer);
  QFETCH(QStringList, grid);
  QFETCH(bool, unsaved);
  QFETCH(QStringList, stored);
  Env env;
  Db& db = env.db();
  estimate(db, 1, 1, 0, "1000", "250");
  estimate(db, 1, 2, 0, "2000", "500");
  estimate(db, 1, 3, 0, "3000", "900");
  OtherUser hanako(env.p, kHanako);
  env.edit(1, [&](frmAKEdit& d) {
    if (mine == "name") d.txtAKName->setText("改名した案件");
    if (mine == "row 3") typeCell(d.spdList, 3, 3, "3500");
    saveAsAnotherUser(hanako.ctx.db(), 1, [](DealInput& in) { in.rows[2].uriage = "3333"; });
    writtenByReturn(db, 2, 7000, 2100);
    if (answer) env.p.presenter.expect("でも更新されています（3行目）。", answer);
    d.excelInit({{1, 2}});
    QCOMPARE(env.p.presenter.pending(), 0);
    QCOMPARE(gridColumn(d, 3), grid);
    QCOMPARE(d.txtAKName->text(), mine == "name" ? "改名した案件" : "システム更新");
    QCOMPARE(d.hasUnsavedChanges(), unsaved);
    if (answer == int(MsgAnswer::No)) {
      env.p.presenter.expect(QString::fromUtf8(kDealListChangedText));
      d.cmdUpdate->click();
      QVERIFY(d.isVisible());
    }
    env.p.presenter.expect("案件情報を更新しました。");
    d.cmdUpdate->click();
    QVERIFY(!d.isVisible());
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  QCOMPARE(rows(db, "SELECT CAST(URIAGE AS INTEGER) FROM T_AKES WHERE AKNO = 1 ORDER BY AKESSEQ"), stored);
}

// As above, the same row changed here and by another user, and row 1's estimate changed in the
// sheet: the question names that work too, and はい reads the estimates again with the list, so
// 更新 writes the list as stored and leaves the estimate as stored.
void tst_frmAKEdit::returnReadAgainTakesTheEstimatesWithIt() {
  Env env;
  Db& db = env.db();
  estimate(db, 1, 1, 1, "500", "100");
  estimate(db, 1, 2, 0, "2000", "500");
  estimate(db, 1, 3, 0, "3000", "900");
  OtherUser hanako(env.p, kHanako);
  sheetRenamesLineOne();
  env.edit(1, [&](frmAKEdit& d) {
    d.spdList->setActiveCell(2, 1);
    d.mnuAKEditES->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(d.hasUnsavedChanges(), 5000);
    typeCell(d.spdList, 3, 3, "3500");
    saveAsAnotherUser(hanako.ctx.db(), 1, [](DealInput& in) { in.rows[2].uriage = "3333"; });
    writtenByReturn(db, 2, 7000, 2100);
    env.p.presenter.expect("でも更新されています（3行目）。", int(MsgAnswer::Yes));
    d.excelInit({{1, 2}});
    QCOMPARE(env.p.presenter.pending(), 0);
    QVERIFY(env.p.presenter.shown.last().text.endsWith(
        "（いいえ：見積書の更新を反映せず、この画面の内容を残します）\r\n"
        "見積書も読み込み直すため、見積一覧の1行目の見積書で変更して保存していない内容は失われます。"));
    QCOMPARE(gridColumn(d, 3), (QStringList{"500", "7,000", "3,333"}));
    QVERIFY(!d.hasUnsavedChanges());
    env.p.presenter.expect("案件情報を更新しました。");
    d.cmdUpdate->click();
    QVERIFY(!d.isVisible());
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  QCOMPARE(rows(db, "SELECT CAST(URIAGE AS INTEGER) FROM T_AKES WHERE AKNO = 1 ORDER BY AKESSEQ"),
           (QStringList{"500", "7000", "3333"}));
  QCOMPARE(rows(db, "SELECT AKESNO, NAME FROM T_AKESBR ORDER BY AKESNO"), (QStringList{"1,サーバ機"}));
}

// A workbook return for a row that holds what is not saved (an estimate the sheet made or
// changed, a typed amount) asks before anything of it is written. はい: the return is written
// and shown, and the row's edits go (a new estimate is not stored, a stored one no row names
// any more is removed at 更新); いいえ: nothing of the return is written, the row stays as the
// screen holds it, and 更新 stores it, not refused. A row without changes takes the return
// without a question.
void tst_frmAKEdit::returnOverUnsavedRowAsks_data() {
  QTest::addColumn<QString>("edit");  // of row 2 before the return: "new estimate", "estimate", "typed", ""
  QTest::addColumn<int>("answer");    // 0: no question
  QTest::addColumn<QStringList>("row");  // 売上額 and 見積書№ of row 2 after the return
  QTest::addColumn<QString>("stored");   // row 2 after 更新: URIAGE, AKESNO
  QTest::addColumn<QStringList>("documents");  // deal 1's documents after 更新: AKESNO, line 1's name
  const int yes = int(MsgAnswer::Yes);
  const int no = int(MsgAnswer::No);
  QTest::newRow("a new estimate, replaced") << "new estimate" << yes << QStringList{"7,000", ""} << "7000,-" << QStringList{};
  QTest::newRow("a new estimate, kept") << "new estimate" << no << QStringList{"50,000", ""} << "50000,1"
                                        << QStringList{"1,保守"};
  QTest::newRow("its estimate changed, replaced") << "estimate" << yes << QStringList{"7,000", ""} << "7000,-"
                                                  << QStringList{};
  QTest::newRow("its estimate changed, kept") << "estimate" << no << QStringList{"2,000", "2"} << "2000,2"
                                              << QStringList{"2,サーバ改"};
  QTest::newRow("an amount typed, replaced") << "typed" << yes << QStringList{"7,000", ""} << "7000,-" << QStringList{};
  QTest::newRow("an amount typed, kept") << "typed" << no << QStringList{"2,500", "2"} << "2500,2"
                                         << QStringList{"2,サーバ機"};
  QTest::newRow("nothing changed") << "" << 0 << QStringList{"7,000", ""} << "7000,-" << QStringList{};
}

void tst_frmAKEdit::returnOverUnsavedRowAsks() {
  QFETCH(QString, edit);
  QFETCH(int, answer);
  QFETCH(QStringList, row);
  QFETCH(QString, stored);
  QFETCH(QStringList, documents);
  Env env;
  Db& db = env.db();
  estimate(db, 1, 1, 0, "1000", "250");
  estimate(db, 1, 2, edit == "new estimate" ? 0 : 2, "2000", "500");
  // The sheet as the user leaves it: a new estimate of 50,000, or line 1 of the stored one renamed.
  PNX_SetEstimateSheetOpener([&](RunContext&, DealEstimateHost& host, const EstimateSheetRequest& req) {
    EstimateCache& cache = host.estimateCache();
    if (req.akesno == 0) {
      const int key = cache.newTemporaryKey();
      EstimateHeader h;
      h.csno = host.customerNo();
      h.csName = host.customerName();
      cache.setHeader(key, h);
      cache.setLine(key, 1, EstimateLine{"保守", "1", "式", "50000", "50000", "60000", "30000", ""});
      cache.setState(key, EstimateState::New);
      return EstimateSheetResult{50000 * kCurrencyScale, 20000 * kCurrencyScale, 40 * kCurrencyScale, key};
    }
    renameLineOne(cache, req.akesno);
    return EstimateSheetResult{2000 * kCurrencyScale, 500 * kCurrencyScale, 25 * kCurrencyScale, req.akesno};
  });
  env.edit(1, [&](frmAKEdit& d) {
    if (edit == "typed") typeCell(d.spdList, 3, 2, "2500");
    if (edit.contains("estimate")) {
      d.spdList->setActiveCell(2, 2);
      d.mnuAKEditES->trigger();
      QTRY_VERIFY_WITH_TIMEOUT(d.estimateCache().keys().size() == 1 && d.hasUnsavedChanges(), 5000);
    }
    if (answer) env.p.presenter.expect("見積一覧の2行目は、この画面で変更したまま保存していません", answer);
    const bool takes = d.takesReturn({1, 2});
    QCOMPARE(takes, answer != int(MsgAnswer::No));
    if (takes) {
      writtenByReturn(db, 2, 7000, 2100);
      d.excelInit({{1, 2}});
    }
    QCOMPARE(env.p.presenter.pending(), 0);
    QCOMPARE((QStringList{d.spdList->text(3, 2), d.spdList->text(9, 2)}), row);
    QCOMPARE(d.hasUnsavedChanges(), answer == int(MsgAnswer::No));
    env.p.presenter.expect("案件情報を更新しました。");
    d.cmdUpdate->click();
    QVERIFY(!d.isVisible());
  });
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  QCOMPARE(rows(db, "SELECT CAST(URIAGE AS INTEGER), AKESNO FROM T_AKES WHERE AKNO = 1 AND AKESSEQ = 2"), QStringList{stored});
  QCOMPARE(rows(db, "SELECT D.AKESNO, L.NAME FROM T_AKES_D D JOIN T_AKESBR L ON L.AKESNO = D.AKESNO AND L.AKBRSEQ = 1 "
                    "WHERE D.AKNO = 1 ORDER BY D.AKESNO"),
           documents);
}

// 起動 saves first only when the editor holds something the database does not: a new deal,
// a changed field or row, or an estimate the sheet may have changed; a save or a reload of
// an unchanged editor makes it clean again.
void tst_frmAKEdit::unsavedChangesAreToldApart() {
  Env env;
  estimate(env.db(), 1, 1, 1, "1000", "250");
  PNX_SetEstimateSheetOpener([&](RunContext&, DealEstimateHost&, const EstimateSheetRequest& req) {
    return EstimateSheetResult{0, 0, 0, req.akesno};
  });
  env.edit(0, [&](frmAKEdit& d) {
    QVERIFY(d.hasUnsavedChanges());
    d.reject();
  });
  env.edit(1, [&](frmAKEdit& d) {
    QVERIFY(!d.hasUnsavedChanges());
    d.txtAKName->setText(d.txtAKName->text() + "X");
    QVERIFY(d.hasUnsavedChanges());
    env.p.presenter.expect("案件情報を更新しました。");
    QCOMPARE(d.saveWithoutClosing(), DealSaveOutcome::Saved);
    QVERIFY(!d.hasUnsavedChanges());
    d.spdList->setText(3, 1, "1200");
    QVERIFY(d.hasUnsavedChanges());
    d.spdList->setText(3, 1, "1000");
    QVERIFY(!d.hasUnsavedChanges());
    env.db().execute("UPDATE T_AKES SET URIAGE = 2000 WHERE AKNO = 1");
    d.excelInit({{1, 1}});
    QVERIFY(!d.hasUnsavedChanges());
    d.spdList->setActiveCell(2, 1);
    d.mnuAKEditES->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(d.hasUnsavedChanges(), 5000);
    d.reject();
  });
}

void tst_frmAKEdit::faultLeavesANewDealNew() {
  Env env;
  PNX_SetDealCommitFault([] { throw DbError("connection lost at commit"); });
  env.p.presenter.expect("予期しないエラーが発生しました。");
  env.edit(0, [&](frmAKEdit& d) {
    d.txtAKName->setText("新規案件");
    d.mnuAKEditAdd->trigger();
    d.setActiveEstimateNo(-1);
    EstimateHeader h;
    d.estimateCache().setHeader(-1, h);
    d.estimateCache().setState(-1, EstimateState::New);
    d.cmdUpdate->click();
    QVERIFY(d.isVisible());
    QCOMPARE(d.getAKNO(), 0);
    QCOMPARE(d.cmdUpdate->text(), "追加");
    QCOMPARE(d.activeEstimateNo(), std::optional<int>(-1));
    QCOMPARE(d.estimateCache().state(-1), EstimateState::New);
    QCOMPARE(lockRows(env.db()), QStringList());
    PNX_SetDealCommitFault({});
    env.p.run.endedAbruptly = false;
    env.p.presenter.expect("案件情報を追加しました。");
    d.cmdUpdate->click();
    QVERIFY(!d.isVisible());
  });
  QCOMPARE(rows(env.db(), "SELECT AKNO, AKESSEQ, AKESNO FROM T_AKES"), QStringList{"9,1,1"});
}

void tst_frmAKEdit::staffTheListsCannotShowIsKept() {
  Env env;
  Db& db = env.db();
  db.execute("UPDATE M_AK SET TNNO = ? WHERE AKNO = 1", {kRetired});
  db.execute("UPDATE M_AK SET TNNO = ? WHERE AKNO = 3", {kOsaka});
  // Deleted, and of another office: the box stands blank and the opening warning names him.
  const QMap<int, QString> named{{1, "退職 四郎（削除）"}, {3, "大阪 六郎"}};
  for (int akno : {1, 3}) {
    env.p.presenter.expect(QStringLiteral("「担当者名」：%1\r\n　→ （空欄）").arg(named[akno]));
    env.p.presenter.expect("案件情報を更新しました。");
    env.edit(akno, [&](frmAKEdit& d) {
      QCOMPARE(d.cmbTanto->currentText(), QString());
      d.cmdUpdate->click();
    });
  }
  QCOMPARE(rows(db, "SELECT TNNO FROM M_AK WHERE AKNO IN (1, 3) ORDER BY AKNO"),
           QStringList({QString::number(kRetired), QString::number(kOsaka)}));
  // Chosen in the lists, the staff member changes.
  env.p.presenter.expect(QStringLiteral("「担当者名」：退職 四郎（削除）"));
  env.p.presenter.expect("案件情報を更新しました。");
  env.edit(1, [&](frmAKEdit& d) {
    PNX_ComboBoxSelect(d.cmbBumon, 1);
    PNX_ComboBoxSelect(d.cmbTanto, kHanako);
    d.cmdUpdate->click();
  });
  QCOMPARE(db.scalar("SELECT TNNO FROM M_AK WHERE AKNO = 1").toInt(), kHanako);
}

// The planned next visit a save books; another user (a second connection) may change the
// deal's customer while the editor is open, or its staff member just as the deal is committed
// (the deal save itself refuses a staff member deleted before).
void tst_frmAKEdit::nextVisit_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<int>("login");
  QTest::addColumn<int>("staff");  // 0: none chosen
  QTest::addColumn<QString>("nvymd");  // empty: the picker cleared
  QTest::addColumn<QString>("meanwhile");
  QTest::addColumn<bool>("atCommit");  // meanwhile: as the deal is committed, not before 更新
  QTest::addColumn<QStringList>("messages");  // in the order shown
  QTest::addColumn<int>("entries");  // T_DR rows of deal 8 afterwards
  const QString notBooked = "案件情報は保存しましたが、次回訪問予定は登録できませんでした。\r\n";
  const QString gone = "は、画面を開いた後に他のユーザまたはCSVの取込で削除または変更されました。";
  const QString saved = "案件情報を更新しました。";
  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("own, a date") << mode << kTaro << kTaro << "20261220" << "" << false << QStringList{saved} << 1;
    *row("cleared") << mode << kTaro << kTaro << "" << "" << false << QStringList{saved} << 0;
    *row("no staff member") << mode << kTaro << 0 << "20261220" << "" << false << QStringList{saved} << 0;
    *row("another's day, no right") << mode << kHanako << kTaro << "20261220" << "" << false
                                    << QStringList{notBooked + "他の担当者「営業 太郎」のスケジュールを変更する権限がありません。", saved}
                                    << 0;
    *row("customer deleted meanwhile") << mode << kTaro << kTaro << "20261220"
                                       << "UPDATE M_CS SET DEL_FLG = 1 WHERE CSNO = 2" << false
                                       << QStringList{notBooked + "顧客「東京精機株式会社」" + gone, saved} << 0;
    *row("customer gone meanwhile") << mode << kTaro << kTaro << "20261220" << "DELETE FROM M_CS WHERE CSNO = 2"
                                    << false << QStringList{notBooked + "顧客「東京精機株式会社」" + gone, saved} << 0;
    *row("staff member deleted at the commit") << mode << kAdmin << kTaro << "20261220"
                                               << "UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 2" << true
                                               << QStringList{notBooked + "担当者「営業 太郎」" + gone, saved} << 0;
  }
}

void tst_frmAKEdit::nextVisit() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(int, login);
  QFETCH(int, staff);
  QFETCH(QString, nvymd);
  QFETCH(QString, meanwhile);
  QFETCH(bool, atCommit);
  QFETCH(QStringList, messages);
  QFETCH(int, entries);
  Env env(login, true, mode);
  for (const QString& m : messages) env.p.presenter.expect(m);
  std::unique_ptr<Db> other = env.p.otherConnection();
  if (atCommit) PNX_SetDealCommitFault([&] { other->execute(meanwhile); });
  env.edit(8, [&](frmAKEdit& d) {
    PNX_ComboBoxSelect(d.cmbBumon, 1);
    PNX_ComboBoxSelect(d.cmbTanto, staff);
    if (!nvymd.isEmpty()) {
      d.dtpNVYMD->setDate(QDate::fromString(nvymd, "yyyyMMdd"));
      d.dtpNVYMD->setHasValue(true);
    }
    if (!meanwhile.isEmpty() && !atCommit) other->execute(meanwhile);
    d.cmdUpdate->click();
    // A booking warned of keeps the editor open for the 更新 that books it.
    QCOMPARE(d.isVisible(), messages.size() > 1);
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM T_DR WHERE AKNO = 8").toInt(), entries);
  // The deal is saved whether or not the visit is booked.
  QCOMPARE(rows(env.db(), "SELECT NVYMD FROM M_AK WHERE AKNO = 8"), QStringList{nvymd.isEmpty() ? "-" : nvymd});
  if (entries)
    QCOMPARE(rows(env.db(), "SELECT TNNO, DRYMD, DRSEQ, CSNO, NOTES FROM T_DR WHERE AKNO = 8"),
             QStringList{QString("%1,20261220,1,2,【営業予定】 次回訪問予定").arg(staff)});
}

// Deal 8 holds 次回訪問予定日 2026/12/20, its visit booked for 営業 太郎 by the save that set it
// (or that entry removed since). The administrator renames the deal and saves; another user
// deletes 営業 太郎 just as the deal is committed, or nothing happens meanwhile. A save that
// leaves the date, the staff member and the customer alone books nothing and warns of nothing;
// a date changed, or another staff member chosen, books the visit or says why it could not.
void tst_frmAKEdit::nextVisitOnlyWhenAsked_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<bool>("booked");    // the stored visit's entry is there when the editor opens
  QTest::addColumn<QString>("nvymd");  // the date the user puts in; empty: left alone
  QTest::addColumn<int>("staff");      // the staff member the user chooses; 0: left alone
  QTest::addColumn<QString>("meanwhile");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QStringList>("visits");  // TNNO and DRYMD of deal 8's entries afterwards
  const QString saved = "案件情報を更新しました。";
  const QString deleted = "UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 2";
  const QString notBooked = "案件情報は保存しましたが、次回訪問予定は登録できませんでした。\r\n担当者「営業 太郎」は、画面を開いた後に"
                            "他のユーザまたはCSVの取込で削除または変更されました。";
  const QString taro = QString("%1,20261220").arg(kTaro);
  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("date left alone, staff member deleted meanwhile") << mode << true << "" << 0 << deleted << QStringList{saved}
                                                           << QStringList{taro};
    *row("date left alone, its entry removed since") << mode << false << "" << 0 << "" << QStringList{saved} << QStringList{};
    *row("date left alone, nothing meanwhile") << mode << true << "" << 0 << "" << QStringList{saved} << QStringList{taro};
    *row("date changed, staff member deleted meanwhile") << mode << true << "20261224" << 0 << deleted
                                                         << QStringList{notBooked, saved} << QStringList{taro};
    *row("date changed") << mode << true << "20261224" << 0 << "" << QStringList{saved}
                         << QStringList{taro, QString("%1,20261224").arg(kTaro)};
    *row("staff member changed, date left alone") << mode << true << "" << kHanako << "" << QStringList{saved}
                                                  << QStringList{taro, QString("%1,20261220").arg(kHanako)};
  }
}

void tst_frmAKEdit::nextVisitOnlyWhenAsked() {
  QFETCH(bool, booked);
  QFETCH(QString, nvymd);
  QFETCH(int, staff);
  QFETCH(QString, meanwhile);
  QFETCH(QStringList, messages);
  QFETCH(QStringList, visits);
  QFETCH(TestProgram::Mode, mode);
  Env env(kAdmin, true, mode);
  env.db().execute("UPDATE M_AK SET NVYMD = '20261220' WHERE AKNO = 8");
  NextVisit visit;
  visit.tnno = kTaro;
  visit.drymd = QStringLiteral("20261220");
  visit.csno = 2;
  visit.akno = 8;
  QVERIFY(PNX_BookNextVisit(*env.p.ctx, visit));
  if (!booked) env.db().execute("DELETE FROM T_DR WHERE AKNO = 8");
  for (const QString& m : messages) env.p.presenter.expect(m);
  std::unique_ptr<Db> other = env.p.otherConnection();
  if (!meanwhile.isEmpty()) PNX_SetDealCommitFault([&] { other->execute(meanwhile); });
  env.edit(8, [&](frmAKEdit& d) {
    QCOMPARE(d.dtpNVYMD->valueText(), QStringLiteral("20261220"));
    d.txtAKName->setText(QStringLiteral("確度なし（改）"));
    if (!nvymd.isEmpty()) d.dtpNVYMD->setDate(QDate::fromString(nvymd, "yyyyMMdd"));
    if (staff) {
      PNX_ComboBoxSelect(d.cmbBumon, 1);
      PNX_ComboBoxSelect(d.cmbTanto, staff);
    }
    d.cmdUpdate->click();
    QCOMPARE(d.isVisible(), messages.size() > 1);
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(rows(env.db(), "SELECT AKNAME, NVYMD FROM M_AK WHERE AKNO = 8"),
           QStringList{"確度なし（改）," + (nvymd.isEmpty() ? QStringLiteral("20261220") : nvymd)});
  QCOMPARE(rows(env.db(), "SELECT TNNO, DRYMD FROM T_DR WHERE AKNO = 8 ORDER BY TNNO, DRYMD"), visits);
}

// A deal whose stored staff member or customer the editor keeps without offering it (deleted,
// of another office, no row): a date the user changes books the visit for the deal's own staff
// member, or says why it could not, in words true of a choice that was so already at opening.
void tst_frmAKEdit::nextVisitOfAKeptChoice_data() {
  QTest::addColumn<QString>("stored");   // SQL on deal 8 before the editor opens
  QTest::addColumn<QString>("opening");  // the opening warning's line
  QTest::addColumn<QString>("refusal");  // the booking's reason; empty: booked
  QTest::addColumn<QStringList>("visits");  // TNNO and DRYMD of deal 8's entries afterwards
  QTest::newRow("staff member deleted") << QString("UPDATE M_AK SET TNNO = %1 WHERE AKNO = 8").arg(kRetired)
                                        << "「担当者名」：退職 四郎（削除）"
                                        << "担当者「退職 四郎」は、削除されているか登録されていません。\r\n担当者を選び直してから"
                                        << QStringList{};
  QTest::newRow("staff member with no row") << "UPDATE M_AK SET TNNO = 99 WHERE AKNO = 8" << "「担当者名」：担当者№99"
                                            << "担当者「担当者№99」は、削除されているか登録されていません。" << QStringList{};
  QTest::newRow("staff member of another office") << QString("UPDATE M_AK SET TNNO = %1 WHERE AKNO = 8").arg(kOsaka)
                                                  << "「担当者名」：大阪 六郎" << ""
                                                  << QStringList{QString("%1,20261224").arg(kOsaka)};
  QTest::newRow("customer with no row") << "UPDATE M_AK SET CSNO = 99 WHERE AKNO = 8" << "顧客№99"
                                        << "顧客「顧客№99」は、削除されているか登録されていません。" << QStringList{};
  // Named at opening as the staff member is; never booked, as one deleted after the opening.
  QTest::newRow("customer deleted") << "UPDATE M_CS SET DEL_FLG = 1 WHERE CSNO = 2"
                                    << "「顧客名」：東京精機株式会社（削除）\r\n　→ 東京精機株式会社"
                                    << "顧客「東京精機株式会社」は、削除されているか登録されていません。\r\n顧客を選び直してから"
                                    << QStringList{};
}

void tst_frmAKEdit::nextVisitOfAKeptChoice() {
  QFETCH(QString, stored);
  QFETCH(QString, opening);
  QFETCH(QString, refusal);
  QFETCH(QStringList, visits);
  Env env(kAdmin);
  env.db().execute(stored);
  env.p.presenter.expect(opening);
  if (!refusal.isEmpty())
    env.p.presenter.expect("案件情報は保存しましたが、次回訪問予定は登録できませんでした。\r\n" + refusal);
  env.p.presenter.expect("案件情報を更新しました。");
  env.edit(8, [&](frmAKEdit& d) {
    d.dtpNVYMD->setDate(QDate(2026, 12, 24));
    d.dtpNVYMD->setHasValue(true);
    d.cmdUpdate->click();
    QCOMPARE(d.isVisible(), !refusal.isEmpty());
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  QCOMPARE(env.db().scalar("SELECT NVYMD FROM M_AK WHERE AKNO = 8").toString(), QStringLiteral("20261224"));
  QCOMPARE(rows(env.db(), "SELECT TNNO, DRYMD FROM T_DR WHERE AKNO = 8 ORDER BY TNNO, DRYMD"), visits);
}

// A booking that failed at a save of the editor (営業 太郎 deleted as the deal was committed,
// from the save 起動 asks for) says "もう一度更新してください"; once he is back, 更新 with nothing
// changed since books the visit.
void tst_frmAKEdit::nextVisitFailedIsBookedAtTheNextSave() {
  Env env(kAdmin);
  std::unique_ptr<Db> other = env.p.otherConnection();
  bool first = true;
  PNX_SetDealCommitFault([&] {
    if (std::exchange(first, false)) other->execute("UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 2");
  });
  env.p.presenter.expect("案件情報は保存しましたが、次回訪問予定は登録できませんでした。\r\n担当者「営業 太郎」");
  env.p.presenter.expect("案件情報を更新しました。");
  env.p.presenter.expect("案件情報を更新しました。");
  env.edit(8, [&](frmAKEdit& d) {
    d.dtpNVYMD->setDate(QDate(2026, 12, 24));
    d.dtpNVYMD->setHasValue(true);
    QCOMPARE(d.saveWithoutClosing(), DealSaveOutcome::Saved);
    QVERIFY(!d.hasUnsavedChanges());
    QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM T_DR WHERE AKNO = 8").toInt(), 0);
    other->execute("UPDATE M_TN SET DEL_FLG = 0 WHERE TNNO = 2");
    d.cmdUpdate->click();
    QVERIFY(!d.isVisible());
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(rows(env.db(), "SELECT TNNO, DRYMD FROM T_DR WHERE AKNO = 8"), QStringList{QString("%1,20261224").arg(kTaro)});
}

// Deal 8 (営業 太郎, 東京精機株式会社) gets 次回訪問予定日 2027/04/01 and 更新; its visit is refused
// over a staff member or customer deleted or renamed before the editor opened or as the deal is
// committed, or over the user's right. The deal is saved and the editor stays open, showing the
// staff member and customer as stored now. Doing what the warning's last line says (another
// user undoing the cause, the user choosing again) and 更新 books the visit; doing nothing warns
// again, one deleted since in the words of one deleted before.
void tst_frmAKEdit::refusedVisitIsBookedAsTheWarningSays_data() {
  QTest::addColumn<int>("login");
  QTest::addColumn<QString>("before");    // SQL before the editor opens
  QTest::addColumn<QString>("opening");   // in the opening warning; empty: none
  QTest::addColumn<QString>("atCommit");  // SQL of another user as the deal is first committed
  QTest::addColumn<QString>("refusal");   // the booking's reason, whole
  QTest::addColumn<QString>("staffShown");     // the staff box after the refusal
  QTest::addColumn<QString>("customerShown");  // the customer box after the refusal
  QTest::addColumn<QString>("undo");      // SQL of another user before the next 更新
  QTest::addColumn<int>("staff");         // chosen again before the next 更新; 0: none
  QTest::addColumn<int>("customer");      // chosen again before the next 更新; 0: none
  QTest::addColumn<QString>("customerName");  // searched in the customer picker
  QTest::addColumn<QString>("again");     // the reason of the next 更新, whole; empty: booked
  QTest::addColumn<QString>("deal");      // TNNO and CSNO of deal 8 afterwards
  QTest::addColumn<QString>("visit");     // TNNO, DRYMD and CSNO of its entry; empty: none
  const QString taroDeleted = "UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 2";
  const QString taroBack = "UPDATE M_TN SET DEL_FLG = 0 WHERE TNNO = 2";
  const QString tokyoDeleted = "UPDATE M_CS SET DEL_FLG = 1 WHERE CSNO = 2";
  const QString taroKept = "担当者「営業 太郎」は、削除されているか登録されていません。\r\n担当者を選び直してから、もう一度更新してください。";
  const QString tokyoKept = "顧客「東京精機株式会社」は、削除されているか登録されていません。\r\n顧客を選び直してから、もう一度更新してください。";
  const auto changed = [](const QString& word, const QString& name) {
    return word + "「" + name + "」は、画面を開いた後に他のユーザまたはCSVの取込で削除または変更されました。\r\n" + word +
           "を読み込み直します。選び直してから、もう一度更新してください。";
  };
  const QString taroOpening = "「担当者名」：営業 太郎（削除）";
  const QString tokyoOpening = "「顧客名」：東京精機株式会社（削除）\r\n　→ 東京精機株式会社";
  const QString tokyo = "東京精機株式会社";
  const QString taro = "営業 太郎";
  const QString visit2 = "2,20270401,2";
  QTest::newRow("staff member deleted before, back and chosen again")
      << kAdmin << taroDeleted << taroOpening << "" << taroKept << "" << tokyo << taroBack << kTaro << 0 << "" << ""
      << "2,2" << visit2;
  QTest::newRow("staff member deleted before, back") << kAdmin << taroDeleted << taroOpening << "" << taroKept << ""
                                                     << tokyo << taroBack << 0 << 0 << "" << "" << "2,2" << visit2;
  QTest::newRow("staff member deleted before, nothing done") << kAdmin << taroDeleted << taroOpening << "" << taroKept
                                                             << "" << tokyo << "" << 0 << 0 << "" << taroKept << "2,2"
                                                             << "";
  QTest::newRow("staff member deleted at the commit, another chosen")
      << kAdmin << "" << "" << taroDeleted << changed("担当者", taro) << "" << tokyo << "" << kHanako << 0 << "" << ""
      << "3,2" << "3,20270401,2";
  QTest::newRow("staff member deleted at the commit, nothing done")
      << kAdmin << "" << "" << taroDeleted << changed("担当者", taro) << "" << tokyo << "" << 0 << 0 << "" << taroKept
      << "2,2" << "";
  QTest::newRow("staff member renamed at the commit, chosen again")
      << kAdmin << "" << "" << "UPDATE M_TN SET TNNAME = '営業 太郎二' WHERE TNNO = 2" << changed("担当者", taro)
      << "営業 太郎二" << tokyo << "" << kTaro << 0 << "" << "" << "2,2" << visit2;
  QTest::newRow("customer renamed at the commit, chosen again")
      << kAdmin << "" << "" << "UPDATE M_CS SET CSNAME = '東京精機' WHERE CSNO = 2" << changed("顧客", tokyo) << taro
      << "東京精機" << "" << 0 << 2 << "東京精機" << "" << "2,2" << visit2;
  QTest::newRow("customer renamed at the commit, nothing done")
      << kAdmin << "" << "" << "UPDATE M_CS SET CSNAME = '東京精機' WHERE CSNO = 2" << changed("顧客", tokyo) << taro
      << "東京精機" << "" << 0 << 0 << "" << "" << "2,2" << visit2;
  QTest::newRow("customer deleted before, another chosen")
      << kAdmin << tokyoDeleted << tokyoOpening << "" << tokyoKept << taro << tokyo << "" << 0 << 1 << "エービーシー" << ""
      << "2,1" << "2,20270401,1";
  QTest::newRow("customer deleted at the commit, another chosen")
      << kAdmin << "" << "" << tokyoDeleted << changed("顧客", tokyo) << taro << tokyo << "" << 0 << 1 << "エービーシー"
      << "" << "2,1" << "2,20270401,1";
  QTest::newRow("customer deleted at the commit, nothing done")
      << kAdmin << "" << "" << tokyoDeleted << changed("顧客", tokyo) << taro << tokyo << "" << 0 << 0 << "" << tokyoKept
      << "2,2" << "";
  QTest::newRow("another's day, own chosen")
      << kHanako << "" << "" << ""
      << "他の担当者「営業 太郎」のスケジュールを変更する権限がありません。\r\n担当者を選び直してから、もう一度更新してください。"
      << taro << tokyo << "" << kHanako << 0 << "" << "" << "3,2" << "3,20270401,2";
}

void tst_frmAKEdit::refusedVisitIsBookedAsTheWarningSays() {
  QFETCH(int, login);
  QFETCH(QString, before);
  QFETCH(QString, opening);
  QFETCH(QString, atCommit);
  QFETCH(QString, refusal);
  QFETCH(QString, staffShown);
  QFETCH(QString, customerShown);
  QFETCH(QString, undo);
  QFETCH(int, staff);
  QFETCH(int, customer);
  QFETCH(QString, customerName);
  QFETCH(QString, again);
  QFETCH(QString, deal);
  QFETCH(QString, visit);
  Env env(login);
  std::unique_ptr<Db> other = env.p.otherConnection();
  if (!before.isEmpty()) env.db().execute(before);
  bool first = true;
  PNX_SetDealCommitFault([&] {
    if (std::exchange(first, false) && !atCommit.isEmpty()) other->execute(atCommit);
  });
  const QString notBooked = "案件情報は保存しましたが、次回訪問予定は登録できませんでした。\r\n";
  ScriptedPresenter& messages = env.p.presenter;
  // The warning shown just before the save's own message, whole.
  const auto warned = [&] { return messages.shown.value(messages.shown.size() - 2).text; };
  if (!opening.isEmpty()) messages.expect(opening);
  messages.expect(notBooked + refusal).expect("案件情報を更新しました。");
  env.edit(8, [&](frmAKEdit& d) {
    d.dtpNVYMD->setDate(QDate(2027, 4, 1));
    d.dtpNVYMD->setHasValue(true);
    d.cmdUpdate->click();
    QCOMPARE(messages.pending(), 0);
    QCOMPARE(warned(), notBooked + refusal);
    QVERIFY(d.isVisible());
    QCOMPARE(rows(env.db(), "SELECT NVYMD FROM M_AK WHERE AKNO = 8"), QStringList{"20270401"});
    QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM T_DR WHERE AKNO = 8").toInt(), 0);
    QCOMPARE(d.cmbTanto->currentText(), staffShown);
    QCOMPARE(d.txtCustomer->text(), customerShown);
    QVERIFY(!d.hasUnsavedChanges());

    if (!undo.isEmpty()) other->execute(undo);
    if (staff) {
      PNX_ComboBoxSelect(d.cmbBumon, 1);
      PNX_ComboBoxSelect(d.cmbTanto, staff);
    }
    if (customer) {
      env.p.dialogs.expectDialog([&](QDialog& v) { chooseCustomer(static_cast<frmCSView&>(v), customer, customerName); });
      d.cmdCustomer->click();
      QCOMPARE(env.p.dialogs.pending(), 0);
    }
    if (!again.isEmpty()) messages.expect(notBooked + again);
    messages.expect("案件情報を更新しました。");
    d.cmdUpdate->click();
    QCOMPARE(messages.pending(), 0);
    if (!again.isEmpty()) QCOMPARE(warned(), notBooked + again);
    QCOMPARE(d.isVisible(), !again.isEmpty());
  });
  QVERIFY(messages.unexpected.isEmpty());
  QCOMPARE(rows(env.db(), "SELECT TNNO, CSNO FROM M_AK WHERE AKNO = 8"), QStringList{deal});
  QCOMPARE(rows(env.db(), "SELECT TNNO, DRYMD, CSNO FROM T_DR WHERE AKNO = 8"),
           visit.isEmpty() ? QStringList{} : QStringList{visit});
}

// A new deal whose visit is refused (営業 花子 may not change 営業 太郎's day): 追加 stores it, and
// the editor stays open as the editor of that deal (更新, 削除). Her own name chosen, 更新 books
// the visit on the same deal, never a second one.
void tst_frmAKEdit::newDealWithARefusedVisitStaysOpenOnIt() {
  Env env(kHanako);
  EntryPickRequest r;
  r.bumonNo = 1;
  r.tantoNo = kTaro;
  r.customerNo = 2;
  r.customerName = "東京精機株式会社";
  env.p.presenter.expect("案件情報は保存しましたが、次回訪問予定は登録できませんでした。\r\n他の担当者「営業 太郎」");
  env.p.presenter.expect("案件情報を追加しました。");
  const std::optional<EntryPick> saved = env.edit(r, [&](frmAKEdit& d) {
    d.txtAKName->setText("新規案件");
    d.dtpNVYMD->setDate(QDate(2027, 4, 1));
    d.dtpNVYMD->setHasValue(true);
    d.cmdUpdate->click();
    QCOMPARE(env.p.presenter.pending(), 0);
    QVERIFY(d.isVisible());
    QCOMPARE(d.cmdUpdate->text(), "更新");
    QVERIFY(d.cmdDelete->isEnabled());
    PNX_ComboBoxSelect(d.cmbTanto, kHanako);
    env.p.presenter.expect("案件情報を更新しました。");
    d.cmdUpdate->click();
    QCOMPARE(env.p.presenter.pending(), 0);
    QVERIFY(!d.isVisible());
  });
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  QVERIFY(saved);
  const QString akno = QString::number(saved->number);
  QCOMPARE(rows(env.db(), "SELECT AKNO, TNNO, NVYMD FROM M_AK WHERE AKNAME = '新規案件'"),
           QStringList{akno + QString(",%1,20270401").arg(kHanako)});
  QCOMPARE(rows(env.db(), "SELECT TNNO, DRYMD, CSNO FROM T_DR WHERE AKNO = ?", {saved->number}),
           QStringList{QString("%1,20270401,2").arg(kHanako)});
  const QString log = env.p.logLines().join("\n");
  QVERIFY(log.contains(kLog + akno));
  QVERIFY(log.contains("【更新】案件No : " + akno));
}

// A date or month of existing data that no box can show: the editor says so once when it
// opens, naming the field and the value; the box is empty, a save of another field keeps the
// value exactly, and a date the user puts in the box is stored.
void tst_frmAKEdit::storedDatesTheBoxesCannotShow_data() {
  QTest::addColumn<QString>("column");  // of M_AK, or AKESYMD of the estimate row
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("field");   // as the message names it; empty: no message
  QTest::addColumn<bool>("changed");    // the user puts 2026/12/24 (or 2026/12) in the box
  for (bool changed : {false, true}) {
    const QByteArray how = changed ? ", box changed" : ", kept";
    QTest::newRow("次回訪問予定日 30 February" + how) << "NVYMD" << "20250230" << "次回訪問予定日" << changed;
    QTest::newRow("最終訪問日 past the range" + how) << "LVYMD" << "99990121" << "最終訪問日" << changed;
    QTest::newRow("納品日 before the range" + how) << "DLYMD" << "18991231" << "納品日" << changed;
    QTest::newRow("納品日 letters" + how) << "DLYMD" << "2025013x" << "納品日" << changed;
    QTest::newRow("受注年月 month 13" + how) << "JCYM" << "202513" << "受注年月" << changed;
    QTest::newRow("売上年月 past the range" + how) << "URYM" << "999901" << "売上年月" << changed;
    QTest::newRow("登録日 of an estimate row" + how) << "AKESYMD" << "20250230" << "登録日（見積 1行目）" << changed;
  }
  QTest::newRow("納品日 0 is no value") << "DLYMD" << "0" << "" << false;
  QTest::newRow("次回訪問予定日 a real day") << "NVYMD" << "20261220" << "" << false;
}

// A stored estimate document holding a value another tool wrote: opened in the sheet, one box
// changed (備考 or リース会社), closed, the deal saved: the box changed is stored, and every
// other value of the header and lines exactly as it was, the one the sheet cannot show named
// when it opened.
void tst_frmAKEdit::documentKeepsWhatTheUserLeft_data() {
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("set");
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("named");  // part of the opening's warning; empty: none
  QTest::newRow("LEASE_RATE 1.23456789") << "T_AKES_D" << "LEASE_RATE = 1.23456789" << "備考"
                                         << "「リース料率」：1.23456789\r\n　→ 1.2346";
  QTest::newRow("CTLEASE_RATE 0.12345") << "T_AKES_D" << "CTLEASE_RATE = 0.12345" << "リース会社"
                                        << "「契約リース料率」：0.12345\r\n　→ 0.1234";
  QTest::newRow("TAX 2") << "T_AKES_D" << "TAX = 2" << "備考" << "「見積価格区分」：2\r\n　→ 税込";
  QTest::newRow("TAX 5") << "T_AKES_D" << "TAX = 5" << "リース会社" << "「見積価格区分」：5\r\n　→ 税込";
  QTest::newRow("LEASE 3") << "T_AKES_D" << "LEASE = 3" << "備考" << "「リース価格区分」：3\r\n　→ 非表示";
  QTest::newRow("LEASE 7") << "T_AKES_D" << "LEASE = 7" << "リース会社" << "「リース価格区分」：7\r\n　→ 非表示";
  QTest::newRow("PRINTYMD 20259999") << "T_AKES_D" << "PRINTYMD = '20259999'" << "備考"
                                     << "「前回発行日」：20259999\r\n　→ （空欄）";
  QTest::newRow("DELI_PLACE with blanks") << "T_AKES_D" << "DELI_PLACE = ' 本社 '" << "リース会社" << "";
  QTest::newRow("header CSNO Null") << "T_AKES_D" << "CSNO = NULL" << "備考" << "";
  QTest::newRow("line NAME with blanks") << "T_AKESBR" << "NAME = ' サーバ機 '" << "備考" << "";
  QTest::newRow("line CSNO Null") << "T_AKESBR" << "CSNO = NULL" << "リース会社" << "";
  // The stored amount shows as it is; only the quantity's cell cannot show its value.
  QTest::newRow("line MONEY 3000 beside 3.1234 × 1000")
      << "T_AKESBR" << "AMOUNT = 3.1234, UNIT_PRICE = 1000, MONEY = 3000" << "備考" << "「1行目の数量」：3.1234\r\n　→ 3";
}

void tst_frmAKEdit::documentKeepsWhatTheUserLeft() {
  QFETCH(QString, table);
  QFETCH(QString, set);
  QFETCH(QString, box);
  QFETCH(QString, named);
  Env env;
  Db& db = env.db();
  estimate(db, 1, 1, 1, "1000", "250");
  db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE AKESNO = 1").arg(table, set));
  realEstimateSheet(env.p);
  QStringList expected = storedDocument(db);
  // The header's columns as SELECT * gives them: LEASE_CP 14, NOTES 16.
  QStringList header = expected[0].split(",");
  header[box == "備考" ? 16 : 14] = "変更";
  expected[0] = header.join(",");
  if (!named.isEmpty()) env.p.presenter.expect(named);
  env.p.presenter.expect("案件情報を更新しました。");
  env.edit(1, [&](frmAKEdit& d) {
    bool shown = false;
    env.p.dialogs.expectDialog([&](QDialog& dialog) {
      auto& sheet = static_cast<frmReport_ES&>(dialog);
      if (box == "備考")
        sheet.txtNotes->setPlainText("変更");
      else
        sheet.txtLeaseC->setText("変更");
      shown = true;
      sheet.accept();
    });
    d.spdList->setActiveCell(2, 1);
    d.mnuAKEditES->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(shown, 5000);
    d.cmdUpdate_Click();
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(storedDocument(db), expected);
}

// A document opened and closed with nothing typed, whose stored amount is not its quantity
// times its price and whose header holds what the boxes cannot show: the deal's 更新 writes
// none of its rows, and the estimate row keeps its figures.
void tst_frmAKEdit::documentOnlyOpenedStaysAsStored() {
  Env env;
  Db& db = env.db();
  estimate(db, 1, 1, 1, "1000", "250");
  db.execute("UPDATE T_AKES_D SET CSNO = NULL, TAX = 2, LEASE = 7, LEASE_RATE = 1.23456789, CTLEASE_RATE = 0.12345, "
             "PRINTYMD = '20259999', DELI_PLACE = ' 本社 ', NOTES = ' 備考 ' WHERE AKESNO = 1");
  db.execute("UPDATE T_AKESBR SET CSNO = NULL, NAME = ' サーバ機 ', AMOUNT = 3.1234, UNIT_PRICE = 1000, MONEY = 3000 "
             "WHERE AKESNO = 1");
  realEstimateSheet(env.p);
  const QStringList before = storedDocument(db, true);
  const QStringList row = rows(db, "SELECT T.*, RDB$RECORD_VERSION FROM T_AKES T WHERE AKNO = 1");
  env.p.presenter.expect("「1行目の数量」：3.1234\r\n　→ 3");
  env.p.presenter.expect("案件情報を更新しました。");
  env.edit(1, [&](frmAKEdit& d) {
    bool shown = false;
    env.p.dialogs.expectDialog([&](QDialog& dialog) {
      shown = true;
      static_cast<frmReport_ES&>(dialog).accept();
    });
    d.spdList->setActiveCell(2, 1);
    d.mnuAKEditES->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(shown, 5000);
    QCOMPARE(d.spdList->text(3, 1), "1,000");
    QVERIFY(!d.hasUnsavedChanges());
    d.cmdUpdate_Click();
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(storedDocument(db, true), before);
  QCOMPARE(rows(db, "SELECT T.AKESSEQ, CAST(T.URIAGE AS VARCHAR(30)) FROM T_AKES T WHERE AKNO = 1"),
           QStringList{"1,1000.0000"});
  QCOMPARE(row.size(), 1);
}

// A document whose stored amounts are not quantity × price (another tool wrote them), under a
// row whose 売上額 and 粗利額 are the lines' sums or figures of their own: the sheet shows the
// stored amounts and reckons its totals from them. A change of リース会社 alone leaves the
// lines' amounts and the row's figures as stored; a quantity typed moves that line's amount,
// and the row takes the sheet's totals.
void tst_frmAKEdit::rowFiguresMoveOnlyWithTheUsersFigures_data() {
  QTest::addColumn<QString>("uriage");  // the row as stored
  QTest::addColumn<QString>("arari");
  QTest::addColumn<QString>("quantity2");  // typed into line 2; empty: リース会社 changed
  QTest::addColumn<QString>("row");        // the row then stored: 売上額, 粗利額
  QTest::addColumn<QString>("money");      // the lines' MONEY then stored
  QTest::addColumn<QString>("shown");      // the row's cells after the sheet
  // 3,000 + 456 - 199,998; gross 3,000 - 3 × 700 + 456 - 100 = 1,256 (the sheet reckons with the
  // quantity 3 it shows, not the stored 3.1234).
  QTest::newRow("row as its lines, リース会社") << "-196542" << "1256" << "" << "-196542.0000,1256.0000" << "3000 456 -199998"
                                          << "-196,542|1,256";
  QTest::newRow("row of another tool, リース会社") << "5000" << "100" << "" << "5000.0000,100.0000" << "3000 456 -199998"
                                             << "5,000|100";
  // 3 × 123 = 369: 3,000 + 369 - 199,998; gross 900 + 369 - 300 = 969.
  QTest::newRow("row of another tool, a quantity typed") << "5000" << "100" << "3" << "-196629.0000,969.0000"
                                                         << "3000 369 -199998" << "-196,629|969";
}

void tst_frmAKEdit::rowFiguresMoveOnlyWithTheUsersFigures() {
  QFETCH(QString, uriage);
  QFETCH(QString, arari);
  QFETCH(QString, quantity2);
  QFETCH(QString, row);
  QFETCH(QString, money);
  QFETCH(QString, shown);
  Env env;
  Db& db = env.db();
  estimate(db, 1, 1, 1, uriage, arari);
  db.execute("UPDATE T_AKESBR SET AMOUNT = 3.1234, UNIT_PRICE = 1000, MONEY = 3000, SD_PRICE = 0, COST = 700 WHERE AKESNO = 1");
  const QList<QVariantList> lines{{2, "設置", 1, 123, 456, 100}, {3, "値引", -2, 99999, -199998, 0}};
  for (const QVariantList& line : lines)
    db.execute("INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, SD_PRICE, COST) "
               "VALUES (1, 1, ?, 1, ?, ?, '式', ?, ?, 0, ?)",
               line);
  realEstimateSheet(env.p);
  env.p.presenter.expect("「1行目の数量」：3.1234\r\n　→ 3");
  env.p.presenter.expect("案件情報を更新しました。");
  env.edit(1, [&](frmAKEdit& d) {
    bool shownSheet = false;
    env.p.dialogs.expectDialog([&](QDialog& dialog) {
      auto& sheet = static_cast<frmReport_ES&>(dialog);
      [&] {
        QCOMPARE(sheet.spdList->text(5, 1), "3,000");
        QCOMPARE(sheet.spdList->text(5, 2), "456");
        QCOMPARE(sheet.txtGokei->text(), "-196,542");
      }();
      if (quantity2.isEmpty()) {
        sheet.txtLeaseC->setText("変更");
      } else {
        sheet.spdList->setText(2, 2, quantity2);
        emit sheet.spdList->editModeChanged(2, 2, false, true);
      }
      shownSheet = true;
      sheet.accept();
    });
    d.spdList->setActiveCell(2, 1);
    d.mnuAKEditES->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(shownSheet, 5000);
    QCOMPARE(d.spdList->text(3, 1) + "|" + d.spdList->text(4, 1), shown);
    d.cmdUpdate_Click();
  });
  QCOMPARE(env.p.presenter.pending(), 0);
  QVERIFY2(!env.p.presenter.shown.first().text.contains("金額"), qPrintable(env.p.presenter.shown.first().text));
  QCOMPARE(rows(db, "SELECT CAST(URIAGE AS VARCHAR(30)), CAST(ARARI AS VARCHAR(30)) FROM T_AKES WHERE AKNO = 1"),
           QStringList{row});
  QCOMPARE(rows(db, "SELECT LIST(MONEY, ' ') FROM (SELECT MONEY FROM T_AKESBR WHERE AKESNO = 1 ORDER BY AKBRSEQ)"),
           QStringList{money});
  QCOMPARE(rows(db, "SELECT LEASE_CP FROM T_AKES_D WHERE AKESNO = 1"), QStringList{quantity2.isEmpty() ? "変更" : "-"});
}

void tst_frmAKEdit::storedDatesTheBoxesCannotShow() {
  QFETCH(QString, column);
  QFETCH(QString, stored);
  QFETCH(QString, field);
  QFETCH(bool, changed);
  Env env;
  Db& db = env.db();
  // The column names come from the table above, never from outside.
  if (column == "AKESYMD") {
    estimate(db, 1, 1, 0, "1000", "250");
    db.execute("UPDATE T_AKES SET AKESYMD = ? WHERE AKNO = 1 AND AKESSEQ = 1", {stored});
  } else {
    db.execute(QStringLiteral("UPDATE M_AK SET %1 = ? WHERE AKNO = 1").arg(column), {stored});
  }
  if (!field.isEmpty())
    env.p.presenter.expect(QStringLiteral("保存されている次の値は、この画面にそのまま表示できません。\r\n「%1」：%2\r\n　→ （空欄）\r\n"
                                          "欄を変更しなければ、保存されている値のまま残ります。"
                                          "欄を変更して保存すると、表示している値（→の後）が保存されます。")
                               .arg(field, stored));
  env.p.presenter.expect("案件情報を更新しました。");
  const bool month = column == "JCYM" || column == "URYM";
  env.edit(1, [&](frmAKEdit& d) {
    QCOMPARE(env.p.presenter.pending(), 1);
    const QHash<QString, DateBox*> boxes{{"NVYMD", d.dtpNVYMD}, {"LVYMD", d.dtpLVYMD}, {"DLYMD", d.dtpDLYMD},
                                         {"JCYM", d.dtpJCYM},   {"URYM", d.dtpURYM}};
    DateBox* box = boxes.value(column);
    if (box) {
      if (field.isEmpty() && stored != "0")
        QCOMPARE(box->valueText(), stored);
      else
        QVERIFY(!box->hasValue());
    }
    if (changed && box) {
      box->setDate(QDate(2026, 12, 24));
      box->setHasValue(true);
    } else if (changed) {
      d.spdList->setText(2, 1, "2026/12/24");
    }
    d.txtAKName->setText("名前だけ変更");
    d.cmdUpdate->click();
    QVERIFY(!d.isVisible());
  });
  const QString saved = column == "AKESYMD" ? db.scalar("SELECT AKESYMD FROM T_AKES WHERE AKNO = 1 AND AKESSEQ = 1").toString()
                                            : db.scalar(QStringLiteral("SELECT %1 FROM M_AK WHERE AKNO = 1").arg(column)).toString();
  QCOMPARE(saved, !changed ? stored : month ? QString("202612") : QString("20261224"));
  QCOMPARE(rows(db, "SELECT AKNAME FROM M_AK WHERE AKNO = 1"), QStringList{"名前だけ変更"});
}

// A month or date pasted into the editor's boxes: one the boxes read (full-width, blanks
// around) is stored; one they cannot (blanks inside, words) is refused at the paste with a
// warning naming the box, and the box keeps the stored value.
void tst_frmAKEdit::datesPastedIntoTheBoxes_data() {
  QTest::addColumn<QString>("column");
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QString>("refusal");  // empty: taken
  QTest::addColumn<QString>("stored");   // the column after 更新
  QTest::newRow("受注年月, full-width, blanks around") << "JCYM" << "　２０２７／０４　" << "" << "202704";
  QTest::newRow("受注年月, blanks inside") << "JCYM" << "２０２７ / ０４" << "受注年月には正しい年月を入力してください。"
                                      << "202612";
  QTest::newRow("売上年月, in words") << "URYM" << "２０２７年５月" << "売上年月には正しい年月を入力してください。"
                                  << "202701";
  QTest::newRow("売上年月, hyphen") << "URYM" << "２０２７－０５" << "" << "202705";
  QTest::newRow("最終訪問日, blanks inside") << "LVYMD" << "2027 / 01 / 07" << "最終訪問日には正しい日付を入力してください。"
                                        << "20261201";
}

void tst_frmAKEdit::datesPastedIntoTheBoxes() {
  QFETCH(QString, column);
  QFETCH(QString, pasted);
  QFETCH(QString, refusal);
  QFETCH(QString, stored);
  Env env;
  env.edit(1, [&](frmAKEdit& d) {
    const QHash<QString, DateBox*> boxes{{"JCYM", d.dtpJCYM}, {"URYM", d.dtpURYM}, {"LVYMD", d.dtpLVYMD}};
    DateBox* box = boxes.value(column);
    QVERIFY(box && box->hasValue());
    const QString before = box->text();
    QGuiApplication::clipboard()->setText(pasted);
    box->lineEdit()->selectAll();
    QTest::keySequence(box, QKeySequence::Paste);
    if (!refusal.isEmpty()) {
      env.p.presenter.expect(refusal);
      QTRY_COMPARE(env.p.presenter.pending(), 0);
      QCOMPARE(env.p.presenter.shown.last().title, QString("警告"));
      QCOMPARE(box->text(), before);
    }
    env.p.presenter.expect("案件情報を更新しました。");
    d.cmdUpdate->click();
    QVERIFY(!d.isVisible());
  });
  QCOMPARE(env.p.presenter.unexpected, QStringList());
  QCOMPARE(env.db().scalar(QStringLiteral("SELECT %1 FROM M_AK WHERE AKNO = 1").arg(column)).toString(), stored);
}

void tst_frmAKEdit::deleteAsksAndKeepsTheList() {
  Env env;
  estimate(env.db(), 1, 1, 1, "1000", "250");
  env.p.presenter.expect("削除してよろしいですか？", MsgAnswer::No);
  env.edit(1, [&](frmAKEdit& d) {
    d.cmdDelete->click();
    QVERIFY(d.isVisible());
    d.reject();
  });
  QCOMPARE(lockRows(env.db()), QStringList());
  env.p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes).expect("案件情報を削除しました。");
  EntryEditOutcome outcome = EntryEditOutcome::None;
  QVERIFY(!env.edit(1, [&](frmAKEdit& d) { d.cmdDelete->click(); }, &outcome));
  QCOMPARE(outcome, EntryEditOutcome::Deleted);
  QCOMPARE(rows(env.db(), "SELECT DEL_FLG FROM M_AK WHERE AKNO = 1"), QStringList{"1"});
  QCOMPARE(rows(env.db(), "SELECT AKESSEQ, AKESNO FROM T_AKES WHERE AKNO = 1"), QStringList{"1,1"});
  // A deleted deal opens with its delete button off.
  env.edit(1, [&](frmAKEdit& d) {
    QVERIFY(!d.cmdDelete->isEnabled());
    d.reject();
  });
}

void tst_frmAKEdit::picture() {
  Env env;
  Db& db = env.db();
  estimate(db, 1, 1, 1, "1250000", "312500");
  estimate(db, 1, 2, 2, "980000", "196000", kHanako);
  estimate(db, 1, 3, 0, "1500000", "420000");
  db.execute("UPDATE M_AK SET AKESSEQ = 2, KAKUDO_OLD = 3, NVYMD = '20261222', DLYMD = '20270115' WHERE AKNO = 1");
  PNX_SetEstimateSheetOpener([](RunContext&, DealEstimateHost&, const EstimateSheetRequest&) { return EstimateSheetResult{}; });
  env.edit(1, [&](frmAKEdit& d) {
    // A new row whose estimate is not stored yet: no 見積書№, its rate in the same form.
    d.mnuAKEditAdd->trigger();
    d.spdList->setActiveCell(2, 4);
    d.setActiveEstimateNo(-1);
    d.spdList->setText(3, 4, "300000");
    d.spdList->setText(4, 4, "100000");
    d.spdList_LeaveCell(4, 4);
    QCOMPARE(gridColumn(d, 5), QStringList({"25.00", "20.00", "28.00", "33.33"}));
    QCOMPARE(gridColumn(d, 9), QStringList({"1", "2", "", ""}));
    d.spdList->setActiveCell(3, 2);
    const QString path = testOutputPath("frmAKEdit.png");
    QVERIFY(d.grab().save(path));
    qInfo("%s", qPrintable(path));
    d.reject();
  });
}

QTEST_MAIN(tst_frmAKEdit)
#include "tst_frmAKEdit.moc"
