#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>

#include "DealHostStandIn.h"
#include "TestProgram.h"
#include "Watchdog.h"
#include "calendar/ReportPrint.h"
#include "calendar/frmPRReport.h"
#include "core/Maintenance.h"
#include "core/OutputFile.h"
#include "core/Settings.h"
#include "core/WorkProgress.h"
#include "csv_exchange/GridCsv.h"
#include "csv_exchange/MasterCsv.h"
#include "csv_exchange/frmCSV.h"
#include "csv_exchange/CsvScreens.h"
#include "csv_exchange/frmCSVOut.h"
#include "db/Schema.h"
#include "core/Colors.h"
#include "estimates/frmReport_ES.h"
#include "estimates/ReportESPrint.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/report/ReportPreview.h"
#include "shell/XlsReport.h"
#include "shell/frmSupport.h"
#include "FileBytes.h"

// Every kind of file the user names for output goes through one check: the program's own
// files are refused however they are named, and so is a place that cannot be written, with a
// warning naming the file as chosen; the run goes on and nothing else is touched.
namespace {

enum Kind { MasterCsv, ListCsv, DayCsv, PreviewPdf, PreviewXlsx, PrintToPdf, Backup, EstimateBook };

const char* const kKindNames[] = {"master CSV",   "list CSV",           "day-report CSV", "preview PDF",
                                  "preview xlsx", "print to a PDF file", "backup",         "estimate book"};
const char* const kExtension[] = {".csv", ".csv", ".csv", ".pdf", ".xlsx", ".pdf", ".bak", ".xlsx"};

const QString kReadOnly = QStringLiteral("読み取り専用か、書き込む権限のないファイルです。");

ino_t inodeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Every file and folder under `dir` with its size, the log folder left out (the warnings are
// logged there).
QStringList listing(const QString& dir, const QString& logFolder) {
  QStringList out;
  QDir d(dir);
  for (const QFileInfo& e : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (QDir(e.filePath()) == QDir(logFolder)) continue;
    out << e.fileName() + u' ' + QString::number(e.isDir() ? 0 : e.size());
    if (e.isDir() && !e.isSymLink()) {
      for (const QString& inner : listing(e.filePath(), logFolder)) out << e.fileName() + u'/' + inner;
    }
  }
  return out;
}

// Writes one output of `kind` to `target` as its screen does, the name resolved where the
// screen resolved it; true when the file was written.
bool writeOutput(Kind kind, TestProgram& p, const OutputTarget& target, WorkProgress* progress = nullptr) {
  RunContext& ctx = *p.ctx;
  const QString path = target.chosen();
  const QString folder = QFileInfo(path).absolutePath();
  NoProgress none;
  switch (kind) {
    case MasterCsv:
      return PNX_CSVExport(ctx, CSVTableKind::HL, target, folder, progress ? *progress : none);
    case ListCsv: {
      SpreadGrid grid;
      grid.setMaxCols(2);
      grid.setMaxRows(1);
      grid.setText(1, 0, QStringLiteral("名前"));
      grid.setText(1, 1, QStringLiteral("東京商事"));
      return PNX_WriteGridCSV(ctx, grid, folder, target);
    }
    case DayCsv:
      return PNX_ReportD_WriteCSV(ctx, target, folder, {1}, QDate(2026, 12, 14), QDate(2026, 12, 14),
                                  QStringLiteral("frmPRReport_ReportD_CSVOutput")) == ReportCsvResult::Written;
    case PreviewPdf:
    case PreviewXlsx:
    case PrintToPdf: {
      XlsReport xls(ctx);
      xls.FileName = qEnvironmentVariable("PNX_PROGRAM_DIR") + QStringLiteral("/xlt/ReportSample.xlsx");
      if (!xls.Start().File()) return false;
      xls.Page().Begin(QStringLiteral("ReportSample"), QStringLiteral("1-9999"));
      xls.Page().Start(1, true);
      xls.Cell(QStringLiteral("**HIDUKE")).Value(QStringLiteral("2026/12/14"));
      xls.Page().End();
      bool saved = false;
      if (kind != PrintToPdf) p.dialogs.answerFile(path);
      p.dialogs.expectDialog([&](QDialog& d) {
        auto* preview = qobject_cast<ReportPreview*>(&d);
        QVERIFY(preview);
        if (kind == PrintToPdf) {
          // The print dialog's print to a file, the file named there.
          p.dialogs.expectDialog([&](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            QVERIFY(print);
            dialog.accept();
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(path);
          });
          saved = preview->printPages();
        } else {
          saved = kind == PreviewPdf ? preview->savePdf() : preview->saveXlsx();
        }
        d.accept();
      });
      xls.Out().PreView(850, 650);
      return saved;
    }
    case Backup:
      return progress ? PNX_BackupDatabase(ctx, target, *progress) : PNX_BackupDatabase(ctx, target);
    case EstimateBook: {
      // 見積書保存 writes an estimate of the sheet's cache, here one with no lines yet.
      if (!PNX_GetServerData(ctx)) return false;
      ctx.serverData.set(QStringLiteral("SHEET^XLTSHEET"), qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt");
      const EstimateCache cache;
      XlsReport xls(ctx);
      return mdlReport_ES_Print(ctx, xls, cache, 1, -1, QStringLiteral("複合機更新"), true, target);
    }
  }
  return false;
}

// A unix socket bound at `path` (left there when the descriptor closes); false when it cannot be.
bool makeSocket(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  sockaddr_un addr {};
  addr.sun_family = AF_UNIX;
  if (size_t(name.size()) >= sizeof addr.sun_path) return false;
  memcpy(addr.sun_path, name.constData(), size_t(name.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (fd >= 0) ::close(fd);
  return bound;
}


// The outputs whose file is chosen in a dialog, each reached as its screen reaches it.
enum Road { MasterCsvDialog, ListCsvDialog, DayCsvDialog, PdfSave, XlsxSave, PrintDialogFile, BackupDialog, BookSave };

const char* const kRoadNames[] = {"master CSV", "list CSV", "day-report CSV", "PDF保存",
                                  "Excel保存",  "the print dialog's file", "backup", "ブックに保存"};
const char* const kRoadExtension[] = {".csv", ".csv", ".csv", ".pdf", ".xlsx", ".pdf", ".bak", ".xlsx"};

// Opens the preview of a one-page report, as a print's プレビュー does, and works it with `steps`.
void inPreview(TestProgram& p, const std::function<void(ReportPreview&)>& steps) {
  XlsReport xls(*p.ctx);
  xls.FileName = qEnvironmentVariable("PNX_PROGRAM_DIR") + QStringLiteral("/xlt/ReportSample.xlsx");
  QVERIFY(xls.Start().File());
  xls.Page().Begin(QStringLiteral("ReportSample"), QStringLiteral("1-9999"));
  xls.Page().Start(1, true);
  xls.Cell(QStringLiteral("**HIDUKE")).Value(QStringLiteral("2026/12/14"));
  xls.Page().End();
  p.dialogs.expectDialog([&](QDialog& d) {
    auto* preview = qobject_cast<ReportPreview*>(&d);
    QVERIFY(preview);
    steps(*preview);
    d.accept();
  });
  xls.Out().PreView(850, 650);
}

// Chooses `path` in the file dialog of `road` as the user does, and with `run` then starts the
// screen's output (実行, 印刷); what the screen shows as its file after the choice (empty when
// none; the PDF and Excel saves and the print have none). The backup and the book write at
// the choice itself.
QString chooseThrough(Road road, TestProgram& p, const QString& path, bool run = false) {
  RunContext& ctx = *p.ctx;
  switch (road) {
    case MasterCsvDialog: {
      frmCSV w(ctx);
      w.show();
      QTest::mouseClick(w.cmdNext1, Qt::LeftButton);
      w.optFile[8]->click();
      QTest::mouseClick(w.cmdNext2, Qt::LeftButton);
      p.dialogs.answerFile(path);
      QTest::mouseClick(w.cmdFolder, Qt::LeftButton);
      const QString shown = w.lblFileName->text();
      if (run) QTest::mouseClick(w.cmdExecute, Qt::LeftButton);
      return shown;
    }
    case ListCsvDialog: {
      ctx.csvOutKind = CSVOutKind::CSList;
      frmCSVOut w(ctx);
      p.dialogs.answerFile(path);
      w.cmdFolder->click();
      const QString shown = w.lblFileName->text();
      if (run) w.cmdExecute->click();
      return shown;
    }
    case DayCsvDialog: {
      frmPRReport w(ctx);
      w.setProperty("REPORTNO", 0);
      w.setProperty("SelectDate", QDate(2026, 12, 14));
      w.setProperty("BumonNo", 1);
      w.setProperty("TantoNo", 0);
      w.show();
      w.optCSV->click();
      p.dialogs.answerFile(path);
      w.cmdFolder->click();
      const QString shown = w.lblFileName->text();
      if (run) w.cmdPrint->click();
      return shown;
    }
    case PdfSave:
    case XlsxSave:
      inPreview(p, [&](ReportPreview& preview) {
        p.dialogs.answerFile(path);
        QVERIFY(!(road == PdfSave ? preview.savePdf() : preview.saveXlsx()));
      });
      return {};
    case PrintDialogFile:
      inPreview(p, [&](ReportPreview& preview) {
        p.dialogs.expectDialog([&](QDialog& d) {
          d.show();
          auto* printers = d.findChild<QComboBox*>(QStringLiteral("printers"));
          auto* box = d.findChild<QLineEdit*>(QStringLiteral("filename"));
          QVERIFY(printers && box);
          printers->setCurrentIndex(printers->count() - 1);
          QVERIFY(box->isEnabled());
          box->setText(path);
          d.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly)->button(QDialogButtonBox::Ok)->click();
          QVERIFY(d.isVisible());  // kept open on the file
          d.reject();
        });
        QVERIFY(!preview.printPages());
      });
      return {};
    case BackupDialog: {
      frmSupport w(ctx);
      w.optProcess[1]->setChecked(true);
      p.dialogs.answerFile(path);
      QTest::mouseClick(w.cmdExeute, Qt::LeftButton);
      return {};
    }
    case BookSave: {
      // 見積書保存 (ブックに保存) of the estimate sheet on a stored estimate, with the settings
      // of its section.
      mdlCommon_GetIniData(ctx);
      if (!PNX_GetServerData(ctx)) return {};
      ctx.serverData.set(QStringLiteral("SHEET^XLTSHEET"), qEnvironmentVariable("PNX_PROGRAM_DIR") + "/xlt");
      PNX_LoadColors(ctx);
      // The deal editor holding one stored estimate in its active row.
      DealHostStandIn host(1, QStringLiteral("複合機更新"), 12);
      host.cache.setHeader(12, EstimateHeader{});
      host.cache.setState(12, EstimateState::Stored);
      frmReport_ES sheet(ctx, host, &host.widget);
      sheet.letAKESNO = 12;
      sheet.AKNO = 1;
      sheet.setAKNAME(QStringLiteral("複合機更新"));
      sheet.Initialize();
      p.dialogs.answerFile(path);
      sheet.cmdFolder_Click();
      return {};
    }
  }
  return {};
}

// Prints the preview's one page to the PDF file `path` named in the print dialog's file box,
// as the user names it there; true when the pages were written.
bool printThroughBox(TestProgram& p, const QString& path) {
  bool printed = false;
  inPreview(p, [&](ReportPreview& preview) {
    p.dialogs.expectDialog([&](QDialog& d) {
      d.show();
      auto* printers = d.findChild<QComboBox*>(QStringLiteral("printers"));
      auto* box = d.findChild<QLineEdit*>(QStringLiteral("filename"));
      QVERIFY(printers && box);
      printers->setCurrentIndex(printers->count() - 1);
      box->setText(path);
      d.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly)->button(QDialogButtonBox::Ok)->click();
      if (d.isVisible()) d.reject();  // refused: the dialog was kept open on the file
    });
    printed = preview.printPages();
  });
  return printed;
}

// Re-points the link at the start of a long write: the backup's check of its copy, the
// master export's first thousand lines.
class RepointingProgress : public WorkProgress {
 public:
  explicit RepointingProgress(std::function<void()> repoint) : m_repoint(std::move(repoint)) {}
  void status(const QString& text) override {
    if (text == QStringLiteral("バックアップを確認中...")) once();
  }
  void progress(qint64, qint64) override { once(); }
  bool done = false;

 private:
  void once() {
    if (done || !m_repoint) return;
    done = true;
    m_repoint();
  }
  std::function<void()> m_repoint;
};

}  // namespace

class tst_OutputFile : public QObject {
  Q_OBJECT
 private slots:
  void refusedNamesOverEveryOutput_data();
  void refusedNamesOverEveryOutput();
  void theCsvWritersMakeTheOneMissingFolder();
  void chosenFileRefusedBeforeAnyQuestion_data();
  void chosenFileRefusedBeforeAnyQuestion();
  void serverDatabaseIsRefused_data();
  void serverDatabaseIsRefused();
  void importRefusesWhatIsNoFile_data();
  void importRefusesWhatIsNoFile();
  void linkShapesOverEveryOutput_data();
  void linkShapesOverEveryOutput();
  void screensWriteWhatTheirDialogAskedAbout_data();
  void screensWriteWhatTheirDialogAskedAbout();
};

// {db}: the database file, {prog}: the program folder, {out}: a folder of the user's, {ext}:
// the kind's extension.
void tst_OutputFile::refusedNamesOverEveryOutput_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("reason");  // empty: the file is written
  struct Name {
    const char* row;
    const char* name;
    const char* reason;
    bool anyExtension;  // also where the dialog adds its extension to what is typed
  };
  const Name names[] = {
      {"a folder of the user's", "{out}/一覧{ext}", "", true},
      {"the database by its name", "{prog}/PNX_MORVA.fdb", "データベースファイルです。", false},
      {"the database through a link", "{out}/link{ext}", "データベースファイルです。", true},
      {"the database by a path with ..", "{prog}/xlt/../PNX_MORVA.fdb", "データベースファイルです。", false},
      {"the database by a second name", "{out}/hard{ext}", "データベースファイルです。", true},
      {"the settings file", "{prog}/PNX_Setting.ini", "設定ファイルです。", false},
      {"the settings file through a folder link", "{out}/proglink/PNX_Setting.ini", "設定ファイルです。", false},
      {"a log file", "{prog}/log/20261101.log", "ログファイルです。", false},
      {"a new file in the log folder", "{prog}/log/x{ext}", "ログファイルです。", true},
      {"the templates' folder", "{prog}/xlt/x{ext}", "プログラムのファイルまたはフォルダです。", true},
      {"the program itself", "{prog}/pnx", "プログラムのファイルまたはフォルダです。", false},
      {"a missing folder", "{out}/なし/下/x{ext}", "保存先のフォルダが見つかりません。", true},
      {"a folder that is a file", "{out}/afile/x{ext}", "保存先のフォルダが見つかりません。", true},
      {"a read-only folder", "{out}/ro/x{ext}", "保存先のフォルダに書き込む権限がありません。", true},
      {"the name of a folder", "{out}/adir{ext}", "同じ名前のフォルダがあります。", true},
      // What is no file of the user's: refused at once, never opened.
      {"a file under /proc", "/proc/x{ext}", "システムの特別な場所（/proc、/sys、/dev など）です。", true},
      {"a file of /proc itself", "/proc/kmsg", "システムの特別な場所（/proc、/sys、/dev など）です。", false},
      {"a file under /sys", "/sys/kernel/x{ext}", "システムの特別な場所（/proc、/sys、/dev など）です。", true},
      {"/dev/null", "/dev/null", "システムの特別な場所（/proc、/sys、/dev など）です。", false},
      {"a new file in /dev", "/dev/x{ext}", "システムの特別な場所（/proc、/sys、/dev など）です。", true},
      {"a link to /dev/null", "{out}/null{ext}", "システムの特別な場所（/proc、/sys、/dev など）です。", true},
      {"a pipe", "{out}/fifo{ext}", "通常のファイルではありません（装置、パイプ、ソケットなど）。", true},
      {"a socket", "{out}/sock{ext}", "通常のファイルではありません（装置、パイプ、ソケットなど）。", true},
      {"a name longer than the disk takes", "{out}/{long}{ext}", "ファイル名が長すぎます。", true},
      {"a name of spaces, quotes and a line break", "{out}/ 'a \" b'\n c {ext}", "", true},
      {"a long Japanese name", "{out}/{japanese}{ext}", "", true},
      // A rename puts the new file in place of a read-only one all the same: refused.
      {"a read-only file", "{out}/古い一覧{ext}", "{readonly}", true},
      {"a read-only file through a link", "{out}/rolink{ext}", "{readonly}", true},
      {"a read-only file of spaces, quotes and a line break", "{out}/ro 'a \" b'\n c{ext}", "{readonly}", true},
      // A link is written through: the file it names is replaced and the link stays. One that
      // leads nowhere would make a file wherever it points: refused.
      {"a file of the user's through a link", "{out}/goodlink{ext}", "", true},
      {"a link that leads nowhere", "{out}/dangling{ext}", "リンク先のファイルが見つかりません。", true},
      {"a link in a circle", "{out}/circle{ext}", "リンク先のファイルが見つかりません。", true},
  };
  for (int kind = MasterCsv; kind <= EstimateBook; ++kind) {
    const bool addsExtension = kind == PreviewPdf || kind == PreviewXlsx;
    for (const Name& n : names) {
      if (addsExtension && !n.anyExtension) continue;
      QTest::addRow("%s: %s", kKindNames[kind], n.row)
          << kind << QString::fromUtf8(n.name).replace("{ext}", QLatin1String(kExtension[kind]))
          << QString::fromUtf8(n.reason);
    }
  }
}

void tst_OutputFile::refusedNamesOverEveryOutput() {
  QFETCH(int, kind);
  QFETCH(QString, name);
  QFETCH(QString, reason);
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  db.execute("INSERT INTO M_HL(HLNO,HLYMD,HLNAME) VALUES(1,'20261231',?)", {QStringLiteral("大晦日")});
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, NOTES) VALUES (1, '20261214', 1, '0900', "
             "'1000', ?)",
             {QStringLiteral("訪問")});

