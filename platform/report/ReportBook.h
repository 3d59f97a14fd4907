#pragma once

#include <QHash>
#include <QPair>
#include <functional>
#include <memory>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>
#include <vector>

#include "platform/file/OutputTarget.h"
#include "platform/xl/Workbook.h"

// Fills a report template: the operations every print of the program makes.
//
// A template is an .xlsx workbook (xlt/ReportXX.xlsx). Its sheets are page templates; a page
// is the sheet's print area (without one: its used rows and columns). A marker is a cell whose
// text is "**" and a name ("**hiduke"); prints address the cell of a marker, moved by whole
// columns and rows, and marker names match without regard to case. Markers are found in the
// template sheet, so they stay addressable after their own cell has been written or blanked;
// marker texts that nobody writes are blank in the output.
//
// Coordinates of pos() and rowCopy() are those of the page: columns from 0 (column A is 0),
// rows from 1 (the page's first row is 1), as the spreadsheet program shows them. Marker
// offsets are whole columns and rows and may be negative.
//
// The life of a report:
//   open(template)                       the workbook to fill; drops what was filled before
//   beginSheet("ReportD")                an output sheet from that template sheet
//     setSheetName(..), setPageCenter(..), setPageMargins(..)
//     writes here belong to every page of the sheet (a header written once)
//     startPage()                        a page: a copy of the template page and those writes
//       cell(..)/pos(..) writes, rowCopy(..), lines, alignment
//     nextPage()                         ends the page; its cells stay as written
//     startPage() ...
//   endSheet()                           the sheet's pages, one under the other with page
//                                        breaks; a sheet whose page was never started has one
//                                        page: the template with what was written
//   beginSheet(..) ... endSheet()        any number of sheets
//   book() / save(path)                  the filled workbook
//
// Writes made while no page is open (before the first startPage, or between nextPage and the
// next startPage) belong to every page of the sheet: those ended and those still to come.
// startPage() while a page is open ends it first; endSheet() ends an open page; beginSheet()
// ends an open sheet. Errors (a missing template or sheet, an unknown marker, an address
// before the first row or column, a call out of order) throw ReportError with a clear text;
// those of the template itself (missing, unreadable, a sheet or marker not in it) are
// TemplateError.
//
// Rule values (LineLeft, LineBottom ...): (line style << 24) | colour, the colour as red +
// 256 green + 65536 blue. Line styles: 1 thin, 2 medium, 3 dashed, 4 dotted, 5 thick,
// 6 double, 7 hair, 8-13 the dashed variants; 0 removes the line. So 16777216 is a thin
// black rule and 117440512 a hair rule. Removing a line also removes the neighbour's line
// on the same edge, as a spreadsheet program does.
//
// Alignment codes: 21 left, 22 centre, 23 right, 20 general (the template's own);
// 31 top, 32 middle, 33 bottom.

class ReportError : public std::runtime_error {
 public:
  explicit ReportError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// A template that is not there or is damaged: not a workbook, or without a sheet or marker
// the print asks for. Bad input rather than a fault of the program: a print stops with a
// warning that names the file.
class TemplateError : public ReportError {
 public:
  TemplateError(const QString& path, const QString& problem, bool missing = false)
      : ReportError(problem), m_path(path), m_missing(missing) {}
  QString path() const { return m_path; }
  QString problem() const { return QString::fromUtf8(what()); }
  // The file is not there at all (rather than there and damaged).
  bool missing() const { return m_missing; }

 private:
  QString m_path;
  bool m_missing;
};

namespace ReportRule {
constexpr int None = 0;
constexpr int Thin = 16777216;    // 1 << 24
constexpr int Hair = 117440512;   // 7 << 24
constexpr int Medium = 2 << 24;
constexpr int Double = 6 << 24;
}  // namespace ReportRule

namespace ReportAlign {
constexpr int General = 20;
constexpr int Left = 21;
constexpr int Center = 22;
constexpr int Right = 23;
constexpr int Top = 31;
constexpr int Middle = 32;
constexpr int Bottom = 33;
}  // namespace ReportAlign

// A cell or a rectangle of cells of the current page, 0-based internally.
struct ReportRange {
  int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
};

enum class ReportSide { Left, Right, Top, Bottom, Box };

class ReportBook {
 public:
  ReportBook();

