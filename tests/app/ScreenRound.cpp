/*
 * Drives the application's daily screens the way a user would, as a round that tests can repeat
 * and measure. The constructor seeds the database. logIn runs the start-up once, guarded by
 * m_started, and logs the administrator in. runStep then opens screens through the main menu's
 * buttons. It hands each expected dialog a scripted handler on m_p.dialogs, and shown compares and
 * clears the record of dialogs that appeared. The calls go in order: logIn, then run or runStep as
 * often as wanted, then closeScreens or logOff. The destructor calls end, which tidies whatever is
 * still open.
 */
#include "ScreenRound.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QTest>
#include <unistd.h>

#include "TestProgram.h"
#include "app/AllScreens.h"
#include "calendar/DayList.h"
#include "platform/db/Db.h"
#include "platform/grid/SpreadGrid.h"
#include "shell/ScreenManagement.h"
#include "shell/Startup.h"

namespace {

// Staff 2-4 beside the administrator (1) in department 1, customers and deals of the
// administrator, and three entries a working day around the clock's week for all four.
void seed(Db& db) {
  // Only staff numbers 2 to 4 are inserted here, all in department 1 and with no password.
  for (int tnno : {2, 3, 4})
    db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) VALUES (?, ?, 1, ?, NULL, 0, 0)",
               {tnno, QStringLiteral("営業 %1郎").arg(tnno), QStringLiteral("U%1").arg(tnno)});
  // Customers and deals share the numbers 1 to 20, and deal n points at customer n.
  for (int no = 1; no <= 20; ++no) {
    db.execute("INSERT INTO M_CS (CSNO, CSNAME, CSNAMER, TNNO, RANK, DEL_FLG) VALUES (?, ?, ?, 1, 1, 0)",
               {no, QStringLiteral("株式会社テスト商事%1").arg(no), QStringLiteral("テスト%1").arg(no)});
    db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, JCYM, URYM, KAKUDO, DEL_FLG) "
               "VALUES (?, ?, 1, ?, '202612', '202701', 4, 0)",
               {no, QStringLiteral("基幹システム更新 第%1期").arg(no), no});
  }
  // The many diary rows go under one transaction, which is committed after the last day.
  Transaction tx(db);
  // Covers the days from 2026-11-30 to 2027-01-10, skipping Saturdays and Sundays (dayOfWeek 6 and
  // 7).
  for (QDate day(2026, 11, 30); day <= QDate(2027, 1, 10); day = day.addDays(1)) {
    if (day.dayOfWeek() > 5) continue;
    const QString ymd = day.toString(QStringLiteral("yyyyMMdd"));
    for (int tnno = 1; tnno <= 4; ++tnno) {
      // The first entry uses the day of the month as both the customer number and the deal number,
      // so 15 December gives customer 15 and deal 15.
      db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DVCTNO, DVNO, CSNO, AKNO) "
                 "VALUES (?, ?, 1, '0900', '1030', 1, 2, ?, ?)",
                 {tnno, ymd, day.day(), day.day()});
      db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DVCTNO, DVNO) "
                 "VALUES (?, ?, 2, '1300', '1500', 2, 11)",
                 {tnno, ymd});
      // day % 20 + 1 keeps the customer between 1 and 20: day 20 gives 1, and day 31 gives 12.
      db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DVCTNO, DVNO, CSNO) "
                 "VALUES (?, ?, 3, '1600', '1700', 1, 1, ?)",
                 {tnno, ymd, day.day() % 20 + 1});
    }
  }
  tx.commit();
}

// Processes events for up to 30 seconds until done returns true, and reports whether it did.
bool settle(const std::function<bool()>& done) {
  return QTest::qWaitFor(done, 30000);
}

// Returns false for a null container or a missing or disabled button, which lets callers report
// the button as off.
bool click(QWidget* in, const char* name) {
  auto* b = in ? in->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
  if (!b || !b->isEnabled()) return false;
  b->click();
  return true;
}

// A window painted whole, as the user sees it before the next click: what a picture keeps (the
// icons' pixmaps among them) is made only when it is painted.
void look(QWidget* w) { w->window()->repaint(); }

// The click's result is ignored, so a dialog without cmdCancel simply stays open.
void cancel(QDialog& d) {
  look(&d);
  click(&d, "cmdCancel");
}

void closeDialog(QDialog& d) {
  look(&d);
  click(&d, "cmdClose");
}

