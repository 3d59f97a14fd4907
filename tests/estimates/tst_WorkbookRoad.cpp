#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "../customers_deals/CustomerFixture.h"
#include "../customers_deals/DealFixture.h"
#include "StoredRows.h"
#include "core/Colors.h"
#include "core/Settings.h"
#include "customers_deals/DealStore.h"
#include "customers_deals/frmAKEdit.h"
#include "estimates/EstimateSeams.h"
#include "estimates/EstimateWorkbook.h"
#include "estimates/EstimatesScreens.h"
#include "estimates/ExcelHandOver.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/MessagePresenter.h"
#include "platform/xl/Xlsx.h"
#include "schedule/EntryPickers.h"
#include "shell/frmMain.h"

using namespace csfix;

// The estimate workbook from the real deal editor, with another user saving the same deal on a
// connection of his own: 起動 from an editor left open, a return after the row changed, and the
// questions a return asks before anything of it is written.

// Catches what the program hands to the desktop to open.
class DesktopStandIn : public QObject {
  Q_OBJECT
 public:
  QStringList opened;
 public slots:
  void open(const QUrl& url) { opened << url.toLocalFile(); }
};

namespace {

QStringList rows(Db& db, const QString& sql, const QVariantList& params = {}) { return storedRows(db, sql, params); }

// Every row of every table a workbook's road touches.
QStringList everyTable(Db& db) {
  QStringList out;
  for (const char* table : {"M_AK", "T_AKES", "T_AKES_D", "T_AKESBR", "T_AKEXCEL", "T_AKESTMP"}) {
    QStringList r = rows(db, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
    r.sort();
    out << QLatin1String(table) + QStringLiteral(": ") + r.join(QStringLiteral(" | "));
  }
  return out;
}

QStringList gridColumn(frmAKEdit& d, int col) {
  QStringList out;
  for (int r = 1; r <= d.spdList->maxRows(); ++r) out << d.spdList->text(col, r);
  return out;
}

QVariant named(const XlSheet& s, const QString& name) {
  const XlRange r = PNX_EstimateName(s, name);
  return s.value(r.firstRow, r.firstCol);
}

const QString kAsk = QStringLiteral("見積書の更新を反映させますか？");
const QString kLogged = QStringLiteral("【更新】案件No : 1 見積一覧 2行目（見積書ファイル）");

}  // namespace

class tst_WorkbookRoad : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void bootFromAStaleEditor_data();
  void bootFromAStaleEditor();
  void bootOfADealGoneAsksNothing_data();
  void bootOfADealGoneAsksNothing();
  void returnAfterTheRowChanged_data();
  void returnAfterTheRowChanged();
  void returnFollowsItsRow_data();
  void returnFollowsItsRow();
  void bootAfterANewerSheet_data();
  void bootAfterANewerSheet();
  void returnAskedBeforeAnythingIsWritten_data();
  void returnAskedBeforeAnythingIsWritten();
  void declinedReplaceKeepsTheStoredWorkbook_data() { TestProgram::addModeRows(); }
  void declinedReplaceKeepsTheStoredWorkbook();

 private:
  // Runs `work` in Taro's deal editor on deal 1.
  void inDealEditor(const std::function<void(frmAKEdit&)>& work);
  // 起動 on grid row `row`; the working file opened, or empty.
  QString boot(frmAKEdit& d, int row);
  // The working file saved in the spreadsheet, one minute later, with its first line's item
  // and price.
  void saveInSpreadsheet(const QString& path, const QString& item, double price);
  // The same with the first line's item, 数量, 単価 and 原価 (価格 left empty).
  void saveLineInSpreadsheet(const QString& path, const QString& item, double quantity, double tanka, double genka);
  // Hanako's deal editor saves row `row`'s estimate sheet: a new estimate holding `lines` ("name
  // quantity price"), the sheet's totals into the row.
  void hanakoSavesSheet(int row, const QStringList& lines, const QString& uriage, const QString& arari);
  QStringList tmpRows() { return rows(db(), "SELECT TNNO, AKNO, AKESSEQ, CAST(URIAGE AS INTEGER), FLG FROM T_AKESTMP"); }
  QStringList list() {
    return rows(db(), "SELECT AKESSEQ, CAST(URIAGE AS INTEGER), CAST(ARARI AS INTEGER), AKESTNNO FROM T_AKES WHERE AKNO = 1 ORDER BY AKESSEQ");
  }
  QStringList items() {
    return rows(db(), "SELECT AKESSEQ, CELLVALUE FROM T_AKEXCEL WHERE AKNO = 1 AND AKKBN = 101 AND AKLINE = 1 ORDER BY AKESSEQ");
  }
  Db& db() { return p->ctx->db(); }

