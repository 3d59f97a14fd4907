/*
 * Checks the shell's selection helpers. PNX_SetSelectSearchNO copies the department and staff
 * chosen on an open screen into login.searchBmno and searchTnno under each SearchSelectionRule.
 * PNX_GetSpecialFolder maps an index to a folder under a home directory the test controls, and
 * PNX_HelpFileOpen opens a manual from the folder named by MANUAL^HELP or reports failure through
 * the presenter. FakeScreen plays a working screen by implementing SearchSelectionSource, while
 * UrlCatcher and StandInOpener record what would have been opened.
 */
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QTest>
#include <QUrl>

#include "TestProgram.h"
#include "shell/Selection.h"

class tst_Selection : public QObject {
  Q_OBJECT
 private slots:
  void rememberedFromTheOpenScreen_data();
  void rememberedFromTheOpenScreen();
  void dayViewRemembersAChangedDepartmentOnly();
  void onlyScreensThatOfferTheirListsAreRead();
  void specialFolders();
  void helpFileOpen();
  void missingManualIsReported();
  void desktopThatCannotOpenTheManual_data();
  void desktopThatCannotOpenTheManual();
};

namespace {

// A working screen as the later screens are built: a widget with its two lists.
class FakeScreen : public QWidget, public SearchSelectionSource {
 public:
  // Item numbers differ from their indexes (bumon index 2 holds 3, tanto index 3 holds 12), so a
  // check on the number proves the item data was read. Without withTanto, cmbTanto stays null and
  // the staff combo returned is null.
  FakeScreen(SearchSelectionRule rule, bool withTanto = true) : m_rule(rule) {
    cmbBumon = new QComboBox(this);
    cmbBumon->addItem("", 0);
    cmbBumon->addItem("営業部", 1);
    cmbBumon->addItem("営業二部", 3);
    if (withTanto) {
      cmbTanto = new QComboBox(this);
      cmbTanto->addItem("", 0);
      cmbTanto->addItem("鈴木", 11);
      cmbTanto->addItem("退職者", 13);
      cmbTanto->addItem("佐藤", 12);
    }
  }
  QComboBox* selectionBumonCombo() const override { return cmbBumon; }
  QComboBox* selectionTantoCombo() const override { return cmbTanto; }
  SearchSelectionRule selectionRule() const override { return m_rule; }
  // On a screen without a staff list, tantoIndex is ignored.
  void select(int bumonIndex, int tantoIndex) {
    cmbBumon->setCurrentIndex(bumonIndex);
    if (cmbTanto) cmbTanto->setCurrentIndex(tantoIndex);
  }
  QComboBox* cmbBumon;
  QComboBox* cmbTanto = nullptr;

 private:
  SearchSelectionRule m_rule;
};

}  // namespace

void tst_Selection::rememberedFromTheOpenScreen_data() {
  QTest::addColumn<int>("rule");
  QTest::addColumn<int>("bumonIndex");
  QTest::addColumn<int>("tantoIndex");
  QTest::addColumn<QString>("csnamePreset");
  QTest::addColumn<int>("bmno");
  QTest::addColumn<int>("tnno");
  const int both = int(SearchSelectionRule::DepartmentAndStaff);
  const int deal = int(SearchSelectionRule::DeletedStaffAsNone);
  const int cust = int(SearchSelectionRule::KeepWhenNamePreset);
  // Traced: bumon index 2 holds 3 and tanto index 3 holds 12, so 3 and 12 are remembered.
  QTest::newRow("monthly view 3 / 12") << both << 2 << 3 << "" << 3 << 12;
  QTest::newRow("blank entries remember none") << both << 0 << 0 << "" << 0 << 0;
  // An index of -1 selects nothing and clears both to 0, as blank entries do.
  QTest::newRow("nothing selected remembers none") << both << -1 << -1 << "" << 0 << 0;
  QTest::newRow("department only") << both << 2 << 0 << "" << 3 << 0;
  // Tanto index 2 is number 13, whose M_TN row below has DEL_FLG 1, so staff becomes 0 while
  // department 3 is kept.
  QTest::newRow("deal list, deleted staff") << deal << 2 << 2 << "" << 3 << 0;
  QTest::newRow("deal list, live staff") << deal << 2 << 1 << "" << 3 << 11;
  // With blank lists and a CSNAME preset, the earlier 1 and 11 are kept; without a preset, the
  // blanks clear both.
  QTest::newRow("customer list, blank, preset") << cust << 0 << 0 << "山田" << 1 << 11;
  QTest::newRow("customer list, blank, no preset") << cust << 0 << 0 << "" << 0 << 0;
  QTest::newRow("customer list, chosen, preset") << cust << 2 << 0 << "山田" << 3 << 0;
}

