#pragma once

#include <QString>
#include <QVariantList>

class RunContext;
class XlsReport;

// The six master-list prints: one routine over a table of the six lists. Each builds one
// statement from the list screen's filters, fills its template 50 entries a page (the marker
// row 4 copied down, a rule under the last entry of each page; grouped lists show the group's
// text at its first row and again at the top of each page it continues on), shows the preview
// ("帳票プレビュー", offering "yyyymmdd_<title>" for saving) and logs "<title>帳票を出力しました。".
// An empty result shows nothing and logs nothing. The list screens ask PNX_OutputCheck first.
//
// The report component is the management menu's XlsManage (see masters/MasterList.h).

// 担当者一覧: staff of the login office; bmno 0 for every department; adminOnly 1 for
// administrators only; withDeleted 0 for live staff only.
void PNX_TNPrint(RunContext& ctx, XlsReport& xls, int bmno, int adminOnly, int withDeleted);
// 休日一覧: the holidays of a year (its number above 0), else of every year; grouped by year.
void PNX_HLPrint(RunContext& ctx, XlsReport& xls, const QString& year);
// 分類カテゴリ一覧.
void PNX_CTPrint(RunContext& ctx, XlsReport& xls, bool withDeleted);
// 分類一覧: the purposes (their 実績 rows) of live categories; ctno 0 for every category.
void PNX_DVPrint(RunContext& ctx, XlsReport& xls, int ctno, bool withDeleted);
// 部門一覧: bsno and bmno 0 for all.
void PNX_BMPrint(RunContext& ctx, XlsReport& xls, int bsno, int bmno, bool withDeleted);
// 事業所一覧: the name part as typed (its % and _ mean themselves); blanks only for all.
void PNX_BSPrint(RunContext& ctx, XlsReport& xls, const QString& name, bool withDeleted);

// The statement a print runs, with its bound values (the benchmark reads it bare).
struct ManagePrintQuery {
  QString sql;
  QVariantList params;
};
enum class ManageList { Staff, Holiday, Category, Purpose, Department, Office };
// The statement of a list's print for the filters given (the unused ones are ignored):
// number1/number2 the department/office, category or office/department numbers as the print
// functions above take them, text the year or the name part, flag1 the administrators box,
// withDeleted the deleted box.
struct ManagePrintFilter {
  int number1 = 0;
  int number2 = 0;
  bool flag1 = false;
  bool withDeleted = false;
  QString text;
};
ManagePrintQuery PNX_ManagePrintQuery(RunContext& ctx, ManageList list, const ManagePrintFilter& f);

// Entries a page of the six templates holds, and the templates' marker row (counted from 1).
inline constexpr int kManagePrintPageRows = 50;
inline constexpr int kManagePrintMarkerRow = 4;
