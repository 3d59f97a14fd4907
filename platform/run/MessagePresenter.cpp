/*
 * Works out the button a message box answers when Enter is pressed, and echoes each message as one
 * output line instead of showing a box.
 */
#include "platform/run/MessagePresenter.h"

#include <cstdio>

int defaultAnswer(int style) {
  // The low three bits pick the buttons: style 292 (256+32+4) gives 4, YesNo, with the second
  // button default, so No (7).
  const int buttons = style & 0x7;
  const bool second = (style & MsgStyle::DefaultButton2) != 0;
  switch (buttons) {
    case MsgStyle::OKCancel: return second ? MsgAnswer::Cancel : MsgAnswer::OK;
    case MsgStyle::YesNoCancel: return second ? MsgAnswer::No : MsgAnswer::Yes;
    case MsgStyle::YesNo: return second ? MsgAnswer::No : MsgAnswer::Yes;
    default: return MsgAnswer::OK;
  }
}

int EchoMessagePresenter::show(const QString& text, int style, const QString& title) {
  const QString line = QStringLiteral("PNX-MSG|%1|%2|%3\n")
                           .arg(style)
                           .arg(title, QString(text).replace(QLatin1String("\r\n"), QLatin1String("\\n")));
  std::fputs(line.toUtf8().constData(), stdout);
  // Flushed so that a reader of the pipe gets the line at once.
  std::fflush(stdout);
  return defaultAnswer(style);
}