void tst_Selection::rememberedFromTheOpenScreen() {
  QFETCH(int, rule);
  QFETCH(int, bumonIndex);
  QFETCH(int, tantoIndex);
  QFETCH(QString, csnamePreset);
  QFETCH(int, bmno);
  QFETCH(int, tnno);
  TestProgram p;
  Db& db = p.connect();
  // Staff 13 is stored as deleted for the deal-list rows.
  db.execute("INSERT INTO M_TN (TNNO, BMNO, TNNAME, USERID, ADMIN_FLG, DEL_FLG) VALUES (13, 3, '退職者', 'GONE', 0, 1)");
  p.ctx->serverData.set("OPTION^CSNAME", csnamePreset);
  // These earlier values are what each row either keeps or replaces.
  p.ctx->login.searchBmno = 1;
  p.ctx->login.searchTnno = 11;
  FakeScreen screen{SearchSelectionRule(rule)};
  screen.select(bumonIndex, tantoIndex);
  QVERIFY(PNX_SetSelectSearchNO(*p.ctx));  // finds the screen among the application's widgets
  QCOMPARE(p.ctx->login.searchBmno, bmno);
  QCOMPARE(p.ctx->login.searchTnno, tnno);
}

void tst_Selection::dayViewRemembersAChangedDepartmentOnly() {
  TestProgram p(false);
  p.ctx->login.searchBmno = 1;
  p.ctx->login.searchTnno = 11;
  FakeScreen day(SearchSelectionRule::DepartmentWhenChanged, false);
  // Index 1 holds 1, the number already remembered, so nothing counts as changed.
  day.select(1, -1);  // unchanged: the remembered staff member stays
  QVERIFY(PNX_SetSelectSearchNO(*p.ctx, {&day}));
  QCOMPARE(p.ctx->login.searchBmno, 1);
  QCOMPARE(p.ctx->login.searchTnno, 11);
  // Index 2 holds 3, which differs from 1, so the department is taken and the staff cleared.
  day.select(2, -1);  // changed: the staff member is cleared
  QVERIFY(PNX_SetSelectSearchNO(*p.ctx, {&day}));
  QCOMPARE(p.ctx->login.searchBmno, 3);
  QCOMPARE(p.ctx->login.searchTnno, 0);
}

void tst_Selection::onlyScreensThatOfferTheirListsAreRead() {
  TestProgram p(false);
  p.ctx->login.searchBmno = 1;
  p.ctx->login.searchTnno = 11;
  // The combo carries the usual object name, but the widget implements no SearchSelectionSource,
  // so it is skipped and the values stay as they were.
  QWidget menu;  // a menu or any other form is passed by
  auto* cmbBumon = new QComboBox(&menu);
  cmbBumon->setObjectName("cmbBumon");
  cmbBumon->addItem("", 0);
  QVERIFY(PNX_SetSelectSearchNO(*p.ctx, {&menu}));
  QCOMPARE(p.ctx->login.searchBmno, 1);
  QCOMPARE(p.ctx->login.searchTnno, 11);
}

void tst_Selection::specialFolders() {
  TestProgram p(false);
  // HOME points into the test folder and the XDG variables are overridden, so the user's own
  // settings do not choose these folders.
  qputenv("HOME", p.dir().toUtf8());
  qputenv("XDG_DOCUMENTS_DIR", QByteArray());
  qputenv("XDG_CONFIG_HOME", p.path("config").toUtf8());
  QDir(p.dir()).mkpath("Documents");
  QDir(p.dir()).mkpath("Desktop");
  QCOMPARE(PNX_GetSpecialFolder(21), QDir(p.dir()).filePath("Documents"));
  QCOMPARE(PNX_GetSpecialFolder(11), QDir(p.dir()).filePath("Desktop"));
  QCOMPARE(PNX_GetSpecialFolder(99), QDir(p.dir()).filePath("Desktop"));  // any other index: the desktop
  QCOMPARE(PNX_GetSpecialFolder(2), QString());                           // the recycle bin has no folder
  // Once Documents is removed, index 21 gives an empty text instead of recreating it.
  QDir(p.dir()).rmdir("Documents");
  QCOMPARE(PNX_GetSpecialFolder(21), QString());  // a missing folder is not made
}