  std::unique_ptr<TestProgram> p;
  std::unique_ptr<OtherUser> hanako;
  DesktopStandIn desktop;
  frmMain* frame = nullptr;
  QTemporaryDir home;
};

void tst_WorkbookRoad::init() {
  qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8());
  QVERIFY(home.isValid());
  qputenv("HOME", QFile::encodeName(home.path()));
  qunsetenv("XDG_CONFIG_HOME");
  QDir(home.path()).removeRecursively();
  QDir().mkpath(home.path());
  QFETCH(TestProgram::Mode, mode);
  p = std::make_unique<TestProgram>(true, mode);
  addRows(p->connect());
  p->loginAs(kTaro);
  settings(*p, 1);
  PNX_LoadColors(*p->ctx);
  p->ctx->serverData.set(QStringLiteral("SHEET^XLTSHEET"), qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt");
  for (const auto& [seq, uriage, arari] : {std::tuple{1, 1000, 250}, {2, 2000, 500}, {3, 3000, 900}})
    db().execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO) VALUES (1, ?, '20261201', ?, ?, ?)",
                 {seq, uriage, arari, kTaro});
  registerEstimatesScreens();
  frame = PNX_OpenMainFrame(*p->ctx);
  frame->timAK->setInterval(10);
  frame->timAK->stop();
  hanako = std::make_unique<OtherUser>(*p, kHanako);
  desktop.opened.clear();
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
}

void tst_WorkbookRoad::cleanup() {
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  if (frame) frame->close();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmLogin")) delete w;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  frame = nullptr;
  QCOMPARE(p->presenter.pending(), 0);
  QVERIFY2(p->presenter.unexpected.isEmpty(), qPrintable(p->presenter.unexpected.join('\n')));
  hanako.reset();
  p.reset();
}

void tst_WorkbookRoad::inDealEditor(const std::function<void(frmAKEdit&)>& work) {
  p->dialogs.expectDialog([&](QDialog& d) {
    work(static_cast<frmAKEdit&>(d));
    d.reject();
  });
  EntryPickRequest req;
  req.ankenNo = 1;
  PNX_EditDeal(*p->ctx, nullptr, req);
  QCOMPARE(p->dialogs.pending(), 0);
}

QString tst_WorkbookRoad::boot(frmAKEdit& d, int row) {
  const qsizetype before = desktop.opened.size();
  d.spdList->setActiveCell(2, row);
  d.mnuAKEditBoot->trigger();
  if (desktop.opened.size() == before) return {};
  PNX_ExcelReturns(*p->ctx).poll.setInterval(10);
  return desktop.opened.last();
}

void tst_WorkbookRoad::saveInSpreadsheet(const QString& path, const QString& item, double price) {
  const QDateTime before = QFileInfo(path).lastModified();
  XlWorkbook book = readXlsx(path);
  XlSheet& s = book.sheets[0];
  const XlRange name = PNX_EstimateName(s, "AKNAME");
  s.setValue(name.firstRow, name.firstCol, item);
  const XlRange kakaku = PNX_EstimateName(s, "KAKAKU");
  s.setValue(kakaku.firstRow, kakaku.firstCol, price);
  writeXlsx(book, path);
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadWrite));
  QVERIFY(f.setFileTime(before.addSecs(60), QFileDevice::FileModificationTime));
}

