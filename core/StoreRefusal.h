#pragma once

#include <QString>
#include <stdexcept>

// A write turned down with a message for the user (no right, a clash with another user, an
// entry changed meanwhile, an edit lock taken away). Nothing was written. It lives here, below
// every area, so that the lock check of core/Exclusive.h refuses the way the stores do.
class StoreRefusal : public std::runtime_error {
 public:
  explicit StoreRefusal(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
  QString message() const { return m_message; }

 private:
  QString m_message;
};

// Refuses a text longer than the column that stores it (characters, as a UTF8 column counts
// them) before the database would end the save with a truncation error.
inline void PNX_RefuseTooLong(const QString& text, int limit, const QString& what) {
  if (text.size() <= limit || text.toUcs4().size() <= limit) return;
  throw StoreRefusal(what + QStringLiteral("は%1文字以内で入力してください。").arg(limit));
}
