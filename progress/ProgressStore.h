#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "platform/text/TypedNumber.h"

class Db;
class RunContext;

// A typed target or actual (thousand yen, four places): at most ±9,999,999,999, so that the
// month and fiscal-year sums of the progress screens and charts, over every staff member of
// a department, stay far within the 64-bit decimals the database sums them in.
inline constexpr NumberRule kProgressAmountRule = NumberRule::whole(-9999999999, 9999999999, 4);

extern const char* const kNoRollUpRightText;

// The writes of the sales progress, without a window: a checkpoint's actuals with the
// re-sum of their month, the yearly roll-up and the monthly targets. Each user action is one
// transaction; a write that meets another user's write to the same rows is tried again.
class ProgressStore {
 public:
  explicit ProgressStore(Db& db);

  // A checkpoint day's two actuals (thousand yen, fixed point) as one staff member's row holds them.
  struct DayActuals {
    qint64 sales = 0, grossProfit = 0;
    bool operator==(const DayActuals&) const = default;
  };
  // The day's row as stored now; none without a row.
  std::optional<DayActuals> dayActuals(int tnno, const QDate& day);

  // Writes a staff member's two actuals of a checkpoint day and re-sums the day's month into
  // its actual columns; the month row is made when missing. With `shown`, the two as the row's
  // cells showed them, a value still as shown keeps what is stored (core/RecordEdit.h) and a
  // day with a row gets only the other; a day without one gets both. Returns false, with
  // nothing read or written, when both are as shown. The day's row must still be as `read`
  // holds it (none: no row was read). Refused (RecordChangedRefusal naming the staff member and
  // the day, nothing written) when another user wrote, added or deleted the row since, and
  // as deleted when the staff member is gone or flagged deleted.
  bool enterActual(int tnno, const QDate& day, qint64 sales, qint64 grossProfit, const std::optional<DayActuals>& read,
                   const std::optional<DayActuals>& shown = std::nullopt);

  // Re-sums every existing month row of the calendar year from the dated actuals (0 for a
  // month without any); a year without month rows gets all twelve first. `by` is the user who
  // runs it: in reference mode 0 he may roll up his own actuals only, as the progress screen
  // holds him to his own staff member (StoreRefusal kNoRollUpRightText, nothing written).
  void rollUp(const RunContext& by, int tnno, int year);

  // One month of the targets editor: targets and actuals, Null where empty.
  struct TargetMonth {
    QString ym;  // 'yyyymm'
    std::optional<qint64> salesTarget, salesActual, grossTarget, grossActual;
    bool operator==(const TargetMonth&) const = default;
  };
  // Each month's row as read ('yyyymm' to the fingerprint of its row, core/RowFingerprint.h;
  // a month without a row counts as one whose four values are Null, as the editor shows it).
  using TargetPrints = QHash<QString, QByteArray>;
  // The twelve months of fiscal year `fiscalYear` (empty values where there is no row); the
  // fingerprints of the rows read are added to `prints`.
  QList<TargetMonth> loadTargets(int tnno, int fiscalYear, int accountMonth, TargetPrints* prints = nullptr);
  // Writes every month given, all four columns, in one transaction, when each month is still
  // stored as `read` (from loadTargets) holds it; returns the months' fingerprints as now
  // stored. Refused (RecordChangedRefusal naming the months, nothing written) when another user
  // or an actual entered on the progress screen changed a month since. The staff member,
  // `staffName` as the editor showed it, is found again first: refused as deleted
  // (RecordChangedRefusal) when gone or flagged deleted, and ChoiceChangedRefusal when the
  // number now names another (an empty name holds it to its number only).
  // With `shown`, the months as the editor's grid showed them when read: a month or figure the
  // user left as it showed keeps its stored value and is not written.
  TargetPrints saveTargets(int tnno, const QList<TargetMonth>& months, const TargetPrints& read,
                           const QString& staffName = {}, const QList<TargetMonth>* shown = nullptr);

  // Called before each step of a write with the step's name ("resum", "updates", "month 7"):
  // a test makes one fail by throwing there.
  std::function<void(const QString& step)> beforeStep;

 private:
  void inTransaction(const std::function<void()>& work);
  void step(const QString& name) {
    if (beforeStep) beforeStep(name);
  }

  Db& m_db;
};
