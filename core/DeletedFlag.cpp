#include "core/DeletedFlag.h"

#include "platform/db/Db.h"

namespace {

QString flagColumn(QStringView alias) {
  return alias.isEmpty() ? QStringLiteral("DEL_FLG") : alias.toString() + QStringLiteral(".DEL_FLG");
}

}  // namespace

bool PNX_IsDeleted(const QVariant& delFlg) {
  if (!delFlg.isValid() || delFlg.isNull()) return false;
  bool ok = false;
  const qlonglong flag = delFlg.toLongLong(&ok);
  return ok && flag == 1;
}

// COALESCE keeps a Null (a first version's row, a missing joined row) live, as PNX_IsDeleted
// reads it. No index holds DEL_FLG, so the form costs no index a query uses.
QString PNX_DeletedSql(QStringView alias) {
  return QStringLiteral("COALESCE(%1, 0) = 1").arg(flagColumn(alias));
}

QString PNX_LiveSql(QStringView alias) {
  return QStringLiteral("COALESCE(%1, 0) <> 1").arg(flagColumn(alias));
}

int PNX_MarkDeleted(Db& db, const char* table, const char* where, const QVariantList& key) {
  return db.execute(QStringLiteral("UPDATE %1 SET DEL_FLG = 1 WHERE (%2) AND %3")
                        .arg(QLatin1String(table), QString::fromUtf8(where), PNX_LiveSql()),
                    key);
}
