#pragma once

#include "platform/run/DialogRunner.h"

// Production runner: Qt's own modal loop, file dialogs and colour dialog.
class QtDialogRunner : public DialogRunner {
 public:
  int exec(QDialog& dialog) override;
  QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                       const QString& filter) override;
  QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                       const QString& filter) override;
  QString existingDirectory(QWidget* parent, const QString& caption, const QString& folder) override;
  QColor color(QWidget* parent, const QColor& initial) override;
};
