/*
 * Builds and shows the six master-list prints from one table of print specs. Each entry maps a
 * ManageList to its procedure name, template sheet, title, cell markers, ruled column count,
 * grouping flag and a function that turns one query row into a PrintRow. PNX_ManagePrintQuery
 * turns a ManagePrintFilter into SQL and bound values. The PNX_*Print functions fill that filter
 * from their arguments and call managePrint, which opens the template, fetches the rows, fills
 * pages of kManagePrintPageRows entries, rules each page's last entry, then previews and logs. Any
 * std::exception raised on the way is reported under the spec's procedure name.
 */
#include "masters/ManagePrint.h"

#include <QSqlQuery>
#include <QStringList>
#include <functional>

#include "core/Codes.h"
#include "core/DeletedFlag.h"
#include "core/ListOutput.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "masters/DepartmentStore.h"
#include "masters/MasterWrite.h"
#include "masters/OfficeStore.h"
#include "platform/db/Db.h"
#include "platform/report/ReportBook.h"
#include "platform/run/Clock.h"
#include "shell/XlsReport.h"

namespace {

// One entry of a print: its group key (grouped prints) and the values of its row markers in
// the order of the print's markers.
struct PrintRow {
  // Compared only in grouped prints: an entry whose key equals the previous entry's on the same
  // page leaves the group cell blank.
  int key = 0;
  // Index i fills markers[i]; a missing value reads as an empty string through QStringList::value.
  QStringList values;
};

struct PrintSpec {
  ManageList list;
  const char* procedure;
  const char* sheet;  // also the template's file name
  const char* title;
  QStringList markers;  // the first is the group cell of a grouped print
  int linedColumns;     // columns 0 .. linedColumns-1 get the rule under a page's last entry
  bool grouped;
  // Called once for each fetched row, before a new page's header is written.
  std::function<PrintRow(const QSqlQuery&)> row;
};

// A NULL column gives an empty string.
QString text(const QSqlQuery& q, const char* column) {
  const QVariant v = q.value(QLatin1String(column));
  return v.isNull() ? QString() : v.toString();
}

// Any nonzero integer is true; a NULL reads as 0 and so as false.
bool flag(const QSqlQuery& q, const char* column) { return q.value(QLatin1String(column)).toInt() != 0; }

QString deletedMark(const QSqlQuery& q) { return PNX_BoolToCross(PNX_IsDeleted(q.value(QStringLiteral("DEL_FLG")))); }

// Searches linearly for the first entry of that list; a list not in the table falls back to the
// first entry (staff).
const PrintSpec& spec(ManageList list) {
  static const PrintSpec kPrints[] = {
      {ManageList::Staff, "PNX_TNPrint", "ReportTN", "担当者一覧",
       {"**Bumon", "**TNName", "**UserID", "**Del", "**AD"}, 5, true,
       [](const QSqlQuery& q) {
         // Grouped by department number (COALESCE makes a missing one 0), with the department name
         // in the group cell.
         return PrintRow{q.value("BMNO").toInt(),
                         {text(q, "BMNAME"), text(q, "TNNAME"), text(q, "USERID"), deletedMark(q),
                          PNX_BoolToCircle(flag(q, "ADMIN_FLG"))}};
       }},
      {ManageList::Holiday, "PNX_HLPrint", "ReportHL", "休日一覧", {"**Year", "**MD", "**Name"}, 3, true,
       [](const QSqlQuery& q) {
         const QString ymd = text(q, "HLYMD");
         // HLYMD is 'yyyymmdd': the year (its first four characters) is both the key and the group
         // cell, and the month and day become "MM/DD".
         return PrintRow{ymd.left(4).toInt(), {ymd.left(4), ymd.mid(4, 2) + u'/' + ymd.right(2), text(q, "HLNAME")}};
       }},
      {ManageList::Category, "PNX_CTPrint", "ReportCT", "分類カテゴリ一覧", {"**CTName", "**CTKBN1", "**Flg"}, 3, false,
       [](const QSqlQuery& q) {
         // Ungrouped, so every key is 0.
         return PrintRow{0, {text(q, "CTNAME"), PNX_DRKindText(q.value("KBN1").toInt()),
                             deletedMark(q)}};
       }},
      {ManageList::Purpose, "PNX_DVPrint", "ReportDV", "分類一覧", {"**DVCTName", "**DVName", "**DVMark", "**Flg"}, 4,
       true,
       [](const QSqlQuery& q) {
         // Grouped by the category number, with the category name in the group cell.
         return PrintRow{q.value("DVCTNO").toInt(), {text(q, "CTNAME"), text(q, "DVNAME"), text(q, "DVMARK"),
                                                     deletedMark(q)}};
       }},
      {ManageList::Department, "PNX_BMPrint", "ReportBM", "部門一覧", {"**BSName", "**BMName", "**Flg"}, 3, false,
       [](const QSqlQuery& q) {
         return PrintRow{0, {text(q, "BSNAME"), text(q, "BMNAME"), deletedMark(q)}};
       }},
      {ManageList::Office, "PNX_BSPrint", "ReportBS", "事業所一覧", {"**BSName", "**Month", "**Flg"}, 3, false,
       [](const QSqlQuery& q) {
         return PrintRow{0, {text(q, "BSNAME"), PNX_AccountMonthText(q.value("ACCOUNTMONTH").toInt()),
                             deletedMark(q)}};
       }},
  };
  for (const PrintSpec& s : kPrints)
    if (s.list == list) return s;
  return kPrints[0];
}

// Fills the template of a print from its statement and shows the preview. `pageHeader`
// writes what a page shows above its entries, from the page's first entry.
void managePrint(RunContext& ctx, XlsReport& xls, ManageList list, const ManagePrintFilter& filter,
                 const std::function<void(XlsReport&, const QSqlQuery&)>& pageHeader = {}) {
  const PrintSpec& s = spec(list);
  const QString title = QString::fromUtf8(s.title);
  try {
    // Built before the template opens, so a failing query build goes straight to the catch and
    // nothing is shown.
    const ManagePrintQuery query = PNX_ManagePrintQuery(ctx, list, filter);
    // Path: the server's template folder, then the sheet name plus ".xlsx".
    xls.FileName = ctx.serverData.value(QStringLiteral("SHEET^XLTSHEET")) + u'/' + QLatin1String(s.sheet) +
                   QStringLiteral(".xlsx");
    const QString saveName = ctx.clock.today().toString(QStringLiteral("yyyyMMdd")) + u'_' + title;
    // A template that cannot be opened ends the print without a message or a log line.
    if (!xls.Start().File()) return;
    xls.Page().Begin(QLatin1String(s.sheet), QStringLiteral("1-9999"));
    xls.Page().Name(title);
    xls.Option().ExcelMode = false;
    xls.Option().DspMarginArea = false;

    QSqlQuery q = ctx.db().exec(query.sql, query.params);
    bool any = false;
    bool newPage = true;
    int k = 0;      // entries on the open page
    int lastKey = 0;  // kept across page breaks: a group's text comes back at the top of a page
    // Draws the bottom rule on the last filled row, marker row + k - 1, so it needs k >= 1; with k
    // = 50 that is row 53.
    auto ruleLastEntry = [&] {
      for (int c = 0; c < s.linedColumns; ++c)
        xls.Pos(c, kManagePrintMarkerRow + k - 1).Attr().LineBottom(ReportRule::Thin);
    };
    while (q.next()) {
      any = true;
      const PrintRow row = s.row(q);
      // The page header reads the page's first entry, so grouped headers show that entry's group.
      if (newPage) {
        newPage = false;
        k = 0;
        xls.Page().Start(1, true);
        if (pageHeader) pageHeader(xls, q);
      }
      // Row k copies the template's marker row; for k = 0 the row is copied onto itself.
      xls.RowCopy(kManagePrintMarkerRow, kManagePrintMarkerRow + k);
      // k != 0 makes each page's first entry show its group text again, even in mid-group.
      const bool continues = s.grouped && k != 0 && row.key == lastKey;
      // A continuation row's group cell is empty and open to the row above. Opening it also
      // opens the row above, and rows are copied from the page's first: a new group's first row
      // draws its rule again.
      if (continues)
        xls.Pos(0, kManagePrintMarkerRow + k).Attr().LineTop(ReportRule::None);
      else if (s.grouped && k != 0)
        xls.Pos(0, kManagePrintMarkerRow + k).Attr().LineTop(ReportRule::Hair);
      // Blanks every marker first, so a group cell skipped below shows nothing instead of the
      // marker text.
      for (const QString& marker : s.markers) xls.Cell(marker, {}, k).Value(QString());
      for (int i = 0; i < s.markers.size(); ++i) {
        if (i == 0 && s.grouped) {
          if (continues) continue;
          // lastKey changes only when a group cell is written, so it is the key of the most recent
          // group shown.
          lastKey = row.key;
        }
        xls.Cell(s.markers.at(i), {}, k).Value(row.values.value(i));
      }
      // A full page is ruled here, then the next page is started.
      if (++k == kManagePrintPageRows) {
        ruleLastEntry();
        newPage = true;
        xls.Page().Next(true);
      }
    }
    PNX_CheckFetch(q);
    // With no rows the page is closed and the function returns with no preview and no log line.
    if (!any) {
      xls.Page().End();
      return;
    }
    // A page closed full already has its rule.
    if (!newPage) ruleLastEntry();
    xls.Page().End();
    xls.Option().SaveName = saveName;
    xls.Option().ViewCaption = QStringLiteral("帳票プレビュー");
    xls.Option().ViewPage = 1;
    xls.Out().PreView(850, 650);
    PNX_WriteLog(ctx, title + QStringLiteral("帳票を出力しました。"));
  } catch (const std::exception& e) {
    // The procedure name is the spec's, e.g. "PNX_HLPrint" for holidays.
    PNX_UnexpectedError(ctx, QString::fromLatin1(s.procedure), e);
  }
}

}  // namespace

