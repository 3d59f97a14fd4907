#pragma once

#include <QString>
#include <QVariant>
#include <optional>

#include "platform/report/ReportBook.h"

class ReportPreview;
class RunContext;

// The report component that every print fills: a template in the template folder, pages,
// marker cells, row copies, rules, and the preview window or a saved workbook. Each menu or
// screen that prints holds one (XlsMain, XlsManage, XlsAnalyze, XlsPR, frmPRReportXlsPR,
// frmReport_ListXls); each print sets it up anew from FileName on.
//
// How a print uses it (a list of 45 lines a page on ReportCS.xlsx):
//
//   XlsReport& xls = menu.XlsMain;
//   xls.FileName = ctx.serverData.value("SHEET^XLTSHEET") + "/ReportCS.xlsx";
//   if (!xls.Start().File()) return;                 // missing template: message shown
//   xls.Page().Begin("ReportCS", "1-9999");
//   xls.Page().Name("顧客一覧");
//   xls.Option().ExcelMode = false;
//   xls.Option().DspMarginArea = false;
//   for each row:
//     if (newPage) { xls.Page().Start(1, true); n = 0; ... }
//     xls.RowCopy(3, n + 3);                         // template row 3 onto line n
//     xls.Cell("**CSName", {}, n).Value(name);       // marker, column offset, row offset
//     if (++n == 45) { xls.Pos(j, n + 2).Attr().LineBottom(16777216); xls.Page().Next(true); }
//   xls.Page().End();
//   xls.Option().SaveName = "20261214_顧客一覧";
//   xls.Option().ViewCaption = "顧客一覧プレビュー";
//   xls.Option().ViewPage = 1;
//   xls.Out().PreView(850, 650);                     // modal, through the dialog runner
//   PNX_WriteLog(ctx, "顧客一覧帳票を出力しました。");
//
// Addresses: Cell(marker, column offset, row offset) is the marker's cell of the current page
// moved by whole columns and rows (offsets may be negative; an omitted offset is 0); markers
// match without regard to case. Pos(column, row) and RowCopy(source row, target row) use the
// page's own numbers: columns from 0 (A = 0), rows from 1. Writes made while no page is
// started belong to every page of the sheet; a sheet ended without a started page has one
// page. See platform/report/ReportBook.h for the rules of pages and the rule values
// (16777216 thin, 117440512 hair, 0 none) and alignment codes (21 left, 22 centre, 23 right).
//
// Errors (an unknown marker, a call out of order, a file that cannot be written) are thrown
// as std::exception with a clear text. A template that is damaged (not a workbook, a sheet or
// marker missing) throws TemplateError: prints catch it first and show PNX_TemplateWarning,
// and the unexpected-error message for everything else:
//
//   } catch (const TemplateError& e) {
//     PNX_TemplateWarning(ctx, e);
//   } catch (const std::exception& e) {
//     PNX_UnexpectedError(ctx, QStringLiteral("mdlPrint_ReportCS"), e);
//   }
class XlsReport {
 public:
  explicit XlsReport(RunContext& ctx);
  ~XlsReport();
  XlsReport(const XlsReport&) = delete;
  XlsReport& operator=(const XlsReport&) = delete;

  // The template's full path.
  QString FileName;

  class StartPart {
   public:
    // Opens FileName afresh, dropping what was filled before. A missing template shows
    // "帳票テンプレートが見つかりません。", an unreadable one the warning of
    // PNX_TemplateWarning, and gives false: the print stops there, with nothing written.
    [[nodiscard]] bool File();

   private:
    friend class XlsReport;
    explicit StartPart(XlsReport& r) : m(r) {}
    XlsReport& m;
  };

  class PageAttrPart {
   public:
    // 1: the page is centred across the paper.
    void Center(int center);
    // Millimetres: left, top, right, bottom, header, footer.
    void Margin(double left, double top, double right, double bottom, double header, double footer);

   private:
    friend class XlsReport;
    explicit PageAttrPart(XlsReport& r) : m(r) {}
    XlsReport& m;
  };

  class PagePart {
   public:
    // Begins an output sheet from the template sheet; the page range is accepted as given.
    void Begin(const QString& sheet, const QString& range = QStringLiteral("1-9999"));
    // The output sheet's name (cleaned as sheet names must be, made unique in the book).
    void Name(const QString& name);
    // Begins a page; the arguments are accepted as the prints pass them (1 and true or -1).
    void Start(int page = 1, bool show = true);
    // Ends the page; its cells stay as written.
    void Next(bool show = true);
    // Ends the sheet (also when no page was started: the sheet then has one page).
    void End();
    PageAttrPart Attr() { return PageAttrPart(m); }

   private:
    friend class XlsReport;
    explicit PagePart(XlsReport& r) : m(r) {}
    XlsReport& m;
  };

  struct OptionPart {
    bool ExcelMode = false;
    bool DspMarginArea = false;
    int ViewPage = 1;        // the page the preview opens on
    QString ViewCaption;     // the preview's window title
    QString SaveName;        // the file name the preview proposes, without extension
  };

  class AttrPart {
   public:
    void LineLeft(int rule);
    void LineRight(int rule);
    void LineTop(int rule);
    void LineBottom(int rule);
    void LineBox(int rule);
    // 21 left, 22 centre, 23 right (20 general; 31 top, 32 middle, 33 bottom).
    void Align(int code);
    // 1 bold, 0 regular.
    void Bold(int bold);

   private:
    friend class XlsReport;
    AttrPart(XlsReport& r, const ReportRange& at) : m(r), m_at(at) {}
    XlsReport& m;
    ReportRange m_at;
  };

  class CellPart {
   public:
    // A text or a number.
    void Value(const QVariant& value);
    AttrPart Attr() { return AttrPart(m, m_at); }

   private:
    friend class XlsReport;
    CellPart(XlsReport& r, const ReportRange& at) : m(r), m_at(at) {}
    XlsReport& m;
    ReportRange m_at;
  };

  class OutPart {
   public:
    // Shows the filled book in the preview window, width by height pixels, modal (through the
    // dialog runner). An open sheet is ended first.
    void PreView(int width = 850, int height = 650);
    // Writes the filled book as .xlsx to path; the second argument is accepted as given.
    // Throws XlError, or OutputMoved (platform/file/OutputTarget.h).
    void Save(const OutputTarget& path, int unused = 0);

   private:
    friend class XlsReport;
    explicit OutPart(XlsReport& r) : m(r) {}
    XlsReport& m;
  };

  StartPart Start() { return StartPart(*this); }
  PagePart Page() { return PagePart(*this); }
  OptionPart& Option() { return m_option; }
  CellPart Cell(const QString& marker, std::optional<int> colOffset = {}, std::optional<int> rowOffset = {});
  CellPart Pos(int col, int row);
  CellPart Pos(int col1, int row1, int col2, int row2);
  void RowCopy(int sourceRow, int targetRow);
  OutPart Out() { return OutPart(*this); }

  // The filling underneath, for tests and for prints that need more than the calls above.
  ReportBook& book() { return m_book; }

 private:
  RunContext& m_ctx;
  ReportBook m_book;
  OptionPart m_option;
};

// The warning for a template that is missing or damaged, naming the file and what is wrong;
// the print stops, the run goes on.
void PNX_TemplateWarning(RunContext& ctx, const TemplateError& e);

// Holds the preview's saves and its print to a file to the rules of every output file
// (core/OutputFile.h): the check of the chosen file, the question before one is replaced, and
// the refusal when its name led elsewhere at the write.
void PNX_CheckPreviewFiles(RunContext& ctx, ReportPreview& preview);
