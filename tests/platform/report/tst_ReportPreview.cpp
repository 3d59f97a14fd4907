#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "TestProgram.h"
#include "Watchdog.h"
#include "platform/report/ReportBook.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPrintDialog.h"
#include "platform/report/ReportRenderer.h"
#include "platform/run/QtTranslations.h"
#include "platform/xl/Xlsx.h"

namespace {

// The names of the files in a folder that anything opened while this lives: inotify tells
// each opening and reading, whoever does it (a thread of Qt's included).
class OpenedFiles {
 public:
  explicit OpenedFiles(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK)) {
    if (m_fd < 0 || inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS) < 0)
      qFatal("inotify: cannot watch %s", qPrintable(folder));
  }
  ~OpenedFiles() { ::close(m_fd); }
  OpenedFiles(const OpenedFiles&) = delete;
  OpenedFiles& operator=(const OpenedFiles&) = delete;
  QStringList names() {
    alignas(inotify_event) char buffer[16 * 1024];
    for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(at);
        if (e->len > 0) m_names << QFile::decodeName(e->name);  // the folder itself has no name
        at += sizeof(inotify_event) + e->len;
      }
    }
    m_names.removeDuplicates();
    return m_names;
  }

 private:
  int m_fd;
  QStringList m_names;
};

// The print dialog shown, print to a PDF file chosen, as a user does before typing a file.
QLineEdit* chooseFileOutput(QDialog& d) {
  d.show();
  auto* printers = d.findChild<QComboBox*>(QStringLiteral("printers"));
  auto* box = d.findChild<QLineEdit*>(QStringLiteral("filename"));
  if (!printers || !box) return nullptr;
  printers->setCurrentIndex(printers->count() - 1);
  return box->isEnabled() ? box : nullptr;
}

void clickPrint(QDialog& d) {
  auto* buttons = d.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
  QVERIFY(buttons);
  buttons->button(QDialogButtonBox::Ok)->click();
}

}  // namespace

// The renderer and the preview window: the sample template filled over three pages, shown,
// printed, and written as PDF and .xlsx.
class tst_ReportPreview : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void threePagesAreLaidOutAsTheTemplateSays();
  void previewShowsPagesAndZooms();
  void pdfShowsThePages();
  void pdfThatCannotBeWrittenKeepsTheOldFile();
  void savesAsXlsxAndPdfThroughTheDialogs();
  void printsThroughThePrintDialog();
  void printToAFileIsCheckedAndReplacedWhole_data();
  void printToAFileIsCheckedAndReplacedWhole();
  void printDialogFileBoxReadsNoFile();
  void printDialogAsksTheProgramBeforeItsOwnChecks();
  void emptyBookHasNoPages();
  void pagingOfAPlainSheet_data();
  void pagingOfAPlainSheet();
  void shrinkToFitKeepsTheWholeText_data();
  void shrinkToFitKeepsTheWholeText();

 private:
  QTemporaryDir m_dir;
  ReportBook m_book;
  ScriptedDialogRunner m_dialogs;
};

