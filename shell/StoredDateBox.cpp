/*
 * Puts stored record values into date boxes and combos. Each value that cannot be shown is
 * collected in UnshownValues with its field name and what the control shows instead.
 * PNX_WarnUnshownValues then gives one warning for all of them and empties the collection.
 */
#include "shell/StoredDateBox.h"

#include "core/MsgBox.h"
#include "platform/run/MessagePresenter.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"

#include <QComboBox>

void PNX_ShowStoredDate(DateBox* box, const QString& stored, const QString& field, UnshownValues& unshown) {
  const bool month = box->unit() == DateBox::Month;
  const QDate d = PNX_StoredDate(stored, month);
  if (d.isValid()) {
    box->setDate(d);
    if (box->isOptional()) box->setHasValue(true);
    return;
  }
  if (box->isOptional()) box->setHasValue(false);
  // Only a value PNX_StoredDateUnshowable flags is reported. An optional box reports an empty
  // shown text, while a required box reports the date it still shows.
  if (PNX_StoredDateUnshowable(stored, month)) unshown.add(field, stored.trimmed(), box->isOptional() ? QString() : box->text());
}

bool PNX_ShowStoredChoice(QComboBox* cmb, const std::optional<int>& stored, const QString& field,
                          UnshownValues& unshown) {
  if (!stored) {
    PNX_ComboSelect(cmb, 0);
    return true;
  }
  // The blank entry shows no value: a stored value it stands for (a 締日 of 0) is named too.
  const int at = cmb->findData(*stored);
  if (at >= 0 && !cmb->itemText(at).trimmed().isEmpty()) {
    PNX_ComboSelect(cmb, at);
    return true;
  }
  PNX_ComboSelect(cmb, 0);
  unshown.add(field, QString::number(*stored), cmb->currentText().trimmed());
  return false;
}

void PNX_WarnUnshownValues(RunContext& ctx, UnshownValues& unshown) {
  if (unshown.isEmpty()) return;
  const QString text = unshown.message();
  // The collection is emptied before the message box, so the same values are never warned about
  // twice.
  unshown.clear();
  PNX_MsgBox(ctx, text, MsgStyle::Warning, QStringLiteral("警告"));
}
