#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../customers_deals/CustomerFixture.h"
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
};

void tst_EstimateRoad::sheetFromTheDealEditor_data() {
  QTest::addColumn<bool>("otherHoldsTheDeal");
  QTest::newRow("deal saved first") << false;
  QTest::newRow("deal held by another") << true;
}

void tst_EstimateRoad::sheetFromTheDealEditor() {
  QFETCH(bool, otherHoldsTheDeal);
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kTaro);
  settings(p, 1);
  PNX_LoadColors(*p.ctx);
  p.ctx->ini.reportESRow = 20;
  p.ctx->ini.reportESTax = QStringLiteral("0.10");
  QVERIFY(PNX_GetServerData(*p.ctx));
  p.ctx->serverData.set(QStringLiteral("SHEET^XLTSHEET"), qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt");
  registerEstimatesScreens();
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
    // The sheet's totals and key in the active row.
    QTRY_COMPARE_WITH_TIMEOUT(e.spdList->text(3, row), QStringLiteral("650000"), 10000);
    QCOMPARE(e.spdList->text(4, row), QStringLiteral("200000"));
    QCOMPARE(e.spdList->text(9, row), otherHoldsTheDeal ? QStringLiteral("-1") : QStringLiteral("1"));
    d.reject();
  });
  p.dialogs.expectDialog([&](QDialog& d) {
    auto& s = static_cast<frmReport_ES&>(d);
    QCOMPARE(s.txtCustomer->text(), QStringLiteral("株式会社エービーシー"));
    const auto type = [&](int col, int row, const QString& text) {
      s.spdList->setText(col, row, text);
      emit s.spdList->editModeChanged(col, row, false, true);
    };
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
}

QTEST_MAIN(tst_EstimateRoad)
#include "tst_EstimateRoad.moc"
