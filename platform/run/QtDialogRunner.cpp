#include "platform/run/QtDialogRunner.h"

#include <QColorDialog>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QRegularExpression>
#include <QTreeView>

#include "platform/run/NormalPointer.h"

void QtDialogRunner::keepOpeningSize(QDialog& dialog) {
  if (dialog.windowFlags() & Qt::WindowMaximizeButtonHint) return;
  if (!dialog.testAttribute(Qt::WA_Resized)) dialog.adjustSize();
  dialog.setFixedSize(dialog.size().expandedTo(dialog.minimumSizeHint()));
}

int QtDialogRunner::exec(QDialog& dialog) {
  NormalPointer pointer;
  keepOpeningSize(dialog);
  return dialog.exec();
}

namespace {

// The file list's dates in the Japanese form; the list model itself writes them in the form
// of the machine's locale.
class JapaneseDates : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    if (index.column() == 3 && role == Qt::DisplayRole) {
      if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
        return QLocale(QLocale::Japanese, QLocale::Japan)
            .toString(files->lastModified(mapToSource(index)), QStringLiteral("yyyy/MM/dd H:mm"));
    }
    return QIdentityProxyModel::data(index, role);
  }
};

// The list's icons and kinds told from the names alone. Qt's own provider reads the first
// bytes of a file to guess its kind: a file under /proc (kmsg) or /sys keeps that reading
// waiting for ever, and the dialog's close then waits on it. Nothing here opens a file.
class NamesOnly : public QFileIconProvider {
 public:
  QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
  QIcon icon(const QFileInfo& info) const override {
    if (info.isDir()) return QFileIconProvider::icon(Folder);
    if (info.isFile()) {
      const QIcon themed = QIcon::fromTheme(mimeOf(info).iconName());
      if (!themed.isNull()) return themed;
    }
    return QFileIconProvider::icon(File);
  }
  QString type(const QFileInfo& info) const override {
    if (!info.isFile()) return QFileIconProvider::type(info);
    const QMimeType mime = mimeOf(info);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
  }

 private:
  QMimeType mimeOf(const QFileInfo& info) const {
    return m_mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
  }
  QMimeDatabase m_mimes;
};

// Qt's dialog reads a typed name that holds a double quote as a list of quoted names
// ("a" "b") and takes another file than the one typed (a backup to 月末 "A".bak landed in A.bak
// of the folder shown): such a name is refused in the dialog, as the desktop's dialogs do.
class ProgramFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  void accept() override {
    const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name && name->text().contains(u'"')) {
      QMessageBox::warning(this, windowTitle(),
                           QStringLiteral("ファイル名に次の文字は使えません。\n\"\n別の名前を入力してください。"));
      return;
    }
    QFileDialog::accept();
  }
};


// The extension of the filter's first entry when it names just one ("CSVファイル(*.csv)" gives
// "csv"): a save dialog adds it to a name typed without an extension, as the desktop's does.
QString defaultSuffix(const QString& filter) {
  static const QRegularExpression single(QStringLiteral("\\(\\s*\\*\\.([^\\s*?.()]+)\\s*\\)\\s*$"));
  const QRegularExpressionMatch m = single.match(filter.section(QStringLiteral(";;"), 0, 0));
  return m.hasMatch() ? m.captured(1) : QString();
}

QString runFileDialog(QFileDialog& dialog) {
  NormalPointer pointer;
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

}  // namespace

QAbstractFileIconProvider* QtDialogRunner::namesOnly() {
  static NamesOnly provider;
  return &provider;
}

void QtDialogRunner::completeFileNames(QLineEdit& box) {
  const QPointer<QCompleter> before = box.completer();
  const QPointer<QAbstractItemModel> beforeModel = before ? before->model() : nullptr;
  // The provider is set before the list has a folder, so that no file is read at all.
  auto* files = new QFileSystemModel(&box);
  files->setIconProvider(namesOnly());
  files->setRootPath(QString());
  box.setCompleter(new QCompleter(files, &box));
  // The one it had goes, with its list (the box may have deleted that completer itself).
  if (before && before->parent() == &box) delete before;
  if (beforeModel && beforeModel->parent() == &box) delete beforeModel;
}

std::unique_ptr<QFileDialog> QtDialogRunner::fileDialog(QWidget* parent, const QString& caption, const QString& path,
                                                        const QString& filter, QFileDialog::AcceptMode accept,
                                                        QFileDialog::FileMode mode) {
  const QFileInfo at(path);
  const bool folder = path.isEmpty() || at.isDir();
  // Made on the root folder, whose list is harmless, and only then pointed at the folder asked
  // for, once the list reads no file any more.
  std::unique_ptr<QFileDialog> dialog = std::make_unique<ProgramFileDialog>(parent, caption, QDir::rootPath(), filter);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setIconProvider(namesOnly());
  dialog->setDirectory(path.isEmpty() ? QDir::currentPath() : folder ? path : at.absolutePath());
  dialog->setAcceptMode(accept);
  dialog->setFileMode(mode);
  // The name the dialog gives back carries the extension, so that the program checks, and
  // asks about replacing, the file it will write. The dialog asks nothing itself: its question
  // would come before the program's refusal of a file it may not write.
  if (accept == QFileDialog::AcceptSave) {
    dialog->setDefaultSuffix(defaultSuffix(filter));
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
  }
  if (mode == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
  dialog->setViewMode(QFileDialog::Detail);
  dialog->setProxyModel(new JapaneseDates(dialog.get()));
  if (!folder) dialog->selectFile(at.fileName());
  if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  dialog->resize(800, 480);
  return dialog;
}

QString QtDialogRunner::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter) {
  auto dialog = fileDialog(parent, caption, folder, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
  return runFileDialog(*dialog);
}

QString QtDialogRunner::saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                     const QString& filter) {
  auto dialog = fileDialog(parent, caption, proposed, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile);
  return runFileDialog(*dialog);
}

QString QtDialogRunner::existingDirectory(QWidget* parent, const QString& caption, const QString& folder) {
  auto dialog = fileDialog(parent, caption, folder, QString(), QFileDialog::AcceptOpen, QFileDialog::Directory);
  return runFileDialog(*dialog);
}

QColor QtDialogRunner::color(QWidget* parent, const QColor& initial) {
  NormalPointer pointer;
  return QColorDialog::getColor(initial, parent);
}
