#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUrl>

#include "../customers_deals/ImportFixture.h"
#include "TestProgram.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/Codes.h"
#include "csv_exchange/MasterCsv.h"
#include "customers_deals/DealStore.h"
#include "estimates/EstimateFormat.h"
#include "estimates/EstimateSeams.h"
#include "estimates/EstimateWorkbook.h"
#include "estimates/EstimatesScreens.h"
#include "estimates/ExcelEstimate.h"
#include "estimates/EstimateStore.h"
#include "estimates/ExcelHandOver.h"
#include "estimates/EstimateRowData.h"
#include "shell/frmMain.h"
#include "platform/text/Cp932.h"
#include "platform/xl/Xlsx.h"

// The estimate workbook: 起動 hands a row of a small deal to a working file, the test saves the
// file as the desktop spreadsheet would, and the run takes it back into the estimate list.

struct TestProgress : CsvProgress {
  void status(const QString&) override {}
  void progress(qint64, qint64) override {}
};

// Catches what the program hands to the desktop to open.
class DesktopStandIn : public QObject {
  Q_OBJECT
 public:
  QStringList opened;
 public slots:
  void open(const QUrl& url) { opened << url.toLocalFile(); }
};

// A deal's estimate list as the deal editor shows it once read: the cells of each row, 登録日
// as its digits.
static QList<QStringList> listAsStored(Db& db, int akno) {
  QList<QStringList> rows;
  QSqlQuery q = db.exec("SELECT AKESSEQ, AKESYMD, CAST(URIAGE AS VARCHAR(40)), CAST(ARARI AS VARCHAR(40)), AKESTNNO, AKESNO"
                        " FROM T_AKES WHERE AKNO=? ORDER BY AKESSEQ",
                        {akno});
  const auto text = [&](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
  while (q.next())
    rows.append({QString(), text(1), text(2), text(3), QString(), QStringLiteral("管理者"), text(4), text(0), text(5)});
  return rows;
}

// The deal editor as the workbook sees it: its grid rows (as it read them), a save that writes
// the deal and its list as the real editor does, ExcelInit's reload of the list, and the
// list read again after a refusal.
class DealStandIn : public DealEstimateHost {
 public:
  explicit DealStandIn(RunContext& ctx) : m_ctx(ctx) {}
  QWidget* hostWidget() override { return nullptr; }
  int dealNo() const override { return akno; }
  QString dealName() const override { return QStringLiteral("システム更新"); }
  int customerNo() const override { return 1; }
  QString customerName() const override { return QStringLiteral("株式会社エービーシー"); }
  int rowCount() const override { return int(rows.size()); }
  int activeRow() const override { return active; }
  QString cellText(int row, int column) const override { return rows.value(row - 1).value(column - 1); }
  std::optional<int> activeEstimateNo() const override { return std::nullopt; }
  void setActiveEstimateNo(int) override {}
  void writeActiveTotals(qint64, qint64, qint64) override {}
  EstimateCache& estimateCache() override { std::abort(); }
  bool hasUnsavedChanges() const override { return unsaved; }
  std::optional<EstimateRowAsRead> rowAsRead(int row) const override {
    // A row added since the list was read has no SEQ yet.
    if (row < 1 || row > rows.size() || rows[row - 1][7].isEmpty()) return std::nullopt;
    const QStringList& c = rows[row - 1];
    const auto amount = [](const QString& text) {
      qint64 v = 0;
      return PNX_ParseCurrency(text, v) ? std::optional<qint64>(v) : std::nullopt;
    };
    const auto whole = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional<int>(text.toInt()); };
    return EstimateRowAsRead{c[7].toInt(), QString(c[1]).remove('/'), amount(c[2]), amount(c[3]), whole(c[6]), whole(c[8])};
  }
  void readEstimateListAgain() override {
    rows = listAsStored(m_ctx.db(), akno);
    ++listReads;
  }
  DealSaveOutcome saveWithoutClosing() override {
    ++saves;
    if (saveOutcome != DealSaveOutcome::Saved) return saveOutcome;
    Db& db = m_ctx.db();
    if (akno < 1) {
      akno = 2;
      db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (2, 'システム更新', 1, 1, 0)");
    }
    db.execute("DELETE FROM T_AKES WHERE AKNO=?", {akno});
    for (int i = 0; i < rows.size(); ++i)
      db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO, AKESNO) VALUES (?, ?, ?, ?, ?, 1, ?)",
                 {akno, i + 1, QString(rows[i][1]).remove('/'), rows[i][2], rows[i][3],
                  rows[i][8].isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(rows[i][8].toInt())});
    rows = listAsStored(db, akno);
    unsaved = false;
    return DealSaveOutcome::Saved;
  }
  void excelInit(const QList<ReturnedEstimateRow>& returned) override {
    returnedRows = returned;
    rows = listAsStored(m_ctx.db(), akno);
    ++reloads;
  }

  int akno = 1;
  int active = 1;
  bool unsaved = false;
  DealSaveOutcome saveOutcome = DealSaveOutcome::Saved;
  int saves = 0;
  int reloads = 0;    // excelInit: returns written
  int listReads = 0;  // the list read again after a refusal
  QList<ReturnedEstimateRow> returnedRows;  // as the last hand-back told them
  QList<QStringList> rows = {{"", "2026/12/01", "100000", "30000", "", "管理者", "1", "1", "7"},
                             {"", "2026/12/01", "5000", "1000", "", "管理者", "1", "2", ""}};

 private:
  RunContext& m_ctx;
};

// A deal editor on deal 1 (another user's, or this user's own) as its 更新 stores the list:
// it reads the list and the documents, `edit` changes rows and cached documents, and the deal
// save writes them through `db`.
static void dealEditorSaves(Db& db, const std::function<void(DealInput&, EstimateCache&)>& edit) {
  DealStore store(db);
  DealInput in;
  in.akno = 1;
  in.akname = QStringLiteral("システム更新");
  in.tnno = 1;
  in.csno = 1;
  in.loadedList = store.readEstimates(1);
  const auto text = [](const auto& v) { return v ? QString::number(*v) : QString(); };
  for (const DealEstimateRow& r : in.loadedList)
    in.rows << DealGridRow{r.akesymd, r.uriage ? PNX_CurrencyDecimalText(*r.uriage) : QString(),
                           r.arari ? PNX_CurrencyDecimalText(*r.arari) : QString(), text(r.akestnno), text(r.akesno),
                           QString::number(r.akesseq)};
  EstimateCache cache;
  edit(in, cache);
  store.save(in, cache, QDate(2026, 12, 14));
}

// A decimal column in its shortest form ("100000.0000" -> "100000").
static QString dec(const QVariant& v) {
  qint64 fixed = 0;
  return v.isNull() ? QStringLiteral("null") : PNX_ParseCurrency(v.toString(), fixed) ? PNX_CurrencyDecimalText(fixed) : v.toString();
}

class tst_ExcelEstimate : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void handOverFillsTheWorkbook_data();
  void handOverFillsTheWorkbook();
  void savedFileComesBackIntoTheList();
  void badFileIsRefusedAndStaysWatched_data();
  void badFileIsRefusedAndStaysWatched();
  void handBackLeavesWhatIsNotItsOwn_data();
  void handBackLeavesWhatIsNotItsOwn();
  void bootSavesFirst_data();
  void bootSavesFirst();
  void newHandOverTakesBackTheWaitingResultFirst();
  void returnForAMovedRowWritesNothing_data();
  void returnForAMovedRowWritesNothing();
  void returnOverAnotherUsersChange_data();
  void returnOverAnotherUsersChange();
  void returnIntoAGoneDealOrRow_data();
  void returnIntoAGoneDealOrRow();
  void returnAmountsHeldToTheRowRange_data();
  void returnAmountsHeldToTheRowRange();
  void noProgramForTheWorkbook();
  void rowDataFollowsTheRow_data();
  void rowDataFollowsTheRow();
  void cellsOfAnotherEstimateAreNotUsed();
  void returnFindsItsOwnRow_data();
  void returnFindsItsOwnRow();
  void returnWaitsWhileItsRowMoves_data();
  void returnWaitsWhileItsRowMoves();
  void importKeepsTheRowsWorkbook_data();
  void importKeepsTheRowsWorkbook();

 private:
  QString handOver();
  // Rewrites the working file as a save in the spreadsheet would, one minute later.
  void saveInSpreadsheet(const QString& path, const std::function<void(XlSheet&)>& edit);
  QStringList tmpRows();
  QString akesRow(int akesseq);
  // Row 2 of deal 1 names document 8, whose lines are ルータ and ケーブル.
  void secondRowWithADocument();
  QStringList documentLines();
  QStringList excelCells();
  // Every row of every table a workbook's road touches, as one list.
  QStringList everyTable();
  // The deal editor's list read again, as ExcelInit's Yes does.
  void reloadRows();
  // The working file saved with one line (its price, no cost) and a contact.
  void saveLine(const QString& path, const QString& item, const QString& contact, double price);
  // 起動 on `row`, the workbook saved with one line and a contact, the return taken back.
  void returnOn(int row, const QString& item, const QString& contact, double price);
  // Another administrator's deal import of the deal file as exported, each line changed by
  // `edit` (an empty result drops it). True when it went through without a message.
  bool importDeals(const std::function<QString(const QString&)>& edit);

  std::unique_ptr<TestProgram> p;
  std::unique_ptr<DealStandIn> deal;
  DesktopStandIn desktop;
  frmMain* frame = nullptr;
  QTemporaryDir home;
};