  // The program's own files, and a folder of the user's with the ways a name can lead astray.
  const QString out = p.path("out");
  QVERIFY(QDir().mkpath(out + "/ro") && QDir().mkpath(out + "/adir" + kExtension[kind]));
  QVERIFY(QDir().mkpath(p.ctx->logFolder) && QDir().mkpath(p.path("xlt")));
  writeFile(p.ctx->iniFilePath, "[Error]\r\nLogLevel=4\r\n");
  writeFile(p.ctx->logFolder + "20261101.log", "09:00:00 システム起動しました。\r\n");
  writeFile(p.path("pnx"), "\x7f" "ELF");
  QFile(p.path("pnx")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  writeFile(out + "/afile", "a file");
  // Read-only files of the user's, one reached through a link.
  const QStringList readOnly = {out + "/古い一覧" + kExtension[kind], out + "/ro 'a \" b'\n c" + kExtension[kind]};
  for (const QString& f : readOnly) {
    writeFile(f, "old");
    QVERIFY(QFile(f).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  }
  QVERIFY(QFile::link(readOnly[0], out + "/rolink" + kExtension[kind]));
  QVERIFY(QFile::link(p.databaseFile(), out + "/link" + kExtension[kind]));
  QVERIFY(QFile::link(p.dir(), out + "/proglink"));
  QVERIFY(::link(QFile::encodeName(p.databaseFile()).constData(),
                 QFile::encodeName(out + "/hard" + kExtension[kind]).constData()) == 0);
  QVERIFY(QFile::link("/dev/null", out + "/null" + kExtension[kind]));
  QCOMPARE(::mkfifo(QFile::encodeName(out + "/fifo" + kExtension[kind]).constData(), 0600), 0);
  QVERIFY(makeSocket(out + "/sock" + kExtension[kind]));
  writeFile(out + "/前回" + kExtension[kind], "old");
  QVERIFY(QFile::link(out + "/前回" + kExtension[kind], out + "/goodlink" + kExtension[kind]));
  QVERIFY(QFile::link(out + "/消えた/一覧" + kExtension[kind], out + "/dangling" + kExtension[kind]));
  QVERIFY(QFile::link(out + "/circle" + kExtension[kind], out + "/circle" + kExtension[kind]));
  // Marked read-only: refused also for an administrator, who the tests run as.
  QVERIFY(QFile(out + "/ro").setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup));

  const QString path = QString(name)
                           .replace("{out}", out)
                           .replace("{prog}", p.dir())
                           .replace("{long}", QString(86, u'長'))
                           .replace("{japanese}", QString(35, u'営') + QString(35, u'業'));
  const ino_t database = inodeOf(p.databaseFile());
  const QStringList own = {p.ctx->iniFilePath, p.ctx->logFolder + "20261101.log", p.path("pnx")};
  QList<QByteArray> ownBytes;
  for (const QString& f : own) ownBytes << bytesOf(f);
  const QStringList before = listing(p.dir(), p.ctx->logFolder);

  if (reason.isEmpty()) {
    // The preview's saves ask before they replace a file, one named through a link too.
    if ((kind == PreviewPdf || kind == PreviewXlsx) && QFileInfo::exists(path))
      p.presenter.expect("次のファイルは既に存在します。\r\n【" + path + "】\r\n置き換えますか？", MsgAnswer::Yes);
    if (kind == PreviewPdf || kind == PreviewXlsx) p.presenter.expect("に保存しました。");
    if (kind == Backup) p.presenter.expect("バックアップが完了しました。");
    QVERIFY(writeOutput(Kind(kind), p, path));
    QVERIFY(QFileInfo(path).size() > 0);
    if (path.endsWith("/goodlink" + QLatin1String(kExtension[kind]))) {
      QVERIFY(QFileInfo(path).isSymLink());
      QVERIFY(bytesOf(out + "/前回" + kExtension[kind]) != "old");
    }
  } else {
    // One refusal naming the file, the same for every output, the CSV files among them.
    p.presenter.expect("次のファイルには保存できません。\r\n【" + path + "】\r\n" + (reason == "{readonly}" ? kReadOnly : reason));
    {
      // The refusal comes before anything is opened: a pipe or /proc/kmsg never holds it.
      const Watchdog guard("the refusal", std::chrono::seconds(60));
      QVERIFY(!writeOutput(Kind(kind), p, path));
    }
    QCOMPARE(p.presenter.shown.last().style, 48);
    QCOMPARE(listing(p.dir(), p.ctx->logFolder), before);
  }
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.dialogs.pending(), 0);
  QVERIFY(!p.run.ended());
  QCOMPARE(inodeOf(p.databaseFile()), database);
  QVERIFY(Schema::looksLikeOurs(p.ctx->db()));
  QVERIFY(QFileInfo(QFile::symLinkTarget(out + "/null" + kExtension[kind])).exists());
  for (const char* link : {"/goodlink", "/dangling", "/circle"})
    QVERIFY(QFileInfo(out + link + kExtension[kind]).isSymLink());
  QVERIFY(!QFileInfo::exists(out + "/消えた"));
  struct stat null {};
  QVERIFY(::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode));
  for (qsizetype i = 0; i < own.size(); ++i) QCOMPARE(bytesOf(own[i]), ownBytes[i]);
  for (const QString& f : readOnly) {
    QCOMPARE(bytesOf(f), QByteArray("old"));
    QVERIFY(!(QFile(f).permissions() & QFileDevice::WriteOwner));
  }
  QFile(out + "/ro").setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The CSV writers make the chosen file's folder when only that one is missing, as they
