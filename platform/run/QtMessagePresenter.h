#pragma once

#include "platform/run/MessagePresenter.h"

// Production presenter: a QMessageBox with the style's icon, buttons and default.
class QtMessagePresenter : public MessagePresenter {
 public:
  int show(const QString& text, int style, const QString& title) override;
};
