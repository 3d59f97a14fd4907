#include "csv_exchange/ListCsv.h"

QString PNX_CSVOutTitle(CSVOutKind kind) {
  switch (kind) {
    case CSVOutKind::CSList: return QStringLiteral("顧客一覧");
    case CSVOutKind::AKList: return QStringLiteral("案件一覧");
    case CSVOutKind::AZList: return QStringLiteral("分析一覧");
    case CSVOutKind::None: break;
  }
  return {};
}

QList<CsvField> PNX_ListCsvFields(const QList<ListCsvCell>& cells) {
  QList<CsvField> fields;
  for (const ListCsvCell& c : cells) {
    if (c.hidden) continue;
    fields.append({c.value, c.kind != ListCsvCell::Number});
  }
  // The comma after a value that is not the grid's last column: with the last column hidden,
  // the line ends in a comma, which an empty bare field gives.
  if (!cells.isEmpty() && cells.last().hidden && !fields.isEmpty()) fields.append({QString(), false});
  return fields;
}
