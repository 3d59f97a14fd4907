#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include "core/ChoiceAsRead.h"
#include "core/RowFingerprint.h"
#include "customers_deals/ListQuery.h"

class RunContext;

// The deal list's filter, as its screen and its print hand it over.
struct DealListFilter {
  int bmno = 0;              // department of the deal's staff member; 0 none
  int tnno = 0;              // the deal's staff member; 0 none (wins over the department)
  QString csName;            // part of the customer name, as typed
  bool withDeleted = false;  // include deals flagged deleted
  QDate from;                // order month from (its month counts); invalid for none
  QDate to;                  // order month to; invalid for none
  // The likelihood codes ticked, in the boxes' order (G 5, A 4, B 3, C 2, D 1, NG 255, "-" 0).
  // None ticked selects the deals whose likelihood is none of the seven.
  QList<int> kakudo{5, 4, 3, 2, 1, 255, 0};
};

// The columns of the deal list's SELECT, by position (the driver looks a column name up in
// the system tables at every call). URIAGE and ARARI come as exact decimal text.
namespace ak_list {
enum Column { AKNO, AKNAME, TNNAME, CSNAME, JCYM, URYM, URIAGE, ARARI, KAKUDO, LVYMD, KAKUDO_OLD, TNNO, DEL_FLG };
inline constexpr int kColumns = DEL_FLG + 1;
}

// The deal list's SELECT: each deal with its staff member's and customer's names and the
// amounts of its applied estimate, by AKNO. Every value is bound; in reference mode 0 the
// login user's staff member is the condition whatever the filter says.
ListQuery mdlGetSQL_AK(const RunContext& ctx, const DealListFilter& f);

// One deal as the list shows it, read again after an in-grid write.
struct DealListRow {
  int akno = 0;
  QString akname;
  int tnno = 0;  // 0 for none (Null or 0)
  QString tnname;
  QString csname;
  QString jcym;
  QString urym;
  QString uriage;  // exact decimal text; empty for none
  QString arari;
  int kakudo = 0;
  QVariant kakudoOld;  // Null for none
  QString lvymd;
  bool deleted = false;  // flagged deleted (listed when deleted deals are shown)
  // Every column as the driver gave it, in the SELECT's order.
  QVariantList values;
  // The row as read, for a write from the row to confirm first. Its fingerprint is taken here,
  // when a cell is written, not for each of the tens of thousands of rows a search lists.
  RecordAsRead asRead() const;
  // The row read from a query of mdlGetSQL_AK's shape.
  static DealListRow read(const class QSqlQuery& q);
  // The row of `values` as read (a default row, akno 0, for none).
  static DealListRow fromValues(const QVariantList& values);
};

// The deal as the list shows it; akno 0 when there is no such deal.
DealListRow PNX_DealListRow(RunContext& ctx, int akno);

// The staff members the list's staff cells offer: of one department (0: of all), deleted ones
// only when asked, by TNNO.
struct DealListStaff {
  int tnno = 0;
  QString name;
};
QList<DealListStaff> PNX_DealListStaff(RunContext& ctx, int bmno, bool withDeleted);

// The facts of a deal the list changes in its grid.
enum class DealListField { Name, Staff, OrderMonth, SalesMonth, Likelihood, LastVisit };

// Writes one in-grid change of a deal: one UPDATE in one transaction, under the deal-list
// lock (WRTNNO 0, screen 4), taken and released here. The value: Name the text (trailing
// blanks removed, empty as Null, held to the column's 100 characters); Staff the TNNO (0 for
// none); OrderMonth / SalesMonth "yyyyMM" (anything that is no month as Null); Likelihood the
// code (a change moves the stored code into KAKUDO_OLD with today as KAKUDO_OLDYMD);
// LastVisit "yyyyMMdd" (anything that is no date as Null). A value that writes what the cell
// showed (`read.shown`, taken the same way) writes nothing: the user changed nothing, and the
// stored value stays exactly, whatever the cell could show of it. Inside the transaction the
// row must still be as the list showed it (`read.asRead`; without it, the deal must still be
// there, and not deleted unless the list showed it deleted): else the editors' refusal naming
// the deal as the list showed it, and `*gone` is set when it was deleted, for the list to read
// its rows again. A write is logged as the deal editor's save is. False when nothing was
// written: nothing changed, the lock was refused or taken away meanwhile, the row changed or
// the deal is gone or deleted (the message shown for each), or the write failed (the
// unexpected-error message shown, the transaction rolled back).
struct DealListRead {
  QString name;          // the deal's name as the list showed it
  bool deleted = false;  // the list showed it as deleted
  // What the changed cell offered and the write stores by key (a staff member chosen), found
  // again before the write (core/ChoiceAsRead.h): else refused by name, nothing written.
  QList<ChoiceAsRead> choices{};
  // The row as the list read it (DealListRow::asRead()), and the changed cell's value as the
  // list showed it; an invalid one: compared with nothing.
  RecordAsRead asRead{};
  QVariant shown{};
};
bool PNX_AKListUpdate(RunContext& ctx, int akno, DealListField field, const QVariant& value,
                      const DealListRead& read = {}, bool* gone = nullptr);
