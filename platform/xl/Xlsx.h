#pragma once

#include <QString>
#include <stdexcept>

#include "platform/file/OutputTarget.h"
#include "platform/xl/Workbook.h"

// A file that cannot be read or written; the text says which file and why.
class XlError : public std::runtime_error {
 public:
  explicit XlError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Reads an .xlsx file as saved by this program, LibreOffice or Excel: values (shared and
// inline strings, numbers, truth values, the cached results of formulas), fonts, solid fills,
// borders, number formats, alignment, merges, column widths, row heights, page set-up, print
// areas, manual page breaks and pictures. Theme colours are taken from the standard palette;
// what the model has no place for (charts, comments, conditional formats) is left out.
// Throws XlError.
XlWorkbook readXlsx(const QString& path);

// Writes the workbook as an .xlsx file: the file `path` led to when it was resolved, put in
// place whole (platform/file/OutputSaveFile.h). A book without sheets is written with one
// empty sheet, since a workbook file must hold one. Throws XlError, or OutputMoved when the
// chosen name leads elsewhere now (nothing written).
void writeXlsx(const XlWorkbook& book, const OutputTarget& path);
