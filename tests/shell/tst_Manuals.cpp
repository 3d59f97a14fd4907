#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QUrl>

#include "app/AllScreens.h"
#include "TestProgram.h"
#include "analysis/AnalysisScreens.h"
#include "calendar/CalendarScreens.h"
#include "csv_exchange/CsvScreens.h"
#include "customers_deals/CustomersDealsScreens.h"
#include "estimates/EstimatesScreens.h"
#include "masters/MasterScreens.h"
#include "progress/ProgressScreens.h"
#include "schedule/ScheduleScreens.h"
#include "shell/FormRegistry.h"
#include "core/Colors.h"
#include "shell/MenuForm.h"
#include "shell/ScreenManagement.h"
#include "shell/frmMain.h"

// The three manuals the build lays into HELP/ of the program folder, and the menus' help
// entries that open them.
class tst_Manuals : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void manualsAreReadablePdfs_data();
  void manualsAreReadablePdfs();
  void noLineDrawnTwiceAtAPageBreak_data();
  void noLineDrawnTwiceAtAPageBreak();
  void noEmptyPageNorHeadingAtAPageFoot_data();
  void noEmptyPageNorHeadingAtAPageFoot();
  void helpEntriesOpenTheManuals_data();
  void helpEntriesOpenTheManuals();
  void missingManualIsReported();
  void everyScreenHasASection();

 private:
  QString helpDir() const { return QDir(qEnvironmentVariable("PNX_PROGRAM_DIR")).filePath(QStringLiteral("HELP")); }
  QStringList m_forms;
};

namespace {

const QString kNormal = QStringLiteral("営業支援システム操作説明書_通常メニュー編.pdf");
const QString kAnalysis = QStringLiteral("営業支援システム操作説明書_分析メニュー編.pdf");
const QString kManage = QStringLiteral("営業支援システム操作説明書_管理メニュー編.pdf");

QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The characters of the Kangxi and CJK radical blocks in a text.
QString radicalsIn(const QString& text) {
  QString found;
  for (char32_t c : text.toUcs4())
    if ((c >= 0x2E80 && c <= 0x2EFF) || (c >= 0x2F00 && c <= 0x2FDF)) found += QString::fromUcs4(&c, 1);
  return found;
}

struct UrlCatcher : QObject {
  Q_OBJECT
 public slots:
  void open(const QUrl& url) { opened.append(url); }

 public:
  QList<QUrl> opened;
};

}  // namespace

void tst_Manuals::initTestCase() {
  QFile forms(QDir(qEnvironmentVariable("PNX_MANUAL_SHOTS")).filePath(QStringLiteral("forms.txt")));
  QVERIFY2(forms.open(QIODevice::ReadOnly), "the build grabs the manuals' pictures");
  m_forms = QString::fromUtf8(forms.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QVERIFY(m_forms.contains(QStringLiteral("frmMainMenu")));
}

void tst_Manuals::manualsAreReadablePdfs_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QStringList>("screens");  // form, caption the manual must hold, ...
  QTest::newRow("normal") << kNormal
                          << QStringList{"frmLogin",       "ログイン",     "frmReport_M",  "月報画面",
                                         "frmReport_W",    "週報画面",     "frmReport_D",  "日報画面",
                                         "frmSchedule",    "スケジュール詳細", "frmReport_List", "営業日報一覧",
                                         "frmSLHistory",   "営業日報履歴", "frmPRReport",  "帳票印刷",
                                         "frmCSList",      "顧客一覧",     "frmCSEdit",    "顧客編集",
                                         "frmAKList",      "案件一覧",     "frmAKEdit",    "案件編集",
                                         "frmReport_ES",   "見積書作成画面", "frmColor",     "色設定"};
  QTest::newRow("analysis") << kAnalysis
                            << QStringList{"frmAnalyzeMenu", "分析メニュー", "frmAZPlan", "営業計画", "frmAZProgress",
                                           "進捗",           "frmAZCircle", "統計",     "frmAZList", "一覧"};
  QTest::newRow("manage") << kManage
                          << QStringList{"frmManageMenu", "管理メニュー", "frmBSList",      "事業所一覧", "frmBMList",
                                         "部門一覧",      "frmTNList",    "担当者一覧",     "frmCTList",  "分類カテゴリ一覧",
                                         "frmDVList",     "分類一覧",     "frmHLList",      "休日一覧",   "frmCSV",
                                         "CSVファイルの出力と取り込み", "frmSupport", "バックアップ", "frmHTList",
                                         "排他解除"};
}