void tst_ExcelEstimate::init() {
  registerEstimatesScreens();  // the frame's timAK runs the hand-back given there
  QVERIFY(home.isValid());
  qputenv("HOME", QFile::encodeName(home.path()));
  qunsetenv("XDG_CONFIG_HOME");
  QDir(home.path()).removeRecursively();
  QDir().mkpath(home.path());
  // Cases that cross both databases name theirs first ("server: ...").
  const bool server = QByteArray(QTest::currentDataTag()).startsWith("server");
  p = std::make_unique<TestProgram>(true, server ? TestProgram::Mode::Server : TestProgram::Mode::Embedded);
  Db& db = p->connect();
  db.execute("INSERT INTO M_CS (CSNO, CSTKCD, CSTKCDSUB, CSNAME, DEL_FLG) VALUES (1, 10, 1, '株式会社エービーシー', 0)");
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, DEL_FLG) VALUES (1, 'システム更新', 1, 1, 0)");
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO, AKESNO) VALUES (1, 1, '20261201', 100000, 30000, 1, 7)");
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO) VALUES (1, 2, '20261201', 5000, 1000, 1)");
  p->ctx->serverData.set(QStringLiteral("SHEET^XLTSHEET"), qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt");
  p->ctx->ini.serverName = QStringLiteral("dbserver");
  p->ctx->ini.dataBaseName = QStringLiteral("/data/PNX_MORVA.fdb");
  p->ctx->ini.userId = QStringLiteral("SYSDBA");
  p->ctx->ini.passWord = QStringLiteral("secret");
  p->loginAs(1);
  frame = PNX_OpenMainFrame(*p->ctx);
  frame->timAK->setInterval(10);
  frame->timAK->stop();
  deal = std::make_unique<DealStandIn>(*p->ctx);
  PNX_SetOpenDealEstimateHost(deal.get());
  desktop.opened.clear();
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
}

void tst_ExcelEstimate::cleanup() {
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  PNX_SetOpenDealEstimateHost(nullptr);
  if (frame) frame->close();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmLogin")) delete w;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  frame = nullptr;
  QCOMPARE(p->presenter.pending(), 0);
  QVERIFY2(p->presenter.unexpected.isEmpty(), qPrintable(p->presenter.unexpected.join('\n')));
  deal.reset();
  p.reset();
}

QString tst_ExcelEstimate::handOver() {
  frmAKEdit_BootExcel(*p->ctx, *deal);
  if (desktop.opened.isEmpty()) return {};
  PNX_ExcelReturns(*p->ctx).poll.setInterval(10);
  return desktop.opened.last();
}

void tst_ExcelEstimate::saveInSpreadsheet(const QString& path, const std::function<void(XlSheet&)>& edit) {
  const QDateTime before = QFileInfo(path).lastModified();
  XlWorkbook book = readXlsx(path);
  edit(book.sheets[0]);
  writeXlsx(book, path);
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadWrite));
  QVERIFY(f.setFileTime(before.addSecs(60), QFileDevice::FileModificationTime));
}

QStringList tst_ExcelEstimate::tmpRows() {
  QStringList out;
  QSqlQuery q = p->ctx->db().exec("SELECT TNNO, AKNO, AKESSEQ, AKESYMD, CAST(URIAGE AS VARCHAR(40)), CAST(ARARI AS VARCHAR(40)), FLG"
                                  " FROM T_AKESTMP ORDER BY TNNO, AKNO, AKESSEQ, FLG");
  while (q.next()) {
    QStringList f;
    for (int i = 0; i < 7; ++i) f << (i == 4 || i == 5 ? dec(q.value(i)) : q.value(i).toString());
    out << f.join(',');
  }
  return out;
}

QString tst_ExcelEstimate::akesRow(int akesseq) {
  QSqlQuery q = p->ctx->db().exec("SELECT AKESYMD, CAST(URIAGE AS VARCHAR(40)), CAST(ARARI AS VARCHAR(40)), AKESTNNO, AKESNO"
                                  " FROM T_AKES WHERE AKNO=1 AND AKESSEQ=?",
                                  {akesseq});
  if (!q.next()) return QStringLiteral("none");
  QStringList f;
  for (int i = 0; i < 5; ++i) f << (q.value(i).isNull() ? QStringLiteral("null") : i == 1 || i == 2 ? dec(q.value(i)) : q.value(i).toString());
  return f.join(',');
}

void tst_ExcelEstimate::secondRowWithADocument() {
  Db& db = p->ctx->db();
  db.execute("UPDATE T_AKES SET AKESNO=8 WHERE AKNO=1 AND AKESSEQ=2");
  db.execute("INSERT INTO T_AKES_D (AKESNO, AKNO, CSNO, CSNAME, TAX, LEASE) VALUES (8, 1, 1, '株式会社エービーシー', 0, 0)");
  db.execute("INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, SD_PRICE, COST)"
             " VALUES (8, 1, 1, 1, 'ルータ', 1, '台', 4000, 4000, 4500, 3200)");
  db.execute("INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, SD_PRICE, COST)"
             " VALUES (8, 1, 2, 1, 'ケーブル', 1, '本', 1000, 1000, 1200, 800)");
  deal->rows[1][8] = QStringLiteral("8");
}

QStringList tst_ExcelEstimate::documentLines() {
  QStringList out;
  QSqlQuery q = p->ctx->db().exec("SELECT AKESNO, AKBRSEQ, NAME FROM T_AKESBR WHERE AKNO=1 ORDER BY AKESNO, AKBRSEQ");
  while (q.next()) out << QStringLiteral("%1:%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toString());
  return out;
}

QStringList tst_ExcelEstimate::excelCells() {
  QStringList out;
  QSqlQuery q = p->ctx->db().exec("SELECT AKESSEQ, AKKBN, AKLINE, CELLVALUE FROM T_AKEXCEL WHERE AKNO=1 ORDER BY AKESSEQ, AKKBN, AKLINE");
  while (q.next())
    out << QStringLiteral("%1:%2:%3:%4").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt()).arg(q.value(3).toString());
  return out;
}

QStringList tst_ExcelEstimate::everyTable() {
  QStringList out;
  for (const char* table : {"M_AK", "T_AKES", "T_AKES_D", "T_AKESBR", "T_AKEXCEL", "T_AKESTMP"}) {
    QSqlQuery q = p->ctx->db().exec(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
    QStringList rows;
    while (q.next()) {
      QStringList f;
      for (int i = 0; i < q.record().count(); ++i) f << (q.value(i).isNull() ? QStringLiteral("null") : q.value(i).toString());
      rows << f.join(',');
    }
    rows.sort();
    out << QLatin1String(table) + QStringLiteral(": ") + rows.join(QStringLiteral(" | "));
  }
  return out;
}

static QVariant named(const XlSheet& s, const QString& name, int offset = 0) {
  const XlRange r = PNX_EstimateName(s, name);
  return s.value(r.firstRow + offset, r.firstCol);
}

void tst_ExcelEstimate::reloadRows() { deal->rows = listAsStored(p->ctx->db(), deal->akno); }

void tst_ExcelEstimate::saveLine(const QString& path, const QString& item, const QString& contact, double price) {
  saveInSpreadsheet(path, [&](XlSheet& s) {
    const XlRange n = PNX_EstimateName(s, "AKNAME");
    s.setValue(n.firstRow, n.firstCol, item);
    s.setValue(PNX_EstimateName(s, "KAKAKU").firstRow, PNX_EstimateName(s, "KAKAKU").firstCol, price);
    s.setValue(PNX_EstimateName(s, "GENKA").firstRow, PNX_EstimateName(s, "GENKA").firstCol, 0.0);
    const XlRange c = PNX_EstimateName(s, "CSTNNAME");
    s.setValue(c.firstRow, c.firstCol, contact);
  });
}

void tst_ExcelEstimate::returnOn(int row, const QString& item, const QString& contact, double price) {
  deal->active = row;
  const QString path = handOver();
  QVERIFY(!path.isEmpty());
  const int reloads = deal->reloads;
  p->presenter.expect(QStringLiteral("見積書の更新を反映させますか？"), 6);
  saveLine(path, item, contact, price);
  QTRY_COMPARE(deal->reloads, reloads + 1);
  QTRY_VERIFY(!frame->timAK->isActive());
}

bool tst_ExcelEstimate::importDeals(const std::function<QString(const QString&)>& edit) {
  OtherRun admin(*p, 1);
  const bool imported = csfix::importEdited(admin.ctx, home.path(), CSVTableKind::AK, edit);
  return imported && admin.presenter.pending() == 0 && admin.presenter.unexpected.isEmpty();
}

// Stored values ("AKKBN:AKLINE:value") and what the sheet then shows ("NAME+offset=value", or
// "A<row>=value" for a cell; "name@row" for where a name now points).
void tst_ExcelEstimate::handOverFillsTheWorkbook_data() {
  QTest::addColumn<QStringList>("stored");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("first start: the defaults") << QStringList{}
      << QStringList{"CSNAME=株式会社エービーシー", "AKNAME=システム更新", "SURYO=1", "TANKA=100000", "GENKA=70000",
                     "AKNAME+1=", "UNIT=", "KAKAKU=", "CSTNNAME=", "OPT5=", "NOTES@28", "A26=15",
                     "DBINFO=dbserver^/data/PNX_MORVA.fdb^^^1^1^1", "ESROW=1"};
  QStringList sixteen{"1001:1:16", "102:1:2", "104:1:50000", "103:16:式", "105:16:12000"};
  for (int k = 1; k <= 16; ++k) sixteen << QStringLiteral("101:%1:品%1").arg(k);
  QTest::newRow("16 lines: one row inside the area")
      << sixteen
      << QStringList{"AKNAME=品1", "SURYO=2", "TANKA=50000", "AKNAME+15=品16", "AKNAME+14=品15", "A25=14", "A26=15", "A27=16",
                     "NOTES@29", "DBINFO@32", "AKNAME@12", "GENKA=", "UNIT=式", "KAKAKU=12000"};
  QTest::newRow("15 lines or a count that is no number add nothing")
      << QStringList{"1001:1:15", "1002:1:多い", "101:1:サーバ"} << QStringList{"A26=15", "NOTES@28", "DBINFO@31"};
  QTest::newRow("5 notes: two rows more")
      << QStringList{"1002:1:5", "201:1:納期は別途", "201:2:", "201:3: ", "201:4:", "201:9:以上"}
      << QStringList{"NOTES@28", "NOTES=納期は別途", "NOTES+2=", "NOTES+4=以上", "DBINFO@33", "A26=15"};
  QTest::newRow("blank first note: no notes") << QStringList{"201:1: ", "201:2:二行目"} << QStringList{"NOTES+1="};
  QTest::newRow("header and options")
      << QStringList{"1:1:東京精機", "2:1:鈴木様", "3:1:123", "1011:1:30", "1012:1:x", "1013:1:月末締め翌月払い",
                     "1014:1:60", "1015:1:8", "1016:1:x"}
      << QStringList{"CSNAME=東京精機", "CSTNNAME=鈴木様", "ESNO=123", "OPT1=30", "OPT2=", "OPT3=月末締め翌月払い",
                     "OPT4=60", "OPT5=0.08", "OPT6="};
  QTest::newRow("blank first item: the defaults, nothing stored")
      << QStringList{"101:1: ", "101:2:部品", "102:2:5", "1:1: "}
      << QStringList{"AKNAME=システム更新", "SURYO=1", "AKNAME+1=", "SURYO+1=", "CSNAME=株式会社エービーシー"};
}

void tst_ExcelEstimate::handOverFillsTheWorkbook() {
  QFETCH(QStringList, stored);
  QFETCH(QStringList, expected);
  for (const QString& s : stored) {
    const QStringList f = s.split(':');
    p->ctx->db().execute("INSERT INTO T_AKEXCEL (AKNO, AKESSEQ, AKKBN, AKLINE, CELLVALUE) VALUES (1, 1, ?, ?, ?)",
                         {f[0].toInt(), f[1].toInt(), f[2]});
  }
  // Row 1 names estimate 7, saved after any workbook came back: stored lines are asked about,
  // and はい starts from them.
  if (!stored.filter(QRegularExpression("^101:1:\\S")).isEmpty())
    p->presenter.expect(QStringLiteral("前回の見積書ファイルを反映した後に"), MsgAnswer::Yes);
  const QString path = handOver();
  QCOMPARE(desktop.opened.size(), 1);
  QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("1_1_20261214100000.xlsx"));
  QCOMPARE(QFileInfo(path).dir().dirName(), QStringLiteral("見積書作業"));
  QVERIFY(path.startsWith(home.path()));
  QCOMPARE(tmpRows(), QStringList{"1,1,1,20261214,100000,30000,0"});
  QVERIFY(frame->timAK->isActive());

  // Kept for a look in a spreadsheet program.
  QFile::remove(testOutputPath(QStringLiteral("estimate-workbook-%1.xlsx").arg(QTest::currentDataTag()).replace(' ', '_').replace(':', '_')));
  QFile::copy(path, testOutputPath(QStringLiteral("estimate-workbook-%1.xlsx").arg(QTest::currentDataTag()).replace(' ', '_').replace(':', '_')));
  const XlWorkbook book = readXlsx(path);
  const XlSheet& s = book.sheets[0];
  for (const QString& e : expected) {
    if (e.contains('@')) {
      const QString name = e.section('@', 0, 0);
      QCOMPARE(PNX_EstimateName(s, name).firstRow + 1, e.section('@', 1).toInt());
      continue;
    }
    const QString lhs = e.section('=', 0, 0);
    const QString want = e.section('=', 1);
    QVariant v;
    int r, c;
    if (PNX_EstimateName(s, lhs.section('+', 0, 0)).isValid())
      v = named(s, lhs.section('+', 0, 0), lhs.section('+', 1).toInt());
    else if (xlParseCellName(lhs, &r, &c))
      v = s.value(r, c);
    const QString got = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString();
    QVERIFY2(got == want, qPrintable(QStringLiteral("%1: got \"%2\"").arg(e, got)));
  }
  // The password never reaches the file.
  QVERIFY(!named(s, "DBINFO").toString().contains("secret"));
}

