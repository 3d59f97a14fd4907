#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "platform/run/QtDialogRunner.h"
#include "platform/run/QtMessagePresenter.h"

// A handler that shows the hourglass and opens a dialog or a message: the user must see the
// normal pointer over the dialog and the hourglass again once it has closed.
class tst_ModalPointer : public QObject {
  Q_OBJECT
 private slots:
  void modalShowsTheNormalPointer_data();
  void modalShowsTheNormalPointer();
};

namespace {

// The override pointer's shape, or -1 for none.
int pointerShape() {
  const QCursor* c = QApplication::overrideCursor();
  return c ? int(c->shape()) : -1;
}

// Notes the pointer once the modal is up, then closes it.
void closeModalNoting(int& seen) {
  QTimer::singleShot(0, [&seen] {
    seen = pointerShape();
    if (QWidget* w = QApplication::activeModalWidget()) {
      if (auto* box = qobject_cast<QMessageBox*>(w))
        box->button(QMessageBox::Ok)->click();
      else
        w->close();
    }
  });
}

}  // namespace

void tst_ModalPointer::modalShowsTheNormalPointer_data() {
  QTest::addColumn<bool>("message");
  QTest::addColumn<bool>("hourglass");
  QTest::newRow("dialog under the hourglass") << false << true;
  QTest::newRow("message under the hourglass") << true << true;
  QTest::newRow("dialog without one") << false << false;
  QTest::newRow("message without one") << true << false;
}

void tst_ModalPointer::modalShowsTheNormalPointer() {
  QFETCH(bool, message);
  QFETCH(bool, hourglass);
  if (hourglass) QApplication::setOverrideCursor(Qt::WaitCursor);
  int seen = -2;
  closeModalNoting(seen);
  if (message) {
    QtMessagePresenter presenter;
    presenter.show(QStringLiteral("確認"), 0, QStringLiteral("情報"));
  } else {
    QDialog dialog;
    QtDialogRunner runner;
    runner.exec(dialog);
  }
  QCOMPARE(seen, hourglass ? int(Qt::ArrowCursor) : -1);
  QCOMPARE(pointerShape(), hourglass ? int(Qt::WaitCursor) : -1);
  if (hourglass) QApplication::restoreOverrideCursor();
  QCOMPARE(pointerShape(), -1);
}

QTEST_MAIN(tst_ModalPointer)
#include "tst_ModalPointer.moc"
