/*
 * Builds the property lists of the other areas' dialogs and opens each by form name through
 * PNX_ExecFormByName with "Initialize". The customer-picker path goes through EntryPickers
 * instead, and takes an ExclusiveLock when a choice is made. That lock is held across the
 * entry-editor call that follows.
 */
#include "calendar/FormCalls.h"

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QPointer>

#include "core/Exclusive.h"
#include "core/RunContext.h"
#include "platform/run/DialogRunner.h"
#include "schedule/EntryPickers.h"
#include "shell/FormRegistry.h"

int PNX_OpenEntryEditor(RunContext& ctx, QWidget* caller, const EntryEditorCall& call) {
  QList<FormProperty> props;
  // Properties are set in list order, so UpdateFLG, when set at all, comes before ParentForm.
  if (call.updateFLG) props.append({"UpdateFLG", *call.updateFLG});
  props.append({"ParentForm", QVariant::fromValue<QObject*>(call.parentForm)});
  props.append({"BumonNo", call.bumonNo});
  props.append({"TantoNo", call.tantoNo});
  props.append({"DRYMD", call.drymd});
  props.append({"SEQNo", call.seqNo});
  props.append({"StartDate", call.startDate});
  // CustomerNo is passed only when positive, so an ordinary open carries none.
  if (call.customerNo > 0) props.append({"CustomerNo", call.customerNo});
  return PNX_ExecFormByName(ctx, caller, QStringLiteral("frmSchedule"), props, "Initialize");
}

int PNX_OpenCustomerPicker(RunContext& ctx, QWidget* caller, const CustomerPickerCall& call) {
  EntryPickers* pickers = PNX_EntryPickers();
  if (!pickers || !pickers->offers(EntryPickers::PickCustomer)) return -1;
  EntryPickRequest req;
  req.bumonNo = call.bumonNo;
  req.tantoNo = call.tantoNo;
  req.drymd = call.drymd;
  req.startDate = call.startDate;
  req.customerName = call.csName;
  // Held from the choice until the entry editor has closed.
  std::optional<ExclusiveLock> lock;
  // Called by the picker on a choice: a lock that could not be taken is dropped and false refuses
  // the choice.
  const auto takeLock = [&](const EntryPick&) {
    lock.emplace(ctx, call.tantoNo, call.exclusiveDispNo);
    if (lock->taken()) return true;
    lock.reset();
    return false;
  };
  const std::optional<EntryPick> chosen = pickers->pickCustomer(ctx, caller, req, takeLock);
  // No choice or no lock gives 0; the lock is a local, so it lives until this function returns,
  // through the editor call below.
  if (!chosen || !lock) return 0;
  EntryEditorCall editor;
  editor.parentForm = call.parentForm;
  editor.tantoNo = call.tantoNo;
  editor.drymd = call.drymd;
  // SEQNo 0 makes the editor open a new entry; bumonNo is not copied, so the editor gets 0.
  editor.seqNo = 0;
  editor.startDate = call.startDate;
  editor.customerNo = chosen->number;
  return PNX_OpenEntryEditor(ctx, caller, editor);
}

int PNX_OpenDayReportList(RunContext& ctx, QWidget* caller, int tnno, int ymd) {
  return PNX_ExecFormByName(ctx, caller, QStringLiteral("frmReport_List"), {{"TNNO", tnno}, {"YMD", ymd}},
                            "Initialize");
}

int PNX_OpenActivityHistory(RunContext& ctx, QWidget* caller, int bmno, int tnno, int csno, int akno) {
  return PNX_ExecFormByName(ctx, caller, QStringLiteral("frmSLHistory"),
                            {{"BMNO", bmno}, {"TNNO", tnno}, {"CSNO", csno}, {"AKNO", akno}}, "Initialize");
}

int PNX_OpenReportOutput(RunContext& ctx, QWidget* caller, int reportNo, const QDate& selectDate, int bumonNo,
                         int tantoNo) {
  return PNX_ExecFormByName(
      ctx, caller, QStringLiteral("frmPRReport"),
      {{"REPORTNO", reportNo}, {"SelectDate", selectDate}, {"BumonNo", bumonNo}, {"TantoNo", tantoNo}}, "Initialize");
}
