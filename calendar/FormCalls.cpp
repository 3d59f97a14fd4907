#include "calendar/FormCalls.h"

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QPointer>

#include "core/RunContext.h"
#include "platform/run/DialogRunner.h"
#include "shell/FormRegistry.h"

int PNX_OpenEntryEditor(RunContext& ctx, QWidget* caller, const EntryEditorCall& call) {
  QList<FormProperty> props;
  if (call.updateFLG) props.append({"UpdateFLG", *call.updateFLG});
  props.append({"ParentForm", QVariant::fromValue<QObject*>(call.parentForm)});
  props.append({"BumonNo", call.bumonNo});
  props.append({"TantoNo", call.tantoNo});
  props.append({"DRYMD", call.drymd});
  props.append({"SEQNo", call.seqNo});
  props.append({"StartDate", call.startDate});
  return PNX_ExecFormByName(ctx, caller, QStringLiteral("frmSchedule"), props, "Initialize");
}

int PNX_OpenCustomerPicker(RunContext& ctx, QWidget* caller, const CustomerPickerCall& call) {
  const QList<FormProperty> props = {
      {"ParentForm", QVariant::fromValue<QObject*>(call.parentForm)},
      {"TantoNo", call.tantoNo},
      {"DRYMD", call.drymd},
      {"SEQNo", 0},
      {"StartDate", call.startDate},
      {"ExclusiveDispNo", call.exclusiveDispNo},
      {"BumonNo", call.bumonNo},
      {"CSNAME", call.csName},
  };
  return PNX_ExecFormByName(ctx, caller, QStringLiteral("frmCSView"), props, "DspData", true);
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
