#pragma once

#include <QString>

#include "platform/db/DbError.h"

// A database failure after which the connection is gone: the server shut the attachment or the
// database down (an administrator's DELETE FROM MON$ATTACHMENTS, gfix -shut), or the network
// failed. Nothing more can be read or written on the connection. Db throws it in place of a
// plain DbError when the attachment itself answers with one of Firebird's connection-lost
// codes, or the error's text is one of theirs.
class DbConnectionLost : public DbError {
 public:
  DbConnectionLost(const DbError& error, int status) : DbError(error), m_status(status) {}
  // Firebird's status code of the attachment (335544856 isc_att_shutdown, 335544727
  // isc_net_write_err, ...); 0 when only the text told.
  int status() const { return m_status; }
  // Whether a status code is one of a connection that is gone.
  static bool isLostStatus(int status);
  // Whether an error's text is Firebird's for a connection that is gone, for an error that
  // reached us as text only.
  static bool isLostText(const QString& message);
  // Whether the error is a DbConnectionLost: a statement on an open connection found it gone.
  // A connection that could not be opened at all is no lost one.
  static bool isLost(const std::exception& e);

 private:
  int m_status;
};
