/*
 * Reads the settings file into the run's ini values, and loads and writes the M_SERVER settings
 * dictionary. mdlCommon_GetIniData reads each key through shared helpers. These reject unusable
 * values with their line number, and keep each default on a missing, empty or rejected value.
 * After reading, it shows one warning for unreadable lines and one for rejected values.
 * PNX_GetServerData rebuilds the dictionary from the table on each call and adds the manual and
 * template folders under the program folder.
 */
#include "core/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/ini/Cipher.h"
#include "platform/ini/IniFile.h"

namespace {
// A default no real key should hold, which tells a missing key from an empty one; a stored value
// of exactly this text reads as missing too.
const QLatin1String kMissing("$ERROR$XOXOX");
}

QString PNX_GetIniString(const QString& iniPath, const QString& section, const QString& key, const QString& def) {
  return IniFile(iniPath).value(section, key, def);
}

std::optional<QString> PNX_getIniData(const QString& iniPath, const QString& section, const QString& key) {
  const QString v = PNX_GetIniString(iniPath, section, key, kMissing);
  if (v == kMissing) return std::nullopt;
  return v;
}

QString PNX_Decrypt(RunContext& ctx, const QString& value) {
  return Cipher::decrypt(value, Cipher::passPhrase(QFileInfo(ctx.iniFilePath).absolutePath()));
}

void mdlCommon_GetIniData(RunContext& ctx) {
  const IniFile ini(ctx.iniFilePath);
  // Values that cannot be used: "[section] key (line n): why"; each keeps its default.
  QStringList wrong;
  auto reject = [&](const char* section, const char* key, const QString& why) {
    wrong << QStringLiteral("[%1] %2 (%3行目): %4")
                 .arg(QLatin1String(section), QLatin1String(key))
                 .arg(ini.line(QLatin1String(section), QLatin1String(key)))
                 .arg(why);
  };
  auto read = [&](const char* section, const char* key) -> std::optional<QString> {
    const QString v = ini.value(QLatin1String(section), QLatin1String(key), kMissing);
    if (v == kMissing) return std::nullopt;
    for (const QChar c : v) {
      // Any character below 0x20 other than tab rejects the whole value.
      if (c.unicode() < 0x20 && c != u'\t') {
        reject(section, key, QStringLiteral("制御文字を含んでいます。"));
        return std::nullopt;
      }
    }
    return v;
  };
  auto keep = [](QString& target, const std::optional<QString>& v) {
    // An empty value keeps the default without a rejection.
    if (v && !v->isEmpty()) target = *v;
  };
  // An enciphered value that does not decipher (a plain value, another pass phrase) reads as
  // missing.
  auto deciphered = [&](const char* section, const char* key) -> std::optional<QString> {
    const std::optional<QString> v = read(section, key);
    if (!v) return std::nullopt;
    try {
      return PNX_Decrypt(ctx, *v);
    } catch (const CipherError&) {
      reject(section, key, QStringLiteral("暗号化された値として読めません。"));
      return std::nullopt;
    }
  };
  try {
    keep(ctx.ini.serverName, read("Server", "ServerName"));
    keep(ctx.ini.dataBaseName, read("Server", "DataBaseName"));
    keep(ctx.ini.userId, deciphered("Server", "UserID"));
    keep(ctx.ini.passWord, deciphered("Server", "PassWord"));
    // Set before reading, so a blank or rejected LogLevel leaves 4 even on a second call.
    ctx.ini.logLevel = 4;
    if (const auto level = read("Error", "LogLevel"); level && !level->trimmed().isEmpty()) {
      bool ok = false;
      const double n = level->trimmed().toDouble(&ok);
      if (ok)
        ctx.ini.logLevel = n;
      else
        reject("Error", "LogLevel", QStringLiteral("数値ではありません。"));
    }
    // A value of only spaces is not empty here; it reaches toInt as empty text and is rejected as
    // not an integer.
    if (const auto row = read("REPORT_ES", "ROW"); row && !row->isEmpty()) {
      bool ok = false;
      const int n = row->trimmed().toInt(&ok);
      if (ok)
        ctx.ini.reportESRow = n;
      else
        reject("REPORT_ES", "ROW", QStringLiteral("整数ではありません。"));
    }
    keep(ctx.ini.reportESTax, read("REPORT_ES", "TAX"));

    // Where the database is: embedded on the program folder's file unless a host is set.
    keep(ctx.ini.database.host, read("Database", "Host"));
    keep(ctx.ini.database.file, read("Database", "File"));
    // An embedded file named without a folder path is the program folder's, wherever the
    // program was started from; a server's path is the server's business.
    if (ctx.ini.database.embedded() && QDir::isRelativePath(ctx.ini.database.file))
      ctx.ini.database.file = QDir(ctx.programDir).filePath(ctx.ini.database.file);
    keep(ctx.ini.database.user, read("Database", "User"));
    const QString dbPassword = deciphered("Database", "Password").value_or(QString());
    // A missing, empty or undecipherable password keeps the current one.
    if (!dbPassword.isEmpty()) ctx.ini.database.password = dbPassword;
  } catch (const std::exception& e) {
    // The warnings below still follow, with whatever was read before the failure.
    PNX_UnexpectedError(ctx, QStringLiteral("mdlCommon_GetIniData"), e, true);
  }
  const QString file = QFileInfo(ctx.iniFilePath).fileName();
  if (!ini.malformedLines().isEmpty()) {
    PNX_MsgBox(ctx,
               QStringLiteral("設定ファイル %1 の次の行は読み取れないため無視しました。\r\n%2")
                   .arg(file, PNX_EchoText(ini.malformedLines().join(QStringLiteral("\r\n")), 1000)),
               48, QStringLiteral("警告"));
  }
  if (!wrong.isEmpty()) {
    PNX_MsgBox(ctx,
               QStringLiteral("設定ファイル %1 の次の値は使えないため、既定の値で続けます。\r\n%2")
                   .arg(file, wrong.join(QStringLiteral("\r\n"))),
               48, QStringLiteral("警告"));
  }
}

