/*
 * Implements the DialogRunner calls by handing each one straight to Qt: the given dialog runs its
 * own modal loop, files and folders come from QFileDialog's static choosers, and colours come from
 * QColorDialog.
 */
#include "platform/run/DialogRunner.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>

int QtDialogRunner::exec(QDialog& dialog) {
  return dialog.exec();
}

QString QtDialogRunner::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter) {
  // QFileDialog gives an empty text on cancel, which is the answer DialogRunner promises.
  return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString QtDialogRunner::saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                     const QString& filter) {
  return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

QString QtDialogRunner::existingDirectory(QWidget* parent, const QString& caption, const QString& folder) {
  return QFileDialog::getExistingDirectory(parent, caption, folder);
}

QColor QtDialogRunner::color(QWidget* parent, const QColor& initial) {
  // QColorDialog takes the colour before the parent, the reverse of this method's order.
  return QColorDialog::getColor(initial, parent);
}
