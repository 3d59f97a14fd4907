#include <sys/stat.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>
#include <QApplication>

#include "GridTyping.h"
#include "TestProgram.h"
#include "core/Colors.h"
#include "core/Exclusive.h"
#include "core/Settings.h"
#include "db/Schema.h"
#include "estimates/EstimateCache.h"
#include "estimates/EstimateFigures.h"
#include "estimates/EstimateSeams.h"
#include "estimates/EstimateStore.h"
#include "estimates/ReportESPrint.h"
#include "estimates/frmReport_ES.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/report/ReportBook.h"
#include "platform/run/MessagePresenter.h"
#include "platform/xl/Workbook.h"
#include "platform/xl/Xlsx.h"
#include "shell/DateBox.h"
#include "shell/XlsReport.h"

namespace {

constexpr int kCustomer = 70002;  // numbers beyond 16 bits
constexpr int kDeal = 70001;
constexpr int kOther = 2;         // another staff member, for the other connection's lock

// The deal editor as the sheet sees it: its cache, its active row's estimate number, and a
// save without closing that takes the deal lock and stores the cached estimate as the deal
// save does.
class DealEditorStandIn : public DealEstimateHost {
 public:
  explicit DealEditorStandIn(RunContext& ctx) : m_ctx(ctx) {}
  QWidget* hostWidget() override { return &widget; }
  int dealNo() const override { return akno; }
  QString dealName() const override { return QStringLiteral("複合機更新"); }
  int customerNo() const override { return kCustomer; }
  QString customerName() const override { return QStringLiteral("A/B商事"); }
  int rowCount() const override { return 1; }
  int activeRow() const override { return 1; }
  QString cellText(int, int) const override { return {}; }
  std::optional<int> activeEstimateNo() const override { return active; }
  void setActiveEstimateNo(int akesno) override { active = akesno; }
  void writeActiveTotals(qint64, qint64, qint64) override {}
  EstimateCache& estimateCache() override { return cache; }
  DealSaveOutcome saveWithoutClosing() override {
    ++saves;
    if (!PNX_Exclusive(m_ctx, 0, 4)) return DealSaveOutcome::Refused;
    if (akno == 0) akno = kDeal;
    Transaction t(m_ctx.db());
    active = mdlReport_ES_GetData(m_ctx.db(), cache, akno, active.value_or(0));
    t.commit();
    PNX_ExclusiveCancel(m_ctx, 4);
    return DealSaveOutcome::Saved;
  }
  void excelInit(const QList<ReturnedEstimateRow>&) override {}

  QWidget widget;
  EstimateCache cache;
  int akno = kDeal;
  std::optional<int> active;
  int saves = 0;

 private:
  RunContext& m_ctx;
};

// A sheet on a fresh database: a customer with earlier estimates (contacts, delivery places
// and dates, units), the INI's estimate section, and the stand-in deal editor.
struct Env {
  TestProgram p;
  DealEditorStandIn host{*p.ctx};

