/*
 * Builds the daily report, the weekly report and the day-report CSV from database reads. Each
 * print opens an xlsx template through XlsReport, reads its staff, then runs one entry query per
 * staff member and feeds every result row, read by column name through Row, to a per-member
 * writer. DailySheet lays entries into three-row blocks, 25 to a page, and needs header, then
 * entry for each row, then finish. WeeklyStaff gathers six day-column texts with add for each row,
 * then spreads them over pages of 40 rows with write. Template and unexpected errors are trapped
 * inside each print, while the CSV writer reports its outcome as a ReportCsvResult.
 */
#include "calendar/ReportPrint.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <array>
#include <functional>
#include <stdexcept>

#include "core/CsvFile.h"
#include "core/DeletedFlag.h"
#include "core/DateInput.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "platform/report/ReportBook.h"
#include "platform/text/Cp932.h"
#include "schedule/DayReport.h"
#include "shell/XlsReport.h"

// The text ends with the live-staff condition on TN, so the print appends its own " AND …" filters
// and its ORDER BY directly.
QString PNX_ReportDStaffSelect() {
  return QStringLiteral("SELECT TN.TNNO, BM.BMNAME, TN.TNNAME FROM M_TN TN LEFT JOIN M_BM BM ON TN.BMNO = BM.BMNO"
                        " WHERE 1=1 AND ") +
         PNX_LiveSql(u"TN");
}

// Two bound values: the staff number and the day as yyyyMMdd. Column order is not relied on, since
// Row reads every column by name.
const char* const kReportDEntrySql =
    "SELECT T_DR.TNNO, M_TN.TNNAME, T_DR.NOTES, T_DR.DRSTARTTIME, T_DR.DRENDTIME, M_DV.STATUS,"
    " T_DR.DRMOVETIME_B, T_DR.DRMOVETIME_A, M_DV.DVNAME, M_CT.CTNAME, M_AK.NVYMD, T_DR.CSTNNAME1,"
    " T_DR.CSTNNAME2, M_CS.CSNAME, T_DR.CONTENTS, M_AK.AKNAME"
    " FROM (((T_DR LEFT JOIN M_TN ON T_DR.TNNO = M_TN.TNNO)"
    " LEFT JOIN M_CS ON T_DR.CSNO = M_CS.CSNO) LEFT JOIN M_DV ON (T_DR.DVNO = M_DV.DVNO)"
    " AND (T_DR.DVCTNO = M_DV.DVCTNO) LEFT JOIN M_CT ON T_DR.DVCTNO = M_CT.CTNO) LEFT JOIN M_AK ON T_DR.AKNO = M_AK.AKNO"
    " WHERE 1=1 AND T_DR.TNNO = ? AND T_DR.DRYMD = ?"
    " ORDER BY DRYMD, DRSEQ, DRSTARTTIME";

// Three bound values: the staff number and the first and last day as yyyyMMdd, both days included
// by BETWEEN.
const char* const kReportDCsvSql =
    "SELECT T_DR.DRYMD, M_TN.TNNAME, T_DR.DRSTARTTIME, T_DR.DRENDTIME, T_DR.DRMOVETIME_B, T_DR.DRMOVETIME_A,"
    " M_DV.DVNAME, M_CT.CTNAME, M_AK.NVYMD, T_DR.CONTENTS, M_CS.CSNAME, T_DR.CSTNNAME1, T_DR.CSTNNAME2,"
    " M_AK.AKNAME, T_DR.NOTES"
    " FROM (((T_DR LEFT JOIN M_TN ON T_DR.TNNO = M_TN.TNNO)"
    " LEFT JOIN M_CS ON T_DR.CSNO = M_CS.CSNO) LEFT JOIN M_DV ON (T_DR.DVNO = M_DV.DVNO)"
    " AND (T_DR.DVCTNO = M_DV.DVCTNO) LEFT JOIN M_CT ON T_DR.DVCTNO = M_CT.CTNO) LEFT JOIN M_AK ON T_DR.AKNO = M_AK.AKNO"
    " WHERE T_DR.TNNO = ? AND T_DR.DRYMD BETWEEN ? AND ?"
    // The key's own order: the engine walks the key instead of sorting a year of wide rows
    // (the start time never decided anything, the key being unique).
    " ORDER BY T_DR.TNNO, T_DR.DRYMD, T_DR.DRSEQ";

namespace {

// Line separator of the weekly column texts; columnLines splits on it, so every piece added to a
// column must end with it.
const QString kCrLf = QStringLiteral("\r\n");

// Columns of one result row by name; each name is looked up once per query.
class Row {
 public:
  // The record is taken once for the column layout; the query is held by reference and must
  // outlive the Row.
  explicit Row(QSqlQuery& q) : m_q(q), m_record(q.record()) {}
  // The first call for a name finds its index in the record and caches it. A name missing from the
  // result throws, and the print's std::exception handler turns that into the unexpected-error
  // message.
  QVariant value(const char* name) const {
    auto it = m_index.constFind(name);
    if (it == m_index.constEnd()) {
      const int i = m_record.indexOf(QString::fromLatin1(name));
      if (i < 0) throw std::runtime_error(std::string("column not in the result: ") + name);
      it = m_index.insert(name, i);
    }
    return m_q.value(*it);
  }
  // Null reads as an empty text.
  QString text(const char* name) const {
    const QVariant v = value(name);
    return v.isNull() ? QString() : v.toString();
  }

