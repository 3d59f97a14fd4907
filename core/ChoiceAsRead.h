#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include "core/StoreRefusal.h"

class Db;

// A kind of record that a screen offers as a choice (a category, a purpose, a staff member, a
// customer, a deal, an office, a department) and a save stores by its key.
struct ChoiceKind {
  // By the key as bound values: the record's name, then its deleted flag (0 live).
  const char* sql;
  // What the messages call it (目的).
  const char* word;
};

// The kinds the screens offer.
extern const ChoiceKind kCategoryChoice;  // M_CT by CTNO
extern const ChoiceKind kPurposeChoice;   // M_DV by DVCTNO, DVNO (the purpose's 実績 row)
extern const ChoiceKind kStaffChoice;     // M_TN by TNNO
extern const ChoiceKind kCustomerChoice;  // M_CS by CSNO
extern const ChoiceKind kDealChoice;      // M_AK by AKNO
extern const ChoiceKind kOfficeChoice;    // M_BS by BSNO
extern const ChoiceKind kDepartmentChoice;  // M_BM by BMNO

// One choice as its screen read and showed it: what a save finds again inside its
// transaction before it stores the key.
struct ChoiceAsRead {
  const ChoiceKind* kind = nullptr;
  QVariantList key;
  QString name;          // as the screen showed it
  bool deleted = false;  // the screen offered it although deleted (kept from a stored record)
};

// A save refused because a choice of its screen is no longer stored as the screen read it:
// gone, flagged deleted since, or its number now names another record (an import renumbered
// it). Nothing was written; the screen reads its choices again.
class ChoiceChangedRefusal : public StoreRefusal {
 public:
  using StoreRefusal::StoreRefusal;
};

QString PNX_ChoiceChangedText(const ChoiceAsRead& choice);

// Refuses (ChoiceChangedRefusal naming the choice as read) unless every choice is still there
// under its key with the name read (when one was shown), and not deleted unless it was read
// deleted. Runs inside the save's transaction, before anything is written.
void PNX_ConfirmChoices(Db& db, const QList<ChoiceAsRead>& choices);
