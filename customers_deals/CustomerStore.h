#pragma once

#include <QSet>
#include <QString>
#include <optional>

#include "core/ChoiceAsRead.h"
#include "core/HeldLock.h"
#include "core/RecordEdit.h"
#include "core/RowFingerprint.h"

class Db;

// One customer (a row of M_CS) as the customer editor shows and writes it; an empty optional
// is a Null column.
struct CustomerRecord {
  int csno = 0;
  std::optional<int> code;     // CSTKCD, 0-99999; none for a customer without a code
  std::optional<int> codeSub;  // CSTKCDSUB, 0-999
  QString name;     // CSNAME
  std::optional<QString> nameR, postNo, address1, address2, telNo, faxNo, email;
  std::optional<int> tnno;  // responsible staff member
  std::optional<int> rank;  // 0 none, 1-4 A-D
  std::optional<int> rate;  // KAKEPC
  std::optional<int> closingDay, collectionDay;
  // Read only: the department of the staff member (none when the staff member is unknown),
  // and the deleted flag.
  std::optional<int> staffBmno;
  bool deleted = false;
  int delFlg = 0;  // DEL_FLG as stored
  // The stored row as read, which a save of this customer confirms first.
  RecordAsRead asRead;
};

// The editor's boxes as the user left them, before they are checked.
struct CustomerInput {
  QString code, codeSub, name, nameR, postNo, address1, address2, telNo, faxNo, email, rate;
  std::optional<int> tnno;  // none: the blank staff entry
  int rank = 0;             // item data of the rank list ("-" is 0)
  std::optional<int> closingDay, collectionDay;  // none: the blank entry
  // A customer stored without a code (or its sub-number) shows that box blank, and a blank box
  // passes the check then: the code stays none.
  bool codeMayBeBlank = false, codeSubMayBeBlank = false;
};

// The boxes a check can fail on; the editor puts the focus there.
enum class CustomerField { Code, CodeSub, Name, NameR, PostNo, Address1, Address2, TelNo, FaxNo, Email, Rate };

struct CustomerCheck {
  bool ok = true;
  CustomerField field = CustomerField::Code;
  QString message;
};

// What the customer editor offers and accepts, which the customer import keeps to as well: the
// code of five digits and its sub-number of three, a rate from 0, the days of a month.
inline constexpr int kCustomerCodeDigits = 5;
inline constexpr int kCustomerCodeSubDigits = 3;
inline constexpr int kCustomerRateMax = 999;
inline constexpr int kCustomerLastDay = 31;  // closing and collection day: 1 to this

// A post code as the editor takes it: three ASCII digits, a hyphen and four digits, nothing
// around them.
bool PNX_IsPostCode(const QString& text);

// The editor's input check, first failure wins: the code and its sub-number are whole numbers
// of at most five and three digits; a name; a post code, when given, is "nnn-nnnn" in ASCII
// digits; a rate, when given, is a number that rounds to 0-999 (a number beyond is told the
// range); then every text fits its column. Pasted text meets the same rules as typed text.
// With `shown` (the boxes as the editor opened them on a stored customer) a box left as it
// opened is not checked: its stored value is kept, whatever another tool stored there.
CustomerCheck PNX_CheckCustomerInput(const CustomerInput& in, const CustomerInput* shown = nullptr);

// A whole number of at most maxDigits digits (full-width digits read as half-width), nothing
// else (no blank, sign, point or exponent); none otherwise.
std::optional<int> PNX_ParseWholeNumber(const QString& text, int maxDigits);

// The rate box's number rounded to a whole number, a half going to the even neighbour (2.5 -> 2,
// 3.5 -> 4); blanks around it are ignored and full-width digits and point read as half-width.
// None for a text that is no plain decimal number.
std::optional<int> PNX_RoundRate(const QString& text);

// The record a checked input writes: texts of blanks only become Null, the codes their
// numbers, the rate rounded.
CustomerRecord PNX_CustomerFromInput(const CustomerInput& in);
// The columns of M_CS the editor writes, as a save binds them: what the editor compares at its
// save with what its boxes showed when it opened (core/RecordEdit.h).
ColumnValues PNX_CustomerColumns(const CustomerRecord& r);

// The customers of M_CS: read, add, change and flag as deleted. Each write is one transaction,
// which first confirms the edit locks it runs under (`locks`, core/Exclusive.h); errors reach
// the caller (DbError; StoreRefusal for a customer that is gone or a lock taken away,
// RecordChangedRefusal for one changed or deleted since it was read).
class CustomerStore {
 public:
  explicit CustomerStore(Db& db, QSet<HeldLock> locks = {}) : m_db(db), m_locks(std::move(locks)) {}

  std::optional<CustomerRecord> read(int csno);
  // Adds the customer under the largest CSNO of the whole table plus one, taken inside the
  // insert's transaction; should another user take that number first, the key refuses it and
  // the insert is tried again with the next one. Returns the new number.
  // `choices`: the staff member as the editor offered it, found again before anything is written
  // (core/ChoiceAsRead.h); so for update.
  int insert(const CustomerRecord& r, const QList<ChoiceAsRead>& choices = {});
  // Writes the columns of `r` the user changed since `edit` (the record as read and as the
  // editor's boxes showed it) and, for a customer read as deleted (DEL_FLG 1), DEL_FLG 0: saving
  // it revives it. Another flag stays as stored, and nothing changed writes nothing.
  // Only when the stored row is still as read: refused, nothing written, when another user,
  // the CSV import or a delete changed it since.
  void update(int csno, const CustomerRecord& r, const RecordEdit& edit, const QList<ChoiceAsRead>& choices = {});
  // Flags the customer deleted, when it is still as `asRead` (the editor's read): refused like
  // update otherwise.
  void markDeleted(int csno, const RecordAsRead& asRead = {});

  // The post-code lookup: 3-5 digits (after removing "-" and the blanks around) are looked up
  // as POSTNO5, exactly 7 as POSTNO7; the first directory row by KCODE gives the prefecture,
  // city and town joined. No lookup for any other length (`looked` false); none when nothing
  // was found.
  std::optional<QString> postAddress(const QString& typed, bool* looked = nullptr);

 private:
  Db& m_db;
  QSet<HeldLock> m_locks;
};