 private:
  QSqlQuery& m_q;
  QSqlRecord m_record;
  // Keyed by the literal's address: the callers name columns with string literals.
  mutable QHash<const char*, int> m_index;
};

// The minutes of a stored 'HHMM' (or 'HMM') time; 0 for an empty one.
int storedMinutes(const QString& stored) {
  if (stored.isEmpty()) return 0;
  // Only a length of exactly 3 takes one hour digit; right(2) always gives the minutes. For
  // example, '930' is built as '9:30' (570 minutes) and '1415' as '14:15' (855).
  const int hourDigits = stored.size() == 3 ? 1 : 2;
  return PNX_HMStringToMinutes(stored.left(hourDigits) + u':' + stored.right(2), hourDigits, 2);
}

// A travel part: empty for Null and 0, else the minutes.
QString travelPart(const QVariant& v) {
  // Null, an empty stored value and 0 all give an empty part, so a missing before-travel prints as
  // "(,15)".
  if (v.isNull() || v.toString().isEmpty()) return {};
  const int n = v.toInt();
  return n == 0 ? QString() : QString::number(n);
}

QString travelText(const QVariant& before, const QVariant& after) {
  const QString b = travelPart(before), a = travelPart(after);
  // With both parts empty nothing is printed, rather than "(,)".
  if (b.isEmpty() && a.isEmpty()) return {};
  return u'(' + b + u',' + a + u')';
}

// Used for the fallbacks of purpose (DVNAME, then CTNAME) and of customer (CONTENTS, then CSNAME).
QString orElse(const QString& first, const QString& second) { return first.isEmpty() ? second : first; }

QString templatePath(RunContext& ctx, const QString& name) {
  // The template folder comes from the server data key SHEET^XLTSHEET and is joined to the file
  // name with '/'.
  return ctx.serverData.value(QStringLiteral("SHEET^XLTSHEET")) + u'/' + name;
}

// ---- Daily report ----

const std::array<const char*, 10> kDetailMarkers = {"**Stime",    "**Etime",    "**Vtime",     "**Mvtime",
                                                    "**mokuteki", "**nexttime", "**cstnname1", "**cstnname2",
                                                    "**koname",   "**anken"};



constexpr int kBlocks = kReportDBlocksPerPage;

// Last sheet row of a block: block 0 ends at row 6 and block 24 at row 78.
int blockBottom(int block) { return 3 * block + 6; }

// Lays one staff member's day out on pages of kBlocks three-row blocks. m_block is the next free
// block of the open page, and m_newPage says the next entry must start a page and write its
// header. Visit and travel minutes of entries with status 2 are summed, and finish prints them in
// the last block of the final page.
class DailySheet {
 public:
  DailySheet(XlsReport& xls, const QString& dayText) : m_xls(xls), m_dayText(dayText) {}

  // Fills the day and name markers of the page just started; entry calls it again for each page it
  // starts.
  void header(const QString& name) {
    m_xls.Cell(QStringLiteral("**hiduke")).Value(m_dayText);
    m_xls.Cell(QStringLiteral("**shimei")).Value(name);
  }

