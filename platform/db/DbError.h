#pragma once

#include <QString>
#include <stdexcept>

// A database failure, carrying Firebird's own message as what().
class DbError : public std::runtime_error {
 public:
  DbError(const QString& message, const QString& sql = {}, int code = 0)
      : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql), m_code(code) {}
  QString message() const { return m_message; }
  QString sql() const { return m_sql; }
  // Firebird's SQL error code when the driver reported one (-803 a duplicate key, ...).
  int code() const { return m_code; }
  bool isKeyViolation() const;
  bool isLockConflict() const;
  // A text longer than the column it was to be stored in ("string right truncation"); the
  // column's length and the text's when Firebird names them, else 0.
  bool isTooLong(int* expected = nullptr, int* actual = nullptr) const;
  // A value the database cannot compute or hold: a SUM beyond NUMERIC(18,x), a product too large.
  bool isOverflow() const;

 private:
  QString m_message;
  QString m_sql;
  int m_code;
};
