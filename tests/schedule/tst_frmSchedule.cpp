#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <cstring>
#include <functional>
#include <memory>

#include "EntryFixture.h"
#include "TestProgram.h"
#include "core/Exclusive.h"
#include "core/LoginData.h"
#include "core/RunContext.h"
#include "platform/run/MessagePresenter.h"
#include "schedule/EntryPickers.h"
#include "schedule/ScheduleScreens.h"
#include "schedule/frmSchedule.h"
#include "shell/ComboFill.h"
#include "shell/FormRegistry.h"

using namespace fixture;

// The clock of TestProgram stands at Monday 2026-12-14 10:00.
static const QString kToday = QStringLiteral("20261214");

// The screen that opened the editor: counts the refreshes the editor asks for.
class Opener : public QWidget {
  Q_OBJECT
 public:
  int refreshCount = 0;
  Q_INVOKABLE void RefreshData() { ++refreshCount; }
};

// Customer and deal pickers of the customers-and-deals area, as the editor sees them.
class FakePickers : public EntryPickers {
 public:
  std::optional<EntryPick> customer, deal, savedCustomer, savedDeal;
  QList<EntryPickRequest> requests;
  bool offers(Function) const override { return true; }
  std::optional<EntryPick> pickCustomer(RunContext&, QWidget*, const EntryPickRequest& r,
                                        const EntryPickAccept&) override {
    requests << r;
    return customer;
  }
  std::optional<EntryPick> pickDeal(RunContext&, QWidget*, const EntryPickRequest& r) override {
    requests << r;
    return deal;
  }
  std::optional<EntryPick> editCustomer(RunContext&, QWidget*, const EntryPickRequest& r, EntryEditOutcome*) override {
    requests << r;
    return savedCustomer;
  }
  std::optional<EntryPick> editDeal(RunContext&, QWidget*, const EntryPickRequest& r, EntryEditOutcome*) override {
    requests << r;
    return savedDeal;
  }
};

namespace {

// A stored entry with the columns the editor shows.
struct Row {
  int tnno = kOwner;
  QString drymd = kToday;
  int drseq = 1;
  QVariant start{}, end{}, moveB{}, moveA{}, csno{}, dvctno = 1, dvno = kShodanDone, akno{}, tanto1{}, tanto2{},
      contents{}, notes{};
};

QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }
QVariant orNull(const QVariant& v) { return v.isValid() ? v : nullText(); }

void put(Db& db, const Row& r) {
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DRMOVETIME_B, DRMOVETIME_A, CSNO, "
             "DVCTNO, DVNO, AKNO, CSTNNAME1, CSTNNAME2, CONTENTS, NOTES) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {r.tnno, r.drymd, r.drseq, orNull(r.start), orNull(r.end), orNull(r.moveB), orNull(r.moveA), orNull(r.csno),
              orNull(r.dvctno), orNull(r.dvno), orNull(r.akno), orNull(r.tanto1), orNull(r.tanto2), orNull(r.contents),
              orNull(r.notes)});
}

// Every column of the owner's first entry of a day, by name ("<null>" for a Null).
QMap<QString, QString> storedEntry(Db& db, const QString& drymd, int drseq = 1) {
  QMap<QString, QString> out;
  QSqlQuery q = db.exec("SELECT * FROM T_DR WHERE TNNO = ? AND DRYMD = ? AND DRSEQ = ?", {kOwner, drymd, drseq});
  if (!q.next()) return out;
  for (int i = 0; i < q.record().count(); ++i)
    out[q.record().fieldName(i)] = q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString();
  return out;
}

int count(Db& db, const QString& sql, const QVariantList& params = {}) { return db.scalar(sql, params).toInt(); }
int entries(Db& db, int tnno = kOwner, const QString& drymd = kToday) {
  return count(db, "SELECT COUNT(*) FROM T_DR WHERE TNNO = ? AND DRYMD = ?", {tnno, drymd});
}
int locks(Db& db) { return count(db, "SELECT COUNT(*) FROM T_HAITA"); }

// The test program with the schedule fixture, two deals, and an opener.
struct Env {
  TestProgram p;
  Db* db = nullptr;
  Opener opener;

  explicit Env(int login = kOwner, TestProgram::Mode mode = TestProgram::Mode::Embedded) : p(true, mode) {
    db = &p.connect();
    addRows(*db);
    db->execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (1, '基幹システム更改', 2, 1, 0)");
    db->execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (2, '保守契約の更新', 2, 2, 0)");
    p.loginAs(login);
  }

  // Opens the editor as the calendars do.
  std::unique_ptr<frmSchedule> open(int tnno, const QString& drymd, int seq,
                                    const std::function<void(frmSchedule&)>& before = {}) {
    auto dlg = std::make_unique<frmSchedule>(*p.ctx);
    dlg->setParentForm(&opener);
    dlg->setBumonNo(1);
    dlg->setTantoNo(tnno);
    dlg->setDRYMD(drymd);
    dlg->setSEQNo(seq);
    dlg->setStartDate(QDate::fromString(drymd, "yyyyMMdd"));
    if (before) before(*dlg);
    dlg->Initialize();
    dlg->show();
    return dlg;
  }
};

void setCategory(frmSchedule& d, int ctno, int dvno) {
  PNX_ComboBoxSelect(d.cmbCategory, ctno);
  if (dvno >= 0) PNX_ComboBoxSelect(d.cmbBunrui, dvno);
}

void setTravel(QComboBox* cmb, const QString& text) {
  const int i = cmb->findText(text);
  QVERIFY2(i >= 0, qPrintable(text));
  PNX_ComboSelect(cmb, i);
}

QString focusName(frmSchedule& d) { return d.focusWidget() ? d.focusWidget()->objectName() : QString(); }

// Japanese text as an input method hands it to a box.
void commit(QWidget* box, const QString& text) {
  box->setFocus();
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(box, &event);
}

}  // namespace

class tst_frmSchedule : public QObject {
  Q_OBJECT
 private slots:
  void newEntryIsSavedAndTheDialogStaysOnTheNextBlankEntry();
  void updateOfAnEntryKeepsItsRowAndRenumbersTheDay();
  void entryChangedByAnotherUserIsNotOverwritten();
  void refusedCustomerOrDealIsChosenAgainByName_data();
  void refusedCustomerOrDealIsChosenAgainByName();
  void purposeChangedByAnImportIsChosenAgain_data();
  void purposeChangedByAnImportIsChosenAgain();
  void dealOrCustomerWithoutARowIsKept_data();
  void dealOrCustomerWithoutARowIsKept();
  void changedStatusIsStoredOrRefused_data();
  void changedStatusIsStoredOrRefused();
  void twoUsersSavingIntoOneDayKeepEveryEntry_data();
  void twoUsersSavingIntoOneDayKeepEveryEntry();
  void inputChecks_data();
  void inputChecks();
  void overlapInTenMinuteSlots_data();
  void overlapInTenMinuteSlots();
  void overlapLeavesOutOnlyTheEntryBeingEdited();
  void travelTimeLimits_data();
  void travelTimeLimits();
  void timeBoxKeepsTensOfMinutes();
  void storedTimesTheBoxesCannotKeepAreNamedAndKept_data();
  void storedTimesTheBoxesCannotKeepAreNamedAndKept();
  void checksLeaveStoredValuesAlone_data();
  void checksLeaveStoredValuesAlone();
  void fullWidthTimeReadsAsTyped_data();
  void fullWidthTimeReadsAsTyped();
  void entryPastTheRangeOpensAndIsDeleted();
  void focusSelectsTheTextButAClickPlacesTheCursor();
  void aClickSelectsTheWholeTimeBox_data();
  void aClickSelectsTheWholeTimeBox();
  void browsingEntryByEntryAndDayByDay();
  void browsedToEntryKeepsWhatItsBoxesCannotShow_data();
  void browsedToEntryKeepsWhatItsBoxesCannotShow();
  void browsingKeepsToTheRangeOfDates_data();
  void browsingKeepsToTheRangeOfDates();
  void loadingShowsTheStoredEntry();
  void deletedCategoryAndPurposeAreShownAndKept_data();
  void deletedCategoryAndPurposeAreShownAndKept();
  void notesTemplateFillsEmptyNotesOnly();
  void onlyFlagOneIsDeleted_data();
  void onlyFlagOneIsDeleted();
  void deleteAsksAndShowsTheEntryThatMovedUp();
  void deleteOfANewEntryNeedsNothing();
  void failedDeleteKeepsTheDayAndTheDialog();
  void readOnlyForAnotherStaffMembersEntry_data();
  void readOnlyForAnotherStaffMembersEntry();
  void saveTakesAndReleasesTheEditLock();
  void lockHeldElsewhere_data();
  void lockHeldElsewhere();
  void lockTakenAwayRefusesTheWrite_data();
  void lockTakenAwayRefusesTheWrite();
  void lockIsFreeWhileAMessageWaits_data();
  void lockIsFreeWhileAMessageWaits();
  void failedSaveEndsTheRunWithoutItsLock();
  void openedFromThePlanClosesAfterSaveAndDelete();
  void customerAndDealPickersHandBack();
  void openedByNameWithAPickedCustomer();
  void lengthLimitsNeverSplitACharacter_data();
  void lengthLimitsNeverSplitACharacter();
  void escapeClosesOnlyAnUntouchedEntry_data();
  void escapeClosesOnlyAnUntouchedEntry();
  void screenshot();
};

// ---- Save -------------------------------------------------------------------------------

// A new entry with 社内 / 会議 chosen; another user imports purposes in which 会議 has other
// numbers, or none: 更新 is refused naming 会議, nothing is stored, and the editor reads its
// lists again (会議 chosen again under its new number, or no purpose to be chosen anew); 更新
// then stores what the editor shows.
// The editor has customer 2 長い名前の取引先株式会社 and deal 2 保守契約の更新 chosen; an import
// swaps the numbers of the two customers (or deals), or another user deletes the one chosen.
// 更新 is refused; the box then shows the same record by name under its new number, or is
// empty when it is gone, and the second 更新 stores exactly that.
void tst_frmSchedule::refusedCustomerOrDealIsChosenAgainByName_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QStringList>("change");
  QTest::addColumn<QString>("refused");     // the word and name of the refusal
  QTest::addColumn<QString>("customer");    // the boxes after the refusal
  QTest::addColumn<QString>("deal");
  QTest::addColumn<QVariantList>("stored");  // CSNO, AKNO of the second 更新 (Null: none)
  const QString cs = "長い名前の取引先株式会社";
  const QString ak = "保守契約の更新";
  const QVariant none(QMetaType::fromType<int>());
  const QStringList csSwapped{"UPDATE M_CS SET CSNO = 99 WHERE CSNO = 1", "UPDATE M_CS SET CSNO = 1 WHERE CSNO = 2",
                              "UPDATE M_CS SET CSNO = 2 WHERE CSNO = 99"};
  const QStringList akSwapped{"UPDATE M_AK SET AKNO = 99 WHERE AKNO = 1", "UPDATE M_AK SET AKNO = 1 WHERE AKNO = 2",
                              "UPDATE M_AK SET AKNO = 2 WHERE AKNO = 99"};
  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("customers swapped") << mode << csSwapped << "顧客「" + cs << cs << ak << QVariantList{1, 2};
    *row("customer deleted") << mode << QStringList{"UPDATE M_CS SET DEL_FLG = 1 WHERE CSNO = 2"} << "顧客「" + cs
                             << QString() << ak << QVariantList{none, 2};
    *row("customer gone") << mode << QStringList{"DELETE FROM M_CS WHERE CSNO = 2"} << "顧客「" + cs << QString() << ak
                          << QVariantList{none, 2};
    *row("deals swapped") << mode << akSwapped << "案件「" + ak << cs << ak << QVariantList{2, 1};
    *row("deal deleted") << mode << QStringList{"UPDATE M_AK SET DEL_FLG = 1 WHERE AKNO = 2"} << "案件「" + ak << cs
                         << QString() << QVariantList{2, none};
  }
}

void tst_frmSchedule::refusedCustomerOrDealIsChosenAgainByName() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QStringList, change);
  QFETCH(QString, refused);
  QFETCH(QString, customer);
  QFETCH(QString, deal);
  QFETCH(QVariantList, stored);
  Env env(kOwner, mode);
  // Deals without a customer: the editor's question whether deal and customer belong together
  // stays out of the way.
  env.db->execute("UPDATE M_AK SET CSNO = NULL");
  auto pickers = std::make_shared<FakePickers>();
  pickers->customer = EntryPick{2, QStringLiteral("長い名前の取引先株式会社")};
  pickers->deal = EntryPick{2, QStringLiteral("保守契約の更新")};
  PNX_SetEntryPickers(pickers);
  auto dlg = env.open(kOwner, kToday, 0);
  dlg->medStartTime->setText("13:00");
  dlg->medEndTime->setText("14:00");
  setCategory(*dlg, 1, kShodanDone);
  dlg->cmdCustomer->click();
  dlg->cmdAnken->click();
  auto other = env.p.otherConnection();
  for (const QString& sql : change) other->execute(sql);
  env.p.presenter.expect("選択した" + refused + "」は、画面を開いた後に他のユーザまたはCSVの取込で削除または変更されました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(entries(*env.db), 0);
  QCOMPARE(dlg->lblCustomer->text(), customer);
  QCOMPARE(dlg->lblAnken->text(), deal);
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QSqlQuery q = env.db->exec("SELECT CSNO, AKNO FROM T_DR WHERE TNNO = 2");
  QVERIFY(q.next());
  QCOMPARE(q.value(0).isNull() ? QVariant() : q.value(0), stored[0].isNull() ? QVariant() : stored[0]);
  QCOMPARE(q.value(1).isNull() ? QVariant() : q.value(1), stored[1].isNull() ? QVariant() : stored[1]);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  dlg.reset();
  PNX_SetEntryPickers(nullptr);
}

// An entry whose deal or customer has no row (a 案件 or 顧客 import left it out) opens with the
// box blank and the number named. The number stays unless the user chooses another: a save of
// 備考 alone, a second save, and a save after a refusal over another choice keep it exactly.
// A deal or customer the user picks, and another user deletes before 更新, is still refused.
void tst_frmSchedule::dealOrCustomerWithoutARowIsKept_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<bool>("deal");     // AKNO 99 stored, else CSNO 99
  QTest::addColumn<QString>("road");  // "notes twice", "after a refusal", "picked, then gone"
  for (const auto& [name, mode] : TestProgram::modes())
    for (const bool deal : {true, false})
      for (const char* road : {"notes twice", "after a refusal", "picked, then gone"})
        QTest::newRow((name + (deal ? ": deal, " : ": customer, ") + road).constData()) << mode << deal << QString(road);
}

