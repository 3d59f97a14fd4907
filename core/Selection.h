#pragma once

#include <QString>

class QWidget;
class RunContext;

// The path of a special folder by the old index 0-29 (21 the user's documents; any other
// index the desktop); empty when this system has no such folder or it does not exist.
QString PNX_GetSpecialFolder(int index);

// Hands a document to the desktop to open; returns a number of at least 32 when that
// worked, else a reason in the old form (2: file not found, 31: nothing opens it).
int PNX_ShellOpen(const QString& path);
// Opens manual 1 (通常メニュー編), 2 (分析メニュー編) or 3 (管理メニュー編) from the manual folder.
void PNX_HelpFileOpen(RunContext& ctx, QWidget* frm, int kind);
