#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include "TestProgram.h"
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
  void helpEntriesOpenTheManuals_data();
  void helpEntriesOpenTheManuals();
  void missingManualIsReported();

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
  // The PDF's text maps some kanji to their radical forms (the font draws both alike).
  return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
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
                                         "CSVファイルの出力と取り込み", "frmMaintenance", "バックアップ", "frmHTList",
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
  p.presenter.expect(QStringLiteral("エラーが発生しファイルを開けませんでした。(PNX_HelpFileOpen)\r\nエラー=2"));
  menu->findChild<QAction*>(QStringLiteral("mnuPUOptionManagement"))->trigger();
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.first().style, 48);
  QCOMPARE(p.presenter.shown.first().title, QStringLiteral("警告"));
  frame->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(tst_Manuals)
#include "tst_Manuals.moc"
