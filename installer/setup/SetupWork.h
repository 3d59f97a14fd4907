#pragma once

#include <QString>
#include <QStringList>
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
  // After a step stopped: takes away what the steps made (the files placed where there was
  // none, what the database step added to the program folder, the folders made on the way),
  // never a file or folder that was there before.
  void removeMade();

  // Where the launcher goes: applications/ under $XDG_DATA_HOME, or ~/.local/share.
  static QString launcherFile();
  // The database file of a folder as the program makes it by default (embedded).
  static QString defaultDatabase(const QString& prefix);
  // A folder whose path the database engine would read as something else ("host:file"), a
  // place of the system (systemPlace), or one setup cannot write (the folder, or where it
  // would be made, not writableFolder); an empty text when it can hold the program.
  static QString checkFolder(const QString& prefix);
  // Whether setup may make files and folders in an existing folder: the system lets it, and
  // the folder is not marked read-only.
  static bool writableFolder(const QString& folder);
  // Whether `folder` lies under /proc, /sys or /dev (links resolved) or on another of the
  // file systems that show the system itself as files, where nothing of the user's belongs
  // and a read may wait for ever. Nothing is opened or read.
  static bool systemPlace(const QString& folder);
  // The rules pnxadmin applies to the first administrator; an empty text when they hold.
  static QString checkAdministrator(const QString& userId, const QString& password);

 private:
  // Makes the folder and those above it that are missing, remembering which it made.
  bool makeFolder(const QString& path);

  QString m_delivery;
  std::function<void(const QString&)> m_say;
  QStringList m_madeFolders;  // outermost first
  QStringList m_placed;       // files put where there was none
  QString m_databaseFolder;   // where the database step ran, and what that folder held before
  QStringList m_heldBefore;
};