  // Reads the template; throws TemplateError when it is missing or not a workbook.
  void open(const QString& templatePath);
  bool isOpen() const { return m_open; }
  QString templatePath() const { return m_templatePath; }

  // The template sheet's markers: lower-case name (without "**") -> (column, row) of the
  // page, row from 1. Throws when the sheet is missing.
  QHash<QString, QPoint> markers(const QString& templateSheet) const;
  // The rows of one page of a template sheet.
  int pageRows(const QString& templateSheet) const;

  void beginSheet(const QString& templateSheet);
  // The output sheet's name, cleaned as a sheet name must be (see cleanSheetName).
  void setSheetName(const QString& name);
  void setPageCenter(bool center);
  // Millimetres: left, top, right, bottom, header, footer.
  void setPageMargins(double left, double top, double right, double bottom, double header, double footer);
  void startPage();
  void nextPage();
  void endSheet();
  bool sheetOpen() const { return m_sheet != nullptr; }
  bool pageOpen() const { return m_sheet && m_sheet->openPage >= 0; }
  int pageCount() const;  // pages of the open sheet so far

  ReportRange cell(const QString& marker, int colOffset = 0, int rowOffset = 0) const;
  ReportRange pos(int col, int row) const;
  ReportRange pos(int col1, int row1, int col2, int row2) const;

  void setValue(const ReportRange& at, const QVariant& value);
  void setLine(const ReportRange& at, ReportSide side, int rule);
  void setAlign(const ReportRange& at, int code);
  void setBold(const ReportRange& at, bool bold);
  // Places a picture (PNG data) with its top-left corner at the cell, sized in points: a
  // chart drawn by the print, for instance.
  void addPicture(const ReportRange& at, const QByteArray& png, double width, double height);
  // Copies a row of the current page (values, styles, height, merges within the row) onto
  // another row of the same page; rows from 1. The target row is overwritten.
  void rowCopy(int sourceRow, int targetRow);

  // The filled workbook: the finished sheets, in the order they were begun. An open sheet is
  // ended first.
  const XlWorkbook& book();
  // Writes the filled workbook as .xlsx (writeXlsx); throws XlError, or OutputMoved.
  void save(const OutputTarget& path);

  // A sheet name as a workbook accepts it: []:*?/\ become "_", no leading or trailing "'",
  // at most 31 characters, "Sheet" when empty, and "(2)", "(3)" ... added when the name is
  // already taken (compared without case).
  static QString cleanSheetName(const QString& wanted, const QStringList& taken);

 private:
  struct SheetState {
    int templateIndex = -1;
    QString name;
    QHash<QString, QPoint> markers;  // name -> (col, row), 0-based
    int pageRows = 0;
    XlRange area;
    XlSheet base;
    std::vector<XlSheet> pages;
    int openPage = -1;
    XlPageSetup page;
  };

  const XlSheet& templateSheet(const QString& name, int* index = nullptr) const;
  static QHash<QString, QPoint> findMarkers(const XlSheet& sheet);
  static XlRange pageArea(const XlSheet& sheet);
  SheetState& current(const char* operation) const;
  // The fragments a write goes to: the open page, or the base and every page.
  std::vector<XlSheet*> targets();
  template <typename F>
  void restyle(const ReportRange& at, quint64 op, F change);
  int restyled(int style, quint64 op, const std::function<void(XlStyle&)>& change);
  void clearNeighbour(XlSheet& sheet, int row, int col, ReportSide side);

  bool m_open = false;
  QString m_templatePath;
  XlWorkbook m_template;
  XlWorkbook m_out;
  std::unique_ptr<SheetState> m_sheet;
  QHash<QPair<int, quint64>, int> m_styleCache;
};
