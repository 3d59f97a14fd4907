#include "core/MsgBox.h"

#include "core/Log.h"
#include "core/RunContext.h"
#include "platform/db/DbConnectionLost.h"
#include "platform/db/DbError.h"
#include "platform/run/MessagePresenter.h"

int PNX_MsgKind(int style) {
  switch (style) {
    case 16: return 1;
    case 48: return 2;
    case 32: return 3;
    case 64: return 4;
    default: return 9;
  }
}

QString PNX_MsgPrefix(int style) {
  switch (PNX_MsgKind(style)) {
    case 1: return QStringLiteral("エラー：");
    case 2: return QStringLiteral("警告：");
    case 3: return QStringLiteral("問合せ：");
    case 4: return QStringLiteral("情報：");
    default: return QStringLiteral("その他：");
  }
}

int PNX_MsgBox(RunContext& ctx, const QString& text, int style, const QString& title, bool noLog) {
  const int answer = ctx.presenter.show(text, style, title);
  if (!noLog && PNX_MsgKind(style) <= ctx.ini.logLevel)
    PNX_WriteLog(ctx, PNX_MsgPrefix(style) + text, style == 16);
  return answer;
}

QString PNX_EchoText(const QString& text, int maxChars) {
  if (text.size() <= maxChars) return text;
  QString cut = text.left(maxChars);
  if (cut.back().isHighSurrogate()) cut.chop(1);
  return cut + QStringLiteral("…");
}

QString PNX_UnexpectedText(const QString& procedure, const QString& error, bool shortForm) {
  QString text = QStringLiteral("予期しないエラーが発生しました。(%1)").arg(procedure);
  if (!shortForm) text += QStringLiteral("\r\nエラー=") + PNX_EchoText(error, 500);
  return text;
}

namespace {

// Nothing more can be read or written: the user is told so, and the run ends even where the
// log level leaves the message out of the log.
void connectionLost(RunContext& ctx, const QString& procedure, const QString& error) {
  const QString text = QStringLiteral("データベースとの接続が切断されました。\r\n画面で作業中の内容は保存されていません。\r\n"
                                      "プログラムを終了します。(%1)")
                           .arg(procedure);
  PNX_MsgBox(ctx, text, 16, QStringLiteral("エラー"), true);
  if (PNX_MsgKind(16) <= ctx.ini.logLevel)
    PNX_WriteLog(ctx, PNX_MsgPrefix(16) + text + QStringLiteral(" エラー=") + PNX_EchoText(error, 500));
  ctx.endAbruptly(1);
}

}  // namespace

void PNX_UnexpectedError(RunContext& ctx, const QString& procedure, const QString& error, bool shortForm) {
  // An error known only by its text, from a routine that passed e.what() on.
  if (DbConnectionLost::isLostText(error)) return connectionLost(ctx, procedure, error);
  PNX_MsgBox(ctx, PNX_UnexpectedText(procedure, error, shortForm), 16, QStringLiteral("エラー"));
}

void PNX_UnexpectedError(RunContext& ctx, const QString& procedure, const std::exception& e, bool shortForm) {
  // The connection to the database is gone: not an unexpected error, but the end of the run.
  if (DbConnectionLost::isLost(e)) return connectionLost(ctx, procedure, QString::fromUtf8(e.what()));
  // A text longer than its column is bad input that slipped past the screen's limit, not a
  // fault of the program: the write was rolled back, the user is told, and the run goes on.
  int expected = 0, actual = 0;
  if (const auto* db = dynamic_cast<const DbError*>(&e); db && db->isTooLong(&expected, &actual)) {
    const QString sizes = expected > 0 ? QStringLiteral("（%1文字までの欄に%2文字）").arg(expected).arg(actual) : QString();
    PNX_MsgBox(ctx, QStringLiteral("入力された文字が長すぎるため、保存できませんでした%1。(%2)").arg(sizes, procedure),
               48, QStringLiteral("警告"));
    return;
  }
  PNX_UnexpectedError(ctx, procedure, QString::fromUtf8(e.what()), shortForm);
}
