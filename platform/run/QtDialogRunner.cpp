#include "platform/run/QtDialogRunner.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>

#include "platform/run/NormalPointer.h"

int QtDialogRunner::exec(QDialog& dialog) {
  NormalPointer pointer;
  return dialog.exec();
}

QString QtDialogRunner::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter) {
  NormalPointer pointer;
  return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString QtDialogRunner::saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                     const QString& filter) {
  NormalPointer pointer;
  return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

QString QtDialogRunner::existingDirectory(QWidget* parent, const QString& caption, const QString& folder) {
  NormalPointer pointer;
  return QFileDialog::getExistingDirectory(parent, caption, folder);
}

QColor QtDialogRunner::color(QWidget* parent, const QColor& initial) {
  NormalPointer pointer;
  return QColorDialog::getColor(initial, parent);
}
