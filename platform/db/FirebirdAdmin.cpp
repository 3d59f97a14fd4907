/*
 * Runs Firebird administration through the engine's own client interface: making, dropping,
 * backing up, restoring and validating databases. Each public operation runs its body inside
 * guarded(), which hands it a throwing status wrapper and turns any Firebird exception into a
 * DbError carrying the formatted message. The service operations go through runService(), which
 * attaches to the service manager, lets the caller fill the start buffer, starts the action, then
 * queries repeatedly, collecting output and feeding standard input from a file when the service
 * asks for it.
 */
#include "platform/db/FirebirdAdmin.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <functional>

#include "platform/db/DbError.h"

using namespace Firebird;

namespace {

// Formats the status vector into a 1024-byte buffer and trims the surrounding whitespace.
QString statusText(IStatus* status) {
  char buf[1024];
  IMaster* master = fb_get_master_interface();
  master->getUtilInterface()->formatStatus(buf, sizeof buf, status);
  return QString::fromUtf8(buf).trimmed();
}

// The body gets a wrapper over a fresh status; a Firebird error comes out as a DbError, with the
// raw status disposed on that path and on success.
template <typename F>
void guarded(F&& body) {
  IMaster* master = fb_get_master_interface();
  IStatus* raw = master->getStatus();
  ThrowStatusWrapper status(raw);
  try {
    body(status);
  } catch (const FbException& e) {
    // The text is taken from the exception's status before the raw status is disposed.
    const QString text = statusText(e.getStatus());
    raw->dispose();
    throw DbError(text);
  }
  raw->dispose();
}

// Embedded gives the local "service_mgr"; otherwise the host is put in front, so host "db1" gives
// "db1:service_mgr".
QByteArray serviceName(const DbConfig& config) {
  return (config.embedded() ? QStringLiteral("service_mgr") : config.host + QStringLiteral(":service_mgr"))
      .toUtf8();
}

// The largest block of standard input one query may carry: the item's length is 16 bits.
constexpr unsigned kMaxInputBlock = 60000;

// Little-endian: the bytes {0x10, 0x27} with `bytes` 2 give 0x2710, that is 10000.
unsigned readNumber(const unsigned char* p, int bytes) {
  unsigned n = 0;
  for (int i = bytes - 1; i >= 0; --i) n = (n << 8) | p[i];
  return n;
}

// Starts a service action and reads its output until it ends; returns the output. With
// `input` the service's standard input is that file, handed over block by block as the
// service asks, up to `inputEnd` when that is given; without, a service that asks for input
// fails at once. Either way it never
// reads the program's own standard input or terminal. An error of the action comes back
// through the status of the query.
QString runService(ThrowStatusWrapper& status, const DbConfig& config,
                   const std::function<void(IXpbBuilder*)>& fillStart, QFile* input = nullptr,
                   qint64 inputEnd = -1) {
  IMaster* master = fb_get_master_interface();
  IUtil* util = master->getUtilInterface();
  IXpbBuilder* attach = util->getXpbBuilder(&status, IXpbBuilder::SPB_ATTACH, nullptr, 0);
  attach->insertString(&status, isc_spb_user_name, config.user.toUtf8().constData());
  attach->insertString(&status, isc_spb_password, config.password.toUtf8().constData());
  IProvider* prov = master->getDispatcher();
  IService* svc = prov->attachServiceManager(&status, serviceName(config).constData(),
                                             attach->getBufferLength(&status), attach->getBuffer(&status));
  // The attach buffer is only needed for the attach call itself.
  attach->dispose();
  IXpbBuilder* start = util->getXpbBuilder(&status, IXpbBuilder::SPB_START, nullptr, 0);
  QByteArray output;
  try {
    // The caller's items must be in the start buffer before start() sends it.
    fillStart(start);
    svc->start(&status, start->getBufferLength(&status), start->getBuffer(&status));
    start->dispose();
    start = nullptr;
    // With input, each query also asks whether the service wants standard input.
    const unsigned char withInput[] = {isc_info_svc_to_eof, isc_info_svc_stdin};
    const unsigned char outputOnly[] = {isc_info_svc_to_eof};
    QByteArray send;
    // The byte count the service asked for in its last answer; 0 on the first query.
    unsigned wanted = 0;
    unsigned char out[16384];
    for (;;) {
      send.clear();
      if (wanted > 0) {
        qint64 size = std::min(wanted, kMaxInputBlock);
        // Never reads past `inputEnd`: with an end of 100000, a position of 90000 and 20000
        // wanted, size is 10000; at or past the end it is 0.
        if (inputEnd >= 0) size = std::clamp<qint64>(inputEnd - input->pos(), 0, size);
        const QByteArray block = input->read(size);
        // An empty block is the end of the file: the service sees it as such.
        send.append(char(isc_info_svc_line));
        // Two-byte little-endian length, which kMaxInputBlock keeps below 65536.
        send.append(char(block.size() & 0xFF));
        send.append(char(block.size() >> 8));
        send.append(block);
      }
      // On a query with nothing to send, the buffer holds only this end tag.
      send.append(char(isc_info_end));
      if (input)
        svc->query(&status, unsigned(send.size()), reinterpret_cast<const unsigned char*>(send.constData()),
                   sizeof withInput, withInput, sizeof out, out);
      else
        svc->query(&status, unsigned(send.size()), reinterpret_cast<const unsigned char*>(send.constData()),
                   sizeof outputOnly, outputOnly, sizeof out, out);
      bool more = false;
      wanted = 0;
      const unsigned char* p = out;
      const unsigned char* const end = out + sizeof out;
      // Walks the tagged items of the answer until the end tag or the end of the buffer.
      while (p < end && *p != isc_info_end) {
        const unsigned char item = *p++;
        if (item == isc_info_svc_to_eof || item == isc_info_svc_line) {
          // Each text item is a two-byte length followed by that many bytes of output.
          const unsigned len = readNumber(p, 2);
          output.append(reinterpret_cast<const char*>(p + 2), int(len));
          p += 2 + len;
        } else if (item == isc_info_svc_stdin) {
          // A four-byte count of the bytes the service wants on the next query.
          wanted = readNumber(p, 4);
          p += 4;
        } else if (item == isc_info_truncated || item == isc_info_data_not_ready || item == isc_info_svc_timeout) {
          more = true;
        } else {
          // Caught below, so the service handle is released before the error leaves.
          throw DbError(QStringLiteral("unexpected answer %1 from the service manager").arg(item));
        }
      }
      // The loop ends only when the answer neither reports pending output nor asks for input.
      if (!more && wanted == 0) break;
    }
    svc->detach(&status);
  } catch (...) {
    // start is null once disposed, so a failure after start() does not dispose it twice.
    if (start) start->dispose();
    svc->release();
    throw;
  }
  return QString::fromUtf8(output).trimmed();
}

// gbak reports some failures only in its output, with the status left clean.
void requireNoError(const QString& output) {
  // The match is case-sensitive, and the whole output becomes the error text.
  if (output.contains(QLatin1String("ERROR"), Qt::CaseSensitive)) throw DbError(output);
}

}  // namespace