// Fills 50 lines over three pages of 20, the way a list print does.
static void fillSample(ReportBook& b) {
  b.open(qEnvironmentVariable("PNX_PROGRAM_DIR") + QStringLiteral("/xlt/ReportSample.xlsx"));
  b.beginSheet(QStringLiteral("ReportSample"));
  b.setSheetName(QStringLiteral("営業活動一覧"));
  b.setValue(b.cell(QStringLiteral("**hiduke")), QStringLiteral("2026年12月14日（月）"));
  const QStringList names = {QStringLiteral("山田 太郎"), QStringLiteral("佐藤 花子"), QStringLiteral("鈴木 一郎"),
                             QStringLiteral("高橋 美咲"), QStringLiteral("田中 健")};
  const QStringList works = {QStringLiteral("株式会社ミナト商事 定例訪問"), QStringLiteral("見積書の説明と価格交渉"),
                             QStringLiteral("社内会議（営業戦略の見直し、来期予算）"), QStringLiteral("新規顧客への製品デモ"),
                             QStringLiteral("納品立会い")};
  int n = 0, page = 0;
  for (int i = 0; i < 50; ++i) {
    if (i % 20 == 0) {
      b.startPage();
      n = 0;
      ++page;
      b.setValue(b.cell(QStringLiteral("**BUMON")), QStringLiteral("部門名：第一営業部"));
      b.setValue(b.cell(QStringLiteral("**page")), QStringLiteral("%1 / 3 頁").arg(page));
    }
    b.rowCopy(4, 4 + n);
    b.setValue(b.cell(QStringLiteral("**Biko"), {}, n), QString());  // the copy brings line 0's note
    b.setValue(b.cell(QStringLiteral("**No"), {}, n), i + 1);
    b.setValue(b.cell(QStringLiteral("**Name"), {}, n), names[i % 5]);
    b.setValue(b.cell(QStringLiteral("**Busho"), {}, n), i % 2 ? QStringLiteral("第一営業部") : QStringLiteral("第二営業部"));
    b.setValue(b.cell(QStringLiteral("**Naiyou"), {}, n), works[i % 5]);
    b.setValue(b.cell(QStringLiteral("**Jikan"), {}, n), 30 + 15 * (i % 7));
    if (i % 3 == 0) b.setValue(b.cell(QStringLiteral("**Biko"), {}, n), QStringLiteral("予定"));
    ++n;
    if (n == 20) {
      b.setLine(b.pos(0, n + 3, 5, n + 3), ReportSide::Bottom, ReportRule::Thin);
      b.nextPage();
    }
  }
  b.setLine(b.pos(0, n + 3, 5, n + 3), ReportSide::Bottom, ReportRule::Thin);
  b.setAlign(b.cell(QStringLiteral("**Biko"), {}, 0), ReportAlign::Center);
  // A chart drawn by the print, below the last line.
  QImage chart(400, 160, QImage::Format_RGB32);
  chart.fill(Qt::white);
  {
    QPainter p(&chart);
    p.setPen(QPen(Qt::darkBlue, 3));
    p.drawPolyline(QPolygon({QPoint(10, 150), QPoint(100, 90), QPoint(200, 110), QPoint(300, 40), QPoint(390, 20)}));
    p.setPen(Qt::black);
    p.drawRect(chart.rect().adjusted(0, 0, -1, -1));
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  chart.save(&buffer, "PNG");
  b.addPicture(b.cell(QStringLiteral("**Naiyou"), {}, n + 1), png, 200, 80);
  b.endSheet();
}

void tst_ReportPreview::initTestCase() {
  // The print dialog speaks Japanese, as in the program.
  QVERIFY(PNX_InstallJapanese(*QCoreApplication::instance()));
  fillSample(m_book);
}

void tst_ReportPreview::threePagesAreLaidOutAsTheTemplateSays() {
  const XlWorkbook& book = m_book.book();
  ReportRenderer r(book);
  QCOMPARE(r.pageCount(), 3);
  for (int p = 0; p < 3; ++p) {
    QCOMPARE(r.page(p).area, (XlRange{25 * p, 0, 25 * p + 24, 5}));
    QVERIFY(r.page(p).scale <= 1.0);
    QCOMPARE(r.paperSize(p).toSize(), QSize(595, 842));
  }
}

void tst_ReportPreview::previewShowsPagesAndZooms() {
  ReportPreview w(m_book.book(), m_dialogs);
  w.setWindowTitle(QStringLiteral("見本帳票プレビュー"));
  w.resize(850, 650);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QCOMPARE(w.pageCount(), 3);
  auto* label = w.findChild<QLabel*>(QStringLiteral("lblPage"));
  QCOMPARE(label->text(), QStringLiteral("1 / 3 ページ"));
  QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("cmdPrev"))->isEnabled());
  w.grab().save(testOutputPath(QStringLiteral("ReportPreview.png")));
  QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmdNext")), Qt::LeftButton);
  QCOMPARE(w.page(), 2);
  QCOMPARE(label->text(), QStringLiteral("2 / 3 ページ"));
  w.findChild<QComboBox*>(QStringLiteral("cmbZoom"))->setCurrentIndex(4);  // 100%
  QVERIFY(w.findChild<QWidget*>(QStringLiteral("pageView"))->width() > 595);
  w.grab().save(testOutputPath(QStringLiteral("ReportPreview_page2_100.png")));
  QTest::keyClick(&w, Qt::Key_PageDown);
  QCOMPARE(w.page(), 3);
  QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("cmdNext"))->isEnabled());
  w.setPage(9);
  QCOMPARE(w.page(), 3);
}

