#pragma once

#include <QString>
#include <optional>

class RunContext;

// The value of a key of the settings file, or the default when it is missing.
QString PNX_GetIniString(const QString& iniPath, const QString& section, const QString& key, const QString& def);
// The value, or nothing when the key is missing (a value of "$ERROR$XOXOX" reads as missing).
std::optional<QString> PNX_getIniData(const QString& iniPath, const QString& section, const QString& key);
// Reads PNX_Setting.ini into ctx.ini. A malformed line is reported and skipped.
void mdlCommon_GetIniData(RunContext& ctx);
// Deciphers an account value of the settings file; throws on a value that cannot be.
QString PNX_Decrypt(RunContext& ctx, const QString& value);
// Loads M_SERVER into the settings dictionary; false on any failure.
bool PNX_GetServerData(RunContext& ctx);
// Writes one settings item ("SECTION^KEY"); the item must exist. Errors reach the caller.
void PNX_SetServerData(RunContext& ctx, const QString& key, const QString& value);
