#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/run/QtDialogRunner.h"

// A modal dialog keeps the size it opens with, so that the window manager offers no sizing
// border (a strip with grips along the bottom edge); the print preview stays sizable.
class tst_ModalSize : public QObject {
  Q_OBJECT
 private slots:
  void dialogKeepsItsOpeningSize_data();
  void dialogKeepsItsOpeningSize();
};

void tst_ModalSize::dialogKeepsItsOpeningSize_data() {
  QTest::addColumn<QSize>("resizedTo");  // by the dialog itself before it opens; empty for none
  QTest::addColumn<bool>("maximizable");
  QTest::addColumn<bool>("fixed");
  QTest::newRow("editor of its own size") << QSize(640, 360) << false << true;
  QTest::newRow("dialog of its layout's size") << QSize() << false << true;
  QTest::newRow("size below its contents") << QSize(40, 20) << false << true;
  QTest::newRow("print preview") << QSize(850, 650) << true << false;
}

void tst_ModalSize::dialogKeepsItsOpeningSize() {
  QFETCH(QSize, resizedTo);
  QFETCH(bool, maximizable);
  QFETCH(bool, fixed);
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* text = new QLabel(QStringLiteral("処理を選択してください"));
  layout->addWidget(text);
  layout->addWidget(new QLabel(QStringLiteral("バックアップ")));
  if (maximizable) dialog.setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  if (resizedTo.isValid()) dialog.resize(resizedTo);
  QSize minimum, maximum, shown;
  QTimer::singleShot(0, [&] {
    minimum = dialog.minimumSize();
    maximum = dialog.maximumSize();
    shown = dialog.size();
    dialog.reject();
  });
  QtDialogRunner runner;
  QCOMPARE(runner.exec(dialog), int(QDialog::Rejected));
  QCOMPARE(minimum == maximum, fixed);
  if (!fixed) return;
  QCOMPARE(shown, minimum);
  // Nothing of the contents is cut.
  QVERIFY(shown.width() >= dialog.minimumSizeHint().width() && shown.height() >= dialog.minimumSizeHint().height());
  if (resizedTo.isValid()) QCOMPARE(shown, resizedTo.expandedTo(dialog.minimumSizeHint()));
}

QTEST_MAIN(tst_ModalSize)
#include "tst_ModalSize.moc"
