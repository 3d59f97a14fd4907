#include "platform/run/QtMessagePresenter.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "platform/run/NormalPointer.h"

namespace {

// The longest run of a line shown without a place to wrap it: a file name of hundreds of
// letters would make the box wider than the screen, and the label cuts it.
constexpr int kLongestRun = 60;
const QChar kWrapHere(0x200B);  // a zero-width space: a place to wrap, never seen

QString wrappable(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 16);
  int run = 0;
  for (const QChar c : text) {
    out += c;
    if (c.isSpace() || c.script() == QChar::Script_Han || c.script() == QChar::Script_Hiragana ||
        c.script() == QChar::Script_Katakana) {
      run = 0;
    } else if (++run >= kLongestRun || c == u'/' || c == u'\\') {
      out += kWrapHere;
      run = 0;
    }
  }
  return out;
}

// A message box that copies its text (Ctrl+C) as the message says it, without the places to
// wrap put in for the screen.
class ProgramMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    QMessageBox::keyPressEvent(e);
    if (e == QKeySequence::Copy)
      if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(clipboard->text().remove(kWrapHere));
  }
};

}  // namespace

int QtMessagePresenter::show(const QString& text, int style, const QString& title) {
  // Over the dialog that is running (a file or print dialog whose file is refused), so that the
  // box stands centred on it rather than wherever the window system puts a box of no window.
  QWidget* over = QApplication::activeModalWidget();
  if (!over) over = QApplication::activeWindow();
  const QString shown = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
  ProgramMessageBox box(over);
  box.setWindowTitle(title);
  box.setText(wrappable(shown));
  switch (style & 0x70) {
    case MsgStyle::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgStyle::Question: box.setIcon(QMessageBox::Question); break;
    case MsgStyle::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgStyle::Information: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  struct Choice { QMessageBox::StandardButton button; int answer; };
  QList<Choice> choices;
  switch (style & 0x7) {
    case MsgStyle::OKCancel:
      choices = {{QMessageBox::Ok, MsgAnswer::OK}, {QMessageBox::Cancel, MsgAnswer::Cancel}};
      break;
    case MsgStyle::YesNoCancel:
      choices = {{QMessageBox::Yes, MsgAnswer::Yes}, {QMessageBox::No, MsgAnswer::No},
                 {QMessageBox::Cancel, MsgAnswer::Cancel}};
      break;
    case MsgStyle::YesNo:
      choices = {{QMessageBox::Yes, MsgAnswer::Yes}, {QMessageBox::No, MsgAnswer::No}};
      break;
    default:
      choices = {{QMessageBox::Ok, MsgAnswer::OK}};
      break;
  }
  QMessageBox::StandardButtons set;
  for (const Choice& c : choices) set |= c.button;
  box.setStandardButtons(set);
  const int def = (style & MsgStyle::DefaultButton2) && choices.size() > 1 ? 1 : 0;
  box.setDefaultButton(choices[def].button);
  // The close box of a Yes/No question counts as the default answer; one that offers キャンセル
  // cancels.
  box.setEscapeButton((style & 0x7) == MsgStyle::YesNoCancel ? QMessageBox::Cancel
                      : choices.size() > 1                   ? choices[def].button
                                                              : choices[0].button);
  NormalPointer pointer;
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const Choice& c : choices)
    if (c.button == pressed) return c.answer;
  return defaultAnswer(style);
}
