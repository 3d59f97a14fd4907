#include "platform/report/ReportPrintDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>

#include "platform/run/DialogRunner.h"
#include "platform/run/QtDialogRunner.h"

ReportPrintDialog::ReportPrintDialog(QPrinter& printer, DialogRunner& dialogs, QWidget* parent)
    : QPrintDialog(&printer, parent), m_dialogs(dialogs) {
  setObjectName(QStringLiteral("ReportPrintDialog"));
  m_printers = findChild<QComboBox*>(QStringLiteral("printers"));
  m_file = findChild<QLineEdit*>(QStringLiteral("filename"));
  if (m_file) QtDialogRunner::completeFileNames(*m_file);
  if (auto* button = findChild<QAbstractButton*>(QStringLiteral("fileBrowser"))) {
    disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    connect(button, &QAbstractButton::clicked, this, &ReportPrintDialog::browse);
  }
  if (auto* buttons = findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly)) {
    disconnect(buttons, SIGNAL(accepted()), this, nullptr);
    connect(buttons, &QDialogButtonBox::accepted, this, &ReportPrintDialog::print);
  }
}

QString ReportPrintDialog::outputFile() const {
  const QString typed = m_file ? m_file->text() : QString();
  return QDir::isRelativePath(typed) ? QDir::homePath() + u'/' + typed : typed;
}

bool ReportPrintDialog::printsToFile() const { return m_file && m_file->isEnabled(); }

void ReportPrintDialog::print() {
  const bool toFile = printsToFile();
  if (toFile && acceptFile && !acceptFile(outputFile())) return;
  // Qt's own checks follow (page options); its check of the file, which opens it, is left out
  // while the box is disabled, the file having passed the program's.
  if (toFile) m_file->setEnabled(false);
  const bool checked = QMetaObject::invokeMethod(this, "_q_checkFields");
  if (toFile) m_file->setEnabled(true);
  if (!checked) accept();
}

void ReportPrintDialog::browse() {
  const QString chosen =
      m_dialogs.saveFileName(this, QPrintDialog::tr("Print To File ..."), outputFile(), QStringLiteral("PDF (*.pdf)"));
  if (chosen.isEmpty() || !m_file) return;
  m_file->setText(chosen);
  // Print to a PDF file, as the button of Qt's own dialog chooses it.
  if (m_printers) m_printers->setCurrentIndex(m_printers->count() - 1);
}