  explicit Env(const QByteArray& reportES = "ROW=20\r\nTAX=0.05\r\nDELIPLACE=貴社指定場所\r\nDELIDATE=\r\n"
                                            "PAYMENT=月末締め翌月末払い\r\n") {
    Db& db = p.connect();
    QFile ini(p.ctx->iniFilePath);
    if (!ini.open(QIODevice::WriteOnly)) qFatal("ini");
    ini.write("[REPORT_ES]\r\n" + reportES);
    ini.close();
    mdlCommon_GetIniData(*p.ctx);
    if (!PNX_GetServerData(*p.ctx)) qFatal("settings");
    p.ctx->serverData.set(QStringLiteral("SHEET^XLTSHEET"), qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt");
    p.loginAs(1);
    PNX_LoadColors(*p.ctx);
    db.execute("INSERT INTO M_CS (CSNO, CSTKCD, CSTKCDSUB, CSNAME, DEL_FLG) VALUES (?, 1, 1, ?, 0)",
               {kCustomer, QStringLiteral("A/B商事「本店」 Holdings International Co., Ltd.")});
    const auto doc = [&](int akesno, const QString& contact, const QString& place, const QString& date) {
      db.execute("INSERT INTO T_AKES_D (AKESNO, AKNO, CSNO, CSTNNAME, DELI_PLACE, DELI_DATE, TAX, LEASE) "
                 "VALUES (?, 9, ?, ?, ?, ?, 1, 1)",
                 {akesno, kCustomer, contact, place, date});
    };
    doc(101, "佐藤", "本社", "受注後1ヶ月");
    doc(102, "佐藤", "本社", "受注後1ヶ月");
    doc(103, "鈴木", "貴社指定場所", "受注後2週間");
    doc(104, "", "", "");
    int seq = 0;
    const auto units = [&](const QString& unit, int count) {
      for (int i = 0; i < count; ++i)
        db.execute("INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, SD_PRICE, COST) "
                   "VALUES (101, 9, ?, ?, '', 1, ?, 0, 0, 0, 0)",
                   {++seq, kCustomer, unit});
    };
    units("式", 3);
    units("個", 5);
    units("台", 2);
  }
  std::unique_ptr<frmReport_ES> open(int akesno = 0) {
    auto s = std::make_unique<frmReport_ES>(*p.ctx, host, &host.widget);
    s->letAKESNO = akesno;
    s->CSNO = kCustomer;
    s->AKNO = host.akno;
    s->setCSNAME(QStringLiteral("A/B商事"));
    s->setAKNAME(QStringLiteral("複合機/更新 2026年度 本社3階フロア全体入替"));
    s->Initialize();
    return s;
  }
};

QStringList items(const QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

// Types into a cell as the user does: the value, then the end of the edit.
void type(frmReport_ES& s, int col, int row, const QString& text) {
  s.spdList->setText(col, row, text);
  emit s.spdList->editModeChanged(col, row, false, true);
}

EstimateLine cached(const QString& name, const QString& q, const QString& price, const QString& style = "0~0~0") {
  EstimateLine l;
  l.name = name;
  l.amount = q;
  l.unit = QStringLiteral("式");
  l.unitPrice = price;
  l.money = "0";
  l.sdPrice = "0";
  l.cost = "0";
  l.fields = style;
  return l;
}

// Every file and folder under `dir` with its size, the log folder left out (the warnings are
// logged there).
QStringList listing(const QString& dir, const QString& logFolder) {
  QStringList out;
  for (const QFileInfo& e : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (QDir(e.filePath()) == QDir(logFolder)) continue;
    out << e.fileName() + u' ' + QString::number(e.isDir() ? 0 : e.size());
    if (e.isDir() && !e.isSymLink())
      for (const QString& inner : listing(e.filePath(), logFolder)) out << e.fileName() + u'/' + inner;
  }
  return out;
}

ino_t inodeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QString lineNames(const frmReport_ES& s) {
  QStringList n;
  for (int r = 1; r <= s.lineCount(); ++r) n << s.spdList->text(1, r);
  return n.join(u'|');
}

}  // namespace

class tst_frmReport_ES : public QObject {
  Q_OBJECT
 private slots:
  void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }
  void newSheet();
  void historyCombosCompleteAndDropDown_data();
  void historyCombosCompleteAndDropDown();
  void figuresFollowTheTyping();
  void typedFiguresTheSheetHolds_data();
  void typedFiguresTheSheetHolds();
  void refusedCellKeepsTheFocus_data();
  void refusedCellKeepsTheFocus();
  void leaseRatesAreReadOrRefused();
  void taxAndLease_data();
  void taxAndLease();
  void commands();
  void rowMenuActsOnTheLineClicked_data();
  void rowMenuActsOnTheLineClicked();
  void storedEstimateOpensAndIsWrittenBack();
  void leaseRateLongerThanItsBoxIsKept_data();
  void leaseRateLongerThanItsBoxIsKept();
  void lineCellsLeftAloneKeepTheirStoredText();
  void sheetLeftAsOpenedLeavesTheDocumentAsRead();
  void openingNamesWhatTheBoxesCannotShow();
  void amountOnlyReckonedIsNoChange();
  void missingRowCountsTwenty();
  void printShowsThePreview();
  void storedQuantityAsShown_data();
  void storedQuantityAsShown();
  void saveAsWorkbook_data();
  void saveAsWorkbook();
  void folderKeptOnlyOnceWritten_data();
  void folderKeptOnlyOnceWritten();
  void bookNamesTheProgramsOwnFiles_data();
  void bookNamesTheProgramsOwnFiles();
  void longTextsKeepTheColumns();
};

void tst_frmReport_ES::newSheet() {
  Env e;
  auto s = e.open();
  QCOMPARE(s->lineCount(), 5);
  QVERIFY(s->OptTax1->isChecked());
  QVERIFY(s->OptLease1->isChecked());
  QVERIFY(s->txt5Lease->isHidden());
  QCOMPARE(s->dtpYMD->date(), QDate(2026, 12, 14));
  QCOMPARE(s->txtCustomer->text(), QStringLiteral("A/B商事"));  // shown as given
  // The INI default, then the customer's history most used first; the default selected.
  QCOMPARE(items(s->cmbDeliPlace), (QStringList{"", "貴社指定場所", "本社"}));
  QCOMPARE(s->cmbDeliPlace->currentText(), QStringLiteral("貴社指定場所"));
  QCOMPARE(items(s->cmbDeliDate), (QStringList{"", "受注後1ヶ月", "受注後2週間"}));
  QCOMPARE(s->cmbDeliDate->currentText(), QStringLiteral("受注後1ヶ月"));
  QCOMPARE(items(s->cmbPayment), (QStringList{"", "月末締め翌月末払い"}));
  QCOMPARE(items(s->cmbLimitDate), (QStringList{""}));
  QCOMPARE(items(s->cmbCSTNName), (QStringList{"", "佐藤", "鈴木"}));
  QCOMPARE(s->cmbCSTNName->currentText(), QString());
  QCOMPARE(s->spdList->cellFormat(3, 1).items, (QStringList{"", "個", "式", "台"}));
  // Empty lines show zero totals; closing unchanged still caches the estimate, -1 then -2.
  QCOMPARE(s->txtGokei->text(), QStringLiteral("0"));
  s->spdList->setText(1, 2, QStringLiteral("複合機"));
  type(*s, 2, 2, "2");
  type(*s, 4, 2, "450000");
  type(*s, 6, 2, "500000");
  type(*s, 7, 2, "300000");
  s->resize(1100, 760);
  s->grab().save(testOutputPath("frmReport_ES.png"));
  s->reject();
  QCOMPARE(s->getAKESNO(), -1);
  QCOMPARE(e.host.cache.state(-1), std::optional<EstimateState>(EstimateState::New));
  QCOMPARE(s->URIAGE(), 900000 * kCurrencyScale);
  QCOMPARE(s->ARARI(), 300000 * kCurrencyScale);
  QCOMPARE(s->ARARIRATE(), 3333 * kCurrencyScale / 100);
  auto second = e.open();
  second->reject();
  QCOMPARE(second->getAKESNO(), -2);
  QCOMPARE(e.host.cache.lines(-2).size(), 5);
  const QStringList log = e.p.logLines();
  QVERIFY(log.filter("見積書作成画面 LOAD").size() == 2 && log.filter("見積書作成画面 UNLOAD").size() == 2);
}

// The header combos take typing, completed from their lists as the user types, and drop their
// lists down; a combo typed into keeps what was typed.
void tst_frmReport_ES::historyCombosCompleteAndDropDown_data() {
  QTest::addColumn<QString>("combo");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("completed");
  QTest::newRow("contact") << "cmbCSTNName" << "佐" << "佐藤";
  QTest::newRow("delivery date") << "cmbDeliDate" << "受注後2" << "受注後2週間";
  QTest::newRow("delivery place, nothing to complete") << "cmbDeliPlace" << "倉庫" << "倉庫";
}

void tst_frmReport_ES::historyCombosCompleteAndDropDown() {
  QFETCH(QString, combo);
  QFETCH(QString, typed);
  QFETCH(QString, completed);
  Env e;
  auto s = e.open();
  s->resize(1100, 760);
  s->show();
  QVERIFY(QTest::qWaitForWindowExposed(s.get()));
  auto* c = s->findChild<QComboBox*>(combo);
  QVERIFY(c && c->isEditable());
  QCOMPARE(c->completer()->completionMode(), QCompleter::InlineCompletion);
  c->setFocus();
  c->lineEdit()->selectAll();
  for (QChar ch : typed) QTest::sendKeyEvent(QTest::Click, c->lineEdit(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
  QCOMPARE(c->currentText(), completed);
  c->showPopup();
  QTRY_VERIFY(c->view()->isVisible());
  QCOMPARE(c->view()->model()->rowCount(), c->count());
  QCOMPARE(c->view()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  c->hidePopup();
  QTRY_VERIFY(!c->view()->isVisible());
  s->reject();
}

// The end of each edit recomputes the line and the totals; moving to another line too.
void tst_frmReport_ES::figuresFollowTheTyping() {
  Env e;
  auto s = e.open();
  type(*s, 2, 1, "3");
  type(*s, 4, 1, "1000");
  type(*s, 6, 1, "1250");
  type(*s, 7, 1, "800");
  type(*s, 2, 2, "1");
  type(*s, 4, 2, "1000");
  QCOMPARE(s->spdList->text(5, 1), QStringLiteral("3,000"));
  QCOMPARE(s->spdList->text(8, 1), QStringLiteral("2,400"));
  QCOMPARE(s->spdList->text(9, 1), QStringLiteral("600"));
  QCOMPARE(s->spdList->text(10, 1), QStringLiteral("20.0"));
  QCOMPARE(s->spdList->text(11, 1), QStringLiteral("64.0"));
  QCOMPARE(s->spdList->text(12, 1), QStringLiteral("80.0"));
  QCOMPARE(s->spdList->text(13, 1), QStringLiteral("3,750"));
  QCOMPARE(s->spdList->text(8, 2), QStringLiteral("0"));
  QCOMPARE((QStringList{s->txtGokei->text(), s->txtCostKei->text(), s->txtArariKei->text(), s->txtArariRate->text()}),
           (QStringList{"4,000", "2,400", "600", "15.00"}));
  QCOMPARE(s->spdListKei->text(5, 1), QStringLiteral("4,000"));
  QCOMPARE(s->spdListKei->text(10, 1), QStringLiteral("15.00"));
  QCOMPARE(s->spdListKei->text(4, 1), QStringLiteral("合計"));
  // Small_Number 2 (a new database): 0.35 × 7 is 3 in decimal.
  s->spdList->setText(2, 3, "0.35");
  s->spdList->setText(4, 3, "7");
  s->spdList->setActiveCell(2, 3);
  s->spdList->setActiveCell(2, 4);
  QCOMPARE(s->spdList->text(5, 3), QStringLiteral("3"));
  QCOMPARE(s->txtGokei->text(), QStringLiteral("4,003"));
}

void tst_frmReport_ES::taxAndLease_data() {
  QTest::addColumn<QString>("total");  // typed as one line of quantity 1
  QTest::addColumn<bool>("taxIncluded");
  QTest::addColumn<QString>("leaseRate");  // empty: lease figures hidden
  QTest::addColumn<QStringList>("out");    // tax, estimate amount, its label, tax label, lease fee
  QTest::newRow("1,999 at 0.05") << "1999" << true << "" << QStringList{"99", "2,098", "見積金額(税込)", "内消費税額", ""};
  QTest::newRow("10,000 税込") << "10000" << true << "" << QStringList{"500", "10,500", "見積金額(税込)", "内消費税額", ""};
  QTest::newRow("10,000 税別") << "10000" << false << "" << QStringList{"500", "10,000", "見積金額(税別)", "消費税額", ""};
  QTest::newRow("lease 1,230,500") << "1230500" << true << "1" << QStringList{"61,525", "1,292,025", "見積金額(税込)", "内消費税額", "12,300"};
  QTest::newRow("lease 1,231,000") << "1231000" << true << "1" << QStringList{"61,550", "1,292,550", "見積金額(税込)", "内消費税額", "12,400"};
  QTest::newRow("lease 1,235,000") << "1235000" << false << "1" << QStringList{"61,750", "1,235,000", "見積金額(税別)", "消費税額", "12,400"};
}

void tst_frmReport_ES::taxAndLease() {
  QFETCH(QString, total);
  QFETCH(bool, taxIncluded);
  QFETCH(QString, leaseRate);
  QFETCH(QStringList, out);
  Env e;
  auto s = e.open();
  (taxIncluded ? s->OptTax1 : s->OptTax2)->setChecked(true);
  if (!leaseRate.isEmpty()) {
    s->OptLease2->setChecked(true);
    s->txtLeaseRate->setText(leaseRate);
    emit s->txtLeaseRate->editingFinished();
    QCOMPARE(s->txtLeaseRate->text(), QStringLiteral("1.000"));
  }
  type(*s, 2, 1, "1");
  type(*s, 4, 1, total);
  QCOMPARE((QStringList{s->txtTax->text(), s->txtESMoney->text(), s->lblESMoney->text(), s->lblTaxMoney->text(),
                        s->txt5Lease->isHidden() ? QString() : s->txt5Lease->text()}),
           out);
  // Hidden lease figures are not recomputed.
  s->OptLease1->setChecked(true);
  const QString fee = s->txt5Lease->text();
  type(*s, 4, 1, "5000000");
  QVERIFY(s->txt5Lease->isHidden());
  QCOMPARE(s->txt5Lease->text(), fee);
}

// A quantity or price typed as the user types it: full-width forms read as half-width; what
// its cell does not take, or what would carry a line's figure or a total beyond what its
// column holds (the amount that wrapped into a negative figure), is refused with a warning
// naming the cell, which keeps its value, and no figure changes.
void tst_frmReport_ES::typedFiguresTheSheetHolds_data() {
  QTest::addColumn<QStringList>("before");  // "col,row,text" written as typed before
  QTest::addColumn<int>("col");
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("message");  // empty: taken
  QTest::addColumn<QString>("money");    // 金額 of the typed line afterwards
  QTest::addColumn<QString>("total");    // 金額総合計 afterwards
  const QString line = "-99,999,999,999～99,999,999,999に収まる数値を入力してください。";
  QTest::newRow("amount beyond a line") << QStringList{"2,1,999999"} << 4 << 1 << "999999999"
                                        << "単価には、金額が" + line << "0" << "0";
  QTest::newRow("quantity after the price") << QStringList{"4,1,999999999"} << 2 << 1 << "999999"
                                            << "数量には、金額が" + line << "0" << "0";
  QTest::newRow("the largest line") << QStringList{"2,1,99999"} << 4 << 1 << "999999"
                                    << "" << "99,998,900,001" << "99,998,900,001";
  QTest::newRow("sum beyond the totals") << QStringList{"2,1,60", "4,1,999999999", "2,2,60"} << 4 << 2 << "999999999"
                                         << "単価には、金額総合計が" + line << "0" << "59,999,999,940";
  QTest::newRow("cost total beyond a line") << QStringList{"2,1,999999", "4,1,1"} << 7 << 1 << "99999999"
                                            << "原価には、原価合計が" + line << "999,999" << "999,999";
  QTest::newRow("standard total") << QStringList{"2,1,999999"} << 6 << 1 << "9999999999"
                                  << "標準価格には、標準合計が-999,999,999,999～999,999,999,999に収まる数値を入力してください。"
                                  << "0" << "0";
  QTest::newRow("full-width quantity") << QStringList{"4,1,1500"} << 2 << 1 << "１２" << "" << "18,000" << "18,000";
  // Small_Number 2 (a new database): a quantity keeps two places.
  QTest::newRow("third place of a quantity") << QStringList{"4,1,1500"} << 2 << 1 << "1.505"
                                             << "数量には小数点以下2桁までの数値を入力してください。" << "0" << "0";
  QTest::newRow("17-digit price") << QStringList{"2,1,2"} << 4 << 1 << "12345678901234567"
                                  << "単価には-999,999,999～999,999,999の範囲の数値を入力してください。" << "0" << "0";
  QTest::newRow("price with a unit") << QStringList{"2,1,2"} << 4 << 1 << "200円" << "単価には数値を入力してください。"
                                     << "0" << "0";
}

void tst_frmReport_ES::typedFiguresTheSheetHolds() {
  QFETCH(QStringList, before);
  QFETCH(int, col);
  QFETCH(int, row);
  QFETCH(QString, typed);
  QFETCH(QString, message);
  QFETCH(QString, money);
  QFETCH(QString, total);
  Env e;
  auto s = e.open();
  s->show();
  QVERIFY(QTest::qWaitForWindowExposed(s.get()));
  for (const QString& cell : before) {
    const QStringList parts = cell.split(u',');
    type(*s, parts[0].toInt(), parts[1].toInt(), parts[2]);
  }
  const QString kept = s->spdList->text(col, row);
  if (!message.isEmpty()) e.p.presenter.expect(message);
  typeIntoCell(s->spdList, col, row, typed);
  QCOMPARE(e.p.presenter.pending(), 0);
  if (!message.isEmpty()) QCOMPARE(s->spdList->text(col, row), kept);
  QCOMPARE(s->spdList->text(5, row), money);
  QCOMPARE(s->txtGokei->text(), total);
  s->reject();
}

void tst_frmReport_ES::refusedCellKeepsTheFocus_data() {
  QTest::addColumn<int>("col");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("message");
  // Whether the window under the box is active again only from the event loop (an X11
  // desktop) or before the program goes on.
  QTest::addColumn<bool>("focusBackLater");
  const QString places = "数量には小数点以下2桁までの数値を入力してください。";
  QTest::newRow("数量, third place") << 2 << "1.555" << places << true;
  QTest::newRow("数量, fourth place") << 2 << "3.1234" << places << true;
  QTest::newRow("数量, beyond its range") << 2 << "1000000" << "数量には-999,999～999,999の範囲の数値を入力してください。" << true;
  QTest::newRow("単価, no number") << 4 << "200円" << "単価には数値を入力してください。" << true;
  QTest::newRow("原価, too many digits") << 7 << "12345678901234567" << "原価には" << true;
  QTest::newRow("数量, focus back at once") << 2 << "1.555" << places << false;
}

// A refused figure is warned of in a real message box, as the program shows it: once it is
// answered, the focus is back in the refused cell, so that the user's next keys go there and
// never into a box of the header (顧客名, whose text the focus selects whole).
void tst_frmReport_ES::refusedCellKeepsTheFocus() {
  QFETCH(int, col);
  QFETCH(QString, typed);
  QFETCH(QString, message);
  QFETCH(bool, focusBackLater);
  Env e;
  auto s = e.open();
  s->show();
  QVERIFY(QTest::qWaitForWindowExposed(s.get()));
  s->activateWindow();
  QTRY_COMPARE(QApplication::activeWindow(), s.get());
  typeIntoCell(s->spdList, 4, 1, "1500");
  const QString customer = s->txtCustomer->text();
  const QString kept = s->spdList->text(col, 1);
  e.p.presenter.showModally(true, focusBackLater);
  e.p.presenter.expect(message);
  typeIntoCell(s->spdList, col, 1, typed);
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(s->spdList->text(col, 1), kept);
  QTRY_COMPARE(QApplication::activeWindow(), s.get());
  QTRY_COMPARE(QApplication::focusWidget(), s->spdList);
  QCOMPARE(s->spdList->activeCol(), col);
  QCOMPARE(s->spdList->activeRow(), 1);
  // The next keys go into the cell: the customer's name stays.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
  QTRY_VERIFY(s->spdList->viewport()->isAncestorOf(QApplication::focusWidget()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QTRY_COMPARE(s->spdList->plainText(col, 1).toDouble(), 2.0);
  QCOMPARE(s->txtCustomer->text(), customer);
  s->reject();
}

// The lease rates typed as the user types them: full-width forms read as half-width, a rate
// with more places than the column keeps or beyond what the fee can be worked from is refused
// with a warning naming the box, which shows its rate again.
void tst_frmReport_ES::leaseRatesAreReadOrRefused() {
  Env e;
  auto s = e.open();
  s->show();
  QVERIFY(QTest::qWaitForWindowExposed(s.get()));
  s->OptLease2->setChecked(true);
  type(*s, 2, 1, "1");
  type(*s, 4, 1, "1231000");
  const auto typeRate = [&](QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    typeAsUser(box, text);
    QTest::keyClick(box, Qt::Key_Return);
  };
  typeRate(s->txtLeaseRate, "１．５");
  QCOMPARE(s->txtLeaseRate->text(), QStringLiteral("1.500"));
  QCOMPARE(s->txt5Lease->text(), QStringLiteral("18,500"));
  // The message names the box by its label.
  e.p.presenter.expect("リース料率には小数点以下4桁までの数値を入力してください。");
  typeRate(s->txtLeaseRate, "1.23456");
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(e.p.presenter.shown.last().text, QStringLiteral("リース料率には小数点以下4桁までの数値を入力してください。"));
  QCOMPARE(s->txtLeaseRate->text(), QStringLiteral("1.500"));
  QCOMPARE(s->txt5Lease->text(), QStringLiteral("18,500"));
  e.p.presenter.expect("契約リース料率には0～999.9999の範囲の数値を入力してください。");
  typeRate(s->txtCTLeaseRate, "1000");
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(s->txtCTLeaseRate->text(), QString());
  typeRate(s->txtCTLeaseRate, "999.9999");
  QCOMPARE(s->txtCTLeaseRate->text(), QStringLiteral("999.9999"));
  s->reject();
}

void tst_frmReport_ES::commands() {
  Env e;
  auto s = e.open();
  // Without an active line the commands warn; 追加 adds at the top.
  e.p.presenter.expect("有効行を選択してください。");
  s->mnuReport_ESDel_Click();
  for (int r = 1; r <= 5; ++r) s->spdList->setText(1, r, QStringLiteral("L%1").arg(r));
  s->mnuReport_ESAdd_Click();
  QCOMPARE(s->lineCount(), 6);
  QCOMPARE(s->spdList->activeRow(), 1);
  QCOMPARE(s->spdList->plainText(2, 1), QStringLiteral("0"));
  // Up on line 1 and down on the last change nothing and say nothing.
  const QString before = lineNames(*s);
  s->mnuReport_ESUp_Click();
  s->spdList->setActiveCell(1, 6);
  s->mnuReport_ESDown_Click();
  QCOMPARE(lineNames(*s), before);
  // A move carries the line's style: L2 made a bold, centred comment line moves down.
  type(*s, 2, 3, "2");
  type(*s, 4, 3, "500");
  QCOMPARE(s->txtGokei->text(), QStringLiteral("1,000"));
  s->spdList->setActiveCell(1, 3);
  s->mnuReport_ESCommentRow_Click();
  QCOMPARE(s->txtGokei->text(), QStringLiteral("0"));  // at once, not at the next edit
  s->setNameBold(true);
  s->setNameAlignment(2);
  QCOMPARE(s->frmReport_ES_GetCellMode(3, QString()), QStringLiteral("2~1~1"));
  s->mnuReport_ESDown_Click();
  QCOMPARE(lineNames(*s), QStringLiteral("|L1|L3|L2|L4|L5"));
  QCOMPARE(s->spdList->activeRow(), 4);
  QCOMPARE(s->frmReport_ES_GetCellMode(4, QString()), QStringLiteral("2~1~1"));
  QVERIFY(s->spdList->isLocked(4, 4));
  QCOMPARE(s->frmReport_ES_GetCellMode(3, QString()), QStringLiteral("0~0~0"));
  s->mnuReport_ESUp_Click();
  QCOMPARE(lineNames(*s), QStringLiteral("|L1|L2|L3|L4|L5"));
  // Back to a normal line, with figures again; 削除 recomputes at once.
  s->mnuReport_ESNomalRow_Click();
  type(*s, 2, 3, "1");
  type(*s, 4, 3, "700");
  QCOMPARE(s->txtGokei->text(), QStringLiteral("700"));
  s->spdList->setActiveCell(1, 3);
  s->mnuReport_ESDel_Click();
  QCOMPARE(lineNames(*s), QStringLiteral("|L1|L3|L4|L5"));
  QCOMPARE(s->txtGokei->text(), QStringLiteral("0"));
  // The pop-up menu of a right click: the name styles only on column 1.
  s->show();
  QVERIFY(QTest::qWaitForWindowExposed(s.get()));
  rightClickRow(s->spdList, 4, 2);
  QTRY_VERIFY(s->mnuReport_ES->isVisible());
  QVERIFY(!s->mnuReport_ESFont->isEnabled());
  QCOMPARE(s->spdList->activeRow(), 2);
  s->mnuReport_ES->hide();
  rightClickRow(s->spdList, 1, 2);
  QTRY_VERIFY(s->mnuReport_ES->isVisible());
  QVERIFY(s->mnuReport_ESStyle->isEnabled());
  s->mnuReport_ES->hide();
  // At the maximum, 追加 refuses.
  while (s->lineCount() < 20) s->mnuReport_ESAdd_Click();
  e.p.presenter.expect("明細行は最大20行です。");
  s->mnuReport_ESAdd_Click();
  QCOMPARE(s->lineCount(), 20);
  // No lines at all.
  while (s->lineCount() > 0) {
    s->spdList->setActiveCell(1, 1);
    s->mnuReport_ESDel_Click();
  }
  QCOMPARE(s->txtGokei->text(), QString());
  e.p.presenter.expect("対象行がありません。");
  s->mnuReport_ESUp_Click();
  QCOMPARE(e.p.presenter.pending(), 0);
}

// Line 1 is active when the user right-clicks line 3, at its number or at a cell, and picks a
// command of the menu: it acts on line 3.
void tst_frmReport_ES::rowMenuActsOnTheLineClicked_data() {
  QTest::addColumn<int>("col");  // 0: the line's number
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("lines");  // the names after
  for (const auto& [col, where] : {std::pair{0, "number"}, {4, "cell"}}) {
    const QByteArray at = QByteArray(" at the ") + where;
    QTest::newRow("削除" + at) << col << "削除" << "L1|L2|L4|L5";
    QTest::newRow("上へ移動" + at) << col << "上へ移動" << "L1|L3|L2|L4|L5";
    QTest::newRow("追加" + at) << col << "追加" << "L1|L2|L3||L4|L5";
  }
}

void tst_frmReport_ES::rowMenuActsOnTheLineClicked() {
  QFETCH(int, col);
  QFETCH(QString, command);
  QFETCH(QString, lines);
  Env e;
  auto s = e.open();
  for (int r = 1; r <= 5; ++r) s->spdList->setText(1, r, QStringLiteral("L%1").arg(r));
  s->show();
  QVERIFY(QTest::qWaitForWindowExposed(s.get()));
  s->spdList->setActiveCell(2, 1);
  rightClickRow(s->spdList, col, 3);
  QTRY_VERIFY(s->mnuReport_ES->isVisible());
  const char* name = command == "削除" ? "mnuReport_ESDel" : command == "上へ移動" ? "mnuReport_ESUp" : "mnuReport_ESAdd";
  QAction* picked = s->mnuReport_ES->findChild<QAction*>(QString::fromLatin1(name));
  QVERIFY(picked);
  picked->trigger();
  s->mnuReport_ES->hide();
  QCOMPARE(lineNames(*s), lines);
}

// Lines 1, 2 and 4 open as three and go back as 1-3; names and notes unchanged.
void tst_frmReport_ES::storedEstimateOpensAndIsWrittenBack() {
  Env e;
  EstimateHeader h;
  h.csno = kCustomer;
  h.csName = QStringLiteral("A/B商事");
  h.cstnName = QStringLiteral("佐藤");
  h.deliPlace = QStringLiteral("本社");
  h.printYmd = QStringLiteral("20260401");
  h.tax = false;
  h.lease = false;
  h.leaseRate = QStringLiteral("1.5");
  // 150 characters as stored, the line breaks counting two.
  h.notes = QString(70, QChar(u'あ')) + "\r\n" + QString(76, QChar(u'い')) + "\r\n";
  QCOMPARE(h.notes.size(), 150);
  e.host.cache.setHeader(12, h);
  e.host.cache.setState(12, EstimateState::Stored);
  e.host.cache.setLines(12, {{1, cached("見出し", "0", "0", "2~1~1")},
                             {2, cached("本体", "2", "1000")},
                             {4, cached("設置", "1.25", "3000", "1~0~0")}});
  auto s = e.open(12);
  QCOMPARE(s->lineCount(), 3);
  QCOMPARE(lineNames(*s), QStringLiteral("見出し|本体|設置"));
  QVERIFY(s->spdList->isLocked(2, 1));
  QCOMPARE(s->txtPrintYMD->text(), QStringLiteral("2026/04/01"));
  QVERIFY(s->OptTax2->isChecked() && s->OptLease2->isChecked());
  QCOMPARE(s->txtLeaseRate->text(), QStringLiteral("1.500"));
  QCOMPARE(s->cmbDeliPlace->currentText(), QStringLiteral("本社"));
  QCOMPARE(s->txtGokei->text(), QStringLiteral("5,750"));
  QCOMPARE(s->txt5Lease->text(), QStringLiteral("100"));
  // One more character is refused.
  s->txtNotes->moveCursor(QTextCursor::End);
  QTest::keyClicks(s->txtNotes, "x");
  s->accept();
  const EstimateHeader back = *e.host.cache.header(12);
  QCOMPARE(back.notes, h.notes);
  QCOMPARE(back.csName, QStringLiteral("A/B商事"));
  // Left as the box showed it, the rate keeps its stored form.
  QCOMPARE(back.leaseRate, QStringLiteral("1.5"));
  const QMap<int, EstimateLine> lines = e.host.cache.lines(12);
  QCOMPARE(lines.keys(), (QList<int>{1, 2, 3}));
  QCOMPARE(lines[3].name, QStringLiteral("設置"));
  QCOMPARE(lines[3].amount, QStringLiteral("1.25"));
  QCOMPARE(lines[3].money, QStringLiteral("3750"));
  QCOMPARE(lines[3].fields, QStringLiteral("1~0~0"));
  QCOMPARE(lines[1].fields, QStringLiteral("2~1~1"));
  QCOMPARE(s->getAKESNO(), 12);
  QCOMPARE(e.host.cache.state(12), std::optional<EstimateState>(EstimateState::Stored));
  QCOMPARE(s->URIAGE(), 5750 * kCurrencyScale);
}

// An INI without ROW: the sheet takes 20 lines and says so, naming the key.
void tst_frmReport_ES::missingRowCountsTwenty() {
  Env e("TAX=0.1\r\n");
  e.p.presenter.expect("[REPORT_ES] ROW");
  auto s = e.open();
  QCOMPARE(s->maxLines(), 20);
  QCOMPARE(e.p.presenter.pending(), 0);
  s->reject();
  QCOMPARE(e.host.cache.lines(-1).size(), 5);
  // An estimate written with more lines than ROW keeps them all; only 追加 is refused.
  e.p.ctx->ini.reportESRow = 3;
  for (int i = 1; i <= 4; ++i) e.host.cache.setLine(-1, i, cached(QStringLiteral("品%1").arg(i), "1", "100"));
  auto more = e.open(-1);
  QCOMPARE(more->lineCount(), 5);
  more->spdList->setActiveCell(1, 1);
  e.p.presenter.expect("明細行は最大3行です。");
  more->mnuReport_ESAdd_Click();
  more->reject();
  QCOMPARE(e.host.cache.lines(-1).size(), 5);
  QCOMPARE(e.host.cache.lines(-1).value(4).name, QStringLiteral("品4"));
}

void tst_frmReport_ES::printShowsThePreview() {
  Env e;
  auto s = e.open();
  type(*s, 2, 1, "1");
  type(*s, 4, 1, "1000");
  // A lease rate that is not a number stops the print.
  s->txtLeaseRate->setText("abc");
  e.p.presenter.expect("リース料率には数字を入力してください。");
  s->cmdPrint_Click();
  QCOMPARE(e.p.dialogs.pending(), 0);
  QCOMPARE(e.p.presenter.shown.last().text, QStringLiteral("リース料率には数字を入力してください。"));
  s->txtLeaseRate->setText("");
  e.p.dialogs.expectDialog([](QDialog& d) { QCOMPARE(d.windowTitle(), QStringLiteral("見積書プレビュー")); });
  s->cmdPrint_Click();
  QCOMPARE(e.p.dialogs.pending(), 0);
  QCOMPARE(s->txtPrintYMD->text(), QStringLiteral("2026/12/14"));
  QVERIFY(e.p.logLines().last().endsWith(QStringLiteral("【見積書印刷】案件No : 70001 見積書No : -1")));
}

// Save as workbook: a stored estimate, a new one declined, a new one registered, a new one
// whose deal another user holds.
void tst_frmReport_ES::saveAsWorkbook_data() {
  QTest::addColumn<int>("akesno");
  QTest::addColumn<int>("registerAnswer");  // 0: not asked
  QTest::addColumn<bool>("otherHoldsTheDeal");
  QTest::addColumn<bool>("written");
  QTest::addColumn<int>("numberAfter");
  QTest::newRow("stored") << 12 << 0 << false << true << 12;
  QTest::newRow("new, No") << 0 << int(MsgAnswer::No) << false << false << 0;
  QTest::newRow("new, Yes") << 0 << int(MsgAnswer::Yes) << false << true << 105;
  QTest::newRow("new, deal held by another") << 0 << int(MsgAnswer::Yes) << true << false << -1;
}

void tst_frmReport_ES::saveAsWorkbook() {
  QFETCH(int, akesno);
  QFETCH(int, registerAnswer);
  QFETCH(bool, otherHoldsTheDeal);
  QFETCH(bool, written);
  QFETCH(int, numberAfter);
  Env e;
  const QString kept = e.p.path("kept");
  QDir().mkpath(kept);
  e.p.ctx->serverData.set("SERVER^ES_REPORT", kept + "/");
  if (akesno > 0) {
    EstimateHeader h;
    h.csno = kCustomer;
    h.tax = true;
    e.host.cache.setHeader(akesno, h);
    e.host.cache.setState(akesno, EstimateState::Stored);
    e.host.cache.setLine(akesno, 1, cached("本体", "2", "1500"));
  }
  if (otherHoldsTheDeal)
    e.p.otherConnection()->execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (?, 0, 4)", {kOther});
  auto s = e.open(akesno);
  type(*s, 2, 1, "1");
  type(*s, 4, 1, "1000");
  const QString chosen = e.p.path("out") + "/見積.xlsx";
  QDir().mkpath(e.p.path("out"));
  if (registerAnswer) e.p.presenter.expect("新規作成の場合、案件、見積書情報を登録しなくてはなりません。", registerAnswer);
  if (otherHoldsTheDeal) {
    e.p.presenter.expect("他のユーザが当画面を編集中です。");
    e.p.presenter.expect("見積書は作成しません。");
  }
  if (written) {
    e.p.dialogs.answerFile(chosen);
    e.p.presenter.expect("見積書を【", MsgAnswer::Yes);
    e.p.presenter.expect("に作成しました。");
  }
  s->cmdFolder_Click();
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(e.p.dialogs.pending(), 0);
  QCOMPARE(QFile::exists(QDir::toNativeSeparators(chosen)), written);
  QCOMPARE(s->getAKESNO(), numberAfter);
  const QString stored = e.p.ctx->db().scalar("SELECT STR_VAL FROM M_SERVER WHERE SECTION = 'SERVER' AND KEY_VAL = 'ES_REPORT'").toString();
  if (written) {
    // YYYYMM_ and the customer's stored name cleaned and cut to 25 characters, in the kept folder.
    QCOMPARE(e.p.dialogs.lastProposed,
             kept + "/202612_A-B商事-本店--Holdings-Intern.xlsx");
    QCOMPARE(stored, QDir::toNativeSeparators(e.p.path("out") + "/"));
    QCOMPARE(e.p.ctx->serverData.value("SERVER^ES_REPORT"), stored);
    const XlWorkbook book = readXlsx(chosen);
    QCOMPARE(book.sheets.size(), 1);
    // The printed figures are the sheet's.
    ReportBook tb;
    tb.open(qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt/ReportES.xlsx");
    const QHash<QString, QPoint> m = tb.markers("ReportES");
    const auto printed = [&](const char* marker) {
      const QPoint at = m.value(QLatin1String(marker));
      return PNX_EstimateYen(PNX_EstimateValue(book.sheets[0].value(at.y() - 1, at.x()).toString()));
    };
    QCOMPARE(printed("gokei"), s->txtGokei->text());
    QCOMPARE(printed("tax"), s->txtTax->text());
    QCOMPARE(printed("esmoney"), s->txtESMoney->text());
    QCOMPARE(s->txtESMoney->text(), QStringLiteral("1,050"));
    QVERIFY(e.p.logLines().last().contains(QStringLiteral("【見積書保存】案件No : 70001 見積書No : %1").arg(numberAfter)));
    QFile::copy(chosen, testOutputPath(QStringLiteral("ReportES_%1.xlsx").arg(QTest::currentDataTag())));
  } else {
    QCOMPARE(stored, QString());
    QCOMPARE(e.p.ctx->serverData.value("SERVER^ES_REPORT"), kept + "/");
  }
  if (numberAfter > 100)
    QCOMPARE(e.p.ctx->db().scalar("SELECT COUNT(*) FROM T_AKESBR WHERE AKESNO = ?", {numberAfter}).toInt(), 5);
  if (otherHoldsTheDeal) QCOMPARE(e.p.ctx->db().scalar("SELECT COUNT(*) FROM T_AKES_D WHERE AKNO = ?", {kDeal}).toInt(), 0);
}

// The folder of the last book saved is kept for the next save only once a book was written
// there: declining the question or a failed write leaves the folder kept before.
void tst_frmReport_ES::folderKeptOnlyOnceWritten_data() {
  QTest::addColumn<int>("answer");         // to "見積書を【…】に作成します。"
  QTest::addColumn<QString>("maxRow");     // OPTION^REPORT_ES_MAXROW: not a number fails the write
  QTest::addColumn<QStringList>("after");  // the messages after the question
  QTest::addColumn<bool>("kept");          // the new folder kept
  QTest::newRow("written") << int(MsgAnswer::Yes) << "30" << QStringList{"に作成しました。"} << true;
  QTest::newRow("declined") << int(MsgAnswer::No) << "30" << QStringList{} << false;
  QTest::newRow("the write fails") << int(MsgAnswer::Yes) << "x" << QStringList{"見積書を印刷できません。"} << false;
}

void tst_frmReport_ES::folderKeptOnlyOnceWritten() {
  QFETCH(int, answer);
  QFETCH(QString, maxRow);
  QFETCH(QStringList, after);
  QFETCH(bool, kept);
  Env e;
  TestProgram& p = e.p;
  const QString before = p.path("kept") + "/";
  QVERIFY(QDir().mkpath(before) && QDir().mkpath(p.path("out")));
  PNX_SetServerData(*p.ctx, "SERVER^ES_REPORT", before);
  p.ctx->serverData.set("SERVER^ES_REPORT", before);
  EstimateHeader h;
  h.csno = kCustomer;
  e.host.cache.setHeader(12, h);
  e.host.cache.setState(12, EstimateState::Stored);
  e.host.cache.setLine(12, 1, cached("本体", "2", "1500"));
  auto s = e.open(12);
  p.ctx->serverData.set("OPTION^REPORT_ES_MAXROW", maxRow);
  const QString chosen = p.path("out") + "/見積.xlsx";
  p.dialogs.answerFile(chosen);
  p.presenter.expect("見積書を【" + chosen + "】に作成します。", answer);
  for (const QString& m : after) p.presenter.expect(m);
  s->cmdFolder_Click();
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(QFile::exists(chosen), kept);
  const QString folder = kept ? QDir::toNativeSeparators(p.path("out") + "/") : before;
  QCOMPARE(p.ctx->db().scalar("SELECT STR_VAL FROM M_SERVER WHERE SECTION = 'SERVER' AND KEY_VAL = 'ES_REPORT'").toString(),
           folder);
  QCOMPARE(p.ctx->serverData.value("SERVER^ES_REPORT"), folder);
}

// The book goes through the check of every output file: a name that lands on the program's own
// files or in a place that cannot be written is refused with a warning naming it as chosen, and
// nothing is written. The book's extension is added to any other name, so the database's own
// name typed as it is gives a book beside it. {prog}: the program folder, {out}: the user's.
void tst_frmReport_ES::bookNamesTheProgramsOwnFiles_data() {
  QTest::addColumn<QString>("name");     // as answered in the file dialog
  QTest::addColumn<QString>("reason");   // empty: written
  QTest::addColumn<QString>("written");  // the book written, when it is
  QTest::newRow("a folder of the user's") << "{out}/見積.xlsx" << "" << "{out}/見積.xlsx";
  QTest::newRow("the database by its name") << "{prog}/PNX_MORVA.fdb" << "" << "{prog}/PNX_MORVA.fdb.xlsx";
  QTest::newRow("the database through a link") << "{out}/link.xlsx" << "データベースファイルです。" << "";
  QTest::newRow("the database by a path with ..") << "{out}/sub/../link.xlsx" << "データベースファイルです。" << "";
  QTest::newRow("the settings file through a link") << "{out}/settings.xlsx" << "設定ファイルです。" << "";
  QTest::newRow("a template through a folder link") << "{out}/proglink/xlt/ReportES.xlsx"
                                                   << "プログラムのファイルまたはフォルダです。" << "";
  QTest::newRow("a template") << "{prog}/xlt/ReportES.xlsx" << "プログラムのファイルまたはフォルダです。" << "";
  QTest::newRow("a missing folder two levels down") << "{out}/なし/下/見積.xlsx" << "保存先のフォルダが見つかりません。" << "";
  QTest::newRow("a read-only folder") << "{out}/ro/見積.xlsx" << "保存先のフォルダに書き込む権限がありません。" << "";
  // A rename would put the new book in place of a read-only one all the same.
  QTest::newRow("a read-only book") << "{out}/先月の 見積.xlsx" << "読み取り専用か、書き込む権限のないファイルです。" << "";
}

void tst_frmReport_ES::bookNamesTheProgramsOwnFiles() {
  QFETCH(QString, name);
  QFETCH(QString, reason);
  QFETCH(QString, written);
  Env e;
  TestProgram& p = e.p;
  const QString out = p.path("out");
  QVERIFY(QDir().mkpath(out + "/sub") && QDir().mkpath(out + "/ro") && QDir().mkpath(p.path("xlt")));
  QFile template_(p.path("xlt/ReportES.xlsx"));
  QVERIFY(template_.open(QIODevice::WriteOnly) && template_.write("PK") == 2);
  template_.close();
  QVERIFY(QFile::link(p.databaseFile(), out + "/link.xlsx"));
  QVERIFY(QFile::link(p.ctx->iniFilePath, out + "/settings.xlsx"));
  QVERIFY(QFile::link(p.dir(), out + "/proglink"));
  // Marked read-only: refused also for an administrator, who the tests run as.
  QVERIFY(QFile(out + "/ro").setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  const QString readOnly = out + "/先月の 見積.xlsx";
  {
    QFile f(readOnly);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
  }
  QVERIFY(QFile(readOnly).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  const QString kept = p.path("kept/");
  QVERIFY(QDir().mkpath(kept));
  p.ctx->serverData.set("SERVER^ES_REPORT", kept);

  EstimateHeader h;
  h.csno = kCustomer;
  h.tax = true;
  e.host.cache.setHeader(12, h);
  e.host.cache.setState(12, EstimateState::Stored);
  e.host.cache.setLine(12, 1, cached("本体", "2", "1500"));
  auto s = e.open(12);
  const QString path = QString(name).replace("{out}", out).replace("{prog}", p.dir());
  const QString book = QString(written).replace("{out}", out).replace("{prog}", p.dir());
  const ino_t database = inodeOf(p.databaseFile());
  const QByteArray settings = [&] {
    QFile f(p.ctx->iniFilePath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  const QStringList before = listing(p.dir(), p.ctx->logFolder);

  p.dialogs.answerFile(path);
  if (reason.isEmpty()) {
    p.presenter.expect("見積書を【" + book + "】に作成します。", MsgAnswer::Yes);
    p.presenter.expect("見積書を【" + book + "】に作成しました。");
  } else {
    p.presenter.expect("次のファイルには保存できません。\r\n【" + path + "】\r\n" + reason);
  }
  s->cmdFolder_Click();
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.dialogs.pending(), 0);
  QVERIFY(!p.run.ended());
  if (reason.isEmpty()) {
    QVERIFY(QFileInfo(book).size() > 0);
  } else {
    QCOMPARE(p.presenter.shown.last().style, 48);
    QCOMPARE(p.ctx->serverData.value("SERVER^ES_REPORT"), kept);
    QCOMPARE(listing(p.dir(), p.ctx->logFolder), before);
  }
  QCOMPARE(inodeOf(p.databaseFile()), database);
  QVERIFY(QFileInfo(out + "/link.xlsx").isSymLink());
  QVERIFY(Schema::looksLikeOurs(p.ctx->db()));
  QFile ini(p.ctx->iniFilePath);
  QVERIFY(ini.open(QIODevice::ReadOnly));
  QCOMPARE(ini.readAll(), settings);
  QFile old(readOnly);
  QVERIFY(old.open(QIODevice::ReadOnly));
  QCOMPARE(old.readAll(), QByteArray("old"));
  QFile(out + "/ro").setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A 100-character 商品名 and a 50-character 単位 keep every column at its width, so that the
// figures stay on the sheet: the cells show them cut, the tool tip and the editor whole.
void tst_frmReport_ES::longTextsKeepTheColumns() {
  Env e;
  auto s = e.open();
  s->resize(1100, 760);
  s->show();
  QList<double> widths;
  for (int c = 1; c <= 13; ++c) widths << s->spdList->colWidth(c);
  QString name;
  while (name.size() < 100) name += QStringLiteral("業務用カラー複合機（両面・ステープル付）");
  name.truncate(100);
  QString unit;
  while (unit.size() < 50) unit += QStringLiteral("セット（保守契約込み）");
  unit.truncate(50);
  type(*s, 1, 1, name);
  type(*s, 2, 1, "2");
  type(*s, 4, 1, "450000");
  type(*s, 3, 2, unit);
  s->spdList->setText(1, 2, QStringLiteral("設置"));
  type(*s, 2, 2, "1");
  type(*s, 4, 2, "30000");
  QCOMPARE(s->spdList->text(1, 1), name);
  QCOMPARE(s->spdList->text(3, 2), unit);
  for (int c = 1; c <= 13; ++c) QCOMPARE(s->spdList->colWidth(c), widths[c - 1]);
  for (int c = 1; c <= 13; ++c) QCOMPARE(s->spdListKei->colWidth(c), widths[c - 1]);
  const auto tip = [&](int col, int row) {
    return s->spdList->model()->data(s->spdList->model()->index(row - 1, col - 1), Qt::ToolTipRole).toString();
  };
  QCOMPARE(tip(1, 1), name);
  QCOMPARE(tip(3, 2), unit);
  QCOMPARE(tip(1, 2), QString());  // 設置 fits: no tip
  QCOMPARE(s->txtGokei->text(), QStringLiteral("930,000"));
  s->spdList->setActiveCell(1, 3);
  QVERIFY(s->grab().save(testOutputPath("frmReport_ES_longTexts.png")));
  s->reject();
  QCOMPARE(e.host.cache.lines(s->getAKESNO()).value(1).name, name);
  QCOMPARE(e.host.cache.lines(s->getAKESNO()).value(2).unit, unit);
}

// A stored rate, or the default rate of a new estimate, longer than the rate box holds: the sheet
// names it when it opens, a sheet closed with the box left alone keeps the rate whole, and a rate
// the user types is what is kept.
void tst_frmReport_ES::leaseRateLongerThanItsBoxIsKept_data() {
  QTest::addColumn<bool>("stored");  // a stored estimate; else a new one with the default
  QTest::addColumn<QString>("rate");
  QTest::addColumn<QString>("shown");  // the box
  QTest::addColumn<QString>("typed");  // empty: the box left alone
  QTest::newRow("stored, left alone") << true << "123.4567" << "123.456" << QString();
  QTest::newRow("stored, typed") << true << "123.4567" << "123.456" << "2.5";
  QTest::newRow("default, left alone") << false << "234.5678" << "234.567" << QString();
  QTest::newRow("default, typed") << false << "234.5678" << "234.567" << "2.5";
  // More decimals than the box shows.
  QTest::newRow("stored 1.23456789, left alone") << true << "1.23456789" << "1.2346" << QString();
  QTest::newRow("default 2.123456, left alone") << false << "2.123456" << "2.1235" << QString();
  QTest::newRow("default 2.123456, typed") << false << "2.123456" << "2.1235" << "2.5";
}

void tst_frmReport_ES::leaseRateLongerThanItsBoxIsKept() {
  QFETCH(bool, stored);
  QFETCH(QString, rate);
  QFETCH(QString, shown);
  QFETCH(QString, typed);
  Env e;
  e.p.ctx->serverData.set(QStringLiteral("OPTION^LEASE"), stored ? QStringLiteral("1.5") : rate);
  if (stored) {
    EstimateHeader h;
    h.csno = kCustomer;
    h.leaseRate = rate;
    e.host.cache.setHeader(12, h);
    e.host.cache.setState(12, EstimateState::Stored);
    e.host.cache.setLines(12, {{1, cached("本体", "2", "1000")}});
  }
  e.p.presenter.expect(QStringLiteral("「リース料率」：%1\r\n　→ %2").arg(rate, shown));
  auto s = e.open(stored ? 12 : 0);
  QCOMPARE(e.p.presenter.pending(), 0);
  // A new estimate has nothing stored yet: the rate is the settings' default, told as such.
  QCOMPARE(e.p.presenter.shown.last().text,
           (stored ? QStringLiteral("保存されている次の値は") : QStringLiteral("設定されている次の既定値は")) +
               QStringLiteral("、この画面にそのまま表示できません。\r\n「リース料率」：%1\r\n　→ %2\r\n").arg(rate, shown) +
               (stored ? QStringLiteral("欄を変更しなければ、保存されている値のまま残ります。")
                       : QStringLiteral("欄を変更しなければ、既定値のまま保存されます。")) +
               QStringLiteral("欄を変更して保存すると、表示している値（→の後）が保存されます。"));
  QCOMPARE(s->txtLeaseRate->text(), shown);
  if (!typed.isEmpty()) {
    s->txtLeaseRate->setFocus();
    s->txtLeaseRate->selectAll();
    typeAsUser(s->txtLeaseRate, typed);
    QTest::keyClick(s->txtLeaseRate, Qt::Key_Return);
  }
  if (!stored) type(*s, 2, 1, "見積品");
  s->accept();
  const EstimateHeader back = *e.host.cache.header(s->getAKESNO());
  QCOMPARE(back.leaseRate, typed.isEmpty() ? rate : QStringLiteral("2.500"));
  // The deal save stores the rate kept with every decimal, a typed one as its box shows it.
  Db& db = e.p.ctx->db();
  {
    Transaction tx(db);
    mdlReport_ES_GetData(db, e.host.cache, kDeal, s->getAKESNO());
    tx.commit();
  }
  QCOMPARE(db.scalar("SELECT LEASE_RATE FROM T_AKES_D WHERE AKNO = ?", {kDeal}).toDouble(),
           typed.isEmpty() ? rate.toDouble() : 2.5);
  QCOMPARE(e.p.presenter.unexpected, QStringList());
}

// A line's name or unit stored over a line break shows on one line; a sheet that leaves those
// cells alone keeps them as stored, wherever the line has moved, and a cell the user changes
// stores what it shows.
void tst_frmReport_ES::lineCellsLeftAloneKeepTheirStoredText() {
  Env e;
  EstimateHeader h;
  h.csno = kCustomer;
  e.host.cache.setHeader(12, h);
  e.host.cache.setState(12, EstimateState::Stored);
  EstimateLine first = cached("本\n体", "2", "1000");
  first.unit = QStringLiteral("式\t");
  e.host.cache.setLines(12, {{1, first}, {2, cached("設\r\n置", "1", "3000")}, {3, cached("保守", "1", "500")}});
  auto s = e.open(12);
  // The first name's cell entered and left: its editor gave back the line break as a blank.
  type(*s, 1, 1, QStringLiteral("本 体"));
  // 保守 goes up above 設置, and 設置's name is typed anew.
  s->spdList->setActiveCell(1, 3);
  s->mnuReport_ESUp_Click();
  type(*s, 1, 3, QStringLiteral("設置工事"));
  s->accept();
  const QMap<int, EstimateLine> lines = e.host.cache.lines(12);
  QCOMPARE(lines.value(1).name, QStringLiteral("本\n体"));
  QCOMPARE(lines.value(1).unit, QStringLiteral("式\t"));
  QCOMPARE(lines.value(2).name, QStringLiteral("保守"));
  QCOMPARE(lines.value(3).name, QStringLiteral("設置工事"));
  QCOMPARE(lines.value(1).money, QStringLiteral("2000"));
}

// A stored document opened and closed with OK, nothing typed, is as read: the deal save leaves
// it alone (a finer lease rate, blank names and all).
void tst_frmReport_ES::sheetLeftAsOpenedLeavesTheDocumentAsRead() {
  Env e;
  e.p.ctx->db().execute("UPDATE T_AKES_D SET LEASE_RATE = 1.234567, NOTES = '一行目' || ASCII_CHAR(13) || ASCII_CHAR(10) || '二行目' "
                        "WHERE AKESNO = 101");
  // Read into the cache as the deal editor does before it opens the sheet.
  mdlReport_ES_GetES(e.p.ctx->db(), e.host.cache, 9, 101);
  // The box shows the rate to four places: the stored one is named at each opening.
  const QString named = QStringLiteral("「リース料率」：1.234567\r\n　→ 1.2346");
  e.p.presenter.expect(named);
  auto s = e.open(101);
  s->accept();
  QVERIFY(e.host.cache.unchangedSinceRead(101));
  // A box changed is a change.
  e.p.presenter.expect(named);
  auto again = e.open(101);
  again->txtESNO->setText(QStringLiteral("E-9"));
  again->accept();
  QVERIFY(!e.host.cache.unchangedSinceRead(101));
}

// A document another tool stored with values the sheet's boxes and cells cannot show: the
// sheet names each of them once, when it opens, by the screen's own labels.
void tst_frmReport_ES::openingNamesWhatTheBoxesCannotShow() {
  Env e;
  Db& db = e.p.ctx->db();
  db.execute("UPDATE T_AKES_D SET PRINTYMD = '20259999', TAX = 2, LEASE = 7, LEASE_RATE = 1.23456789, "
             "CTLEASE_RATE = 0.12345, DELI_PLACE = ' 本社 ', LEASE_CP = ' 東京リース ' WHERE AKESNO = 101");
  db.execute("UPDATE T_AKESBR SET NAME = '本' || ASCII_CHAR(10) || '体', AMOUNT = 3.1234, UNIT_PRICE = 1000, "
             "MONEY = 3000 WHERE AKESNO = 101 AND AKBRSEQ = 2");
  db.execute("UPDATE T_AKESBR SET UNIT = '式' || ASCII_CHAR(9), FIELDS = '0~1~0~9' WHERE AKESNO = 101 AND AKBRSEQ = 3");
  mdlReport_ES_GetES(db, e.host.cache, 9, 101);
  e.p.presenter.expect("保存されている次の値は");
  auto s = e.open(101);
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(e.p.presenter.shown.size(), 1);
  QCOMPARE(e.p.presenter.shown.last().text,
           QStringLiteral("保存されている次の値は、この画面にそのまま表示できません。\r\n"
                          "「前回発行日」：20259999\r\n　→ （空欄）\r\n"
                          "「見積価格区分」：2\r\n　→ 税込\r\n"
                          "「リース価格区分」：7\r\n　→ 非表示\r\n"
                          "「リース料率」：1.23456789\r\n　→ 1.2346\r\n"
                          "「契約リース料率」：0.12345\r\n　→ 0.1234\r\n"
                          "「2行目の商品名」：本（改行）体\r\n　→ 本 体\r\n"
                          "「2行目の数量」：3.1234\r\n　→ 3.12\r\n"
                          "「3行目の単位」：式（タブ）\r\n　→ 式\r\n"
                          "「3行目の行スタイル」：0~1~0~9\r\n　→ 0~1~0\r\n"
                          "欄を変更しなければ、保存されている値のまま残ります。"
                          "欄を変更して保存すると、表示している値（→の後）が保存されます。"));
  s->resize(1100, 760);
  s->grab().save(testOutputPath("frmReport_ES_stored.png"));
  // Blanks around a text are shown as they are, and nothing is named for them.
  QCOMPARE(s->cmbDeliPlace->currentText(), QStringLiteral(" 本社 "));
  QCOMPARE(s->txtLeaseC->text(), QStringLiteral(" 東京リース "));
  QVERIFY(s->OptTax1->isChecked() && s->OptLease1->isChecked());
  s->accept();
  QVERIFY(e.host.cache.unchangedSinceRead(101));
  QCOMPARE(e.p.presenter.unexpected, QStringList());
}

// A line whose stored amount is not its quantity times its price shows the stored amount, and
// the totals are reckoned from it; the amount is reckoned anew only once the user changes that
// line's quantity or price, and only then do the totals move from those the sheet opened with.
void tst_frmReport_ES::amountOnlyReckonedIsNoChange() {
  Env e;
  Db& db = e.p.ctx->db();
  db.execute("UPDATE T_AKESBR SET AMOUNT = 3.1234, UNIT_PRICE = 1000, MONEY = 3000 WHERE AKESNO = 101 AND AKBRSEQ = 1");
  db.execute("UPDATE T_AKESBR SET AMOUNT = 1, UNIT_PRICE = 123, MONEY = 456 WHERE AKESNO = 101 AND AKBRSEQ = 2");
  mdlReport_ES_GetES(db, e.host.cache, 9, 101);
  // The amounts show as stored: only the quantity its cell cannot show is named.
  const QString named = QStringLiteral(
      "保存されている次の値は、この画面にそのまま表示できません。\r\n「1行目の数量」：3.1234\r\n　→ 3.12\r\n"
      "欄を変更しなければ、保存されている値のまま残ります。欄を変更して保存すると、表示している値（→の後）が保存されます。");
  const auto open = [&] {
    e.p.presenter.expect(named);
    auto s = e.open(101);
    [&] { QCOMPARE(e.p.presenter.shown.last().text, named); }();
    return s;
  };
  const auto tip = [](frmReport_ES& s, int row) {
    return s.spdList->model()->data(s.spdList->model()->index(row - 1, 4), Qt::ToolTipRole).toString();
  };
  auto s = open();
  QCOMPARE(s->spdList->text(5, 1), QStringLiteral("3,000"));
  QCOMPARE(s->spdList->text(5, 2), QStringLiteral("456"));
  QCOMPARE(s->txtGokei->text(), QStringLiteral("3,456"));
  // 数量×単価 as shown: 3.12 × 1,000.
  QCOMPARE(tip(*s, 1), QStringLiteral("保存されている金額です（数量×単価は3,120）。\n数量か単価を変更すると、数量×単価で計算し直します。"));
  QVERIFY(tip(*s, 2).startsWith(QStringLiteral("保存されている金額です（数量×単価は123）。")));
  QCOMPARE(tip(*s, 3), QString());
  // For a person to look at: the sheet and the amount's tip as the cell shows it.
  s->resize(1100, 760);
  s->grab().save(testOutputPath("frmReport_ES_keptAmounts.png"));
  QToolTip::showText(s->spdList->viewport()->mapToGlobal(s->spdList->visualRect(s->spdList->model()->index(0, 4)).center()),
                     tip(*s, 1), s->spdList->viewport());
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("qtooltip_label")) w->grab().save(testOutputPath("frmReport_ES_keptAmountTip.png"));
  QToolTip::hideText();
  // Closed as opened: nothing changed, the row's figures included.
  s->reject();
  QVERIFY(!s->changed());
  QVERIFY(!s->totalsMoved());
  QVERIFY(e.host.cache.unchangedSinceRead(101));
  // A name typed: the document changed, its amounts and totals did not.
  auto named2 = open();
  type(*named2, 1, 5, QStringLiteral("保守"));
  named2->accept();
  QVERIFY(named2->changed());
  QVERIFY(!named2->totalsMoved());
  QCOMPARE(named2->URIAGE(), 3456 * kCurrencyScale);
  QCOMPARE(e.host.cache.lines(101).value(1).money, QStringLiteral("3000"));
  QCOMPARE(e.host.cache.lines(101).value(2).money, QStringLiteral("456"));
  // Line 2's quantity typed and typed back: the stored amount again.
  auto back = open();
  type(*back, 2, 2, QStringLiteral("3"));
  QCOMPARE(back->spdList->text(5, 2), QStringLiteral("369"));
  QCOMPARE(tip(*back, 2), QString());
  type(*back, 2, 2, QStringLiteral("1"));
  QCOMPARE(back->spdList->text(5, 2), QStringLiteral("456"));
  back->accept();
  QVERIFY(!back->totalsMoved());
  QCOMPARE(e.host.cache.lines(101).value(2).money, QStringLiteral("456"));
  // Line 2's quantity changed: its amount is the sheet's figure, and the totals moved with it.
  auto typed = open();
  type(*typed, 2, 2, QStringLiteral("3"));
  QCOMPARE(typed->txtGokei->text(), QStringLiteral("3,369"));
  typed->accept();
  QVERIFY(typed->totalsMoved());
  QCOMPARE(typed->URIAGE(), 3369 * kCurrencyScale);
  QCOMPARE(e.host.cache.lines(101).value(1).money, QStringLiteral("3000"));
  QCOMPARE(e.host.cache.lines(101).value(2).money, QStringLiteral("369"));
  // Opened again, the changed line's amount is reckoned, the other stays as stored.
  auto again = open();
  QCOMPARE(again->spdList->text(5, 1), QStringLiteral("3,000"));
  QCOMPARE(again->spdList->text(5, 2), QStringLiteral("369"));
  QCOMPARE(again->txtGokei->text(), QStringLiteral("3,369"));
  again->reject();
  QVERIFY(!again->totalsMoved());
  QCOMPARE(e.p.presenter.unexpected, QStringList());
}

// A stored document whose quantities have more decimals than OPTION^Small_Number gives the
// sheet's 数量 cell (3.1234 and 2.5; 0, a value that is no number or one beyond 4 giving none):
// the sheet names each at opening, by what its cell shows, and keeps it as stored; the line's
// figures come from the quantity shown (cost 800, standard price 1,200); the print of the
// estimate shows the quantity as the sheet shows it, the amount as stored.
void tst_frmReport_ES::storedQuantityAsShown_data() {
  QTest::addColumn<QString>("smallNumber");
  QTest::addColumn<QStringList>("shown");  // 数量 of lines 1 and 2 as the sheet shows them
  QTest::addColumn<QStringList>("named");  // the lines of the opening's warning; empty: none
  QTest::addColumn<QString>("figures");    // line 1: 原価合計|粗利合計|粗利率|標準合計
  const QString first = QStringLiteral("「1行目の数量」：3.1234\r\n　→ ");
  const QString second = QStringLiteral("「2行目の数量」：2.5\r\n　→ 3");
  QTest::newRow("0") << "0" << QStringList{"3", "3"} << QStringList{first + "3", second} << "2,400|600|20.0|3,600";
  QTest::newRow("1") << "1" << QStringList{"3.1", "2.5"} << QStringList{first + "3.1"} << "2,480|520|17.3|3,720";
  QTest::newRow("2") << "2" << QStringList{"3.12", "2.50"} << QStringList{first + "3.12"} << "2,496|504|16.8|3,744";
  QTest::newRow("3") << "3" << QStringList{"3.123", "2.500"} << QStringList{first + "3.123"} << "2,498|502|16.7|3,748";
  QTest::newRow("4") << "4" << QStringList{"3.1234", "2.5000"} << QStringList{} << "2,499|501|16.7|3,748";
  QTest::newRow("5 reads as 0") << "5" << QStringList{"3", "3"} << QStringList{first + "3", second}
                                << "2,400|600|20.0|3,600";
  QTest::newRow("no number reads as 0") << "x" << QStringList{"3", "3"} << QStringList{first + "3", second}
                                        << "2,400|600|20.0|3,600";
}

void tst_frmReport_ES::storedQuantityAsShown() {
  QFETCH(QString, smallNumber);
  QFETCH(QStringList, shown);
  QFETCH(QStringList, named);
  QFETCH(QString, figures);
  Env e;
  Db& db = e.p.ctx->db();
  e.p.ctx->serverData.set(QStringLiteral("OPTION^Small_Number"), smallNumber);
  db.execute("UPDATE T_AKESBR SET AMOUNT = 3.1234, UNIT_PRICE = 1000, MONEY = 3000, SD_PRICE = 1200, COST = 800 "
             "WHERE AKESNO = 101 AND AKBRSEQ = 1");
  db.execute("UPDATE T_AKESBR SET AMOUNT = 2.5, UNIT_PRICE = 1000, MONEY = 2500 WHERE AKESNO = 101 AND AKBRSEQ = 2");
  mdlReport_ES_GetES(db, e.host.cache, 9, 101);
  if (!named.isEmpty())
    e.p.presenter.expect(QStringLiteral("保存されている次の値は、この画面にそのまま表示できません。\r\n") + named.join(QStringLiteral("\r\n")) +
                         QStringLiteral("\r\n欄を変更しなければ"));
  auto s = e.open(101);
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(e.p.presenter.shown.size(), named.isEmpty() ? 0 : 1);
  QCOMPARE((QStringList{s->spdList->text(2, 1), s->spdList->text(2, 2)}), shown);
  QCOMPARE(s->spdList->text(5, 1), QStringLiteral("3,000"));
  QCOMPARE((QStringList{s->spdList->text(8, 1), s->spdList->text(9, 1), s->spdList->text(10, 1), s->spdList->text(13, 1)})
               .join(u'|'),
           figures);
  s->accept();
  QVERIFY(e.host.cache.unchangedSinceRead(101));
  QCOMPARE(e.host.cache.lines(101).value(1).amount, QStringLiteral("3.1234"));

  XlsReport xls(*e.p.ctx);
  const QString path = e.p.path("printed.xlsx");
  QVERIFY(mdlReport_ES_Print(*e.p.ctx, xls, e.host.cache, 9, 101, QStringLiteral("複合機更新"), true, path));
  const XlWorkbook book = readXlsx(path);
  ReportBook tb;
  tb.open(qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt/ReportES.xlsx");
  const QHash<QString, QPoint> m = tb.markers("ReportES");
  const auto printed = [&](const char* marker, int line) {
    const QPoint at = m.value(QLatin1String(marker));
    return book.sheets[0].value(at.y() - 1 + line - 1, at.x());
  };
  for (int line = 1; line <= 2; ++line)
    QCOMPARE(printed("amount", line).toDouble(), shown[line - 1].toDouble());
  QCOMPARE(printed("money", 1).toDouble(), 3000.0);
  QCOMPARE(printed("money", 2).toDouble(), 2500.0);
}

QTEST_MAIN(tst_frmReport_ES)
#include "tst_frmReport_ES.moc"
