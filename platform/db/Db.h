#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "platform/db/DbConfig.h"
#include "platform/db/DbError.h"

class Transaction;

// One connection to the database. Every value goes in as a bound parameter ("?" in the SQL);
// errors are thrown as DbError with Firebird's message.
class Db {
 public:
  explicit Db(DbConfig config);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void open();
  void close();
  bool isOpen() const;
  const DbConfig& config() const { return m_config; }

  // Runs one statement; the result is read forward with next() and value("COL").
  QSqlQuery exec(const QString& sql, const QVariantList& params = {});
  // The same, with NUMERIC and DECIMAL columns read whole as text ("1234.5000") instead of
  // double: for amounts, prices and rates, which are decimals.
  QSqlQuery execExact(const QString& sql, const QVariantList& params = {});
  // Runs a write and returns the number of rows it touched.
  int execute(const QString& sql, const QVariantList& params = {});
  // The first column of the first row, or an invalid QVariant when there is no row.
  QVariant scalar(const QString& sql, const QVariantList& params = {});
  bool exists(const QString& sql, const QVariantList& params = {});
  // A row that fails while it is fetched (a sum that overflows, a lock conflict) only ends the
  // rows: next() gives false. Call this after the last next() so that the failure is thrown as
  // a DbError instead of passing for the end of the rows.
  static void checkFetch(const QSqlQuery& q);
  // The number of columns of an executed query. Read it once per statement, not per row: the
  // driver builds the query's record afresh each time, with a read of the system tables for
  // every decimal column (and so does value() by column name).
  static int columnCount(const QSqlQuery& q);

  bool inTransaction() const { return m_inTransaction; }
  // Rolls back the open transaction, whatever guard holds it: for the end of a run, where no
  // guard's destructor runs any more. The guard then finds nothing left to end.
  void abandonTransaction() { rollback(); }
  QSqlDatabase& handle() { return m_db; }

 private:
  friend class Transaction;
  QSqlQuery run(const QString& sql, const QVariantList& params, bool exact);
  void begin();
  void commit();
  void rollback();

  DbConfig m_config;
  QString m_name;
  QSqlDatabase m_db;
  bool m_inTransaction = false;
};

// A transaction that rolls back unless committed. Statements must be prepared after the
// guard is made (the driver refuses a statement prepared before the transaction began).
class Transaction {
 public:
  explicit Transaction(Db& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();
  void rollback();

 private:
  Db& m_db;
  bool m_open = true;
};

// Null for an empty text, else the text: empty optional values are written as Null.
QVariant nullIfEmpty(const QString& text);
// Null for a number below 1 (no customer, no deal, ...).
QVariant nullIfBelowOne(int number);