void tst_ExcelEstimate::savedFileComesBackIntoTheList() {
  const QString path = handOver();
  QVERIFY(!path.isEmpty());
  frame->timAK->setInterval(3600000);  // the take-back switches it on; it ticks below
  saveInSpreadsheet(path, [](XlSheet& s) {
    const XlRange n = PNX_EstimateName(s, "AKNAME");
    const int r = n.firstRow;
    s.setValue(r, n.firstCol, QStringLiteral("サーバ"));
    s.setValue(r, 2, 3.0);           // 数量
    s.setValue(r, 4, 1000.1);        // 単価, 価格 empty: 3 × 1000.1
    s.setValue(r, 6, 800.0);         // 原価
    s.setValue(r + 1, 1, QStringLiteral("設置"));
    s.setValue(r + 1, 2, QStringLiteral("1.5"));
    s.setValue(r + 1, 5, QStringLiteral("20,000"));  // 価格 given
    s.setValue(r + 1, 6, 0.1);
    const XlRange o5 = PNX_EstimateName(s, "OPT5");
    s.setValue(o5.firstRow, o5.firstCol, 0.1);
    const XlRange notes = PNX_EstimateName(s, "NOTES");
    s.setValue(notes.firstRow, notes.firstCol, QStringLiteral("以上"));
  });
  // The return waits in the run; nothing is written before the user's answer.
  QTRY_COMPARE(PNX_ExcelWaitingReturns(*p->ctx).size(), 1);
  QVERIFY(frame->timAK->isActive());
  const QStringList staged{"1,1,1,20261214,100000,30000,0"};
  QCOMPARE(tmpRows(), staged);
  QCOMPARE(excelCells(), QStringList{});

  // The tick asks first; はい writes the row and its cells together, and the editor shows them.
  auto other = p->otherConnection();
  bool writtenBeforeTheAnswer = true;
  p->presenter.expect(QStringLiteral("見積書の更新を反映させますか？"), 6, [&] {
    writtenBeforeTheAnswer = other->exists("SELECT 1 FROM T_AKES WHERE AKNO=1 AND AKESSEQ=1 AND AKESNO IS NULL") ||
                             other->exists("SELECT 1 FROM T_AKEXCEL WHERE AKNO=1 AND AKESSEQ=1");
  });
  frame->timAK->setInterval(10);
  frame->timAK->start();
  QTRY_VERIFY(!frame->timAK->isActive());
  QVERIFY(!writtenBeforeTheAnswer);
  QSqlQuery q = p->ctx->db().exec("SELECT AKKBN, AKLINE, CELLVALUE FROM T_AKEXCEL WHERE AKNO=1 AND AKESSEQ=1 AND"
                                  " AKKBN IN (1001, 1002, 1015, 101, 102, 105, 201) AND AKLINE <= 2 ORDER BY AKKBN, AKLINE");
  QStringList cells;
  while (q.next()) cells << QStringLiteral("%1:%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toString());
  QCOMPARE(cells, (QStringList{"101:1:サーバ", "101:2:設置", "102:1:3", "102:2:1.5", "105:1:", "105:2:20000", "201:1:以上",
                              "201:2:", "1001:1:15", "1002:1:3", "1015:1:10"}));
  QCOMPARE(akesRow(1), QStringLiteral("20261214,23000.3,20600.15,1,null"));
  QCOMPARE(akesRow(2), QStringLiteral("20261201,5000,1000,1,null"));
  QCOMPARE(tmpRows(), staged);
  QCOMPARE(deal->reloads, 1);
  QVERIFY(deal->returnedRows == (QList<ReturnedEstimateRow>{{1, 1}}));
  QCOMPARE(deal->rows[0][2], QStringLiteral("23000.3000"));
  // Logged as a save is, naming the deal and the row.
  const QString logged = QStringLiteral("【更新】案件No : 1 見積一覧 1行目（見積書ファイル）");
  QCOMPARE(p->logLines().filter(logged).size(), 1);

  // A later save of the same file is a new return; declined, it writes nothing at all.
  const QStringList tables = everyTable();
  p->presenter.expect(QStringLiteral("見積書の更新を反映させますか？"), 7);
  saveInSpreadsheet(path, [](XlSheet& s) { s.setValue(PNX_EstimateName(s, "KAKAKU").firstRow, 5, 50000.0); });
  QTRY_COMPARE(p->presenter.shown.size(), 2);
  QTRY_VERIFY(!frame->timAK->isActive());
  QCOMPARE(everyTable(), tables);
  QVERIFY(PNX_ExcelWaitingReturns(*p->ctx).isEmpty());
  QCOMPARE(deal->reloads, 1);
  QCOMPARE(p->logLines().filter(logged).size(), 1);

  // Still watched: the next save is asked about again, and はい writes that one.
  p->presenter.expect(QStringLiteral("見積書の更新を反映させますか？"), 6);
  saveInSpreadsheet(path, [](XlSheet& s) { s.setValue(PNX_EstimateName(s, "KAKAKU").firstRow, 5, 50000.0); });
  QTRY_COMPARE(akesRow(1), QStringLiteral("20261214,70000,67599.85,1,null"));
  QCOMPARE(deal->reloads, 2);
  QCOMPARE(p->logLines().filter(logged).size(), 2);
}

void tst_ExcelEstimate::badFileIsRefusedAndStaysWatched_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("warning");
  QTest::newRow("no workbook") << "text" << "xlsx";
  QTest::newRow("text in a quantity") << "quantity" << "明細1行目の数量（C12）に数値でない値「三個」";
  QTest::newRow("overlong name") << "name" << "明細2行目の品名（B13）が長すぎます";
  QTest::newRow("a name lost") << "lost" << "名前「DBINFO」";
}