ManagePrintQuery PNX_ManagePrintQuery(RunContext& ctx, ManageList list, const ManagePrintFilter& f) {
  ManagePrintQuery out;
  QString& sql = out.sql;
  QVariantList& params = out.params;
  switch (list) {
    case ManageList::Staff:
      // The office condition is on the joined department: staff without one are not printed.
      sql = QStringLiteral(
          "SELECT TN.TNNO, TN.TNNAME, COALESCE(TN.BMNO, 0) AS BMNO, TN.USERID, TN.ADMIN_FLG,"
          " COALESCE(TN.DEL_FLG, 0) AS DEL_FLG, BM.BMNAME FROM M_TN TN LEFT JOIN M_BM BM ON TN.BMNO = BM.BMNO"
          " WHERE BM.BSNO = ?");
      // The condition on BM.BSNO drops every staff member whose department join found nothing.
      params << ctx.login.bsno;
      // 0 or below means every department.
      if (f.number1 > 0) {
        sql += QStringLiteral(" AND TN.BMNO = ?");
        params << f.number1;
      }
      // Adds a condition only when the flag is set; otherwise administrators and others both
      // print.
      if (f.flag1) sql += QStringLiteral(" AND TN.ADMIN_FLG = 1");
      if (!f.withDeleted) sql += QStringLiteral(" AND ") + PNX_LiveSql(u"TN");
      sql += QStringLiteral(" ORDER BY BM.BMNO, TN.TNNO");
      break;
    case ManageList::Holiday: {
      sql = QStringLiteral("SELECT HL.HLYMD, HL.HLNAME FROM M_HL HL");
      // Text that is not a number reads as 0, which prints every year; " 2025 " gives 2025.
      const int year = f.text.trimmed().toInt();
      if (year > 0) {
        // The dates of the year, served by the date index.
        sql += QStringLiteral(" WHERE HL.HLYMD STARTING WITH ?");
        // Bound as text, so the STARTING WITH prefix matches dates whose first characters are
        // those digits.
        params << QString::number(year);
      }
      sql += QStringLiteral(" ORDER BY HL.HLYMD");
      break;
    }
    case ManageList::Category:
      sql = QStringLiteral("SELECT CTNO, CTNAME, KBN1, KBN2, DEL_FLG FROM M_CT");
      if (!f.withDeleted) sql += QStringLiteral(" WHERE ") + PNX_LiveSql();
      sql += QStringLiteral(" ORDER BY CTNO");
      break;
    case ManageList::Purpose:
      // One row per purpose (its 実績 row), of live categories only.
      sql = QStringLiteral("SELECT CT.CTNAME, DV.DVCTNO, DV.DVNO, DV.DVNAME, DV.DVMARK, DV.DEL_FLG"
                           " FROM M_DV DV JOIN M_CT CT ON DV.DVCTNO = CT.CTNO AND ") +
            PNX_LiveSql(u"CT") + QStringLiteral(" WHERE DV.STATUS = 2");
      if (f.number1 > 0) {
        sql += QStringLiteral(" AND DV.DVCTNO = ?");
        params << f.number1;
      }
      if (!f.withDeleted) sql += QStringLiteral(" AND ") + PNX_LiveSql(u"DV");
      sql += QStringLiteral(" ORDER BY DV.DVCTNO, DV.DVNO");
      break;
    case ManageList::Department:
      // number1 is the office and number2 the department, in the order DepartmentStore::listSql
      // takes them.
      sql = DepartmentStore::listSql({f.number1, f.number2, f.withDeleted}, params);
      break;
    case ManageList::Office:
      sql = OfficeStore::listSql({f.text, f.withDeleted}, params);
      break;
  }
  return out;
}

