/*
 * Manages the forms inside the main frame's MDI area: it lists them in creation order, finds one
 * by object name, closes, hides or resizes them, builds the frame caption and turns menu buttons
 * on and off. Forms are told apart by object name, and the three menus by fixed names mapped to
 * MenuKind values. Sub-windows marked with the pnxClosing property count as already gone. Helpers
 * that touch many forms catch std::exception and report it through PNX_UnexpectedError rather than
 * let it escape.
 */
#include "shell/ScreenManagement.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QSet>

#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "pnx_version.h"
#include "shell/FormRegistry.h"
#include "shell/MainFrame.h"

namespace {

QMdiSubWindow* windowOf(QWidget* form) {
  // nullptr for a null form or for one not hosted in an MDI sub-window.
  return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}

int menuKindOf(const QString& name) {
  if (name == QLatin1String("frmMainMenu")) return MenuKind::Normal;
  if (name == QLatin1String("frmManageMenu")) return MenuKind::Manage;
  if (name == QLatin1String("frmAnalyzeMenu")) return MenuKind::Analyze;
  return MenuKind::None;
}

}  // namespace

void PNX_CloseForm(QWidget* form) {
  if (!form) return;
  if (QMdiSubWindow* w = windowOf(form)) {
    // A form in a sub-window is closed through its window, unless that window is already marked
    // pnxClosing, so it is not closed a second time.
    if (!w->property("pnxClosing").toBool()) w->close();
  } else {
    form->close();
  }
}

QString PNX_MenuFormName(int kind) {
  switch (kind) {
    case MenuKind::Normal: return QStringLiteral("frmMainMenu");
    case MenuKind::Manage: return QStringLiteral("frmManageMenu");
    case MenuKind::Analyze: return QStringLiteral("frmAnalyzeMenu");
    default: return {};
  }
}

QList<QWidget*> PNX_LoadedForms(RunContext& ctx) {
  QList<QWidget*> forms;
  MainFrame* frame = PNX_Frame(ctx);
  if (!frame) return forms;
  // CreationOrder keeps load order, so a caller that takes the last match gets the most recently
  // opened form.
  for (QMdiSubWindow* w : frame->mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
    if (w->property("pnxClosing").toBool()) continue;
    if (QWidget* form = w->widget()) forms << form;
  }
  return forms;
}

QWidget* PNX_FindForm(RunContext& ctx, const QString& formName) {
  for (QWidget* form : PNX_LoadedForms(ctx))
    if (form->objectName() == formName) return form;
  return nullptr;
}

