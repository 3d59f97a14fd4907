// Grabs the pictures of the user manuals from the real screens, offscreen, on a small
// database of a made-up sales office, and lists the screens the program has (forms.txt), so
// that a manual describes only what is built.
//
//   pnx_manualshots <picture folder>
//
// Run with QT_QPA_PLATFORM=offscreen and QT_SCALE_FACTOR=2 (sharp pictures in the PDF).

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPainter>
#include <QRadioButton>
#include <QTranslator>
#include <cstdio>
#include <functional>

#include "app/AllScreens.h"
#include "TestProgram.h"
#include "analysis/AnalysisScreens.h"
#include "calendar/CalendarScreens.h"
#include "calendar/FormCalls.h"
#include "core/Colors.h"
#include "csv_exchange/CsvScreens.h"
#include "customers_deals/CustomersDealsScreens.h"
#include "customers_deals/frmAKEdit.h"
#include "platform/grid/SpreadGrid.h"
#include "estimates/EstimateSeams.h"
#include "estimates/EstimatesScreens.h"
#include "masters/MasterScreens.h"
#include "progress/ProgressScreens.h"
#include "schedule/EntryPickers.h"
#include "schedule/ScheduleScreens.h"
#include "shell/FormRegistry.h"
#include "shell/MenuForm.h"
#include "shell/ScreenManagement.h"
#include "shell/frmLogin.h"
#include "shell/frmMain.h"

namespace {

QString g_out;
int g_failures = 0;

void note(const QString& text) { std::fprintf(stderr, "pnx_manualshots: %s\n", qPrintable(text)); }

// Lets the event loop run until the condition holds (or a generous limit passes).
bool settle(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (done()) {
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
      return true;
    }
  } while (t.elapsed() < 20000);
  note(QStringLiteral("waited in vain"));
  return false;
}