// always have; a folder two levels down is refused before anything is made.
void tst_OutputFile::theCsvWritersMakeTheOneMissingFolder() {
  TestProgram p;
  p.connect();
  p.loginAs(1);
  const QString made = p.path("out/新規/一覧.csv");
  QDir().mkpath(p.path("out"));
  QVERIFY(writeOutput(ListCsv, p, made));
  QVERIFY(QFileInfo(made).isFile());
  const QString deeper = p.path("out/なし/下/一覧.csv");
  p.presenter.expect("保存先のフォルダが見つかりません。");
  QVERIFY(!writeOutput(ListCsv, p, deeper));
  QVERIFY(!QFileInfo::exists(p.path("out/なし")));
  QCOMPARE(PNX_OutputFileRefusal(*p.ctx, deeper, MissingFolder::Made), QStringLiteral("保存先のフォルダが見つかりません。"));
  QCOMPARE(PNX_OutputFileRefusal(*p.ctx, p.path("out/新規2/x.csv"), MissingFolder::Made), QString());
  QCOMPARE(PNX_OutputFileRefusal(*p.ctx, p.path("out/新規2/x.csv")), QStringLiteral("保存先のフォルダが見つかりません。"));
  QCOMPARE(p.presenter.pending(), 0);
}

void tst_OutputFile::chosenFileRefusedBeforeAnyQuestion_data() {
  QTest::addColumn<int>("road");
  QTest::addColumn<QString>("name");    // {out}: a folder of the user's; {ext}: the road's extension
  QTest::addColumn<QString>("reason");  // empty: a file that may be replaced, after the question
  struct Target {
    const char* row;
    const char* name;
    const char* reason;
  };
  const Target targets[] = {
      {"a read-only file", "{out}/古い{ext}", "読み取り専用か、書き込む権限のないファイルです。"},
      {"a second name of the database", "{out}/hard{ext}", "データベースファイルです。"},
      {"a pipe", "{out}/fifo{ext}", "通常のファイルではありません（装置、パイプ、ソケットなど）。"},
      {"a file of /proc", "/proc/kmsg", "システムの特別な場所（/proc、/sys、/dev など）です。"},
      {"a folder", "{out}/adir{ext}", "同じ名前のフォルダがあります。"},
      {"a file of the user's", "{out}/前回{ext}", ""},
      // Links: one rule on every road. A link is written through (the file it names is
      // replaced, the link stays), so it is checked and asked about as that file; a link
      // that leads nowhere is refused before any question.
      {"a link that leads nowhere", "{out}/dangling{ext}", "リンク先のファイルが見つかりません。"},
      {"a link to a folder", "{out}/dirlink{ext}", "同じ名前のフォルダがあります。"},
      {"a link to a file of the user's", "{out}/goodlink{ext}", ""},
  };
  for (int road = MasterCsvDialog; road <= BookSave; ++road) {
    for (const Target& t : targets)
      QTest::addRow("%s: %s", kRoadNames[road], t.row)
          << road << QString::fromUtf8(t.name).replace("{ext}", QLatin1String(kRoadExtension[road]))
          << QString::fromUtf8(t.reason);
  }
}