// Returns the first visible top-level widget with that objectName, or nullptr.
QWidget* visibleTop(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String(name)) return w;
  return nullptr;
}

}  // namespace

// Screens are registered before anything opens them, and the seeding connection is closed again
// before the program starts.
ScreenRound::ScreenRound(TestProgram& p) : m_p(p), m_guard(p.dir()) {
  registerAllScreens();
  Db& db = m_p.connect();
  seed(db);
  db.close();
}

ScreenRound::~ScreenRound() {
  // A round that stopped half-way leaves its frame and dialogs to the close of the run.
  if (QWidget* frame = visibleTop("frmMain")) frame->close();
  end();
}

// Main runs only on the first call; after a logOff, a later call only answers the login dialog
// again.
QString ScreenRound::logIn() {
  if (!m_started) {
    QFile ini(m_p.ctx->iniFilePath);
    if (!ini.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write the settings file");
    // The settings file is overwritten whole, leaving only this log level.
    ini.write("[Error]\nLogLevel=4\n");
    ini.close();
    if (!Main(*m_p.ctx, m_guard)) return QStringLiteral("the start-up ended the run");
    m_started = true;
  }
  QWidget* login = nullptr;
  // login is assigned inside the predicate, so it holds the found dialog once settle succeeds.
  if (!settle([&] { return (login = visibleTop("frmLogin")) != nullptr; })) return QStringLiteral("no login dialog");
  QTest::keyClicks(login->findChild<QWidget*>(QStringLiteral("txtUserID")), QString::fromLatin1(TestProgram::kAdminId));
  QTest::keyClicks(login->findChild<QWidget*>(QStringLiteral("txtPassWord")),
                   QString::fromLatin1(TestProgram::kAdminPassword));
  click(login, "cmdOK");
  if (!settle([&] {
        // The monthly view becoming visible is what counts as a successful login.
        QWidget* m = PNX_FindForm(*m_p.ctx, QStringLiteral("frmReport_M"));
        return m && m->isVisible();
      }))
    return QStringLiteral("the monthly view did not open after the login");
  return {};
}

QWidget* ScreenRound::openScreen(const char* button, const char* form) {
  QWidget* menu = PNX_FindForm(*m_p.ctx, QStringLiteral("frmMainMenu"));
  if (!click(menu, button)) return nullptr;
  QWidget* screen = nullptr;
  // settle's result is ignored, so a form that was found but never became visible is still
  // returned.
  settle([&] {
    screen = PNX_FindForm(*m_p.ctx, QLatin1String(form));
    return screen && screen->isVisible();
  });
  if (screen) look(screen);
  return screen;
}

bool ScreenRound::shown(const QStringList& expected) {
  QStringList& shown = m_p.dialogs.dialogsShown;
  // pending() == 0 means every scripted handler was used. The count in m_dialogs grows even when
  // the list does not match.
  const bool asExpected = m_p.dialogs.pending() == 0 && shown == expected;
  m_dialogs += int(shown.size());
  // Emptied, not kept: a list that grew with every round would be what the rounds leave behind.
  shown.clear();
  return asExpected;
}

QString ScreenRound::editFirstRow(const char* button, const char* form, const QString& editor) {
  QWidget* screen = openScreen(button, form);
  if (!screen) return QLatin1String(form) + QStringLiteral(" did not open");
  auto* grid = screen->findChild<SpreadGrid*>(QStringLiteral("spdList"));
  if (!grid || grid->maxRows() < 1) return QLatin1String(form) + QStringLiteral(" shows no rows");
  m_p.dialogs.expectDialog(cancel);
  // Double-clicks row 1, column 1, which should bring up the editor that cancel then dismisses.
  emit grid->dblClick(1, 1);  // the number column: never edited in the grid
  if (!shown({editor})) return editor + QStringLiteral(" did not come");
  return {};
}

QString ScreenRound::runStep(Step step) {
  ScriptedDialogRunner& dialogs = m_p.dialogs;
  switch (step) {
    case Month:
      return openScreen("cmdMonth", "frmReport_M") ? QString() : QStringLiteral("月報 did not open");
    case Week: {
      QWidget* week = openScreen("cmdWeek", "frmReport_W");
      if (!week) return QStringLiteral("週報 did not open");
      if (!click(week, "cmdNext")) return QStringLiteral("次週 is off");
      look(week);
      if (!click(week, "cmdBack")) return QStringLiteral("前週 is off");
      look(week);
      return {};
    }
    case EntryEditor: {
      // The first entry of the week, left with ｷｬﾝｾﾙ.
      QWidget* week = openScreen("cmdWeek", "frmReport_W");
      if (!week) return QStringLiteral("週報 did not open");
      for (DayList* list : week->findChildren<DayList*>()) {
        if (!list->isVisible()) continue;
        for (int row = 0; row < list->count(); ++row) {
          if (!list->lines()[row].hasKeys()) continue;
          dialogs.expectDialog(cancel);
          // Aims at the vertical middle of the line. For example, with top 0, lineHeight 20 and
          // row 2, y = 0 + 1 + 40 + 10 = 51.
          const int y = list->contentsRect().top() + 1 + row * list->lineHeight() + list->lineHeight() / 2;
          QTest::mouseDClick(list, Qt::LeftButton, {}, QPoint(list->width() / 2, y));
          // Only the first line that has keys is tried; the step returns right after it.
          return shown({QStringLiteral("frmSchedule")}) ? QString()
                                                                     : QStringLiteral("the entry editor did not come");
        }
      }
      return QStringLiteral("週報 shows no entry");
    }
    case Preview: {
      // 印刷: the weekly report's preview, closed, then the report dialog with ｷｬﾝｾﾙ.
      QWidget* week = openScreen("cmdWeek", "frmReport_W");
      if (!week) return QStringLiteral("週報 did not open");
      // Handlers run in order. The report dialog clicks print, which brings the preview that the
      // second handler closes, and is then closed itself.
      dialogs.expectDialog([](QDialog& d) {
        look(&d);
        click(&d, "cmdPrint");
        closeDialog(d);
      });
      dialogs.expectDialog(closeDialog);
      if (!click(week, "cmdPrint")) return QStringLiteral("印刷 is off");
      return shown({QStringLiteral("frmPRReport"), QStringLiteral("ReportPreview")})
                 ? QString()
                 : QStringLiteral("the print preview did not come");
    }
    case Day:
      return openScreen("cmdDay", "frmReport_D") ? QString() : QStringLiteral("日報 did not open");
    case Customer:
      return editFirstRow("cmdCustomer", "frmCSList", QStringLiteral("frmCSEdit"));
    case Deal:
      return editFirstRow("cmdAnken", "frmAKList", QStringLiteral("frmAKEdit"));
  }
  // Reached only for a value outside the enum.
  return QStringLiteral("no such step");
}

QString ScreenRound::run() {
  // Stops at the first step that reports a fault and returns that fault.
  for (Step step : steps())
    if (QString fault = runStep(step); !fault.isEmpty()) return fault;
  return {};
}

QString ScreenRound::closeScreens() {
  QWidget* menu = PNX_FindForm(*m_p.ctx, QStringLiteral("frmMainMenu"));
  if (!click(menu, "cmdClose")) return QStringLiteral("閉じる is off");
  // Waits until the number of loaded forms falls to two.
  if (!settle([this] { return PNX_LoadedForms(*m_p.ctx).size() == 2; }))
    return QStringLiteral("閉じる left screens open");
  return {};
}

QString ScreenRound::logOff() {
  QWidget* menu = PNX_FindForm(*m_p.ctx, QStringLiteral("frmMainMenu"));
  if (!click(menu, "cmdEnd")) return QStringLiteral("ﾛｸﾞｵﾌ is off");
  // Done only when the login dialog shows and the main frame has gone.
  if (!settle([] { return visibleTop("frmLogin") && !visibleTop("frmMain"); }))
    return QStringLiteral("the login dialog did not come back");
  return {};
}

void ScreenRound::end() {
  // Closes any dialog a broken step left open, by its objectName.
  for (const char* dialog : {"ReportPreview", "frmPRReport", "frmSchedule", "frmCSEdit", "frmAKEdit"})
    if (QWidget* w = visibleTop(dialog)) w->close();
  if (QWidget* login = visibleTop("frmLogin")) click(login, "cmdCancel");
  // Deletes the objects queued with deleteLater now, so memory readings taken afterwards do not
  // include them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int ScreenRound::dialogsShown() const { return m_dialogs; }

// The second field of statm is the resident page count, scaled by the page size in KiB: 1000 pages
// at 4096 bytes give 4000. An unreadable file or missing field gives 0.
long ScreenRound::residentKiB() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = f.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}