  void entry(const Row& row) {
    const QString name = row.text("TNNAME");
    // True for the first entry and after an entry closed its page on block 24, so a page is
    // started only when an entry lands on it.
    if (m_newPage) {
      m_xls.Page().Start();
      header(name);
    }
    // blocks() is the reserved notes rows divided by three, rounded up, and at least 1. For
    // example, 7 reserved rows give (7+2)/3 = 3 blocks.
    const ReportDNotes notes = PNX_ReportD_Notes(row.text("NOTES"));
    const int blocks = notes.blocks();
    // An entry that fits a page is kept together on the next page; a longer one starts here
    // and continues page after page.
    if (m_block + blocks > kBlocks && blocks <= kBlocks) {
      // For example, an entry of 3 blocks arriving at block 23 would overrun 25. Blocks 23 and 24
      // are filled empty, and the entry starts the next page at block 0.
      fillPage();
      endOfPage();
      m_xls.Page().Next(true);
      m_xls.Page().Start();
      m_block = 0;
    }

    // Times, travel and totals are worked out before anything is written, so that a time that
    // is not a number stops the print as a whole.
    const QString start = row.text("DRSTARTTIME"), end = row.text("DRENDTIME");
    const int startMinutes = storedMinutes(start);
    const int endMinutes = storedMinutes(end);
    // An end time that is empty or 0 means no visit: no visit minutes are shown or totalled,
    // whatever the start.
    const bool hasVisit = endMinutes != 0;
    const QVariant before = row.value("DRMOVETIME_B"), after = row.value("DRMOVETIME_A");
    // Only rows whose M_DV.STATUS is 2 count toward the totals; a Null status reads as 0 and does
    // not count.
    if (row.value("STATUS").toInt() == 2) {
      if (hasVisit) m_visitTotal += endMinutes - startMinutes;
      if (!before.isNull()) m_travelTotal += before.toInt();
      if (!after.isNull()) m_travelTotal += after.toInt();
    }

    int line = 0;
    for (int k = 0; k < blocks; ++k) {
      // The page filled in the middle of the entry. Block 24 is closed with the thin rule, and the
      // entry goes on at block 0 of a fresh page that repeats the header.
      if (m_block == kBlocks) {
        m_xls.Pos(0, blockBottom(kBlocks - 1), 11, blockBottom(kBlocks - 1)).Attr().LineBottom(ReportRule::Thin);
        endOfPage();
        m_xls.Page().Next(true);
        m_xls.Page().Start();
        header(name);
        m_block = 0;
      }
      // Each block is first copied from the template rows and blanked, and only then are its
      // borders adjusted.
      PNX_ReportD_NewRow(m_block, m_xls);
      // Block 0 is opened only when its page is full: the blocks below are copied from it.
      if (k > 0 && m_block > 0)
        openContinuation(m_block);
      else if (k > 0)
        m_block0Continues = true;
      // Inside an entry, a hair rule runs under the left six columns and none under the right six.
      // The thin rule across all twelve is set once after the loop, under the entry's last block.
      const int r = blockBottom(m_block);
      m_xls.Pos(0, r, 5, r).Attr().LineBottom(ReportRule::Hair);
      m_xls.Pos(6, r, 11, r).Attr().LineBottom(ReportRule::None);
      // Row offset of the block's marker cells, relative to their position in block 0.
      const int at = 3 * m_block;
      // Only the entry's first block carries times, purpose, customer and the rest; continuation
      // blocks carry notes lines only.
      if (k == 0) {
        auto put = [&](const char* marker, const QString& value) {
          m_xls.Cell(QString::fromLatin1(marker), {}, at).Value(value);
        };
        put("**Stime", PNX_HMStringToTimeString(start));
        put("**Etime", PNX_HMStringToTimeString(end));
        // Visit minutes are end minus start: 09:30 to 11:00 gives 570 and 660, shown as "90分".
        put("**Vtime", hasVisit ? QString::number(endMinutes - startMinutes) + u'分' : QString());
        const QString travel = travelText(before, after);
        // Travel is written only when present, so otherwise the cell stays as NewRow blanked it.
        if (!travel.isEmpty()) put("**Mvtime", travel);
        put("**mokuteki", orElse(row.text("DVNAME"), row.text("CTNAME")));
        put("**nexttime", PNX_YMDStringToDateString(row.text("NVYMD")));
        put("**cstnname1", row.text("CSTNNAME1"));
        put("**cstnname2", row.text("CSTNNAME2"));
        put("**koname", orElse(row.text("CONTENTS"), row.text("CSNAME")));
        put("**anken", row.text("AKNAME"));
      }
      for (int i = 0; i < 3 && line < notes.lines.size(); ++i, ++line)
        m_xls.Cell(QStringLiteral("**result"), {}, at + i).Value(notes.lines[line]);
      ++m_block;
    }
    // m_block - 1 is the entry's last block, even when it is block 24, because m_block is reset
    // only at the top of the loop.
    const int r = blockBottom(m_block - 1);
    m_xls.Pos(0, r, 11, r).Attr().LineBottom(ReportRule::Thin);
    // An entry ending on block 24 closes the page at once; the next entry, or finish, starts the
    // following page.
    if (m_block == kBlocks) {
      m_newPage = true;
      endOfPage();
      m_xls.Page().Next(true);
      m_block = 0;
    } else {
      m_newPage = false;
    }
  }

  // Pads the open page with empty ruled blocks and writes the totals into block 24 of the final
  // page. With no entries at all, this gives one page of empty blocks with "0分" and "(0)".
  void finish() {
    // m_block is 0 either before any entry or after an entry closed the previous page; in both
    // cases no page is open yet.
    if (m_block == 0) m_xls.Page().Start();
    fillPage();
    endOfPage();
    const int at = 3 * (kBlocks - 1);
    m_xls.Cell(QStringLiteral("**Stime"), {}, at).Value(QStringLiteral("合計"));
    m_xls.Cell(QStringLiteral("**Vtime"), {}, at).Value(QString::number(m_visitTotal) + u'分');
    m_xls.Cell(QStringLiteral("**Mvtime"), {}, at).Value(u'(' + QString::number(m_travelTotal) + u')');
    m_xls.Page().End();
  }

 private:
  // The left half of a continuation block is one empty area: its inner sides are opened, and
  // so is the rule under its times row.
  void openContinuation(int block) {
    PNX_ReportD_RowBorders(block, m_xls);
    m_xls.Pos(0, 3 * block + 4, 5, 3 * block + 4).Attr().LineBottom(ReportRule::None);
  }

  // Called once no more blocks of the page will be copied from block 0.
  void endOfPage() {
    // Cleared so that block 0 of the next page counts as a fresh block until an entry continues
    // into it.
    if (m_block0Continues) openContinuation(0);
    m_block0Continues = false;
  }

  // Empty blocks, each closed by the rule, down to the last block of the page.
  void fillPage() {
    // Starts from the current m_block, so a full page gets nothing added, and m_block is left at
    // kBlocks.
    for (; m_block < kBlocks; ++m_block) {
      PNX_ReportD_NewRow(m_block, m_xls);
      const int r = blockBottom(m_block);
      m_xls.Pos(0, r, 11, r).Attr().LineBottom(ReportRule::Thin);
    }
  }