void tst_frmSchedule::dealOrCustomerWithoutARowIsKept() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(bool, deal);
  QFETCH(QString, road);
  Env env(kOwner, mode);
  // Deals without a customer: the question whether deal and customer belong together stays
  // out of the way.
  env.db->execute("UPDATE M_AK SET CSNO = NULL");
  Row row{.start = "1000", .end = "1100"};
  (deal ? row.akno : row.csno) = 99;
  put(*env.db, row);
  QMap<QString, QString> stored = storedEntry(*env.db, kToday);
  auto pickers = std::make_shared<FakePickers>();
  pickers->customer = EntryPick{2, QStringLiteral("長い名前の取引先株式会社")};
  pickers->deal = EntryPick{2, QStringLiteral("保守契約の更新")};
  PNX_SetEntryPickers(pickers);
  const QString said = deal ? QStringLiteral("「案件」：案件№99\r\n　→ （空欄）") : QStringLiteral("「顧客」：顧客№99\r\n　→ （空欄）");
  env.p.presenter.expect(said);
  auto dlg = env.open(kOwner, kToday, 1);
  QCOMPARE(env.p.presenter.pending(), 0);
  QLabel* box = deal ? dlg->lblAnken : dlg->lblCustomer;
  QCOMPARE(box->text(), QString());
  auto other = env.p.otherConnection();

  if (road == "notes twice") {
    for (const QString& notes : {QStringLiteral("備考だけ変更"), QStringLiteral("もう一度")}) {
      dlg->txtNotes->setPlainText(notes);
      env.p.presenter.expect("スケジュールを登録しました。");
      dlg->cmdUpdate->click();
      QCOMPARE(env.p.presenter.pending(), 0);
      stored["NOTES"] = notes;
      QCOMPARE(storedEntry(*env.db, kToday), stored);
      // Opened again on the same entry: named again, and kept again.
      env.p.presenter.expect(said);
      dlg->setSEQNo(1);
      dlg->Initialize();
      QCOMPARE(env.p.presenter.pending(), 0);
    }
  } else if (road == "after a refusal") {
    setCategory(*dlg, 2, kKaigiDone);
    other->execute("DELETE FROM M_DV WHERE DVNAME = '会議'");
    env.p.presenter.expect("選択した目的「会議」は、画面を開いた後に他のユーザまたはCSVの取込で削除または変更されました。");
    dlg->cmdUpdate->click();
    QCOMPARE(env.p.presenter.pending(), 0);
    QCOMPARE(storedEntry(*env.db, kToday), stored);
    setCategory(*dlg, 2, 14);  // 事務
    env.p.presenter.expect("スケジュールを登録しました。");
    dlg->cmdUpdate->click();
    QCOMPARE(env.p.presenter.pending(), 0);
    stored["DVCTNO"] = "2";
    stored["DVNO"] = "14";
    QCOMPARE(storedEntry(*env.db, kToday), stored);
  } else {
    (deal ? dlg->cmdAnken : dlg->cmdCustomer)->click();
    QCOMPARE(box->text(), deal ? pickers->deal->name : pickers->customer->name);
    other->execute(deal ? "DELETE FROM M_AK WHERE AKNO = 2" : "DELETE FROM M_CS WHERE CSNO = 2");
    env.p.presenter.expect(QStringLiteral("選択した%1」は、画面を開いた後に他のユーザまたはCSVの取込で削除または変更されました。")
                               .arg(deal ? "案件「保守契約の更新" : "顧客「長い名前の取引先株式会社"));
    dlg->cmdUpdate->click();
    QCOMPARE(env.p.presenter.pending(), 0);
    QCOMPARE(storedEntry(*env.db, kToday), stored);
  }
  dlg.reset();
  PNX_SetEntryPickers(nullptr);
  QCOMPARE(env.p.presenter.unexpected, QStringList());
}

// The status (予定, 実績, 取消) lives in the purpose's row: a change of 取消 or of the purpose
// is stored as the screen shows it, or refused with the reason before any question the save
// asks (here the question whether customer and deal belong together), and nothing is written.
// A stored purpose the list cannot show stays while its boxes and 取消 are left alone.
void tst_frmSchedule::changedStatusIsStoredOrRefused_data() {
  QTest::addColumn<QString>("drymd");
  QTest::addColumn<int>("dvctno");  // as stored; -1: a new entry
  QTest::addColumn<QVariant>("dvno");
  QTest::addColumn<QString>("said");     // the opening warning; empty: none
  QTest::addColumn<QString>("change");   // "取消", "取消, 商談", "notes", "category blank, 取消"
  QTest::addColumn<QString>("refusal");  // empty: saved
  QTest::addColumn<QString>("after");    // DVCTNO|DVNO stored then ("" for none)
  const QString tomorrow = "20261215";
  const QVariant none;
  const QString noRow77 = "「目的内容」：目的№77\r\n　→ （空欄）";
  QTest::newRow("purpose with no row, 取消") << kToday << 1 << QVariant(77) << noRow77 << "取消"
      << "目的内容「目的№77」には予定・実績・取消の区分がないため、取消として登録できません。\r\n目的内容を選択してください。"
      << "1|77";
  QTest::newRow("purpose with no row, 取消 and 商談") << kToday << 1 << QVariant(77) << noRow77 << "取消, 商談" << ""
                                                   << "1|3";
  QTest::newRow("category and purpose with no row, 取消")
      << kToday << 9 << QVariant(99) << "「目的」：分類カテゴリ№9\r\n　→ （空欄）\r\n「目的内容」：目的№99\r\n　→ （空欄）"
      << "取消" << "目的内容「目的№99」には予定・実績・取消の区分がないため、取消として登録できません。\r\n目的内容を選択してください。"
      << "9|99";
  QTest::newRow("category with no row, its purpose's rows there, 取消")
      << kToday << 9 << QVariant(51) << "「目的」：分類カテゴリ№9\r\n　→ （空欄）\r\n「目的内容」：旧目的\r\n　→ （空欄）"
      << "取消" << "" << "9|52";
  QTest::newRow("cancelled 欠番 made planned") << tomorrow << 2 << QVariant(31) << "" << "取消"
      << "目的内容「欠番」には予定の区分がないため、予定として登録できません。\r\n別の目的内容を選択してください。" << "2|31";
  QTest::newRow("done 欠番 on a later day, notes") << tomorrow << 2 << QVariant(30) << "" << "notes" << "" << "2|30";
  QTest::newRow("category without purpose, notes") << kToday << 1 << none << "" << "notes" << "" << "1|";
  QTest::newRow("category without purpose, 取消") << kToday << 1 << none << "" << "取消" << "目的内容を選択してください。"
                                                 << "1|";
  QTest::newRow("category made blank, 取消 left ticked") << kToday << 1 << QVariant(3) << "" << "category blank"
                                                       << "目的内容を選択してください。" << "1|3";
  QTest::newRow("planned visit without purpose, 取消") << tomorrow << 0 << QVariant(0) << "" << "取消"
                                                    << "目的内容を選択してください。" << "0|0";
  QTest::newRow("new entry without purpose, 取消") << kToday << -1 << none << "" << "取消" << "目的内容を選択してください。"
                                                 << "";
}

void tst_frmSchedule::changedStatusIsStoredOrRefused() {
  QFETCH(QString, drymd);
  QFETCH(int, dvctno);
  QFETCH(QVariant, dvno);
  QFETCH(QString, said);
  QFETCH(QString, change);
  QFETCH(QString, refusal);
  QFETCH(QString, after);
  Env env;
  // A category gone from M_CT whose purpose's three rows are still there.
  for (const auto& [row, status] : QList<QPair<int, int>>{{50, 1}, {51, 2}, {52, 3}})
    env.db->execute("INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (9, ?, '旧目的', '旧', ?, 0)",
                    {row, status});
  // Customer 1 with the deal of customer 2: a save that passes its checks asks about them.
  if (dvctno >= 0)
    put(*env.db, {.drymd = drymd, .start = "0900", .csno = 1, .dvctno = dvctno, .dvno = dvno, .akno = 2});
  const QStringList before = fullDay(*env.db, kOwner, drymd);
  if (!said.isEmpty()) env.p.presenter.expect(said);
  auto dlg = env.open(kOwner, drymd, dvctno >= 0 ? 1 : 0);
  QCOMPARE(env.p.presenter.pending(), 0);
  if (dvctno < 0) dlg->medStartTime->setText("09:00");

  const bool ticked = !dlg->ChkStatus->isChecked();
  if (change.startsWith("category blank")) PNX_ComboBoxSelect(dlg->cmbCategory, 0);
  if (change.contains("取消")) dlg->ChkStatus->click();
  if (change.endsWith("商談")) setCategory(*dlg, 1, kShodanDone);
  if (change == "notes") dlg->txtNotes->setPlainText(QStringLiteral("備考だけ変更"));

  if (refusal.isEmpty()) {
    if (dvctno >= 0) env.p.presenter.expect("選択された顧客と案件の顧客が一致しません。", MsgAnswer::Yes);
    env.p.presenter.expect("スケジュールを登録しました。");
  } else {
    env.p.presenter.expect(refusal);
  }
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(env.p.presenter.unexpected, QStringList());
  if (!refusal.isEmpty()) {
    QCOMPARE(env.p.presenter.shown.last().style, 48);
    QCOMPARE(fullDay(*env.db, kOwner, drymd), before);
    QCOMPARE(focusName(*dlg), QStringLiteral("cmbBunrui"));
    // The boxes stay as the user left them.
    if (change.contains("取消")) QCOMPARE(dlg->ChkStatus->isChecked(), ticked);
    return;
  }
  QSqlQuery q = env.db->exec("SELECT DVCTNO, DVNO FROM T_DR WHERE TNNO = ? AND DRYMD = ?", {kOwner, drymd});
  QVERIFY(q.next());
  const auto text = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
  QCOMPARE(text(0) + u'|' + text(1), after);
}

void tst_frmSchedule::purposeChangedByAnImportIsChosenAgain_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<bool>("renumbered");
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow((name + ": renumbered").constData()) << mode << true;
    QTest::newRow((name + ": no 会議 row").constData()) << mode << false;
  }
}

void tst_frmSchedule::purposeChangedByAnImportIsChosenAgain() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(bool, renumbered);
  Env env(kOwner, mode);
  auto dlg = env.open(kOwner, kToday, 0);
  dlg->medStartTime->setText("13:00");
  dlg->medEndTime->setText("14:00");
  setCategory(*dlg, 2, kKaigiDone);
  QCOMPARE(dlg->cmbBunrui->currentText(), QStringLiteral("会議"));
  auto other = env.p.otherConnection();
  other->execute("DELETE FROM M_DV WHERE DVNAME = '会議'");
  if (renumbered)
    for (const auto& [dvno, status] : QList<QPair<int, int>>{{40, 1}, {41, 2}, {42, 3}})
      other->execute("INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (2, ?, '会議', '会', ?, 0)",
                     {dvno, status});
  env.p.presenter.expect("選択した目的「会議」は、画面を開いた後に他のユーザまたはCSVの取込で削除または変更されました。\r\n"
                         "保存を中止し、目的を読み込み直します。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(env.p.presenter.shown.last().style, 48);
  QCOMPARE(env.db->scalar("SELECT COUNT(*) FROM T_DR WHERE TNNO = 2").toInt(), 0);
  QVERIFY(dlg->isVisible());
  QCOMPARE(dlg->cmbCategory->currentText(), QStringLiteral("社内"));
  QCOMPARE(dlg->cmbBunrui->currentText(), renumbered ? QStringLiteral("会議") : QString());
  if (renumbered) QCOMPARE(dlg->cmbBunrui->currentData().toInt(), 41);
  // Without 会議 the category asks for a purpose again before anything is stored.
  if (!renumbered) {
    env.p.presenter.expect("目的内容を選択してください。");
    dlg->cmdUpdate->click();
    QCOMPARE(env.db->scalar("SELECT COUNT(*) FROM T_DR WHERE TNNO = 2").toInt(), 0);
    setCategory(*dlg, 2, 14);  // 事務
  }
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QSqlQuery q = env.db->exec("SELECT DVCTNO, DVNO FROM T_DR WHERE TNNO = 2");
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), 2);
  QCOMPARE(q.value(1).toInt(), renumbered ? 41 : 14);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
}

void tst_frmSchedule::newEntryIsSavedAndTheDialogStaysOnTheNextBlankEntry() {
  Env env;
  auto dlg = env.open(kOwner, kToday, 0);
  QCOMPARE(dlg->windowTitle(), QStringLiteral("スケジュール詳細 - 【営業 太郎】"));
  QCOMPARE(dlg->lblDate->text(), QStringLiteral("令和 8年 12月 14日(月)"));
  QCOMPARE(dlg->medStartTime->displayText(), QStringLiteral("__:__"));

  dlg->medStartTime->setText("13:00");
  dlg->medEndTime->setText("14:30");
  setTravel(dlg->cmbMove_B, "30");
  setTravel(dlg->cmbMove_A, "00");
  dlg->setCustomerNo(1);
  setCategory(*dlg, 1, kShodanDone);
  dlg->txtTanto1->setText("山田 部長");
  dlg->txtNotes->setPlainText("見積の説明\n次回は来週");
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  const auto& shown = env.p.presenter.shown.last();
  QCOMPARE(shown.style, 64);
  QCOMPARE(shown.title, QStringLiteral("確認"));

  QSqlQuery q = env.db->exec("SELECT DRSEQ, DRSTARTTIME, DRENDTIME, DRMOVETIME_B, DRMOVETIME_A, CSNO, DVCTNO, DVNO, "
                             "AKNO, CSTNNAME1, CSTNNAME2, CONTENTS, NOTES FROM T_DR WHERE TNNO = 2");
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), 1);
  QCOMPARE(q.value(1).toString(), QStringLiteral("1300"));
  QCOMPARE(q.value(2).toString(), QStringLiteral("1430"));
  QCOMPARE(q.value(3).toInt(), 30);
  QCOMPARE(q.value(4).toInt(), 0);
  QVERIFY(!q.value(4).isNull());
  QCOMPARE(q.value(5).toInt(), 1);
  QCOMPARE(q.value(6).toInt(), 1);
  QCOMPARE(q.value(7).toInt(), kShodanDone);  // today: the done row
  QVERIFY(q.value(8).isNull());
  QCOMPARE(q.value(9).toString(), QStringLiteral("山田 部長"));
  QVERIFY(q.value(10).isNull());
  QVERIFY(q.value(11).isNull());
  QCOMPARE(q.value(12).toString(), QStringLiteral("見積の説明\r\n次回は来週"));
  QVERIFY(!q.next());

  QCOMPARE(env.opener.refreshCount, 1);
  QVERIFY(dlg->isVisible());
  QCOMPARE(dlg->SEQNo(), 2);
  QCOMPARE(dlg->maxSeq(), 1);
  QCOMPARE(dlg->medStartTime->displayText(), QStringLiteral("__:__"));
  QCOMPARE(dlg->medEndTime->displayText(), QStringLiteral("__:__"));
  QCOMPARE(dlg->cmbMove_B->currentIndex(), 0);
  QCOMPARE(dlg->lblCustomer->text(), QString());
  QCOMPARE(dlg->CustomerNo(), 0);
  QCOMPARE(dlg->cmbCategory->currentIndex(), 0);
  QCOMPARE(dlg->cmbBunrui->count(), 1);
  QCOMPARE(dlg->txtTanto1->text(), QString());
  QCOMPARE(dlg->txtNotes->toPlainText(), QString());
  QVERIFY(!dlg->ChkStatus->isChecked());
  QCOMPARE(dlg->lblStatus->text(), QString());
  QCOMPARE(locks(*env.db), 0);

  // The next entry of the same day, earlier in the day: it takes the first place.
  dlg->medStartTime->setText("09:00");
  dlg->chkContents->setChecked(true);
  dlg->txtContents->setText("朝礼");
  setCategory(*dlg, 2, kKaigiDone);
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(day(*env.db, kOwner, kToday), QStringList({"1:0900:", "2:1300:見積の説明\r\n次回は来週"}));
  QCOMPARE(env.opener.refreshCount, 2);
  QCOMPARE(dlg->SEQNo(), 3);
  QVERIFY(!dlg->chkContents->isChecked());
  QVERIFY(dlg->txtContents->isHidden());

  const QStringList log = env.p.logLines();
  QCOMPARE(log.filter(QStringLiteral("【追加】担当者No : 2 年月日 : 20261214")).size(), 2);
  QCOMPARE(log.filter(QStringLiteral("スケジュール画面 LOAD")).size(), 1);
  dlg->cmdCancel->click();
  QVERIFY(!dlg->isVisible());
  QCOMPARE(env.p.logLines().filter(QStringLiteral("スケジュール画面 UNLOAD")).size(), 1);
  QCOMPARE(entries(*env.db), 2);
}

