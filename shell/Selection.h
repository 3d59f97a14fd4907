#pragma once

#include <QWidgetList>

#include "core/Selection.h"

class QComboBox;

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