  XlsReport& m_xls;
  QString m_dayText;
  // Next free block of the open page, from 0 to kBlocks.
  int m_block = 0;
  // Minutes summed over status-2 entries; the travel total adds before and after travel alike.
  int m_visitTotal = 0;
  int m_travelTotal = 0;
  bool m_newPage = true;
  bool m_block0Continues = false;  // block 0 of the open page continues an entry of the page before
};

// ---- Weekly report ----

const QString kWeeklyEntrySql = QStringLiteral(
    "SELECT DR.TNNO, DR.DRYMD, DR.DRSEQ, DR.DRSTARTTIME, DR.DRENDTIME, DR.CONTENTS,"
    " COALESCE(NULLIF(CS.CSNAMER,''),CS.CSNAME) CSNAMER, DV.DVMARK, DR.DVCTNO, DR.DVNO, DV.DVNAME, CT.CTNAME, CT.KBN1, DV.STATUS"
    " FROM ((T_DR DR LEFT JOIN M_CS CS ON DR.CSNO = CS.CSNO)"
    " LEFT JOIN M_DV DV ON (DR.DVNO = DV.DVNO) AND (DR.DVCTNO = DV.DVCTNO))"
    " LEFT JOIN M_CT CT ON DR.DVCTNO = CT.CTNO"
    " WHERE 1=1 AND DR.TNNO = ? AND DR.DRYMD BETWEEN ? AND ?"
    " ORDER BY DR.DRYMD,DR.DRSEQ");

// Monday to Friday take a column each, and Saturday and Sunday share the sixth.
constexpr int kDayColumns = 6;
// Cells across one staff member's block, each given the thin rule that closes a page or the
// member.
constexpr int kStaffBlockWidth = 8;
// Characters per holiday line; a longer holiday text is cut into several lines.
constexpr int kHolidayChars = 13;
// Bound, in CP932 bytes with the CR LF included, below which time and content share one line.
constexpr int kLineBytes = 28;

// Indexed by dayOfWeek() - 1, so Monday is 0 and Sunday is 6.
const std::array<QString, 7> kWeekdayNames = {QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                                              QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"),
                                              QStringLiteral("日")};

// Monday 0 .. Friday 4; Saturday and Sunday share column 5.
int dayColumn(const QDate& d) { return std::min(d.dayOfWeek() - 1, 5); }
bool isWeekend(const QDate& d) { return d.dayOfWeek() >= 6; }

// A stored time as the weekly report shows it: a number is first padded to four digits.
QString weeklyTime(const QString& stored) {
  QString s = stored;
  bool numeric = false;
  const qlonglong n = s.trimmed().toLongLong(&numeric);
  // '930' becomes '0930' and ' 5' becomes '0005'. Negative values and non-numbers are passed on
  // unchanged, and an empty text is not numeric, so it stays empty.
  if (numeric && n >= 0) s = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
  return PNX_HMStringToTimeString(s);
}

QString weeklyTimeText(const QString& start, const QString& end) {
  const QString s = weeklyTime(start), e = weeklyTime(end);
  if (!s.isEmpty() && !e.isEmpty()) {
    // Both at 00:00 counts as no time at all, so the entry shows no time.
    if (s == QLatin1String("00:00") && e == QLatin1String("00:00")) return {};
    return s + u'～' + e;
  }
  if (!s.isEmpty()) return s + u'～';
  if (!e.isEmpty()) return u'～' + e;
  return {};
}

// The lines of a column text whose every line ends with CR LF.
QStringList columnLines(const QString& text) {
  // "a\r\nb\r\n" splits into a, b and a trailing empty piece, which is dropped. An empty text
  // gives one empty line.
  QStringList lines = text.split(kCrLf);
  if (text.endsWith(kCrLf)) lines.removeLast();
  return lines;
}

// Gathers one staff member's week into six column texts and counts the lines each needs, then
// writes them over as many pages as the tallest column needs. Rows must arrive in date order, as
// the weekly query sorts them, because a day's line count restarts when the weekday changes. The
// holiday arrays are held by reference and must outlive the object.
class WeeklyStaff {
 public:
  WeeklyStaff(XlsReport& xls, const std::array<QString, kDayColumns>& holidayText,
              const std::array<int, kDayColumns>& holidayLines)
      : m_xls(xls), m_holidayText(holidayText), m_holidayLines(holidayLines) {}

