/*
 * Checks the version dialog: its title, labels and version text, that Enter and Esc each close it
 * as accepted, and that the system-information button shows a warning and leaves the dialog open.
 * Each test builds its own TestProgram and frmAbout on that program's context.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ShellStandIns.h"
#include "TestProgram.h"
#include "pnx_version.h"
#include "shell/frmAbout.h"

// The version dialog.
class tst_frmAbout : public QObject {
  Q_OBJECT
 private slots:
  void showsProductAndVersion();
  void enterAndEscClose_data();
  void enterAndEscClose();
  void systemInformationIsNotAvailable();
};

void tst_frmAbout::showsProductAndVersion() {
  TestProgram p(false);
  {
    frmAbout about(*p.ctx);
    QCOMPARE(about.windowTitle(), QStringLiteral("カルドナのﾊﾞｰｼﾞｮﾝ情報"));
    QCOMPARE(about.lblTitle->text(), QStringLiteral("カルドナ"));
    QCOMPARE(about.lblVersion->text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ ") + QStringLiteral(PNX_VERSION_STRING));
    QVERIFY(about.lblDescription->text().isEmpty());
    QVERIFY(about.lblDisclaimer->text().startsWith(QStringLiteral("警告: ")));
    QCOMPARE(about.cmdSysInfo->text(), QStringLiteral("ｼｽﾃﾑ情報(&S)..."));
    about.show();
    QVERIFY(grabWithCaption(&about).save(testOutputPath(QStringLiteral("frmAbout.png"))));
  }
  QCOMPARE(untimed(p.logLines()),
           (QStringList{QStringLiteral("バージョン情報画面 LOAD"), QStringLiteral("バージョン情報画面 UNLOAD")}));
}

void tst_frmAbout::enterAndEscClose_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("Enter") << int(Qt::Key_Return);
  QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void tst_frmAbout::enterAndEscClose() {
  QFETCH(int, key);
  TestProgram p(false);
  frmAbout about(*p.ctx);
  int result = -1;
  p.dialogs.expectDialog([&](QDialog& d) {
    // The key reaches the dialog while dialogs.exec runs it, and the dialog must be hidden right
    // after.
    QTest::keyClick(&d, Qt::Key(key));
    QVERIFY(!d.isVisible());
  });
  result = p.dialogs.exec(about);
  // Esc ends with Accepted just as Enter does.
  QCOMPARE(result, int(QDialog::Accepted));
}

void tst_frmAbout::systemInformationIsNotAvailable() {
  TestProgram p(false);
  frmAbout about(*p.ctx);
  about.show();
  p.presenter.expect(QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません"));
  QTest::mouseClick(about.cmdSysInfo, Qt::LeftButton);
  QCOMPARE(p.presenter.shown.last().style, 48);
  QCOMPARE(p.presenter.shown.last().title, QStringLiteral("警告"));
  QVERIFY(about.isVisible());
}

QTEST_MAIN(tst_frmAbout)
#include "tst_frmAbout.moc"
