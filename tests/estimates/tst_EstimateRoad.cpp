#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "../customers_deals/CustomerFixture.h"
#include "StoredRows.h"
#include "core/Colors.h"
#include "core/Settings.h"
#include "customers_deals/frmAKEdit.h"
#include "estimates/EstimateSeams.h"
#include "estimates/EstimatesScreens.h"
#include "estimates/frmReport_ES.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/MessagePresenter.h"
#include "schedule/EntryPickers.h"

using namespace csfix;

// The road from the deal editor's 見積書 to the estimate sheet and back, with the real editor,
// its save and its lock: the sheet's totals reach the active row, and a new estimate saved as
// a workbook is stored with its deal first, or not at all when another user holds the deal.
class tst_EstimateRoad : public QObject {
  Q_OBJECT
 private slots:
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  void cleanup() { PNX_SetEstimateSheetOpener({}); }
  void sheetFromTheDealEditor_data();
  void sheetFromTheDealEditor();
  void sheetWhoseRowIsGoneIssuesNothing_data() { TestProgram::addModeRows(); }
  void sheetWhoseRowIsGoneIssuesNothing();
};

namespace {

// A run with the estimate screens registered and the settings the sheet reads.
void prepare(TestProgram& p) {
  addRows(p.connect());
  p.loginAs(kTaro);
  settings(p, 1);
  PNX_LoadColors(*p.ctx);
  p.ctx->ini.reportESRow = 20;
  p.ctx->ini.reportESTax = QStringLiteral("0.10");
  QVERIFY(PNX_GetServerData(*p.ctx));
  p.ctx->serverData.set(QStringLiteral("SHEET^XLTSHEET"), qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt");
  registerEstimatesScreens();
}

// The user's typing into a line cell of the sheet.
void typeLine(frmReport_ES& s, int col, int row, const QString& text) {
  s.spdList->setText(col, row, text);
  emit s.spdList->editModeChanged(col, row, false, true);
}

QStringList rows(Db& db, const QString& sql, const QVariantList& params = {}) { return storedRows(db, sql, params); }

}  // namespace

void tst_EstimateRoad::sheetFromTheDealEditor_data() {
  QTest::addColumn<bool>("otherHoldsTheDeal");
  QTest::newRow("deal saved first") << false;
  QTest::newRow("deal held by another") << true;
}

void tst_EstimateRoad::sheetFromTheDealEditor() {
  QFETCH(bool, otherHoldsTheDeal);
  TestProgram p;
  prepare(p);
  Db& db = p.ctx->db();
  if (otherHoldsTheDeal)
    p.otherConnection()->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (?, 0, 4)", {kHanako});
  const QString path = p.path("見積.xlsx");

  // The editor first, then the sheet it opens above itself: two lines, save as workbook, 閉じる.
  p.dialogs.expectDialog([&](QDialog& d) {
    auto& e = static_cast<frmAKEdit&>(d);
    e.mnuAKEditAdd->trigger();
    const int row = e.spdList->activeRow();
    QCOMPARE(row, 1);
    e.mnuAKEditES->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(p.dialogs.pending(), 0, 10000);
    // The sheet's totals (grouped, as the list shows every amount) and key in the active row.
    QTRY_COMPARE_WITH_TIMEOUT(e.spdList->text(3, row), QStringLiteral("650,000"), 10000);
    QCOMPARE(e.spdList->text(4, row), QStringLiteral("200,000"));
    QCOMPARE(e.spdList->text(9, row), otherHoldsTheDeal ? QString() : QStringLiteral("1"));
    d.reject();
  });
  p.dialogs.expectDialog([&](QDialog& d) {
    auto& s = static_cast<frmReport_ES&>(d);
    QCOMPARE(s.txtCustomer->text(), QStringLiteral("株式会社エービーシー"));
    const auto type = [&](int col, int row, const QString& text) { typeLine(s, col, row, text); };
    s.spdList->setText(1, 1, QStringLiteral("複合機"));
    type(2, 1, "2");
    type(4, 1, "300000");
    type(7, 1, "200000");
    type(2, 2, "1");
    type(4, 2, "50000");
    p.presenter.expect("新規作成の場合、案件、見積書情報を登録しなくてはなりません。", MsgAnswer::Yes);
    if (otherHoldsTheDeal) {
      p.presenter.expect("他のユーザが当画面を編集中です。");
      p.presenter.expect("見積書は作成しません。");
    } else {
      p.presenter.expect("案件情報を更新しました。");
      p.dialogs.answerFile(path);
      p.presenter.expect("見積書を【", MsgAnswer::Yes);
      p.presenter.expect("に作成しました。");
    }
    s.cmdFolder->click();
    QCOMPARE(p.presenter.pending(), 0);
    s.cmdCancel->click();
  });
  EntryPickRequest req;
  req.ankenNo = 1;
  PNX_EditDeal(*p.ctx, nullptr, req);
  QCOMPARE(p.dialogs.pending(), 0);
  QCOMPARE(QFile::exists(path), !otherHoldsTheDeal);
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM T_AKESBR WHERE AKNO = 1").toInt(), otherHoldsTheDeal ? 0 : 5);
  // The registration stored the row with the sheet's totals; the editor's ｷｬﾝｾﾙ keeps them.
  QCOMPARE(rows(db, "SELECT AKESNO, CAST(URIAGE AS VARCHAR(30)), CAST(ARARI AS VARCHAR(30)) FROM T_AKES WHERE AKNO = 1"),
           otherHoldsTheDeal ? QStringList() : QStringList{"1,650000.0000,200000.0000"});
}

// A registration refused because another user saved the deal's list meanwhile reads the list
// again without the sheet's new row. The sheet, still open, can then neither register nor
// issue a workbook: it says so and writes nothing, and no other row takes its estimate.
void tst_EstimateRoad::sheetWhoseRowIsGoneIssuesNothing() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  prepare(p);
  Db& db = p.ctx->db();
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO, AKESNO) "
             "VALUES (1, 1, '20261201', 1000, 250, ?, 1)",
             {kTaro});
  db.execute("INSERT INTO T_AKES_D (AKESNO, AKNO, CSNO, CSNAME, TAX, LEASE) VALUES (1, 1, 1, '株式会社エービーシー', 1, 0)");
  db.execute("INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, SD_PRICE, COST) "
             "VALUES (1, 1, 1, 1, 'サーバ機', 1, '台', 1000, 1000, 1200, 750)");
  OtherUser hanako(p, kHanako);
  const QString path = p.path("見積.xlsx");

  p.dialogs.expectDialog([&](QDialog& d) {
    auto& e = static_cast<frmAKEdit&>(d);
    e.mnuAKEditAdd->trigger();
    e.spdList->setActiveCell(2, 2);
    e.mnuAKEditES->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(p.dialogs.pending(), 0, 10000);
    // Read again: the other user's list, whose row keeps its own estimate.
    QCOMPARE(e.spdList->maxRows(), 1);
    QCOMPARE(e.spdList->text(3, 1), QStringLiteral("1,200"));
    QCOMPARE(e.spdList->text(9, 1), QStringLiteral("1"));
    e.spdList->setActiveCell(2, 1);
    QCOMPARE(e.activeEstimateNo(), std::optional<int>(1));
    p.presenter.expect("案件情報を更新しました。");
    e.cmdUpdate->click();
  });
  p.dialogs.expectDialog([&](QDialog& d) {
    auto& s = static_cast<frmReport_ES&>(d);
    s.spdList->setText(1, 1, QStringLiteral("複合機"));
    typeLine(s, 2, 1, "1");
    typeLine(s, 4, 1, "100");
    {
      // Another user's editor saves the deal's list meanwhile.
      frmAKEdit other(hanako.ctx);
      other.setAKNO(1);
      other.Initialize();
      other.show();
      other.spdList->setText(3, 1, QStringLiteral("1200"));
      hanako.presenter.expect("案件情報を更新しました。");
      other.cmdUpdate->click();
      QCOMPARE(hanako.presenter.pending(), 0);
    }
    p.presenter.expect("新規作成の場合、案件、見積書情報を登録しなくてはなりません。", MsgAnswer::Yes);
    p.presenter.expect("他のユーザ、Excelからの取込またはCSVの取込で更新されました");
    p.presenter.expect("見積書は作成しません。");
    s.cmdFolder->click();
    QCOMPARE(p.presenter.pending(), 0);
    p.presenter.expect("この見積書の行は、見積一覧の読み込み直しで一覧からなくなりました。");
    s.cmdFolder->click();
    QCOMPARE(p.presenter.pending(), 0);
    s.cmdCancel->click();
  });
  EntryPickRequest req;
  req.ankenNo = 1;
  PNX_EditDeal(*p.ctx, nullptr, req);
  QCOMPARE(p.dialogs.pending(), 0);
  QVERIFY(p.presenter.unexpected.isEmpty());
  QVERIFY(!QFile::exists(path));
  QCOMPARE(rows(db, "SELECT AKESSEQ, AKESNO, CAST(URIAGE AS VARCHAR(30)) FROM T_AKES WHERE AKNO = 1"),
           QStringList{"1,1,1200.0000"});
  QCOMPARE(rows(db, "SELECT AKESNO, AKBRSEQ, NAME FROM T_AKESBR ORDER BY AKESNO, AKBRSEQ"), QStringList{"1,1,サーバ機"});
}

QTEST_MAIN(tst_EstimateRoad)
#include "tst_EstimateRoad.moc"