void tst_frmSchedule::updateOfAnEntryKeepsItsRowAndRenumbersTheDay() {
  Env env;
  put(*env.db, {.drseq = 1, .start = "0900", .notes = "朝"});
  put(*env.db, {.drseq = 2, .start = "1000", .notes = "昼"});
  put(*env.db, {.drseq = 3, .start = "1500", .notes = "夕"});
  auto dlg = env.open(kOwner, kToday, 3);
  QCOMPARE(dlg->medStartTime->displayText(), QStringLiteral("15:00"));
  dlg->medStartTime->setText("08:00");
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(day(*env.db, kOwner, kToday), QStringList({"1:0800:夕", "2:0900:朝", "3:1000:昼"}));
  QCOMPARE(env.p.logLines().filter(QStringLiteral("【更新】担当者No : 2 年月日 : 20261214")).size(), 1);
  // The dialog then offers a blank entry after the day's last.
  QCOMPARE(dlg->SEQNo(), 4);
  QCOMPARE(env.opener.refreshCount, 1);

  // A future day stores the planned row; the cancel box the cancelled one, placed first.
  dlg->setDRYMD("20261216");
  dlg->setSEQNo(0);
  dlg->Initialize();
  dlg->medStartTime->setText("10:00");
  setCategory(*dlg, 1, kShodanDone);
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  dlg->medStartTime->setText("11:00");
  setCategory(*dlg, 1, kShodanDone);
  dlg->ChkStatus->setChecked(true);
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QSqlQuery q = env.db->exec("SELECT DRSEQ, DRSTARTTIME, DVNO FROM T_DR WHERE TNNO = 2 AND DRYMD = '20261216' ORDER BY DRSEQ");
  QStringList rows;
  while (q.next()) rows << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
  QCOMPARE(rows, QStringList({"1:1100:3", "2:1000:1"}));
}

void tst_frmSchedule::entryChangedByAnotherUserIsNotOverwritten() {
  Env env;
  put(*env.db, {.drseq = 1, .start = "0900", .notes = "朝"});
  put(*env.db, {.drseq = 2, .start = "1000", .notes = "昼"});
  auto dlg = env.open(kOwner, kToday, 2);
  // Meanwhile another user changes the entry the dialog shows.
  std::unique_ptr<Db> other = env.p.otherConnection();
  other->execute("UPDATE T_DR SET NOTES = '他の人の変更' WHERE TNNO = 2 AND DRYMD = ? AND DRSEQ = 2", {kToday});
  dlg->txtNotes->setPlainText("私の変更");
  env.p.presenter.expect("このスケジュールは他のユーザによって変更または削除されました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(day(*env.db, kOwner, kToday), QStringList({"1:0900:朝", "2:1000:他の人の変更"}));
  QCOMPARE(dlg->txtNotes->toPlainText(), QStringLiteral("私の変更"));
  QCOMPARE(env.opener.refreshCount, 0);
  QCOMPARE(locks(*env.db), 0);

  env.p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes)
      .expect("このスケジュールは他のユーザによって変更または削除されました。");
  dlg->cmdDelete->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(entries(*env.db), 2);
  QCOMPARE(locks(*env.db), 0);
}

void tst_frmSchedule::twoUsersSavingIntoOneDayKeepEveryEntry_data() { TestProgram::addModeRows(); }

// Two users with the editor open on one staff member's day, each saving while the other's
// "saved" message is still on the screen: every entry of both is kept, the day numbered 1..n,
// and neither editor's next entry is one the other user added.
void tst_frmSchedule::twoUsersSavingIntoOneDayKeepEveryEntry() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kOwner);
  // The administrator at another machine: a run of its own on its own connection.
  RecordingRunControl otherRun;
  ScriptedPresenter otherPresenter(&otherRun);
  FixedClock otherClock;
  ScriptedDialogRunner otherDialogs;
  RunContext otherCtx(p.dir(), otherPresenter, otherRun, otherClock, otherDialogs);
  otherCtx.ini = p.ctx->ini;
  otherCtx.connection = p.otherConnection();
  PNX_LoginUserData(otherCtx, kAdmin);
  QCOMPARE(otherCtx.login.tnno, kAdmin);

  const auto open = [](RunContext& ctx) {
    auto dlg = std::make_unique<frmSchedule>(ctx);
    dlg->setBumonNo(1);
    dlg->setTantoNo(kOwner);
    dlg->setDRYMD(kToday);
    dlg->setSEQNo(0);
    dlg->setStartDate(QDate(2026, 12, 14));
    dlg->Initialize();
    dlg->show();
    return dlg;
  };
  auto mine = open(*p.ctx);
  auto theirs = open(otherCtx);
  // Typed over whatever the editor shows, as a user sure of a blank entry would.
  const auto type = [](frmSchedule& dlg, const QString& text) {
    dlg.chkContents->setChecked(true);
    dlg.txtContents->setText(text);
  };

  constexpr int kRounds = 10;
  QStringList expected;
  // Where both editors stand after each round, and where they should: a new entry after the
  // day's last.
  QStringList positions, expectedPositions;
  for (int round = 1; round <= kRounds; ++round) {
    // Odd rounds: I save first and the other saves during my message; even rounds the reverse.
    const bool meFirst = round % 2 == 1;
    frmSchedule& first = meFirst ? *mine : *theirs;
    frmSchedule& second = meFirst ? *theirs : *mine;
    ScriptedPresenter& firstPresenter = meFirst ? p.presenter : otherPresenter;
    ScriptedPresenter& secondPresenter = meFirst ? otherPresenter : p.presenter;
    const QString firstText = QStringLiteral("%1-%2").arg(meFirst ? "mine" : "theirs").arg(round);
    const QString secondText = QStringLiteral("%1-%2").arg(meFirst ? "theirs" : "mine").arg(round);
    type(first, firstText);
    type(second, secondText);
    firstPresenter.expect("スケジュールを登録しました。", 0, [&] {
      secondPresenter.expect("スケジュールを登録しました。");
      second.cmdUpdate->click();
    });
    first.cmdUpdate->click();
    QCOMPARE(firstPresenter.pending(), 0);
    QCOMPARE(secondPresenter.pending(), 0);
    expected << firstText << secondText;
    const auto position = [](frmSchedule& dlg) {
      return QStringLiteral("%1:%2").arg(dlg.SEQNo()).arg(dlg.txtContents->text());
    };
    positions << position(*mine) + u' ' + position(*theirs);
    expectedPositions << QStringLiteral("%1: %1:").arg(round * 2 + 1);
  }

  QSqlQuery q = db.exec("SELECT DRSEQ, CONTENTS FROM T_DR WHERE TNNO = ? AND DRYMD = ? ORDER BY DRSEQ",
                        {kOwner, kToday});
  QStringList stored;
  int seq = 0;
  while (q.next()) {
    QCOMPARE(q.value(0).toInt(), ++seq);
    stored << q.value(1).toString();
  }
  QCOMPARE(stored, expected);
  QCOMPARE(positions, expectedPositions);
  QVERIFY(p.presenter.unexpected.isEmpty());
  QVERIFY(otherPresenter.unexpected.isEmpty());
  mine.reset();
  theirs.reset();
  otherCtx.connection->close();
}

// ---- Checks -----------------------------------------------------------------------------

void tst_frmSchedule::inputChecks_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("end");
  QTest::addColumn<QString>("tanto1");
  QTest::addColumn<QString>("tanto2");
  QTest::addColumn<bool>("ticked");
  QTest::addColumn<QString>("contents");
  QTest::addColumn<int>("csno");
  QTest::addColumn<int>("akno");
  QTest::addColumn<int>("ctno");  // category key to choose; -1 leaves the blank entry
  QTest::addColumn<int>("dvno");  // purpose to choose; -1 none
  QTest::addColumn<QString>("moveB");
  QTest::addColumn<QString>("moveA");
  QTest::addColumn<QString>("message");  // what is shown first; empty: nothing before the save
  QTest::addColumn<int>("answer");
  QTest::addColumn<QString>("focus");  // control with the focus after a refusal
  QTest::addColumn<bool>("saved");

  const int no = MsgAnswer::No, yes = MsgAnswer::Yes;
  // start end tanto1 tanto2 ticked contents csno akno ctno dvno moveB moveA | message answer focus saved
  QTest::newRow("1 start 25:00") << "25:00" << "" << "" << "" << false << "" << 1 << 0 << -1 << -1 << "" << ""
                                 << "開始時刻を正しく入力してください。" << 0 << "medStartTime" << false;
  QTest::newRow("1 start half typed") << "9_:__" << "" << "" << "" << false << "" << 1 << 0 << -1 << -1 << "" << ""
                                      << "開始時刻を正しく入力してください。" << 0 << "medStartTime" << false;
  QTest::newRow("2 end 99:99") << "10:00" << "99:99" << "" << "" << false << "" << 1 << 0 << -1 << -1 << "" << ""
                               << "終了時刻を正しく入力してください。" << 0 << "medEndTime" << false;
  QTest::newRow("3 end without start") << "" << "11:00" << "" << "" << false << "" << 1 << 0 << -1 << -1 << "" << ""
                                       << "終了時刻を入力する場合は開始時刻を入力してください。" << 0 << "medStartTime"
                                       << false;
  QTest::newRow("4 start after end") << "10:10" << "10:00" << "" << "" << false << "" << 0 << 0 << -1 << -1 << ""
                                     << "" << "開始時刻が終了時刻より前の時刻です。" << 0 << "medStartTime" << false;
  QTest::newRow("4 equal times pass") << "10:00" << "10:00" << "" << "" << false << "" << 0 << 0 << -1 << -1 << ""
                                      << "" << "" << 0 << "" << true;
  QTest::newRow("5 same interviewee") << "10:00" << "" << "鈴木" << "鈴木" << false << "" << 0 << 0 << -1 << -1
                                      << "" << "" << "同一面談者が選択されています。" << 0 << "txtTanto1" << false;
  QTest::newRow("5 trailing blank differs") << "10:00" << "" << "鈴木" << "鈴木 " << false << "" << 0 << 0 << -1
                                            << -1 << "" << "" << "" << 0 << "" << true;
  QTest::newRow("6 contents ticked empty") << "10:00" << "" << "" << "" << true << "" << 1 << 0 << -1 << -1 << ""
                                           << "" << "内容が入力されていません。" << 0 << "txtContents" << false;
  QTest::newRow("7 deal of another customer, No")
      << "10:00" << "" << "" << "" << false << "" << 1 << 2 << -1 << -1 << "" << ""
      << "選択された顧客と案件の顧客が一致しません。\r\nよろしいですか？" << no << "" << false;
  QTest::newRow("7 deal of another customer, Yes")
      << "10:00" << "" << "" << "" << false << "" << 1 << 2 << -1 << -1 << "" << ""
      << "選択された顧客と案件の顧客が一致しません。" << yes << "" << true;
  QTest::newRow("7 deal of the customer") << "10:00" << "" << "" << "" << false << "" << 1 << 1 << -1 << -1 << ""
                                          << "" << "" << 0 << "" << true;
  QTest::newRow("8 leave with travel before") << "10:00" << "" << "" << "" << false << "" << 0 << 0 << 4
                                              << kKyukaDone << "10" << "" << "休暇/移動の場合、移動時間は指定できません。"
                                              << 0 << "cmbMove_B" << false;
  QTest::newRow("9 travel with travel after") << "10:00" << "" << "" << "" << false << "" << 0 << 0 << 3 << kIdoDone
                                              << "00" << "10" << "休暇/移動の場合、移動時間は指定できません。" << 0
                                              << "cmbMove_A" << false;
  QTest::newRow("8 leave with travel 00") << "10:00" << "" << "" << "" << false << "" << 0 << 0 << 4 << kKyukaDone
                                          << "00" << "00" << "" << 0 << "" << true;
  QTest::newRow("10 category without purpose") << "10:00" << "" << "" << "" << false << "" << 0 << 0 << 1 << -1
                                               << "" << "" << "目的内容を選択してください。" << 0 << "cmbBunrui" << false;
  QTest::newRow("10 category with blank purpose") << "10:00" << "" << "" << "" << false << "" << 0 << 0 << 1 << 0
                                                  << "" << "" << "目的内容を選択してください。" << 0 << "cmbBunrui"
                                                  << false;
  QTest::newRow("10 no category no purpose") << "10:00" << "" << "" << "" << false << "" << 0 << 0 << 0 << -1 << ""
                                             << "" << "" << 0 << "" << true;
  QTest::newRow("11 leave without time, No") << "" << "" << "" << "" << false << "" << 0 << 0 << 4 << kKyukaDone
                                             << "" << "" << "時刻の入力がされていない場合は日報に表示されません。\r\nよろしいですか？"
                                             << no << "medStartTime" << false;
  QTest::newRow("11 leave without time, Yes") << "" << "" << "" << "" << false << "" << 0 << 0 << 4 << kKyukaDone
                                              << "" << "" << "時刻の入力がされていない場合は日報に表示されません。"
                                              << yes << "" << true;
  QTest::newRow("12 nothing") << "" << "" << "" << "" << false << "" << 0 << 0 << 1 << kShodanDone << "" << ""
                              << "時刻、顧客（または内容）のいずれかは必須入力です。" << 0 << "medStartTime" << false;
  QTest::newRow("12 contents ticked hides the customer") << "" << "" << "" << "" << true << "x" << 1 << 0 << 1
                                                         << kShodanDone << "" << "" << "" << 0 << "" << true;
  QTest::newRow("12 customer without time") << "" << "" << "" << "" << false << "" << 1 << 0 << 1 << kShodanDone
                                            << "" << "" << "" << 0 << "" << true;
  QTest::newRow("12 first rule wins") << "" << "" << "鈴木" << "鈴木" << false << "" << 0 << 0 << 1 << -1 << "" << ""
                                      << "同一面談者が選択されています。" << 0 << "txtTanto1" << false;
}

