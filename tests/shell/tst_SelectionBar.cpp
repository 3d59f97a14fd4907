#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "TestProgram.h"
#include "shell/SelectionBar.h"

namespace {

// The bar's own widgets that show, with their places in the bar.
QList<QWidget*> shownParts(const QWidget* bar) {
  QList<QWidget*> parts;
  for (QWidget* w : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisible()) parts << w;
  return parts;
}

// Names the first two widgets that overlap, or the one that stands outside the bar.
QString overlap(const QWidget* bar) {
  const QList<QWidget*> parts = shownParts(bar);
  for (int i = 0; i < parts.size(); ++i) {
    if (!bar->rect().contains(parts[i]->geometry())) return parts[i]->objectName() + QStringLiteral(" outside");
    for (int j = i + 1; j < parts.size(); ++j)
      if (parts[i]->geometry().intersects(parts[j]->geometry()))
        return parts[i]->objectName() + QStringLiteral(" / ") + parts[j]->objectName();
  }
  return {};
}

// A screen with the bar the lists have: department, staff, a period, 検索, two commands.
struct Screen {
  Screen() {
    auto* layout = new QVBoxLayout(&w);
    bar = new SelectionBar(&w);
    bar->addDepartment(lblSection, cmbBumon, txtBumon);
    bar->addStaff(lblCharge, cmbTanto, txtTanto);
    bar->addPeriod(lblYMD, QStringLiteral("年月日"), DateBox::Day, dtpFrom, lblArrow, "lblArrow", dtpTo);
    cmdSearch = bar->addSearch();
    cmdPrint = new QPushButton(QStringLiteral("印刷"), &w);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    bar->addCommand(cmdPrint);
    bar->newLine();
    auto* flag = new QLabel(QStringLiteral("確度"), &w);
    flag->setObjectName(QStringLiteral("lblKakudo"));
    bar->addGroup({flag});
    layout->addWidget(bar);
    layout->addStretch(1);
    cmbBumon->addItem(QStringLiteral("営業一部"));
    cmbTanto->addItem(QStringLiteral("営業 太郎"));
  }
  QWidget w;
  SelectionBar* bar;
  QLabel *lblSection, *lblCharge, *lblYMD, *lblArrow;
  QComboBox *cmbBumon, *cmbTanto;
  QLineEdit *txtBumon, *txtTanto;
  DateBox *dtpFrom, *dtpTo;
  QPushButton *cmdSearch, *cmdPrint;
};

}  // namespace

class tst_SelectionBar : public QObject {
  Q_OBJECT
 private slots:
  void namesAndCaptions();
  void nothingOverlapsAtAnyWidth_data();
  void nothingOverlapsAtAnyWidth();
};

void tst_SelectionBar::namesAndCaptions() {
  Screen s;
  const QStringList names = {"lblSection", "cmbBumon", "txtBumon", "lblCharge", "cmbTanto", "txtTanto",
                             "lblYMD",     "dtpFrom",  "lblArrow", "dtpTo",     "cmdSearch"};
  for (const QString& name : names) QVERIFY2(s.w.findChild<QWidget*>(name), qPrintable(name));
  QCOMPARE(s.lblSection->text(), QStringLiteral("部門名"));
  QCOMPARE(s.lblCharge->text(), QStringLiteral("担当者名"));
  QCOMPARE(s.lblArrow->text(), QStringLiteral("～"));
  QCOMPARE(s.cmdSearch->text(), QStringLiteral("検索"));
  QVERIFY(s.txtBumon->isReadOnly() && s.txtBumon->isHidden());
}

void tst_SelectionBar::nothingOverlapsAtAnyWidth_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("lines");  // at least
  QTest::newRow("wide") << 1600 << 2;
  QTest::newRow("office screen") << 1280 << 2;
  QTest::newRow("narrow") << 700 << 3;
  QTest::newRow("narrower than a group") << 200 << 5;
}

// Groups wrap to the next line where the width ends and are never squeezed; the command
// stands at the right end of the first line while it fits there.
void tst_SelectionBar::nothingOverlapsAtAnyWidth() {
  QFETCH(int, width);
  QFETCH(int, lines);
  Screen s;
  s.w.resize(width, 400);
  s.w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&s.w));
  // Never narrower than its widest group: a window too narrow for it is widened.
  QTRY_VERIFY(s.bar->width() >= qMin(width, s.bar->minimumSizeHint().width()) - 30);
  QCOMPARE(overlap(s.bar), QString());
  // Each part shows whole: at least as wide as it asks to be.
  for (QWidget* w : shownParts(s.bar))
    QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(w->objectName()));
  QSet<int> tops;
  for (QWidget* w : {static_cast<QWidget*>(s.lblSection), static_cast<QWidget*>(s.lblCharge),
                     static_cast<QWidget*>(s.lblYMD), static_cast<QWidget*>(s.cmdSearch),
                     static_cast<QWidget*>(s.cmdPrint), s.w.findChild<QWidget*>("lblKakudo")})
    tops << w->geometry().center().y();
  QVERIFY(tops.size() >= lines);
  if (width >= 1280) {
    QCOMPARE(tops.size(), lines);
    QCOMPARE(s.cmdPrint->geometry().right(), s.bar->width() - 1);
    QCOMPARE(s.cmdPrint->geometry().center().y(), s.cmdSearch->geometry().center().y());
  }
  s.w.grab().save(testOutputPath(QStringLiteral("SelectionBar-%1.png").arg(width)));
}

QTEST_MAIN(tst_SelectionBar)
#include "tst_SelectionBar.moc"
