/*
 * Lets an administrator through silently; any other user sees the shared warning text and the
 * caller gets false.
 */
#include "core/AdminRight.h"

#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/run/MessagePresenter.h"

const char* const kNoAdminRightText = "管理者権限がないため実行できません。";

bool PNX_AdminCheck(RunContext& ctx) {
  if (ctx.login.admin) return true;
  PNX_MsgBox(ctx, QString::fromUtf8(kNoAdminRightText), MsgStyle::Warning, QStringLiteral("警告"));
  return false;
}