void tst_WorkbookRoad::saveLineInSpreadsheet(const QString& path, const QString& item, double quantity, double tanka,
                                             double genka) {
  const QDateTime before = QFileInfo(path).lastModified();
  XlWorkbook book = readXlsx(path);
  XlSheet& s = book.sheets[0];
  const auto put = [&](const char* name, const QVariant& v) {
    const XlRange r = PNX_EstimateName(s, QLatin1String(name));
    s.setValue(r.firstRow, r.firstCol, v);
  };
  put("AKNAME", item);
  put("SURYO", quantity);
  put("TANKA", tanka);
  put("KAKAKU", QVariant());
  put("GENKA", genka);
  writeXlsx(book, path);
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadWrite));
  QVERIFY(f.setFileTime(before.addSecs(60), QFileDevice::FileModificationTime));
}

void tst_WorkbookRoad::hanakoSavesSheet(int row, const QStringList& lines, const QString& uriage, const QString& arari) {
  saveAsAnotherUser(hanako->ctx.db(), 1, [&](DealInput& in, EstimateCache& cache) {
    const int key = cache.newTemporaryKey();
    EstimateHeader h;
    h.csno = in.csno;
    cache.setHeader(key, h);
    QMap<int, EstimateLine> sheet;
    for (const QString& l : lines) {
      const QStringList f = l.split(' ');
      EstimateLine line;
      line.name = f[0];
      line.amount = f[1];
      line.unitPrice = f[2];
      line.money = QString::number(f[1].toInt() * f[2].toInt());
      line.sdPrice = line.cost = QStringLiteral("0");
      sheet.insert(int(sheet.size()) + 1, line);
    }
    cache.setLines(key, sheet);
    cache.setState(key, EstimateState::New);
    in.rows[row - 1].akesno = QString::number(key);
    in.rows[row - 1].uriage = uriage;
    in.rows[row - 1].arari = arari;
  });
}

// Taro's editor is open on deal 1 when Hanako deletes its row 2 (row 3 moves up) or changes
// row 2's 売上額 from 2,000 to 2,500 and saves. 起動 on row 2 from Taro's editor is refused,
// naming the row, makes no workbook and writes nothing, and the editor reads its list again;
// the next 起動 makes the workbook from the row as stored.
void tst_WorkbookRoad::bootFromAStaleEditor_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");
  QTest::addColumn<QStringList>("grid");  // 売上額 shown after the refusal
  QTest::addColumn<double>("tanka");      // the new workbook's unit price
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow(name + ": row 2 deleted") << mode << "deleted" << QStringList{"1,000", "3,000"} << 3000.0;
    QTest::newRow(name + ": row 2's sales 2,000 -> 2,500") << mode << "changed" << QStringList{"1,000", "2,500", "3,000"}
                                                         << 2500.0;
  }
}

void tst_WorkbookRoad::bootFromAStaleEditor() {
  QFETCH(QString, change);
  QFETCH(QStringList, grid);
  QFETCH(double, tanka);
  inDealEditor([&](frmAKEdit& d) {
    QCOMPARE(gridColumn(d, 3), (QStringList{"1,000", "2,000", "3,000"}));
    saveAsAnotherUser(hanako->ctx.db(), 1, [&](DealInput& in) {
      if (change == "deleted") in.rows.removeAt(1);
      else in.rows[1].uriage = QStringLiteral("2500");
    });
    const QStringList stored = everyTable(db());

    p->presenter.expect(QStringLiteral("案件「システム更新」の見積一覧の2行目は、画面を開いた後に他のユーザまたはCSVの取込で変更または削除されました。\r\n"
                                       "見積書ファイルは作成せず、見積一覧を読み込み直します。内容を確認してから、もう一度起動してください。"));
    QVERIFY(boot(d, 2).isEmpty());
    QCOMPARE(p->presenter.shown.last().style, 48);
    QCOMPARE(everyTable(db()), stored);
    QVERIFY(!frame->timAK->isActive());
    QCOMPARE(gridColumn(d, 3), grid);
    QVERIFY(!d.hasUnsavedChanges());
    // Kept for a look: the editor with its list read again.
    d.grab().save(testOutputPath(QStringLiteral("workbook-boot-refused-%1.png").arg(change)));

    const QString path = boot(d, 2);
    QVERIFY(!path.isEmpty());
    QCOMPARE(named(readXlsx(path).sheets[0], "TANKA").toDouble(), tanka);
    QCOMPARE(tmpRows(), QStringList{QStringLiteral("%1,1,2,%2,0").arg(kTaro).arg(int(tanka))});
  });
}

