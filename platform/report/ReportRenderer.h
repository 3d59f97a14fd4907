#pragma once

#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <vector>

#include "platform/file/OutputTarget.h"
#include "platform/xl/Workbook.h"

class QPainter;
class QPrinter;

// Paints a filled workbook page by page, the same way for the preview window, the printer and
// PDF: cell texts under their number formats, fonts, fills, borders, merges, column widths,
// row heights, pictures, and each sheet's page set-up (paper, orientation, margins, centring,
// scale or fit to page, print area, manual page breaks; pages too large for the paper are cut
// at row and column boundaries, down first, then across).
class ReportRenderer {
 public:
  struct Page {
    int sheet = 0;
    XlRange area;          // the sheet's rows and columns on this page
    double scale = 1;      // sheet points -> paper points
  };

  explicit ReportRenderer(const XlWorkbook& book);

  // The paper of a page set-up in points, as laid (landscape is wider than tall).
  static QSizeF paperPoints(const XlPageSetup& page);
  // The whole percent at which a block of `width` by `height` points fits the printable area
  // of the paper (at most 100).
  static int fitPercent(const XlPageSetup& page, double width, double height);

  int pageCount() const { return int(m_pages.size()); }
  const Page& page(int index) const { return m_pages[size_t(index)]; }
  // Paper size and orientation of a page; margins are kept in the sheet.
  QPageLayout pageLayout(int index) const;
  // Paper size in points, as laid (landscape pages are wider than tall).
  QSizeF paperSize(int index) const;

  // Paints the page into `paper`, a rectangle in the painter's coordinates that stands for the
  // whole sheet of paper.
  void paint(QPainter& painter, int index, const QRectF& paper) const;

  // Writes pages first..last (0-based, inclusive; last -1: to the end) into the PDF file
  // `path` led to when it was resolved, beside it first and renamed into place once whole
  // (platform/file/OutputSaveFile.h); false when it cannot be written. Throws OutputMoved when
  // the chosen name leads elsewhere now (nothing written).
  bool writePdf(const OutputTarget& path, int first = 0, int last = -1) const;
  // Prints pages first..last (0-based, inclusive) on a set-up printer.
  void print(QPrinter& printer, int first, int last) const;

 private:
  void layoutSheet(int sheetIndex);

  const XlWorkbook& m_book;
  std::vector<Page> m_pages;
};
