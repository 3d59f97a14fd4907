// The master lists of the management menu and their prints.
#include "BenchRows.h"

#include <QComboBox>

#include "core/DeletedFlag.h"
#include "masters/DepartmentStore.h"
#include "masters/HolidayStore.h"
#include "masters/ManagePrint.h"
#include "masters/OfficeStore.h"
#include "masters/StaffStore.h"
#include "masters/frmBMList.h"
#include "masters/frmBSList.h"
#include "masters/frmHLList.h"
#include "masters/frmTNList.h"
#include "platform/grid/SpreadGrid.h"
#include "shell/ComboFill.h"
#include "shell/ScreenManagement.h"
#include "shell/frmMain.h"
#include "shell/frmManageMenu.h"

// Appends the management-menu rows to ops; each Op's before, screen, after and sql lambdas run
// later, and several capture b, ctx and db by reference, so the Bench and the objects behind db
// and ctx must outlive every Op pushed here.
void addMasterRows(Bench& b, std::vector<Op>& ops) {
  Db& db = b.db();
  RunContext& ctx = *b.ctx;

  // The master lists of the management menu, opened from its buttons, and the six master-list
  // prints up to their preview (the department and office lists' from their print button).
  {
    // Returns the open management menu, never null: when none is found it closes the open forms
    // with no menu kind, shows the management menu, paints and looks again, throwing if it is
    // still absent.
    auto manageMenu = [&b]() {
      auto* menu = qobject_cast<frmManageMenu*>(PNX_FindForm(*b.ctx, QStringLiteral("frmManageMenu")));
      if (!menu) {
        PNX_FormClose(*b.ctx, MenuKind::None, false, QString());
        b.frame->showMenu(MenuKind::Manage);
        paintNow();
        menu = qobject_cast<frmManageMenu*>(PNX_FindForm(*b.ctx, QStringLiteral("frmManageMenu")));
        if (!menu) throw std::runtime_error("no management menu");
      }
      return menu;
    };
    // Prepares a list's starting state outside the timed step. With alreadyOpen true and the form
    // already present it does nothing; otherwise it closes the management menu's forms and flushes
    // deferred deletions so closed forms are destroyed before the next lookup or click.
    auto openList = [&b, manageMenu](const char* formName, bool alreadyOpen) {
      frmManageMenu* menu = manageMenu();
      if (alreadyOpen && PNX_FindForm(*b.ctx, QLatin1String(formName))) return;
      PNX_FormClose(*b.ctx, MenuKind::Manage, true, QString());
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      if (alreadyOpen) {
        (QLatin1String(formName) == QLatin1String("frmBMList") ? menu->cmdBumon : menu->cmdOffice)->click();
        paintNow();
      }
    };
    // Row count of the named list's grid, or 0 when b.screen finds no such list, so a list that
    // failed to open reports zero rows rather than crashing.
    auto listRows = [&b](const char* formName) {
      auto* list = b.screen<MasterList>(formName);
      return list ? qint64(list->spdList->maxRows()) : 0;
    };
    // Live offices only, through PNX_LiveSql's filter on the BS alias; the department row's SQL
    // reads this before the department list in the same transaction.
    const QString offices =
        QStringLiteral("SELECT BS.BSNO, BS.BSNAME FROM M_BS BS WHERE %1 ORDER BY BS.BSNO").arg(PNX_LiveSql(u"BS"));
    Op departments(QStringLiteral("department list: open from the menu"), QStringLiteral("read"), 100);
    departments.before = [openList] { openList("frmBMList", false); };
    departments.screen = [&b, manageMenu, listRows] {
      manageMenu()->cmdBumon->click();
      paintNow();
      return listRows("frmBMList");
    };
    // Only the department list's row count is returned; the office read's count is discarded.
    departments.sql = [&db, offices] {
      return inOneTransaction(db, [&] {
        readAll(db, offices);
        QVariantList params;
        const QString sql = DepartmentStore::listSql({}, params);
        return readAll(db, sql, params);
      });
    };
    ops.push_back(departments);
    Op officeList(QStringLiteral("office list: open from the menu"), QStringLiteral("read"), 100);
    officeList.before = [openList] { openList("frmBSList", false); };
    officeList.screen = [&b, manageMenu, listRows] {
      manageMenu()->cmdOffice->click();
      paintNow();
      return listRows("frmBSList");
    };
    officeList.sql = [&db] {
      return inOneTransaction(db, [&] {
        QVariantList params;
        const QString sql = OfficeStore::listSql({}, params);
        return readAll(db, sql, params);
      });
    };
    ops.push_back(officeList);

    // The holiday list: every year at opening (the year box first), then 検索 of one year.
    Op holidays(QStringLiteral("holiday list: open from the menu (all years)"), QStringLiteral("read"), 100);
    holidays.before = [openList] { openList("frmHLList", false); };
    holidays.screen = [&b, manageMenu, listRows] {
      manageMenu()->cmdHoliday->click();
      paintNow();
      return listRows("frmHLList");
    };
    holidays.sql = [&db] {
      return inOneTransaction(db, [&] {
        // The year box's choices: distinct first four characters of HLYMD, in order.
        readAll(db, QStringLiteral("SELECT DISTINCT LEFT(HLYMD, 4) AS YR FROM M_HL ORDER BY YR"));
        QVariantList params;
        // Year 0 is passed for the all-years list read at opening.
        const QString sql = HolidayStore::listSql(0, params);
        return readAll(db, sql, params);
      });
    };
    ops.push_back(holidays);
    // This year must be among the year box's entries, or the next Op's before step throws.
    const int holidayYear = 2022;
    Op holidayYearSearch(QStringLiteral("holiday list: 検索 of one year"), QStringLiteral("read"), 100);
    // Reuses the holiday list left open by the previous Op, or opens it, and selects the year here
    // so the timed screen step measures only the search click.
    holidayYearSearch.before = [&b, manageMenu, holidayYear] {
      auto* list = b.screen<frmHLList>("frmHLList");
      if (!list) {
        manageMenu()->cmdHoliday->click();
        paintNow();
        list = b.screen<frmHLList>("frmHLList");
        if (!list) throw std::runtime_error("no holiday list");
      }
      const int i = list->cmbYear->findText(QString::number(holidayYear));
      if (i < 0) throw std::runtime_error("the year box has no such year");
      PNX_ComboSelect(list->cmbYear, i);  // empties the grid, as a choice of the user does
      paintNow();
    };
    // Relies on before having left the list open; the pointer is used unchecked.
    holidayYearSearch.screen = [&b] {
      auto* list = b.screen<frmHLList>("frmHLList");
      list->cmdSerach->click();
      paintNow();
      return qint64(list->spdList->maxRows());
    };
    holidayYearSearch.sql = [&db, holidayYear] {
      return inOneTransaction(db, [&] {
        QVariantList params;
        const QString sql = HolidayStore::listSql(holidayYear, params);
        return readAll(db, sql, params);
      });
    };
    ops.push_back(holidayYearSearch);

    // One row per master-list print; formName is null for prints started directly from the
    // management menu.
    struct PrintRow {
      const char* name;
      ManageList list;
      const char* formName;  // the list whose print button starts it; none yet for the others
    };
    const PrintRow prints[] = {
        {"print: staff list to the preview", ManageList::Staff, nullptr},
        {"print: holiday list to the preview", ManageList::Holiday, nullptr},
        {"print: category list to the preview", ManageList::Category, nullptr},
        {"print: purpose list to the preview", ManageList::Purpose, nullptr},
        {"print: department list to the preview", ManageList::Department, "frmBMList"},
        {"print: office list to the preview", ManageList::Office, "frmBSList"},
    };
    // formName and list are copied out of pr so the lambdas capture values rather than a reference
    // to the loop variable.
    for (const PrintRow& pr : prints) {
      Op print(QString::fromLatin1(pr.name), QStringLiteral("report"), 1000);
      const char* formName = pr.formName;
      const ManageList list = pr.list;
      // Lists with a print button are only reopened when missing; the other prints just need the
      // management menu present.
      print.before = [openList, manageMenu, formName] {
        if (formName)
          openList(formName, true);
        else
          manageMenu();
      };
      // Success is judged by the dialog count: a print that adds no shown dialog throws. The step
      // returns 0 because a print has no grid rows to count; the menu-level prints go through the
      // menu's XlsManage report.
      print.screen = [&b, &ctx, manageMenu, formName, list] {
        const qsizetype before = b.dialogs.shown.size();
        if (formName) {
          b.screen<MasterList>(formName)->cmdPrint->click();
        } else {
          XlsReport& xls = manageMenu()->XlsManage;
          if (list == ManageList::Staff) PNX_TNPrint(ctx, xls, 0, 0, 0);
          if (list == ManageList::Holiday) PNX_HLPrint(ctx, xls, QStringLiteral("0"));
          if (list == ManageList::Category) PNX_CTPrint(ctx, xls, false);
          if (list == ManageList::Purpose) PNX_DVPrint(ctx, xls, 0, false);
        }
        if (b.dialogs.shown.size() == before) throw std::runtime_error("the print showed no preview");
        return qint64(0);
      };
      // The SQL side reads the query PNX_ManagePrintQuery builds for this list with an empty
      // filter, the same for button and menu prints.
      print.sql = [&db, &ctx, list] {
        return inOneTransaction(db, [&] {
          const ManagePrintQuery q = PNX_ManagePrintQuery(ctx, list, {});
          return readAll(db, q.sql, q.params);
        });
      };
      ops.push_back(print);
    }
    // The staff list: opened from the menu on the login user's department, and searched with
    // the blank department (every staff member of the office).
    {
      // Yields null when the staff list is not open; search.before checks this and opens it from
      // the menu.
      auto staffList = [&b] { return b.screen<frmTNList>("frmTNList"); };
      Op open(QStringLiteral("staff list: open from the menu"), QStringLiteral("read"), 100);
      open.before = [openList] { openList("frmTNList", false); };
      open.screen = [&b, manageMenu, listRows] {
        manageMenu()->cmdTanto->click();
        paintNow();
        return listRows("frmTNList");
      };
      // Reads the login office's departments, then the staff of the login department within the
      // login office.
      open.sql = [&db, &ctx] {
        return inOneTransaction(db, [&] {
          readAll(db, kDepartments, {ctx.login.bsno});
          QVariantList params;
          StaffFilter f;
          f.bmno = ctx.login.bmno;
          const QString sql = StaffStore::listSql(ctx.login.bsno, f, params);
          return readAll(db, sql, params);
        });
      };
      ops.push_back(open);
      Op search(QStringLiteral("staff list: search, blank department"), QStringLiteral("read"), 100);
      search.before = [manageMenu, staffList] {
        if (!staffList()) {
          manageMenu()->cmdTanto->click();
          paintNow();
        }
        // Index 0 is chosen outside the timed step, so screen times only the search.
        PNX_ComboSelect(staffList()->cmbBumon, 0);
      };
      search.screen = [staffList] {
        staffList()->cmdSerach->click();
        paintNow();
        return qint64(staffList()->spdList->maxRows());
      };
      search.sql = [&db, &ctx] {
        return inOneTransaction(db, [&] {
          QVariantList params;
          // An empty StaffFilter leaves the department unset, matching the blank combo choice.
          const QString sql = StaffStore::listSql(ctx.login.bsno, {}, params);
          return readAll(db, sql, params);
        });
      };
      ops.push_back(search);
    }
    // A row with only a name and a screen step and no SQL: it closes the open forms and shows the
    // normal menu, leaving the frame there for whatever runs after these rows; it always reports 0
    // rows.
    ops.push_back(Op{QStringLiteral("(normal menu again)")});
    ops.back().screen = [&b] {
      PNX_FormClose(*b.ctx, MenuKind::None, false, QString());
      b.frame->showMenu(MenuKind::Normal);
      paintNow();
      return qint64(0);
    };
  }
}