void tst_frmSchedule::inputChecks() {
  QFETCH(QString, start);
  QFETCH(QString, end);
  QFETCH(QString, tanto1);
  QFETCH(QString, tanto2);
  QFETCH(bool, ticked);
  QFETCH(QString, contents);
  QFETCH(int, csno);
  QFETCH(int, akno);
  QFETCH(int, ctno);
  QFETCH(int, dvno);
  QFETCH(QString, moveB);
  QFETCH(QString, moveA);
  QFETCH(QString, message);
  QFETCH(int, answer);
  QFETCH(QString, focus);
  QFETCH(bool, saved);
  Env env;
  auto dlg = env.open(kOwner, kToday, 0, [&](frmSchedule& d) {
    d.setCustomerNo(csno);
    d.setAnkenNo(akno);
  });
  dlg->cmdCancel->setFocus();
  if (!start.isEmpty()) dlg->medStartTime->setText(start);
  if (!end.isEmpty()) dlg->medEndTime->setText(end);
  dlg->txtTanto1->setText(tanto1);
  dlg->txtTanto2->setText(tanto2);
  dlg->chkContents->setChecked(ticked);
  dlg->txtContents->setText(contents);
  if (ctno >= 0) setCategory(*dlg, ctno, dvno);
  if (!moveB.isEmpty()) setTravel(dlg->cmbMove_B, moveB);
  if (!moveA.isEmpty()) setTravel(dlg->cmbMove_A, moveA);

  if (!message.isEmpty()) env.p.presenter.expect(message, answer);
  if (saved) env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  if (!message.isEmpty()) {
    const auto& first = env.p.presenter.shown.first();
    const bool question = answer != 0;
    QCOMPARE(first.title, question && message.startsWith("選択された") ? QStringLiteral("警告")
                          : question                                 ? QStringLiteral("質問")
                                                                     : QStringLiteral("警告"));
    QCOMPARE(first.style, !question ? 48 : message.startsWith("選択された") ? 52 : 292);
  }
  QCOMPARE(entries(*env.db), saved ? 1 : 0);
  if (!saved) {
    QCOMPARE(focusName(*dlg), focus.isEmpty() ? QStringLiteral("cmdCancel") : focus);
    QCOMPARE(env.opener.refreshCount, 0);
    // The typed values stay.
    QCOMPARE(dlg->txtTanto1->text(), tanto1);
  }
  QCOMPARE(locks(*env.db), 0);
}

void tst_frmSchedule::overlapInTenMinuteSlots_data() {
  QTest::addColumn<QString>("otherStart");
  QTest::addColumn<QString>("otherEnd");
  QTest::addColumn<int>("otherDvno");  // the other entry's purpose row; 0: no category
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("end");
  QTest::addColumn<bool>("cancelled");
  QTest::addColumn<bool>("asks");

  QTest::newRow("touching end to start") << "0900" << "1000" << kShodanDone << "10:00" << "11:00" << false << false;
  QTest::newRow("touching start to end") << "0900" << "1000" << kShodanDone << "08:00" << "09:00" << false << false;
  QTest::newRow("overlapping") << "0900" << "1000" << kShodanDone << "09:30" << "10:30" << false << true;
  QTest::newRow("inside") << "0900" << "1000" << kShodanDone << "09:10" << "09:20" << false << true;
  QTest::newRow("around") << "0900" << "1000" << kShodanDone << "08:00" << "11:00" << false << true;
  // Without an end the entry is a point, and a point at the other's start only touches it.
  QTest::newRow("same start without end") << "0900" << "1000" << kShodanDone << "09:00" << "" << false << false;
  QTest::newRow("without end inside") << "0900" << "1000" << kShodanDone << "09:30" << "" << false << true;
  QTest::newRow("no end at the other's start") << "1000" << "1100" << kShodanDone << "10:00" << "" << false << false;
  QTest::newRow("planned entry counts") << "0900" << "1000" << 1 << "09:30" << "" << false << true;
  QTest::newRow("cancelled entry does not") << "0900" << "1000" << 3 << "09:30" << "" << false << false;
  QTest::newRow("entry without category does not") << "0900" << "1000" << 0 << "09:30" << "" << false << false;
  QTest::newRow("new entry cancelled") << "0900" << "1000" << kShodanDone << "09:30" << "" << true << false;
  QTest::newRow("other without time") << "" << "" << kShodanDone << "09:30" << "" << false << false;
}

void tst_frmSchedule::overlapInTenMinuteSlots() {
  QFETCH(QString, otherStart);
  QFETCH(QString, otherEnd);
  QFETCH(int, otherDvno);
  QFETCH(QString, start);
  QFETCH(QString, end);
  QFETCH(bool, cancelled);
  QFETCH(bool, asks);
  Env env;
  put(*env.db, {.start = otherStart.isEmpty() ? QVariant() : QVariant(otherStart),
                .end = otherEnd.isEmpty() ? QVariant() : QVariant(otherEnd), .csno = 1,
                .dvctno = otherDvno == 0 ? 0 : 1, .dvno = otherDvno == 0 ? QVariant() : QVariant(otherDvno)});
  // The entry itself is not another entry: saving it again unchanged asks nothing.
  if (!otherStart.isEmpty() && otherDvno != 0) {
    auto again = env.open(kOwner, kToday, 1);
    env.p.presenter.expect("スケジュールを登録しました。");
    again->cmdUpdate->click();
    QCOMPARE(env.p.presenter.pending(), 0);
    env.p.presenter.shown.clear();
  }
  for (const int answer : {int(MsgAnswer::No), int(MsgAnswer::Yes)}) {
    if (!asks && answer == MsgAnswer::No) continue;
    auto dlg = env.open(kOwner, kToday, 2);
    dlg->setCustomerNo(1);
    dlg->medStartTime->setText(start);
    if (!end.isEmpty()) dlg->medEndTime->setText(end);
    setCategory(*dlg, 1, kShodanDone);
    dlg->ChkStatus->setChecked(cancelled);
    if (asks) env.p.presenter.expect("時刻が重なっているスケジュールがあります。\r\n登録しますか？", answer);
    if (answer == MsgAnswer::Yes) env.p.presenter.expect("スケジュールを登録しました。");
    dlg->cmdUpdate->click();
    QCOMPARE(env.p.presenter.pending(), 0);
    if (asks) QCOMPARE(env.p.presenter.shown.first().style, 292);
    QCOMPARE(entries(*env.db), answer == MsgAnswer::Yes ? 2 : 1);
    QCOMPARE(locks(*env.db), 0);
    env.p.presenter.shown.clear();
  }

}

void tst_frmSchedule::overlapLeavesOutOnlyTheEntryBeingEdited() {
  Env env;
  put(*env.db, {.drseq = 1, .start = "1000", .end = "1100", .csno = 1, .notes = "mine"});
  std::unique_ptr<Db> other = env.p.otherConnection();

  // The dialog shows entry 1; another user then adds 08:00-09:00, and the renumbering moves the
  // entry to 2. Saved unchanged it overlaps nothing; the other user's entry is not left out.
  auto dlg = env.open(kOwner, kToday, 1);
  put(*other, {.drseq = 2, .start = "0800", .end = "0900", .csno = 1, .notes = "theirs"});
  PNX_RenumberDR(*other, kOwner, kToday);
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(day(*env.db, kOwner, kToday), QStringList({"1:0800:theirs", "2:1000:mine"}));
  env.p.presenter.shown.clear();

  // The dialog now offers a blank entry numbered 3; another user meanwhile adds 13:00-14:00,
  // which takes that number. A new entry at 13:30 overlaps it and asks.
  QCOMPARE(dlg->SEQNo(), 3);
  put(*other, {.drseq = 3, .start = "1300", .end = "1400", .csno = 1, .notes = "later"});
  dlg->medStartTime->setText("13:30");
  dlg->setCustomerNo(1);
  setCategory(*dlg, 1, kShodanDone);
  env.p.presenter.expect("時刻が重なっているスケジュールがあります。\r\n登録しますか？", MsgAnswer::No);
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(entries(*env.db), 3);
  QCOMPARE(locks(*env.db), 0);
}

void tst_frmSchedule::travelTimeLimits_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("end");
  QTest::addColumn<QString>("moveB");
  QTest::addColumn<QString>("moveA");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focus");

  QTest::newRow("before up to the start") << "08:00" << "09:00" << "480" << "" << "" << "";
  QTest::newRow("before past midnight") << "08:00" << "09:00" << "490" << ""
                                        << "移動時間(前)の最大は480分です。" << "cmbMove_B";
  QTest::newRow("start 00:00 any before") << "00:00" << "01:00" << "990" << "" << "" << "";
  QTest::newRow("after to midnight") << "22:00" << "23:00" << "" << "60" << "" << "";
  QTest::newRow("after past midnight") << "22:00" << "23:00" << "" << "70" << "移動時間(後)の最大は60分です。"
                                       << "cmbMove_A";
  QTest::newRow("after from the start without end") << "23:30" << "" << "" << "40" << "移動時間(後)の最大は30分です。"
                                                    << "cmbMove_A";
  QTest::newRow("before checked first") << "00:10" << "23:50" << "20" << "20" << "移動時間(前)の最大は10分です。"
                                        << "cmbMove_B";
  QTest::newRow("00 travel") << "23:50" << "" << "00" << "00" << "" << "";
}

void tst_frmSchedule::travelTimeLimits() {
  QFETCH(QString, start);
  QFETCH(QString, end);
  QFETCH(QString, moveB);
  QFETCH(QString, moveA);
  QFETCH(QString, message);
  QFETCH(QString, focus);
  Env env;
  auto dlg = env.open(kOwner, kToday, 0);
  dlg->cmdCancel->setFocus();
  dlg->medStartTime->setText(start);
  if (!end.isEmpty()) dlg->medEndTime->setText(end);
  if (!moveB.isEmpty()) setTravel(dlg->cmbMove_B, moveB);
  if (!moveA.isEmpty()) setTravel(dlg->cmbMove_A, moveA);
  env.p.presenter.expect(message.isEmpty() ? QStringLiteral("スケジュールを登録しました。") : message);
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(entries(*env.db), message.isEmpty() ? 1 : 0);
  if (!message.isEmpty()) {
    QCOMPARE(env.p.presenter.shown.first().style, 48);
    QCOMPARE(env.p.presenter.shown.first().title, QStringLiteral("警告"));
    QCOMPARE(focusName(*dlg), focus);
  }
}

void tst_frmSchedule::timeBoxKeepsTensOfMinutes() {
  Env env;
  auto dlg = env.open(kOwner, kToday, 0);
  dlg->medStartTime->setCursorPosition(0);
  QTest::keyClicks(dlg->medStartTime, "0937");
  QCOMPARE(dlg->medStartTime->displayText(), QStringLiteral("09:37"));
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(dlg->medStartTime, &out);
  QCOMPARE(dlg->medStartTime->displayText(), QStringLiteral("09:30"));
  // What is no time stays as typed, for the check to refuse.
  dlg->medEndTime->setText("27:15");
  QApplication::sendEvent(dlg->medEndTime, &out);
  QCOMPARE(dlg->medEndTime->displayText(), QStringLiteral("27:15"));
  dlg->medEndTime->setText("10:44");
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(day(*env.db, kOwner, kToday), QStringList({"1:0930:"}));
  QCOMPARE(env.db->scalar("SELECT DRENDTIME FROM T_DR").toString(), QStringLiteral("1040"));
}

void tst_frmSchedule::storedTimesTheBoxesCannotKeepAreNamedAndKept_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("start");  // as stored
  QTest::addColumn<QString>("end");
  QTest::addColumn<QString>("startSaid");  // the opening's lines; empty: nothing named
  QTest::addColumn<QString>("endSaid");
  QTest::addColumn<QString>("startShown");
  QTest::addColumn<QString>("endShown");
  QTest::addColumn<QString>("road");   // "notes", "focus, notes", "start typed"
  struct Case {
    const char* name;
    const char *start, *end, *startSaid, *endSaid, *startShown, *endShown;
  };
  const Case cases[] = {
      {"no time of the day", "2575", "ab", "「開始時刻」：2575\r\n　→ （空欄）", "「終了時刻」：ab\r\n　→ （空欄）", "__:__", "__:__"},
      {"off the steps", "0905", "1017", "「開始時刻」：0905\r\n　→ 09:00", "「終了時刻」：1017\r\n　→ 10:10", "09:00", "10:10"},
      {"blank, then 24:00", " 930", "2400", "「開始時刻」： 930\r\n　→ 09:30", "「終了時刻」：2400\r\n　→ （空欄）", "09:30",
       "__:__"},
      {"on the steps", "0900", "1750", "", "", "09:00", "17:50"},
  };
  for (const auto& [modeName, mode] : TestProgram::modes())
    for (const Case& c : cases)
      for (const char* road : {"notes", "focus, notes", "start typed"}) {
        // The server rows: one road each.
        if (mode != TestProgram::Mode::Embedded && std::strcmp(road, "focus, notes") != 0) continue;
        QTest::newRow((modeName + ": " + c.name + ", " + road).constData())
            << mode << QString(c.start) << QString(c.end) << QString::fromUtf8(c.startSaid)
            << QString::fromUtf8(c.endSaid) << QString(c.startShown)
            << QString(c.endShown) << QString(road);
      }
}

// A stored time the boxes cannot show, or cannot keep as it is (off their ten-minute steps), is
// named at opening, and the box shows what a save of it would store: the focus passing through
// the boxes changes nothing, and a save of another field, or of the other box, keeps it exactly.
void tst_frmSchedule::storedTimesTheBoxesCannotKeepAreNamedAndKept() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, start);
  QFETCH(QString, end);
  QFETCH(QString, startSaid);
  QFETCH(QString, endSaid);
  QFETCH(QString, startShown);
  QFETCH(QString, endShown);
  QFETCH(QString, road);
  Env env(kOwner, mode);
  put(*env.db, {.start = start, .end = end, .moveB = 20, .csno = 1});
  QMap<QString, QString> stored = storedEntry(*env.db, kToday);
  QCOMPARE(stored["DRSTARTTIME"], start);
  QStringList lines({startSaid, endSaid});
  lines.removeAll(QString());
  const QString said = lines.join(QStringLiteral("\r\n"));
  if (!said.isEmpty()) env.p.presenter.expect(said);
  auto dlg = env.open(kOwner, kToday, 1);
  QCOMPARE(env.p.presenter.pending(), 0);
  if (said.isEmpty()) QCOMPARE(env.p.presenter.shown.size(), 0);
  QCOMPARE(dlg->medStartTime->displayText(), startShown);
  QCOMPARE(dlg->medEndTime->displayText(), endShown);

  if (road == "focus, notes") {
    dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    for (QWidget* box : std::initializer_list<QWidget*>{dlg->medStartTime, dlg->medEndTime, dlg->cmbMove_B,
                                                        dlg->cmbMove_A, dlg->txtNotes}) {
      box->setFocus(Qt::TabFocusReason);
      QTRY_VERIFY(box->hasFocus());
    }
    QCOMPARE(dlg->medStartTime->displayText(), startShown);
    QCOMPARE(dlg->medEndTime->displayText(), endShown);
    QCOMPARE(dlg->cmbMove_B->currentText(), QStringLiteral("20"));
    if (start == "0905" && mode == TestProgram::Mode::Embedded)
      QVERIFY(dlg->grab().save(testOutputPath("frmSchedule_timesOffTheSteps.png")));
  }
  if (road == "start typed") {
    // The start changed by the user is stored as its box shows it; the end left alone is kept.
    dlg->medStartTime->setFocus();
    dlg->medStartTime->selectAll();
    QTest::keyClicks(dlg->medStartTime, "0837");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dlg->medStartTime, &out);
    QCOMPARE(dlg->medStartTime->displayText(), QStringLiteral("08:30"));
    stored["DRSTARTTIME"] = "0830";
  } else {
    dlg->txtNotes->setPlainText(QStringLiteral("備考だけ変更"));
    stored["NOTES"] = QStringLiteral("備考だけ変更");
  }
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(storedEntry(*env.db, kToday), stored);

  // Opened again: named again, shown alike, and a second save of another field keeps it.
  const QString saidAgain = road == "start typed" ? endSaid : said;
  if (!saidAgain.isEmpty()) env.p.presenter.expect(saidAgain);
  dlg->setSEQNo(1);
  dlg->Initialize();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(dlg->medEndTime->displayText(), endShown);
  dlg->txtTanto1->setText(QStringLiteral("山田"));
  stored["CSTNNAME1"] = QStringLiteral("山田");
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(storedEntry(*env.db, kToday), stored);
  QCOMPARE(env.p.presenter.unexpected, QStringList());
}

