#pragma once

#include <QString>
#include <exception>

class RunContext;

// Shows a message through the presenter, then logs it by kind when its kind is not above
// the LogLevel: 16 "エラー：" (kind 1, ends the run once logged), 48 "警告：" (2),
// 32 "問合せ：" (3), 64 "情報：" (4), any other style "その他：" (9).
int PNX_MsgBox(RunContext& ctx, const QString& text, int style, const QString& title, bool noLog = false);

// The log kind and prefix of a style.
int PNX_MsgKind(int style);
QString PNX_MsgPrefix(int style);

// Text from outside (a setting, a file, an error that quotes them) as a message shows it: at
// most maxChars characters, a cut one ending in "…", never half a character.
QString PNX_EchoText(const QString& text, int maxChars = 300);

// "予期しないエラーが発生しました。(name)" with, in the long form, a line break and
// "エラー=" and the error's text (PNX_EchoText, 500 characters); critical, titled "エラー".
QString PNX_UnexpectedText(const QString& procedure, const QString& error, bool shortForm = false);
void PNX_UnexpectedError(RunContext& ctx, const QString& procedure, const QString& error, bool shortForm = false);
void PNX_UnexpectedError(RunContext& ctx, const QString& procedure, const std::exception& e, bool shortForm = false);
