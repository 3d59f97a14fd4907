#include "core/AdminRight.h"

#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/run/MessagePresenter.h"

bool PNX_AdminCheck(RunContext& ctx) {
  if (ctx.login.admin) return true;
  PNX_MsgBox(ctx, QStringLiteral("管理者権限がないため実行できません。"), MsgStyle::Warning, QStringLiteral("警告"));
  return false;
}