// Hanako deletes deal 1 (or a deal import leaves it out) while Taro's editor holds it, with a
// row added, an amount typed or nothing changed. 起動 says at once that the deal is gone and
// that no workbook is made: it asks no question to save first (a save could not be carried
// out), writes nothing and opens no file.
void tst_WorkbookRoad::bootOfADealGoneAsksNothing_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("gone");
  for (const auto& [name, mode] : TestProgram::modes())
    for (const char* start : {"a new row", "an amount typed", "nothing changed"})
      for (const char* gone : {"deleted", "removed"})
        QTest::newRow(name + ": " + start + ", deal " + gone) << mode << QString(start) << QString(gone);
}

void tst_WorkbookRoad::bootOfADealGoneAsksNothing() {
  QFETCH(QString, start);
  QFETCH(QString, gone);
  inDealEditor([&](frmAKEdit& d) {
    int row = 2;
    if (start == "a new row") {
      d.mnuAKEditAdd->trigger();
      row = d.spdList->maxRows();
    } else if (start == "an amount typed") {
      d.spdList->setText(3, 2, QStringLiteral("2500"));
    }
    QCOMPARE(d.hasUnsavedChanges(), start != "nothing changed");
    if (gone == "deleted")
      DealStore(hanako->ctx.db()).markDeleted(1);
    else
      hanako->ctx.db().execute("DELETE FROM M_AK WHERE AKNO = 1");
    const QStringList stored = everyTable(db());
    const qsizetype shown = p->presenter.shown.size();
    p->presenter.expect(QStringLiteral("案件「システム更新」は、画面を開いた後に他のユーザ、案件一覧またはCSVの取込で削除されました。\r\n"
                                       "見積書ファイルは作成しません。"));
    QVERIFY(boot(d, row).isEmpty());
    QCOMPARE(p->presenter.pending(), 0);
    QCOMPARE(p->presenter.shown.size(), shown + 1);
    QCOMPARE(p->presenter.shown.last().style, 48);
    QCOMPARE(everyTable(db()), stored);
    QVERIFY(!frame->timAK->isActive());
  });
}

// 起動 on row 2 of an editor that is up to date; then Hanako changes row 2's 売上額 2,000 ->
// 2,500 or saves row 2's estimate sheet (an empty one: 0 / 0 with an estimate), before Taro
// saves the workbook, or while the question of its return waits; or she deletes row 1 (row 2
// moves up into its place) while the question waits. The return is refused, naming what
// happened to the row and who may have done it, nothing of it written, and Taro's editor shows
// Hanako's list. The row staged for the workbook follows its row. (Row 1 deleted before the
// save: returnFollowsItsRow.)
void tst_WorkbookRoad::returnAfterTheRowChanged_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<bool>("whileAsked");
  QTest::addColumn<QString>("change");
  QTest::addColumn<QString>("refusal");  // its first line
  QTest::addColumn<QStringList>("stored");  // the list after
  QTest::addColumn<QStringList>("grid");    // 売上額 shown after
  QTest::addColumn<QStringList>("staged");
  const QString changed = QString::fromUtf8(kExcelRowChangedText).section('\r', 0, 0);
  const QString moved = QString::fromUtf8(kExcelRowMovedWhileAskedText).section('\r', 0, 0).arg(1);
  const auto row = [](int seq, int uriage, int arari) { return QString("%1,%2,%3,%4").arg(seq).arg(uriage).arg(arari).arg(kTaro); };
  const QStringList staged{QString("%1,1,2,2000,0").arg(kTaro)};
  for (const auto& [name, mode] : TestProgram::modes()) {
    for (const bool asked : {false, true}) {
      const QByteArray when = asked ? ", while asked" : ", before the save";
      QTest::newRow(name + ": row 2's sales 2,000 -> 2,500" + when)
          << mode << asked << "sales" << changed << QStringList{row(1, 1000, 250), row(2, 2500, 500), row(3, 3000, 900)}
          << QStringList{"1,000", "2,500", "3,000"} << staged;
      QTest::newRow(name + ": row 2's estimate sheet saved" + when)
          << mode << asked << "sheet" << changed << QStringList{row(1, 1000, 250), row(2, 0, 0), row(3, 3000, 900)}
          << QStringList{"1,000", "0", "3,000"} << staged;
      if (asked)
        QTest::newRow(name + ": row 1 deleted" + when)
            << mode << asked << "row 1" << moved << QStringList{row(1, 2000, 500), row(2, 3000, 900)}
            << QStringList{"2,000", "3,000"} << QStringList{QString("%1,1,1,2000,0").arg(kTaro)};
    }
  }
}