  void add(const Row& row) {
    const QDate date = QDate::fromString(row.text("DRYMD"), QStringLiteral("yyyyMMdd"));
    // Rows whose DRYMD is not a valid yyyyMMdd date are skipped entirely.
    if (!date.isValid()) return;
    const int weekday = date.dayOfWeek();
    if (weekday != m_prevWeekday) {
      m_column = dayColumn(date);
      // Counts the entries of the current weekend day, so Saturday and Sunday each get their own
      // date line before their first entry.
      if (isWeekend(date)) m_weekendCount = 0;
      // Saturday and Sunday count their lines together: they share a column.
      if (m_prevWeekday != 6) m_dayLines = 0;
      m_prevWeekday = weekday;
    }
    QString dayHeader;
    // The weekend's "MM/dd" line tells the two days apart in their shared column, and it counts as
    // one line of the day.
    if (isWeekend(date) && ++m_weekendCount == 1) {
      dayHeader = date.toString(QStringLiteral("MM/dd")) + kCrLf;
      ++m_dayLines;
    }

    const QString timeText = weeklyTimeText(row.text("DRSTARTTIME"), row.text("DRENDTIME"));
    const QString contents = row.text("CONTENTS"), csName = row.text("CSNAMER");
    QString content;
    bool isContents = false;
    // CONTENTS comes first, then the customer's short name (the query already falls back from
    // CSNAMER to CSNAME), then the purpose DVNAME or CTNAME.
    if (contents.isEmpty() && csName.isEmpty())
      content = orElse(row.text("DVNAME"), row.text("CTNAME"));
    else if (contents.isEmpty())
      content = csName;
    else {
      content = contents;
      isContents = true;
    }

    // A contents text without a time stands alone. Otherwise time and content are joined by a
    // space, e.g. "09:00～10:00 " followed by the customer's name.
    const QString shortLine = (isContents && timeText.isEmpty() ? content : timeText + u' ' + content) + kCrLf;
    QString text;
    // Under 28 bytes, one line is enough. Otherwise the time takes a line of its own, and each
    // piece that Cp932::cutBytes makes of the content adds one more line.
    if (Cp932::byteWidth(shortLine) < kLineBytes) {
      text = shortLine;
      ++m_dayLines;
    } else {
      text = timeText + kCrLf;
      ++m_dayLines;
      for (const QString& piece : Cp932::cutBytes(content, kLineBytes)) {
        text += piece + kCrLf;
        ++m_dayLines;
      }
    }
    m_entryText[m_column] += dayHeader + text;
    // m_lines tracks the tallest column, counting holiday lines above the entries. For example, a
    // Tuesday with 2 holiday lines and 5 entry lines makes m_lines at least 7.
    m_lines = std::max(m_lines, m_holidayLines[m_column] + m_dayLines);
  }

  // Writes the member's pages; the first page is started and its header written.
  void write(const std::function<void()>& nextPageHeader) {
    // A column of holidays alone also needs its rows.
    for (int d = 0; d < kDayColumns; ++d) m_lines = std::max(m_lines, m_holidayLines[d]);
    // 40 lines or fewer fit one page; 41 lines give 2 pages and 81 give 3.
    const int pages = m_lines <= kReportWPageRows ? 1 : (m_lines + kReportWPageRows - 1) / kReportWPageRows;
    const int extra = kReportWPageRows - kReportWTemplateRows;
    // The template block has 10 rows. A member with several pages first gets 30 more rows, to
    // reach 40; a single page gets only the lines beyond 10, e.g. 4 rows for 14 lines.
    if (pages > 1)
      frmPRReport_AddStaffRows(m_xls, kReportWTemplateRows, extra);
    else if (m_lines > kReportWTemplateRows)
      frmPRReport_AddStaffRows(m_xls, kReportWTemplateRows, m_lines - kReportWTemplateRows);

    std::array<QStringList, kDayColumns> columns;
    // Holiday lines come first in each column, followed by the entries.
    for (int d = 0; d < kDayColumns; ++d) columns[d] = columnLines(m_holidayText[d] + m_entryText[d]);

    for (int p = 0; p < pages; ++p) {
      // Each later page closes the previous block with a thin rule under its row 39, starts a new
      // page, repeats the header and lengthens the block for the lines left. For example, 55 lines
      // leave 15 for page 1, which adds 5 rows.
      if (p > 0) {
        for (int j = 0; j < kStaffBlockWidth; ++j)
          m_xls.Cell(QStringLiteral("**shimei"), j, kReportWPageRows - 1).Attr().LineBottom(ReportRule::Thin);
        m_xls.Page().Next(true);
        m_xls.Page().Start(1, true);
        nextPageHeader();
        const int remaining = m_lines - kReportWPageRows * p;
        if (remaining > kReportWTemplateRows)
          frmPRReport_AddStaffRows(m_xls, kReportWTemplateRows,
                                   remaining >= kReportWPageRows ? extra : remaining - kReportWTemplateRows);
      }
      for (int d = 0; d < kDayColumns; ++d) {
        const int first = kReportWPageRows * p;
        const int last = std::min<int>(first + kReportWPageRows, columns[d].size());
        for (int i = first; i < last; ++i)
          m_xls.Cell(QStringLiteral("**Schedule"), d, i - first).Value(columns[d][i]);
      }
    }

    const int lastLines = m_lines - kReportWPageRows * (pages - 1);
    // For example, 55 lines over 2 pages leave 15 on the last page. Up to 10 lines the block kept
    // its template height, so the rule goes on top of the row below it; beyond 10, the rule goes
    // under the last line.
    if (lastLines <= kReportWTemplateRows) {
      for (int j = 0; j < kStaffBlockWidth; ++j)
        m_xls.Cell(QStringLiteral("**Shimei"), j, kReportWTemplateRows).Attr().LineTop(ReportRule::Thin);
    } else {
      for (int j = 0; j < kStaffBlockWidth; ++j)
        m_xls.Cell(QStringLiteral("**Shimei"), j, lastLines - 1).Attr().LineBottom(ReportRule::Thin);
    }
    m_xls.Page().Next(true);
  }

