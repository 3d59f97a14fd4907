#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "TestProgram.h"
#include "Watchdog.h"
#include "platform/run/QtDialogRunner.h"
#include "platform/run/QtTranslations.h"

// The program's file dialogs as a user meets them.
class tst_FileDialog : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QVERIFY(PNX_InstallJapanese(*QCoreApplication::instance())); }
  void japaneseWithWholeDates();
  void saveAddsTheExtensionOfItsFilter_data();
  void saveAddsTheExtensionOfItsFilter();
  void aTypedQuoteIsRefused();
  void saveAsksNothingItself_data();
  void saveAsksNothingItself();
  void systemFoldersAreListedWithoutReading_data();
  void systemFoldersAreListedWithoutReading();
};

// Whatever the desktop's language, the dialog is Qt's own in Japanese, its dates read
// yyyy/MM/dd H:mm and their column is as wide as they are; a proposed name stands in the box.
void tst_FileDialog::japaneseWithWholeDates() {
  QTemporaryDir dir;
  for (const char* name : {"20261214_営業部_営業日報.pdf", "週報.xlsx", "顧客一覧.csv"}) {
    QFile f(dir.filePath(QString::fromUtf8(name)));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  auto dialog = QtDialogRunner::fileDialog(nullptr, QStringLiteral("PDFで保存"), dir.filePath(QStringLiteral("新しい帳票.pdf")),
                                           QStringLiteral("PDF (*.pdf);;すべてのファイル (*)"), QFileDialog::AcceptSave,
                                           QFileDialog::AnyFile);
  QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  QVERIFY(list);
  QAbstractItemModel* model = list->model();
  QTRY_VERIFY(model->rowCount(list->rootIndex()) == 1);  // the PDF filter shows the one PDF
  const QModelIndex date = model->index(0, 3, list->rootIndex());
  const QString shown = date.data().toString();
  QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d{1,2}:\\d\\d$")).match(shown).hasMatch(),
           qPrintable(shown));
  QTRY_VERIFY(list->header()->sectionSize(3) >= list->fontMetrics().horizontalAdvance(shown));
  QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(), QStringLiteral("ファイル名(&N):"));
  QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("更新日"));
  QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), QStringLiteral("新しい帳票.pdf"));
  dialog->grab().save(testOutputPath(QStringLiteral("FileDialog.png")));
}

void tst_FileDialog::saveAddsTheExtensionOfItsFilter_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("saved");
  const QString backups = QStringLiteral("バックアップファイル(*.bak);;すべてのファイル(*.*)");
  QTest::newRow("backup without an extension") << backups << "月末" << "月末.bak";
  QTest::newRow("backup with its extension") << backups << "月末.bak" << "月末.bak";
  QTest::newRow("another extension stays") << backups << "月末.old" << "月末.old";
  QTest::newRow("list without an extension") << "CSVファイル(*.csv);;すべてのファイル(*.*)" << "顧客一覧" << "顧客一覧.csv";
  QTest::newRow("workbook without an extension") << "Excel ブック (*.xlsx)" << "見積書" << "見積書.xlsx";
  QTest::newRow("a filter of several kinds adds none") << "画像 (*.png *.jpg)" << "地図" << "地図";
}

// A name typed without an extension is saved with the one its filter names, as the desktop's
// own save dialog does; a backup saved so is then listed by the restore's "*.bak".
void tst_FileDialog::saveAddsTheExtensionOfItsFilter() {
  QFETCH(QString, filter);
  QFETCH(QString, typed);
  QFETCH(QString, saved);
  QTemporaryDir dir;
  auto dialog = QtDialogRunner::fileDialog(nullptr, QStringLiteral("保存"), dir.path(), filter, QFileDialog::AcceptSave,
                                           QFileDialog::AnyFile);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  name->setText(typed);
  QTest::keyClick(name, Qt::Key_Return);
  QCOMPARE(dialog->result(), int(QDialog::Accepted));
  QCOMPARE(dialog->selectedFiles(), QStringList{dir.filePath(saved)});
}

