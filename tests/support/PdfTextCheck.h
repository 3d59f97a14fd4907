#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;
class ReportRenderer;

// What a PDF viewer finds in a PDF the program wrote, against the text that was drawn into it.

// The texts that `paint` draws on a page of `size` pixels at `dpi`, as QPainter hands them to
// a paint engine (one item per line and run of one font).
QStringList drawnTexts(const std::function<void(QPainter&)>& paint, const QSizeF& size, int dpi);
// The same for every page of a report.
QStringList drawnTexts(const ReportRenderer& renderer);

// pdftotext's text of a PDF file; empty when it cannot be run.
QString pdfText(const QString& pdf);

// Empty when the text layer of the PDF holds exactly the characters of the drawn texts
// (blanks aside, in any order) and no Kangxi or CJK radical; otherwise what differs.
QString pdfTextMismatch(const QString& pdf, const QStringList& drawn);

// Writes the report as a PDF file and compares its text layer with what the report draws:
// empty when both agree, otherwise what went wrong.
QString pdfWrittenAsDrawn(const ReportRenderer& renderer, const QString& pdf);
