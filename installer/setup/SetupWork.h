#pragma once

#include <QString>
#include <functional>

// What setup is asked to do: the folder the program goes into and the first administrator
// of a new database (left empty where the folder already holds one).
struct SetupRequest {
  QString prefix;
  QString userId;
  QString password;
  QString name;
};

// The work of setup without a window: the program folder copied from the delivery folder
// and checked against its file list, the database made by the installed pnxadmin, and the
// desktop launcher. Each step returns an empty text, or what stopped it.
class SetupWork {
 public:
  SetupWork(const QString& deliveryFolder, std::function<void(const QString&)> say);

  QString copyProgram(const QString& prefix);
  QString makeDatabase(const SetupRequest& request);
  QString writeLauncher(const QString& prefix);

  // Where the launcher goes: applications/ under $XDG_DATA_HOME, or ~/.local/share.
  static QString launcherFile();
  // The database file of a folder as the program makes it by default (embedded).
  static QString defaultDatabase(const QString& prefix);
  // The rules pnxadmin applies to the first administrator; an empty text when they hold.
  static QString checkAdministrator(const QString& userId, const QString& password);

 private:
  QString m_delivery;
  std::function<void(const QString&)> m_say;
};