void tst_Manuals::manualsAreReadablePdfs() {
  QFETCH(QString, file);
  QFETCH(QStringList, screens);
  const QString path = QDir(helpDir()).filePath(file);
  QVERIFY2(QFile::exists(path), qPrintable(path));
  const QString info = run(QStringLiteral("pdfinfo"), {path});
  QVERIFY2(info.contains(QStringLiteral("Page size:")) && info.contains(QStringLiteral("(A4)")), qPrintable(info));
  const int pages = info.section(QStringLiteral("Pages:"), 1).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
  QVERIFY2(pages >= 4, "a title page, the contents and the text");
  const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  QVERIFY(text.contains(QStringLiteral("営業支援システム 操作説明書")));
  // The text layer holds the kanji drawn, never the radicals the face draws alike: a search
  // for 日報 or 一覧 finds them.
  QVERIFY2(radicalsIn(text).isEmpty(), qPrintable(radicalsIn(text)));
  for (const char* word : {"一覧", "画面", "操作説明書", "押します"})
    QVERIFY2(text.contains(QString::fromUtf8(word)), word);
  QVERIFY(text.contains(QStringLiteral("目次")));
  QVERIFY2(text.contains(QRegularExpression(QStringLiteral("-\\s*%1\\s*-").arg(pages))), "the last page carries its number");
  const QDir shots(qEnvironmentVariable("PNX_MANUAL_SHOTS"));
  for (int i = 0; i < screens.size(); i += 2) {
    const QString& form = screens[i];
    const QString& caption = screens[i + 1];
    if (!m_forms.contains(form)) continue;  // not built yet: its section is left out
    QVERIFY2(text.contains(caption), qPrintable(QStringLiteral("%1 lacks %2").arg(file, caption)));
    if (form != QLatin1String("frmCSEdit") && form != QLatin1String("frmAKEdit") && form != QLatin1String("frmReport_ES"))
      QVERIFY2(QFile::exists(shots.filePath(form + QStringLiteral(".png"))), qPrintable(form));
  }
}

void tst_Manuals::noLineDrawnTwiceAtAPageBreak_data() {
  QTest::addColumn<QString>("file");
  QTest::newRow("normal") << kNormal;
  QTest::newRow("analysis") << kAnalysis;
  QTest::newRow("manage") << kManage;
}

// What does not fit on a page goes whole to the next (a table row, a paragraph's lines from the
// first that does not fit) and is drawn there only: the text layer holds no line of the foot of
// a page again at the head of the next.
void tst_Manuals::noLineDrawnTwiceAtAPageBreak() {
  QFETCH(QString, file);
  const QString text = run(QStringLiteral("pdftotext"), {QDir(helpDir()).filePath(file), QStringLiteral("-")});
  QVERIFY2(!text.isEmpty(), qPrintable(file));
  static const QRegularExpression pageNumber(QStringLiteral("^-?\\s*\\d+\\s*-?$"));
  QList<QStringList> pages;
  for (const QString& page : text.split(u'\f')) {
    QStringList lines;
    for (const QString& line : page.split(u'\n')) {
      const QString t = line.trimmed();
      if (!t.isEmpty() && !pageNumber.match(t).hasMatch()) lines << t;
    }
    pages << lines;
  }
  QVERIFY(pages.size() >= 4);
  constexpr int kNear = 4;  // lines on each side of a break
  QStringList twice;
  for (int p = 0; p + 1 < pages.size(); ++p) {
    const QStringList foot = pages[p].mid(std::max<qsizetype>(0, pages[p].size() - kNear));
    const QStringList head = pages[p + 1].mid(0, kNear);
    for (const QString& line : foot)
      if (head.contains(line)) twice << QStringLiteral("p.%1-%2: %3").arg(p + 1).arg(p + 2).arg(line);
  }
  QVERIFY2(twice.isEmpty(), qPrintable(twice.join(u'\n')));
}