void tst_WorkbookRoad::returnAfterTheRowChanged() {
  QFETCH(bool, whileAsked);
  QFETCH(QString, change);
  QFETCH(QString, refusal);
  QFETCH(QStringList, stored);
  QFETCH(QStringList, grid);
  QFETCH(QStringList, staged);
  const auto hanakoChanges = [&] {
    if (change == "sheet") {
      hanakoSavesSheet(2, {}, QStringLiteral("0"), QStringLiteral("0"));
      return;
    }
    saveAsAnotherUser(hanako->ctx.db(), 1, [&](DealInput& in) {
      if (change == "sales") in.rows[1].uriage = QStringLiteral("2500");
      else in.rows.removeAt(0);
    });
  };
  inDealEditor([&](frmAKEdit& d) {
    const QString path = boot(d, 2);
    QVERIFY(!path.isEmpty());
    if (whileAsked) {
      p->presenter.expect(kAsk, MsgAnswer::Yes, hanakoChanges);
    } else {
      hanakoChanges();
    }
    p->presenter.expect(refusal);
    saveInSpreadsheet(path, QStringLiteral("サーバ"), 6000.0);
    QTRY_COMPARE(p->presenter.pending(), 0);
    const QString text = p->presenter.shown.last().text;
    QVERIFY2(text.startsWith(refusal), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("案件No 1 の 2 行目")));
    QVERIFY(!text.contains(QStringLiteral("Excelからの取込")));
    QCOMPARE(list(), stored);
    QCOMPARE(items(), QStringList{});
    QCOMPARE(tmpRows(), staged);
    QVERIFY(p->logLines().filter(kLogged).isEmpty());
    // Read again: Hanako's list, and nothing to save.
    QCOMPARE(gridColumn(d, 3), grid);
    QVERIFY(!d.hasUnsavedChanges());
    if (change != "row 1") return;
    // As the refusal advises: the file saved again comes back onto the row at its new place.
    p->presenter.expect(kAsk, MsgAnswer::Yes);
    saveInSpreadsheet(path, QStringLiteral("サーバ"), 6500.0);
    QTRY_COMPARE(list(), (QStringList{QString("1,6500,5000,%1").arg(kTaro), QString("2,3000,900,%1").arg(kTaro)}));
    QCOMPARE(items(), QStringList{"1,サーバ"});
    QCOMPARE(p->logLines().filter(QStringLiteral("【更新】案件No : 1 見積一覧 1行目（見積書ファイル）")).size(), 1);
    QTRY_COMPARE(gridColumn(d, 3), (QStringList{"6,500", "3,000"}));
  });
}

// Rows 1 and 2 of deal 1 alike (2026/12/17, 1,000 / 400); 起動 on row 1 (file F1), then on
// row 2 (file F2). Then row 1 is deleted and the list saved, in Taro's own editor (削除, then
// the save) or by Hanako. F1, the deleted row's file, is refused as a deleted row's and writes
// nothing; F2, the kept row's own file, asks and comes back onto that row, now row 1.
void tst_WorkbookRoad::returnFollowsItsRow_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<bool>("own");
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow(name + ": deleted in Taro's editor") << mode << true;
    QTest::newRow(name + ": deleted by Hanako") << mode << false;
  }
}