void tst_ExcelEstimate::badFileIsRefusedAndStaysWatched() {
  QFETCH(QString, kind);
  QFETCH(QString, warning);
  const QString path = handOver();
  const QStringList staged = tmpRows();
  QByteArray original;
  {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    original = f.readAll();
  }
  if (kind == "text") {
    const QDateTime before = QFileInfo(path).lastModified();
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    // Written out before the time is set: a write at close would stamp the file with a time
    // a busy machine's coarse clock may not have moved on from since the hand-over.
    QVERIFY(f.flush());
    QVERIFY(f.setFileTime(before.addSecs(60), QFileDevice::FileModificationTime));
  } else {
    saveInSpreadsheet(path, [&](XlSheet& s) {
      const int r = PNX_EstimateName(s, "AKNAME").firstRow;
      if (kind == "quantity") s.setValue(r, 2, QStringLiteral("三個"));
      if (kind == "name") s.setValue(r + 1, 1, QString(kEstimateCellTextMax + 1, u'品'));
      if (kind == "lost") s.names.removeIf([](const XlDefinedName& n) { return n.name == "DBINFO"; });
    });
  }
  p->presenter.expect(warning);
  QTRY_COMPARE(p->presenter.shown.size(), 1);
  QVERIFY(p->presenter.shown[0].text.contains(QDir::toNativeSeparators(path)));
  QCOMPARE(tmpRows(), staged);
  QVERIFY(!p->ctx->db().exists("SELECT 1 FROM T_AKEXCEL"));

  // Still watched: the next good save comes back, and the bad one was not tried again.
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(original);
  QVERIFY(f.flush());
  QVERIFY(f.setFileTime(QFileInfo(path).lastModified().addSecs(120), QFileDevice::FileModificationTime));
  f.close();
  p->presenter.expect(QStringLiteral("見積書の更新を反映させますか？"), 6);
  QTRY_COMPARE(akesRow(1), QStringLiteral("20261214,100000,30000,1,null"));
  QCOMPARE(tmpRows(), staged);
  QCOMPARE(p->presenter.shown.size(), 2);
}

// What the hand-back must not write: rows left in T_AKESTMP by anyone (the hand-back takes only
// the returns of this run's files, and reads that table only for its own hand-overs' marks), and a return taken back whose
// row was since deleted, with the next row moved into its place or not, or named another
// estimate (refused after the user's はい, saying what happened, and the list read again).
void tst_ExcelEstimate::handBackLeavesWhatIsNotItsOwn_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("warning");
  QTest::newRow("not handed over in this run") << "foreign" << "";
  QTest::newRow("left for a row handed over, with a date that is no date") << "date" << "";
  QTest::newRow("left for a row handed over, beyond the row's range") << "amount" << "";
  const QString deleted = QString::fromUtf8(kExcelRowDeletedText).section('\r', 0, 0);
  QTest::newRow("row deleted, the next row in its place") << "moved" << deleted;
  QTest::newRow("row deleted") << "deleted" << deleted;
  QTest::newRow("another estimate named in place") << "renamed" << "案件編集、他のユーザまたはCSVの取込で更新";
}

void tst_ExcelEstimate::handBackLeavesWhatIsNotItsOwn() {
  QFETCH(QString, kind);
  QFETCH(QString, warning);
  Db& db = p->ctx->db();
  const QString path = handOver();
  frame->timAK->stop();
  PNX_ExcelReturns(*p->ctx).poll.stop();
  const QString before2 = akesRow(2);
  if (kind == "foreign") {
    db.execute("INSERT INTO T_AKESTMP (TNNO, AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, FLG) VALUES (1, 1, 2, '20261214', 1, 1, 1)");
  } else if (kind == "date" || kind == "amount") {
    db.execute("UPDATE T_AKESTMP SET FLG=1, AKESYMD=?, URIAGE=? WHERE AKNO=1 AND AKESSEQ=1",
               {kind == "date" ? "20261399" : "20261214", kind == "amount" ? "100000000000" : "1"});
  } else {
    // Saved and taken back; then the row moves before the tick.
    saveInSpreadsheet(path, [](XlSheet& s) { s.setValue(PNX_EstimateName(s, "KAKAKU").firstRow, 5, 42000.0); });
    QVERIFY(PNX_ExcelTakeBackWaiting(*p->ctx, 1, 1));
    // Moved: the deal editor's save of the list without row 1, so that row 2 takes its place.
    if (kind == "moved") dealEditorSaves(db, [](DealInput& in, EstimateCache&) { in.rows.removeAt(0); });
    if (kind == "deleted") db.execute("DELETE FROM T_AKES WHERE AKNO=1 AND AKESSEQ=1");
    if (kind == "renamed") db.execute("UPDATE T_AKES SET AKESNO=8 WHERE AKNO=1 AND AKESSEQ=1");
  }
  const QStringList tables = everyTable();
  if (!warning.isEmpty()) {
    p->presenter.expect(QStringLiteral("見積書の更新を反映させますか？"), 6);
    p->presenter.expect(warning);
  }
  QVERIFY(PNX_ResumeAKEdit_Excel(*p->ctx));
  QCOMPARE(everyTable(), tables);
  QCOMPARE(akesRow(kind == "moved" ? 1 : 2), before2);
  QCOMPARE(deal->reloads, 0);
  QCOMPARE(deal->listReads, warning.isEmpty() ? 0 : 1);
  QVERIFY(PNX_ExcelWaitingReturns(*p->ctx).isEmpty());
  // Nothing waits any more: a second tick asks nothing.
  QVERIFY(PNX_ResumeAKEdit_Excel(*p->ctx));
  QCOMPARE(everyTable(), tables);
}

// 起動 saves first what the database does not hold: a new deal or row is asked about as new, a
// stored deal's changes as changes; an unchanged stored deal is asked nothing.
void tst_ExcelEstimate::bootSavesFirst_data() {
  QTest::addColumn<int>("akno");
  QTest::addColumn<bool>("unsaved");
  QTest::addColumn<bool>("newRow");  // row 3 added and active
  QTest::addColumn<QString>("question");  // empty: none
  QTest::addColumn<int>("answer");
  QTest::addColumn<int>("outcome");
  QTest::addColumn<QString>("handed");  // the staged row; empty: nothing handed over
  const QString asNew = "新規作成の場合、案件、見積書情報を登録しなくてはなりません。\r\n登録してもよろしいですか？";
  const QString changes = "案件、見積書情報に登録されていない変更があります。見積書ファイルを作る前に登録しなくてはなりません。\r\n"
                          "登録してもよろしいですか？";
  QTest::newRow("new deal, No") << 0 << true << false << asNew << 7 << 0 << "";
  QTest::newRow("new deal, Yes, save refused") << 0 << true << false << asNew << 6 << int(DealSaveOutcome::Refused) << "";
  QTest::newRow("new deal, Yes, saved") << 0 << true << false << asNew << 6 << int(DealSaveOutcome::Saved)
                                        << "1,2,1,20261214,100000,30000,0";
  QTest::newRow("new row of a stored deal, Yes") << 1 << true << true << asNew << 6 << int(DealSaveOutcome::Saved)
                                                 << "1,1,3,20261214,7000,2000,0";
  QTest::newRow("changed deal, No") << 1 << true << false << changes << 7 << 0 << "";
  QTest::newRow("changed deal, Yes") << 1 << true << false << changes << 6 << int(DealSaveOutcome::Saved)
                                     << "1,1,1,20261214,100000,30000,0";
  QTest::newRow("unchanged deal: no question") << 1 << false << false << "" << 0 << 0 << "1,1,1,20261214,100000,30000,0";
}

void tst_ExcelEstimate::bootSavesFirst() {
  QFETCH(int, akno);
  QFETCH(bool, unsaved);
  QFETCH(bool, newRow);
  QFETCH(QString, question);
  QFETCH(int, answer);
  QFETCH(int, outcome);
  QFETCH(QString, handed);
  deal->akno = akno;
  deal->unsaved = unsaved;
  deal->saveOutcome = DealSaveOutcome(outcome);
  if (newRow) {
    deal->rows.append({"", "2026/12/14", "7000", "2000", "", "管理者", "1", "", ""});
    deal->active = 3;
  }
  if (!question.isEmpty()) p->presenter.expect(question, answer);
  handOver();
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(deal->saves, answer == 6 ? 1 : 0);
  if (handed.isEmpty()) {
    QCOMPARE(tmpRows(), QStringList{});
    QCOMPARE(desktop.opened, QStringList{});
    QVERIFY(!frame->timAK->isActive());
  } else {
    QCOMPARE(tmpRows(), QStringList{handed});
    QCOMPARE(desktop.opened.size(), 1);
  }
}

void tst_ExcelEstimate::newHandOverTakesBackTheWaitingResultFirst() {
  const QString path = handOver();
  frame->timAK->stop();
  PNX_ExcelReturns(*p->ctx).poll.stop();  // saved, but no poll has seen it yet
  saveInSpreadsheet(path, [](XlSheet& s) { s.setValue(PNX_EstimateName(s, "KAKAKU").firstRow, 5, 42000.0); });
  p->presenter.expect(QStringLiteral("見積書の更新を反映させますか？"), 6);
  const QString again = handOver();
  QCOMPARE(akesRow(1), QStringLiteral("20261214,42000,-28000,1,null"));
  QCOMPARE(deal->reloads, 1);
  QVERIFY(again != path);
  // The new hand-over stages the row as the reloaded list shows it.
  QCOMPARE(tmpRows(), QStringList{"1,1,1,20261214,42000,-28000,0"});
  QCOMPARE(named(readXlsx(again).sheets[0], "KAKAKU").toDouble(), 42000.0);
}

