/*
 * Fills a report workbook through small part objects that hold only a reference to the report,
 * plus, for cells and attributes, the range they were made for. Each call is forwarded to the
 * ReportBook the report owns. A print opens the template through File, fills pages and cells, then
 * previews or saves; a template error while opening becomes a warning instead of an exception.
 */
#include "shell/XlsReport.h"

#include <QDir>
#include <QFileInfo>

#include "core/FileDialogs.h"
#include "core/MsgBox.h"
#include "core/OutputFile.h"
#include "core/RunContext.h"
#include "platform/report/ReportPreview.h"
#include "platform/run/DialogRunner.h"

XlsReport::XlsReport(RunContext& ctx) : m_ctx(ctx) {}

XlsReport::~XlsReport() = default;

void PNX_TemplateWarning(RunContext& ctx, const TemplateError& e) {
  // The path is shown in native separators. A missing file gets the short text, and any other
  // template error also gets its problem.
  const QString path = QDir::toNativeSeparators(e.path());
  const QString text = e.missing() ? QStringLiteral("帳票テンプレートが見つかりません。\n%1").arg(path)
                                   : QStringLiteral("帳票テンプレートが壊れているため、出力を中止しました。\n%1\n%2")
                                         .arg(path, e.problem());
  PNX_MsgBox(ctx, text, 48, QStringLiteral("警告"));
}

bool XlsReport::StartPart::File() {
  // Options are reset before the open, and so also when it fails, so no caption, save name or view
  // page from an earlier print carries over.
  m.m_option = OptionPart();
  try {
    m.m_book.open(m.FileName);
  } catch (const TemplateError& e) {
    PNX_TemplateWarning(m.m_ctx, e);
    return false;
  }
  return true;
}

// Any non-zero value centres the page.
void XlsReport::PageAttrPart::Center(int center) { m.m_book.setPageCenter(center != 0); }

void XlsReport::PageAttrPart::Margin(double left, double top, double right, double bottom, double header,
                                     double footer) {
  m.m_book.setPageMargins(left, top, right, bottom, header, footer);
}

void XlsReport::PagePart::Begin(const QString& sheet, const QString& range) {
  Q_UNUSED(range);
  m.m_book.beginSheet(sheet);
}

void XlsReport::PagePart::Name(const QString& name) { m.m_book.setSheetName(name); }

void XlsReport::PagePart::Start(int page, bool show) {
  Q_UNUSED(page);
  Q_UNUSED(show);
  m.m_book.startPage();
}

void XlsReport::PagePart::Next(bool show) {
  Q_UNUSED(show);
  m.m_book.nextPage();
}

void XlsReport::PagePart::End() { m.m_book.endSheet(); }

void XlsReport::AttrPart::LineLeft(int rule) { m.m_book.setLine(m_at, ReportSide::Left, rule); }
void XlsReport::AttrPart::LineRight(int rule) { m.m_book.setLine(m_at, ReportSide::Right, rule); }
void XlsReport::AttrPart::LineTop(int rule) { m.m_book.setLine(m_at, ReportSide::Top, rule); }
void XlsReport::AttrPart::LineBottom(int rule) { m.m_book.setLine(m_at, ReportSide::Bottom, rule); }
void XlsReport::AttrPart::LineBox(int rule) { m.m_book.setLine(m_at, ReportSide::Box, rule); }
void XlsReport::AttrPart::Align(int code) { m.m_book.setAlign(m_at, code); }
void XlsReport::AttrPart::Bold(int bold) { m.m_book.setBold(m_at, bold != 0); }

void XlsReport::CellPart::Value(const QVariant& value) { m.m_book.setValue(m_at, value); }

XlsReport::CellPart XlsReport::Cell(const QString& marker, std::optional<int> colOffset, std::optional<int> rowOffset) {
  return CellPart(*this, m_book.cell(marker, colOffset.value_or(0), rowOffset.value_or(0)));
}

XlsReport::CellPart XlsReport::Pos(int col, int row) { return CellPart(*this, m_book.pos(col, row)); }

XlsReport::CellPart XlsReport::Pos(int col1, int row1, int col2, int row2) {
  return CellPart(*this, m_book.pos(col1, row1, col2, row2));
}

void XlsReport::RowCopy(int sourceRow, int targetRow) { m_book.rowCopy(sourceRow, targetRow); }

void XlsReport::OutPart::PreView(int width, int height) {
  const XlWorkbook& book = m.m_book.book();
  ReportPreview preview(book, m.m_ctx.dialogs);
  if (!m.m_option.ViewCaption.isEmpty()) preview.setWindowTitle(m.m_option.ViewCaption);
  // A width or height of zero or less falls back on its own to 850 or 650.
  preview.resize(width > 0 ? width : 850, height > 0 ? height : 650);
  preview.setSaveName(m.m_option.SaveName, PNX_FileDialogFolder(m.m_ctx));
  preview.setPage(m.m_option.ViewPage);
  RunContext& ctx = m.m_ctx;
  preview.onWarning = [&ctx](const QString& text) { PNX_MsgBox(ctx, text, 48, QStringLiteral("警告")); };
  preview.onInformation = [&ctx](const QString& text) { PNX_MsgBox(ctx, text, 64, QStringLiteral("確認")); };
  PNX_CheckPreviewFiles(ctx, preview);
  // Runs modally through the dialog runner, so PreView returns only once the preview is closed.
  ctx.dialogs.exec(preview);
}

void PNX_CheckPreviewFiles(RunContext& ctx, ReportPreview& preview) {
  // Each hook hands the preview's chosen file to the output-file rules of the run context: whether
  // it may be written, whether to replace it, and what to say when it has moved.
  preview.onCheckTarget = [&ctx](const OutputTarget& file) { return PNX_OutputFileAllowed(ctx, file); };
  preview.onAskReplace = [&ctx](const OutputTarget& file, const QString& title) {
    return PNX_ReplaceConfirmed(ctx, file, title);
  };
  preview.onMoved = [&ctx](const OutputTarget& file) { PNX_OutputFileMoved(ctx, file); };
}

void XlsReport::OutPart::Save(const OutputTarget& path, int unused) {
  Q_UNUSED(unused);
  m.m_book.save(path);
}
