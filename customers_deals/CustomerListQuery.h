#pragma once

#include <QList>
#include <QString>

#include "customers_deals/ListQuery.h"

class RunContext;

// The customer list's filter, as its screen and its print hand it over.
// The rank codes of the five boxes, in their order: A 1, B 2, C 3, D 4, "-" 0.
const QList<int>& PNX_CustomerRankCodes();

struct CustomerListFilter {
  int bmno = 0;              // the staff member's department; 0 none
  int tnno = 0;              // the customer's staff member; 0 none
  QString name;              // part of CSNAME, as typed (blanks around it belong to the pattern)
  bool withDeleted = false;  // include customers flagged deleted
  // The rank codes ticked, in the boxes' order. None ticked selects the customers whose rank
  // is none of the five.
  QList<int> ranks = PNX_CustomerRankCodes();
};

// The columns of the customer list's SELECT, by position (the driver looks a name up in the
// system tables at every call, so rows are read by position).
namespace cs_list {
enum Column { CSNO, CSTKCD, CSTKCDSUB, CSNAME, CSNAMER, TNNO, TNNAME, POSTNO, ADDRESS1, ADDRESS2, TELNO, FAXNO, EMAIL, RANK };
}

// The customer list's SELECT: CSNO, CSTKCD, CSTKCDSUB, CSNAME, CSNAMER, TNNO, TNNAME, POSTNO,
// ADDRESS1, ADDRESS2, TELNO, FAXNO, EMAIL, RANK, by CSNO. The name is matched as a part
// (likeContains, bound; typed % and _ mean themselves) when it holds more than blanks; a
// Null rank counts as "-". In reference mode 0 the user's own department and staff member are
// the condition whatever the filter says.
ListQuery mdlGetSQL_CS(const RunContext& ctx, const CustomerListFilter& f);
