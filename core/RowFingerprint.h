#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QHash>
#include <QString>
#include <QVariantList>
#include <utility>

#include "core/StoreRefusal.h"

class Db;
class QSqlQuery;

// What a save compares to learn whether the rows its screen read are still stored as read:
// SHA-256 over every column of every row, in the order read. A value changed, a row added or
// removed gives another fingerprint; a Null differs from every text, the empty one included.
class RowFingerprint {
 public:
  // A mark of the caller's own between rows (whether an optional row was there).
  void addMark(QByteArrayView mark) { m_hash.addData(mark); }
  // Every column of the query's current row; `columns` is Db::columnCount of the query.
  void addRow(const QSqlQuery& q, int columns);
  // A row given as its values, as addRow takes them from a query: for a row a screen shows
  // although none is stored.
  void addValues(const QVariantList& values);
  QByteArray result() const { return m_hash.result(); }

 private:
  QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

// The fingerprint of every row `sql` returns with `params` bound, decimals read whole as the
// stores read them. No row gives the fingerprint of nothing, which no row set shares.
QByteArray PNX_RowFingerprint(Db& db, const QString& sql, const QVariantList& params = {});

// One fingerprint per value of the first column, over the rows holding it in the order read:
// for a screen that shows many records at once and names the ones that changed.
QHash<QString, QByteArray> PNX_RowFingerprints(Db& db, const QString& sql, const QVariantList& params = {});

// A save refused because a record it would write back was changed since its screen read it
// (by another user, a list, an import) or deleted. Nothing was written. The screen reads the
// record again; a deleted one leaves nothing to save, and its editor closes.
class RecordChangedRefusal : public StoreRefusal {
 public:
  RecordChangedRefusal(const QString& message, bool deleted) : StoreRefusal(message), m_deleted(deleted) {}
  bool deleted() const { return m_deleted; }

 private:
  bool m_deleted;
};

// The two messages. `record` names the record as the screen read it (顧客「ABC商事」), `by`
// who else writes it (他のユーザまたはCSVの取込), `rereads` what the screen reads again (顧客情報).
// `retry` says what the user does next (an editor's もう一度更新してください).
QString PNX_RecordChangedText(const QString& record, const QString& by, const QString& rereads,
                              const QString& retry = QStringLiteral("もう一度更新してください"));
// `then` says what the screen does instead of the save: an editor closes, a list reads its
// rows again.
QString PNX_RecordDeletedText(const QString& record, const QString& by,
                              const QString& then = QStringLiteral("画面を閉じます"));
// The same for a command that saves nothing (a file made from the record): `then` says what is
// not done ("見積書ファイルは作成しません").
QString PNX_RecordGoneText(const QString& record, const QString& by, const QString& then);
// 顧客「ABC商事」 for a name, この顧客 without one: how the messages name a record.
QString PNX_RecordName(const QString& word, const QString& name);

// A kind of record that an editor reads and writes back whole.
struct RecordKind {
  // The columns a save writes back (the deleted flag included), of the record's own table,
  // by its key as bound values.
  const char* rowSql;
  // A row when the record is there, by the same key (its first values, as many as the
  // statement binds), of one table without an alias and its conditions joined by AND.
  const char* thereSql;
  // What the messages call it (顧客) and who else writes it (他のユーザまたはCSVの取込).
  const char* word;
  const char* by;
  // Whether that table carries the deleted flag: a record flagged deleted (PNX_IsDeleted of
  // core/DeletedFlag.h) counts as gone for a screen that read it live.
  bool flagged;
};

// The statement that gives a row when the record is there and live (thereSql, and its flag
// not deleted when the kind has one).
QString PNX_RecordLiveSql(const RecordKind& kind);

// One record as its editor read it: taken in the transaction of the screen's read, so that it
// is of the values shown, and confirmed inside the save's transaction.
// A write of part of a record (a list grid's one cell) finds its record inside its
// transaction: refused (RecordChangedRefusal as deleted, with `then` told) when the record is
// gone, or flagged deleted while the screen read it live. `readDeleted`: the screen showed it
// as deleted, so only its being gone refuses. What else changed in the record stays the
// other writer's: the write sets only its own column.
void PNX_ConfirmRecordThere(Db& db, const RecordKind& kind, const QVariantList& key, const QString& name,
                            bool readDeleted, const QString& then);

class RecordAsRead {
 public:
  RecordAsRead() = default;
  static RecordAsRead take(Db& db, const RecordKind& kind, const QVariantList& key, const QString& name);
  // A record as a list read it in its own query: `values` are the kind's row columns in the
  // order of its rowSql, as the driver gave them, so that the record's confirmation compares
  // the row as the list showed it.
  static RecordAsRead listed(const RecordKind& kind, const QVariantList& key, const QString& name,
                             const QVariantList& values);

  // Refuses (RecordChangedRefusal, as deleted when the record is gone or flagged deleted now)
  // unless the record is stored as it was read. An empty one (the screen found no record to
  // read) has nothing to confirm: the write then finds the row or not.
  void confirm(Db& db) const;
  // The same for a write from a list: the refusal says what the list reads again (`rereads`),
  // what the user does next (`retry`) and, for a deleted record, what the list does instead
  // (`thenDeleted`), where an editor says it reads its record again or closes.
  void confirm(Db& db, const QString& rereads, const QString& retry, const QString& thenDeleted) const;
  // The same record as stored now: after a save, for the next save of an editor left open.
  RecordAsRead retaken(Db& db, const QString& name) const;

  bool isEmpty() const { return m_kind == nullptr; }
  const QVariantList& key() const& { return m_key; }
  QVariantList key() && { return std::move(m_key); }

 private:
  const RecordKind* m_kind = nullptr;
  QVariantList m_key;
  QByteArray m_print;
  QString m_name;
};