 private:
  XlsReport& m_xls;
  // Shared by every member of the print and filled once from the holiday query.
  const std::array<QString, kDayColumns>& m_holidayText;
  const std::array<int, kDayColumns>& m_holidayLines;
  std::array<QString, kDayColumns> m_entryText;
  int m_lines = 0;
  // Lines of the current day's column, including Saturday's lines when the day is Sunday.
  int m_dayLines = 0;
  int m_weekendCount = 0;
  int m_column = 0;
  // 0 before the first row, which is never a weekday number, so the first valid row always starts
  // a day.
  int m_prevWeekday = 0;
};

// ---- Day-report CSV ----


QString ymdKey(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

}  // namespace

QString PNX_FileNamePart(const QString& name) {
  QString out;
  out.reserve(name.size());
  for (const QChar c : name) {
    // Each character is replaced on its own, so the length is kept: "A/B" becomes "A_B".
    const bool bad = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("\\/:*?\"<>|").contains(c);
    out.append(bad ? QChar(u'_') : c);
  }
  return out;
}

// ---- Daily report ----

void PNX_ReportD_NewRow(int block, XlsReport& xls) {
  // Template rows 4 to 6 are block 0's rows, so for block 0 they are copied onto themselves before
  // the blanking.
  xls.RowCopy(4, 3 * block + 4);
  xls.RowCopy(5, 3 * block + 5);
  xls.RowCopy(6, 3 * block + 6);
  for (const char* marker : kDetailMarkers) xls.Cell(QString::fromLatin1(marker), {}, 3 * block).Value(QString());
  for (int i = 0; i < 3; ++i) xls.Cell(QStringLiteral("**result"), {}, 3 * block + i).Value(QString());
}

void PNX_ReportD_RowBorders(int block, XlsReport& xls) {
  const int at = 3 * block;
  auto cell = [&](const char* marker) { return xls.Cell(QString::fromLatin1(marker), {}, at).Attr(); };
  cell("**Stime").LineRight(0);
  cell("**Etime").LineLeft(0);
  cell("**Etime").LineRight(0);
  cell("**Vtime").LineLeft(0);
  cell("**Vtime").LineRight(0);
  cell("**Mvtime").LineLeft(0);
  cell("**Mokuteki").LineRight(0);
  cell("**Mokuteki").LineLeft(0);
  cell("**nexttime").LineLeft(0);
  cell("**cstnname1").LineLeft(0);
  cell("**cstnname2").LineLeft(0);
}

ReportDNotes PNX_ReportD_Notes(const QString& notes) {
  ReportDNotes out;
  // Empty notes give no lines and 0 reserved rows, which blocks() turns into one block.
  if (notes.isEmpty()) return out;
  // A lone CR or LF breaks a line as CR LF does, so that no line break lands inside a cell.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  int counted = 0;
  for (const QString& piece : notes.split(lineBreak)) {
    const int bytes = Cp932::byteWidth(piece);
    // For example, a 100-byte piece counts (100+45)/46 = 3 rows, while a piece of 46 bytes or
    // fewer, even an empty one, counts 1 row.
    counted += bytes <= kReportDCountBytes ? 1 : (bytes + kReportDCountBytes - 1) / kReportDCountBytes;
    if (bytes <= kReportDCountBytes)
      out.lines.append(piece);
    else
      out.lines.append(PNX_TextWrapOS(piece));
  }
  // The wrap may need more lines than the count (a double-byte character across a cut):
  // the entry then reserves them rather than spill into the next entry's rows.
  out.reserved = std::max<int>(counted, out.lines.size());
  return out;
}

void PNX_ReportD_Print(RunContext& ctx, const QDate& day, int bmno, int tnno, XlsReport& xls) {
  try {
    const QString key = ymdKey(day);
    const QString dayText = day.toString(QStringLiteral("yyyy年MM月dd日"));
    xls.FileName = templatePath(ctx, QStringLiteral("ReportD.xlsx"));
    // When the template fails to open, the print ends here, and this function shows and logs
    // nothing.
    if (!xls.Start().File()) return;
    xls.Option().ExcelMode = false;
    xls.Option().DspMarginArea = false;

    QString sql = PNX_ReportDStaffSelect();
    QVariantList params;
    // A bmno or tnno above 0 adds its filter and a bound value; 0 or less leaves that filter out.
    if (bmno > 0) {
      sql += QStringLiteral(" AND TN.BMNO = ?");
      params << bmno;
    }
    if (tnno > 0) {
      sql += QStringLiteral(" AND TN.TNNO = ?");
      params << tnno;
    }
    sql += QStringLiteral(" ORDER BY TN.TNNO");
    struct Staff {
      int tnno;
      QString bmName, tnName;
    };
    // All staff are read before any sheet is built, so the staff query is finished before the
    // per-member entry queries run.
    QList<Staff> staff;
    {
      QSqlQuery q = ctx.db().exec(sql, params);
      const Row row(q);
      while (q.next()) staff.append({row.value("TNNO").toInt(), row.text("BMNAME"), row.text("TNNAME")});
    }

    QString bookName;
    for (const Staff& s : staff) {
      // For example "20240105_Sales_Tanaka_営業日報"; the staff part is included only when one staff
      // member was asked for.
      bookName = key + u'_' + PNX_FileNamePart(s.bmName) + u'_' +
                 (tnno > 0 ? PNX_FileNamePart(s.tnName) + u'_' : QString()) + QStringLiteral("営業日報");
      xls.Page().Begin(QStringLiteral("ReportD"), QStringLiteral("1-9999"));
      xls.Page().Name(s.tnName + QStringLiteral("_営業日報"));
      xls.Page().Attr().Center(1);
      xls.Page().Attr().Margin(16, 3, 16, 13, 5, 5);
      // A new DailySheet for each member, so block positions and totals restart with every sheet.
      DailySheet sheet(xls, dayText);
      sheet.header(s.tnName);
      QSqlQuery q = ctx.db().exec(QString::fromUtf8(kReportDEntrySql), {s.tnno, key});
      const Row row(q);
      while (q.next()) sheet.entry(row);
      sheet.finish();
    }

    xls.Option().SaveName = bookName;
    xls.Option().ViewCaption = QStringLiteral("営業日報プレビュー");
    xls.Option().ViewPage = 1;
    xls.Out().PreView(850, 650);
    PNX_WriteLog(ctx, QStringLiteral("営業日報帳票を出力しました。"));
  } catch (const TemplateError& e) {
    PNX_TemplateWarning(ctx, e);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("mdlPrint_ReportD"), e);
  }
}

