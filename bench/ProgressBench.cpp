// The progress screen's rows: opened from the analysis menu, searched, moved a month and
// narrowed to one staff member.
#include "BenchRows.h"

#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

#include "progress/ProgressCalc.h"
#include "progress/frmAZProgress.h"
#include "shell/ComboFill.h"
#include "shell/ScreenManagement.h"

// Registers four timed reads of the progress screen in a fixed order. Each Op pairs a screen
// action (`before`, then `screen`) with an `sql` lambda that issues the same statements straight
// on the database. The open row runs first and leaves the screen up. The later rows find it again
// through `ensureProgress`, or open it themselves if it is gone.
void addProgressRows(Bench& b, std::vector<Op>& ops) {
  Db& db = b.db();

  // The progress screen of the analysis menu on the shown month (the last seeded year): a
  // 20-staff department opened from the menu, the blank department (every office), a month
  // back and forward, one staff member.
  {
    // Returns a factory: for each selection it gives a lambda that runs everything in one
    // transaction and returns the number of rows read. The department and staff lists are read
    // only when `withLists` is set, which only the open row asks for. After that come the three
    // ProgressCalc statements. For example, `progressSql(0, 0, false)` counts only the rows of
    // those three statements for the blank department.
    auto progressSql = [&db](int bmno, int tnno, bool withLists) {
      return [&db, bmno, tnno, withLists] {
        return inOneTransaction(db, [&] {
          qint64 rows = 0;
          if (withLists) {
            rows += readAll(db, kDepartments, {1});
            rows += readAll(db, kStaffOf, {kDept});
          }
          const ProgressSelection sel{bmno, tnno, kToday};
          ProgressCalc calc(db, 4);
          // Every read of the screen: the charts' two as well, which the figures cannot do without.
          for (const ProgressCalc::Statement& st :
               {calc.chartMonthsStatement(sel), calc.actualsStatement(sel), calc.dealsOfChartMonthsStatement(sel)}) {
            QSqlQuery q = db.execExact(st.sql, st.params);
            const int columns = q.record().count();
            while (q.next()) {
              // Every column of every row is fetched, so the cost of transferring the values is
              // paid and not only that of stepping the cursor.
              for (int i = 0; i < columns; ++i) Q_UNUSED(q.value(i));
              ++rows;
            }
          }
          return rows;
        });
      };
    };
    // Shows the analysis menu, clicking its menu button if it is hidden, and closes whatever
    // screen the menu has open. It then logs in with the department and staff the search should
    // start from. It returns the menu's progress button and throws when the menu or the button
    // cannot be found.
    auto openProgress = [&b](int searchBmno, int searchTnno) {
      QWidget* menu = PNX_FindForm(*b.ctx, QStringLiteral("frmAnalyzeMenu"));
      if (!menu || !menu->isVisible()) {
        b.menuButton("cmdMenu_Analyze")->click();
        paintNow();
        menu = PNX_FindForm(*b.ctx, QStringLiteral("frmAnalyzeMenu"));
      }
      // The analysis menu stays; its screen goes.
      PNX_FormClose(*b.ctx, MenuKind::Analyze, true, QString());
      // Deleting the closed screen here keeps its destruction out of the click that follows.
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      paintNow();
      b.loginAs(*b.ctx, kAdmin, searchBmno, searchTnno);
      auto* button = menu ? menu->findChild<QPushButton*>(QStringLiteral("cmdProgress")) : nullptr;
      if (!button) throw std::runtime_error("the analysis menu has no progress button");
      return button;
    };
    // Opens the screen on `kDept` only when none is found, so any later row also works alone. The
    // result can still be null if opening failed.
    auto ensureProgress = [&b, openProgress] {
      if (!b.screen<frmAZProgress>("frmAZProgress")) {
        openProgress(kDept, 0)->click();
        paintNow();
      }
      return b.screen<frmAZProgress>("frmAZProgress");
    };
    auto progressRows = [&b] {
      frmAZProgress* v = b.screen<frmAZProgress>("frmAZProgress");
      // A screen whose result is hidden counts as 0 rows, not as the rows of an earlier search.
      return v && v->resultVisible() ? qint64(v->snapshot().rows.size()) : 0;
    };
    // The pointer is shared so that the button found in the untimed `before` reaches the timed
    // `screen`, a separate lambda.
    auto button = std::make_shared<QPushButton*>(nullptr);
    Op open(QStringLiteral("progress: open (20-staff department)"), QStringLiteral("read"), 60);
    open.paintInRatio = true;
    open.before = [openProgress, button] { *button = openProgress(kDept, 0); };
    open.screen = [button, progressRows] {
      (*button)->click();
      paintNow();
      return progressRows();
    };
    open.sql = progressSql(kDept, 0, true);
    ops.push_back(open);

    Op all(QStringLiteral("progress: 検索 blank department (100 staff)"), QStringLiteral("read"), 60);
    all.paintInRatio = true;
    // Item 0 of the department combo is chosen, which the sql side matches with bmno 0.
    all.before = [ensureProgress] { PNX_ComboSelect(ensureProgress()->cmbBumon, 0); };
    all.screen = [&b, progressRows] {
      b.screen<frmAZProgress>("frmAZProgress")->cmdSearch->click();
      paintNow();
      return progressRows();
    };
    all.sql = progressSql(0, 0, false);
    ops.push_back(all);

    Op move(QStringLiteral("progress: month back/forward"), QStringLiteral("read"), 60);
    move.paintInRatio = true;
    // Odd runs click back and even runs click next, so the month swings between two values instead
    // of drifting: runs 1, 2, 3 go back, forward, back.
    auto moved = std::make_shared<int>(0);
    // The department is set again because the blank-department row may have left it empty.
    move.before = [ensureProgress] { PNX_ComboBoxSelect(ensureProgress()->cmbBumon, kDept); };
    move.screen = [&b, moved, progressRows] {
      frmAZProgress* v = b.screen<frmAZProgress>("frmAZProgress");
      (++*moved % 2 ? v->cmdBack : v->cmdNext)->click();
      paintNow();
      return progressRows();
    };
    move.sql = progressSql(kDept, 0, false);
    ops.push_back(move);

    Op staff(QStringLiteral("progress: staff member chosen and searched"), QStringLiteral("read"), 60);
    staff.paintInRatio = true;
    staff.before = [ensureProgress] {
      frmAZProgress* v = ensureProgress();
      PNX_ComboBoxSelect(v->cmbBumon, kDept);
      // The date is reset because the month row may have left the screen one month back.
      v->dtpYMD->setDate(kToday);
    };
    staff.screen = [&b, progressRows] {
      frmAZProgress* v = b.screen<frmAZProgress>("frmAZProgress");
      PNX_ComboBoxSelect(v->cmbTanto, kStaff);
      v->cmdSearch->click();
      paintNow();
      return progressRows();
    };
    staff.sql = progressSql(kDept, kStaff, false);
    ops.push_back(staff);
  }
}
