#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "platform/file/OutputTarget.h"

class RunContext;
class XlsReport;

// The prints and the file of the report output: the daily report 営業日報 (ReportD), the weekly
// report 週報 (ReportW) and the day-report CSV file. They only read the database and drive the
// caller's report component; frmPRReport gathers what they need from its controls.

// A department or staff name as part of a file name: characters that would change the path
// or that file systems refuse (\ / : * ? " < > | and control characters) become "_".
QString PNX_FileNamePart(const QString& name);

// ---- Daily report -------------------------------------------------------------------------

// Blocks of three sheet rows, 25 a page; block b takes the page rows 3b+4 to 3b+6.
inline constexpr int kReportDBlocksPerPage = 25;
// Notes are counted in pieces of this many bytes when the blocks of an entry are reserved.
inline constexpr int kReportDCountBytes = 46;

// Copies the template block onto block `block` of the page and blanks its marker cells.
void PNX_ReportD_NewRow(int block, XlsReport& xls);
// Opens the inner sides of the left cells of a continuation block.
void PNX_ReportD_RowBorders(int block, XlsReport& xls);

// The lines an entry's notes print as: the notes split at their line breaks, a piece longer
// than 46 bytes wrapped by the notes wrap; and the rows reserved for them (at least the
// 46-byte count, never fewer than the lines).
struct ReportDNotes {
  QStringList lines;
  int reserved = 0;
  int blocks() const { return reserved == 0 ? 1 : (reserved + 2) / 3; }
};
ReportDNotes PNX_ReportD_Notes(const QString& notes);

// The daily report's reads: its staff up to the WHERE on live staff (the print adds its
// filters and order), the entries of one staff member's day, and the CSV's entries of one staff
// member over a span of days.
QString PNX_ReportDStaffSelect();
extern const char* const kReportDEntrySql;
extern const char* const kReportDCsvSql;

// The daily report of `day` for the live staff of department bmno (every department when 0 or
// less), narrowed to staff member tnno when above 0: one sheet each, in TNNO order, shown in
// the preview of xls titled "営業日報プレビュー"; logs "営業日報帳票を出力しました。". Traps its own
// errors (the unexpected-error message naming mdlPrint_ReportD). This is the print behind
// mdlPrint_ReportD of schedule/ReportDPrint.h, which registerCalendarScreens() registers.
void PNX_ReportD_Print(RunContext& ctx, const QDate& day, int bmno, int tnno, XlsReport& xls);

// ---- Weekly report ------------------------------------------------------------------------

// Blocks of staff rows: 10 in the template, 40 a page.
inline constexpr int kReportWTemplateRows = 10;
inline constexpr int kReportWPageRows = 40;

struct ReportWStaff {
  int tnno = 0;
  QString name;  // the staff list's text
};

// What the weekly print reads from the report output screen.
struct ReportWRequest {
  QDate date;               // a day of the week to print
  QString bumonText;        // the department list's text
  bool staffMode = false;   // one staff member chosen (the staff list's text not blank)
  QString tantoText;        // the staff list's text (staff mode)
  QList<ReportWStaff> staff;  // staff mode: the chosen one; else every entry after the blank one
};

// Lengthens the staff block of the current page: count copies of the block's first row from
// block row firstOffset on, blanked, without their top rule.
void frmPRReport_AddStaffRows(XlsReport& xls, int firstOffset, int count);

// The weekly report of the week (Monday to Sunday) holding req.date, one block of pages per
// staff member, shown in the preview of xls titled "週報プレビュー"; logs "週報帳票を出力しました。"
// when a staff member was printed. Traps its own errors (naming frmPRReport_ReportW_Print).
void PNX_ReportW_Print(RunContext& ctx, XlsReport& xls, const ReportWRequest& req);

// ---- Day-report CSV file ------------------------------------------------------------------

// Whether any of the staff members has an entry from `from` to `to` (cancelled ones count);
// one query per staff member. Errors reach the caller.
bool PNX_ReportD_CSVExists(RunContext& ctx, const QList<int>& tnnos, const QDate& from, const QDate& to);

enum class ReportCsvResult {
  Written,    // the file holds the header and at least one entry
  NoEntries,  // nothing to write: an existing file is left as it was
  Warned,     // the existing file cannot be replaced; the warnings were shown
  Failed,     // the folder could not be made or an unexpected error was shown
};

// Writes the entries of the staff members (in the order given) from `from` to `to` into
// `path` (core/CsvFile.h, every field in double quotes), making the folder the file lands in
// when it is missing (`folder`, the screen's, is not made apart from it).
// The file is written aside and put in place only once it is complete, so a run that finds
// nothing or fails leaves an existing file untouched. `procName` names the routine in the
// unexpected-error message.
ReportCsvResult PNX_ReportD_WriteCSV(RunContext& ctx, const OutputTarget& path, const QString& folder,
                                     const QList<int>& tnnos, const QDate& from, const QDate& to,
                                     const QString& procName);
