/*
 * Builds the normal menu's bar of five buttons, each opening a registered screen by its form name,
 * and on load puts the frame on the monthly view with its subtitle.
 */
#include "shell/frmMainMenu.h"

#include <QPushButton>

#include "shell/MainFrame.h"
#include "shell/ScreenManagement.h"

frmMainMenu::frmMainMenu(RunContext& ctx, QWidget* parent)
    : MenuForm(ctx, MenuKind::Normal, QStringLiteral("frmMainMenu"), QStringLiteral("メインメニュー"),
               QStringLiteral("メインメニュー画面"), parent),
      XlsMain(ctx) {
  // The last argument is the form name the button opens; the frame's placement table lists these
  // five names under frmMainMenu, so a frame resize re-places their screens below this bar.
  cmdMonth = addScreenButton("cmdMonth", QStringLiteral("月報"), QStringLiteral("月報画面表示"), QStringLiteral("月報"),
                             QStringLiteral("frmReport_M"));
  cmdWeek = addScreenButton("cmdWeek", QStringLiteral("週報"), QStringLiteral("週報画面表示"), QStringLiteral("週報"),
                            QStringLiteral("frmReport_W"));
  cmdDay = addScreenButton("cmdDay", QStringLiteral("日報"), QStringLiteral("日報画面表示"), QStringLiteral("日報"),
                           QStringLiteral("frmReport_D"));
  cmdCustomer = addScreenButton("cmdCustomer", QStringLiteral("顧客"), QStringLiteral("顧客一覧画面表示"),
                                QStringLiteral("顧客一覧"), QStringLiteral("frmCSList"));
  cmdAnken = addScreenButton("cmdAnken", QStringLiteral("案件"), QStringLiteral("案件一覧画面表示"),
                             QStringLiteral("案件一覧"), QStringLiteral("frmAKList"));
  finishBar();
}

void frmMainMenu::onLoad() {
  PNX_FormClose(m_ctx, MenuKind::Normal, false, QString());
  // Without a frame only the standby is shown: no title and no opening screen.
  MainFrame* frame = PNX_Frame(m_ctx);
  if (frame) frame->setWindowTitle(PNX_SetMainCaption(m_ctx, QStringLiteral("月報")));
  showStandby(false);
  // The menu opens on the monthly view, without the button pattern.
  if (frame) frame->showScreen(QStringLiteral("frmReport_M"));
}
