#include "shell/FormRegistry.h"

#include <QHash>
#include <QWidget>

namespace {

QHash<QString, FormFactory>& factories() {
  static QHash<QString, FormFactory> map;
  return map;
}

}  // namespace

void PNX_RegisterForm(const QString& formName, FormFactory factory) {
  factories().insert(formName, std::move(factory));
}

void PNX_UnregisterForm(const QString& formName) {
  factories().remove(formName);
}

bool PNX_FormRegistered(const QString& formName) {
  return factories().contains(formName);
}

QWidget* PNX_CreateForm(RunContext& ctx, const QString& formName) {
  const auto it = factories().constFind(formName);
  if (it == factories().constEnd() || !*it) return nullptr;
  QWidget* form = (*it)(ctx);
  if (form && form->objectName().isEmpty()) form->setObjectName(formName);
  return form;
}
