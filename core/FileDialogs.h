#pragma once

#include <QString>

#include "core/OutputFile.h"

class QWidget;
class RunContext;

// Every file dialog of the program (CSV files, workbooks, PDF, backups, pictures) starts
// through these, so that none starts among the program's own files: the program folder and
// its folders (xlt, ssf, img, HELP, log, backdb, firebird), which several users may share.

// The folder a file dialog starts in: `preferred` (a screen's remembered folder, or a
// setting such as the estimate sheets' folder) when it is a folder outside the program's own;
// else the run's current folder (the user's documents after login, then the folder of the
// file chosen last); else the user's documents folder; else the home folder.
QString PNX_FileDialogFolder(RunContext& ctx, const QString& preferred = {});

// Whether path is the program folder or lies in one of the program's own folders.
bool PNX_InProgramFolders(const RunContext& ctx, const QString& path);

// What a chosen file does to the run's current folder: it becomes the chosen file's folder,
// as the desktop's file dialog leaves it, or stays (backup and restore).
enum class CurrentFolder { Follow, Keep };

// The save and the open dialog through the run's dialog runner, proposing `name` in the
// folder above. The chosen path, or an empty text when the user cancelled. A file chosen to
// save is resolved once and held to the output check (core/OutputFile.h), then, when it leads
// to a file that exists, the user is asked whether to replace it; a refusal or いいえ opens the
// dialog again on that name. The save gives back the target so resolved, for the writer to
// write that file. `extension` (without the dot) is the one a writer gives any name without
// it (the estimate book's xlsx): the name is then checked, asked about and given back with it.
OutputTarget PNX_SaveFileName(RunContext& ctx, QWidget* parent, const QString& caption, const QString& preferred,
                              const QString& name, const QString& filter,
                              CurrentFolder current = CurrentFolder::Follow, const QString& extension = {});
QString PNX_OpenFileName(RunContext& ctx, QWidget* parent, const QString& caption, const QString& preferred,
                         const QString& name, const QString& filter, CurrentFolder current = CurrentFolder::Follow);