// A window as the desktop shows it: its caption bar drawn above its inside.
// With `upTo`, only the part of the window above that widget's bottom: the frame's empty
// ground below a screen says nothing.
void save(QWidget* w, const QString& name, QWidget* upTo = nullptr) {
  QRect area = w->rect();
  if (upTo) area.setBottom(std::min(area.bottom(), upTo->mapTo(w, QPoint(0, upTo->height())).y() + 6));
  const QPixmap inside = w->grab(area);
  const qreal dpr = inside.devicePixelRatio();
  const int bar = int(26 * dpr);
  QImage img(inside.width(), inside.height() + bar, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter painter(&img);
  painter.fillRect(QRect(0, 0, img.width(), bar), QColor(50, 82, 135));
  painter.setPen(Qt::white);
  QFont f(QStringLiteral("Noto Sans CJK JP"));
  f.setPixelSize(int(13 * dpr));
  painter.setFont(f);
  painter.drawText(QRect(int(10 * dpr), 0, img.width(), bar), Qt::AlignVCenter, w->windowTitle());
  QPixmap body = inside;
  body.setDevicePixelRatio(1);
  painter.drawPixmap(0, bar, body);
  painter.end();
  if (!img.save(QDir(g_out).filePath(name + QStringLiteral(".png")))) {
    note(QStringLiteral("cannot save %1").arg(name));
    ++g_failures;
  }
}

// A small sales office: two departments, six staff members, customers and a fortnight of
// entries around the fixed date Monday 2026-12-14.
void seed(Db& db) {
  auto staff = [&](int tnno, const QString& name, int bmno, const QString& id) {
    db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) VALUES (?, ?, ?, ?, NULL, 0, 0)",
               {tnno, name, bmno, id});
  };
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (2, 1, '営業二部', 0)");
  staff(2, QStringLiteral("営業 太郎"), 1, QStringLiteral("TARO"));
  staff(3, QStringLiteral("営業 花子"), 1, QStringLiteral("HANAKO"));
  staff(5, QStringLiteral("佐藤 次郎"), 1, QStringLiteral("SATO"));
  staff(12, QStringLiteral("鈴木 一郎"), 1, QStringLiteral("SUZUKI"));
  staff(40, QStringLiteral("田中 五郎"), 2, QStringLiteral("TANAKA"));
  // Each customer as its editor shows it: codes, contact numbers, terms.
  auto customer = [&](int csno, const QString& name, const QString& shortName, int tnno, const QString& postNo,
                      const QString& address, const QString& tel, const QString& fax, int rank, int closing,
                      int collection) {
    db.execute("INSERT INTO M_CS (CSNO, CSTKCD, CSTKCDSUB, CSNAME, CSNAMER, TNNO, POSTNO, ADDRESS1, TELNO, FAXNO, RANK, "
               "KAKEPC, CLSDAY, COLDAY, DEL_FLG) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, 80, ?, ?, 0)",
               {csno, 1000 + csno, name, shortName, tnno, postNo, address, tel, fax, rank, closing, collection});
  };
  customer(1, QStringLiteral("株式会社エービーシー"), QStringLiteral("ABC商事"), 2, QStringLiteral("100-0005"),
           QStringLiteral("東京都千代田区丸の内1-1-1"), QStringLiteral("03-1234-5678"), QStringLiteral("03-1234-5679"), 1, 20, 31);
  customer(2, QStringLiteral("東京精機株式会社"), QStringLiteral("東京精機"), 2, QStringLiteral("144-0052"),
           QStringLiteral("東京都大田区蒲田2-3-4"), QStringLiteral("03-2345-6789"), QStringLiteral("03-2345-6780"), 2, 31, 31);
  customer(3, QStringLiteral("みなと物産株式会社"), QStringLiteral("みなと物産"), 3, QStringLiteral("231-0005"),
           QStringLiteral("神奈川県横浜市中区本町5-6"), QStringLiteral("045-123-4567"), QStringLiteral("045-123-4568"), 1, 20, 10);
  customer(4, QStringLiteral("有限会社さくら工業"), QStringLiteral("さくら工業"), 5, QStringLiteral("330-0854"),
           QStringLiteral("埼玉県さいたま市大宮区桜木町7-8"), QStringLiteral("048-765-4321"), QStringLiteral("048-765-4320"), 3, 31, 31);
  db.execute("UPDATE M_CS SET ADDRESS2 = ?, EMAIL = ? WHERE CSNO = 1",
             {QStringLiteral("丸の内ABCビル 12階"), QStringLiteral("info@abc-shoji.example.jp")});
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (1, '20270101', '元日')");
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (2, '20261229', '年末休暇')");
  const QVariant nullText(QMetaType::fromType<QString>());
  const QVariant nullInt(QMetaType::fromType<int>());
  // Purposes of the shipped rows: 商談 1 planned / 2 done / 3 cancelled (category 訪問),
  // 会議 10/11 (社内), 休暇 20 (休暇).
  // A visit carries the person met and notes; an entry without a customer shows its contents.
  auto entry = [&](int tnno, const QString& ymd, int seq, const QString& from, const QString& to, int ct, int dv,
                   int csno, const QString& text, int akno = 0) {
    const bool visit = csno > 0;
    db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DVCTNO, DVNO, CSNO, AKNO, CSTNNAME1, CONTENTS, "
               "NOTES) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {tnno, ymd, seq, from.isEmpty() ? nullText : QVariant(from), to.isEmpty() ? nullText : QVariant(to), ct,
                dv, visit ? QVariant(csno) : nullInt, akno > 0 ? QVariant(akno) : nullInt,
                visit ? QVariant(QStringLiteral("山田部長")) : nullText,
                visit || text.isEmpty() ? nullText : QVariant(text), visit ? QVariant(text) : nullText});
  };
  entry(2, "20261214", 1, "0900", "1030", 1, 2, 1, QStringLiteral("新製品の説明。次回、見積を提出する。"), 1);
  entry(2, "20261214", 2, "1300", "1500", 2, 11, 0, QStringLiteral("営業会議"));
  entry(2, "20261214", 3, "1530", "1700", 1, 2, 2, QStringLiteral("納品に立ち会った。"), 2);
  entry(2, "20261215", 1, "1000", "1100", 1, 1, 2, QStringLiteral("定期訪問"));
  entry(2, "20261216", 1, "0930", "1130", 1, 1, 3, QStringLiteral("見積の説明"), 3);
  entry(2, "20261217", 1, "", "", 4, 20, 0, QString());
  entry(2, "20261218", 1, "1400", "1600", 1, 1, 4, QStringLiteral("増設のご提案"), 4);
  entry(2, "20261211", 1, "1000", "1200", 1, 2, 1, QStringLiteral("仕様の打合せ"), 1);
  entry(2, "20261210", 1, "1400", "1500", 1, 3, 3, QStringLiteral("先方の都合で中止"), 3);
  entry(2, "20261221", 1, "1000", "1100", 1, 1, 1, QStringLiteral("見積の提出"), 1);
  entry(2, "20261222", 1, "1330", "1500", 2, 10, 0, QStringLiteral("年末の打合せ"));
  entry(3, "20261214", 1, "0900", "1000", 2, 11, 0, QStringLiteral("朝礼"));
  entry(3, "20261214", 2, "1030", "1200", 1, 2, 3, QStringLiteral("契約内容を確認した。"), 6);
  entry(3, "20261215", 1, "1300", "1500", 1, 1, 1, QStringLiteral("デモの実施"));
  entry(5, "20261214", 1, "1000", "1130", 1, 2, 4, QStringLiteral("保守契約を更新した。"));
  entry(5, "20261216", 1, "1330", "1500", 2, 11, 0, QStringLiteral("週次会議"));
  entry(12, "20261215", 1, "0900", "1200", 1, 2, 2, QStringLiteral("工場見学を案内した。"));
  // Two saved search conditions of the statistics screen.
  db.execute("INSERT INTO T_AZC_SC (TNNO, SCID, SCNAME, DSPSEQ, VALUE1, VALUE2, VALUE3, VALUE4, VALUE5) "
             "VALUES (2, 1, ?, 0, '1', '2', '2026/12/01', '2026/12/31', '0')",
             {QStringLiteral("今月の自分")});
  db.execute("INSERT INTO T_AZC_SC (TNNO, SCID, SCNAME, DSPSEQ, VALUE1, VALUE2, VALUE3, VALUE4, VALUE5) "
             "VALUES (2, 2, ?, 1, '1', '0', '2026/10/01', '2026/12/31', '0')",
             {QStringLiteral("営業部の第3四半期")});
  // A deal with two estimates, the second applied, for the deal editor's picture.
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, JCYM, URYM, AKESSEQ, KAKUDO, LVYMD, DEL_FLG) "
             "VALUES (1, ?, 2, 1, '202612', '202701', 2, 2, '20261214', 0)",
             {QStringLiteral("基幹システム更新")});
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO) VALUES (1, 1, '20261201', 4800000, 960000, 2)");
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO, AKESNO) "
             "VALUES (1, 2, '20261214', 4500000, 990000, 2, 1)");
  db.execute("INSERT INTO T_AKES_D (AKESNO, AKNO, CSNO, CSNAME, CSTNNAME, DELI_PLACE, DELI_DATE, PAYMENT, LIMITDATE, "
             "PRINTYMD, ESNO, TAX, LEASE) VALUES (1, 1, 1, ?, ?, ?, ?, ?, ?, '20261214', 'E-000001', 1, 1)",
             {QStringLiteral("株式会社エービーシー"), QStringLiteral("情報システム部 山田様"), QStringLiteral("貴社指定場所"),
              QStringLiteral("ご発注後1ヶ月"), QStringLiteral("月末締め翌月末払い"), QStringLiteral("発行後1ヶ月")});
  auto line = [&](int no, const QString& name, int amount, const QString& unit, int price, int standard, int cost) {
    db.execute("INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, SD_PRICE, COST, "
               "FIELDS) VALUES (1, 1, ?, 1, ?, ?, ?, ?, ?, ?, ?, '0~0~0')",
               {no, name, amount, unit, price, amount * price, standard, cost});
  };
  line(1, QStringLiteral("サーバ機"), 2, QStringLiteral("台"), 1200000, 1500000, 900000);
  line(2, QStringLiteral("業務ソフトウェア"), 1, QStringLiteral("式"), 1500000, 1800000, 1000000);
  line(3, QStringLiteral("導入作業"), 10, QStringLiteral("人日"), 60000, 80000, 40000);
  // More deals of the month, one of each likelihood the progress screen sums (G 売上, A 受注,
  // B 確定, NG 失注), each with its applied estimate.
  auto deal = [&](int akno, const QString& name, int tnno, int csno, const QString& jcym, int kakudo,
                  const QString& dlymd, int uriage, int arari) {
    db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, JCYM, URYM, AKESSEQ, KAKUDO, LVYMD, DLYMD, DEL_FLG) "
               "VALUES (?, ?, ?, ?, ?, '202612', 1, ?, '20261214', ?, 0)",
               {akno, name, tnno, csno, jcym, kakudo, dlymd.isEmpty() ? nullText : QVariant(dlymd)});
    db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO) VALUES (?, 1, '20261120', ?, ?, ?)",
               {akno, uriage, arari, tnno});
  };
  deal(2, QStringLiteral("複合機の入替"), 2, 2, QStringLiteral("202611"), 5, QStringLiteral("20261210"), 1800000, 420000);
  deal(3, QStringLiteral("倉庫管理システム導入"), 2, 3, QStringLiteral("202612"), 4, QStringLiteral("20261222"), 3200000, 800000);
  deal(4, QStringLiteral("ネットワーク機器増設"), 2, 4, QStringLiteral("202612"), 3, QString(), 950000, 230000);
  deal(5, QStringLiteral("保守契約の見直し"), 2, 2, QStringLiteral("202611"), 255, QString(), 600000, 150000);
  deal(6, QStringLiteral("店舗端末の更新"), 3, 3, QStringLiteral("202611"), 5, QStringLiteral("20261215"), 1500000, 380000);
  // The monthly targets and actuals (thousand yen) of 営業 太郎 for this and the last fiscal
  // year (April to March), and the actuals entered at this month's checkpoints.
  const int actuals[] = {3650, 4120, 3480, 4560, 3920, 4080, 4730, 4390, 2870, 0, 0, 0};
  for (int i = 0; i < 12; ++i) {
    const QDate month = QDate(2026, 4, 1).addMonths(i);
    const bool done = i <= 8;
    db.execute("INSERT INTO T_PROGRESS (TNNO, YM, M_URIAGE, M_ARARI, J_URIAGE, J_ARARI) VALUES (2, ?, ?, ?, ?, ?)",
               {month.toString(QStringLiteral("yyyyMM")), i == 8 ? 5000 : 4200, i == 8 ? 1200 : 1000,
                done ? QVariant(actuals[i]) : nullInt, done ? QVariant(actuals[i] / 4) : nullInt});
    db.execute("INSERT INTO T_PROGRESS (TNNO, YM, M_URIAGE, M_ARARI, J_URIAGE, J_ARARI) VALUES (2, ?, 4000, 950, ?, ?)",
               {month.addYears(-1).toString(QStringLiteral("yyyyMM")), 3500 + (i * 137) % 900, (3500 + (i * 137) % 900) / 4});
  }
  db.execute("INSERT INTO T_PROGRESS_J (TNNO, YMD, JISSEKI_U, JISSEKI_A) VALUES (2, '20261204', 1250, 290)");
  db.execute("INSERT INTO T_PROGRESS_J (TNNO, YMD, JISSEKI_U, JISSEKI_A) VALUES (2, '20261211', 1620, 410)");
  // Two note templates, given to the done rows of 商談 and 会議.
  db.execute("INSERT INTO M_FT (FTNO, FTNAME, FORMAT, DEL_FLG) VALUES (1, ?, ?, 0)",
             {QStringLiteral("商談記録"), QStringLiteral("【目的】\r\n【内容】\r\n【次回の予定】")});
  db.execute("INSERT INTO M_FT (FTNO, FTNAME, FORMAT, DEL_FLG) VALUES (2, ?, ?, 0)",
             {QStringLiteral("会議メモ"), QStringLiteral("【議題】\r\n【決定事項】\r\n【宿題】")});
  db.execute("INSERT INTO T_FTDV (CTNO, DVNO, FTNO) VALUES (1, 2, 1)");
  db.execute("INSERT INTO T_FTDV (CTNO, DVNO, FTNO) VALUES (2, 11, 2)");
}

