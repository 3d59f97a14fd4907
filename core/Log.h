#pragma once

#include <QString>

class RunContext;

// The daily log file log/yyyymmdd.log: "HH:MM:SS text" lines, UTF-8, CR LF. The writers never
// report their own failures; fEnd ends the run once the line is written (a logged critical
// message).
void PNX_WriteLog(RunContext& ctx, const QString& text, bool fEnd = false);
// Appends one line without a time stamp to log/<name>.log, in code page 932 with CR LF (the
// import error log; the daily log stays UTF-8).
void PNX_WriteLogFile(RunContext& ctx, const QString& text, const QString& name, bool fEnd = false);
// Deletes the files of the log folder last modified more than OPTION^LOG months ago.
void PNX_SysLogDelete(RunContext& ctx);

bool PNX_FolderExists(const QString& path);
bool PNX_FileExists(const QString& path);
bool PNX_CreateFolder(RunContext& ctx, const QString& path);
bool PNX_MakeFile(RunContext& ctx, const QString& path);
bool PNX_DelFile(RunContext& ctx, const QString& path);