void tst_WorkbookRoad::returnFollowsItsRow() {
  QFETCH(bool, own);
  db().execute("UPDATE T_AKES SET AKESYMD = '20261217', URIAGE = 1000, ARARI = 400 WHERE AKNO = 1 AND AKESSEQ IN (1, 2)");
  inDealEditor([&](frmAKEdit& d) {
    const QString f1 = boot(d, 1);
    const QString f2 = boot(d, 2);
    QVERIFY(!f1.isEmpty() && !f2.isEmpty());
    if (own) {
      d.spdList->setActiveCell(2, 1);
      d.mnuAKEditDel->trigger();
      p->presenter.expect(QStringLiteral("案件情報を更新しました。"));
      QCOMPARE(d.saveWithoutClosing(), DealSaveOutcome::Saved);
    } else {
      saveAsAnotherUser(hanako->ctx.db(), 1, [](DealInput& in) { in.rows.removeAt(0); });
    }
    QCOMPARE(tmpRows(), QStringList{QString("%1,1,1,1000,0").arg(kTaro)});
    const QStringList before = everyTable(db());

    const QString deleted = QString::fromUtf8(kExcelRowDeletedText).section('\r', 0, 0);
    p->presenter.expect(deleted);
    saveInSpreadsheet(f1, QStringLiteral("削除した行の品"), 6000.0);
    QTRY_COMPARE(p->presenter.pending(), 0);
    QVERIFY(p->presenter.shown.last().text.contains(QStringLiteral("案件No 1 の 1 行目")));
    QCOMPARE(everyTable(db()), before);

    p->presenter.expect(kAsk, MsgAnswer::Yes);
    saveInSpreadsheet(f2, QStringLiteral("残した行の品"), 7000.0);
    QTRY_COMPARE(list(), (QStringList{QString("1,7000,6400,%1").arg(kTaro), QString("2,3000,900,%1").arg(kTaro)}));
    QCOMPARE(items(), QStringList{"1,残した行の品"});
    QCOMPARE(p->logLines().filter(QStringLiteral("【更新】案件No : 1 見積一覧 1行目（見積書ファイル）")).size(), 1);
    QTRY_COMPARE(gridColumn(d, 3), (QStringList{"7,000", "3,000"}));
    QVERIFY(!d.hasUnsavedChanges());
  });
}

// Taro's workbook for row 2 came back (サーバ, 3 × 1,000 at a cost of 800: 3,000 / 600). Then
// Hanako, in a deal editor of her own, saves row 2's estimate sheet (an empty one: 0 / 0, or
// 2 × 100), types a new 売上額 into row 2, or changes only its 登録日. Taro's next 起動 of row 2
// says, before any file is made, that the stored workbook is older than the row, and lets him
// choose: はい starts from the stored workbook, いいえ from the row as it is now, キャンセル makes
// nothing. Either way the stored workbook stays as it was. A date alone asks nothing.
void tst_WorkbookRoad::bootAfterANewerSheet_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");
  QTest::addColumn<QString>("rowShown");  // the row's figures as the question names them; empty: no question
  QTest::addColumn<int>("answer");
  QTest::addColumn<double>("uriage");  // the row's 売上額 and 粗利額 now
  QTest::addColumn<double>("arari");
  const std::tuple<const char*, const char*, double, double> changes[] = {
      {"sheet 0 / 0", "売上額 0　粗利額 0（見積書あり）", 0, 0},
      {"sheet 2 × 100", "売上額 200　粗利額 40（見積書あり）", 200, 40},
      {"sales typed", "売上額 2,500　粗利額 600", 2500, 600}};
  for (const auto& [name, mode] : TestProgram::modes()) {
    for (const auto& [change, shown, uriage, arari] : changes)
      for (const auto& [answer, word] : {std::pair{int(MsgAnswer::Yes), "はい"}, {int(MsgAnswer::No), "いいえ"},
                                         {int(MsgAnswer::Cancel), "キャンセル"}})
        QTest::newRow(name + ": " + change + ", " + word) << mode << QString(change) << QString::fromUtf8(shown) << answer
                                                          << uriage << arari;
    QTest::newRow(name + ": date only") << mode << "date" << QString() << 0 << 3000.0 << 600.0;
  }
}