// A file chosen in a dialog is held to the output check before anything asks about it: what
// may not be written is refused at once, naming the file, with no question about replacing it
// before (a pipe or /proc/kmsg never holds the run); only a file that may be replaced is asked
// about, and いいえ leaves it. The dialog then opens again on the name (here cancelled), and
// the screen keeps no file.
void tst_OutputFile::chosenFileRefusedBeforeAnyQuestion() {
  QFETCH(int, road);
  QFETCH(QString, name);
  QFETCH(QString, reason);
  TestProgram p;
  p.connect();
  p.loginAs(1);
  registerCsvScreens();
  if (road == BookSave) writeFile(p.ctx->iniFilePath, "[REPORT_ES]\r\nROW=20\r\nTAX=0.05\r\n");
  const QString out = p.path("out");
  const QString ext = QLatin1String(kRoadExtension[road]);
  QVERIFY(QDir().mkpath(out + "/adir" + ext));
  for (const QString& f : {out + "/古い" + ext, out + "/前回" + ext}) writeFile(f, "old");
  QVERIFY(QFile(out + "/古い" + ext).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  QVERIFY(::link(QFile::encodeName(p.databaseFile()).constData(), QFile::encodeName(out + "/hard" + ext).constData()) == 0);
  QCOMPARE(::mkfifo(QFile::encodeName(out + "/fifo" + ext).constData(), 0600), 0);
  QVERIFY(QFile::link(out + "/消えた/一覧" + ext, out + "/dangling" + ext));
  QVERIFY(QFile::link(out + "/adir" + ext, out + "/dirlink" + ext));
  QVERIFY(QFile::link(out + "/前回" + ext, out + "/goodlink" + ext));
  const QString path = QString(name).replace("{out}", out);
  // The saves of the preview and the book add their extension to a name without it.
  const bool addsExtension = (road == PdfSave || road == XlsxSave || road == BookSave) && !path.endsWith(ext);
  const QString target = addsExtension ? path + ext : path;
  const ino_t database = inodeOf(p.databaseFile());
  const QStringList before = listing(p.dir(), p.ctx->logFolder);

  if (reason.isEmpty())
    p.presenter.expect("次のファイルは既に存在します。\r\n【" + target + "】\r\n置き換えますか？", MsgAnswer::No);
  else
    p.presenter.expect("次のファイルには保存できません。\r\n【" + target + "】\r\n" + reason);
  QString shown;
  {
    const Watchdog guard("the refusal of a chosen file", std::chrono::seconds(60));
    shown = chooseThrough(Road(road), p, path);
  }
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.size(), 1);
  QCOMPARE(p.presenter.shown[0].style, reason.isEmpty() ? 308 : 48);
  QCOMPARE(p.dialogs.pending(), 0);
  if (road != PrintDialogFile) QCOMPARE(p.dialogs.lastProposed, target);  // opened again on the name
  QCOMPARE(shown, QString());
  QVERIFY(!p.run.ended());
  QCOMPARE(inodeOf(p.databaseFile()), database);
  QVERIFY(Schema::looksLikeOurs(p.ctx->db()));
  QCOMPARE(listing(p.dir(), p.ctx->logFolder), before);
  for (const QString& f : {out + "/古い" + ext, out + "/前回" + ext}) QCOMPARE(bytesOf(f), QByteArray("old"));
  for (const char* link : {"/dangling", "/dirlink", "/goodlink"}) QVERIFY(QFileInfo(out + link + ext).isSymLink());
  QVERIFY(!QFileInfo::exists(out + "/消えた"));
}