// ---- Weekly report ----

void frmPRReport_AddStaffRows(XlsReport& xls, int firstOffset, int count) {
  for (int i = 0; i < count; ++i) {
    // Row 3 is the block's first template row, so copy i lands at sheet row firstOffset+3+i. Its
    // eight cells, addressed from the **Shimei marker at row offset firstOffset+i, are blanked and
    // lose their top rule.
    xls.RowCopy(3, firstOffset + 3 + i);
    for (int j = 0; j < kStaffBlockWidth; ++j) {
      auto cell = xls.Cell(QStringLiteral("**Shimei"), j, firstOffset + i);
      cell.Value(QString());
      cell.Attr().LineTop(0);
    }
  }
}

void PNX_ReportW_Print(RunContext& ctx, XlsReport& xls, const ReportWRequest& req) {
  try {
    const QDate weekStart = PNX_WeekStartDate(req.date);
    // The week runs from the start date to six days later: Monday to Sunday.
    const QDate weekEnd = weekStart.addDays(6);
    const QString startKey = ymdKey(weekStart), endKey = ymdKey(weekEnd);
    const QString bumon = PNX_FileNamePart(req.bumonText);
    const QString bookName = startKey + u'_' + bumon + u'_' +
                             (req.staffMode ? PNX_FileNamePart(req.tantoText) + u'_' : QString()) +
                             QStringLiteral("週報");

    xls.FileName = templatePath(ctx, QStringLiteral("ReportW.xlsx"));
    if (!xls.Start().File()) return;
    xls.Option().ExcelMode = false;
    xls.Option().DspMarginArea = false;

    // In staff mode the sheet is named by the staff number; otherwise it takes the department
    // text.
    const QString sheetName =
        (req.staffMode && !req.staff.isEmpty() ? QString::number(req.staff.first().tnno) : req.bumonText) +
        QStringLiteral("_週報");
    xls.Page().Begin(QStringLiteral("ReportW"), QStringLiteral("1-9999"));
    xls.Page().Name(sheetName);
    xls.Page().Attr().Center(1);
    // Seven date headers, one for each day, in the form "MM月dd日(曜)" with the weekday name from
    // kWeekdayNames.
    for (int i = 0; i < 7; ++i) {
      const QDate d = weekStart.addDays(i);
      xls.Cell(QStringLiteral("**Hiduke"), i)
          .Value(d.toString(QStringLiteral("MM月dd日")) + u'(' + kWeekdayNames[size_t(d.dayOfWeek() - 1)] + u')');
    }

    std::array<QString, kDayColumns> holidayText;
    std::array<int, kDayColumns> holidayLines{};
    {
      QSqlQuery q = ctx.db().exec(
          QStringLiteral("SELECT HLYMD, HLNAME FROM M_HL WHERE M_HL.HLYMD BETWEEN ? AND ? ORDER BY HLYMD"),
          {startKey, endKey});
      const Row row(q);
      static const QRegularExpression eightDigits(QStringLiteral("^\\d{8}$"));
      while (q.next()) {
        const QString ymd = row.text("HLYMD");
        const QDate d = QDate::fromString(ymd, QStringLiteral("yyyyMMdd"));
        // A holiday counts only when HLYMD is exactly eight digits and a real date; other rows are
        // skipped.
        if (!eightDigits.match(ymd).hasMatch() || !d.isValid()) continue;
        const QString name = u'【' + row.text("HLNAME") + u'】';
        // On a weekend, the day of the month is put before the name so that Saturday and Sunday
        // can be told apart in their shared column, e.g. "14【…】".
        const QString text = isWeekend(d) ? ymd.right(2) + name : name;
        const int col = dayColumn(d);
        // Cut every 13 characters, one line per piece: a 20-character text gives 2 lines.
        for (int i = 0; i < text.size(); i += kHolidayChars) {
          holidayText[col] += text.mid(i, kHolidayChars) + kCrLf;
          ++holidayLines[col];
        }
      }
    }

    for (const ReportWStaff& member : req.staff) {
      // Reused by write for the header of each later page of the same member.
      auto header = [&] {
        xls.Cell(QStringLiteral("**Bumon")).Value(req.bumonText);
        xls.Cell(QStringLiteral("**Shimei")).Value(member.name);
      };
      xls.Page().Start(1, true);
      header();
      WeeklyStaff block(xls, holidayText, holidayLines);
      {
        QSqlQuery q = ctx.db().exec(kWeeklyEntrySql, {member.tnno, startKey, endKey});
        const Row row(q);
        while (q.next()) block.add(row);
      }
      block.write(header);
    }
    xls.Page().End();

    // With no staff the pages are begun and ended, but nothing is shown or logged.
    if (!req.staff.isEmpty()) {
      xls.Option().SaveName = bookName;
      xls.Option().ViewCaption = QStringLiteral("週報プレビュー");
      xls.Option().ViewPage = 1;
      xls.Out().PreView(850, 650);
      PNX_WriteLog(ctx, QStringLiteral("週報帳票を出力しました。"));
    }
  } catch (const TemplateError& e) {
    PNX_TemplateWarning(ctx, e);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("frmPRReport_ReportW_Print"), e);
  }
}

