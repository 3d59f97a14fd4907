#pragma once

#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

class QWidget;
class RunContext;

// Forms are made by name, so that the menus and the main frame (in the shell) can open the
// screens of the areas above the shell without linking to them. An area registers its screens once, before
// the login dialog is shown, from a function of its own that app/main.cpp calls:
//
//   void registerCalendarScreens() {
//     PNX_RegisterForm(QStringLiteral("frmReport_M"), [](RunContext& ctx) { return new frmReport_M(ctx); });
//   }
//
// A test registers the real screen, or a stand-in, in the same way. The factory returns a new
// widget; its objectName is the form name (PNX_CreateForm sets it when the factory did not).
// Forms of the shell itself (the management and analysis menus, the colour settings) are
// registered in PNX_RegisterCoreForms (shell/frmMain.h), which the main frame calls.
using FormFactory = std::function<QWidget*(RunContext&)>;

// Registers (or replaces) the factory of a form.
void PNX_RegisterForm(const QString& formName, FormFactory factory);
void PNX_UnregisterForm(const QString& formName);
bool PNX_FormRegistered(const QString& formName);
// The names of every registered form, sorted.
QStringList PNX_RegisteredForms();
// A new form of that name, or nullptr when none is registered.
QWidget* PNX_CreateForm(RunContext& ctx, const QString& formName);

// One public property of a dialog: its name and value.
using FormProperty = std::pair<const char*, QVariant>;

// Opens the dialog registered as formName modally, the way dialogs of other areas are opened
// everywhere: load, set the public properties in order, invoke `initializer` (with one Boolean
// argument when initArg is given; nothing when it is null), show through ctx.dialogs. Returns
// the dialog's result, or -1 when no such dialog is registered (nothing is shown then).
int PNX_ExecFormByName(RunContext& ctx, QWidget* caller, const QString& formName, const QList<FormProperty>& properties,
                       const char* initializer, std::optional<bool> initArg = std::nullopt);
