/*
 * Builds the analysis menu on MenuForm with four buttons, each tied to the form name of an
 * analysis screen, and holds the report component the analysis prints share, which a static lookup
 * finds through the loaded menu.
 */
#include "shell/frmAnalyzeMenu.h"

#include <QPushButton>

#include "shell/ScreenManagement.h"

frmAnalyzeMenu::frmAnalyzeMenu(RunContext& ctx, QWidget* parent)
    : MenuForm(ctx, MenuKind::Analyze, QStringLiteral("frmAnalyzeMenu"), QStringLiteral("分析メニュー"),
               QStringLiteral("分析メニュー画面"), parent),
      XlsAnalyze(ctx) {
  cmdPlan = addScreenButton("cmdPlan", QStringLiteral("計画"), QStringLiteral("営業計画画面表示"),
                            QStringLiteral("営業計画"), QStringLiteral("frmAZPlan"));
  cmdProgress = addScreenButton("cmdProgress", QStringLiteral("進捗"), QStringLiteral("進捗画面表示"),
                                QStringLiteral("進捗"), QStringLiteral("frmAZProgress"));
  cmdGraph = addScreenButton("cmdGraph", QStringLiteral("統計"), QStringLiteral("統計画面表示"), QStringLiteral("統計"),
                             QStringLiteral("frmAZCircle"));
  cmdList = addScreenButton("cmdList", QStringLiteral("一覧"), QStringLiteral("一覧画面表示"), QStringLiteral("一覧"),
                            QStringLiteral("frmAZList"));
  finishBar();
}

XlsReport* frmAnalyzeMenu::analyzeReport(RunContext& ctx) {
  auto* menu = qobject_cast<frmAnalyzeMenu*>(PNX_FindForm(ctx, QStringLiteral("frmAnalyzeMenu")));
  // Gives null when no form of that name is loaded or the form found is not a frmAnalyzeMenu.
  return menu ? &menu->XlsAnalyze : nullptr;
}

void frmAnalyzeMenu::onFirstActivation() {
  showStandby();
  // Focus goes to the first button once the standby picture is shown.
  cmdPlan->setFocus();
}
