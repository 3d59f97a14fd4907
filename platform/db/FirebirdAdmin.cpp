#include "platform/db/FirebirdAdmin.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QFile>

#include "platform/db/DbError.h"

using namespace Firebird;

namespace {

QString statusText(IStatus* status) {
  char buf[1024];
  IMaster* master = fb_get_master_interface();
  master->getUtilInterface()->formatStatus(buf, sizeof buf, status);
  return QString::fromUtf8(buf).trimmed();
}

template <typename F>
void guarded(F&& body) {
  IMaster* master = fb_get_master_interface();
  IStatus* raw = master->getStatus();
  ThrowStatusWrapper status(raw);
  try {
    body(status);
  } catch (const FbException& e) {
    const QString text = statusText(e.getStatus());
    raw->dispose();
    throw DbError(text);
  }
  raw->dispose();
}

QByteArray serviceName(const DbConfig& config) {
  return (config.embedded() ? QStringLiteral("service_mgr") : config.host + QStringLiteral(":service_mgr"))
      .toUtf8();
}

// Starts a service action and reads its output until it ends; an error of the action
// comes back through the status of the query.
void runService(ThrowStatusWrapper& status, const DbConfig& config,
                const std::function<void(IXpbBuilder*)>& fillStart) {
  IMaster* master = fb_get_master_interface();
  IUtil* util = master->getUtilInterface();
  IXpbBuilder* attach = util->getXpbBuilder(&status, IXpbBuilder::SPB_ATTACH, nullptr, 0);
  attach->insertString(&status, isc_spb_user_name, config.user.toUtf8().constData());
  attach->insertString(&status, isc_spb_password, config.password.toUtf8().constData());
  IProvider* prov = master->getDispatcher();
  IService* svc = prov->attachServiceManager(&status, serviceName(config).constData(),
                                             attach->getBufferLength(&status), attach->getBuffer(&status));
  attach->dispose();
  IXpbBuilder* start = util->getXpbBuilder(&status, IXpbBuilder::SPB_START, nullptr, 0);
  try {
    fillStart(start);
    svc->start(&status, start->getBufferLength(&status), start->getBuffer(&status));
    start->dispose();
    start = nullptr;
    const unsigned char items[] = {isc_info_svc_to_eof};
    unsigned char out[16384];
    for (;;) {
      svc->query(&status, 0, nullptr, sizeof items, items, sizeof out, out);
      // isc_info_svc_to_eof, a two-byte length, the text; then isc_info_end (or truncated).
      if (out[0] != isc_info_svc_to_eof) break;
      const unsigned len = out[1] | (out[2] << 8);
      const unsigned char next = out[3 + len];
      if (len == 0 && next != isc_info_truncated) break;
    }
    svc->detach(&status);
  } catch (...) {
    if (start) start->dispose();
    svc->release();
    throw;
  }
}

}  // namespace

namespace FirebirdAdmin {

void createDatabase(const DbConfig& config) {
  guarded([&](ThrowStatusWrapper& status) {
    IMaster* master = fb_get_master_interface();
    IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertInt(&status, isc_dpb_page_size, 16384);
    dpb->insertString(&status, isc_dpb_user_name, config.user.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_password, config.password.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    const QByteArray name = config.connectName().toUtf8();
    IAttachment* att = master->getDispatcher()->createDatabase(
        &status, name.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    dpb->dispose();
    att->detach(&status);
  });
}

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

void backup(const DbConfig& config, const QString& backupFile) {
  guarded([&](ThrowStatusWrapper& status) {
    runService(status, config, [&](IXpbBuilder* spb) {
      spb->insertTag(&status, isc_action_svc_backup);
      spb->insertString(&status, isc_spb_dbname, config.file.toUtf8().constData());
      spb->insertString(&status, isc_spb_bkp_file, QFile::encodeName(backupFile).constData());
    });
  });
}

void restore(const DbConfig& config, const QString& backupFile, const QString& newDatabaseFile) {
  guarded([&](ThrowStatusWrapper& status) {
    runService(status, config, [&](IXpbBuilder* spb) {
      spb->insertTag(&status, isc_action_svc_restore);
      spb->insertString(&status, isc_spb_bkp_file, QFile::encodeName(backupFile).constData());
      spb->insertString(&status, isc_spb_dbname, newDatabaseFile.toUtf8().constData());
      spb->insertInt(&status, isc_spb_options, isc_spb_res_create);
      spb->insertInt(&status, isc_spb_res_page_size, 16384);
    });
  });
}

}  // namespace FirebirdAdmin