void tst_WorkbookRoad::bootAfterANewerSheet() {
  QFETCH(QString, change);
  QFETCH(QString, rowShown);
  QFETCH(int, answer);
  QFETCH(double, uriage);
  QFETCH(double, arari);
  inDealEditor([&](frmAKEdit& d) {
    const QString path = boot(d, 2);
    QVERIFY(!path.isEmpty());
    p->presenter.expect(kAsk, MsgAnswer::Yes);
    saveLineInSpreadsheet(path, QStringLiteral("サーバ"), 3, 1000, 800);
    QTRY_COMPARE(items(), QStringList{"2,サーバ"});
  });
  QCOMPARE(list().value(1), QString("2,3000,600,%1").arg(kTaro));

  if (change.startsWith("sheet"))
    hanakoSavesSheet(2, change == "sheet 0 / 0" ? QStringList{} : QStringList{"保守 2 100"},
                     QString::number(uriage), QString::number(arari));
  else
    saveAsAnotherUser(hanako->ctx.db(), 1, [&](DealInput& in) {
      if (change == "sales typed") in.rows[1].uriage = QStringLiteral("2500");
      else in.rows[1].akesymd = QStringLiteral("20261210");
    });
  const QStringList before = everyTable(db());
  const QStringList cells = rows(db(), "SELECT * FROM T_AKEXCEL ORDER BY AKESSEQ, AKKBN, AKLINE");

  inDealEditor([&](frmAKEdit& d) {
    const qsizetype shown = p->presenter.shown.size();
    if (!rowShown.isEmpty())
      p->presenter.expect(QStringLiteral("案件「システム更新」の見積一覧の2行目は、前回の見積書ファイルを反映した後に、"
                                         "案件編集、他のユーザまたはCSVの取込で見積書または金額が変更されています。\r\n"
                                         "　前回の見積書ファイル：売上額 3,000　粗利額 600\r\n"
                                         "　今の見積一覧の行：") +
                              rowShown + QStringLiteral("\r\n\r\n前回の見積書ファイルの明細から始めますか？"),
                          answer);
    const QString again = boot(d, 2);
    QCOMPARE(p->presenter.pending(), 0);
    QCOMPARE(p->presenter.shown.size(), shown + (rowShown.isEmpty() ? 0 : 1));
    if (!rowShown.isEmpty()) {
      QCOMPARE(p->presenter.shown.last().style, MsgStyle::YesNoCancel + MsgStyle::Question + MsgStyle::DefaultButton2);
      QVERIFY(p->presenter.shown.last().text.endsWith(QStringLiteral("「キャンセル」：見積書ファイルを作成しません。")));
    }
    // The stored workbook stays as it is, whatever the answer.
    QCOMPARE(rows(db(), "SELECT * FROM T_AKEXCEL ORDER BY AKESSEQ, AKKBN, AKLINE"), cells);
    if (answer == int(MsgAnswer::Cancel)) {
      QVERIFY(again.isEmpty());
      QCOMPARE(everyTable(db()), before);
      QVERIFY(!frame->timAK->isActive());
      return;
    }
    QVERIFY(!again.isEmpty());
    QCOMPARE(tmpRows(), QStringList{QString("%1,1,2,%2,0").arg(kTaro).arg(int(uriage))});
    const XlSheet s = readXlsx(again).sheets[0];
    if (answer == int(MsgAnswer::No)) {
      QCOMPARE(named(s, "AKNAME").toString(), QStringLiteral("システム更新"));
      QCOMPARE(named(s, "SURYO").toDouble(), 1.0);
      QCOMPARE(named(s, "TANKA").toDouble(), uriage);
      QCOMPARE(named(s, "GENKA").toDouble(), uriage - arari);
    } else {
      QCOMPARE(named(s, "AKNAME").toString(), QStringLiteral("サーバ"));
      QCOMPARE(named(s, "SURYO").toDouble(), 3.0);
      QCOMPARE(named(s, "TANKA").toDouble(), 1000.0);
      QCOMPARE(named(s, "GENKA").toDouble(), 800.0);
    }
  });
}

// The workbook's return asks "見積書の更新を反映させますか？" before anything is written, also
// with Hanako's connection looking: いいえ leaves every table as it was and logs nothing; はい
// writes the row and its cells, logs it as a save, and the editor shows it.
void tst_WorkbookRoad::returnAskedBeforeAnythingIsWritten_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<int>("answer");
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow(name + ": いいえ") << mode << int(MsgAnswer::No);
    QTest::newRow(name + ": はい") << mode << int(MsgAnswer::Yes);
  }
}