void tst_ReportPreview::pdfShowsThePages() {
  ReportRenderer r(m_book.book());
  const QString pdf = testOutputPath(QStringLiteral("ReportSample.pdf"));
  QVERIFY(r.writePdf(pdf));
  QFile f(pdf);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray data = f.readAll();
  QVERIFY(data.startsWith("%PDF"));
  QCOMPARE(data.count("/Type /Page\n") + data.count("/Type /Page\r") + data.count("/Type /Page "), 3);
  // For a person to look at: the pages as pictures (poppler's pdftoppm, when installed).
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftoppm.isEmpty()) return;
  const QString prefix = testOutputPath(QStringLiteral("ReportSample_pdf"));
  QCOMPARE(QProcess::execute(pdftoppm, {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"), pdf, prefix}), 0);
  for (int p = 1; p <= 3; ++p) QVERIFY(QFileInfo::exists(prefix + QStringLiteral("-%1.png").arg(p)));
}

// The PDF is written beside its target and renamed: a write that fails (here the working
// file's name is too long, as a full disk would be) leaves the old file whole.
void tst_ReportPreview::pdfThatCannotBeWrittenKeepsTheOldFile() {
  const QString pdf = m_dir.filePath(QString(247, u'p') + QStringLiteral(".pdf"));
  {
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  QVERIFY(!ReportRenderer(m_book.book()).writePdf(pdf));
  QFile f(pdf);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("old"));
}

void tst_ReportPreview::savesAsXlsxAndPdfThroughTheDialogs() {
  ReportPreview w(m_book.book(), m_dialogs);
  w.setSaveName(QStringLiteral("20261214_見本"), m_dir.path());
  QStringList told;  // each save says where the file went
  w.onInformation = [&](const QString& t) { told << t; };
  const QString xlsx = m_dir.filePath(QStringLiteral("chosen"));  // the extension is added
  m_dialogs.answerFile(xlsx);
  QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmdSaveXlsx")), Qt::LeftButton);
  QCOMPARE(told, QStringList{QStringLiteral("Excel形式で【%1.xlsx】に保存しました。").arg(xlsx)});
  QCOMPARE(m_dialogs.lastProposed, m_dir.filePath(QStringLiteral("20261214_見本.xlsx")));
  QString diff;
  QVERIFY2(m_book.book().sameContent(readXlsx(xlsx + QStringLiteral(".xlsx")), &diff), qPrintable(diff));
  writeXlsx(m_book.book(), testOutputPath(QStringLiteral("ReportSample.xlsx")));

  m_dialogs.answerFile(m_dir.filePath(QStringLiteral("chosen.pdf")));
  QVERIFY(w.savePdf());
  QCOMPARE(m_dialogs.lastProposed, m_dir.filePath(QStringLiteral("20261214_見本.pdf")));
  QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("chosen.pdf"))).size() > 1000);
  QCOMPARE(told.last(), QStringLiteral("PDF形式で【%1】に保存しました。").arg(m_dir.filePath(QStringLiteral("chosen.pdf"))));

  // Cancelled: nothing written, no message.
  m_dialogs.answerFile(QString());
  QVERIFY(!w.saveXlsx());
  // A folder that does not exist: a warning, no failure of the program.
  QString warned;
  w.onWarning = [&](const QString& t) { warned = t; };
  m_dialogs.answerFile(m_dir.filePath(QStringLiteral("no/such/folder/x.xlsx")));
  QVERIFY(!w.saveXlsx());
  QVERIFY(warned.contains(QStringLiteral("保存できませんでした")));
  QCOMPARE(told.size(), 2);  // cancelled and failed saves say nothing of a file
  QCOMPARE(m_dialogs.pending(), 0);
}

