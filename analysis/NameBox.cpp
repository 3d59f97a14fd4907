#include "analysis/NameBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QValidator>

#include "analysis/NamedList.h"

namespace {

class NameLength : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    return input.size() > kNamedListMaxName ? Invalid : Acceptable;
  }
};

}  // namespace

void PNX_SetUpNameBox(QComboBox* cmb) {
  cmb->setEditable(true);
  cmb->setInsertPolicy(QComboBox::NoInsert);
  cmb->setCompleter(nullptr);
  QLineEdit* edit = cmb->lineEdit();
  QObject::disconnect(edit, &QLineEdit::editingFinished, cmb, nullptr);
  QObject::disconnect(edit, &QLineEdit::returnPressed, cmb, nullptr);
  cmb->setValidator(new NameLength(cmb));
}
