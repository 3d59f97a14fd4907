#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/ChoiceAsRead.h"
#include "core/HeldLock.h"
#include "core/RecordEdit.h"
#include "core/RowFingerprint.h"
#include "estimates/EstimateCache.h"
#include "schedule/EntryStore.h"

class Db;
class RunContext;

// One deal (a row of M_AK) as the deal editor loads it; an empty optional is a Null column.
struct DealRecord {
  int akno = 0;
  QString akname;
  std::optional<int> tnno;
  std::optional<int> bmno;  // department of the staff member; none when the member is unknown
  std::optional<int> csno;
  QString csname;
  bool csDeleted = false;  // the customer is flagged deleted (the deal keeps it)
  QString jcym, urym;  // as stored ('yyyymm')
  std::optional<int> akesseq;
  int kakudo = 0;      // COALESCE(KAKUDO,0)
  int kakudoOld = 0;   // COALESCE(KAKUDO_OLD,0)
  QString lvymd, nvymd, dlymd;  // as stored ('yyyymmdd')
  bool deleted = false;
  int delFlg = 0;  // DEL_FLG as stored
  // The stored row as read, which a save of this deal confirms first.
  RecordAsRead asRead;
};

// One stored row of a deal's estimate list (T_AKES), with the registrant's name.
struct DealEstimateRow {
  int akesseq = 0;
  QString akesymd;                // 'yyyymmdd' or empty
  std::optional<qint64> uriage;   // fixed point (core/Codes.h kCurrencyScale)
  std::optional<qint64> arari;
  std::optional<int> akestnno;
  QString tnname;                 // read only
  std::optional<int> akesno;

  // Whether the stored columns are the same (the name is not stored here).
  bool sameStored(const DealEstimateRow& o) const {
    return akesseq == o.akesseq && akesymd == o.akesymd && uriage == o.uriage && arari == o.arari &&
           akestnno == o.akestnno && akesno == o.akesno;
  }
};

// One row of the editor's estimate grid as the user left it (the texts of its cells).
struct DealGridRow {
  QString akesymd;   // column 2, "yyyy/MM/dd" (or digits); stored when it is a valid date
  QString uriage;    // column 3
  QString arari;     // column 4
  QString akestnno;  // column 7
  QString akesno;    // column 9: a stored number, a temporary key, or empty
  // Column 8 (SEQ): the number of the stored row this row was read as, empty for a row added
  // since; what is stored under that number moves with the row.
  QString akesseq{};
};

// What the deal editor hands to a save.
struct DealInput {
  int akno = 0;  // 0: a new deal
  QString akname;
  std::optional<int> tnno;     // none: no staff member
  int csno = 0;                // below 1: none
  QString jcym, urym;          // 'yyyyMM', empty for none
  QString akesseqText;         // lblAKESSEQ, stored when it is a whole number
  std::optional<int> kakudo;   // none: the likelihood list shows no entry
  QString lvymd, nvymd, dlymd; // 'yyyyMMdd', empty for none
  QList<DealGridRow> rows;
  // The estimate list as the editor read it or last saved it: the save refuses when the
  // stored list is no longer this one.
  QList<DealEstimateRow> loadedList;
  // The deal row as the editor read it or last saved it (DealRecord::asRead, or
  // DealStore::asRead for a deal whose row was missing); likewise confirmed.
  RecordAsRead loadedRecord;
  // The staff member and customer as the editor offered them, found again before anything is
  // written (core/ChoiceAsRead.h).
  QList<ChoiceAsRead> choices;
  // The editor's boxes and grid as they showed the deal when it was read or last saved, before
  // the user touched them (their own `shown` empty): the save writes only the fields and cells
  // the user changed since, and one left alone keeps its stored value exactly, whatever its box
  // or cell could show of it. None: everything is written (a new deal, a caller without boxes).
  std::shared_ptr<const DealInput> shown;
};

// The columns of M_AK the deal editor writes, as its save binds them.
ColumnValues PNX_DealColumns(const DealInput& in);

struct DealSaveResult {
  int akno = 0;
  bool inserted = false;
  // Column 9 of each grid row after the save (a temporary key replaced by the new number).
  QStringList estimateNos;
  // The cache as it stands after the save (new documents under their numbers, all Stored).
  EstimateCache cache;
  // The estimate list and the deal row as now stored: the next save compares against them.
  QList<DealEstimateRow> storedList;
  RecordAsRead storedRecord;
};

// The messages of the refusals.
extern const char* const kDealListChangedText;
// With %1: the numbers of the estimate documents (見積書№) another user changed.
extern const char* const kDealEstimateChangedText;
extern const char* const kDealBusyText;
extern const char* const kNextVisitFailedText;

// The notes text of a planned visit booked by the deal editor.
extern const char* const kNextVisitNotes;