// 起動 on row 2, then row 2 is deleted in the deal editor: the row the file was made for is
// gone, and the next row took its place, also when that row holds the very same figures (a
// twin). A save of the file writes nothing anywhere and says the row was deleted, and the next
// 起動 on the new row 2 starts from that row, not from the removed estimate.
void tst_ExcelEstimate::returnForAMovedRowWritesNothing_data() {
  QTest::addColumn<bool>("withDocument");
  QTest::addColumn<bool>("twin");  // row 3 stored as row 2 is
  QTest::addColumn<QString>("warning");
  // All deleted: the row now at the place is another, whether or not it names a document.
  const QString deleted = QString::fromUtf8(kExcelRowDeletedText).section('\r', 0, 0);
  QTest::newRow("row with a document") << true << false << deleted;
  QTest::newRow("row without one") << false << false << deleted;
  QTest::newRow("row without one, the next row its twin") << false << true << deleted;
}

void tst_ExcelEstimate::returnForAMovedRowWritesNothing() {
  QFETCH(bool, withDocument);
  QFETCH(bool, twin);
  QFETCH(QString, warning);
  Db& db = p->ctx->db();
  if (withDocument) secondRowWithADocument();
  const QString ymd = twin ? "20261201" : "20261205", sales = twin ? "5000" : "8000", profit = twin ? "1000" : "2000";
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO) VALUES (1, 3, ?, ?, ?, 1)", {ymd, sales, profit});
  deal->rows.append({"", QDate::fromString(ymd, "yyyyMMdd").toString("yyyy/MM/dd"), sales, profit, "", "管理者", "1", "3", ""});
  deal->active = 2;
  const QString path = handOver();
  QVERIFY(!path.isEmpty());
  QCOMPARE(tmpRows(), QStringList{"1,1,2,20261214,5000,1000,0"});

  dealEditorSaves(db, [](DealInput& in, EstimateCache&) { in.rows.removeAt(1); });
  reloadRows();  // as this user's editor holds the list after its save
  const QString row2 = akesRow(2), lines = documentLines().join(' ');
  QCOMPARE(row2, QStringLiteral("%1,%2,%3,1,null").arg(ymd, sales, profit));
  // The row staged for the workbook went with its row; row 3, now 2, has none.
  const QStringList staged = tmpRows();
  QCOMPARE(staged, QStringList{});

  p->presenter.expect(warning);
  saveInSpreadsheet(path, [](XlSheet& s) {
    const XlRange n = PNX_EstimateName(s, "AKNAME");
    s.setValue(n.firstRow, n.firstCol, QStringLiteral("撤去した見積の品"));
    for (const auto& [name, value] : {std::pair{"CSTNNAME", "鈴木様"}, {"ESNO", "4711"}, {"NOTES", "撤去した見積の備考"}}) {
      const XlRange r = PNX_EstimateName(s, name);
      s.setValue(r.firstRow, r.firstCol, QString::fromUtf8(value));
    }
    const XlRange tax = PNX_EstimateName(s, "OPT5");
    s.setValue(tax.firstRow, tax.firstCol, 0.1);
  });
  QTRY_COMPARE(p->presenter.shown.size(), 1);
  QVERIFY(p->presenter.shown[0].text.contains(QStringLiteral("案件No 1 の 2 行目")));
  QVERIFY(p->presenter.shown[0].text.contains(QDir::toNativeSeparators(path)));
  QCOMPARE(excelCells(), QStringList{});
  QCOMPARE(tmpRows(), staged);
  QCOMPARE(akesRow(2), row2);
  QCOMPARE(documentLines().join(' '), lines);
  QCOMPARE(deal->reloads, 0);
  QCOMPARE(deal->listReads, 1);

  // The next 起動 on row 2 fills the defaults of the row now there.
  const QString again = handOver();
  QVERIFY(again != path);
  const XlSheet s = readXlsx(again).sheets[0];
  QCOMPARE(named(s, "AKNAME").toString(), QStringLiteral("システム更新"));
  QCOMPARE(named(s, "TANKA").toDouble(), sales.toDouble());
  for (const char* name : {"CSTNNAME", "ESNO", "NOTES", "OPT5"}) QVERIFY2(named(s, name).toString().isEmpty(), name);
}

// Another user changes row 2 or its document through the deal editor (another run, another
// connection) while this user's workbook for that row is open: before the file is saved,
// after the save was taken back but before the tick asks, or while the tick's question waits
// for the answer. The return is refused and nothing of it written, and the editor reads its
// list again. An unchanged save of the deal by the other user leaves the return to be written.
void tst_ExcelEstimate::returnOverAnotherUsersChange_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<QString>("when");
  QTest::addColumn<bool>("refused");
  for (const auto& [mode, unused] : TestProgram::modes()) {
    const QByteArray m = mode + ": ";
    for (const char* when : {"before the save", "before the tick", "while asked"}) {
      const QByteArray w = QByteArray(", ") + when;
      QTest::newRow(m + "a line of the document" + w) << "line" << when << true;
      QTest::newRow(m + "the row's sales" + w) << "sales" << when << true;
      QTest::newRow(m + "another user's workbook return" + w) << "return" << when << true;
    }
    QTest::newRow(m + "nothing") << "none" << "before the save" << false;
  }
}

