/*
 * Guards a list's print or CSV command and turns the deletion and administrator flags into marks
 * and back.
 */
#include "core/ListOutput.h"

#include "core/Exclusive.h"
#include "core/MsgBox.h"
#include "platform/run/MessagePresenter.h"

namespace {
const QString kCross = QStringLiteral("×");
const QString kCircle = QStringLiteral("○");
}  // namespace

bool PNX_OutputCheck(RunContext& ctx, int rowCount, int dispno) {
  if (rowCount < 1) {
    PNX_MsgBox(ctx, QStringLiteral("出力するデータを表示してください。"), MsgStyle::Warning, QStringLiteral("警告"));
    return false;
  }
  QString userId;
  // Only when a lock of this screen exists is the user asked; without one the output goes ahead.
  if (!PNX_ExclusiveCheck(ctx, dispno, userId)) return true;
  const QString question = QStringLiteral("他の人がデータを更新中です。\r\n"
                                          "最新データが出力されない可能性があります。\r\n"
                                          "よろしいですか？");
  return PNX_MsgBox(ctx, question, MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2,
                    QStringLiteral("質問")) == MsgAnswer::Yes;
}

QString PNX_BoolToCross(bool b) {
  return b ? kCross : QString();
}

// Anything other than exactly "×", empty text and spaces included, reads back as "0".
QString PNX_CrossToFlag(const QString& s) {
  return s == kCross ? QStringLiteral("1") : QStringLiteral("0");
}

QString PNX_BoolToCircle(bool b) {
  return b ? kCircle : QString();
}

QString PNX_CircleToFlag(const QString& s) {
  return s == kCircle ? QStringLiteral("1") : QStringLiteral("0");
}
