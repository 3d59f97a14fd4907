#pragma once

#include <QString>

// Where the database is: embedded on a file when host is empty, else a Firebird server.
struct DbConfig {
  QString host;      // empty = embedded
  QString file;      // path of the database file (on the server's disk in server mode)
  QString user = QStringLiteral("SYSDBA");
  QString password = QStringLiteral("masterkey");

  bool embedded() const { return host.isEmpty(); }
  // The name the client library opens: "file" embedded, "host:file" through a server.
  QString connectName() const;
};
