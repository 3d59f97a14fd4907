#pragma once

#include <QString>

class QWidget;
class RunContext;

// The path of a special folder by the old index 0-29 (21 the user's documents; any other
// index the desktop); empty when this system has no such folder or it does not exist.
QString PNX_GetSpecialFolder(int index);

// Hands a document to the desktop to open. When the file is missing, or no program opens
// files of its kind, a warning: `failure` as its first line, then why, then the file's path,
// so that the user can open it another way. False when that is known at once; the desktop's
// opener finds out later that no program took the file, and the same warning follows then.
bool PNX_OpenDocument(RunContext& ctx, const QString& path, const QString& failure);
// Opens manual 1 (通常メニュー編), 2 (分析メニュー編) or 3 (管理メニュー編) from the manual folder.
void PNX_HelpFileOpen(RunContext& ctx, QWidget* frm, int kind);