void tst_ExcelEstimate::returnOverAnotherUsersChange() {
  QFETCH(QString, change);
  QFETCH(QString, when);
  QFETCH(bool, refused);
  secondRowWithADocument();
  deal->active = 2;
  const QString path = handOver();
  QVERIFY(!path.isEmpty());
  frame->timAK->setInterval(3600000);  // ticks when the test says so
  const QStringList staged = tmpRows();
  const auto otherUserSaves = [&] {
    auto other = p->otherConnection();
    if (change == "return") {
      // Written as another user's hand-back writes its row: in place, naming no document.
      Transaction t(*other);
      other->execute("DELETE FROM T_AKES WHERE AKNO=1 AND AKESSEQ=2");
      other->execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO) VALUES (1, 2, '20261214', 7000, 1500, 2)");
      t.commit();
      return;
    }
    dealEditorSaves(*other, [&](DealInput& in, EstimateCache& cache) {
      if (change == "line") {
        mdlReport_ES_GetES(*other, cache, 1, 8);
        EstimateLine l = cache.lines(8).value(1);
        l.name = QStringLiteral("ルータB");
        cache.setLine(8, 1, l);
      }
      if (change == "sales") in.rows[1].uriage = QStringLiteral("5500");
    });
  };
  const auto save = [&] {
    saveInSpreadsheet(path, [](XlSheet& s) { s.setValue(PNX_EstimateName(s, "KAKAKU").firstRow, 5, 6000.0); });
  };
  const QString warning = QString::fromUtf8(kExcelRowChangedText).section('\r', 0, 0);
  const QString question = QStringLiteral("見積書の更新を反映させますか？");
  if (when == "before the save") {
    otherUserSaves();
    if (refused) p->presenter.expect(warning);
    else p->presenter.expect(question, 6);
    frame->timAK->setInterval(10);
    save();
  } else {
    save();
    QTRY_COMPARE(PNX_ExcelWaitingReturns(*p->ctx).size(), 1);
    if (when == "before the tick") {
      otherUserSaves();
      p->presenter.expect(question, 6);
    } else {
      p->presenter.expect(question, 6, otherUserSaves);
    }
    p->presenter.expect(warning);
    frame->timAK->setInterval(10);
  }
  const int warningAt = when == "before the save" ? 0 : 1;
  QTRY_COMPARE(p->presenter.shown.size(), warningAt + 1);
  // A tick that found a return switched the timer off; none came before a refused take-back.
  if (when != "before the save" || !refused) QTRY_VERIFY(!frame->timAK->isActive());
  const QString bLines = change == "line" ? "8:1:ルータB 8:2:ケーブル" : "8:1:ルータ 8:2:ケーブル";
  if (refused) {
    const QString text = p->presenter.shown[warningAt].text;
    QVERIFY(text.contains(QStringLiteral("案件No 1 の 2 行目")));
    QVERIFY(text.contains(QDir::toNativeSeparators(path)));
    // Named as what it may have been: never this user's workbook.
    QVERIFY2(text.contains(QStringLiteral("案件編集、他のユーザまたはCSVの取込で更新")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Excelからの取込")));
    QCOMPARE(akesRow(2), change == "sales"    ? QStringLiteral("20261201,5500,1000,1,8")
                         : change == "return" ? QStringLiteral("20261214,7000,1500,2,null")
                                              : QStringLiteral("20261201,5000,1000,1,8"));
    QCOMPARE(documentLines().join(' '), bLines);
    QCOMPARE(excelCells(), QStringList{});
    QCOMPARE(tmpRows(), staged);
    QCOMPARE(deal->reloads, 0);
    // The editor shows the list as the other user left it.
    QCOMPARE(deal->listReads, 1);
    QCOMPARE(deal->rows, listAsStored(p->ctx->db(), 1));
    QVERIFY(PNX_ExcelWaitingReturns(*p->ctx).isEmpty());
  } else {
    QTRY_COMPARE(deal->reloads, 1);
    QCOMPARE(akesRow(2), QStringLiteral("20261214,6000,2000,1,null"));
    QVERIFY(excelCells().contains(QStringLiteral("2:105:1:6000")));
    QCOMPARE(tmpRows(), staged);
  }
}

// 起動 on row 2; then another user, on a connection of their own, deletes the deal (the deal
// editor's 削除), removes its row from M_AK (as a deal import without it), or deletes row 2
// (the deal editor's save): before the workbook is saved, or after its save was taken back
// and before the tick writes it. The return names the deal (or the row) and writes nothing.
void tst_ExcelEstimate::returnIntoAGoneDealOrRow_data() {
  QTest::addColumn<QString>("gone");
  QTest::addColumn<bool>("beforeTheTick");
  QTest::addColumn<QString>("warning");
  const QString deal = QStringLiteral("案件「システム更新」は、画面を開いた後に他のユーザ、案件一覧またはCSVの取込で削除されました。");
  const QString row = QString::fromUtf8(kExcelRowDeletedText).section('\r', 0, 0);
  for (const auto& [mode, unused] : TestProgram::modes()) {
    const QByteArray m = mode + ": ";
    for (const bool tick : {false, true}) {
      const QByteArray when = tick ? ", before the tick" : "";
      QTest::newRow(m + "deal deleted" + when) << "deleted" << tick << deal;
      QTest::newRow(m + "deal removed" + when) << "removed" << tick << deal;
      QTest::newRow(m + "row deleted" + when) << "row" << tick << row;
    }
  }
}

void tst_ExcelEstimate::returnIntoAGoneDealOrRow() {
  QFETCH(QString, gone);
  QFETCH(bool, beforeTheTick);
  QFETCH(QString, warning);
  deal->active = 2;
  const QString path = handOver();
  QVERIFY(!path.isEmpty());
  frame->timAK->setInterval(3600000);  // ticks when the test says so
  const QStringList staged = tmpRows();
  const auto otherUserRemoves = [&] {
    auto other = p->otherConnection();
    if (gone == "deleted") DealStore(*other).markDeleted(1);
    if (gone == "removed") other->execute("DELETE FROM M_AK WHERE AKNO=1");
    if (gone == "row") dealEditorSaves(*other, [](DealInput& in, EstimateCache&) { in.rows.removeAt(1); });
  };
  const auto save = [&] {
    saveInSpreadsheet(path, [](XlSheet& s) { s.setValue(PNX_EstimateName(s, "TANKA").firstRow, PNX_EstimateName(s, "TANKA").firstCol, 10000.0); });
  };
  if (beforeTheTick) {
    save();
    QTRY_COMPARE(PNX_ExcelWaitingReturns(*p->ctx).size(), 1);
    otherUserRemoves();
    p->presenter.expect(QStringLiteral("見積書の更新を反映させますか？"), 6);
    p->presenter.expect(warning);
    frame->timAK->setInterval(10);
    QTRY_VERIFY(!frame->timAK->isActive());
  } else {
    otherUserRemoves();
    p->presenter.expect(warning);
    save();
  }
  const int warningAt = beforeTheTick ? 1 : 0;
  QTRY_COMPARE(p->presenter.shown.size(), warningAt + 1);
  const QString text = p->presenter.shown[warningAt].text;
  QVERIFY2(text.contains(QStringLiteral("案件No 1 の 2 行目")), qPrintable(text));
  QVERIFY(text.contains(QDir::toNativeSeparators(path)));
  QCOMPARE(akesRow(2), gone == "row" ? QStringLiteral("none") : QStringLiteral("20261201,5000,1000,1,null"));
  QCOMPARE(excelCells(), QStringList{});
  // A row deleted takes its staged row with it.
  QCOMPARE(tmpRows(), gone == "row" ? QStringList{} : staged);
  QCOMPARE(deal->reloads, 0);
  QCOMPARE(deal->listReads, 1);
  // A deal gone gets no new workbook either.
  if (gone != "row") {
    // 起動 saves nothing: the refusal says what happened, without the words of a save.
    p->presenter.expect(QStringLiteral("案件「システム更新」は、画面を開いた後に他のユーザ、案件一覧またはCSVの取込で削除されました。\r\n"
                                       "見積書ファイルは作成しません。"));
    const int opened = int(desktop.opened.size());
    frmAKEdit_BootExcel(*p->ctx, *deal);
    QCOMPARE(int(desktop.opened.size()), opened);
    QCOMPARE(tmpRows(), staged);
  }
}

// A returned workbook's sums become the row's 売上額 and 粗利額: held to the deal editor's
// range, each line within its own. Lines as "price:cost" (quantity 1); the row as then stored,
// or the refusal.
void tst_ExcelEstimate::returnAmountsHeldToTheRowRange_data() {
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QString>("row");
  QTest::addColumn<QString>("refusal");
  QTest::newRow("sales at the limit") << QStringList{"99999999999:99999999999"} << "99999999999,0" << "";
  QTest::newRow("sales one over") << QStringList{"99999999999:0", "1:0"} << "" << "売上額（100,000,000,000）";
  QTest::newRow("sales 100,998,900,000") << QStringList{"50499450000:0", "50499450000:0"} << "" << "売上額（100,998,900,000）";
  QTest::newRow("sales at the negative limit") << QStringList{"-99999999999:-99999999999"} << "-99999999999,0" << "";
  QTest::newRow("sales one below the negative limit") << QStringList{"-99999999999:0", "-1:0"} << "" << "売上額（-100,000,000,000）";
  QTest::newRow("gross profit at the limit") << QStringList{"99999999999:0"} << "99999999999,99999999999" << "";
  QTest::newRow("gross profit one over") << QStringList{"99999999999:-1"} << "" << "粗利額（100,000,000,000）";
  QTest::newRow("gross profit at the negative limit") << QStringList{"0:99999999999"} << "0,-99999999999" << "";
  QTest::newRow("gross profit one below the negative limit") << QStringList{"0:99999999999", "0:1"} << "" << "粗利額（-100,000,000,000）";
}

void tst_ExcelEstimate::returnAmountsHeldToTheRowRange() {
  QFETCH(QStringList, lines);
  QFETCH(QString, row);
  QFETCH(QString, refusal);
  deal->active = 2;
  const QString path = handOver();
  QVERIFY(!path.isEmpty());
  const QStringList staged = tmpRows();
  if (refusal.isEmpty())
    p->presenter.expect(QStringLiteral("見積書の更新を反映させますか？"), 6);
  else
    p->presenter.expect(refusal + QStringLiteral("は-99,999,999,999～99,999,999,999の範囲にありません。"));
  saveInSpreadsheet(path, [&](XlSheet& s) {
    for (int k = 0; k < lines.size(); ++k) {
      const auto at = [&](const char* name) { return std::pair{PNX_EstimateName(s, name).firstRow + k, PNX_EstimateName(s, name).firstCol}; };
      const auto [qr, qc] = at("SURYO");
      s.setValue(qr, qc, 1.0);
      const auto [pr, pc] = at("KAKAKU");
      s.setValue(pr, pc, lines[k].section(':', 0, 0).toDouble());
      const auto [cr, cc] = at("GENKA");
      s.setValue(cr, cc, lines[k].section(':', 1, 1).toDouble());
    }
  });
  QTRY_COMPARE(p->presenter.shown.size(), 1);
  if (refusal.isEmpty()) {
    QTRY_COMPARE(akesRow(2), QStringLiteral("20261214,%1,1,null").arg(row));
  } else {
    QVERIFY(p->presenter.shown[0].text.startsWith(QStringLiteral("見積書ファイルを取り込めませんでした。")));
    QVERIFY(p->presenter.shown[0].text.contains(QDir::toNativeSeparators(path)));
    QCOMPARE(tmpRows(), staged);
    QCOMPARE(akesRow(2), QStringLiteral("20261201,5000,1000,1,null"));
    QCOMPARE(excelCells(), QStringList{});
  }
}

// A desktop without a spreadsheet program: 起動 says so and names the workbook, which stays
// watched, so that a save of it made another way still comes back.
void tst_ExcelEstimate::noProgramForTheWorkbook() {
  StandInOpener opener(3);
  p->presenter.expect(QStringLiteral("XLSXファイルを開くプログラムが見つかりませんでした。"));
  frmAKEdit_BootExcel(*p->ctx, *deal);
  QVERIFY(opener.waitForEnds(1));
  QCOMPARE(opener.opened().size(), 1);
  const QString path = opener.opened().first();
  QCOMPARE(QFileInfo(path).dir().dirName(), QStringLiteral("見積書作業"));
  QCOMPARE(p->presenter.shown.size(), 1);
  QCOMPARE(p->presenter.shown[0].text, QStringLiteral("見積書ファイルを開けませんでした。\r\nXLSXファイルを開くプログラムが見つかりませんでした。\r\n") +
                                           QDir::toNativeSeparators(path));
  QCOMPARE(p->presenter.shown[0].style, 48);

  PNX_ExcelReturns(*p->ctx).poll.setInterval(10);
  p->presenter.expect(QStringLiteral("見積書の更新を反映させますか？"), 6);
  saveInSpreadsheet(path, [](XlSheet& s) { s.setValue(PNX_EstimateName(s, "KAKAKU").firstRow, 5, 42000.0); });
  QTRY_COMPARE(akesRow(1), QStringLiteral("20261214,42000,-28000,1,null"));
}

// A deal of three rows, each with a workbook returned (its own line, contact and sales); then
// one row is deleted, by this user's deal save, by another user's on a connection of its own,
// or by another administrator's deal import of a file without that row. Every row left opens
// its own workbook at the next 起動, and nothing stays under the number no row holds now.
void tst_ExcelEstimate::rowDataFollowsTheRow_data() {
  QTest::addColumn<QString>("road");
  QTest::addColumn<int>("deleted");
  for (const auto& [mode, unused] : TestProgram::modes())
    for (const char* road : {"save", "other user's save", "import"})
      for (const auto& [which, row] : {std::pair{"first", 1}, {"middle", 2}, {"last", 3}})
        QTest::newRow(mode + ": " + road + ", " + which) << QString::fromLatin1(road) << row;
}

void tst_ExcelEstimate::rowDataFollowsTheRow() {
  QFETCH(QString, road);
  QFETCH(int, deleted);
  Db& db = p->ctx->db();
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO) VALUES (1, 3, '20261205', 8000, 2000, 1)");
  reloadRows();
  frame->timAK->setInterval(10);
  for (int row = 1; row <= 3; ++row)
    returnOn(row, QStringLiteral("機器%1").arg(row), QStringLiteral("担当%1").arg(row), 1000.0 * row);
  for (int row = 1; row <= 3; ++row) QCOMPARE(akesRow(row), QStringLiteral("20261214,%1,%1,1,null").arg(1000 * row));

  if (road == "import") {
    OtherRun admin(*p, 1);
    TestProgress progress;
    const QString file = QDir(home.path()).filePath("deals.csv");
    QVERIFY(PNX_CSVExport(admin.ctx, CSVTableKind::AK, file, home.path(), progress));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList lines = Cp932::decode(f.readAll()).split("\r\n");
    f.close();
    // Lines of deal 1 in row order after the header; the later rows move up one.
    QCOMPARE(lines.size(), 5);
    lines.removeAt(deleted);
    for (int i = 1; i <= 2; ++i) {
      QStringList fields = lines[i].split(',');
      fields[16] = QString::number(i);
      lines[i] = fields.join(',');
    }
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Cp932::encode(lines.join("\r\n")));
    f.close();
    QVERIFY(PNX_CSVImport(admin.ctx, CSVTableKind::AK, file, home.path(), progress));
    QCOMPARE(admin.presenter.pending(), 0);
  } else {
    std::unique_ptr<Db> other;
    if (road != "save") other = p->otherConnection();
    dealEditorSaves(other ? *other : db, [&](DealInput& in, EstimateCache&) { in.rows.removeAt(deleted - 1); });
  }
  reloadRows();
  QCOMPARE(deal->rows.size(), 2);
  QVERIFY(!db.exists("SELECT 1 FROM T_AKEXCEL WHERE AKNO=1 AND AKESSEQ NOT IN (1, 2)"));

  QList<int> origins{1, 2, 3};
  origins.removeAt(deleted - 1);
  // The rows staged at each 起動 (the row's figures then): every road carries each with its row.
  const QStringList stagedAs{"100000,30000", "5000,1000", "8000,2000"};
  QStringList staged;
  for (int row = 1; row <= 2; ++row)
    staged << QStringLiteral("1,1,%1,20261214,%2,0").arg(row).arg(stagedAs[origins[row - 1] - 1]);
  QCOMPARE(tmpRows(), staged);
  for (int row = 1; row <= 2; ++row) {
    deal->active = row;
    const QString path = handOver();
    QVERIFY(!path.isEmpty());
    const XlSheet s = readXlsx(path).sheets[0];
    const int from = origins[row - 1];
    QCOMPARE(named(s, "AKNAME").toString(), QStringLiteral("機器%1").arg(from));
    QCOMPARE(named(s, "CSTNNAME").toString(), QStringLiteral("担当%1").arg(from));
    QCOMPARE(named(s, "KAKAKU").toDouble(), 1000.0 * from);
  }
}

