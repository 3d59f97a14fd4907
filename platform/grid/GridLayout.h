#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "platform/grid/CellFormat.h"

// A layout file that cannot be read, with a text fit to show the user.
class GridLayoutError : public std::runtime_error {
 public:
  explicit GridLayoutError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
  QString message() const { return m_message; }

 private:
  QString m_message;
};

struct ColumnLayout {
  QString header;
  double width = 10;  // in characters (half-width); full-width characters count 2
  CellFormat format;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  bool locked = false;
  bool hidden = false;

  bool operator==(const ColumnLayout&) const = default;
};

// A text in the column-header rows that spans several columns or header rows.
struct HeaderSpan {
  int col = 1;        // first column, 1-based
  int headerRow = 1;  // first header row, 1 the top one
  int cols = 1;
  int rows = 1;
  bool operator==(const HeaderSpan&) const = default;
};

// The program's own layout of one screen's grid: ssf/<screen>.json.
struct GridLayout {
  static constexpr int kVersion = 1;

  QList<ColumnLayout> columns;
  int rowCount = 0;
  double rowHeight = 0;  // in points; 0 for the grid's default
  int headerRows = 1;
  // Texts of the header rows above the last one (index 0 the top row); the last header row
  // shows the columns' own headers.
  QList<QStringList> upperHeaders;
  QList<HeaderSpan> headerSpans;
  bool rowHeaderVisible = false;
  double rowHeaderWidth = 4;
  bool editable = true;    // false: the whole grid is read-only
  bool rowSelect = false;  // a click selects the whole row
  // Colours the layout brings; the screens set the colour-table colours over them.
  QColor oddBack, oddFore, evenBack, evenFore, lockBack;

  bool operator==(const GridLayout&) const = default;

  // Reads the file; throws GridLayoutError naming the file and the fault.
  static GridLayout load(const QString& path);
  // Writes the file; throws GridLayoutError when it cannot be written.
  void save(const QString& path) const;

  QByteArray toJson() const;
  static GridLayout fromJson(const QByteArray& json, const QString& source = {});
};

QString alignmentName(Qt::Alignment a);
Qt::Alignment alignmentFromName(const QString& name);
