#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "core/Codes.h"
#include "core/HeldLock.h"
#include "platform/db/Db.h"

class MessagePresenter;
class RunControl;
class Clock;
class DialogRunner;
class HeldWorkFile;

// Values read from PNX_Setting.ini once at start.
struct IniValues {
  QString serverName;     // [Server] ServerName
  QString dataBaseName;   // [Server] DataBaseName
  QString userId;         // [Server] UserID, deciphered
  QString passWord;       // [Server] PassWord, deciphered
  double logLevel = 4;    // [Error] LogLevel
  int reportESRow = 0;    // [REPORT_ES] ROW
  QString reportESTax;    // [REPORT_ES] TAX
  DbConfig database;      // [Database] Host, File, User, Password
};

// Who is logged in, and the department and staff member selected last.
struct LoginState {
  QString userId;
  QString tnName;
  int tnno = 0;
  int bmno = 0;
  int bsno = 0;
  int accountMonth = 0;
  bool admin = false;
  int searchTnno = 0;
  int searchBmno = 0;
};

// The settings dictionary: M_SERVER rows keyed "SECTION^KEY_VAL", compared without case.
class ServerSettings {
 public:
  QString value(const QString& key) const { return m_values.value(key.toUpper()); }
  void set(const QString& key, const QString& value) { m_values.insert(key.toUpper(), value); }
  bool contains(const QString& key) const { return m_values.contains(key.toUpper()); }
  void clear() { m_values.clear(); }

 private:
  QHash<QString, QString> m_values;
};

// The 32 colours of the grids, calendars, charts and the day view, as red + 256 green +
// 65536 blue.
struct ColorTable {
  // The items in table order; an item's key in M_OPTION is "COLOR^" and its name.
  enum Item {
    GRID01, GRID02, LOCK, LVNEW, LVHL, LVHLDATE, LVNORMAL, LVNOVISIT, LVLOCAL, LVPLAN, LVCANCEL,
    LINEGRAPHBACK, LINEGRAPH01, LINEGRAPH02, LINEGRAPH03, LINEGRAPH04, CIRGRAPHBACK,
    CIRCLEGRAPH01, CIRCLEGRAPH02, CIRCLEGRAPH03, CIRCLEGRAPH04, CIRCLEGRAPH05, CIRCLEGRAPH06,
    CIRCLEGRAPH07, CIRCLEGRAPH08, CIRCLEGRAPH09, CIRCLEGRAPH10,
    DRMOVE, DROUT, DRIN, DRPLAN, DRHOLIDAY, kItemCount
  };
  std::array<int, 32> values{};
  int value(Item item) const { return values[item]; }
  QColor color(Item item) const {
    const int v = values[item];
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
  }
};

// Run-wide state: one object, built afresh by each test.
class RunContext {
 public:
  RunContext(const QString& programDir, MessagePresenter& presenter, RunControl& run, Clock& clock,
             DialogRunner& dialogs);
  ~RunContext();

  QString programDir;   // the folder of the executable
  QString logFolder;    // programDir + "/log/"
  QString iniFilePath;  // programDir + "/PNX_Setting.ini"
  IniValues ini;
  ServerSettings serverData;
  int referMode = 0;
  LoginState login;
  // The totalling pattern selected last on the statistics screen (gSearchPSEQ): 0 at start,
  // kept across logins.
  int searchPseq = 0;
  ColorTable colors;
  std::unique_ptr<Db> connection;
  // Where the next file dialog starts unless its screen knows better (core/FileDialogs.h): the
  // user's documents after login, then the folder of the file chosen last.
  QString currentFolder;
  // The folder of this run's working files (see core/WorkFolder.h); made when first needed.
  std::unique_ptr<HeldWorkFile> runFolder;
  // The unit list of the estimate sheet, most used first (estimates/EstimateSheetData.h): read
  // once a run and dropped when a save stores estimate lines.
  std::optional<QStringList> estimateUnits;
  // The one output workbook of the analysis prints and the progress report (gAnalyzeOutFile).
  QString analyzeOutFile;
  // The list whose grid the CSV save dialog is writing (gCSVOutKind); None while it is closed.
  CSVOutKind csvOutKind = CSVOutKind::None;
  // The locks this run holds (core/Exclusive.h): a lock of its own is not a leftover to ask about.
  QSet<HeldLock> heldLocks;
  // This run's mark in the locks it takes (T_HAITA.EXSESSION), never 0: two runs of one user ID
  // hold, release and lose their locks apart.
  const qint64 session;
  // The estimates area's watch over the workbooks this run handed to the desktop spreadsheet
  // (estimates/ExcelHandOver.h); made at the first hand-over.
  std::unique_ptr<QObject> excelWatch;

  MessagePresenter& presenter;
  // Ends the run; an abrupt end goes through endAbruptly() below, which releases this run's
  // locks first.
  RunControl& run;
  Clock& clock;
  DialogRunner& dialogs;

  // The open connection; throws DbError when there is none.
  Db& db();
  // Ends the run at once through the run control (the unexpected error, a signal), after
  // releasing the edit locks this run holds: the end of the process runs no destructor, so no
  // guard would release them, and a lock left behind blocks its screen for everyone.
  void endAbruptly(int status);
  // The database file the program uses unless the settings file names another.
  QString defaultDatabaseFile() const;
};
