#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "core/StoreRefusal.h"

class Db;

// A kind of record that a screen offers as a choice (a category, a purpose, a staff member, a
// customer, a deal, an office, a department) and a save stores by its key.
struct ChoiceKind {
  // By the key as bound values: the record's name, then its deleted flag (read by
  // PNX_IsDeleted of core/DeletedFlag.h; a kind without one gives 0).
  const char* sql;
  // What the messages call it (目的).
  const char* word;
  // The last key value of every record of a name, by the key values before it (a purpose's
  // category) and then the name, of one table whose conditions are joined by AND: how a
  // refused choice is found again, among the live ones.
  const char* byNameSql = nullptr;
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

// How a refusal over a choice names the choice and what the user does next, by the road that
// refused: an editor's save names its 更新 button; a road without one names its own action.
struct ChoiceRefusalWords {
  const char* whose;    // before the kind: "選択した"
  const char* since;    // the moment the choice was read: "画面を開いた後に"
  const char* stopped;  // what is not done: "保存"
  const char* rereads;  // what the screen reads again; nullptr: the choice's own kind
  const char* next;     // "選び直してから、もう一度更新してください。"
};
extern const ChoiceRefusalWords kSaveRefusalWords;        // the editors' 更新 (the default)
extern const ChoiceRefusalWords kListCellRefusalWords;    // a list's cell written at once
extern const ChoiceRefusalWords kPlanBookingRefusalWords;  // 計画's booking by a double click
extern const ChoiceRefusalWords kEntryPasteRefusalWords;   // a calendar's paste of an entry

QString PNX_ChoiceChangedText(const ChoiceAsRead& choice, const ChoiceRefusalWords& words = kSaveRefusalWords);

// Refuses (ChoiceChangedRefusal naming the choice as read, in `words`) unless every choice is
// still there under its key with the name read (when one was shown), and not deleted unless it
// was read deleted. Runs inside the save's transaction, before anything is written.
void PNX_ConfirmChoices(Db& db, const QList<ChoiceAsRead>& choices, const ChoiceRefusalWords& words = kSaveRefusalWords);

// A choice of a screen after a save was refused (ChoiceChangedRefusal), as the screen shows it
// again: the choice itself while it is still stored as read; else the one live record that
// has the name read, under the number it has now (an import renumbered it; `keyBefore`, when
// given, replaces the key values before the last, as a purpose takes its category's new
// number); else none (gone, deleted since, shown without a name, or the name now held by
// several). Never another record under the old number, never one deleted since.
std::optional<ChoiceAsRead> PNX_ChoiceFoundAgain(Db& db, const ChoiceAsRead& choice,
                                                 const std::optional<QVariantList>& keyBefore = std::nullopt);