namespace {
// Receives the file URLs that QDesktopServices routes to its open slot instead of to the desktop.
struct UrlCatcher : QObject {
  Q_OBJECT
 public slots:
  void open(const QUrl& url) { opened.append(url); }

 public:
  QList<QUrl> opened;
};
}  // namespace

// An empty manual of that name in the program's manual folder, which the settings name.
static QString manualFile(TestProgram& p, const QString& name) {
  QDir(p.dir()).mkpath("HELP");
  const QString manual = p.path("HELP/" + name);
  QFile f(manual);
  // A manual that cannot be created would make the opening tests meaningless, so the test stops
  // here.
  if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(manual));
  // PNX_HelpFileOpen looks for manuals in the folder this setting names.
  p.ctx->serverData.set("MANUAL^HELP", p.path("HELP"));
  return manual;
}

void tst_Selection::helpFileOpen() {
  TestProgram p(false);
  const QString manual = manualFile(p, "営業支援システム操作説明書_分析メニュー編.pdf");
  UrlCatcher catcher;
  // The handler is removed right after the call so no other test's file URLs reach the catcher.
  QDesktopServices::setUrlHandler("file", &catcher, "open");
  // Index 2 must open exactly the manual created above.
  PNX_HelpFileOpen(*p.ctx, nullptr, 2);
  QDesktopServices::unsetUrlHandler("file");
  QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(manual)});
}

void tst_Selection::missingManualIsReported() {
  TestProgram p(false);
  // The folder is named but no file is made, so the index 1 manual is missing.
  p.ctx->serverData.set("MANUAL^HELP", p.path("HELP"));
  p.presenter.expect("エラーが発生しファイルを開けませんでした。(PNX_HelpFileOpen)\r\nファイルが見つかりません。\r\n" +
                     QDir::toNativeSeparators(p.path("HELP/営業支援システム操作説明書_通常メニュー編.pdf")));
  PNX_HelpFileOpen(*p.ctx, nullptr, 1);
  // No pending expectation means the expected message was shown.
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.first().style, 48);
  QCOMPARE(p.presenter.shown.first().title, QString("警告"));
}

// The program's own launcher on desktops as they come: the opener starts whether or not a
// program takes the file, and only its end tells.
void tst_Selection::desktopThatCannotOpenTheManual_data() {
  QTest::addColumn<int>("openerEnd");  // -1: no opener at all
  QTest::addColumn<bool>("told");
  QTest::newRow("a program takes the file") << 0 << false;
  QTest::newRow("no program for PDF files") << 3 << true;
  QTest::newRow("the program fails") << 4 << true;
  QTest::newRow("no opener on the desktop") << -1 << true;
}

void tst_Selection::desktopThatCannotOpenTheManual() {
  QFETCH(int, openerEnd);
  QFETCH(bool, told);
  TestProgram p(false);
  const QString manual = manualFile(p, "営業支援システム操作説明書_通常メニュー編.pdf");
  // An empty optional gives a desktop with no opener at all; otherwise the opener ends with that
  // code.
  StandInOpener opener(openerEnd < 0 ? std::nullopt : std::optional<int>(openerEnd));
  if (told)
    p.presenter.expect("エラーが発生しファイルを開けませんでした。(PNX_HelpFileOpen)\r\nPDFファイルを開くプログラムが見つかりませんでした。\r\n" +
                       QDir::toNativeSeparators(manual));
  PNX_HelpFileOpen(*p.ctx, nullptr, 1);
  // The report depends on how the opener ended, so the checks wait until one launch has finished.
  QVERIFY(opener.waitForEnds(1));
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.size(), told ? 1 : 0);
  // The manual's path appears only when an opener existed to receive it.
  QCOMPARE(opener.opened(), openerEnd < 0 ? QStringList() : QStringList{manual});
}

QTEST_MAIN(tst_Selection)
#include "tst_Selection.moc"