// ---- Day-report CSV ----

bool PNX_ReportD_CSVExists(RunContext& ctx, const QList<int>& tnnos, const QDate& from, const QDate& to) {
  bool found = false;
  for (int tnno : tnnos) {
    if (ctx.db().exists(QStringLiteral("SELECT FIRST 1 T_DR.TNNO FROM T_DR WHERE T_DR.TNNO = ? AND T_DR.DRYMD BETWEEN ? AND ?"),
                        {tnno, ymdKey(from), ymdKey(to)}))
      found = true;
  }
  return found;
}

ReportCsvResult PNX_ReportD_WriteCSV(RunContext& ctx, const OutputTarget& path, const QString& /*folder*/,
                                     const QList<int>& tnnos, const QDate& from, const QDate& to,
                                     const QString& procName) {
  // An existing file that may not be replaced is refused before anything is written.
  if (!PNX_CsvTargetAllowed(ctx, path)) return ReportCsvResult::Warned;
  if (!PNX_CsvFolderMade(ctx, path)) return ReportCsvResult::Failed;
  // The folder is there now: the file is held to the check without the missing folder.
  if (!PNX_CsvTargetReplaceable(ctx, path)) return ReportCsvResult::Warned;
  try {
    // Opened only on the first entry row, so the header line is written only when an entry follows
    // it.
    CsvFile file(path);
    for (int tnno : tnnos) {
      QSqlQuery q = ctx.db().exec(QString::fromUtf8(kReportDCsvSql), {tnno, ymdKey(from), ymdKey(to)});
      const Row row(q);
      while (q.next()) {
        if (!file.isOpen()) {
          file.open();
          file.writeLine({QStringLiteral("日付"), QStringLiteral("担当者名"), QStringLiteral("開始時刻"),
                          QStringLiteral("終了時刻"), QStringLiteral("訪問時間"), QStringLiteral("移動時間"),
                          QStringLiteral("目的"), QStringLiteral("次回訪問日"), QStringLiteral("顧客名"),
                          QStringLiteral("面談者1"), QStringLiteral("面談者2"), QStringLiteral("案件名"),
                          QStringLiteral("備考")},
                         true);
        }
        const QString start = row.text("DRSTARTTIME"), end = row.text("DRENDTIME");
        const int startMinutes = storedMinutes(start);
        const int endMinutes = storedMinutes(end);
        const QString nvymd = row.text("NVYMD");
        // Fields follow the header's order. Visit minutes appear only when the end time is not
        // empty or 0, as on the daily sheet.
        const QStringList fields = {
            row.text("DRYMD"),
            row.text("TNNAME"),
            start.isEmpty() ? QString() : PNX_HMStringToTimeString(start),
            end.isEmpty() ? QString() : PNX_HMStringToTimeString(end),
            endMinutes == 0 ? QString() : QString::number(endMinutes - startMinutes) + u'分',
            travelText(row.value("DRMOVETIME_B"), row.value("DRMOVETIME_A")),
            orElse(row.text("DVNAME"), row.text("CTNAME")),
            nvymd.isEmpty() ? QString() : PNX_YMDStringToDateString(nvymd),
            orElse(row.text("CONTENTS"), row.text("CSNAME")),
            row.text("CSTNNAME1"),
            row.text("CSTNNAME2"),
            row.text("AKNAME"),
            row.text("NOTES"),
        };
        file.writeLine(fields, true);
      }
    }
    // No row at all: the file was never opened, so nothing is committed, and any existing file
    // stays as it was.
    if (!file.isOpen()) return ReportCsvResult::NoEntries;
    file.commit();
    return ReportCsvResult::Written;
  } catch (const CsvWriteError&) {
    PNX_CsvWriteFailed(ctx, path);
    return ReportCsvResult::Failed;
  } catch (const OutputMoved&) {
    PNX_OutputFileMoved(ctx, path);
    return ReportCsvResult::Warned;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, procName, e);
    return ReportCsvResult::Failed;
  }
}