void tst_ReportPreview::printsThroughThePrintDialog() {
  ReportPreview w(m_book.book(), m_dialogs);
  const QString out = m_dir.filePath(QStringLiteral("printed.pdf"));
  m_dialogs.expectDialog([&](QDialog& d) {
    auto* pd = qobject_cast<QPrintDialog*>(&d);
    QVERIFY(pd);
    // Accepting applies the dialog's own choices to the printer; the test's come after.
    d.accept();
    pd->printer()->setOutputFormat(QPrinter::PdfFormat);
    pd->printer()->setOutputFileName(out);
    pd->printer()->setPrintRange(QPrinter::PageRange);
    pd->printer()->setFromTo(2, 3);
  });
  QVERIFY(w.printPages());
  QFile f(out);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray data = f.readAll();
  QCOMPARE(data.count("/Type /Page\n") + data.count("/Type /Page\r") + data.count("/Type /Page "), 2);
}

void tst_ReportPreview::printToAFileIsCheckedAndReplacedWhole_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("old");      // a file of that name is there, with a second name
  QTest::addColumn<bool>("allowed");  // what the output check answers
  QTest::addColumn<bool>("written");
  QTest::newRow("a new file") << "印刷.pdf" << false << true << true;
  QTest::newRow("over an old file") << "印刷.pdf" << true << true << true;
  QTest::newRow("refused by the output check") << "印刷.pdf" << true << false << false;
  QTest::newRow("no room for the working file beside it") << QString(247, u'p') + ".pdf" << true << true << false;
  QTest::newRow("spaces, quotes and a line break") << " 'a \" b'\n c .pdf" << true << true << true;
  QTest::newRow("a long Japanese name") << QString(40, u'営') + QString(40, u'業') + ".pdf" << true << true << true;
  QTest::newRow("no extension") << "週報 12月" << false << true << true;
}