void tst_OutputFile::serverDatabaseIsRefused_data() {
  TestProgram::addModeRows();
}

// With a Host, the File setting names the server's file; where that path is reachable here (a
// server on this machine) an export over it would destroy the database. It is refused as the
// embedded database is, by its name and by a link to it.
void tst_OutputFile::serverDatabaseIsRefused() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  p.connect();
  p.loginAs(1);
  RunContext& ctx = *p.ctx;
  if (mode == TestProgram::Mode::Embedded) {
    // A server on this machine whose file lies here: the settings name it with a Host.
    const QString serverFile = p.path("server/SERVER.fdb");
    QVERIFY(QDir().mkpath(p.path("server")));
    QVERIFY(QFile::copy(p.databaseFile(), serverFile));
    ctx.ini.database.host = QStringLiteral("localhost");
    ctx.ini.database.file = serverFile;
  }
  const QString db = ctx.ini.database.file;
  QVERIFY2(QFileInfo(db).isFile(), qPrintable(db));
  const QByteArray before = bytesOf(db).left(4096);
  const QString link = p.path("out/server-link.csv");
  QVERIFY(QDir().mkpath(p.path("out")));
  QVERIFY(QFile::link(db, link));
  for (const QString& path : {db, link}) {
    for (Kind kind : {MasterCsv, ListCsv, DayCsv}) {
      p.presenter.expect("次のファイルには保存できません。\r\n【" + path + "】\r\nデータベースファイルです。");
      QVERIFY(!writeOutput(kind, p, path));
    }
  }
  QCOMPARE(p.presenter.pending(), 0);
  QVERIFY(QFileInfo(db).size() > 4096);
  QCOMPARE(bytesOf(db).left(16), before.left(16));
  QVERIFY(!p.run.ended());
}

