#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "TestProgram.h"
#include "platform/run/QtDialogRunner.h"
#include "platform/run/QtTranslations.h"

// The program's file dialogs as a user meets them.
class tst_FileDialog : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QVERIFY(PNX_InstallJapanese(*QCoreApplication::instance())); }
  void japaneseWithWholeDates();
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

QTEST_MAIN(tst_FileDialog)
#include "tst_FileDialog.moc"
