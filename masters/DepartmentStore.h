#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "core/ChoiceAsRead.h"
#include "core/RecordEdit.h"
#include "core/RowFingerprint.h"

class RunContext;

// The filters of the department list and its print: 0 takes every office or department.
struct DepartmentFilter {
  int bsno = 0;
  int bmno = 0;
  bool withDeleted = false;
};

// One department as the list shows it (M_BM with its office's name).
struct DepartmentRow {
  int bsno = 0;
  QString bsname;
  int bmno = 0;
  QString bmname;
  bool deleted = false;
  int delFlg = 0;  // DEL_FLG as stored
};

// The departments (M_BM): the list, one record, and the writes of the department editor.
// Names are stored right-trimmed (blanks only) and are unique within an office, deleted
// departments included. Every write checks the administrator flag and is one transaction
// (masters/MasterWrite.h); refusals are StoreRefusal with the editor's warning.
class DepartmentStore {
 public:
  explicit DepartmentStore(RunContext& ctx);

  // Departments of live offices only, by office and number; a department whose office row is
  // missing or deleted never appears, deleted box or not.
  QList<DepartmentRow> list(const DepartmentFilter& f);
  // The list's row (from 1) of a department; the number of rows when it is not listed.
  int rowOf(const DepartmentFilter& f, int bmno);
  std::optional<DepartmentRow> read(int bmno);
  // The record as stored now, named `name` in a refusal; taken in the transaction of the
  // editor's read, and confirmed by update() before it writes.
  RecordAsRead asRead(int bmno, const QString& name);

  // The columns of M_BM the editor writes, as an update binds them (the name right-trimmed):
  // what its save compares with what its boxes showed (core/RecordEdit.h).
  static ColumnValues columns(int bsno, const QString& name);

  // Adds a department to an office; returns its number, one above every number ever given.
  // The office chosen is found again first (core/ChoiceAsRead.h); so for update.
  int insert(int bsno, const QString& name, const QList<ChoiceAsRead>& choices = {});
  // Saves the columns of `now` the user changed since `edit` (the department as read and as
  // the editor's boxes showed it: a department may move to another office) and revives a
  // deleted one; what the user left keeps its stored value, a deleted office included. The
  // name is checked in the office the department has after the save.
  void update(int bmno, const ColumnValues& now, const RecordEdit& edit, const QList<ChoiceAsRead>& choices = {});
  void remove(int bmno, const RecordAsRead& asRead = {});

  // The list's statement (the print's too) with its bound values.
  static QString listSql(const DepartmentFilter& f, QVariantList& params, const QString& columns = {});

 private:
  RunContext& m_ctx;
};

// The entity word of the department editor's messages.
inline const QString kDepartmentWord = QStringLiteral("部門");