// A save refused because what it would overwrite changed since the editor read it: the
// estimate list, or the estimate documents numbered in `documents`. Nothing was written; the
// editor reads the list again and forgets the documents it holds, so that the sheet reads them
// anew.
class DealChangedRefusal : public StoreRefusal {
 public:
  explicit DealChangedRefusal(const QString& message, QList<int> changed = {})
      : StoreRefusal(message), documents(std::move(changed)) {}
  QList<int> documents;
};

// The deals of M_AK with their estimate lists and documents. Reads and writes take what they
// need; each write first confirms, inside its transaction, the edit locks it runs under
// (`locks`, core/Exclusive.h). Errors reach the caller (DbError; StoreRefusal from
// core/StoreRefusal.h for what the user is told).
class DealStore {
 public:
  explicit DealStore(Db& db, QSet<HeldLock> locks = {}) : m_db(db), m_locks(std::move(locks)) {}

  std::optional<DealRecord> read(int akno);
  // The deal row as stored now, named `name` in a refusal's message (a row missing included).
  RecordAsRead asRead(int akno, const QString& name);
  // The estimate list of a deal in AKESSEQ order.
  QList<DealEstimateRow> readEstimates(int akno);

  // One save, one transaction: the deal row (a new one under MAX(AKNO)+1, taken inside the
  // transaction), the estimate list replaced (what is stored under a row's number, such as its
  // workbook cells, renumbered with it or deleted with it), the cached documents the rows refer to stored
  // (a copy of `cache`; the caller's stays as it was should anything fail: of a stored one only
  // what the user changed, its customer only when the user changed the deal's), the deal's
  // documents no row refers to deleted. Refused, nothing written: when the deal row is no
  // longer as in.loadedRecord (RecordChangedRefusal: another user, the deal list or an import
  // changed it, or it was deleted or removed, which a save never undoes); when the stored
  // estimate list is not in.loadedList, or a document the save would write is no longer what
  // the cache read or last stored (EstimateCache::storedPrint) (DealChangedRefusal). A clash
  // with another user's save (a number taken, a row changed) is run again on fresh data, and
  // after a few tries refused.
  // `today` dates a change of likelihood.
  DealSaveResult save(const DealInput& in, const EstimateCache& cache, const QDate& today);

  // Flags the deal deleted (its estimate list and documents stay), when its row is still as
  // `asRead` (the editor's read): refused (RecordChangedRefusal, nothing written) when another
  // user, the deal list or an import changed it since, and as deleted when it is gone or
  // flagged deleted already.
  void markDeleted(int akno, const RecordAsRead& asRead = {});

 private:
  DealSaveResult saveOnce(const DealInput& in, const EstimateCache& cache, const QDate& today);
  Db& m_db;
  QSet<HeldLock> m_locks;
};

// For tests: called right at the save's commit; what it throws fails the commit (the save is
// rolled back as for a commit the database refused). An empty function removes it.
void PNX_SetDealCommitFault(std::function<void()> fault);

// The planned next visit as the deal editor showed it after its save: the staff member and
// customer by number and name (an empty name holds them to the number).
struct NextVisit {
  int tnno = 0;
  QString tnName;
  QString drymd;  // 'yyyyMMdd'
  int csno = 0;   // 0: none
  QString csName;
  // The deal's stored staff member or customer, which the editor kept without offering it as a
  // choice (its list could not show it, or it was deleted or gone when the editor read it).
  // Either is booked only while live, as a chosen one is; this tells which words say why not.
  bool tnKept = false;
  bool csKept = false;
  int akno = 0;
};

// Why a booking was refused whose deal is saved: the choice no longer as the editor read it.
// The editor then reads its staff member and customer again and keeps the booking asked: the
// words say what books it there.
QString PNX_NextVisitChoiceText(const ChoiceAsRead& choice);
// The same for a stored choice the editor kept without offering it: it says what is so now,
// since the editor may have read it deleted or gone already.
QString PNX_NextVisitKeptChoiceText(const ChoiceAsRead& choice);

// The planned next visit: an entry "【営業予定】 次回訪問予定" of the staff member on that day
// for the customer and deal, added through the entry store (edit right, renumbering of the
// day) unless the member already has an entry of that customer and deal on that day. True
// when an entry was added. Inside the booking's transaction, with the day locked, the staff
// member, the customer and the deal are found again as `visit` names them, each live: a
// customer deleted before the editor opened is refused as one deleted since.
// Throws StoreRefusal (no edit right, naming the staff member; day busy; ChoiceChangedRefusal with
// PNX_NextVisitChoiceText or PNX_NextVisitKeptChoiceText when one of them is gone, deleted or
// renamed) and DbError.
bool PNX_BookNextVisit(RunContext& ctx, const NextVisit& visit);
