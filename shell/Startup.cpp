#include "shell/Startup.h"

#include <QDir>
#include <QFileInfo>

#include "core/Connection.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/Settings.h"
#include "core/WorkFiles.h"
#include "platform/run/InstanceGuard.h"
#include "shell/RunEnd.h"
#include "shell/frmLogin.h"
#include "shell/frmMain.h"

frmLogin* Main(RunContext& ctx, InstanceGuard& guard) {
  // A signal (held since main began) ends the run also while a start-up message box waits.
  PNX_EndRunOnSignals(ctx, EndBySignal::Quietly);
  if (!guard.claim()) {
    PNX_MsgBox(ctx, QStringLiteral("既に起動されています。"), 16, QStringLiteral("エラー"), true);
    return nullptr;
  }
  PNX_WriteLog(ctx, QStringLiteral("システム起動しました。"));
  PNX_EndRunOnSignals(ctx, EndBySignal::AtOnce);
  if (!QFileInfo(ctx.logFolder).isDir() || !QFileInfo(ctx.logFolder).isWritable()) {
    PNX_MsgBox(ctx, QStringLiteral("ログフォルダ %1 に書き込めません。\r\nログは記録されません。").arg(ctx.logFolder), 48,
               QStringLiteral("警告"), true);
  }
  mdlCommon_GetIniData(ctx);
  // What a killed backup or restore left behind goes before the database is opened.
  PNX_RemoveStaleWorkFiles(ctx);
  if (!PNX_SQLServercConnect(ctx)) {
    PNX_MsgBox(ctx, QStringLiteral("データベースの接続に失敗しました。"), 20, QStringLiteral("エラー"));
    PNX_SQLServerDisconnect(ctx);
    return nullptr;
  }
  if (!PNX_GetServerData(ctx)) {
    PNX_MsgBox(ctx, QStringLiteral("サーバ情報の取得に失敗しました。"), 20, QStringLiteral("エラー"));
    PNX_SQLServerDisconnect(ctx);
    return nullptr;
  }
  PNX_SysLogDelete(ctx);
  ctx.referMode = ctx.serverData.value(QStringLiteral("REFER^MODE")).trimmed().toInt();
  // The forms the shell opens by name, and the frame a good login opens.
  PNX_RegisterCoreForms();
  auto* login = new frmLogin(ctx);
  login->show();
  // From here on a signal ends the run as 終了 does.
  PNX_EndRunOnSignals(ctx, EndBySignal::InOrder);
  return login;
}
