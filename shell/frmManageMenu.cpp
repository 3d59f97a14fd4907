/*
 * Builds the management bar and adds a format-list entry to the option popup. The screen buttons
 * open the master lists and the CSV screen by form name, and the maintenance button runs the modal
 * frmSupport dialog. A user without the admin flag still gets the menu loaded, but it is refused
 * and replaced by the normal menu one event-loop turn later.
 */
#include "shell/frmManageMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "core/AdminRight.h"
#include "core/Log.h"
#include "core/RunContext.h"
#include "platform/run/DialogRunner.h"
#include "shell/FormRegistry.h"
#include "shell/MainFrame.h"
#include "shell/ScreenManagement.h"
#include "shell/frmSupport.h"

frmManageMenu::frmManageMenu(RunContext& ctx, QWidget* parent)
    : MenuForm(ctx, MenuKind::Manage, QStringLiteral("frmManageMenu"), QStringLiteral("管理メニュー"),
               QStringLiteral("管理メニュー画面"), parent),
      XlsManage(ctx) {
  cmdCSTanto = addCommandButton("cmdCSTanto", QStringLiteral("顧担"));
  cmdCSTanto->hide();
  // frmBSList and frmCTList have no entry in the frame's placement table, so a frame resize leaves
  // those two screens where they are; the other screens of this bar follow it.
  cmdOffice = addScreenButton("cmdOffice", QStringLiteral("事業"), QStringLiteral("事業所一覧画面表示"),
                              QStringLiteral("事業所一覧"), QStringLiteral("frmBSList"));
  cmdBumon = addScreenButton("cmdBumon", QStringLiteral("部門"), QStringLiteral("部門一覧画面表示"),
                             QStringLiteral("部門一覧"), QStringLiteral("frmBMList"));
  cmdTanto = addScreenButton("cmdTanto", QStringLiteral("担当"), QStringLiteral("担当者一覧画面表示"),
                             QStringLiteral("担当者一覧"), QStringLiteral("frmTNList"));
  cmdBunruiCategory = addScreenButton("cmdBunruiCategory", QStringLiteral("ｶﾃｺﾞﾘ"),
                                      QStringLiteral("分類カテゴリ一覧画面表示"), QStringLiteral("分類カテゴリ一覧"),
                                      QStringLiteral("frmCTList"));
  cmdBunrui = addScreenButton("cmdBunrui", QStringLiteral("分類"), QStringLiteral("分類一覧画面表示"),
                              QStringLiteral("分類一覧"), QStringLiteral("frmDVList"));
  cmdHoliday = addScreenButton("cmdHoliday", QStringLiteral("休日"), QStringLiteral("休日一覧画面表示"),
                               QStringLiteral("休日一覧"), QStringLiteral("frmHLList"));
  cmdCSV = addScreenButton("cmdCSV", QStringLiteral("CSV"), QStringLiteral("CSV画面表示"), QStringLiteral("CSV"),
                           QStringLiteral("frmCSV"));
  cmdMaintenance = addCommandButton("cmdMaintenance", QStringLiteral("保守"));
  connect(cmdMaintenance, &QPushButton::clicked, this, &frmManageMenu::cmdMaintenance_Click);
  finishBar();

  mnuPUOptionSetting_Format = new QAction(QStringLiteral("様式設定(&F)"), mnuPUOption);
  mnuPUOptionSetting_Format->setObjectName(QStringLiteral("mnuPUOptionSetting_Format"));
  // Inserted just above the help entry; it is enabled or disabled each time the popup opens, so a
  // frmFTList registered after this menu was built still turns it on.
  mnuPUOption->insertAction(mnuPUOptionHelp->menuAction(), mnuPUOptionSetting_Format);
  connect(mnuPUOption, &QMenu::aboutToShow, this, [this] {
    mnuPUOptionSetting_Format->setEnabled(PNX_FormRegistered(QStringLiteral("frmFTList")));
  });
  connect(mnuPUOptionSetting_Format, &QAction::triggered, this, [this] {
    // Passes cmdBunrui as the bar button that goes with the format list, which has no button of
    // its own.
    openScreen(cmdBunrui, QStringLiteral("様式一覧画面表示"), QStringLiteral("様式一覧"), QStringLiteral("frmFTList"));
  });
}

void frmManageMenu::onLoad() {
  // The switch buttons are off for users without the flag; it is checked again where the
  // menu opens, and such a user is sent back to the normal menu.
  if (m_ctx.login.admin) return;
  m_refused = true;
  PNX_AdminCheck(m_ctx);
  // Deferred because showMenu still shows this window and runs its first activation after the load
  // returns, so closing the menu here would pull it away under that call; m_refused turns that
  // activation into a no-op.
  QTimer::singleShot(0, this, &frmManageMenu::leaveForNormalMenu);
}

void frmManageMenu::leaveForNormalMenu() {
  RunContext& ctx = m_ctx;
  MainFrame* frame = PNX_Frame(ctx);
  if (!frame) return;
  // Closes this menu too (releasing its lock); only locals from here on.
  PNX_FormClose(ctx, MenuKind::None, false, QString());
  frame->showMenu(MenuKind::Normal);
}

void frmManageMenu::onFirstActivation() {
  if (m_refused) return;
  showStandby();
  cmdOffice->setFocus();
}

void frmManageMenu::cmdMaintenance_Click() {
  RunContext& ctx = m_ctx;
  // The flag is checked again here; a refusal leaves the menu and its screens as they are.
  if (!PNX_AdminCheck(ctx)) return;
  PNX_FormClose(ctx, MenuKind::Manage, true, QStringLiteral("frmDefult"));
  PNX_WriteLog(ctx, QStringLiteral("保守画面表示"));
  // Lets the events of the close run before the title changes and the modal dialog starts.
  QCoreApplication::processEvents();
  MainFrame* frame = PNX_Frame(ctx);
  if (frame) frame->setWindowTitle(PNX_SetMainCaption(ctx, QStringLiteral("保守")));
  // The dialog lives in its own block so that its destructor has run before the title and the
  // button are set back; the false and true calls bracket the dialog.
  PNX_MenuButtonSet(ctx, this, false, cmdMaintenance);
  {
    frmSupport dialog(ctx, window());
    ctx.dialogs.exec(dialog);
  }
  // The lock list opened from the dialog keeps its own subtitle.
  QWidget* lockList = PNX_FindForm(ctx, QStringLiteral("frmHTList"));
  if (frame && !(lockList && lockList->isVisible())) frame->setWindowTitle(PNX_SetMainCaption(ctx, QString()));
  PNX_MenuButtonSet(ctx, this, true, cmdMaintenance);
}
