#include "platform/db/Db.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>

QString DbConfig::connectName() const {
  return embedded() ? file : host + u':' + file;
}

bool DbError::isKeyViolation() const {
  return m_code == -803 || m_message.contains(QLatin1String("violation of PRIMARY or UNIQUE KEY"));
}

bool DbError::isLockConflict() const {
  return m_code == -901 || m_code == -913 || m_message.contains(QLatin1String("lock conflict")) ||
         m_message.contains(QLatin1String("deadlock")) ||
         m_message.contains(QLatin1String("update conflicts with concurrent update"));
}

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

static DbError errorOf(const QSqlError& e, const QString& sql) {
  QString text = e.databaseText().trimmed();
  if (text.isEmpty()) text = e.driverText().trimmed();
  if (text.isEmpty()) text = e.text().trimmed();
  bool ok = false;
  const int code = e.nativeErrorCode().toInt(&ok);
  return DbError(text, sql, ok ? code : 0);
}

Db::Db(DbConfig config) : m_config(std::move(config)) {
  static QAtomicInt counter;
  m_name = QStringLiteral("pnx-%1").arg(counter.fetchAndAddRelaxed(1));
}

Db::~Db() {
  close();
}

void Db::open() {
  close();
  m_db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_name);
  if (!m_db.isValid()) throw DbError(QStringLiteral("Firebird driver (QIBASE) is not available"));
  m_db.setDatabaseName(m_config.connectName());
  m_db.setUserName(m_config.user);
  m_db.setPassword(m_config.password);
  m_db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
  if (!m_db.open()) {
    const DbError err = errorOf(m_db.lastError(), {});
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    throw err;
  }
}

void Db::close() {
  if (!m_db.isValid()) return;
  if (m_inTransaction) rollback();
  m_db.close();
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
  if (!q.prepare(sql)) throw errorOf(q.lastError(), sql);
  for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
  if (!q.exec()) throw errorOf(q.lastError(), sql);
  return q;
}

int Db::execute(const QString& sql, const QVariantList& params) {
  QSqlQuery q = exec(sql, params);
  return q.numRowsAffected();
}

QVariant Db::scalar(const QString& sql, const QVariantList& params) {
  QSqlQuery q = exec(sql, params);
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
  if (e.isValid()) throw errorOf(e, q.lastQuery());
}

void Db::begin() {
  if (!isOpen()) throw DbError(QStringLiteral("the database connection is not open"));
  if (m_inTransaction) throw DbError(QStringLiteral("a transaction is already running on this connection"));
  if (!m_db.transaction()) throw errorOf(m_db.lastError(), QStringLiteral("BEGIN"));
  m_inTransaction = true;
}

void Db::commit() {
  if (!m_inTransaction) return;
  m_inTransaction = false;
  if (!m_db.commit()) throw errorOf(m_db.lastError(), QStringLiteral("COMMIT"));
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
  if (m_open) m_db.rollback();
}

void Transaction::commit() {
  m_open = false;
  m_db.commit();
}

void Transaction::rollback() {
  if (!m_open) return;
  m_open = false;
  m_db.rollback();
}

QVariant nullIfEmpty(const QString& text) {
  return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QVariant nullIfBelowOne(int number) {
  return number < 1 ? QVariant(QMetaType::fromType<int>()) : QVariant(number);
}