void tst_frmSchedule::checksLeaveStoredValuesAlone_data() {
  QTest::addColumn<QString>("start");  // as stored
  QTest::addColumn<QString>("end");
  QTest::addColumn<QVariant>("moveB");
  QTest::addColumn<QVariant>("moveA");
  QTest::addColumn<int>("dvctno");
  QTest::addColumn<int>("dvno");
  QTest::addColumn<QVariant>("csno");
  QTest::addColumn<QString>("tanto");    // stored as both 面談者, or empty
  QTest::addColumn<QString>("said");     // the opening's warning, or empty
  QTest::addColumn<QString>("change");   // what the user changes on the second road; empty: none
  QTest::addColumn<QString>("refusal");  // its refusal
  const QVariant none;
  QTest::newRow("end without a start") << "2575" << "1000" << none << none << 1 << kShodanDone << QVariant(1)
                                       << QString() << "「開始時刻」：2575\r\n　→ （空欄）" << "end 11:00"
                                       << "終了時刻を入力する場合は開始時刻を入力してください。";
  QTest::newRow("start past the end") << "1100" << "1000" << none << none << 1 << kShodanDone << QVariant(1)
                                      << QString() << "" << "end 10:50" << "開始時刻が終了時刻より前の時刻です。";
  QTest::newRow("travel before past midnight") << "0030" << "0100" << QVariant(60) << none << 1 << kShodanDone
                                               << QVariant(1) << QString() << "" << "travel before 50"
                                               << "移動時間(前)の最大は30分です。";
  QTest::newRow("travel after past midnight") << "2300" << "2350" << none << QVariant(30) << 1 << kShodanDone
                                              << QVariant(1) << QString() << "" << "end 23:40"
                                              << "移動時間(後)の最大は20分です。";
  QTest::newRow("travel on a leave") << "0900" << "1700" << QVariant(20) << none << 4 << kKyukaDone << none
                                     << QString() << "" << "travel after 10"
                                     << "休暇/移動の場合、移動時間は指定できません。";
  QTest::newRow("no time, customer or other display") << "ab" << "" << none << none << 1 << kShodanDone << none
                                                      << QString() << "「開始時刻」：ab\r\n　→ （空欄）" << "" << "";
  QTest::newRow("no time, the customer cleared") << "ab" << "" << none << none << 1 << kShodanDone << QVariant(1)
                                                 << QString() << "「開始時刻」：ab\r\n　→ （空欄）" << "customer cleared"
                                                 << "時刻、顧客（または内容）のいずれかは必須入力です。";
  QTest::newRow("the same 面談者 twice") << "0900" << "1000" << none << none << 1 << kShodanDone << QVariant(1)
                                         << "佐藤" << "" << "both 鈴木" << "同一面談者が選択されています。";
}

// An entry another tool stored as the checks would refuse it typed is saved with another field
// changed, every stored value kept; a change of a box the check reads is refused as ever.
void tst_frmSchedule::checksLeaveStoredValuesAlone() {
  QFETCH(QString, start);
  QFETCH(QString, end);
  QFETCH(QVariant, moveB);
  QFETCH(QVariant, moveA);
  QFETCH(int, dvctno);
  QFETCH(int, dvno);
  QFETCH(QVariant, csno);
  QFETCH(QString, tanto);
  QFETCH(QString, said);
  QFETCH(QString, change);
  QFETCH(QString, refusal);
  Env env;
  put(*env.db, {.start = start, .end = end.isEmpty() ? QVariant() : QVariant(end), .moveB = moveB, .moveA = moveA,
                .csno = csno, .dvctno = dvctno, .dvno = dvno, .tanto1 = tanto.isEmpty() ? QVariant() : QVariant(tanto),
                .tanto2 = tanto.isEmpty() ? QVariant() : QVariant(tanto)});
  QMap<QString, QString> stored = storedEntry(*env.db, kToday);
  if (!said.isEmpty()) env.p.presenter.expect(said);
  auto dlg = env.open(kOwner, kToday, 1);
  QCOMPARE(env.p.presenter.pending(), 0);
  dlg->txtNotes->setPlainText(QStringLiteral("備考だけ変更"));
  stored["NOTES"] = QStringLiteral("備考だけ変更");
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(storedEntry(*env.db, kToday), stored);

  if (!change.isEmpty()) {
    if (!said.isEmpty()) env.p.presenter.expect(said);
    dlg->setSEQNo(1);
    dlg->Initialize();
    QCOMPARE(env.p.presenter.pending(), 0);
    if (change.startsWith("end "))
      dlg->medEndTime->setText(change.mid(4));
    else if (change == "travel before 50")
      setTravel(dlg->cmbMove_B, "50");
    else if (change == "travel after 10")
      setTravel(dlg->cmbMove_A, "10");
    else if (change == "both 鈴木")
      for (QLineEdit* box : {dlg->txtTanto1, dlg->txtTanto2}) box->setText(QStringLiteral("鈴木"));
    else
      dlg->cmdClear->click();
    env.p.presenter.expect(refusal);
    dlg->cmdUpdate->click();
    QCOMPARE(env.p.presenter.pending(), 0);
    QCOMPARE(storedEntry(*env.db, kToday), stored);
  }
  QCOMPARE(env.p.presenter.unexpected, QStringList());
}

void tst_frmSchedule::fullWidthTimeReadsAsTyped_data() {
  QTest::addColumn<int>("how");  // 0 keys, 1 the input method's commit, 2 a paste
  QTest::newRow("keys") << 0;
  QTest::newRow("input method") << 1;
  QTest::newRow("paste") << 2;
}

// Full-width digits are read as half-width ones, as every typed number is: typed, they go in
// half-width; pasted, the box shows them half-width once it is left; the save takes them.
void tst_frmSchedule::fullWidthTimeReadsAsTyped() {
  QFETCH(int, how);
  Env env;
  auto dlg = env.open(kOwner, kToday, 0);
  const auto put = [how](QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    if (how == 0) {
      for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
      }
    } else if (how == 1) {
      QInputMethodEvent ime;
      ime.setCommitString(text);
      QApplication::sendEvent(box, &ime);
    } else {
      QGuiApplication::clipboard()->setText(text);
      box->paste();
    }
  };
  dlg->medStartTime->setCursorPosition(0);
  put(dlg->medStartTime, QStringLiteral("０９３７"));
  if (how != 2) QCOMPARE(dlg->medStartTime->displayText(), QStringLiteral("09:37"));
  put(dlg->medEndTime, QStringLiteral("１０４０"));
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(dlg->medStartTime, &out);
  QCOMPARE(dlg->medStartTime->displayText(), QStringLiteral("09:30"));
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(env.db->scalar("SELECT DRSTARTTIME || '-' || DRENDTIME FROM T_DR").toString(), QStringLiteral("0930-1040"));
}

// An entry an old import stored on 9999/01/01 (past the range of dates) shows in the editor
// the calendar opens on it, and its delete removes it.
void tst_frmSchedule::entryPastTheRangeOpensAndIsDeleted() {
  Env env;
  put(*env.db, {.drymd = "99990101", .drseq = 1, .start = "0900", .notes = "旧データ"});
  auto dlg = env.open(kOwner, "99990101", 1);
  QCOMPARE(dlg->medStartTime->displayText(), QStringLiteral("09:00"));
  QCOMPARE(dlg->txtNotes->toPlainText(), QStringLiteral("旧データ"));
  env.p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes).expect("スケジュールを削除しました。");
  dlg->cmdDelete->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(entries(*env.db, kOwner, "99990101"), 0);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
}

void tst_frmSchedule::focusSelectsTheTextButAClickPlacesTheCursor() {
  Env env;
  put(*env.db, {.drseq = 1, .start = "0900", .tanto1 = "山田", .notes = "一行目\r\n二行目"});
  auto dlg = env.open(kOwner, kToday, 1);
  QApplication::setActiveWindow(dlg.get());
  QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
  const auto settle = [] {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  };

  // Reached by the keyboard, the text boxes hold their whole text selected, so that typing
  // replaces it.
  dlg->cmdCancel->setFocus(Qt::OtherFocusReason);
  dlg->txtNotes->setFocus(Qt::TabFocusReason);
  settle();
  QCOMPARE(dlg->txtNotes->textCursor().selectedText(), QStringLiteral("一行目\u2029二行目"));
  dlg->txtTanto1->setFocus(Qt::TabFocusReason);
  settle();
  QCOMPARE(dlg->txtTanto1->selectedText(), QStringLiteral("山田"));

  // A click places the cursor: typing adds to the notes instead of replacing them.
  dlg->cmdCancel->setFocus(Qt::OtherFocusReason);
  QTest::mouseClick(dlg->txtNotes->viewport(), Qt::LeftButton, {}, QPoint(dlg->txtNotes->viewport()->width() - 10, 40));
  settle();
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg->txtNotes));
  QVERIFY(!dlg->txtNotes->textCursor().hasSelection());
  QTest::keyClicks(dlg->txtNotes, "x");
  QCOMPARE(dlg->txtNotes->toPlainText(), QStringLiteral("一行目\n二行目x"));

  // The time boxes select their whole text even after a click.
  QTest::mouseClick(dlg->medStartTime, Qt::LeftButton, {}, QPoint(8, dlg->medStartTime->height() / 2));
  settle();
  QCOMPARE(dlg->medStartTime->selectedText(), QStringLiteral("09:00"));
}

void tst_frmSchedule::aClickSelectsTheWholeTimeBox_data() {
  QTest::addColumn<bool>("endBox");   // the end box, with a start of 09:00; else the start box
  QTest::addColumn<bool>("focused");  // the box holds the focus before the click
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");    // the box once the focus has left it
  QTest::addColumn<QString>("message");  // what 更新 says
  const QString saved = QStringLiteral("スケジュールを登録しました。");
  QTest::newRow("start, focused") << false << true << "0900" << "09:00" << saved;
  QTest::newRow("start, from another box") << false << false << "0900" << "09:00" << saved;
  QTest::newRow("start, no such time") << false << true << "2570" << "25:70" << "開始時刻を正しく入力してください。";
  QTest::newRow("end, focused") << true << true << "1130" << "11:30" << saved;
  QTest::newRow("end, no such time") << true << true << "2570" << "25:70" << "終了時刻を正しく入力してください。";
}

// A click into the middle of a time box selects it whole, as the focus by Tab does, so the
// four digits typed are the time and an impossible one stays for the check to refuse.
void tst_frmSchedule::aClickSelectsTheWholeTimeBox() {
  QFETCH(bool, endBox);
  QFETCH(bool, focused);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  QFETCH(QString, message);
  Env env;
  auto dlg = env.open(kOwner, kToday, 0);
  QApplication::setActiveWindow(dlg.get());
  QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
  QLineEdit* box = endBox ? dlg->medEndTime : dlg->medStartTime;
  if (endBox) dlg->medStartTime->setText("09:00");
  (focused ? static_cast<QWidget*>(box) : dlg->txtTanto1)->setFocus(Qt::TabFocusReason);
  QTRY_COMPARE(QApplication::focusWidget(), focused ? static_cast<QWidget*>(box) : dlg->txtTanto1);
  // The focus's own select-all has come and gone before the click.
  if (focused) QTRY_COMPARE(box->selectedText(), box->displayText());
  // Between the two digits of the hour.
  box->setCursorPosition(1);
  const QPoint middle = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
  QTest::mouseClick(box, Qt::LeftButton, {}, middle);
  QTRY_COMPARE(box->selectedText(), box->displayText());
  QTest::keyClicks(box, typed);
  dlg->txtTanto1->setFocus(Qt::TabFocusReason);
  QCOMPARE(box->displayText(), shown);
  env.p.presenter.expect(message);
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(entries(*env.db), message.startsWith(u'ス') ? 1 : 0);
}

// ---- Browsing and loading ---------------------------------------------------------------

void tst_frmSchedule::browsingEntryByEntryAndDayByDay() {
  Env env;
  put(*env.db, {.drymd = "20261213", .drseq = 1, .start = "0800", .notes = "13-1"});
  put(*env.db, {.drseq = 1, .start = "0900", .notes = "14-1"});
  put(*env.db, {.drseq = 2, .start = "1000", .notes = "14-2"});
  put(*env.db, {.drseq = 3, .start = "1100", .notes = "14-3"});
  put(*env.db, {.drymd = "20261215", .drseq = 1, .start = "0900", .notes = "15-1"});
  put(*env.db, {.drymd = "20261215", .drseq = 2, .start = "1300", .notes = "15-2"});
  auto dlg = env.open(kOwner, kToday, 1);
  const auto at = [&]() {
    return QStringLiteral("%1/%2/%3").arg(dlg->DRYMD()).arg(dlg->SEQNo()).arg(dlg->txtNotes->toPlainText());
  };
  QCOMPARE(at(), QStringLiteral("20261214/1/14-1"));

  dlg->cmdFwd->click();
  QCOMPARE(at(), QStringLiteral("20261214/2/14-2"));
  dlg->cmdFwd->click();
  QCOMPARE(at(), QStringLiteral("20261214/3/14-3"));
  dlg->cmdFwd->click();  // the blank entry after the day's last
  QCOMPARE(at(), QStringLiteral("20261214/4/"));
  QCOMPARE(dlg->medStartTime->displayText(), QStringLiteral("__:__"));
  dlg->cmdFwd->click();
  QCOMPARE(at(), QStringLiteral("20261215/1/15-1"));
  QCOMPARE(dlg->lblDate->text(), QStringLiteral("令和 8年 12月 15日(火)"));
  dlg->cmdFwdD->click();  // an empty day: a blank entry numbered 0
  QCOMPARE(at(), QStringLiteral("20261216/0/"));
  dlg->cmdFwd->click();
  QCOMPARE(at(), QStringLiteral("20261217/0/"));
  dlg->cmdRevD->click();
  dlg->cmvRev->click();  // from 0: the previous day's last entry
  QCOMPARE(at(), QStringLiteral("20261215/2/15-2"));
  dlg->cmdRevD->click();
  QCOMPARE(at(), QStringLiteral("20261214/3/14-3"));
  dlg->cmvRev->click();
  dlg->cmvRev->click();
  QCOMPARE(at(), QStringLiteral("20261214/1/14-1"));
  dlg->cmvRev->click();
  QCOMPARE(at(), QStringLiteral("20261213/1/13-1"));
  QCOMPARE(dlg->lblDate->text(), QStringLiteral("令和 8年 12月 13日(日)"));

  // What was typed and not saved is dropped without a question.
  dlg->txtNotes->setPlainText("書きかけ");
  dlg->cmdFwdD->click();
  QCOMPARE(at(), QStringLiteral("20261214/1/14-1"));
  QCOMPARE(env.p.presenter.shown.size(), 0);
}