// The print dialog's print to a file names a file as a save dialog does: it passes the output
// check, and the pages go to a file beside it, renamed into its place once whole, so the old
// file (and a second name of it) is never half overwritten, and a failure leaves it whole.
void tst_ReportPreview::printToAFileIsCheckedAndReplacedWhole() {
  QFETCH(QString, name);
  QFETCH(bool, old);
  QFETCH(bool, allowed);
  QFETCH(bool, written);
  QTemporaryDir dir;
  const QString path = dir.filePath(name);
  const QString second = dir.filePath(QStringLiteral("second.pdf"));
  if (old) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()), 0);
  }
  ReportPreview w(m_book.book(), m_dialogs);
  QStringList checked, warned;
  w.onCheckTarget = [&](const OutputTarget& f) {
    checked << f.chosen();
    return allowed;
  };
  w.onWarning = [&](const QString& t) { warned << t; };
  m_dialogs.expectDialog([&](QDialog& d) {
    auto* pd = qobject_cast<QPrintDialog*>(&d);
    QVERIFY(pd);
    d.accept();
    pd->printer()->setOutputFormat(QPrinter::PdfFormat);
    pd->printer()->setOutputFileName(path);
    pd->printer()->setPrintRange(QPrinter::PageRange);
    pd->printer()->setFromTo(2, 3);
  });
  QCOMPARE(w.printPages(), written);
  QCOMPARE(m_dialogs.pending(), 0);
  QCOMPARE(checked, QStringList{path});
  QFile f(path);
  QCOMPARE(f.open(QIODevice::ReadOnly), old || written);
  const QByteArray bytes = f.isOpen() ? f.readAll() : QByteArray();
  if (written) {
    QVERIFY(bytes.startsWith("%PDF"));
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);
    QVERIFY(warned.isEmpty());
  } else {
    QCOMPARE(bytes, QByteArray("old"));
    QCOMPARE(warned.size(), allowed ? 1 : 0);  // a refusal has been told by the check itself
    if (allowed) QVERIFY(warned.first().contains(QStringLiteral("保存できませんでした")));
  }
  // The second name still reaches the old bytes: the new file came in by a rename.
  if (old) {
    QFile s(second);
    QVERIFY(s.open(QIODevice::ReadOnly));
    QCOMPARE(s.readAll(), QByteArray("old"));
  }
  // Nothing is left beside it.
  QStringList expected;
  if (old || written) expected << name;
  if (old) expected << QStringLiteral("second.pdf");
  expected.sort();
  QStringList found = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  found.sort();
  QCOMPARE(found, expected);
}

// The file box of the print dialog completes what is typed as the program's file dialogs do:
// its list tells the kinds of files from their names, so no file is opened (Qt's own box read
// every file of a folder, and /proc/kmsg kept it waiting for ever). Typing a folder of the
// user's and /proc lists them and returns, and the dialog closes at once.
void tst_ReportPreview::printDialogFileBoxReadsNoFile() {
  QTemporaryDir dir;
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  // Kinds a name does not tell: a reader of contents opens them.
  write(QStringLiteral("見積"), "%PDF-1.4\n");
  write(QStringLiteral("memo.data"), "PK\x03\x04");
  QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
  OpenedFiles opened(dir.path());
  ReportPreview w(m_book.book(), m_dialogs);
  m_dialogs.expectDialog([&](QDialog& d) {
    QVERIFY(qobject_cast<ReportPrintDialog*>(&d));
    QLineEdit* box = chooseFileOutput(d);
    QVERIFY(box && box->completer());
    auto* files = qobject_cast<QFileSystemModel*>(box->completer()->model());
    QVERIFY(files);
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    const auto wasLoaded = [&](const QString& folder) {
      return std::any_of(loaded.cbegin(), loaded.cend(),
                         [&](const QList<QVariant>& args) { return args.value(0).toString() == folder; });
    };
    for (const QString& folder : {dir.path(), QStringLiteral("/proc")}) {
      // Typed as a user types, one folder after the other: the completion lists each folder
      // of the name once its part has been typed.
      box->clear();
      QString typed;
      const QStringList parts = folder.split(u'/');
      for (const QString& part : parts) {
        typed += part;
        QTest::keyClicks(box, part + u'/');
        const QString listed = typed.isEmpty() ? QStringLiteral("/") : typed;
        QTRY_VERIFY_WITH_TIMEOUT(wasLoaded(listed), 60000);
        typed += u'/';
      }
      // What a list of the names shows of each: its name, icon and kind.
      const QModelIndex parent = files->index(folder);
      QVERIFY(files->rowCount(parent) >= (folder == dir.path() ? 2 : 1));
      for (int row = 0; row < files->rowCount(parent); ++row) {
        const QModelIndex name = files->index(row, 0, parent);
        QVERIFY(!name.data().toString().isEmpty());
        name.data(Qt::DecorationRole);
        files->type(name);
      }
    }
    d.reject();
  });
  {
    const Watchdog guard("the print dialog's file box", std::chrono::seconds(180));
    QVERIFY(!w.printPages());
  }
  QCOMPARE(m_dialogs.pending(), 0);
  QCOMPARE(opened.names(), QStringList());
}

