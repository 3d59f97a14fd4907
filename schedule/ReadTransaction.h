#pragma once

#include <optional>

#include "platform/db/Db.h"

// Runs the reads of one screen step (a fill, a portion of a search) in one transaction. Each
// statement outside a transaction is committed on its own, and a commit waits for the disk,
// which costs more than the reads of a small screen; one transaction commits once. Inside a
// transaction the caller has open, it adds nothing. Only for reads: it commits when it ends,
// also after an error.
class ReadTransaction {
 public:
  explicit ReadTransaction(Db& db) {
    if (!db.inTransaction()) m_transaction.emplace(db);
  }
  // Without an open connection it adds nothing (the reads then report that themselves).
  explicit ReadTransaction(Db* db) {
    if (db && db->isOpen() && !db->inTransaction()) m_transaction.emplace(*db);
  }
  ~ReadTransaction() {
    if (!m_transaction) return;
    try {
      m_transaction->commit();
    } catch (...) {
      // Nothing was written; a failed end of a read changes nothing.
    }
  }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  std::optional<Transaction> m_transaction;
};
