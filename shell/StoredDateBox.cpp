#include "shell/StoredDateBox.h"

#include "core/MsgBox.h"
#include "platform/run/MessagePresenter.h"
#include "shell/DateBox.h"

void PNX_ShowStoredDate(DateBox* box, const QString& stored, const QString& field, UnshownValues& unshown) {
  const bool month = box->unit() == DateBox::Month;
  const QDate d = PNX_StoredDate(stored, month);
  if (d.isValid()) {
    box->setDate(d);
    if (box->isOptional()) box->setHasValue(true);
    return;
  }
  if (box->isOptional()) box->setHasValue(false);
  if (PNX_StoredDateUnshowable(stored, month)) unshown.add(field, stored, box->isOptional());
}

void PNX_WarnUnshownValues(RunContext& ctx, UnshownValues& unshown) {
  if (unshown.isEmpty()) return;
  const QString text = unshown.message();
  unshown.clear();
  PNX_MsgBox(ctx, text, MsgStyle::Warning, QStringLiteral("警告"));
}