// Print to a file: Print asks the program first (its output check, then whether to replace a
// file that is there), and a refusal or いいえ keeps the dialog open on the file. Qt's own
// check would open the file first (a pipe waits for a reader for ever) and ask its own
// question before the program's refusal. The button beside the box opens the program's save
// dialog.
void tst_ReportPreview::printDialogAsksTheProgramBeforeItsOwnChecks() {
  QTemporaryDir dir;
  const QString pipe = dir.filePath(QStringLiteral("pipe.pdf"));
  const QString old = dir.filePath(QStringLiteral("週報.pdf"));
  QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  {
    QFile f(old);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  ReportPreview w(m_book.book(), m_dialogs);
  QStringList asked;
  bool replace = false;
  w.onCheckTarget = [&](const OutputTarget& target) {
    const QString& f = target.chosen();
    asked << QStringLiteral("check ") + (f.startsWith(dir.path()) ? QFileInfo(f).fileName() : f);
    return f != pipe && f.startsWith(dir.path());
  };
  w.onAskReplace = [&](const OutputTarget& f, const QString& title) {
    asked << QStringLiteral("replace ") + QFileInfo(f.chosen()).fileName() + u' ' + title;
    return replace;
  };
  m_dialogs.expectDialog([&](QDialog& d) {
    QLineEdit* box = chooseFileOutput(d);
    QVERIFY(box);
    d.grab().save(testOutputPath(QStringLiteral("ReportPrintDialog.png")));
    // A name without a folder is the printer's file in the home folder: checked as such.
    box->setText(QStringLiteral("週報.pdf"));
    clickPrint(d);
    QVERIFY(d.isVisible());
    QCOMPARE(asked, QStringList{"check " + QDir::homePath() + "/週報.pdf"});
    asked.clear();
    box->setText(pipe);
    clickPrint(d);
    QVERIFY(d.isVisible());
    QCOMPARE(asked, QStringList{"check pipe.pdf"});
    // Chosen through the button: the program's save dialog, and print to a file chosen.
    auto* printers = d.findChild<QComboBox*>(QStringLiteral("printers"));
    printers->setCurrentIndex(0);
    m_dialogs.answerFile(old);
    d.findChild<QAbstractButton*>(QStringLiteral("fileBrowser"))->click();
    QCOMPARE(box->text(), old);
    QCOMPARE(printers->currentIndex(), printers->count() - 1);
    clickPrint(d);
    QVERIFY(d.isVisible());
    replace = true;
    clickPrint(d);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
  });
  {
    const Watchdog guard("Print with a pipe named", std::chrono::seconds(60));
    QVERIFY(w.printPages());
  }
  QCOMPARE(m_dialogs.pending(), 0);
  const QString title = QPrintDialog(static_cast<QWidget*>(nullptr)).windowTitle();
  QCOMPARE(asked, (QStringList{"check pipe.pdf", "check 週報.pdf", "replace 週報.pdf " + title, "check 週報.pdf",
                               "replace 週報.pdf " + title,
                               // and once more just before the write
                               "check 週報.pdf"}));
  QFile f(old);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QVERIFY(f.readAll().startsWith("%PDF"));
}

void tst_ReportPreview::emptyBookHasNoPages() {
  XlWorkbook empty;
  ReportPreview w(empty, m_dialogs);
  QCOMPARE(w.pageCount(), 0);
  QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lblPage"))->text(), QStringLiteral("ページがありません"));
  QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("cmdPrint"))->isEnabled());
  w.grab().save(testOutputPath(QStringLiteral("ReportPreview_empty.png")));
  QVERIFY(ReportRenderer(empty).writePdf(m_dir.filePath(QStringLiteral("empty.pdf"))));
}

