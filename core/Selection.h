#pragma once

#include <QString>
#include <QWidgetList>

class QComboBox;
class QWidget;
class RunContext;

// How a screen's department and staff selection is carried over to the next screen.
enum class SearchSelectionRule {
  // The day view: only its department, and only when it differs from the remembered one
  // (the remembered staff member is then cleared).
  DepartmentWhenChanged,
  // The calendars, lists and analysis screens: department and staff member, each when an
  // entry other than the blank one is selected, else none (0).
  DepartmentAndStaff,
  // The deal list: as DepartmentAndStaff, and a staff member marked deleted counts as none.
  DeletedStaffAsNone,
  // The customer list: as DepartmentAndStaff, but with a customer-name preset
  // (OPTION^CSNAME) and neither department nor staff selected, nothing is remembered.
  KeepWhenNamePreset,
};

// Offered by every working screen whose department and staff member are remembered for the
// next screen. The screen's widget class inherits it next to QWidget and returns its lists
// (cmbBumon, cmbTanto; nullptr for a list it does not have).
class SearchSelectionSource {
 public:
  virtual ~SearchSelectionSource() = default;
  virtual QComboBox* selectionBumonCombo() const = 0;
  virtual QComboBox* selectionTantoCombo() const = 0;
  virtual SearchSelectionRule selectionRule() const { return SearchSelectionRule::DepartmentAndStaff; }
};

// Remembers (ctx.login.searchBmno / searchTnno) the department and staff member selected on
// the open screens; the ones that are not SearchSelectionSource are passed by. The first form
// looks at every widget of the application; a menu may pass its open screens instead.
bool PNX_SetSelectSearchNO(RunContext& ctx);
bool PNX_SetSelectSearchNO(RunContext& ctx, const QWidgetList& screens);

// The path of a special folder by the old index 0-29 (21 the user's documents; any other
// index the desktop); empty when this system has no such folder or it does not exist.
QString PNX_GetSpecialFolder(int index);

// Hands a document to the desktop to open; returns a number of at least 32 when that
// worked, else a reason in the old form (2: file not found, 31: nothing opens it).
int PNX_ShellOpen(const QString& path);
// Opens manual 1 (通常メニュー編), 2 (分析メニュー編) or 3 (管理メニュー編) from the manual folder.
void PNX_HelpFileOpen(RunContext& ctx, QWidget* frm, int kind);
