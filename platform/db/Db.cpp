/*
 * Wraps a Qt QIBASE connection to Firebird. Db opens under a connection name of its own, prepares
 * every statement forward-only with positional bound parameters, and turns a failed prepare, exec,
 * fetch, begin or commit into a thrown DbError. When the failure's SQL code is -901 or -902, it
 * asks the attachment itself for a status, and it throws a DbConnectionLost when that status or
 * the message text is in the lost-connection lists. Transaction guards Db's single transaction
 * flag: it begins in its constructor and rolls back in its destructor unless commit or rollback
 * ran first.
 */
#include "platform/db/Db.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <ibase.h>

#include "platform/db/DbConnectionLost.h"

QString DbConfig::connectName() const {
  // Example: host "srv" and file "/data/a.fdb" give "srv:/data/a.fdb"; an empty host gives the
  // file path alone.
  return embedded() ? file : host + u':' + file;
}

// The text is checked as well as the code because errorOf sets the code to 0 when the driver's
// native code is not a number.
bool DbError::isKeyViolation() const {
  return m_code == -803 || m_message.contains(QLatin1String("violation of PRIMARY or UNIQUE KEY"));
}

bool DbError::isLockConflict() const {
  return m_code == -901 || m_code == -913 || m_message.contains(QLatin1String("lock conflict")) ||
         m_message.contains(QLatin1String("deadlock")) ||
         m_message.contains(QLatin1String("update conflicts with concurrent update"));
}

// The phrase alone makes the result true; the lengths are filled only when the message names them,
// e.g. "expected length 10, actual 12" sets 10 and 12, otherwise both get 0.
bool DbError::isTooLong(int* expected, int* actual) const {
  if (!m_message.contains(QLatin1String("string right truncation"))) return false;
  static const QRegularExpression lengths(QStringLiteral("expected length (\\d+), actual (\\d+)"));
  const QRegularExpressionMatch m = lengths.match(m_message);
  if (expected) *expected = m.hasMatch() ? m.captured(1).toInt() : 0;
  if (actual) *actual = m.hasMatch() ? m.captured(2).toInt() : 0;
  return true;
}

bool DbError::isOverflow() const {
  // Firebird words a too-long text as a "numeric overflow, or string truncation" too.
  if (isTooLong()) return false;
  return m_code == -802 || m_message.contains(QLatin1String("numeric overflow")) ||
         m_message.contains(QLatin1String("Integer overflow")) ||
         m_message.contains(QLatin1String("numeric value is out of range"));
}

namespace {

// Firebird's status codes of a connection that is gone.
constexpr ISC_STATUS kConnectionLost[] = {
    isc_shutdown,      isc_att_shutdown,       isc_network_error, isc_net_read_err,
    isc_net_write_err, isc_lost_db_connection, isc_conn_lost,
};

// Their texts: the driver hands over the SQL code and the message, not the status vector.
const char* const kConnectionLostTexts[] = {
    "connection shutdown",
    "Error reading data from the connection",
    "Error writing data to the connection",
    "Unable to complete network request",
    "connection lost to database",
    "Connection lost to pipe server",
    "Killed by database administrator",
};

// Asked when a statement failed: the attachment's own status, which names why a connection
// that is gone is gone (the failed statement's SQL code -902 covers much else). 0 while the
// attachment answers.
int attachmentStatus(const QSqlDriver* driver) {
  // Every early 0 means "not known to be lost": a closed driver, a handle whose size is not an
  // isc_db_handle's, or a null handle.
  if (!driver || !driver->isOpen()) return 0;
  const QVariant h = driver->handle();
  if (!h.isValid() || h.metaType().sizeOf() != int(sizeof(isc_db_handle))) return 0;
  isc_db_handle handle = *static_cast<const isc_db_handle*>(h.constData());
  if (!handle) return 0;
  ISC_STATUS_ARRAY status{};
  // The answer buffer is never read; the request only makes the client library fill the status
  // vector for this attachment.
  const ISC_SCHAR items[] = {isc_info_ods_version, isc_info_end};
  ISC_SCHAR answer[32];
  isc_database_info(status, &handle, short(sizeof items), items, short(sizeof answer), answer);
  // status[0] == 1 with a nonzero status[1] marks an error, and status[1] is Firebird's code.
  return status[0] == 1 && status[1] != 0 ? int(status[1]) : 0;  // the codes fit in 31 bits
}

// The database's own text is preferred, then the driver's, then the combined text; a native code
// that is not numeric becomes 0.
DbError errorOf(const QSqlError& e, const QString& sql) {
  QString text = e.databaseText().trimmed();
  if (text.isEmpty()) text = e.driverText().trimmed();
  if (text.isEmpty()) text = e.text().trimmed();
  bool ok = false;
  const int code = e.nativeErrorCode().toInt(&ok);
  return DbError(text, sql, ok ? code : 0);
}

// The error of a failed statement, as a DbConnectionLost when the connection is gone.
[[noreturn]] void throwError(const QSqlError& e, const QString& sql, const QSqlDriver* driver) {
  const DbError error = errorOf(e, sql);
  // -901 and -902 are the codes a lost connection comes with.
  const int status = error.code() == -901 || error.code() == -902 ? attachmentStatus(driver) : 0;
  if (DbConnectionLost::isLostStatus(status) || DbConnectionLost::isLostText(error.message()))
    throw DbConnectionLost(error, status);
  throw error;
}

}  // namespace

bool DbConnectionLost::isLostStatus(int status) {
  return std::find(std::begin(kConnectionLost), std::end(kConnectionLost), ISC_STATUS(status)) != std::end(kConnectionLost);
}