// An entry reached with ◀ ▶ is saved as one opened on: a field left alone keeps its stored
// value (travel minutes the list lacks), and a field typed equal to the entry shown before is
// written all the same.
void tst_frmSchedule::browsedToEntryKeepsWhatItsBoxesCannotShow_data() {
  QTest::addColumn<int>("openedOn");
  QTest::newRow("from the entry before") << 1;
  QTest::newRow("from the blank entry after") << 3;
}

void tst_frmSchedule::browsedToEntryKeepsWhatItsBoxesCannotShow() {
  QFETCH(int, openedOn);
  Env env;
  put(*env.db, {.drseq = 1, .start = "0900", .notes = "朝"});
  put(*env.db, {.drseq = 2, .start = "1000", .moveB = 35, .notes = "昼"});
  auto dlg = env.open(kOwner, kToday, openedOn);
  env.p.presenter.expect(QStringLiteral("「移動時間（前）」：35"));
  if (openedOn == 1)
    dlg->cmdFwd->click();
  else
    dlg->cmvRev->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(dlg->SEQNo(), 2);
  dlg->txtNotes->setPlainText(QStringLiteral("朝"));
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QSqlQuery q = env.db->exec("SELECT DRMOVETIME_B, NOTES FROM T_DR WHERE TNNO = ? AND DRYMD = ? AND DRSTARTTIME = '1000'",
                             {kOwner, kToday});
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), 35);
  QCOMPARE(q.value(1).toString(), QStringLiteral("朝"));
}

void tst_frmSchedule::browsingKeepsToTheRangeOfDates_data() {
  QTest::addColumn<QString>("drymd");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("after");  // the day shown afterwards
  QTest::newRow("next day from the last") << "99981231" << "cmdFwdD" << "99981231";
  QTest::newRow("next entry from the last") << "99981231" << "cmdFwd" << "99981231";
  QTest::newRow("previous day from the first") << "19000101" << "cmdRevD" << "19000101";
  QTest::newRow("previous entry from the first") << "19000101" << "cmvRev" << "19000101";
  QTest::newRow("previous day from the last") << "99981231" << "cmdRevD" << "99981230";
}

// The moves to another day stop at the ends of the range of dates: the dialog stays on its
// entry, with what was typed.
void tst_frmSchedule::browsingKeepsToTheRangeOfDates() {
  QFETCH(QString, drymd);
  QFETCH(QString, button);
  QFETCH(QString, after);
  Env env;
  put(*env.db, {.drymd = drymd, .drseq = 1, .start = "0900", .notes = "端"});
  // On the blank entry after the day's last, so that the next entry is the next day's.
  auto dlg = env.open(kOwner, drymd, button == "cmvRev" ? 1 : 2);
  dlg->txtTanto1->setText("書きかけ");
  dlg->findChild<QPushButton*>(button)->click();
  QCOMPARE(dlg->DRYMD(), after);
  if (after == drymd) QCOMPARE(dlg->txtTanto1->text(), QStringLiteral("書きかけ"));
  QVERIFY(env.p.presenter.unexpected.isEmpty());
}

void tst_frmSchedule::loadingShowsTheStoredEntry() {
  Env env;
  env.db->execute("UPDATE M_CS SET DEL_FLG = 1 WHERE CSNO = 1");
  put(*env.db, {.drseq = 1, .start = "0930", .end = "1130", .moveB = 0, .csno = 1, .dvno = 3, .akno = 1,
                .tanto1 = "山田", .tanto2 = "佐藤", .contents = "社外研修", .notes = "行\r\n二行目"});
  put(*env.db, {.drymd = "20261220", .drseq = 1, .start = "1000", .moveA = 30, .dvno = 1});
  put(*env.db, {.drymd = "20261221", .drseq = 1, .start = "1000", .dvctno = 2, .dvno = kShodanDone});
  put(*env.db, {.drymd = "20261222", .drseq = 1, .start = "930", .dvctno = 9, .dvno = 99});

  auto dlg = env.open(kOwner, kToday, 1);
  QCOMPARE(dlg->medStartTime->displayText(), QStringLiteral("09:30"));
  QCOMPARE(dlg->medEndTime->displayText(), QStringLiteral("11:30"));
  QCOMPARE(dlg->cmbMove_B->currentText(), QStringLiteral("00"));
  QCOMPARE(dlg->cmbMove_A->currentIndex(), 0);
  QCOMPARE(dlg->lblCustomer->text(), QStringLiteral("株式会社エービーシー"));  // deleted, still named
  QCOMPARE(dlg->CustomerNo(), 1);
  QVERIFY(dlg->chkContents->isChecked());
  QVERIFY(!dlg->txtContents->isHidden());
  QCOMPARE(dlg->txtContents->text(), QStringLiteral("社外研修"));
  QCOMPARE(dlg->cmbCategory->currentText(), QStringLiteral("訪問"));
  QCOMPARE(dlg->cmbBunrui->currentText(), QStringLiteral("商談"));  // the cancelled row's name
  QCOMPARE(dlg->cmbBunrui->currentData().toInt(), kShodanDone);
  QCOMPARE(dlg->lblStatus->text(), QStringLiteral("取消"));
  QVERIFY(dlg->ChkStatus->isChecked());
  QCOMPARE(dlg->txtTanto1->text(), QStringLiteral("山田"));
  QCOMPARE(dlg->txtTanto2->text(), QStringLiteral("佐藤"));
  QCOMPARE(dlg->lblAnken->text(), QStringLiteral("基幹システム更改"));
  QCOMPARE(dlg->AnkenNo(), 1);
  QCOMPARE(dlg->txtNotes->toPlainText(), QStringLiteral("行\n二行目"));

  dlg->cmdFwdD->click();
  dlg->cmdRevD->click();
  dlg->setDRYMD("20261220");
  dlg->setSEQNo(1);
  dlg->Initialize();
  QCOMPARE(dlg->lblStatus->text(), QStringLiteral("予定"));
  QVERIFY(!dlg->ChkStatus->isChecked());
  QCOMPARE(dlg->cmbMove_A->currentText(), QStringLiteral("30"));
  QVERIFY(dlg->txtContents->isHidden());
  QCOMPARE(dlg->lblCustomer->text(), QString());

  // A purpose with no row under its live category (社内 has no row 2) shows the blank purpose,
  // named at opening with the promise that it stays: the check refuses only a category chosen
  // anew without a purpose, and 更新 of another field keeps it.
  env.p.presenter.expect(QStringLiteral("「目的内容」：目的№%1\r\n　→ （空欄）").arg(kShodanDone));
  dlg->cmdFwdD->click();
  QCOMPARE(dlg->cmbCategory->currentText(), QStringLiteral("社内"));
  QCOMPARE(dlg->cmbBunrui->currentIndex(), 0);
  QCOMPARE(dlg->lblStatus->text(), QString());
  setCategory(*dlg, 1, -1);
  env.p.presenter.expect("目的内容を選択してください。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  setCategory(*dlg, 2, -1);  // back to the category it opened with, no purpose chosen
  dlg->txtNotes->setPlainText(QStringLiteral("備考だけ変更"));
  QMap<QString, QString> stored = storedEntry(*env.db, "20261221");
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  stored["NOTES"] = QStringLiteral("備考だけ変更");
  QCOMPARE(storedEntry(*env.db, "20261221"), stored);

  // A category that is gone shows the blank one, named at opening by the row's caption; a save
  // of another field keeps it as stored.
  env.p.presenter.expect(
      QStringLiteral("「目的」：分類カテゴリ№9\r\n　→ （空欄）\r\n「目的内容」：目的№99\r\n　→ （空欄）"));
  dlg->cmdFwdD->click();
  QCOMPARE(dlg->medStartTime->displayText(), QStringLiteral("09:30"));
  QCOMPARE(dlg->cmbCategory->currentIndex(), 0);
  QCOMPARE(dlg->cmbBunrui->count(), 1);
  dlg->txtTanto1->setText(QStringLiteral("田中"));
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QSqlQuery q = env.db->exec("SELECT DVCTNO, DVNO, CSTNNAME1 FROM T_DR WHERE DRYMD = '20261222'");
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), 9);
  QCOMPARE(q.value(1).toInt(), 99);
  QCOMPARE(q.value(2).toString(), QStringLiteral("田中"));
}

void tst_frmSchedule::deletedCategoryAndPurposeAreShownAndKept_data() {
  QTest::addColumn<bool>("categoryDeleted");  // 訪問
  QTest::addColumn<bool>("purposeDeleted");   // 商談, its three rows
  QTest::addColumn<int>("dvno");              // the stored purpose row
  QTest::addColumn<QString>("category");      // what the lists show
  QTest::addColumn<QString>("purpose");
  QTest::newRow("category deleted") << true << false << kShodanDone << "訪問（削除）" << "商談";
  QTest::newRow("purpose deleted") << false << true << kShodanDone << "訪問" << "商談（削除）";
  QTest::newRow("both deleted") << true << true << kShodanDone << "訪問（削除）" << "商談（削除）";
  QTest::newRow("both deleted, a cancelled entry") << true << true << kShodanDone + 1 << "訪問（削除）"
                                                   << "商談（削除）";
}

// An entry whose category or purpose was deleted after it was saved shows them, marked as
// deleted, and a save of other changes keeps them; the lists of other entries do not offer them.
void tst_frmSchedule::deletedCategoryAndPurposeAreShownAndKept() {
  QFETCH(bool, categoryDeleted);
  QFETCH(bool, purposeDeleted);
  QFETCH(int, dvno);
  QFETCH(QString, category);
  QFETCH(QString, purpose);
  Env env;
  put(*env.db, {.drseq = 1, .start = "0900", .dvctno = 1, .dvno = dvno});
  if (categoryDeleted) env.db->execute("UPDATE M_CT SET DEL_FLG = 1 WHERE CTNO = 1");
  if (purposeDeleted) env.db->execute("UPDATE M_DV SET DEL_FLG = 1 WHERE DVNAME = '商談'");
  const int liveCategories = count(*env.db, "SELECT COUNT(*) FROM M_CT WHERE DEL_FLG = 0");

  auto dlg = env.open(kOwner, kToday, 1);
  QCOMPARE(dlg->cmbCategory->currentText(), category);
  QCOMPARE(dlg->cmbBunrui->currentText(), purpose);
  QCOMPARE(dlg->ChkStatus->isChecked(), dvno == kShodanDone + 1);
  QVERIFY(dlg->grab().save(testOutputPath(QStringLiteral("frmSchedule-deleted-%1.png").arg(QTest::currentDataTag()))));

  // Another category chosen and the stored one again: its purpose is offered again.
  PNX_ComboBoxSelect(dlg->cmbCategory, 2);
  QCOMPARE(dlg->cmbBunrui->findText(purpose), -1);
  PNX_ComboBoxSelect(dlg->cmbCategory, 1);
  QCOMPARE(dlg->cmbCategory->currentText(), category);
  QVERIFY(PNX_ComboBoxSelectText(dlg->cmbBunrui, purpose) > 0);

  dlg->txtNotes->setPlainText("追記");
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QSqlQuery q = env.db->exec("SELECT DVCTNO, DVNO, NOTES FROM T_DR WHERE TNNO = ? AND DRYMD = ?", {kOwner, kToday});
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), 1);
  QCOMPARE(q.value(1).toInt(), dvno);
  QCOMPARE(q.value(2).toString(), QStringLiteral("追記"));

  // The next, blank entry offers only what is not deleted.
  QCOMPARE(dlg->SEQNo(), 2);
  QCOMPARE(dlg->cmbCategory->count(), liveCategories + 1);
  PNX_ComboBoxSelect(dlg->cmbCategory, 1);
  QCOMPARE(dlg->cmbBunrui->findText(purpose), -1);
  // And browsing back shows the entry as stored again.
  dlg->cmvRev->click();
  QCOMPARE(dlg->cmbCategory->currentText(), category);
  QCOMPARE(dlg->cmbBunrui->currentText(), purpose);
  dlg->cmdFwdD->click();
  QCOMPARE(dlg->cmbCategory->count(), liveCategories + 1);
}

void tst_frmSchedule::notesTemplateFillsEmptyNotesOnly() {
  Env env;
  env.db->execute("INSERT INTO M_FT (FTNO, FTNAME, FORMAT, DEL_FLG) VALUES (1, '商談', ?, 0)",
                  {QStringLiteral("【商談内容】\r\n【次回予定】")});
  env.db->execute("INSERT INTO M_FT (FTNO, FTNAME, FORMAT, DEL_FLG) VALUES (2, '会議', '議題：', 1)");
  env.db->execute("INSERT INTO T_FTDV (CTNO, DVNO, FTNO) VALUES (1, 2, 1)");
  env.db->execute("INSERT INTO T_FTDV (CTNO, DVNO, FTNO) VALUES (2, 11, 2)");
  put(*env.db, {.drseq = 1, .start = "0900"});

  auto dlg = env.open(kOwner, kToday, 2);
  setCategory(*dlg, 1, kShodanDone);
  QCOMPARE(dlg->txtNotes->toPlainText(), QStringLiteral("【商談内容】\n【次回予定】"));
  // Notes already there are never replaced.
  dlg->txtNotes->setPlainText("メモ");
  setCategory(*dlg, 1, kShodanDone);
  QCOMPARE(dlg->txtNotes->toPlainText(), QStringLiteral("メモ"));
  // A deleted template and a purpose without one leave empty notes empty.
  dlg->txtNotes->clear();
  setCategory(*dlg, 2, kKaigiDone);
  QCOMPARE(dlg->txtNotes->toPlainText(), QString());
  setCategory(*dlg, 1, 8);
  QCOMPARE(dlg->txtNotes->toPlainText(), QString());

  // A stored entry with empty notes keeps them empty when it is shown.
  dlg->cmvRev->click();
  QCOMPARE(dlg->SEQNo(), 1);
  QCOMPARE(dlg->cmbBunrui->currentText(), QStringLiteral("商談"));
  QCOMPARE(dlg->txtNotes->toPlainText(), QString());
}

void tst_frmSchedule::onlyFlagOneIsDeleted_data() {
  QTest::addColumn<QString>("flagged");  // the record whose flag is set
  QTest::addColumn<int>("flag");
  for (const char* flagged : {"category", "purpose", "template"})
    for (int flag : {0, 1, 2, 9})
      QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(flagged)).arg(flag))) << flagged << flag;
}

