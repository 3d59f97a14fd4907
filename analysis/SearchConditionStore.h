#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "analysis/NamedList.h"
#include "core/ChoiceAsRead.h"
#include "core/RowFingerprint.h"

class RunContext;

// The search of the statistics screen: department and staff member (0: none), the period and
// the totalling pattern.
struct SearchCondition {
  int bmno = 0;
  int tnno = 0;
  QDate from;
  QDate to;
  int pseq = 0;
  bool operator==(const SearchCondition&) const = default;
};

// A saved condition as read back. A value that is missing or cannot be read as a number or a
// date holds its default (no department, no staff member, today, and -1 for "the first
// pattern") and its stored text is kept for the warning.
struct StoredCondition {
  SearchCondition values;
  std::optional<QString> badBumon, badTanto, badFrom, badTo, badPattern;
};

// The saved search conditions (T_AZC_SC) of one owner, the login user: numbered from 1 by the
// first free number, named uniquely, in a display order renumbered after every change. Each
// save and delete is one transaction. Errors are thrown: StoreRefusal (schedule/EntryStore.h)
// for a clash with another login of the same user, DbError for the unexpected.
class SearchConditionStore {
 public:
  explicit SearchConditionStore(RunContext& ctx);

  // The checks before a save, in their order: length, number of conditions, empty name, the
  // same name on another condition (an update passes its own `scid`), the period reversed.
  NameCheck check(int owner, SaveMode mode, const QString& name, int scid, const QDate& from, const QDate& to);

  // The condition's row as stored now, named `name` in a refusal: what update() and remove()
  // confirm before they write.
  RecordAsRead asRead(int owner, int scid, const QString& name);

  // 追加: returns the new condition's number, last in the owner's order. `choices`: the
  // department, staff member and pattern as the screen showed them, found again first
  // (ChoiceChangedRefusal, nothing written); so for update.
  int add(int owner, const QString& name, const SearchCondition& c, const QList<ChoiceAsRead>& choices = {});
  // 更新: name and values of an existing condition; its place in the order stays. Refused
  // (RecordChangedRefusal, nothing written) when another login of the same user changed or
  // deleted it since `asRead`.
  void update(int owner, int scid, const QString& name, const SearchCondition& c, const RecordAsRead& asRead = {},
              const QList<ChoiceAsRead>& choices = {});
  // 削除, confirmed the same way.
  void remove(int owner, int scid, const RecordAsRead& asRead = {});

  // The saved values of a condition; none when the row is gone.
  std::optional<StoredCondition> load(int owner, int scid, const QDate& today);
  // The lines of the warning about saved values that no longer exist or could not be read:
  // "部門ID[n]", "担当者ID[n]", "開始日[text]", "終了日[text]", "集計パターンID[n]", in that order.
  QStringList missingLines(int owner, const StoredCondition& c);
  // The whole warning for those lines.
  static QString missingText(const QStringList& lines);

  // Inserts the condition when the owner has no row of that number, else updates the row;
  // inside the caller's transaction.
  void write(int owner, int scid, const QString& name, const SearchCondition& c);

  NamedList list();

 private:
  void inTransaction(const std::function<void()>& work);

  RunContext& m_ctx;
};

// A totalling pattern of an owner (TNNO, PSEQ) as the search condition offers it.
extern const ChoiceKind kPatternChoice;

// The stored form of a date: 'YYYY/MM/DD'.
QString PNX_ConditionDateText(const QDate& d);