QAbstractButton* button(RunContext& ctx, const QString& menu, const QString& name) {
  QWidget* m = PNX_FindForm(ctx, menu);
  return m ? m->findChild<QAbstractButton*>(name) : nullptr;
}

// A screen of a menu: its button pressed, the frame grabbed once the screen is there.
void screenShot(RunContext& ctx, frmMain* frame, const QString& menu, const QString& cmd, const QString& form) {
  if (!PNX_FormRegistered(form)) return;
  QAbstractButton* b = button(ctx, menu, cmd);
  if (!b || !b->isEnabled()) {
    note(QStringLiteral("%1.%2 is not there or disabled").arg(menu, cmd));
    ++g_failures;
    return;
  }
  b->click();
  if (!settle([&] {
        QWidget* w = PNX_FindForm(ctx, form);
        return w && w->isVisible();
      })) {
    note(QStringLiteral("%1 did not open").arg(form));
    ++g_failures;
    return;
  }
  save(frame, form, PNX_FindForm(ctx, form));
}

void switchMenu(RunContext& ctx, const QString& fromMenu, const QString& cmd, const QString& toMenu) {
  if (QAbstractButton* b = button(ctx, fromMenu, cmd)) b->click();
  settle([&] {
    QWidget* m = PNX_FindForm(ctx, toMenu);
    return m && m->isVisible();
  });
}