void tst_WorkbookRoad::returnAskedBeforeAnythingIsWritten() {
  QFETCH(int, answer);
  inDealEditor([&](frmAKEdit& d) {
    const QString path = boot(d, 2);
    QVERIFY(!path.isEmpty());
    const QStringList before = everyTable(db());
    QStringList seenWhileAsked;
    p->presenter.expect(kAsk, answer, [&] { seenWhileAsked = everyTable(hanako->ctx.db()); });
    saveInSpreadsheet(path, QStringLiteral("サーバ"), 6000.0);
    QTRY_COMPARE(p->presenter.pending(), 0);
    QTRY_VERIFY(!frame->timAK->isActive());
    QCOMPARE(seenWhileAsked, before);
    if (answer == int(MsgAnswer::No)) {
      QCOMPARE(everyTable(db()), before);
      QVERIFY(p->logLines().filter(kLogged).isEmpty());
      QCOMPARE(gridColumn(d, 3), (QStringList{"1,000", "2,000", "3,000"}));
    } else {
      QCOMPARE(list(), (QStringList{QString("1,1000,250,%1").arg(kTaro), QString("2,6000,4500,%1").arg(kTaro),
                                    QString("3,3000,900,%1").arg(kTaro)}));
      QCOMPARE(items(), QStringList{"2,サーバ"});
      QCOMPARE(p->logLines().filter(kLogged).size(), 1);
      QCOMPARE(gridColumn(d, 3), (QStringList{"1,000", "6,000", "3,000"}));
    }
    QVERIFY(!d.hasUnsavedChanges());
  });
}

// Row 2 holds a workbook returned before (機器A); Taro then types a new 売上額 into row 2 and
// saves the workbook again (機器B). はい to the return, いいえ to "Excelの見積書の内容で置き換え
// ますか？": nothing of 機器B is stored. The next 起動 saves the typed row first; its 6,500 is
// newer than 機器A's 6,000, so it asks where to start, and はい opens 機器A, the row's stored
// workbook.
void tst_WorkbookRoad::declinedReplaceKeepsTheStoredWorkbook() {
  inDealEditor([&](frmAKEdit& d) {
    const QString path = boot(d, 2);
    QVERIFY(!path.isEmpty());
    p->presenter.expect(kAsk, MsgAnswer::Yes);
    saveInSpreadsheet(path, QStringLiteral("機器A"), 6000.0);
    QTRY_COMPARE(items(), QStringList{"2,機器A"});
    QTRY_COMPARE(gridColumn(d, 3), (QStringList{"1,000", "6,000", "3,000"}));

    d.spdList->setText(3, 2, QStringLiteral("6500"));
    const QStringList before = everyTable(db());
    p->presenter.expect(kAsk, MsgAnswer::Yes);
    p->presenter.expect(QStringLiteral("見積一覧の2行目は、この画面で変更したまま保存していません"), MsgAnswer::No);
    saveInSpreadsheet(path, QStringLiteral("機器B"), 7000.0);
    QTRY_COMPARE(p->presenter.pending(), 0);
    QTRY_VERIFY(!frame->timAK->isActive());
    QCOMPARE(everyTable(db()), before);
    QCOMPARE(p->logLines().filter(kLogged).size(), 1);
    QCOMPARE(gridColumn(d, 3), (QStringList{"1,000", "6500", "3,000"}));

    // The deal is not new: its unsaved change is called what it is.
    p->presenter.expect(QStringLiteral("案件、見積書情報に登録されていない変更があります。見積書ファイルを作る前に登録しなくてはなりません。\r\n"
                                       "登録してもよろしいですか？"),
                        MsgAnswer::Yes);
    p->presenter.expect(QStringLiteral("案件情報を更新しました。"));
    p->presenter.expect(QStringLiteral("案件「システム更新」の見積一覧の2行目は、前回の見積書ファイルを反映した後に"), MsgAnswer::Yes);
    const QString again = boot(d, 2);
    QVERIFY(!again.isEmpty());
    QCOMPARE(named(readXlsx(again).sheets[0], "AKNAME").toString(), QStringLiteral("機器A"));
    QCOMPARE(items(), QStringList{"2,機器A"});
    QCOMPARE(list().value(1), QString("2,6500,4500,%1").arg(kTaro));
  });
}

QTEST_MAIN(tst_WorkbookRoad)
#include "tst_WorkbookRoad.moc"