// Qt's dialog reads a name with a double quote as a list of quoted names and would save to
// another file than the one typed ("月末 "A".bak" became A.bak): the dialog refuses the name
// and stays open for another.
void tst_FileDialog::aTypedQuoteIsRefused() {
  QTemporaryDir dir;
  auto dialog = QtDialogRunner::fileDialog(nullptr, QStringLiteral("バックアップ"), dir.path(),
                                           QStringLiteral("バックアップファイル(*.bak);;すべてのファイル(*.*)"),
                                           QFileDialog::AcceptSave, QFileDialog::AnyFile);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  name->setText(QStringLiteral("月末 \"A\" 'b'.bak"));
  QString warned;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      warned = box->text();
      box->accept();
    }
  });
  QTest::keyClick(name, Qt::Key_Return);
  QTRY_VERIFY(!warned.isEmpty());
  QVERIFY2(warned.contains(u'"'), qPrintable(warned));
  QVERIFY(dialog->isVisible());
  QCOMPARE(dialog->result(), 0);
  QVERIFY(QDir(dir.path()).isEmpty());
  // A name without one is taken as typed, spaces and single quotes included.
  name->setText(QStringLiteral("月末 'b'.bak"));
  QTest::keyClick(name, Qt::Key_Return);
  QCOMPARE(dialog->result(), int(QDialog::Accepted));
  QCOMPARE(dialog->selectedFiles(), QStringList{dir.filePath(QStringLiteral("月末 'b'.bak"))});
}

void tst_FileDialog::saveAsksNothingItself_data() {
  QTest::addColumn<QString>("typed");  // {dir}: a folder of the user's
  QTest::newRow("a file that is there") << "{dir}/前回.csv";
  QTest::newRow("a read-only file") << "{dir}/古い.csv";
  QTest::newRow("a pipe") << "{dir}/pipe.csv";
  QTest::newRow("a file of /proc") << "/proc/kmsg";
}

// The save dialog gives back the name at once, whatever is there: the program checks the file
// and only then asks whether to replace it. Qt's own question came first, and a file then
// refused had been asked about for nothing.
void tst_FileDialog::saveAsksNothingItself() {
  QFETCH(QString, typed);
  QTemporaryDir dir;
  for (const char* name : {"前回.csv", "古い.csv"}) {
    QFile f(dir.filePath(QString::fromUtf8(name)));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  QVERIFY(QFile(dir.filePath(QStringLiteral("古い.csv"))).setPermissions(QFileDevice::ReadOwner));
  QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.csv"))).constData(), 0600), 0);
  const QString path = QString(typed).replace(QStringLiteral("{dir}"), dir.path());
  auto dialog = QtDialogRunner::fileDialog(nullptr, QStringLiteral("名前を付けて保存"), dir.path(),
                                           QStringLiteral("すべてのファイル (*)"), QFileDialog::AcceptSave,
                                           QFileDialog::AnyFile);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  name->setText(path);
  QString asked;  // a box of the dialog's own, answered いいえ so that the run goes on
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      asked = box->text();
      box->reject();
    }
  });
  watch.start(10);
  {
    const Watchdog guard("the save dialog's answer", std::chrono::seconds(60));
    QTest::keyClick(name, Qt::Key_Return);
  }
  QCOMPARE(asked, QString());
  QCOMPARE(dialog->result(), int(QDialog::Accepted));
  QCOMPARE(dialog->selectedFiles(), QStringList{path});
}

void tst_FileDialog::systemFoldersAreListedWithoutReading_data() {
  QTest::addColumn<QString>("proposed");
  QTest::addColumn<QString>("file");  // a file the list shows, whose kind it tells
  QTest::newRow("/proc") << "/proc/b.bak" << "kmsg";
  QTest::newRow("/sys/kernel") << "/sys/kernel/x.csv" << "uevent_seqnum";
}

// The dialog tells a file's kind from its name alone: reading a file's first bytes, as Qt's
// own list does, waits for ever on /proc/kmsg, and the dialog's close then waits on that read
// (the window stops painting, and only a kill ends the run).
void tst_FileDialog::systemFoldersAreListedWithoutReading() {
  QFETCH(QString, proposed);
  QFETCH(QString, file);
  if (!QFileInfo(QFileInfo(proposed).absolutePath() + u'/' + file).exists()) QSKIP("not on this machine");
  const Watchdog guard("the file dialog's close", std::chrono::seconds(60));
  {
    auto dialog = QtDialogRunner::fileDialog(nullptr, QStringLiteral("バックアップ"), proposed,
                                             QStringLiteral("すべてのファイル (*)"), QFileDialog::AcceptSave,
                                             QFileDialog::AnyFile);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(list);
    QAbstractItemModel* model = list->model();
    const auto kindOf = [&] {
      for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
        if (model->index(row, 0, list->rootIndex()).data().toString() == file)
          return model->index(row, 2, list->rootIndex()).data().toString();
      return QString();
    };
    QTRY_VERIFY(!kindOf().isEmpty());
  }
}

QTEST_MAIN(tst_FileDialog)
#include "tst_FileDialog.moc"