void tst_ReportPreview::pagingOfAPlainSheet_data() {
  QTest::addColumn<QList<int>>("breaks");
  QTest::addColumn<bool>("fit");
  QTest::addColumn<int>("columns");
  QTest::addColumn<int>("pages");
  // 100 rows of 20 points; A4 portrait with margins of 0.75 inch leaves 734 points: 36 rows.
  QTest::newRow("rows cut to the paper") << QList<int>{} << false << 5 << 3;
  QTest::newRow("manual breaks too") << QList<int>{10} << false << 5 << 4;
  QTest::newRow("wide sheet: down, then across") << QList<int>{} << false << 12 << 6;
  QTest::newRow("fit to one page") << QList<int>{} << true << 12 << 1;
  QTest::newRow("fit with breaks") << QList<int>{50} << true << 12 << 2;
}

void tst_ReportPreview::pagingOfAPlainSheet() {
  QFETCH(QList<int>, breaks);
  QFETCH(bool, fit);
  QFETCH(int, columns);
  QFETCH(int, pages);
  XlWorkbook book;
  XlSheet s;
  s.name = QStringLiteral("plain");
  s.defaultRowHeight = 20;
  for (int r = 0; r < 100; ++r)
    for (int c = 0; c < columns; ++c) s.setValue(r, c, r * 100 + c);
  for (int c = 0; c < columns; ++c) s.setColumnWidth(c, 10);  // 56.25 points each
  s.rowBreaks = breaks;
  s.page.fitToPage = fit;
  book.sheets.append(s);
  ReportRenderer r(book);
  QCOMPARE(r.pageCount(), pages);
  // Every page is painted without trouble.
  QImage img(300, 424, QImage::Format_RGB32);
  QPainter p(&img);
  for (int i = 0; i < r.pageCount(); ++i) r.paint(p, i, QRectF(0, 0, 300, 424));
}

void tst_ReportPreview::shrinkToFitKeepsTheWholeText_data() {
  QTest::addColumn<bool>("merged");
  QTest::addColumn<bool>("shrink");
  QTest::addColumn<bool>("lastCharShown");
  QTest::newRow("single cell, shrink") << false << true << true;
  QTest::newRow("merged area, shrink") << true << true << true;
  QTest::newRow("merged area, no shrink: cut at its edge") << true << false << false;
}

// A text far wider than its cell whose only ink is its last character: with shrink to fit
// that character lands inside the cell, also when the cell is a merged area.
void tst_ReportPreview::shrinkToFitKeepsTheWholeText() {
  QFETCH(bool, merged);
  QFETCH(bool, shrink);
  QFETCH(bool, lastCharShown);
  XlWorkbook book;
  XlStyle style;
  style.fontSize = 10;
  style.shrink = shrink;
  const int styleIndex = book.addStyle(style);
  XlSheet s;
  s.name = QStringLiteral("shrink");
  for (int c = 0; c < 4; ++c) s.setColumnWidth(c, 20);  // 112.5 points each
  s.defaultRowHeight = 20;
  // 31 em of 10 points: wider than the merged area, less than three times one cell.
  s.setValue(0, 0, QString(30, QChar(0x3000)) + QStringLiteral("■"));
  s.cellRef(0, 0).style = styleIndex;
  if (merged) s.merges.append(XlRange{0, 0, 0, 1});
  s.page.printArea = XlRange{0, 0, 0, 3};
  book.sheets.append(s);
  ReportRenderer r(book);
  QCOMPARE(r.pageCount(), 1);
  const QSizeF paper = r.paperSize(0);
  QImage img(paper.toSize() * 2, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    r.paint(p, 0, QRectF(QPointF(0, 0), paper * 2));
  }
  // Dark pixels anywhere on the page (no borders are drawn, so only the text has ink).
  int dark = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) dark += qGray(img.pixel(x, y)) < 100;
  QCOMPARE(dark > 20, lastCharShown);
}

QTEST_MAIN(tst_ReportPreview)
#include "tst_ReportPreview.moc"
