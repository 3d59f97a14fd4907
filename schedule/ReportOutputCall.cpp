/*
 * Opens the report output screen by its registered name and drives it only through Qt properties
 * and an optional Initialize(). The created form is reparented under the caller's window, set up,
 * run modally and deleted afterwards.
 */
#include "schedule/ReportOutputCall.h"

#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <QVariant>

#include "core/RunContext.h"
#include "platform/run/DialogRunner.h"
#include "shell/FormRegistry.h"

namespace {
const QString kFormName = QStringLiteral("frmPRReport");
}

bool PNX_ReportOutputAvailable() { return PNX_FormRegistered(kFormName); }

bool PNX_ShowReportOutput(RunContext& ctx, QWidget* parent, int reportNo, const QDate& selectDate, int bumonNo,
                          int tantoNo) {
  QPointer<QWidget> w = PNX_CreateForm(ctx, kFormName);
  auto* dialog = qobject_cast<QDialog*>(w.data());
  // A registered form that is no dialog is deleted at once, and the caller gets false, as for no
  // form at all.
  if (!dialog) {
    delete w;
    return false;
  }
  if (parent) dialog->setParent(parent->window(), dialog->windowFlags() | Qt::Dialog);
  dialog->setProperty("REPORTNO", reportNo);
  dialog->setProperty("SelectDate", selectDate);
  dialog->setProperty("BumonNo", bumonNo);
  dialog->setProperty("TantoNo", tantoNo);
  // Called only after all four properties are set, so Initialize() can read them.
  if (dialog->metaObject()->indexOfMethod("Initialize()") >= 0)
    QMetaObject::invokeMethod(dialog, "Initialize", Qt::DirectConnection);
  ctx.dialogs.exec(*dialog);
  delete w;
  return true;
}
