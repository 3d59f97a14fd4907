#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "platform/db/Db.h"

// Every row of a query as one line of its columns joined by `separator`, a Null as "-": what
// a test compares the stored tables with.
inline QStringList storedRows(Db& db, const QString& sql, const QVariantList& params = {}, QChar separator = u',') {
  QStringList out;
  QSqlQuery q = db.exec(sql, params);
  while (q.next()) {
    QStringList cells;
    for (int i = 0; i < q.record().count(); ++i) cells << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
    out << cells.join(separator);
  }
  return out;
}
