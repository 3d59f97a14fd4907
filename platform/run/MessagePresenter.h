#pragma once

#include <QString>

// Message-box styles and answers keep the numbering the system has always used:
// buttons 0 OK / 4 Yes-No, icons 16 critical, 32 question, 48 warning, 64 information,
// 256 makes the second button the default.
namespace MsgStyle {
constexpr int OK = 0;
constexpr int OKCancel = 1;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Warning = 48;
constexpr int Information = 64;
constexpr int DefaultButton2 = 256;
}  // namespace MsgStyle

namespace MsgAnswer {
constexpr int OK = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
}  // namespace MsgAnswer

// Every message box of the program goes through one presenter.
class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // Shows the message and returns the button pressed (MsgAnswer).
  virtual int show(const QString& text, int style, const QString& title) = 0;
};

// The answer a box gives when the user just presses Enter.
int defaultAnswer(int style);

// Used by the automated runs of the real program: prints each message as one line on
// standard output and answers with the default button, so no box waits for a hand.
class EchoMessagePresenter : public MessagePresenter {
 public:
  int show(const QString& text, int style, const QString& title) override;
};
