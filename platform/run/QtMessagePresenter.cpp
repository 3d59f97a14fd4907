#include "platform/run/QtMessagePresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/run/NormalPointer.h"

int QtMessagePresenter::show(const QString& text, int style, const QString& title) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(title);
  box.setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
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