void PNX_FormClose(RunContext& ctx, int kind, bool bUnload, const QString& keepName) {
  try {
    // Kind None closes everything: bUnload is forced so that nothing is merely hidden.
    if (kind == MenuKind::None) bUnload = true;
    for (QWidget* form : PNX_LoadedForms(ctx)) {
      const QString name = form->objectName();
      // Example: kind Normal, bUnload false, keepName frmAZPlan. frmManageMenu closes, while
      // frmMainMenu, frmDefult and frmAZPlan stay and other screens are hidden.
      if (!keepName.isEmpty() && name == keepName) continue;
      if (name == QLatin1String("frmLogin") || name == QLatin1String("frmMain")) continue;
      if (const int menuKind = menuKindOf(name); menuKind != MenuKind::None) {
        if (menuKind != kind) PNX_CloseForm(form);
      } else if (name == QLatin1String("frmDefult")) {
        if (kind == MenuKind::None) PNX_CloseForm(form);
      } else if (bUnload) {
        PNX_CloseForm(form);
      } else if (QMdiSubWindow* w = windowOf(form)) {
        w->hide();
      } else {
        form->hide();
      }
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_FormClose"), e);
  }
}

void PNX_FormResize(RunContext& ctx, QWidget* frm, QWidget* frmMenu, bool bFill) {
  try {
    MainFrame* frame = PNX_Frame(ctx);
    if (!frame || !frm) return;
    QWidget* target = windowOf(frm) ? windowOf(frm) : frm;
    QWidget* menu = windowOf(frmMenu) ? windowOf(frmMenu) : frmMenu;
    const QSize inner = frame->innerSize();
    // Example: a 60-pixel menu in a 1024x700 area with bFill puts the form at (0,60), 1024x640.
    // qMax stops a menu taller than the area from giving a negative height.
    const int top = menu ? menu->height() : 0;
    target->setGeometry(0, top, inner.width(), bFill ? qMax(0, inner.height() - top) : target->height());
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_FormResize"), e);
  }
}

QString PNX_SetMainCaption(RunContext&, const QString& subtitle) {
  QString caption = QStringLiteral("カルドナ");
  // A blank or whitespace-only subtitle adds no brackets; the version numbers come from
  // pnx_version.h.
  if (!subtitle.trimmed().isEmpty()) caption += QStringLiteral(" 【") + subtitle + QStringLiteral("】");
  caption += QStringLiteral(" Ver.%1.%2.%3").arg(PNX_VERSION_MAJOR).arg(PNX_VERSION_MINOR).arg(PNX_VERSION_PATCH);
  return caption;
}

void PNX_MenuButtonSet(RunContext& ctx, QWidget* frmMenu, bool bEnabled, QAbstractButton* cmdClicked) {
  try {
    if (!frmMenu) return;
    const int kind = menuKindOf(frmMenu->objectName());
    const QString clicked = cmdClicked ? cmdClicked->objectName() : QString();
    for (QPushButton* b : frmMenu->findChildren<QPushButton*>()) {
      const QString name = b->objectName();
      // The clicked button keeps its state. Each switch stays off on its own menu kind, and
      // cmdMenu_Manage is left untouched for users who are not administrators.
      if (!clicked.isEmpty() && name == clicked) continue;
      if (name == QLatin1String("cmdMenu_Normal")) {
        b->setEnabled(kind != MenuKind::Normal && bEnabled);
      } else if (name == QLatin1String("cmdMenu_Manage")) {
        if (kind == MenuKind::Manage)
          b->setEnabled(false);
        else if (ctx.login.admin)
          b->setEnabled(bEnabled);
      } else if (name == QLatin1String("cmdMenu_Analyze")) {
        b->setEnabled(kind != MenuKind::Analyze && bEnabled);
      } else {
        // A screen that is not built into this program cannot be opened.
        const QString screen = b->property("screenName").toString();
        b->setEnabled(bEnabled && (screen.isEmpty() || PNX_FormRegistered(screen)));
      }
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_MenuButtonSet"), e);
  }
}

void PNX_RefreshOpenList(RunContext& ctx) {
  static const QSet<QString> refreshable = {
      QStringLiteral("frmReport_M"), QStringLiteral("frmReport_W"), QStringLiteral("frmReport_D"),
      QStringLiteral("frmCSList"),   QStringLiteral("frmAKList"),   QStringLiteral("frmBSList"),
      QStringLiteral("frmBMList"),   QStringLiteral("frmTNList"),   QStringLiteral("frmDVList"),
      QStringLiteral("frmCTList"),   QStringLiteral("frmHTList"),   QStringLiteral("frmHLList"),
      QStringLiteral("frmAZCircle"), QStringLiteral("frmAZList"),   QStringLiteral("frmAZPlan"),
      QStringLiteral("frmAZProgress")};
  // Only the last-created matching form is refreshed. Invoking by name does nothing if that form
  // has no invokable RefreshData.
  QWidget* last = nullptr;
  for (QWidget* form : PNX_LoadedForms(ctx))
    if (refreshable.contains(form->objectName())) last = form;
  if (last) QMetaObject::invokeMethod(last, "RefreshData", Qt::DirectConnection);
}

void PNX_MainEnable(RunContext& ctx, bool value) {
  if (MainFrame* frame = PNX_Frame(ctx)) frame->setEnabled(value);
}