// Cells stored for the estimate once at a row, when the row now there was written by a road
// that did not carry them (here, straight into the table): the workbook starts from the row's
// defaults, never from another estimate's lines.
void tst_ExcelEstimate::cellsOfAnotherEstimateAreNotUsed() {
  frame->timAK->setInterval(10);
  returnOn(1, QStringLiteral("機器A"), QStringLiteral("担当二郎"), 6000.0);
  deal->active = 1;
  const QString same = handOver();
  QCOMPARE(named(readXlsx(same).sheets[0], "AKNAME").toString(), QStringLiteral("機器A"));

  p->ctx->db().execute("UPDATE T_AKES SET URIAGE=9000, AKESNO=9 WHERE AKNO=1 AND AKESSEQ=1");
  reloadRows();
  const QString path = handOver();
  const XlSheet s = readXlsx(path).sheets[0];
  QCOMPARE(named(s, "AKNAME").toString(), QStringLiteral("システム更新"));
  QCOMPARE(named(s, "TANKA").toDouble(), 9000.0);
  QVERIFY(named(s, "CSTNNAME").toString().isEmpty());
}

// A deal of two rows, alike (2026/12/17, 1,000 / 400) or not (row 2: 2026/12/18, 2,000 / 800);
// 起動 on row 1 (file F1), then on row 2 (file F2). Then a road rewrites the list: this user's
// deal editor deletes row 1 (and may change row 2), another user's does, or another
// administrator's deal import leaves row 1 out, swaps the rows, or changes row 2 in place.
// F1 is saved, then F2. Each return is written onto its own row, wherever that row went, or
// refused in words that say what happened to its row; a refusal writes nothing.
// Outcomes: "at N" written onto row N, "deleted", "changed", "moved N" (moved to N and changed).
void tst_ExcelEstimate::returnFindsItsOwnRow_data() {
  QTest::addColumn<QString>("road");
  QTest::addColumn<bool>("alike");
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("second");
  for (const bool alike : {true, false}) {
    const QByteArray rows = alike ? ", rows alike" : ", rows differ";
    QTest::newRow("this user's save deletes row 1" + rows) << "save" << alike << "deleted" << "at 1";
    QTest::newRow("another user's save deletes row 1" + rows) << "other" << alike << "deleted" << "at 1";
  }
  // The import knows rows by their columns alone: rows alike cannot be told apart there.
  QTest::newRow("import without row 1") << "import without 1" << false << "deleted" << "at 1";
  QTest::newRow("import swapping the rows") << "import swap" << false << "at 2" << "at 1";
  QTest::newRow("import changing row 2 in place") << "import change 2" << false << "at 1" << "changed";
  QTest::newRow("save deleting row 1 and changing row 2") << "save change" << false << "deleted" << "moved 1";
  // Row 2 names document 8, which moves up with it.
  QTest::newRow("this user's save deletes row 1, row 2 with a document") << "save" << false << "deleted" << "at 1";
  QTest::newRow("import without row 1, row 2 with a document") << "import without 1" << false << "deleted" << "at 1";
}

void tst_ExcelEstimate::returnFindsItsOwnRow() {
  QFETCH(QString, road);
  QFETCH(bool, alike);
  QFETCH(QString, first);
  QFETCH(QString, second);
  Db& db = p->ctx->db();
  db.execute("DELETE FROM T_AKES WHERE AKNO=1");
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO) VALUES (1, 1, '20261217', 1000, 400, 1)");
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO) VALUES (1, 2, ?, ?, ?, 1)",
             {alike ? "20261217" : "20261218", alike ? 1000 : 2000, alike ? 400 : 800});
  if (QByteArray(QTest::currentDataTag()).endsWith("with a document")) secondRowWithADocument();
  // Values the import takes as they are.
  db.execute("UPDATE M_AK SET URYM = NULL WHERE AKNO = 1");
  reloadRows();
  frame->timAK->setInterval(10);
  deal->active = 1;
  const QString f1 = handOver();
  deal->active = 2;
  const QString f2 = handOver();
  QVERIFY(!f1.isEmpty() && !f2.isEmpty());

  if (road.startsWith("save") || road == "other") {
    std::unique_ptr<Db> other;
    if (road == "other") other = p->otherConnection();
    dealEditorSaves(other ? *other : db, [&](DealInput& in, EstimateCache&) {
      in.rows.removeAt(0);
      if (road == "save change") in.rows[0].uriage = QStringLiteral("2500");
    });
  } else {
    QVERIFY(importDeals([&](const QString& line) {
      QStringList f = line.split(',');
      if (f[0] != "1") return line;
      if (road == "import without 1") {
        if (f[16] == "1") return QString();
        f[16] = "1";
      } else if (road == "import swap") {
        f[16] = f[16] == "1" ? "2" : "1";
      } else if (f[16] == "2") {
        f[18] = "2500";
      }
      return f.join(',');
    }));
  }
  reloadRows();  // as the user's editor holds the list after the road

  const auto saved = [&](const QString& path, const QString& item, double price, const QString& outcome, int handedRow) {
    const qsizetype shown = p->presenter.shown.size();
    const int reloads = deal->reloads;
    const QStringList tables = everyTable();
    const QString place = QStringLiteral("案件No 1 の %1 行目").arg(handedRow);
    if (outcome.startsWith("at")) {
      p->presenter.expect(QStringLiteral("見積書の更新を反映させますか？"), 6);
    } else {
      const QString deleted = QString::fromUtf8(kExcelRowDeletedText), changed = QString::fromUtf8(kExcelRowChangedText);
      const QString moved = QString::fromUtf8(kExcelRowMovedText).replace(QStringLiteral("%4"), outcome.section(' ', 1));
      p->presenter.expect((outcome == "deleted" ? deleted : outcome == "changed" ? changed : moved).section('\r', 0, 0));
    }
    saveLine(path, item, QStringLiteral("鈴木様"), price);
    QTRY_COMPARE(p->presenter.shown.size(), shown + 1);
    if (!outcome.startsWith("at")) {
      const QString text = p->presenter.shown.last().text;
      QVERIFY2(text.contains(place), qPrintable(text));
      QVERIFY(text.contains(QDir::toNativeSeparators(path)));
      QCOMPARE(everyTable(), tables);
      QCOMPARE(deal->reloads, reloads);
      return;
    }
    const int row = outcome.section(' ', 1).toInt();
    QTRY_COMPARE(deal->reloads, reloads + 1);
    QCOMPARE(deal->returnedRows, (QList<ReturnedEstimateRow>{{1, row}}));
    QCOMPARE(akesRow(row), QStringLiteral("20261214,%1,%1,1,null").arg(price));
    QVERIFY(excelCells().contains(QStringLiteral("%1:101:1:%2").arg(row).arg(item)));
    QCOMPARE(p->logLines().filter(QStringLiteral("【更新】案件No : 1 見積一覧 %1行目（見積書ファイル）").arg(row)).size(), 1);
  };
  saved(f1, QStringLiteral("F1の品"), 6000, first, 1);
  saved(f2, QStringLiteral("F2の品"), 7000, second, 2);
  // A tick that wrote a return switched the timer off.
  if (first.startsWith("at") || second.startsWith("at")) QTRY_VERIFY(!frame->timAK->isActive());
  // A row written holds its own file's lines, and no row holds another's.
  const QStringList cells = excelCells();
  if (!first.startsWith("at")) QVERIFY(cells.filter(QStringLiteral("F1の品")).isEmpty());
  if (!second.startsWith("at")) QVERIFY(cells.filter(QStringLiteral("F2の品")).isEmpty());
  if (!second.startsWith("moved")) return;
  // As the refusal advises: 起動 on the row's new place makes its workbook from the row now.
  deal->active = second.section(' ', 1).toInt();
  const QString again = handOver();
  QVERIFY(!again.isEmpty());
  QCOMPARE(named(readXlsx(again).sheets[0], "TANKA").toDouble(), 2500.0);
  QCOMPARE(tmpRows(), QStringList{QStringLiteral("1,1,%1,20261214,2500,800,0").arg(deal->active)});
}