void PNX_TNPrint(RunContext& ctx, XlsReport& xls, int bmno, int adminOnly, int withDeleted) {
  ManagePrintFilter f;
  f.number1 = bmno;
  // Only 1 selects administrators only; any other value prints everyone.
  f.flag1 = adminOnly == 1;
  // Any nonzero value includes deleted staff.
  f.withDeleted = withDeleted != 0;
  managePrint(ctx, xls, ManageList::Staff, f, [bmno](XlsReport& x, const QSqlQuery& q) {
    // With a department chosen the header names it from the page's first entry; otherwise it reads
    // "全て".
    x.Cell(QStringLiteral("**BM")).Value(bmno > 0 ? QStringLiteral("部門名:") + text(q, "BMNAME")
                                                  : QStringLiteral("部門名: 全て"));
  });
}

void PNX_HLPrint(RunContext& ctx, XlsReport& xls, const QString& year) {
  ManagePrintFilter f;
  // The year stays text here; PNX_ManagePrintQuery trims it and converts it.
  f.text = year;
  managePrint(ctx, xls, ManageList::Holiday, f);
}

void PNX_CTPrint(RunContext& ctx, XlsReport& xls, bool withDeleted) {
  ManagePrintFilter f;
  f.withDeleted = withDeleted;
  managePrint(ctx, xls, ManageList::Category, f);
}

void PNX_DVPrint(RunContext& ctx, XlsReport& xls, int ctno, bool withDeleted) {
  ManagePrintFilter f;
  f.number1 = ctno;
  f.withDeleted = withDeleted;
  managePrint(ctx, xls, ManageList::Purpose, f);
}

void PNX_BMPrint(RunContext& ctx, XlsReport& xls, int bsno, int bmno, bool withDeleted) {
  ManagePrintFilter f;
  f.number1 = bsno;
  f.number2 = bmno;
  f.withDeleted = withDeleted;
  managePrint(ctx, xls, ManageList::Department, f);
}

void PNX_BSPrint(RunContext& ctx, XlsReport& xls, const QString& name, bool withDeleted) {
  ManagePrintFilter f;
  f.text = name;
  f.withDeleted = withDeleted;
  managePrint(ctx, xls, ManageList::Office, f);
}
