#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "customers_deals/ListQuery.h"

class RunContext;

// The searches of the customer picker (顧客リスト) and the deal picker (案件リスト).
//
// Texts are matched as parts (likeContains, bound), with trailing blanks removed; a text of
// blanks adds no condition; typed % and _ mean themselves. In reference mode 0 the user's own
// department and staff member are the condition whatever the filter says.

struct CustomerPickFilter {
  QString name;   // CSNAME
  QString nameR;  // CSNAMER
  QString telNo;  // TELNO
  int bmno = 0;   // the staff member's department; 0 none
  int tnno = 0;   // the customer's staff member; 0 none
  std::optional<int> rank;  // none: any rank
};

// Customers that are not deleted, by CSNO: CSNO, CSNAME, TNNAME, RANK and MAXLVYMD, the latest
// last visit among the customer's deals (deleted ones too) of the customer's own staff member.
ListQuery PNX_CustomerPickQuery(const RunContext& ctx, const CustomerPickFilter& f);

struct DealPickFilter {
  int tnno = 0;  // the deal's staff member; 0 none
  int bmno = 0;  // the staff member's department, used when no staff member is given; 0 none
  QString name;  // AKNAME
  int csno = 0;  // the deal's customer; 0 none
  QString month;  // JCYM 'yyyymm'; empty: any month
  // The likelihoods listed; deals without one (0 or Null) are always listed. None: every deal.
  std::optional<QList<int>> likelihoods;
};

// Deals that are not deleted, by AKNO: AKNO, AKNAME, TNNAME, CSNO, CSNAME, JCYM, URYM, KAKUDO
// (Null as 0).
ListQuery PNX_DealPickQuery(const RunContext& ctx, const DealPickFilter& f);