// 起動 on row 2; its save is taken back and waits for the tick when another user deletes row 1
// (row 2 moves up), before the tick or while its question waits, and may change the row too.
// A row that only moved before the question takes the return at its new place; one moved
// while the question waited, or moved and changed, is refused in words that say so.
void tst_ExcelEstimate::returnWaitsWhileItsRowMoves_data() {
  QTest::addColumn<bool>("whileAsked");
  QTest::addColumn<bool>("changed");
  QTest::addColumn<QString>("refusal");  // its first line; empty: written onto row 1
  const QString movedChanged = QString::fromUtf8(kExcelRowMovedText).section('\r', 0, 0).replace("%4", "1");
  const QString movedAsked = QString::fromUtf8(kExcelRowMovedWhileAskedText).section('\r', 0, 0).replace("%4", "1");
  QTest::newRow("moved before the tick") << false << false << "";
  QTest::newRow("moved and changed before the tick") << false << true << movedChanged;
  QTest::newRow("moved while asked") << true << false << movedAsked;
  QTest::newRow("moved and changed while asked") << true << true << movedChanged;
}

void tst_ExcelEstimate::returnWaitsWhileItsRowMoves() {
  QFETCH(bool, whileAsked);
  QFETCH(bool, changed);
  QFETCH(QString, refusal);
  deal->active = 2;
  const QString path = handOver();
  QVERIFY(!path.isEmpty());
  frame->timAK->setInterval(3600000);  // ticks when the test says so
  saveLine(path, QStringLiteral("機器"), QStringLiteral("鈴木様"), 6000.0);
  QTRY_COMPARE(PNX_ExcelWaitingReturns(*p->ctx).size(), 1);
  const auto otherUserSaves = [&] {
    auto other = p->otherConnection();
    dealEditorSaves(*other, [&](DealInput& in, EstimateCache&) {
      in.rows.removeAt(0);
      if (changed) in.rows[0].uriage = QStringLiteral("5500");
    });
  };
  const QString question = QStringLiteral("見積書の更新を反映させますか？");
  if (whileAsked) {
    p->presenter.expect(question, 6, otherUserSaves);
  } else {
    otherUserSaves();
    p->presenter.expect(question, 6);
  }
  if (!refusal.isEmpty()) p->presenter.expect(refusal);
  const QStringList tables = everyTable();
  frame->timAK->setInterval(10);
  QTRY_VERIFY(!frame->timAK->isActive());
  QCOMPARE(p->presenter.pending(), 0);
  if (refusal.isEmpty()) {
    QCOMPARE(akesRow(1), QStringLiteral("20261214,6000,6000,1,null"));
    QCOMPARE(deal->returnedRows, (QList<ReturnedEstimateRow>{{1, 1}}));
    QCOMPARE(p->logLines().filter(QStringLiteral("【更新】案件No : 1 見積一覧 1行目（見積書ファイル）")).size(), 1);
    return;
  }
  const QString text = p->presenter.shown.last().text;
  QVERIFY2(text.contains(QStringLiteral("案件No 1 の 2 行目")), qPrintable(text));
  QCOMPARE(akesRow(1), changed ? QStringLiteral("20261201,5500,1000,1,null") : QStringLiteral("20261201,5000,1000,1,null"));
  QCOMPARE(excelCells(), QStringList{});
  QCOMPARE(deal->reloads, 0);
  if (!whileAsked) QCOMPARE(everyTable(), tables);
}

// Row 1 holds the workbook returned for it (5 × 1,000 at a cost of 500: 5,000 / 2,500, a
// contact and a note); another administrator's deal import then changes only row 1's 売上額
// (5,000 -> 5,500), changes nothing, swaps rows 1 and 2, or leaves row 1 out. The workbook's
// cells stay with their row (whatever the row's number now), so that 起動 on it asks where to
// start when the row no longer sums to them, and はい opens them; a row the import leaves out
// takes its cells and staged row with it, and row 2 keeps its estimate document wherever it
// stands (a document of a row left out: tst_DealStore::rowGoneTakesItsDocument).
void tst_ExcelEstimate::importKeepsTheRowsWorkbook_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<int>("row");  // where row 1 is now; 0 none
  QTest::addColumn<bool>("asked");
  QTest::newRow("売上額 5,000 -> 5,500") << "sales" << 1 << true;
  QTest::newRow("nothing changed") << "none" << 1 << false;
  QTest::newRow("rows swapped") << "swap" << 2 << false;
  QTest::newRow("row 1 left out") << "drop" << 0 << false;
}

void tst_ExcelEstimate::importKeepsTheRowsWorkbook() {
  QFETCH(QString, change);
  QFETCH(int, row);
  QFETCH(bool, asked);
  Db& db = p->ctx->db();
  db.execute("UPDATE M_AK SET URYM = NULL WHERE AKNO = 1");
  db.execute("UPDATE T_AKES SET AKESNO = NULL WHERE AKNO = 1");
  secondRowWithADocument();
  reloadRows();
  frame->timAK->setInterval(10);
  deal->active = 1;
  const QString path = handOver();
  QVERIFY(!path.isEmpty());
  p->presenter.expect(QStringLiteral("見積書の更新を反映させますか？"), 6);
  saveInSpreadsheet(path, [](XlSheet& s) {
    const auto put = [&](const char* name, const QVariant& v) {
      const XlRange r = PNX_EstimateName(s, QLatin1String(name));
      s.setValue(r.firstRow, r.firstCol, v);
    };
    put("AKNAME", QStringLiteral("複合機"));
    put("SURYO", 5.0);
    put("TANKA", 1000.0);
    put("KAKAKU", QVariant());
    put("GENKA", 500.0);
    put("CSTNNAME", QStringLiteral("鈴木様"));
    put("NOTES", QStringLiteral("設置費込み"));
  });
  QTRY_COMPARE(akesRow(1), QStringLiteral("20261214,5000,2500,1,null"));
  QTRY_VERIFY(!frame->timAK->isActive());
  const auto ownCells = [&](int seq) {
    QStringList out;
    for (const QString& c : excelCells())
      if (c.startsWith(QStringLiteral("%1:").arg(seq)) && !c.startsWith(QStringLiteral("%1:0:").arg(seq))) out << c.section(':', 1);
    return out;
  };
  const QStringList cells = ownCells(1);
  QVERIFY(cells.contains(QStringLiteral("101:1:複合機")));
  QVERIFY(cells.contains(QStringLiteral("201:1:設置費込み")));
  const QStringList staged = tmpRows();
  const QStringList lines = documentLines();

  QVERIFY(importDeals([&](const QString& line) {
    QStringList f = line.split(',');
    if (f[0] != "1") return line;
    if (change == "sales" && f[16] == "1") f[18] = "5500";
    if (change == "swap") f[16] = f[16] == "1" ? "2" : "1";
    if (change == "drop") {
      if (f[16] == "1") return QString();
      f[16] = "1";
    }
    return f.join(',');
  }));
  reloadRows();
  if (row == 0) {
    // Row 2 is row 1 now, with its document; nothing of the row left out stays.
    QCOMPARE(ownCells(1), QStringList{});
    QCOMPARE(tmpRows(), QStringList{});
    QCOMPARE(akesRow(1), QStringLiteral("20261201,5000,1000,1,8"));
    QCOMPARE(documentLines(), lines);
    return;
  }
  QCOMPARE(ownCells(row), cells);
  QCOMPARE(tmpRows(), QStringList{staged.first().section(',', 0, 1) + QStringLiteral(",%1,").arg(row) +
                                  staged.first().section(',', 3)});
  QCOMPARE(documentLines(), lines);
  // The row's document follows it too: row 2 names document 8 wherever it stands.
  QCOMPARE(akesRow(row == 1 ? 2 : 1), QStringLiteral("20261201,5000,1000,1,8"));

  const QString question = QStringLiteral("案件「システム更新」の見積一覧の%1行目は、前回の見積書ファイルを反映した後に").arg(row);
  if (asked) p->presenter.expect(question, MsgAnswer::Yes);
  deal->active = row;
  const qsizetype shown = p->presenter.shown.size();
  const QString again = handOver();
  QVERIFY(!again.isEmpty());
  QCOMPARE(p->presenter.shown.size(), shown + (asked ? 1 : 0));
  if (asked)
    QVERIFY(p->presenter.shown.last().text.contains(QStringLiteral("前回の見積書ファイル：売上額 5,000　粗利額 2,500\r\n"
                                                                   "　今の見積一覧の行：売上額 5,500　粗利額 2,500")));
  const XlSheet s = readXlsx(again).sheets[0];
  QCOMPARE(named(s, "AKNAME").toString(), QStringLiteral("複合機"));
  QCOMPARE(named(s, "SURYO").toDouble(), 5.0);
  QCOMPARE(named(s, "CSTNNAME").toString(), QStringLiteral("鈴木様"));
  QCOMPARE(named(s, "NOTES").toString(), QStringLiteral("設置費込み"));
}

QTEST_MAIN(tst_ExcelEstimate)
#include "tst_ExcelEstimate.moc"
