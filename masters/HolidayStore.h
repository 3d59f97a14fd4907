#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "core/RecordEdit.h"
#include "core/RowFingerprint.h"

class RunContext;

// One holiday (M_HL): the date as stored, 'yyyymmdd'.
struct HolidayRecord {
  int hlno = 0;
  QString hlymd;
  QString hlname;
};

// The holidays (M_HL): the list by year, the years that have holidays, and the writes of the
// holiday editor. Holidays are removed for real; two may share a date (an edit may move one
// onto a taken date), only an add asks first. Every write checks the administrator flag and
// is one transaction (masters/MasterWrite.h).
class HolidayStore {
 public:
  explicit HolidayStore(RunContext& ctx);

  // The holidays of a year (0: every year) in date order.
  QList<HolidayRecord> list(int year);
  // The four-digit years that have holidays, ascending.
  QList<int> years();
  // The holiday of that number and date; none when either no longer matches.
  std::optional<HolidayRecord> read(int hlno, const QString& ymd);
  // The record as stored now, named `name` in a refusal; taken in the transaction of the
  // editor's read, and confirmed by update() before it writes.
  RecordAsRead asRead(int hlno, const QString& name);
  // The number of a holiday on that date (the first the database gives), if any.
  std::optional<int> onDate(const QString& ymd);

  // The columns of M_HL the editor writes, as an update binds them (the name trimmed): what
  // its save compares with what its boxes showed (core/RecordEdit.h).
  static ColumnValues columns(const QString& ymd, const QString& name);

  // Adds a holiday with the name as typed; returns its number, one above the highest.
  int insert(const QString& ymd, const QString& name);
  // Writes the columns of `now` the user changed since `edit` (the holiday as read and as the
  // editor's boxes showed it) to the holiday (hlno, oldYmd): a changed date moves it, a date
  // left as it showed keeps the stored one, also one the date box could not show. An empty
  // `edit` writes every column.
  void update(int hlno, const QString& oldYmd, const ColumnValues& now, const RecordEdit& edit);
  void remove(int hlno, const QString& ymd, const RecordAsRead& asRead = {});

  // The list's statement with its bound values; a year is a range of dates, so that the date
  // index serves it.
  static QString listSql(int year, QVariantList& params);

 private:
  RunContext& m_ctx;
};