namespace FirebirdAdmin {

// Sets page size 16384 and UTF8 both as the database's character set and as the connection's; only
// Cached turns forced writes off, and Forced leaves the engine's setting. The new attachment is
// detached at once.
void createDatabase(const DbConfig& config, Writes writes) {
  guarded([&](ThrowStatusWrapper& status) {
    IMaster* master = fb_get_master_interface();
    IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertInt(&status, isc_dpb_page_size, 16384);
    dpb->insertString(&status, isc_dpb_user_name, config.user.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_password, config.password.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    if (writes == Writes::Cached) dpb->insertInt(&status, isc_dpb_force_write, 0);
    const QByteArray name = config.connectName().toUtf8();
    IAttachment* att = master->getDispatcher()->createDatabase(
        &status, name.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    dpb->dispose();
    att->detach(&status);
  });
}

// Attaches with the user and password, then drops the database through that attachment.
void dropDatabase(const DbConfig& config) {
  guarded([&](ThrowStatusWrapper& status) {
    IMaster* master = fb_get_master_interface();
    IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, config.user.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_password, config.password.toUtf8().constData());
    const QByteArray name = config.connectName().toUtf8();
    IAttachment* att = master->getDispatcher()->attachDatabase(
        &status, name.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    dpb->dispose();
    att->dropDatabase(&status);
  });
}

// Names the database by config.file rather than connectName(), and the backup file in the local
// file-name encoding.
void backup(const DbConfig& config, const QString& backupFile) {
  guarded([&](ThrowStatusWrapper& status) {
    const QString output = runService(status, config, [&](IXpbBuilder* spb) {
      spb->insertTag(&status, isc_action_svc_backup);
      spb->insertString(&status, isc_spb_dbname, config.file.toUtf8().constData());
      spb->insertString(&status, isc_spb_bkp_file, QFile::encodeName(backupFile).constData());
    });
    requireNoError(output);
  });
}

void restore(const DbConfig& config, const QString& backupFile, const QString& newDatabaseFile, qint64 length) {
  // The backup is handed over as the service's standard input: a file that ends early then
  // fails the restore, where gbak reading the file itself would ask for the next volume.
  QFile input(backupFile);
  // Opened before guarded(), so a file that cannot be opened fails with Qt's message, before any
  // Firebird call.
  if (!input.open(QIODevice::ReadOnly)) throw DbError(input.errorString());
  guarded([&](ThrowStatusWrapper& status) {
    const QString output = runService(
        status, config,
        [&](IXpbBuilder* spb) {
          spb->insertTag(&status, isc_action_svc_restore);
          // With "stdin" as the backup file, the service reads the backup from its standard input,
          // which runService() serves from `input`.
          spb->insertString(&status, isc_spb_bkp_file, "stdin");
          spb->insertString(&status, isc_spb_dbname, newDatabaseFile.toUtf8().constData());
          // isc_spb_res_create makes a new database and does not replace an existing file.
          spb->insertInt(&status, isc_spb_options, isc_spb_res_create);
          spb->insertInt(&status, isc_spb_res_page_size, 16384);
        },
        &input, length);
    requireNoError(output);
  });
}

// The report is returned as the service printed it, with no check for "ERROR".
QString validate(const DbConfig& config) {
  QString report;
  guarded([&](ThrowStatusWrapper& status) {
    report = runService(status, config, [&](IXpbBuilder* spb) {
      spb->insertTag(&status, isc_action_svc_repair);
      spb->insertString(&status, isc_spb_dbname, config.file.toUtf8().constData());
      spb->insertInt(&status, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full);
    });
  });
  return report;
}

}  // namespace FirebirdAdmin