bool DbConnectionLost::isLostText(const QString& message) {
  for (const char* t : kConnectionLostTexts)
    if (message.contains(QLatin1String(t), Qt::CaseInsensitive)) return true;
  static const QRegularExpression shutDown(QStringLiteral("^database .* shutdown"), QRegularExpression::CaseInsensitiveOption);
  return shutDown.match(message).hasMatch();
}

bool DbConnectionLost::isLost(const std::exception& e) { return dynamic_cast<const DbConnectionLost*>(&e); }

// The process-wide atomic counter gives each Db a distinct name, "pnx-0", "pnx-1" and so on, so
// two connections never share Qt's registry entry.
Db::Db(DbConfig config) : m_config(std::move(config)) {
  static QAtomicInt counter;
  m_name = QStringLiteral("pnx-%1").arg(counter.fetchAndAddRelaxed(1));
}

Db::~Db() {
  close();
}

void Db::open() {
  // Opening again first closes, and so rolls back and unregisters, any earlier connection.
  close();
  m_db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
  if (!m_db.isValid()) throw DbError(QStringLiteral("Firebird driver (QIBASE) is not available"));
  m_db.setDatabaseName(m_config.connectName());
  m_db.setUserName(m_config.user);
  m_db.setPassword(m_config.password);
  m_db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
  // On a failed open the entry is unregistered and m_db left invalid, so a later close does
  // nothing and the name can be added again.
  if (!m_db.open()) {
    const DbError err = errorOf(m_db.lastError(), {});
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    throw err;
  }
}

void Db::close() {
  // m_db is invalid before open and after close, which makes a second close do nothing.
  if (!m_db.isValid()) return;
  if (m_inTransaction) rollback();
  m_db.close();
  // The copy is dropped before removeDatabase, since Qt's removeDatabase expects no QSqlDatabase
  // still holding the connection.
  m_db = QSqlDatabase();
  QSqlDatabase::removeDatabase(m_name);
}

bool Db::isOpen() const {
  return m_db.isValid() && m_db.isOpen();
}

QSqlQuery Db::exec(const QString& sql, const QVariantList& params) {
  return run(sql, params, false);
}

QSqlQuery Db::execExact(const QString& sql, const QVariantList& params) {
  return run(sql, params, true);
}

QSqlQuery Db::run(const QString& sql, const QVariantList& params, bool exact) {
  if (!isOpen()) throw DbError(QStringLiteral("the database connection is not open"), sql);
  QSqlQuery q(m_db);
  q.setForwardOnly(true);
  if (exact) q.setNumericalPrecisionPolicy(QSql::HighPrecision);
  if (!q.prepare(sql)) throwError(q.lastError(), sql, m_db.driver());
  // Positional binding: params[0] fills the first "?" in the SQL, params[1] the second.
  for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
  if (!q.exec()) throwError(q.lastError(), sql, m_db.driver());
  return q;
}

int Db::execute(const QString& sql, const QVariantList& params) {
  QSqlQuery q = exec(sql, params);
  return q.numRowsAffected();
}

QVariant Db::scalar(const QString& sql, const QVariantList& params) {
  QSqlQuery q = exec(sql, params);
  // No row means either an empty result or a failed fetch; checkFetch throws on the failure,
  // otherwise the result is an invalid QVariant.
  if (!q.next()) {
    checkFetch(q);
    return {};
  }
  return q.value(0);
}

bool Db::exists(const QString& sql, const QVariantList& params) {
  QSqlQuery q = exec(sql, params);
  if (q.next()) return true;
  checkFetch(q);
  return false;
}

void Db::checkFetch(const QSqlQuery& q) {
  const QSqlError e = q.lastError();
  if (e.isValid()) throwError(e, q.lastQuery(), q.driver());
}

int Db::columnCount(const QSqlQuery& q) { return q.record().count(); }

void Db::begin() {
  if (!isOpen()) throw DbError(QStringLiteral("the database connection is not open"));
  // Only one transaction runs per connection; a second begin throws instead of nesting.
  if (m_inTransaction) throw DbError(QStringLiteral("a transaction is already running on this connection"));
  if (!m_db.transaction()) throwError(m_db.lastError(), QStringLiteral("BEGIN"), m_db.driver());
  m_inTransaction = true;
}

void Db::commit() {
  if (!m_inTransaction) return;
  // The flag is cleared before the commit, so a commit that throws leaves no transaction for
  // rollback or close to end.
  m_inTransaction = false;
  if (!m_db.commit()) throwError(m_db.lastError(), QStringLiteral("COMMIT"), m_db.driver());
}

void Db::rollback() {
  if (!m_inTransaction) return;
  m_inTransaction = false;
  m_db.rollback();
}

Transaction::Transaction(Db& db) : m_db(db) {
  m_db.begin();
}

Transaction::~Transaction() {
  // Rolls back only when neither commit nor rollback ran; Db::rollback does nothing when
  // abandonTransaction has already ended the transaction.
  if (m_open) m_db.rollback();
}

void Transaction::commit() {
  // Cleared first, so a commit that throws is not rolled back again by the destructor.
  m_open = false;
  m_db.commit();
}

void Transaction::rollback() {
  if (!m_open) return;
  m_open = false;
  m_db.rollback();
}

QVariant nullIfEmpty(const QString& text) {
  // A null typed as QString, so the bound parameter keeps a text type: "" binds Null, "A" binds
  // "A".
  return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QVariant nullIfBelowOne(int number) {
  // Example: 0 and -1 bind a Null typed as int; 1 binds 1.
  return number < 1 ? QVariant(QMetaType::fromType<int>()) : QVariant(number);
}
