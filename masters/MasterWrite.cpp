#include "masters/MasterWrite.h"

#include <QSqlError>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include "core/AdminRight.h"
#include "core/Exclusive.h"
#include "core/RecordEdit.h"
#include "core/RunContext.h"
#include "platform/db/Db.h"
#include "schedule/EntryStore.h"

const char* const kMasterBusyText =
    "他のユーザが同時に登録または更新しています。しばらくしてからもう一度実行してください。";

void PNX_MasterWrite(RunContext& ctx, const std::function<void(Db&)>& work) {
  if (!ctx.login.admin) throw StoreRefusal(QString::fromUtf8(kNoAdminRightText));
  Db& db = ctx.db();
  constexpr int kAttempts = 2;
  for (int attempt = 1;; ++attempt) {
    try {
      Transaction tx(db);
      // The management menu's lock, forced free by another administrator, refuses the write.
      PNX_ExclusiveConfirm(db, ctx.heldLocks);
      work(db);
      tx.commit();
      return;
    } catch (const DbError& e) {
      // Another workstation committed the same new number, or a unique value, or holds the
      // row: the second run reads what it wrote.
      if (!e.isKeyViolation() && !e.isLockConflict()) throw;
      if (attempt >= kAttempts) throw StoreRefusal(QString::fromUtf8(kMasterBusyText));
    }
    // A moment apart, so the second try does not meet the other workstation's next write.
    QThread::msleep(QRandomGenerator::global()->bounded(5, 40));
  }
}

int PNX_MasterUpdate(Db& db, const char* table, const ColumnValues& changed, const char* where, const QVariantList& key,
                     bool revive) {
  return PNX_UpdateColumns(db, table, changed, revive ? PNX_ReviveDeleted(db, table, where, key) : "", where, key);
}

QString PNX_MasterDuplicateText(const QString& entity, const QString& modeWord) {
  return QStringLiteral("同一") + entity + QStringLiteral("名があるため") + modeWord + QStringLiteral("できません。");
}

namespace {

// A name as the required check reads it (PNX_IsBlank): without the leading and trailing blanks,
// half- or full-width, tabs and line breaks that it sees as no text.
QString nameKey(const QString& name) { return name.trimmed(); }

}  // namespace

bool PNX_MasterNameTaken(Db& db, const QString& sql, const QVariantList& params, const QString& name) {
  const QString key = nameKey(name);
  QSqlQuery q = db.exec(sql, params);
  while (q.next())
    if (nameKey(q.value(0).toString()) == key) return true;
  PNX_CheckFetch(q);
  return false;
}

QVariant PNX_ValueAfterSave(Db& db, const RecordEdit& edit, const ColumnValues& now, const char* column,
                            const char* table, const char* where, const QVariantList& key) {
  if (edit.changes(now, column)) return now.value(column);
  return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                       .arg(QLatin1String(column), QLatin1String(table), QString::fromUtf8(where)),
                   key);
}

void PNX_CheckFetch(const QSqlQuery& q) { Db::checkFetch(q); }