// A flag another tool wrote (2, 9) on a category, a purpose or a template is a live record, as
// their lists and editors read it: a new entry is offered them and takes the template.
void tst_frmSchedule::onlyFlagOneIsDeleted() {
  QFETCH(QString, flagged);
  QFETCH(int, flag);
  Env env;
  env.db->execute("INSERT INTO M_FT (FTNO, FTNAME, FORMAT, DEL_FLG) VALUES (1, '商談', '【商談内容】', 0)");
  env.db->execute("INSERT INTO T_FTDV (CTNO, DVNO, FTNO) VALUES (1, 2, 1)");
  const QHash<QString, QString> rows{{"category", "UPDATE M_CT SET DEL_FLG = ? WHERE CTNO = 1"},
                                     {"purpose", "UPDATE M_DV SET DEL_FLG = ? WHERE DVNAME = '商談'"},
                                     {"template", "UPDATE M_FT SET DEL_FLG = ? WHERE FTNO = 1"}};
  env.db->execute(rows.value(flagged), {flag});
  const bool live = flag != 1;

  auto dlg = env.open(kOwner, kToday, 1);
  const bool categoryOffered = dlg->cmbCategory->findData(1) > 0;
  QCOMPARE(categoryOffered, live || flagged != "category");
  if (!categoryOffered) return;
  PNX_ComboBoxSelect(dlg->cmbCategory, 1);
  const bool purposeOffered = dlg->cmbBunrui->findData(kShodanDone) > 0;
  QCOMPARE(purposeOffered, live || flagged != "purpose");
  if (!purposeOffered) return;
  PNX_ComboBoxSelect(dlg->cmbBunrui, kShodanDone);
  QCOMPARE(dlg->txtNotes->toPlainText(), live || flagged != "template" ? QStringLiteral("【商談内容】") : QString());
}

// ---- Delete -----------------------------------------------------------------------------

void tst_frmSchedule::deleteAsksAndShowsTheEntryThatMovedUp() {
  Env env;
  put(*env.db, {.drseq = 1, .start = "0900", .notes = "一"});
  put(*env.db, {.drseq = 2, .start = "1000", .notes = "二"});
  put(*env.db, {.drseq = 3, .start = "1100", .notes = "三"});
  auto dlg = env.open(kOwner, kToday, 2);

  env.p.presenter.expect("削除してよろしいですか？", MsgAnswer::No);
  dlg->cmdDelete->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(env.p.presenter.shown.last().style, 292);
  QCOMPARE(entries(*env.db), 3);
  QCOMPARE(locks(*env.db), 0);
  QCOMPARE(env.opener.refreshCount, 0);

  env.p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes).expect("スケジュールを削除しました。");
  dlg->cmdDelete->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(env.p.presenter.shown.last().style, 64);
  QCOMPARE(day(*env.db, kOwner, kToday), QStringList({"1:0900:一", "2:1100:三"}));
  QCOMPARE(env.opener.refreshCount, 1);
  QCOMPARE(locks(*env.db), 0);
  QVERIFY(dlg->isVisible());
  QCOMPARE(dlg->SEQNo(), 2);
  QCOMPARE(dlg->txtNotes->toPlainText(), QStringLiteral("三"));
  QCOMPARE(dlg->maxSeq(), 2);
  QCOMPARE(env.p.logLines().filter(QStringLiteral("【削除】担当者No : 2 年月日 : 20261214")).size(), 1);

  // Deleting the last entry leaves a blank entry with the deleted entry's number.
  env.p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes).expect("スケジュールを削除しました。");
  dlg->cmdDelete->click();
  QCOMPARE(day(*env.db, kOwner, kToday), QStringList({"1:0900:一"}));
  QCOMPARE(dlg->SEQNo(), 2);
  QCOMPARE(dlg->medStartTime->displayText(), QStringLiteral("__:__"));
  QCOMPARE(env.opener.refreshCount, 2);
}

void tst_frmSchedule::deleteOfANewEntryNeedsNothing() {
  Env env;
  put(*env.db, {.drseq = 1, .start = "0900"});
  // A leftover lock of the user's own: any attempt at a lock would ask about it.
  env.db->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (2, 0, 3)");
  for (int seq : {0, 2}) {
    auto dlg = env.open(kOwner, kToday, seq);
    env.p.presenter.expect("削除の必要はありません。");
    dlg->cmdDelete->click();
    QCOMPARE(env.p.presenter.pending(), 0);
    QCOMPARE(env.p.presenter.shown.last().style, 48);
  }
  QCOMPARE(entries(*env.db), 1);
  QCOMPARE(locks(*env.db), 1);
}

void tst_frmSchedule::failedDeleteKeepsTheDayAndTheDialog() {
  Env env;
  put(*env.db, {.drseq = 1, .start = "0900", .notes = "一"});
  put(*env.db, {.drseq = 2, .start = "1000", .notes = "二"});
  auto dlg = env.open(kOwner, kToday, 1);
  env.db->exec("CREATE EXCEPTION E_TEST_FAULT 'injected fault'");
  env.db->exec("CREATE TRIGGER T_DR_TEST_FAULT FOR T_DR BEFORE DELETE AS BEGIN EXCEPTION E_TEST_FAULT; END");
  const QStringList before = fullDay(*env.db, kOwner, kToday);
  env.p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes)
      .expect("予期しないエラーが発生しました。(PNX_DeleteData)");
  dlg->cmdDelete->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(env.p.presenter.shown.last().style, 16);
  QVERIFY(env.p.presenter.shown.last().text.contains("injected fault"));
  QCOMPARE(fullDay(*env.db, kOwner, kToday), before);
  QCOMPARE(locks(*env.db), 0);
  QCOMPARE(env.opener.refreshCount, 0);
  QCOMPARE(dlg->SEQNo(), 1);
  QCOMPARE(dlg->txtNotes->toPlainText(), QStringLiteral("一"));
  QCOMPARE(env.p.logLines().filter(QStringLiteral("【削除】")).size(), 0);
}

// ---- Rights and locks -------------------------------------------------------------------

void tst_frmSchedule::readOnlyForAnotherStaffMembersEntry_data() {
  QTest::addColumn<int>("login");
  QTest::addColumn<int>("owner");
  QTest::addColumn<bool>("openerAllows");
  QTest::addColumn<bool>("editable");
  QTest::newRow("own entry") << kOwner << kOwner << true << true;
  QTest::newRow("another's entry") << kOwner << kOther << true << false;
  QTest::newRow("administrator narrowed by the opener") << kAdmin << kOther << false << false;
  QTest::newRow("administrator") << kAdmin << kOther << true << true;
  QTest::newRow("narrowed by the opener") << kOwner << kOwner << false << false;
}

void tst_frmSchedule::readOnlyForAnotherStaffMembersEntry() {
  QFETCH(int, login);
  QFETCH(int, owner);
  QFETCH(bool, openerAllows);
  QFETCH(bool, editable);
  Env env(login);
  PNX_SetEntryPickers(std::make_shared<FakePickers>());
  put(*env.db, {.tnno = owner, .drseq = 1, .start = "0900", .csno = 1, .notes = "一"});
  put(*env.db, {.tnno = owner, .drseq = 2, .start = "1000", .notes = "二"});
  auto dlg = env.open(owner, kToday, 1, [&](frmSchedule& d) { d.setUpdateFLG(openerAllows); });
  PNX_SetEntryPickers(nullptr);
  QCOMPARE(dlg->UpdateFLG(), editable);
  for (const char* name : {"medStartTime", "medEndTime", "cmbMove_B", "cmbMove_A", "cmdCustomer", "cmdCustomerAdd",
                           "cmdClear", "chkContents", "cmbCategory", "cmbBunrui", "ChkStatus", "txtTanto1",
                           "txtTanto2", "cmdAnken", "cmdAnkenAdd", "cmdAnkenClear", "cmdUpdate", "cmdDelete"})
    QVERIFY2(dlg->findChild<QWidget*>(name)->isEnabled() == editable, name);
  for (const char* name : {"cmdRevD", "cmvRev", "cmdFwd", "cmdFwdD", "cmdCancel", "txtNotes"})
    QVERIFY2(dlg->findChild<QWidget*>(name)->isEnabled(), name);
  QCOMPARE(dlg->txtNotes->isReadOnly(), !editable);
  // Read-only notes come last in the tab order, so that the focus does not start in them.
  if (!editable) QCOMPARE(dlg->cmdCancel->nextInFocusChain(), static_cast<QWidget*>(dlg->txtNotes));

  // Browsing still works, and the state stays.
  dlg->cmdFwd->click();
  QCOMPARE(dlg->txtNotes->toPlainText(), QStringLiteral("二"));
  QCOMPARE(dlg->cmdUpdate->isEnabled(), editable);
  if (!editable) {
    QCOMPARE(dlg->findChild<QWidget*>("cmdCustomer")->isEnabled(), false);
    dlg->cmdUpdate->click();  // disabled: nothing happens
    dlg->cmdDelete->click();
    QCOMPARE(entries(*env.db, owner), 2);
  }
  if (!editable && owner != login) dlg->grab().save(testOutputPath("frmSchedule_readonly.png"));
}

void tst_frmSchedule::saveTakesAndReleasesTheEditLock() {
  Env env;
  // Another user's lock of 102 on another record does not stand in the way.
  env.db->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (3, 3, 102)");
  auto dlg = env.open(kOwner, kToday, 0);
  dlg->medStartTime->setText("09:00");
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(entries(*env.db), 1);
  QCOMPARE(count(*env.db, "SELECT COUNT(*) FROM T_HAITA WHERE EXTNNO = 2"), 0);
  QCOMPARE(locks(*env.db), 1);

  // A lock left behind by the same user: the question first, Yes removes it and saves, and the
  // lock taken for the save is released after it.
  env.db->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (2, 2, 102)");
  dlg->medStartTime->setText("11:00");
  env.p.presenter.expect("ログインユーザ【TARO】で以前に起動し、すでに終了したプログラムの排他が残っています。")
      .expect("強制的に排他解除しますか？", MsgAnswer::Yes)
      .expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(entries(*env.db), 2);
  QCOMPARE(count(*env.db, "SELECT COUNT(*) FROM T_HAITA WHERE EXTNNO = 2"), 0);

  // The same for a delete, whose lock is taken once the user has said yes to it.
  dlg->cmvRev->click();
  env.db->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (2, 0, 4)");
  env.p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes)
      .expect("ログインユーザ【TARO】で以前に起動し、すでに終了したプログラムの排他が残っています。")
      .expect("強制的に排他解除しますか？", MsgAnswer::Yes)
      .expect("スケジュールを削除しました。");
  dlg->cmdDelete->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(entries(*env.db), 1);
  QCOMPARE(count(*env.db, "SELECT COUNT(*) FROM T_HAITA WHERE EXTNNO = 2"), 0);
}

void tst_frmSchedule::lockHeldElsewhere_data() {
  QTest::addColumn<int>("holder");
  QTest::addColumn<QStringList>("messages");
  QTest::newRow("own lock elsewhere, No")
      << kOwner
      << QStringList({"ログインユーザ【TARO】で以前に起動し、すでに終了したプログラムの排他が残っています。", "強制的に排他解除しますか？"});
  QTest::newRow("another user on the record") << kOther << QStringList({"他のユーザが当画面を編集中です。"});
}

void tst_frmSchedule::lockHeldElsewhere() {
  QFETCH(int, holder);
  QFETCH(QStringList, messages);
  Env env;
  env.db->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (?, 2, 102)", {holder});
  put(*env.db, {.drseq = 1, .start = "0900"});
  auto dlg = env.open(kOwner, kToday, 2);
  dlg->medStartTime->setText("10:00");
  for (const QString& m : messages) env.p.presenter.expect(m, MsgAnswer::No);
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(env.p.presenter.shown.first().style, 48);
  QCOMPARE(entries(*env.db), 1);
  QCOMPARE(env.opener.refreshCount, 0);
  QCOMPARE(dlg->medStartTime->displayText(), QStringLiteral("10:00"));

  // A delete is refused the same way and removes nothing; the lock declined stays.
  dlg->cmvRev->click();
  QCOMPARE(dlg->SEQNo(), 1);
  QCOMPARE(locks(*env.db), 1);
  env.p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes);
  for (const QString& m : messages) env.p.presenter.expect(m, MsgAnswer::No);
  dlg->cmdDelete->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(entries(*env.db), 1);
}

// Another workstation removes the editor's lock between its taking and the write: the lock's
// warning, nothing written, the typed values kept, no lock left.
void tst_frmSchedule::lockTakenAwayRefusesTheWrite_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<int>("seq");
  QTest::addColumn<QString>("button");
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow((name + ": new entry").constData()) << mode << 2 << "cmdUpdate";
    QTest::newRow((name + ": update").constData()) << mode << 1 << "cmdUpdate";
    QTest::newRow((name + ": delete").constData()) << mode << 1 << "cmdDelete";
  }
}

void tst_frmSchedule::lockTakenAwayRefusesTheWrite() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(int, seq);
  QFETCH(QString, button);
  Env env(kOwner, mode);
  put(*env.db, {.drseq = 1, .start = "0900", .notes = "stored"});
  auto other = env.p.otherConnection();
  const QString day = "SELECT LIST(DRSEQ || ':' || COALESCE(DRSTARTTIME, '-') || ':' || COALESCE(NOTES, '-'), ',') "
                      "FROM (SELECT * FROM T_DR ORDER BY TNNO, DRYMD, DRSEQ)";
  const QString before = other->scalar(day).toString();
  auto dlg = env.open(kOwner, kToday, seq);
  dlg->medStartTime->setText("13:00");
  LockTakenAway takenAway(*other);
  if (button == "cmdDelete") env.p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes);
  env.p.presenter.expect("の排他が強制解除されたため、保存できません。");
  dlg->findChild<QPushButton*>(button)->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(env.p.presenter.shown.last().style, 48);
  QCOMPARE(other->scalar(day).toString(), before);
  QCOMPARE(locks(*other), 0);
  QCOMPARE(env.opener.refreshCount, 0);
  QCOMPARE(dlg->medStartTime->displayText(), QStringLiteral("13:00"));
  QVERIFY(env.p.presenter.unexpected.isEmpty());
}

void tst_frmSchedule::lockIsFreeWhileAMessageWaits_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("action");
  for (const auto& [name, mode] : TestProgram::modes())
    for (const char* action : {"new entry", "update", "delete", "changed since", "end without start"})
      QTest::newRow((name + ": " + action).constData()) << mode << QString(action);
}

