#pragma once

#include <QColor>
#include <QString>

class QDialog;
class QWidget;

// Every modal dialog, file dialog and colour dialog goes through one runner.
class DialogRunner {
 public:
  virtual ~DialogRunner() = default;
  // Shows the dialog modally and returns its result code.
  virtual int exec(QDialog& dialog) = 0;
  // The chosen path, or an empty text when the user cancelled.
  virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                               const QString& filter) = 0;
  virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                               const QString& filter) = 0;
  virtual QString existingDirectory(QWidget* parent, const QString& caption, const QString& folder) = 0;
  // An invalid colour when the user cancelled.
  virtual QColor color(QWidget* parent, const QColor& initial) = 0;
};