void tst_OutputFile::importRefusesWhatIsNoFile_data() {
  QTest::addColumn<QString>("name");  // {out}: a folder of the user's
  QTest::addColumn<QString>("reason");
  const QString system = "システムの特別な場所（/proc、/sys、/dev など）です。";
  const QString notAFile = "通常のファイルではありません（装置、パイプ、ソケットなど）。";
  QTest::newRow("/proc/kmsg") << "/proc/kmsg" << system;
  QTest::newRow("/dev/zero") << "/dev/zero" << system;
  QTest::newRow("a link to /proc/kmsg") << "{out}/kmsg.csv" << system;
  QTest::newRow("a pipe") << "{out}/fifo.csv" << notAFile;
  QTest::newRow("a socket") << "{out}/sock.csv" << notAFile;
  QTest::newRow("a folder") << "{out}/adir.csv" << "フォルダです。";
}

// The import reads the file the user names: what is no regular file is refused before
// anything reads it, naming it, and nothing is imported.
void tst_OutputFile::importRefusesWhatIsNoFile() {
  QFETCH(QString, name);
  QFETCH(QString, reason);
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  const QString out = p.path("out");
  QVERIFY(QDir().mkpath(out + "/adir.csv"));
  QVERIFY(QFile::link("/proc/kmsg", out + "/kmsg.csv"));
  QCOMPARE(::mkfifo(QFile::encodeName(out + "/fifo.csv").constData(), 0600), 0);
  QVERIFY(makeSocket(out + "/sock.csv"));
  const QString path = QString(name).replace("{out}", out);
  const int holidays = db.scalar("SELECT COUNT(*) FROM M_HL").toInt();
  p.presenter.expect("次のファイルは読み込めません。\r\n【" + path + "】\r\n" + reason);
  NoProgress none;
  {
    const Watchdog guard("the import's refusal", std::chrono::seconds(60));
    QVERIFY(!PNX_CSVImport(*p.ctx, CSVTableKind::HL, path, out, none));
  }
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM M_HL").toInt(), holidays);
  QVERIFY(!p.run.ended());
}

