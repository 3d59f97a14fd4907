#pragma once

// Another user's CSV import of a whole table, as the management menu runs it: the table is
// exported, each data line changed by `edit` (an empty result drops the line), and the file
// imported again, replacing the table.

#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>

#include "core/RunContext.h"
#include "core/WorkProgress.h"
#include "csv_exchange/MasterCsv.h"
#include "platform/text/Cp932.h"

namespace csfix {

inline bool importEdited(RunContext& ctx, const QString& folder, CSVTableKind kind,
                         const std::function<QString(const QString&)>& edit) {
  const QString file = QDir(folder).filePath(QStringLiteral("import.csv"));
  NoProgress progress;
  if (!PNX_CSVExport(ctx, kind, file, folder, progress)) return false;
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QStringList lines = Cp932::decode(in.readAll()).split(QStringLiteral("\r\n"));
  in.close();
  QStringList kept{lines.takeFirst()};
  for (const QString& line : lines)
    if (!line.isEmpty() && !edit(line).isEmpty()) kept << edit(line);
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  out.write(Cp932::encode(kept.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
  out.close();
  return PNX_CSVImport(ctx, kind, file, folder, progress);
}

}  // namespace csfix