// The entry editor's lock names the user's own staff number, so only the same user logged in
// elsewhere meets it: while any message of a save or delete waits, that login's save goes
// through, and a run killed at the message leaves no lock behind.
void tst_frmSchedule::lockIsFreeWhileAMessageWaits() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, action);
  Env env(kOwner, mode);
  put(*env.db, {.drseq = 1, .start = "0900", .notes = "stored"});
  OtherRun elsewhere(env.p, kOwner);
  LockFreeWhileShown lockFree(env.p, elsewhere, kOwner, DispNo::ScheduleEntry);
  auto dlg = env.open(kOwner, kToday, action == "new entry" || action == "end without start" ? 2 : 1);
  dlg->medStartTime->setText(action == "end without start" ? "" : "13:00");
  if (action == "end without start") {
    dlg->medEndTime->setText("14:00");
    lockFree.expect("終了時刻を入力する場合は開始時刻を入力してください。");
  }
  if (action == "new entry" || action == "update") lockFree.expect("スケジュールを登録しました。");
  if (action == "delete") lockFree.expect("削除してよろしいですか？", MsgAnswer::Yes).expect("スケジュールを削除しました。");
  if (action == "changed since") {
    elsewhere.ctx.db().execute("UPDATE T_DR SET NOTES = '他の人の変更' WHERE TNNO = 2 AND DRYMD = ? AND DRSEQ = 1",
                               {kToday});
    lockFree.expect("このスケジュールは他のユーザによって変更または削除されました。");
  }
  (action == "delete" ? dlg->cmdDelete : dlg->cmdUpdate)->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QVERIFY(env.p.presenter.unexpected.isEmpty());
  QCOMPARE(lockFree.heldAt, QStringList());
  QCOMPARE(locks(*env.db), 0);
}

// The insert fails in the database: the unexpected error ends the run, and the editor's lock
// is gone by the moment the run ends (a real end runs no destructor that would release it).
void tst_frmSchedule::failedSaveEndsTheRunWithoutItsLock() {
  Env env;
  env.p.ctx->ini.logLevel = 4;
  env.db->execute("ALTER TABLE T_DR ADD CONSTRAINT CK_TEST_NO_NOON CHECK (DRSTARTTIME IS DISTINCT FROM '1200')");
  auto other = env.p.otherConnection();
  int locksAtEnd = -1;
  env.p.run.atEnd = [&] { locksAtEnd = locks(*other); };
  auto dlg = env.open(kOwner, kToday, 0);
  dlg->medStartTime->setText("12:00");
  env.p.presenter.expect("予期しないエラーが発生しました。(frmSchedule_UpdateData)");
  dlg->cmdUpdate->click();
  QVERIFY(env.p.run.endedAbruptly);
  QCOMPARE(locksAtEnd, 0);
  QCOMPARE(entries(*other), 0);
}

void tst_frmSchedule::openedFromThePlanClosesAfterSaveAndDelete() {
  Env env;
  put(*env.db, {.drseq = 1, .start = "0900"});
  auto dlg = env.open(kOwner, kToday, 2, [](frmSchedule& d) { d.setOpenedFromPlan(true); });
  for (QPushButton* b : {dlg->cmdRevD, dlg->cmvRev, dlg->cmdFwd, dlg->cmdFwdD}) QVERIFY(!b->isEnabled());
  QVERIFY(dlg->cmdUpdate->isEnabled());
  dlg->medStartTime->setText("13:00");
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QVERIFY(!dlg->isVisible());
  QCOMPARE(dlg->result(), int(QDialog::Accepted));
  QCOMPARE(env.opener.refreshCount, 1);
  QCOMPARE(entries(*env.db), 2);

  auto del = env.open(kOwner, kToday, 1, [](frmSchedule& d) { d.setOpenedFromPlan(true); });
  env.p.presenter.expect("削除してよろしいですか？", MsgAnswer::Yes).expect("スケジュールを削除しました。");
  del->cmdDelete->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  QVERIFY(!del->isVisible());
  QCOMPARE(env.opener.refreshCount, 2);
  QCOMPARE(day(*env.db, kOwner, kToday), QStringList({"1:1300:"}));
}

// ---- Customer and deal ------------------------------------------------------------------

void tst_frmSchedule::customerAndDealPickersHandBack() {
  Env env;
  {
    auto dlg = env.open(kOwner, kToday, 0);
    for (QPushButton* b : {dlg->cmdCustomer, dlg->cmdCustomerAdd, dlg->cmdAnken, dlg->cmdAnkenAdd})
      QVERIFY(!b->isEnabled());
    QVERIFY(dlg->cmdClear->isEnabled());
  }
  auto pickers = std::make_shared<FakePickers>();
  PNX_SetEntryPickers(pickers);
  auto dlg = env.open(kOwner, kToday, 0);
  QVERIFY(dlg->cmdCustomer->isEnabled());

  pickers->customer = EntryPick{2, "長い名前の取引先株式会社"};
  dlg->cmdCustomer->click();
  QCOMPARE(dlg->CustomerNo(), 2);
  QCOMPARE(dlg->lblCustomer->text(), QStringLiteral("長い名前の取引先株式会社"));
  QCOMPARE(pickers->requests.last().tantoNo, kOwner);
  QCOMPARE(pickers->requests.last().bumonNo, 1);
  QCOMPARE(pickers->requests.last().drymd, kToday);

  // Closed without a choice, or an editor that saved nothing: the customer stays.
  pickers->customer.reset();
  dlg->cmdCustomer->click();
  dlg->cmdCustomerAdd->click();
  QCOMPARE(dlg->CustomerNo(), 2);
  QVERIFY(!dlg->CSUpdate());
  QCOMPARE(pickers->requests.last().customerNo, 2);
  QCOMPARE(pickers->requests.last().customerName, QStringLiteral("長い名前の取引先株式会社"));

  pickers->savedCustomer = EntryPick{7, "新規顧客株式会社"};
  dlg->cmdCustomerAdd->click();
  QVERIFY(dlg->CSUpdate());
  QCOMPARE(dlg->CustomerNo(), 7);
  QCOMPARE(dlg->lblCustomer->text(), QStringLiteral("新規顧客株式会社"));

  pickers->deal = EntryPick{2, "保守契約の更新"};
  dlg->cmdAnken->click();
  QCOMPARE(dlg->AnkenNo(), 2);
  QCOMPARE(dlg->lblAnken->text(), QStringLiteral("保守契約の更新"));
  pickers->savedDeal = EntryPick{9, "増設案件"};
  dlg->cmdAnkenAdd->click();
  QVERIFY(dlg->AKUpdate());
  QCOMPARE(dlg->AnkenNo(), 9);
  QCOMPARE(pickers->requests.last().ankenNo, 2);
  QCOMPARE(dlg->lblAnken->text(), QStringLiteral("増設案件"));

  dlg->cmdAnkenClear->click();
  dlg->cmdClear->click();
  QCOMPARE(dlg->AnkenNo(), 0);
  QCOMPARE(dlg->CustomerNo(), 0);
  QCOMPARE(dlg->lblAnken->text(), QString());
  QCOMPARE(dlg->lblCustomer->text(), QString());
  PNX_SetEntryPickers(nullptr);
}

void tst_frmSchedule::openedByNameWithAPickedCustomer() {
  // The customer picker of a calendar opens the editor by name, sets the keys and the chosen
  // customer and neither the department nor the right.
  Env env;
  registerScheduleScreens();
  std::unique_ptr<QWidget> form(PNX_CreateForm(*env.p.ctx, "frmSchedule"));
  auto* dlg = qobject_cast<QDialog*>(form.get());
  QVERIFY(dlg);
  dlg->setProperty("ParentForm", QVariant::fromValue<QObject*>(&env.opener));
  dlg->setProperty("TantoNo", kOwner);
  dlg->setProperty("DRYMD", QStringLiteral("20261215"));
  dlg->setProperty("SEQNo", 0);
  dlg->setProperty("StartDate", QDate(2026, 12, 15));
  dlg->setProperty("CustomerNo", 1);
  QVERIFY(QMetaObject::invokeMethod(dlg, "Initialize"));
  env.p.dialogs.expectDialog([&](QDialog& d) {
    auto* ed = static_cast<frmSchedule*>(&d);
    QVERIFY(ed->UpdateFLG());
    QCOMPARE(ed->lblCustomer->text(), QStringLiteral("株式会社エービーシー"));
    ed->medStartTime->setText("15:00");
    env.p.presenter.expect("スケジュールを登録しました。");
    ed->cmdUpdate->click();
    ed->cmdCancel->click();
  });
  QCOMPARE(env.p.ctx->dialogs.exec(*dlg), int(QDialog::Rejected));
  QCOMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(env.db->scalar("SELECT CSNO FROM T_DR WHERE DRYMD = '20261215'").toInt(), 1);
  QCOMPARE(env.opener.refreshCount, 1);
}

void tst_frmSchedule::lengthLimitsNeverSplitACharacter_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("after");
  // Outside the basic plane (two UTF-16 units), and no character code page 932 writes: refused
  // whole where it is typed, with a warning naming it.
  const QString face = QStringLiteral("😀");
  const QString kanji = QStringLiteral("髙");  // one of code page 932's own
  QTest::newRow("contents: the 20th character") << "txtContents" << QString(19, u'a') << kanji << QString(19, u'a') + kanji;
  QTest::newRow("contents: a 21st character") << "txtContents" << QString(20, u'a') << kanji << QString(20, u'a');
  QTest::newRow("contents: kanji") << "txtContents" << QString(19, u'字') << QStringLiteral("字") << QString(20, u'字');
  QTest::newRow("contents: a face refused") << "txtContents" << QString(19, u'a') << face << QString(19, u'a');
  QTest::newRow("interviewee: the 50th character") << "txtTanto1" << QString(49, u'b') << kanji << QString(49, u'b') + kanji;
  QTest::newRow("interviewee: a 51st character") << "txtTanto1" << QString(50, u'b') << kanji << QString(50, u'b');
  QTest::newRow("interviewee: a face refused") << "txtTanto1" << QString(49, u'b') << face << QString(49, u'b');
  QTest::newRow("notes: the 500th character") << "txtNotes" << QString(499, u'c') << kanji << QString(499, u'c') + kanji;
  QTest::newRow("notes: a 501st character") << "txtNotes" << QString(500, u'c') << kanji << QString(500, u'c');
  QTest::newRow("notes: a face refused") << "txtNotes" << QString(499, u'c') << face << QString(499, u'c');
  QTest::newRow("notes: a line break counts two")
      << "txtNotes" << QString(249, u'c') + u'\n' + QString(249, u'c') << kanji << QString(249, u'c') + u'\n' + QString(249, u'c');
}

// The boxes count characters as the columns do, never UTF-16 units: a character outside the
// basic plane is taken whole or refused whole, and what is stored is what the box shows.
void tst_frmSchedule::lengthLimitsNeverSplitACharacter() {
  QFETCH(QString, box);
  QFETCH(QString, before);
  QFETCH(QString, typed);
  QFETCH(QString, after);
  Env env;
  auto dlg = env.open(kOwner, kToday, 0);
  dlg->chkContents->setChecked(true);
  QWidget* w = dlg->findChild<QWidget*>(box);
  QVERIFY(w);
  const auto text = [&] {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return qobject_cast<QPlainTextEdit*>(w)->toPlainText();
  };
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(before);
    e->end(false);
  } else {
    auto* t = qobject_cast<QPlainTextEdit*>(w);
    t->setPlainText(before);
    t->moveCursor(QTextCursor::End);
  }
  w->setFocus();
  // Typed as a Japanese input method commits it.
  QInputMethodEvent commit;
  commit.setCommitString(typed);
  if (typed == QStringLiteral("😀")) env.p.presenter.expect(QStringLiteral("Shift_JISで書けない文字「😀」は使用できません。"));
  QApplication::sendEvent(w, &commit);
  QTRY_COMPARE(env.p.presenter.pending(), 0);
  QCOMPARE(text(), after);

  if (box != "txtContents") {
    dlg->chkContents->setChecked(true);
    dlg->txtContents->setText(QStringLiteral("内容"));
  }
  env.p.presenter.expect("スケジュールを登録しました。");
  dlg->cmdUpdate->click();
  QCOMPARE(env.p.presenter.pending(), 0);
  const char* column = box == "txtContents" ? "CONTENTS" : box == "txtTanto1" ? "CSTNNAME1" : "NOTES";
  QString stored = env.db->scalar(QStringLiteral("SELECT %1 FROM T_DR WHERE TNNO = 2").arg(column)).toString();
  QCOMPARE(stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n")), after);
}

void tst_frmSchedule::escapeClosesOnlyAnUntouchedEntry_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<bool>("closes");
  QTest::newRow("nothing changed") << "" << true;
  QTest::newRow("contents typed") << "contents" << false;
  QTest::newRow("notes typed") << "notes" << false;
  QTest::newRow("start time typed") << "time" << false;
  QTest::newRow("category chosen") << "category" << false;
  QTest::newRow("cancel box ticked") << "cancel" << false;
  QTest::newRow("saved, then nothing changed") << "saved" << true;
  QTest::newRow("browsed to the next entry") << "browsed" << true;
}

// Japanese users press Esc to leave a conversion: with anything typed or chosen since the
// entry was loaded, Esc does nothing; on an untouched entry it closes as キャンセル does.
void tst_frmSchedule::escapeClosesOnlyAnUntouchedEntry() {
  QFETCH(QString, change);
  QFETCH(bool, closes);
  Env env;
  put(*env.db, {.drseq = 1, .start = "0900", .notes = "朝"});
  auto dlg = env.open(kOwner, kToday, 1);
  QWidget* focus = dlg->txtNotes;
  if (change == "contents") {
    dlg->chkContents->click();
    focus = dlg->txtContents;
    commit(dlg->txtContents, "見積");
  } else if (change == "notes") {
    commit(dlg->txtNotes, "追記");
  } else if (change == "time") {
    focus = dlg->medStartTime;
    dlg->medStartTime->setFocus();
    QTest::keyClicks(dlg->medStartTime, "1000");
  } else if (change == "category") {
    focus = dlg->cmbCategory;
    dlg->cmbCategory->setFocus();
    QTest::keyClick(dlg->cmbCategory, Qt::Key_Down);
  } else if (change == "cancel") {
    dlg->ChkStatus->click();
  } else if (change == "saved") {
    commit(dlg->txtNotes, "追記");
    env.p.presenter.expect("スケジュールを登録しました。");
    dlg->cmdUpdate->click();
  } else if (change == "browsed") {
    commit(dlg->txtNotes, "追記");
    dlg->cmdFwd->click();
  }
  QTest::keyClick(focus, Qt::Key_Escape);
  QCOMPARE(dlg->isVisible(), !closes);
  QCOMPARE(env.p.presenter.pending(), 0);
}

// ---- Look -------------------------------------------------------------------------------

void tst_frmSchedule::screenshot() {
  Env env;
  put(*env.db, {.drseq = 1, .start = "0930", .end = "1130", .moveB = 30, .moveA = 20, .csno = 1, .akno = 1,
                .tanto1 = "山田 部長", .tanto2 = "佐藤 課長",
                .notes = "基幹システム更改の提案内容を説明。\r\n来月中に見積書を提示する。\r\n・導入時期は来年4月を希望"});
  PNX_SetEntryPickers(std::make_shared<FakePickers>());
  auto dlg = env.open(kOwner, kToday, 1);
  PNX_SetEntryPickers(nullptr);
  QCOMPARE(dlg->lblStatus->text(), QStringLiteral("実績"));
  QVERIFY(dlg->grab().save(testOutputPath("frmSchedule.png")));
  dlg->chkContents->setChecked(true);
  dlg->txtContents->setText("社外研修");
  QVERIFY(dlg->grab().save(testOutputPath("frmSchedule_contents.png")));
}

QTEST_MAIN(tst_frmSchedule)
#include "tst_frmSchedule.moc"