void tst_Manuals::noEmptyPageNorHeadingAtAPageFoot_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("source");
  QTest::newRow("normal") << kNormal << "normal.md";
  QTest::newRow("analysis") << kAnalysis << "analysis.md";
  QTest::newRow("manage") << kManage << "manage.md";
}

// A page break leaves no page with nothing but its number, and no heading alone at a page's
// foot: a heading goes to the next page with what follows it. (In the layout text a line of the
// contents carries its page number, and a table row its cells side by side: a line that is a
// heading's text alone is a heading.)
void tst_Manuals::noEmptyPageNorHeadingAtAPageFoot() {
  QFETCH(QString, file);
  QFETCH(QString, source);
  QFile md(QStringLiteral(PNX_SOURCE_DIR "/resources/manuals/") + source);
  QVERIFY2(md.open(QIODevice::ReadOnly), qPrintable(md.fileName()));
  static const QRegularExpression headingLine(QStringLiteral("^#{1,6}\\s+(.*\\S)\\s*$"));
  QSet<QString> headings;
  for (const QString& line : QString::fromUtf8(md.readAll()).split(u'\n'))
    if (const auto m = headingLine.match(line); m.hasMatch()) headings.insert(m.captured(1));
  QVERIFY(headings.size() >= 5);

  const QString path = QDir(helpDir()).filePath(file);
  const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  QVERIFY2(!text.isEmpty(), qPrintable(file));
  static const QRegularExpression pageNumber(QStringLiteral("^-?\\s*\\d+\\s*-?$"));
  QStringList pages = text.split(u'\f');
  if (pages.last().trimmed().isEmpty()) pages.removeLast();  // after the last page's form feed
  QVERIFY(pages.size() >= 4);
  QStringList wrong;
  for (int p = 0; p < pages.size(); ++p) {
    QStringList lines;
    for (const QString& line : pages[p].split(u'\n')) {
      const QString t = line.trimmed();
      if (!t.isEmpty() && !pageNumber.match(t).hasMatch()) lines << t;
    }
    if (lines.isEmpty())
      wrong << QStringLiteral("p.%1: empty").arg(p + 1);
    else if (headings.contains(lines.last()))
      wrong << QStringLiteral("p.%1 ends with the heading %2").arg(p + 1).arg(lines.last());
  }
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

void tst_Manuals::helpEntriesOpenTheManuals_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("file");
  QTest::newRow("normal") << "mnuPUOptionHUsually" << kNormal;
  QTest::newRow("analysis") << "mnuPUOptionHAnalysis" << kAnalysis;
  QTest::newRow("manage") << "mnuPUOptionManagement" << kManage;
}

