#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <array>
#include <optional>

#include "core/ChoiceAsRead.h"
#include "core/RecordEdit.h"
#include "core/RowFingerprint.h"

class RunContext;

// The filters of the purpose list and its print: ctno 0 takes every category.
struct PurposeFilter {
  int ctno = 0;
  bool withDeleted = false;
};

// One purpose as the list shows it: its done (STATUS 2) row with the category's name.
struct PurposeListRow {
  int dvctno = 0;
  QString ctname;
  int dvno = 0;
  QString dvname;
  QString dvmark;
  bool deleted = false;
  int delFlg = 0;  // DEL_FLG as stored
};

// The row numbers of one purpose: planned, done and cancelled (STATUS 1, 2, 3) in that order;
// 0 where a row is missing.
using PurposeRowNumbers = std::array<int, 3>;

// The purposes (M_DV), each stored as three rows with consecutive numbers, STATUS 1, 2 and 3,
// one category, name and deleted flag, the purpose's mark on the first two rows and "×" on
// the third. Names and marks are unique over the whole table, deleted purposes included, and
// are compared as they will be written: an add drops the blanks on both sides, an update only
// those after them. The marks 重 and 予 are the system's own. Every write checks the
// administrator flag and is one transaction (masters/MasterWrite.h) that changes the three rows
// together; refusals are StoreRefusal with the editor's warning.
class PurposeStore {
 public:
  explicit PurposeStore(RunContext& ctx);

  // The done rows of purposes whose category is live, by category and number; a purpose of a
  // deleted category never appears, deleted box or not.
  QList<PurposeListRow> list(const PurposeFilter& f);
  // The list's row (from 1) of the purpose whose done row is dvno; 0 when it is not listed.
  int rowOf(const PurposeFilter& f, int dvno);
  // The numbers of every row of the purpose whose done row is dvno in category dvctno, in
  // ascending order (three for a sound purpose): by key (PNX_PurposeRowsByKey), else by the
  // done row's name.
  QList<int> rowNumbers(int dvctno, int dvno);
  // The purpose as its row dvno of category dvctno holds it.
  std::optional<PurposeListRow> read(int dvctno, int dvno);
  // The record as stored now, named `name` in a refusal; taken in the transaction of the
  // editor's read, and confirmed by update() before it writes.
  RecordAsRead asRead(int dvctno, const PurposeRowNumbers& rows, const QString& name);

  // Adds a purpose to a category; returns the number of its planned row, one above every
  // number ever given. The category chosen is found again first (core/ChoiceAsRead.h); so for
  // update.
  int insert(int ctno, const QString& name, const QString& mark, const QList<ChoiceAsRead>& choices = {});
  // The columns of M_DV the editor writes, as an update binds them on the purpose's first two
  // rows (the third keeps kCancelledMark): what its save compares with what its boxes showed
  // (core/RecordEdit.h).
  static ColumnValues columns(int ctno, const QString& name, const QString& mark);
  // Saves the columns of `now` the user changed since `edit` (the purpose's rows as read and
  // as the editor's boxes showed them) on its three rows together and revives a deleted one;
  // what the user left keeps the value each row stores, a deleted category included. A move to
  // another category takes along what refers to the purpose: its schedule entries, its notes
  // template and its place in the totalling patterns. The name and mark are checked as the
  // purpose's done row holds them after the save.
  void update(const PurposeRowNumbers& rows, int fromCtno, const ColumnValues& now, const RecordEdit& edit,
              const QList<ChoiceAsRead>& choices = {});
  // Flags the three rows deleted.
  void remove(const PurposeRowNumbers& rows, int ctno, const RecordAsRead& asRead = {});

  // The text a save writes: an add drops the blanks on both sides, an update those after it.
  static QString storedText(const QString& typed, bool adding);
  // The refusal of a mark the system keeps for itself (重, 予), or empty.
  static QString reservedMarkText(const QString& stored);

  // The list's statement (the print's too) with its bound values.
  static QString listSql(const PurposeFilter& f, QVariantList& params, const QString& columns = {});

 private:
  RunContext& m_ctx;
};

// The entity word of the purpose editor's messages.
inline const QString kPurposeWord = QStringLiteral("分類");
// The mark of every cancelled row.
inline const QString kCancelledMark = QStringLiteral("×");