bool PNX_GetServerData(RunContext& ctx) {
  try {
    ctx.serverData.clear();
    QSqlQuery q = ctx.db().exec(QStringLiteral("SELECT * FROM M_SERVER"));
    while (q.next()) {
      // A row with a Null section or key stops the load with false, leaving the rows read so far
      // and neither fixed folder.
      if (q.value(QStringLiteral("SECTION")).isNull() || q.value(QStringLiteral("KEY_VAL")).isNull())
        return false;
      ctx.serverData.set(q.value(QStringLiteral("SECTION")).toString().trimmed() + u'^' +
                             q.value(QStringLiteral("KEY_VAL")).toString().trimmed(),
                         q.value(QStringLiteral("STR_VAL")).toString().trimmed());
    }
    // Set after the rows, so these two folders override any stored row with the same keys.
    ctx.serverData.set(QStringLiteral("SHEET^XLTSHEET"), ctx.programDir + QStringLiteral("/xlt"));
    ctx.serverData.set(QStringLiteral("MANUAL^HELP"), ctx.programDir + QStringLiteral("/HELP"));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void PNX_SetServerData(RunContext& ctx, const QString& key, const QString& value) {
  const QString section = key.section(u'^', 0, 0);
  const QString keyVal = key.section(u'^', 1, 1);
  // The key splits into its first two ^ parts: MANUAL^HELP updates SECTION MANUAL, KEY_VAL HELP.
  // Only an existing row changes, and ctx.serverData keeps its old value until the next load.
  ctx.db().execute(QStringLiteral("UPDATE M_SERVER SET  STR_VAL = ? WHERE SECTION = ? AND KEY_VAL = ?"),
                   {value, section, keyVal});
}