// A modal dialog: the next one run is grabbed and closed.
void grabNextDialog(TestProgram& p, const QString& name) {
  p.dialogs.expectDialog([name](QDialog& d) {
    settle([&] { return d.isVisible(); });
    save(&d, name);
    d.reject();
  });
}

// A dialog a screen's button opens: grabbed and closed.
void buttonDialog(TestProgram& p, QWidget* screen, const char* buttonName, const QString& dialog) {
  QAbstractButton* b = screen ? screen->findChild<QAbstractButton*>(QLatin1String(buttonName)) : nullptr;
  if (!b || !b->isEnabled()) {
    note(QStringLiteral("%1 is not there or disabled").arg(QLatin1String(buttonName)));
    ++g_failures;
    return;
  }
  grabNextDialog(p, dialog);
  b->click();
  settle([&] { return p.dialogs.pending() == 0; });
}

// A dialog a grid's double-click opens: grabbed and closed.
void gridDialog(TestProgram& p, QWidget* screen, int col, int row, const QString& dialog) {
  auto* grid = screen ? screen->findChild<SpreadGrid*>(QStringLiteral("spdList")) : nullptr;
  if (!grid || row < 1 || row > grid->maxRows()) {
    note(QStringLiteral("no row %1 to open %2 from").arg(row).arg(dialog));
    ++g_failures;
    return;
  }
  grabNextDialog(p, dialog);
  emit grid->dblClick(col, row);
  settle([&] { return p.dialogs.pending() == 0; });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
  QTranslator qtTranslations;
  if (qtTranslations.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTranslations);
  if (argc != 2) {
    note(QStringLiteral("usage: pnx_manualshots <picture folder>"));
    return 1;
  }
  g_out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(g_out);

  PNX_RegisterCoreForms();
  registerAllScreens();

  // The screens the program has, by the names the manuals' sections carry: every form of the
  // registry, the menus and dialogs of the shell, and the dialogs that screens open by their
  // class or through a seam, each with what opens it.
  {
    QStringList have = PNX_RegisteredForms();
    have << QStringLiteral("frmLogin") << QStringLiteral("frmMainMenu") << QStringLiteral("frmAbout")
         << QStringLiteral("frmSupport") << QStringLiteral("frmDefult");
    const QList<std::pair<const char*, const char*>> openedBy = {
        {"frmAKProgress", "frmAZProgress"}, {"frmTarget", "frmAZProgress"}, {"frmAZListProgress", "frmAZList"},
        {"frmBSEdit", "frmBSList"},         {"frmBMEdit", "frmBMList"},     {"frmTNEdit", "frmTNList"},
        {"frmCTEdit", "frmCTList"},         {"frmDVEdit", "frmDVList"},     {"frmHLEdit", "frmHLList"},
        {"frmFTEdit", "frmFTList"},         {"frmFTDVEdit", "frmFTList"}};
    for (const auto& [dialog, screen] : openedBy)
      if (PNX_FormRegistered(QLatin1String(screen))) have << QLatin1String(dialog);
    // The pickers and the customer editor come behind the entry editor's seam, not by name.
    if (PNX_EntryPickers())
      have << QStringLiteral("frmCSView") << QStringLiteral("frmAKView") << QStringLiteral("frmCSEdit");
    if (PNX_EntryPickers() && PNX_EntryPickers()->offers(EntryPickers::EditDeal)) have << QStringLiteral("frmAKEdit");
    if (PNX_EstimateSheetOpener()) have << QStringLiteral("frmReport_ES");
    have.removeDuplicates();
    QFile f(QDir(g_out).filePath(QStringLiteral("forms.txt")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    f.write(have.join(QLatin1Char('\n')).toUtf8() + '\n');
  }

  TestProgram p;
  p.presenter.allowAny();
  seed(p.connect());
  RunContext& ctx = *p.ctx;
  {
    // The estimate sheet's line count and tax rate as the shipped settings file has them.
    QFile ini(ctx.iniFilePath);
    if (!ini.exists() && ini.open(QIODevice::WriteOnly)) ini.write("[REPORT_ES]\r\nROW=20\r\nTAX=0.10\r\n");
    ctx.ini.reportESTax = QStringLiteral("0.10");
  }
  QDir().mkpath(p.path(QStringLiteral("img")));
  QFile::copy(QDir(qEnvironmentVariable("PNX_PROGRAM_DIR")).filePath(QStringLiteral("img/DefultBack.bmp")),
              p.path(QStringLiteral("img/Defult.bmp")));

  {
    frmLogin login(ctx);
    login.show();
    settle([&] { return login.isVisible(); });
    save(&login, QStringLiteral("frmLogin"));
    login.hide();
  }

  // A staff member with entries, who is also an administrator and may look at every department.
  p.connect().execute("UPDATE M_TN SET ADMIN_FLG = 1 WHERE TNNO = 2");
  ctx.referMode = 1;
  p.loginAs(2);
  PNX_LoadColors(ctx);
  frmMain* frame = PNX_OpenMainFrame(ctx);
  frame->resize(1040, 760);
  settle([&] {
    QWidget* w = PNX_FindForm(ctx, QStringLiteral("frmReport_M"));
    return w && w->isVisible();
  });
  settle([] { return true; });
  save(frame, QStringLiteral("frmReport_M"), PNX_FindForm(ctx, QStringLiteral("frmReport_M")));

  const QString normal = QStringLiteral("frmMainMenu");
  screenShot(ctx, frame, normal, QStringLiteral("cmdWeek"), QStringLiteral("frmReport_W"));
  screenShot(ctx, frame, normal, QStringLiteral("cmdDay"), QStringLiteral("frmReport_D"));
  screenShot(ctx, frame, normal, QStringLiteral("cmdCustomer"), QStringLiteral("frmCSList"));
  if (PNX_FormRegistered(QStringLiteral("frmCSVOut")))
    buttonDialog(p, PNX_FindForm(ctx, QStringLiteral("frmCSList")), "cmdCSV", QStringLiteral("frmCSVOut"));
  screenShot(ctx, frame, normal, QStringLiteral("cmdAnken"), QStringLiteral("frmAKList"));

  // The dialogs the calendars open.
  if (PNX_FormRegistered(QStringLiteral("frmSchedule"))) {
    grabNextDialog(p, QStringLiteral("frmSchedule"));
    EntryEditorCall call;
    call.bumonNo = 1;
    call.tantoNo = 2;
    call.drymd = QStringLiteral("20261214");
    call.seqNo = 1;
    call.startDate = QDate(2026, 12, 14);
    PNX_OpenEntryEditor(ctx, frame, call);
  }
  if (PNX_FormRegistered(QStringLiteral("frmReport_List"))) {
    grabNextDialog(p, QStringLiteral("frmReport_List"));
    PNX_OpenDayReportList(ctx, frame, 2, 20261214);
  }
  if (PNX_FormRegistered(QStringLiteral("frmSLHistory"))) {
    grabNextDialog(p, QStringLiteral("frmSLHistory"));
    PNX_OpenActivityHistory(ctx, frame, 1, 2, 0, 0);
  }
  // The customer editor and the two pickers, as the entry editor's buttons open them.
  if (EntryPickers* pickers = PNX_EntryPickers()) {
    EntryPickRequest req;
    req.bumonNo = 1;
    req.drymd = QStringLiteral("20261214");
    req.startDate = QDate(2026, 12, 14);
    if (pickers->offers(EntryPickers::EditCustomer)) {
      grabNextDialog(p, QStringLiteral("frmCSEdit"));
      req.customerNo = 1;
      pickers->editCustomer(ctx, frame, req);
    }
    // The department's customers; the deals of one staff member.
    req.customerNo = 0;
    if (pickers->offers(EntryPickers::PickCustomer)) {
      grabNextDialog(p, QStringLiteral("frmCSView"));
      pickers->pickCustomer(ctx, frame, req);
    }
    if (pickers->offers(EntryPickers::PickDeal)) {
      grabNextDialog(p, QStringLiteral("frmAKView"));
      req.tantoNo = 2;
      pickers->pickDeal(ctx, frame, req);
    }
  }
  if (PNX_EntryPickers() && PNX_EntryPickers()->offers(EntryPickers::EditDeal)) {
    // The editor's picture, then the estimate sheet of its applied row.
    p.dialogs.expectDialog([&](QDialog& d) {
      settle([&] { return d.isVisible(); });
      save(&d, QStringLiteral("frmAKEdit"));
      auto& editor = static_cast<frmAKEdit&>(d);
      if (PNX_EstimateSheetOpener()) {
        grabNextDialog(p, QStringLiteral("frmReport_ES"));
        editor.spdList->setActiveCell(2, 2);
        editor.mnuAKEditES->trigger();
        settle([&] { return p.dialogs.pending() == 0; });
      }
      d.reject();
    });
    EntryPickRequest req;
    req.bumonNo = 1;
    req.tantoNo = 2;
    req.customerNo = 1;
    req.ankenNo = 1;
    PNX_EntryPickers()->editDeal(ctx, frame, req);
  }
  if (PNX_FormRegistered(QStringLiteral("frmPRReport"))) {
    grabNextDialog(p, QStringLiteral("frmPRReport"));
    PNX_OpenReportOutput(ctx, frame, 1, QDate(2026, 12, 14), 1, 2);
  }
  // The colour settings and the version, from the menu's pop-up.
  auto popupEntry = [&](const QString& action, const QString& name) {
    QWidget* menu = PNX_FindForm(ctx, normal);
    QAction* a = menu ? menu->findChild<QAction*>(action) : nullptr;
    if (!a || !a->isEnabled()) return;
    grabNextDialog(p, name);
    a->trigger();
    settle([&] { return p.dialogs.pending() == 0; });
  };
  popupEntry(QStringLiteral("mnuPUOptionSetting"), QStringLiteral("frmColor"));
  popupEntry(QStringLiteral("mnuPUOptionVersion"), QStringLiteral("frmAbout"));

  // The menu alone, and the standby screen below it when no screen is open.
  switchMenu(ctx, normal, QStringLiteral("cmdClose"), normal);
  settle([&] {
    QWidget* w = PNX_FindForm(ctx, QStringLiteral("frmDefult"));
    return w && w->isVisible();
  });
  save(frame, normal, PNX_FindForm(ctx, normal));
  save(frame, QStringLiteral("frmDefult"));

  // The analysis menu and its screens.
  switchMenu(ctx, normal, QStringLiteral("cmdMenu_Analyze"), QStringLiteral("frmAnalyzeMenu"));
  save(frame, QStringLiteral("frmAnalyzeMenu"), PNX_FindForm(ctx, QStringLiteral("frmAnalyzeMenu")));
  const QString analyze = QStringLiteral("frmAnalyzeMenu");
  screenShot(ctx, frame, analyze, QStringLiteral("cmdPlan"), QStringLiteral("frmAZPlan"));
  screenShot(ctx, frame, analyze, QStringLiteral("cmdProgress"), QStringLiteral("frmAZProgress"));
  // The targets of the staff member shown, and the deals behind the month's 見込 amount.
  if (QWidget* progress = PNX_FindForm(ctx, QStringLiteral("frmAZProgress"))) {
    buttonDialog(p, progress, "cmdTarget", QStringLiteral("frmTarget"));
    auto* grid = progress->findChild<SpreadGrid*>(QStringLiteral("spdList"));
    int monthEnd = 0;
    for (int r = 1; grid && r <= grid->maxRows(); ++r)
      if (grid->text(0, r) == QStringLiteral("12/31")) monthEnd = r;
    gridDialog(p, progress, 4, monthEnd, QStringLiteral("frmAKProgress"));
  }
  screenShot(ctx, frame, analyze, QStringLiteral("cmdGraph"), QStringLiteral("frmAZCircle"));
  // The statistics screen's two dialogs: the totalling patterns and the saved conditions.
  for (const auto& [cmd, dialog] : {std::pair<const char*, const char*>{"cmdDVEdit", "frmCircleEdit"},
                                    {"cmdSearchCd", "frmAZCSearchEdit"}}) {
    QWidget* statistics = PNX_FindForm(ctx, QStringLiteral("frmAZCircle"));
    QAbstractButton* b = statistics ? statistics->findChild<QAbstractButton*>(QLatin1String(cmd)) : nullptr;
    if (!b || !PNX_FormRegistered(QLatin1String(dialog))) continue;
    grabNextDialog(p, QLatin1String(dialog));
    b->click();
    settle([&] { return p.dialogs.pending() == 0; });
  }
  screenShot(ctx, frame, analyze, QStringLiteral("cmdList"), QStringLiteral("frmAZList"));
  // The list's detail, from a double-click on its first line.
  if (QWidget* list = PNX_FindForm(ctx, QStringLiteral("frmAZList"))) {
    auto* search = list->findChild<QAbstractButton*>(QStringLiteral("cmdSearch"));
    auto* grid = list->findChild<SpreadGrid*>(QStringLiteral("spdList"));
    if (search && grid) {
      search->click();
      settle([&] { return grid->maxRows() > 0; });
      grabNextDialog(p, QStringLiteral("frmAZListProgress"));
      emit grid->dblClick(1, 1);
      settle([&] { return p.dialogs.pending() == 0; });
    }
  }

  // The management menu and its screens.
  switchMenu(ctx, analyze, QStringLiteral("cmdClose"), analyze);
  switchMenu(ctx, analyze, QStringLiteral("cmdMenu_Manage"), QStringLiteral("frmManageMenu"));
  save(frame, QStringLiteral("frmManageMenu"), PNX_FindForm(ctx, QStringLiteral("frmManageMenu")));
  const QString manage = QStringLiteral("frmManageMenu");
  screenShot(ctx, frame, manage, QStringLiteral("cmdOffice"), QStringLiteral("frmBSList"));
  screenShot(ctx, frame, manage, QStringLiteral("cmdBumon"), QStringLiteral("frmBMList"));
  screenShot(ctx, frame, manage, QStringLiteral("cmdTanto"), QStringLiteral("frmTNList"));
  // The editors are alike: the staff editor, on 佐藤 次郎, stands for them.
  gridDialog(p, PNX_FindForm(ctx, QStringLiteral("frmTNList")), 1, 4, QStringLiteral("frmTNEdit"));
  screenShot(ctx, frame, manage, QStringLiteral("cmdBunruiCategory"), QStringLiteral("frmCTList"));
  screenShot(ctx, frame, manage, QStringLiteral("cmdBunrui"), QStringLiteral("frmDVList"));
  screenShot(ctx, frame, manage, QStringLiteral("cmdHoliday"), QStringLiteral("frmHLList"));
  screenShot(ctx, frame, manage, QStringLiteral("cmdCSV"), QStringLiteral("frmCSV"));
  // The templates, from the menu's pop-up, with their editor and their assignment.
  if (PNX_FormRegistered(QStringLiteral("frmFTList"))) {
    QWidget* menu = PNX_FindForm(ctx, manage);
    if (QAction* a = menu ? menu->findChild<QAction*>(QStringLiteral("mnuPUOptionSetting_Format")) : nullptr) a->trigger();
    if (settle([&] {
          QWidget* w = PNX_FindForm(ctx, QStringLiteral("frmFTList"));
          return w && w->isVisible();
        })) {
      QWidget* templates = PNX_FindForm(ctx, QStringLiteral("frmFTList"));
      save(frame, QStringLiteral("frmFTList"), templates);
      gridDialog(p, templates, 1, 1, QStringLiteral("frmFTEdit"));
      buttonDialog(p, templates, "cmdFTDVEdit", QStringLiteral("frmFTDVEdit"));
    } else {
      ++g_failures;
    }
  }
  // The maintenance dialog, then its 排他解除 run: the lock list below the menu, with a lock of
  // the calendars beside the menu's own.
  p.connect().execute("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO) VALUES (3, 2, 1)");
  p.dialogs.expectDialog([](QDialog& d) {
    settle([&] { return d.isVisible(); });
    save(&d, QStringLiteral("frmSupport"));
    auto* locks = d.findChild<QRadioButton*>(QStringLiteral("optProcess0"));
    auto* run = d.findChild<QAbstractButton*>(QStringLiteral("cmdExeute"));
    if (locks && run) {
      locks->setChecked(true);
      run->click();
    }
  });
  if (QAbstractButton* b = button(ctx, manage, QStringLiteral("cmdMaintenance"))) b->click();
  settle([&] { return p.dialogs.pending() == 0; });
  if (settle([&] {
        QWidget* w = PNX_FindForm(ctx, QStringLiteral("frmHTList"));
        return w && w->isVisible();
      }))
    save(frame, QStringLiteral("frmHTList"), PNX_FindForm(ctx, QStringLiteral("frmHTList")));
  else
    ++g_failures;

  frame->close();
  settle([] { return true; });
  if (g_failures) note(QStringLiteral("%1 pictures failed").arg(g_failures));
  // A missing picture fails the manuals test, which names it; the build goes on.
  return 0;
}
