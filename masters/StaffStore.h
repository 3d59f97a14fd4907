#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

#include "core/ChoiceAsRead.h"
#include "core/RecordEdit.h"
#include "core/RowFingerprint.h"

class Db;
class RunContext;

// The filters of the staff list and its print: bmno 0 takes every department of the office.
struct StaffFilter {
  int bmno = 0;
  bool adminOnly = false;
  bool withDeleted = false;
};

// One staff member as the list and the editor show him. The password is never read back.
struct StaffRow {
  int tnno = 0;
  QString tnname;
  int bmno = 0;  // 0 when he has none
  QString bmname;  // empty when the department row is missing
  QString userId;
  bool deleted = false;
  bool admin = false;
  int adminFlag = 0;  // ADMIN_FLG as stored (1 administrator, 0 not)
  int delFlg = 0;     // DEL_FLG as stored
};

// What the editor saves; the store right-trims the name and the user ID and upper-cases the ID.
struct StaffInput {
  QString name;
  int bmno = 0;
  QString userId;
  bool admin = false;
};

// The staff members, who are the users (M_TN): the list of an office, one record, the check for
// a used user ID or name, and the writes of the staff editor. Every write checks the
// administrator flag and is one transaction (masters/MasterWrite.h); refusals are StoreRefusal
// with the editor's warning. A write that would leave no live administrator is refused.
class StaffStore {
 public:
  explicit StaffStore(RunContext& ctx);

  // Staff whose department row belongs to the office, by department and number: staff without
  // a department, or whose department row is missing, are never listed.
  QList<StaffRow> list(int bsno, const StaffFilter& f);
  // The list's row (from 1) of a staff member; the number of rows when he is not listed.
  int rowOf(int bsno, const StaffFilter& f, int tnno);
  std::optional<StaffRow> read(int tnno);
  // The record as stored now, named `name` in a refusal; taken in the transaction of the
  // editor's read, and confirmed by update() before it writes.
  RecordAsRead asRead(int tnno, const QString& name);

  // Adds a staff member; returns his number, one above every number ever given. An empty
  // password (after right-trimming) is stored as Null. The department chosen is found again
  // first (core/ChoiceAsRead.h); so for update.
  int insert(const StaffInput& in, const QString& password, const QList<ChoiceAsRead>& choices = {});
  // Saves the columns of `in` the user changed since `edit` (the staff member as read and as
  // the editor's boxes showed him, columns()) and revives a deleted one; what the user left
  // keeps its stored value, a deleted department included. No password leaves PASSWD as it
  // is; an empty one stores Null. The used checks look at what the record holds after the save.
  void update(int tnno, const StaffInput& in, const std::optional<QString>& password, const RecordEdit& edit,
              const QList<ChoiceAsRead>& choices = {});
  // The columns of M_TN the editor writes but the password, as an update binds them: what its
  // save compares with what its boxes showed (core/RecordEdit.h).
  static ColumnValues columns(const StaffInput& in);
  void remove(int tnno, const RecordAsRead& asRead = {});

  // The list's statement with its bound values; it selects no password.
  static QString listSql(int bsno, const StaffFilter& f, QVariantList& params, const QString& columns = {});

 private:
  RunContext& m_ctx;
};

// The rules every writer of M_TN follows (the editor here, the staff import too):
// a user ID is stored without the blanks around it, upper-cased;
QString PNX_StaffUserIdValue(const QString& typed);
// a password is stored as the hash of its right-trimmed, upper-cased text, or Null when
// nothing is left;
QVariant PNX_StaffPasswordValue(const QString& typed);
// a user ID is used when another row (deleted ones included) has it in any case;
bool PNX_StaffUserIdTaken(Db& db, const QString& userId, int exceptTnno);
// a name is used when another row (deleted ones included) has it, leading and trailing blanks
// of either width aside (PNX_MasterNameTaken).
bool PNX_StaffNameTaken(Db& db, const QString& name, int exceptTnno);

// Whether every character takes one byte in code page 932 (ASCII and half-width katakana).
bool PNX_IsSingleByte(const QString& text);
// The staff editor's password box holds this many characters, and the staff import keeps to it.
inline constexpr int kStaffPasswordLength = 8;

// The entity word of the staff editor's messages.
inline const QString kStaffWord = QStringLiteral("担当者");
