#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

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

  // Adds a holiday with the name as typed; returns its number, one above the highest.
  int insert(const QString& ymd, const QString& name);
  // Moves the holiday (hlno, oldYmd) to newYmd and renames it; the name is stored trimmed.
  void update(int hlno, const QString& oldYmd, const QString& newYmd, const QString& name, const RecordAsRead& asRead);
  void remove(int hlno, const QString& ymd, const RecordAsRead& asRead = {});

  // The list's statement with its bound values; a year is a range of dates, so that the date
  // index serves it.
  static QString listSql(int year, QVariantList& params);

 private:
  RunContext& m_ctx;
};