namespace {

// When the link of a row is pointed elsewhere: between the question and the write (the
// screen has resolved the name, checked it and asked), or while the file is being written.
enum Repoint { NoRepoint, AtQuestion, DuringWrite };

const QString kMovedReason = QStringLiteral("確認したあとで、この名前の指す先が別のファイルに変わりました。何も保存していません。");

}  // namespace

// {u}: the user's folder home/u1/out, in which deep is a link to {p}/elsewhere/a/b; {p}: the
// program folder; {ext}: the output's extension.
void tst_OutputFile::linkShapesOverEveryOutput_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("name");     // the file the user names
  QTest::addColumn<QString>("written");  // the file that gets the output; empty: refused
  QTest::addColumn<QString>("reason");   // the refusal
  QTest::addColumn<int>("repoint");      // where the link {u}/swap{ext} goes to {p}/PNX_Setting.ini
  struct Shape {
    const char* row;
    const char* name;
    const char* written;
    const char* reason;
    Repoint repoint;
  };
  const Shape shapes[] = {
      // {u}/L -> deep/../report: the system reads {p}/elsewhere/a/report, never {u}/report.
      {"a relative link through a linked folder", "{u}/L{ext}", "{p}/elsewhere/a/report{ext}", "", NoRepoint},
      {".. after a linked folder in the name", "{u}/deep/../named{ext}", "{p}/elsewhere/a/named{ext}", "", NoRepoint},
      // {u}/C1 -> C2 -> ../chain/C3 -> {p}/elsewhere/final
      {"a chain of links", "{u}/C1{ext}", "{p}/elsewhere/final{ext}", "", NoRepoint},
      // {u}/S -> deep/../../../PNX_Setting.ini: read as {p}/home/PNX_Setting.ini, it is the settings.
      {"the settings through .. of a linked folder", "{u}/S{ext}", "", "設定ファイルです。", NoRepoint},
      {"a link re-pointed at the settings after the question", "{u}/swap{ext}", "", "{moved}", AtQuestion},
      {"a link re-pointed at the settings during the write", "{u}/swap{ext}", "", "{moved}", DuringWrite},
  };
  for (int kind = MasterCsv; kind <= EstimateBook; ++kind) {
    for (const Shape& s : shapes) {
      // Only the long writes report while they write.
      if (s.repoint == DuringWrite && kind != MasterCsv && kind != Backup) continue;
      const auto fill = [&](const char* text) { return QString::fromUtf8(text).replace("{ext}", QLatin1String(kExtension[kind])); };
      QTest::addRow("%s: %s", kKindNames[kind], s.row)
          << kind << fill(s.name) << fill(s.written) << QString::fromUtf8(s.reason).replace("{moved}", kMovedReason)
          << int(s.repoint);
    }
  }
}

