/*
 * Starts every save and open dialog in a folder outside the program's own, and moves the run's
 * current folder to the chosen file's folder unless the caller keeps it. PNX_FileDialogFolder
 * picks the first usable folder of the preferred one, the run's current one and the special
 * folder, falling back to home. The save dialog reopens in a loop until the user cancels or the
 * path passes both the output check and the replace question.
 */
#include "core/FileDialogs.h"

#include <QDir>
#include <QFileInfo>

#include "core/RunContext.h"
#include "core/Selection.h"
#include "platform/run/DialogRunner.h"

namespace {

// The program folder's own folders, beside the folder itself.
const char* const kOwnFolders[] = {"xlt", "ssf", "img", "HELP", "log", "backdb", "firebird", ".pnx-lock"};

// canonicalFilePath is empty for a path that does not exist yet, so the cleaned absolute path
// stands in; both sides of each comparison go through here, so "prog/xlt/../log" and "prog/log"
// compare equal.
QString canonical(const QString& path) {
  const QFileInfo info(path);
  const QString c = info.canonicalFilePath();
  return c.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : c;
}

// Skips blank text, anything that is not an existing folder, and the program's own folders.
bool usable(const RunContext& ctx, const QString& folder) {
  return !folder.trimmed().isEmpty() && QFileInfo(folder).isDir() && !PNX_InProgramFolders(ctx, folder);
}

QString proposed(RunContext& ctx, const QString& preferred, const QString& name) {
  const QString folder = PNX_FileDialogFolder(ctx, preferred);
  return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

// An empty path, a cancelled dialog, leaves the current folder as it was; the path is returned
// unchanged either way.
QString chosen(RunContext& ctx, const QString& path, CurrentFolder current) {
  if (!path.isEmpty() && current == CurrentFolder::Follow) ctx.currentFolder = QFileInfo(path).absolutePath();
  return path;
}

}  // namespace

bool PNX_InProgramFolders(const RunContext& ctx, const QString& path) {
  if (ctx.programDir.isEmpty() || path.trimmed().isEmpty()) return false;
  const QString program = canonical(ctx.programDir);
  const QString at = canonical(path);
  if (at == program) return true;
  for (const char* own : kOwnFolders) {
    const QString folder = program + u'/' + QLatin1String(own);
    // The added '/' keeps a sibling such as "prog/xlt2" from matching the own folder "prog/xlt".
    if (at == folder || at.startsWith(folder + u'/')) return true;
  }
  return false;
}

QString PNX_FileDialogFolder(RunContext& ctx, const QString& preferred) {
  for (const QString& folder : {preferred, ctx.currentFolder, PNX_GetSpecialFolder(21)}) {
    if (usable(ctx, folder)) return QDir::fromNativeSeparators(folder);
  }
  return QDir::homePath();
}

OutputTarget PNX_SaveFileName(RunContext& ctx, QWidget* parent, const QString& caption, const QString& preferred,
                              const QString& name, const QString& filter, CurrentFolder current,
                              const QString& extension) {
  QString proposal = proposed(ctx, preferred, name);
  for (;;) {
    QString path = ctx.dialogs.saveFileName(parent, caption, proposal, filter);
    if (path.isEmpty()) return {};
    // The suffix is compared without case, so "book.XLSX" stays as it is while "book" becomes
    // "book.xlsx" when the extension is "xlsx".
    if (!extension.isEmpty() && QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
      path += u'.' + extension;
    // The file is checked before the question about replacing it, and either way back the
    // dialog opens again on the name, as a dialog that stays open would. The writer checks
    // once more (a missing folder among them) just before it writes.
    const OutputTarget target(path);
    if (PNX_OutputFileAllowed(ctx, target, MissingFolder::Made) && PNX_ReplaceConfirmed(ctx, target, caption)) {
      chosen(ctx, path, current);
      return target;
    }
    // The dialog opens again on the name the user chose, extension included, rather than on the
    // first proposal.
    proposal = path;
  }
}

QString PNX_OpenFileName(RunContext& ctx, QWidget* parent, const QString& caption, const QString& preferred,
                         const QString& name, const QString& filter, CurrentFolder current) {
  return chosen(ctx, ctx.dialogs.openFileName(parent, caption, proposed(ctx, preferred, name), filter), current);
}
