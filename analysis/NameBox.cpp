/*
 * Sets up a combo box as a typed-name editor without autocompletion, with a length limit on its
 * text.
 */
#include "analysis/NameBox.h"

#include <QComboBox>
#include <QLineEdit>

#include "analysis/NamedList.h"
#include "platform/text/LengthValidator.h"

void PNX_SetUpNameBox(QComboBox* cmb) {
  cmb->setEditable(true);
  cmb->setInsertPolicy(QComboBox::NoInsert);
  cmb->setCompleter(nullptr);
  QLineEdit* edit = cmb->lineEdit();
  // Removes the combo's own handlers, so leaving the box or pressing Enter no longer selects a
  // matching entry.
  QObject::disconnect(edit, &QLineEdit::editingFinished, cmb, nullptr);
  QObject::disconnect(edit, &QLineEdit::returnPressed, cmb, nullptr);
  cmb->setValidator(new LengthValidator(kNamedListMaxName, LengthValidator::Unit::Characters, cmb));
}
