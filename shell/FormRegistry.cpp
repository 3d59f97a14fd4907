/*
 * Keeps a name-to-factory table and builds forms from it. PNX_ExecFormByName builds one, checks
 * that it is a dialog, applies the properties and the initializer, runs it through ctx.dialogs and
 * deletes it.
 */
#include "shell/FormRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include "core/RunContext.h"
#include "platform/run/DialogRunner.h"

namespace {

QHash<QString, FormFactory>& factories() {
  // A function-local static is built on first use, so registrations from any startup code find it
  // ready.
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

QStringList PNX_RegisteredForms() {
  QStringList names = factories().keys();
  names.sort();
  return names;
}

QWidget* PNX_CreateForm(RunContext& ctx, const QString& formName) {
  const auto it = factories().constFind(formName);
  // A factory that is registered but empty counts as no form.
  if (it == factories().constEnd() || !*it) return nullptr;
  QWidget* form = (*it)(ctx);
  if (form && form->objectName().isEmpty()) form->setObjectName(formName);
  return form;
}

int PNX_ExecFormByName(RunContext& ctx, QWidget* caller, const QString& formName, const QList<FormProperty>& properties,
                       const char* initializer, std::optional<bool> initArg) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QPointer<QWidget> form = PNX_CreateForm(ctx, formName);
  auto* dialog = qobject_cast<QDialog*>(form.data());
  if (!dialog) {
    QApplication::restoreOverrideCursor();
    delete form;
    return -1;
  }
  // Passing the old flags together with Qt::Dialog keeps it a separate window after it is
  // reparented to the caller's window.
  if (caller) dialog->setParent(caller->window(), dialog->windowFlags() | Qt::Dialog);
  for (const FormProperty& p : properties) dialog->setProperty(p.first, p.second);
  if (initializer) {
    if (initArg)
      QMetaObject::invokeMethod(dialog, initializer, Qt::DirectConnection, Q_ARG(bool, *initArg));
    else
      QMetaObject::invokeMethod(dialog, initializer, Qt::DirectConnection);
  }
  // The wait cursor is restored on both paths before the modal loop starts.
  QApplication::restoreOverrideCursor();
  int result = -1;
  // The initialiser may have closed a dialog that has nothing to show.
  if (form) result = ctx.dialogs.exec(*dialog);
  // If the dialog was already destroyed, the QPointer is null and this deletes nothing.
  delete form;
  return result;
}