// One rule on every road: the name the user chose is resolved once, as the system resolves it,
// and the file it leads to is checked, asked about under the chosen name and written; nothing
// else changes (a file the name reads as to Qt, the settings), the links stay links. A link
// pointed elsewhere after the question is refused, naming the file, with nothing written and
// nothing left beside it.
void tst_OutputFile::linkShapesOverEveryOutput() {
  QFETCH(int, kind);
  QFETCH(QString, name);
  QFETCH(QString, written);
  QFETCH(QString, reason);
  QFETCH(int, repoint);
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, NOTES) VALUES (1, '20261214', 1, '0900', "
             "'1000', ?)",
             {QStringLiteral("訪問")});
  // The master export reports after each thousand lines.
  const int holidays = repoint == DuringWrite && kind == MasterCsv ? 1000 : 1;
  {
    Transaction t(db);
    for (int i = 1; i <= holidays; ++i)
      db.execute("INSERT INTO M_HL(HLNO,HLYMD,HLNAME) VALUES(?,?,?)",
                 {i, QDate(2026, 1, 1).addDays(i).toString("yyyyMMdd"), QStringLiteral("休日")});
    t.commit();
  }
  const QString ext = QLatin1String(kExtension[kind]);
  const QString u = p.path("home/u1/out");
  QVERIFY(QDir().mkpath(u) && QDir().mkpath(p.path("elsewhere/a/b")) && QDir().mkpath(p.path("chain")));
  QVERIFY(QFile::link(p.path("elsewhere/a/b"), u + "/deep"));
  QVERIFY(QFile::link("deep/../report" + ext, u + "/L" + ext));
  QVERIFY(QFile::link("C2" + ext, u + "/C1" + ext));
  QVERIFY(QFile::link("../../../chain/C3" + ext, u + "/C2" + ext));
  QVERIFY(QFile::link(p.path("elsewhere/final") + ext, p.path("chain/C3") + ext));
  QVERIFY(QFile::link("deep/../../../PNX_Setting.ini", u + "/S" + ext));
  QVERIFY(QFile::link(u + "/mine" + ext, u + "/swap" + ext));
  // What each name would read as to a lexical reader, the files reached and the settings.
  const QStringList files = {u + "/report" + ext, u + "/named" + ext, p.path("elsewhere/a/report") + ext,
                             p.path("elsewhere/a/named") + ext, p.path("elsewhere/final") + ext,
                             p.path("home/PNX_Setting.ini"), u + "/mine" + ext, p.ctx->iniFilePath};
  for (const QString& f : files) writeFile(f, "old");
  QMap<QString, QString> links;
  for (const QString& l : {u + "/deep", u + "/L" + ext, u + "/C1" + ext, u + "/C2" + ext, p.path("chain/C3") + ext,
                           u + "/S" + ext, u + "/swap" + ext})
    links.insert(l, QFile::symLinkTarget(l));

  const QString path = QString(name).replace("{u}", u).replace("{p}", p.dir());
  const QString target = QString(written).replace("{p}", p.dir());
  const auto repointNow = [&] {
    QVERIFY(QFile::remove(u + "/swap" + ext));
    QVERIFY(QFile::link(p.ctx->iniFilePath, u + "/swap" + ext));
    links[u + "/swap" + ext] = QFile::symLinkTarget(u + "/swap" + ext);
  };
  // Every file and folder of the program folder but the one written, and the links, which
  // show the size of what they lead to.
  const auto others = [&] {
    QStringList names = listing(p.dir(), p.ctx->logFolder);
    names.removeIf([&](const QString& e) {
      const QString at = p.path(e.left(e.lastIndexOf(u' ')));
      return at == target || links.contains(at);
    });
    return names;
  };
  const QStringList before = others();

  // The preview's saves and the print ask before they replace a file, under the chosen name;
  // the other roads have asked on their screens, with the name resolved there.
  const bool asksHere = kind == PreviewPdf || kind == PreviewXlsx || kind == PrintToPdf;
  const QString question = "次のファイルは既に存在します。\r\n【" + path + "】\r\n置き換えますか？";
  if (asksHere && (!target.isEmpty() || repoint == AtQuestion))
    p.presenter.expect(question, MsgAnswer::Yes, repoint == AtQuestion ? std::function<void()>(repointNow) : nullptr);
  if (target.isEmpty()) {
    p.presenter.expect("次のファイルには保存できません。\r\n【" + path + "】\r\n" + reason);
  } else {
    if (kind == PreviewPdf || kind == PreviewXlsx) p.presenter.expect("【" + path + "】に保存しました。");
    if (kind == Backup) p.presenter.expect("バックアップが完了しました。");
  }
  RepointingProgress progress(repoint == DuringWrite ? std::function<void()>(repointNow) : nullptr);
  bool done = false;
  if (kind == PrintToPdf) {
    done = printThroughBox(p, path);
  } else if (asksHere) {
    done = writeOutput(Kind(kind), p, path);
  } else {
    const OutputTarget chosen(path);  // resolved, checked and asked about on the screen
    if (repoint == AtQuestion) repointNow();
    done = writeOutput(Kind(kind), p, chosen, &progress);
  }
  QCOMPARE(done, !target.isEmpty());
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.dialogs.pending(), 0);
  QVERIFY(!p.run.ended());
  if (repoint == DuringWrite) QVERIFY(progress.done);

  // Only the file the name leads to has changed; no file is left beside it.
  for (const QString& f : files) {
    if (f == target) {
      QVERIFY(bytesOf(f) != "old" && QFileInfo(f).size() > 0);
    } else {
      QCOMPARE(bytesOf(f), QByteArray("old"));
    }
  }
  for (auto it = links.cbegin(); it != links.cend(); ++it) {
    QVERIFY2(QFileInfo(it.key()).isSymLink(), qPrintable(it.key()));
    QCOMPARE(QFile::symLinkTarget(it.key()), it.value());
  }
  QCOMPARE(others(), before);
}

void tst_OutputFile::screensWriteWhatTheirDialogAskedAbout_data() {
  QTest::addColumn<int>("road");
  for (Road road : {MasterCsvDialog, ListCsvDialog, DayCsvDialog, BackupDialog, BookSave})
    QTest::newRow(kRoadNames[road]) << int(road);
}

// A screen writes the file its save dialog checked and asked about: the link chosen there is
// pointed at another file of the user's while the question stands, and the screen's run (実行,
// the backup, the book) refuses it, naming the chosen file, instead of asking about the new
// one or writing it.
void tst_OutputFile::screensWriteWhatTheirDialogAskedAbout() {
  QFETCH(int, road);
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  registerCsvScreens();
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, NOTES) VALUES (1, '20261214', 1, '0900', "
             "'1000', ?)",
             {QStringLiteral("訪問")});
  if (road == BookSave) writeFile(p.ctx->iniFilePath, "[REPORT_ES]\r\nROW=20\r\nTAX=0.05\r\n");
  const QString out = p.path("out");
  const QString ext = QLatin1String(kRoadExtension[road]);
  QVERIFY(QDir().mkpath(out));
  writeFile(out + "/mine" + ext, "mine");
  writeFile(out + "/other" + ext, "other");
  const QString swap = out + "/swap" + ext;
  QVERIFY(QFile::link(out + "/mine" + ext, swap));
  const auto repoint = [&] {
    QVERIFY(QFile::remove(swap));
    QVERIFY(QFile::link(out + "/other" + ext, swap));
  };
  p.presenter.expect("次のファイルは既に存在します。\r\n【" + swap + "】\r\n置き換えますか？", MsgAnswer::Yes, repoint);
  p.presenter.expect("次のファイルには保存できません。\r\n【" + swap + "】\r\n" + kMovedReason);
  chooseThrough(Road(road), p, swap, true);
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.dialogs.pending(), 0);
  QVERIFY(!p.run.ended());
  QCOMPARE(bytesOf(out + "/mine" + ext), QByteArray("mine"));
  QCOMPARE(bytesOf(out + "/other" + ext), QByteArray("other"));
  QStringList files = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  files.sort();
  QCOMPARE(files, (QStringList{"mine" + ext, "other" + ext, "swap" + ext}));
}

QTEST_MAIN(tst_OutputFile)
#include "tst_OutputFile.moc"