void tst_Manuals::helpEntriesOpenTheManuals() {
  QFETCH(QString, action);
  QFETCH(QString, file);
  TestProgram p;
  p.connect();
  p.loginAs(1);
  PNX_LoadColors(*p.ctx);
  p.ctx->serverData.set(QStringLiteral("MANUAL^HELP"), helpDir());
  frmMain* frame = PNX_OpenMainFrame(*p.ctx);
  auto* menu = qobject_cast<MenuForm*>(PNX_FindForm(*p.ctx, QStringLiteral("frmMainMenu")));
  QVERIFY(menu);
  auto* entry = menu->findChild<QAction*>(action);
  QVERIFY(entry);
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
  entry->trigger();
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(QDir(helpDir()).filePath(file))});
  QCOMPARE(p.presenter.shown.size(), 0);
  frame->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_Manuals::missingManualIsReported() {
  TestProgram p;
  p.connect();
  p.loginAs(1);
  PNX_LoadColors(*p.ctx);
  QDir(p.dir()).mkpath(QStringLiteral("HELP"));
  p.ctx->serverData.set(QStringLiteral("MANUAL^HELP"), p.path(QStringLiteral("HELP")));
  frmMain* frame = PNX_OpenMainFrame(*p.ctx);
  auto* menu = qobject_cast<MenuForm*>(PNX_FindForm(*p.ctx, QStringLiteral("frmMainMenu")));
  QVERIFY(menu);
  p.presenter.expect(QStringLiteral("エラーが発生しファイルを開けませんでした。(PNX_HelpFileOpen)\r\nファイルが見つかりません。\r\n") +
                     QDir::toNativeSeparators(p.path(QStringLiteral("HELP/営業支援システム操作説明書_管理メニュー編.pdf"))));
  menu->findChild<QAction*>(QStringLiteral("mnuPUOptionManagement"))->trigger();
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.first().style, 48);
  QCOMPARE(p.presenter.shown.first().title, QStringLiteral("警告"));
  frame->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_Manuals::everyScreenHasASection() {
  // Every form of the registry, as the program registers them, and every dialog that a menu
  // reaches through a screen, with the road to it.
  PNX_RegisterCoreForms();
  registerAllScreens();
  QStringList forms = PNX_RegisteredForms();
  const QStringList reached = {
      "frmLogin",          // the start
      "frmMainMenu",       // after the login
      "frmDefult",         // the menus, no screen open
      "frmAbout",          // menu pop-up: バージョン情報
      "frmSupport",        // 管理: 保守
      "frmCSEdit",         // 顧客: 追加, double-click
      "frmCSView",         // スケジュール詳細: 顧客の選択
      "frmAKView",         // スケジュール詳細: 案件の選択
      "frmAKEdit",         // 案件: double-click
      "frmReport_ES",      // 案件編集: 見積書
      "frmAKProgress",     // 分析 進捗: double-click on an amount
      "frmTarget",         // 分析 進捗: 目標設定
      "frmAZListProgress", // 分析 一覧: double-click
      "frmBSEdit",         // 管理 事業: double-click, 追加
      "frmBMEdit",         // 管理 部門
      "frmTNEdit",         // 管理 担当
      "frmCTEdit",         // 管理 ｶﾃｺﾞﾘ
      "frmDVEdit",         // 管理 分類
      "frmHLEdit",         // 管理 休日
      "frmFTEdit",         // 管理 pop-up 様式設定: double-click, 追加
      "frmFTDVEdit",       // 管理 pop-up 様式設定: 分類様式設定
  };
  forms << reached;
  forms.removeDuplicates();
  QVERIFY(forms.contains(QStringLiteral("frmCircleEdit")) && forms.contains(QStringLiteral("frmAZCSearchEdit")));

  // Each manual's sections: the screens a section names and its heading.
  const QDir sources(QStringLiteral(PNX_SOURCE_DIR "/resources/manuals"));
  const QList<std::pair<QString, QString>> manuals = {
      {"normal.md", kNormal}, {"analysis.md", kAnalysis}, {"manage.md", kManage}};
  static const QRegularExpression mark(QStringLiteral("^<!--\\s*screen:\\s*(.*?)\\s*-->\\s*$"));
  QMap<QString, QStringList> sectionOf;  // form -> "manual|heading"
  for (const auto& [source, pdf] : manuals) {
    QFile f(sources.filePath(source));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    const QString text = run(QStringLiteral("pdftotext"), {QDir(helpDir()).filePath(pdf), QStringLiteral("-")});
    QVERIFY2(!text.isEmpty(), qPrintable(pdf));
    for (int i = 1; i < lines.size(); ++i) {
      const auto m = mark.match(lines[i]);
      if (!m.hasMatch()) continue;
      const QString heading = lines[i - 1].section(u' ', 1).trimmed();
      QVERIFY2(lines[i - 1].startsWith(u'#'), qPrintable(source + u':' + QString::number(i + 1)));
      // The section is in the PDF the help entry opens.
      QVERIFY2(text.contains(heading), qPrintable(pdf + QStringLiteral(" lacks ") + heading));
      for (const QString& form : m.captured(1).split(u' ', Qt::SkipEmptyParts)) sectionOf[form] << pdf + u'|' + heading;
    }
  }
  QStringList missing;
  for (const QString& form : forms)
    if (!sectionOf.contains(form)) missing << form;
  QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no section: ") + missing.join(u' ')));
  // The three dialogs of the analysis screens, each with its picture.
  for (const char* form : {"frmCircleEdit", "frmAZCSearchEdit", "frmAZListProgress"}) {
    QVERIFY2(sectionOf.value(QLatin1String(form)).join(u' ').startsWith(kAnalysis), form);
    QVERIFY2(QFile::exists(QDir(qEnvironmentVariable("PNX_MANUAL_SHOTS")).filePath(QLatin1String(form) + ".png")), form);
  }
}

QTEST_MAIN(tst_Manuals)
#include "tst_Manuals.moc"
