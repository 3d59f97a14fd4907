#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "core/RecordEdit.h"
#include "core/RowFingerprint.h"

class RunContext;

// The filters of the office list and its print. The name is matched as a part, as typed (its %
// and _ mean themselves); a name of blanks only filters nothing.
struct OfficeFilter {
  QString name;
  bool withDeleted = false;
};

// One office (M_BS); accountMonth is 0 for a row without a start month.
struct OfficeRow {
  int bsno = 0;
  QString bsname;
  int accountMonth = 0;
  bool deleted = false;
  int delFlg = 0;  // DEL_FLG as stored
};

// The offices (M_BS): the list, one record, and the writes of the office editor. Names are
// stored right-trimmed and are unique over all offices, deleted ones included. Every write
// checks the administrator flag and is one transaction (masters/MasterWrite.h).
class OfficeStore {
 public:
  explicit OfficeStore(RunContext& ctx);

  QList<OfficeRow> list(const OfficeFilter& f);
  std::optional<OfficeRow> read(int bsno);
  // The record as stored now, named `name` in a refusal; taken in the transaction of the
  // editor's read, and confirmed by update() before it writes.
  RecordAsRead asRead(int bsno, const QString& name);

  // The columns of M_BS the editor writes, as an update binds them (the name right-trimmed):
  // what its save compares with what its boxes showed (core/RecordEdit.h).
  static ColumnValues columns(const QString& name, int accountMonth);

  // Adds an office; returns its number, one above every number ever given.
  int insert(const QString& name, int accountMonth);
  // Saves the columns of `now` the user changed since `edit` (the office as read and as the
  // editor's boxes showed it) and revives a deleted office; what the user left keeps its
  // stored value. Refused, nothing written, when the office is no longer stored as read.
  void update(int bsno, const ColumnValues& now, const RecordEdit& edit);
  void remove(int bsno, const RecordAsRead& asRead = {});

  // The list's statement (the print's too) with its bound values.
  static QString listSql(const OfficeFilter& f, QVariantList& params);

 private:
  RunContext& m_ctx;
};

// The start months the office editor offers, which the office import keeps to as well.
inline constexpr int kFirstAccountMonth = 1;
inline constexpr int kLastAccountMonth = 12;

// A start month as the list and the print show it: " 4月", "12月"; empty for none.
QString PNX_AccountMonthText(int month);

inline const QString kOfficeWord = QStringLiteral("事業所");
