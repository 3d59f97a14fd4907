/*
 * Fingerprints rows and uses those fingerprints to refuse saves of records that were changed or
 * deleted after their screen read them. A RecordAsRead comes from take, which queries the kind's
 * rowSql, or from listed, which uses values a list already read; both hash through addValues, so
 * the same row gives the same fingerprint. confirm recomputes the fingerprint inside the save.
 * When it differs, confirm asks the live statement whether the record is gone or only changed, and
 * throws the matching refusal. The text builders compose the refusal messages from the kind's word
 * and its other writer.
 */
#include "core/RowFingerprint.h"

#include <QSqlQuery>
#include <QVariant>
#include <map>
#include <stdexcept>

#include "core/DeletedFlag.h"
#include "platform/db/Db.h"

// Collects the row into a list and hands it to addValues, so a row read from a query and a row
// given to listed() feed the hash the same way.
void RowFingerprint::addRow(const QSqlQuery& q, int columns) {
  QVariantList values;
  for (int i = 0; i < columns; ++i) values << q.value(i);
  addValues(values);
}

// Each value ends with one fixed byte and each row with another, so values cannot run together:
// {"ab","c"} and {"a","bc"} hash differently, and even a row of no columns changes the hash.
void RowFingerprint::addValues(const QVariantList& values) {
  for (const QVariant& v : values) {
    // A Null differs from every text, the empty one included.
    m_hash.addData(v.isNull() ? QByteArrayView("\x01") : QByteArrayView("\x02"));
    // A Null adds only its marker, so {Null} and {""} differ by their first byte alone.
    if (!v.isNull()) m_hash.addData(v.toString().toUtf8());
    m_hash.addData(QByteArrayView("\x1f"));
  }
  m_hash.addData(QByteArrayView("\x1e"));
}

QByteArray PNX_RowFingerprint(Db& db, const QString& sql, const QVariantList& params) {
  RowFingerprint print;
  QSqlQuery q = db.execExact(sql, params);
  const int columns = Db::columnCount(q);
  while (q.next()) print.addRow(q, columns);
  return print.result();
}

QHash<QString, QByteArray> PNX_RowFingerprints(Db& db, const QString& sql, const QVariantList& params) {
  std::map<QString, RowFingerprint> prints;
  QSqlQuery q = db.execExact(sql, params);
  const int columns = Db::columnCount(q);
  while (q.next()) prints[q.value(0).toString()].addRow(q, columns);
  QHash<QString, QByteArray> out;
  for (const auto& [key, print] : prints) out.insert(key, print.result());
  return out;
}

QString PNX_RecordChangedText(const QString& record, const QString& by, const QString& rereads, const QString& retry) {
  return record + QStringLiteral("は、画面を開いた後に") + by + QStringLiteral("で更新されました。\r\n保存を中止し、") +
         rereads + QStringLiteral("を読み込み直します。内容を確認してから、") + retry + QStringLiteral("。");
}

QString PNX_RecordDeletedText(const QString& record, const QString& by, const QString& then) {
  return PNX_RecordGoneText(record, by, QStringLiteral("保存を中止し、") + then);
}

QString PNX_RecordGoneText(const QString& record, const QString& by, const QString& then) {
  return record + QStringLiteral("は、画面を開いた後に") + by + QStringLiteral("で削除されました。\r\n") + then +
         QStringLiteral("。");
}

QString PNX_RecordName(const QString& word, const QString& name) {
  return name.trimmed().isEmpty() ? QStringLiteral("この") + word
                                  : word + QStringLiteral("「") + name.trimmed() + QStringLiteral("」");
}

QString PNX_RecordLiveSql(const RecordKind& kind) {
  const QString there = QString::fromUtf8(kind.thereSql);
  return kind.flagged ? there + QStringLiteral(" AND ") + PNX_LiveSql() : there;
}

void PNX_ConfirmRecordThere(Db& db, const RecordKind& kind, const QVariantList& key, const QString& name,
                            bool readDeleted, const QString& then) {
  const QString sql = readDeleted ? QString::fromUtf8(kind.rowSql) : PNX_RecordLiveSql(kind);
  // Binds only as many key values as the statement has question marks: a two-value key against a
  // statement with one ? binds only its first value.
  if (db.exists(sql, key.mid(0, sql.count(u'?')))) return;
  throw RecordChangedRefusal(
      PNX_RecordDeletedText(PNX_RecordName(QString::fromUtf8(kind.word), name), QString::fromUtf8(kind.by), then), true);
}

RecordAsRead RecordAsRead::take(Db& db, const RecordKind& kind, const QVariantList& key, const QString& name) {
  RecordAsRead r;
  r.m_kind = &kind;
  r.m_key = key;
  r.m_name = name;
  r.m_print = PNX_RowFingerprint(db, QString::fromUtf8(kind.rowSql), key);
  return r;
}

RecordAsRead RecordAsRead::listed(const RecordKind& kind, const QVariantList& key, const QString& name,
                                  const QVariantList& values) {
  RecordAsRead r;
  r.m_kind = &kind;
  r.m_key = key;
  r.m_name = name;
  RowFingerprint print;
  print.addValues(values);
  r.m_print = print.result();
  return r;
}

RecordAsRead RecordAsRead::retaken(Db& db, const QString& name) const {
  if (isEmpty()) throw std::logic_error("a record never read is taken again");
  return take(db, *m_kind, m_key, name);
}

void RecordAsRead::confirm(Db& db) const {
  if (!isEmpty())
    confirm(db, QString::fromUtf8(m_kind->word) + QStringLiteral("情報"), QStringLiteral("もう一度更新してください"),
            QStringLiteral("画面を閉じます"));
}

void RecordAsRead::confirm(Db& db, const QString& rereads, const QString& retry, const QString& thenDeleted) const {
  if (isEmpty()) return;
  // An unchanged record costs this one query. Only a difference asks whether the record is still
  // live, to tell a deletion (a refusal marked deleted) from an edit.
  if (PNX_RowFingerprint(db, QString::fromUtf8(m_kind->rowSql), m_key) == m_print) return;
  const QString word = QString::fromUtf8(m_kind->word);
  const QString record = PNX_RecordName(word, m_name);
  const QString by = QString::fromUtf8(m_kind->by);
  const QString live = PNX_RecordLiveSql(*m_kind);
  if (!db.exists(live, m_key.mid(0, live.count(u'?'))))
    throw RecordChangedRefusal(PNX_RecordDeletedText(record, by, thenDeleted), true);
  throw RecordChangedRefusal(PNX_RecordChangedText(record, by, rereads, retry), false);
}
