/*
 * Remembers the department and staff member chosen on the open screens in ctx.login.searchBmno and
 * searchTnno. The no-argument form collects every top-level widget and all its descendants, then
 * passes them to the list form. The list form reads each SearchSelectionSource by its rule, so a
 * later screen in the list overwrites an earlier one's values. The remembered values change only
 * when at least one screen counted.
 */
#include "shell/Selection.h"

#include <QApplication>
#include <QComboBox>
#include <QWidget>

#include "core/Lookups.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"

namespace {

// Index 0 is the blank entry, so the blank entry and a missing combo both give 0. For example, an
// entry at index 2 with data 12 gives 12.
int selectedKey(const QComboBox* cmb) {
  return cmb && cmb->currentIndex() > 0 ? cmb->currentData().toInt() : 0;
}

}  // namespace

bool PNX_SetSelectSearchNO(RunContext& ctx) {
  QWidgetList all;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    all.append(top);
    all.append(top->findChildren<QWidget*>());
  }
  return PNX_SetSelectSearchNO(ctx, all);
}

bool PNX_SetSelectSearchNO(RunContext& ctx, const QWidgetList& screens) {
  try {
    int bmno = 0;
    int tnno = 0;
    bool found = false;
    for (QWidget* w : screens) {
      const auto* screen = dynamic_cast<const SearchSelectionSource*>(w);
      if (!screen) continue;
      const SearchSelectionRule rule = screen->selectionRule();
      if (rule == SearchSelectionRule::DepartmentWhenChanged) {
        const QComboBox* cmb = screen->selectionBumonCombo();
        // Unlike selectedKey, this reads the data even at index 0. A department equal to the
        // remembered one leaves found as it was.
        const int shown = cmb ? cmb->currentData().toInt() : 0;
        if (shown != ctx.login.searchBmno) {
          bmno = shown;
          found = true;
        }
        continue;
      }
      found = true;
      bmno = selectedKey(screen->selectionBumonCombo());
      tnno = selectedKey(screen->selectionTantoCombo());
      if (rule == SearchSelectionRule::DeletedStaffAsNone && tnno != 0 && PNX_TantoDelChk(ctx, tnno)) tnno = 0;
      // The early return skips the write at the end, so nothing is stored, not even what earlier
      // screens in the list gave.
      if (rule == SearchSelectionRule::KeepWhenNamePreset &&
          !ctx.serverData.value(QStringLiteral("OPTION^CSNAME")).isEmpty() && bmno == 0 && tnno == 0)
        return true;
    }
    if (found) {
      ctx.login.searchBmno = bmno;
      ctx.login.searchTnno = tnno;
    }
    return true;
  } catch (const std::exception& e) {
    // Any std::exception is reported, and the remembered values stay as they were because they are
    // written only after the loop.
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_SetSelectSearchNO"), e);
    return false;
  }
}
