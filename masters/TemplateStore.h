#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/RecordEdit.h"
#include "core/RowFingerprint.h"

class RunContext;

// One notes template (M_FT); the text keeps its CR LF line breaks.
struct TemplateRow {
  int ftno = 0;
  QString ftname;
  QString format;
  bool deleted = false;
  int delFlg = 0;  // DEL_FLG as stored
};

// One live purpose (its 実績 row) with its category and the template assigned to it (0: none),
// that template's name and deleted flag; ftFound false when no template has that number.
struct PurposeTemplateRow {
  int ctno = 0;
  QString ctname;
  int dvno = 0;
  QString dvname;
  int ftno = 0;
  QString ftname;
  bool ftFound = false;
  bool ftDeleted = false;
};

// A purpose's template as the assignment saves it, with the names the editor showed them by:
// the save finds both again.
struct TemplateAssignment {
  int ctno = 0;
  int dvno = 0;
  int ftno = 0;
  QString dvname{};
  QString ftname{};
};

// The notes templates (M_FT) and their assignment to purposes (T_FTDV). Names are unique over
// all templates, deleted ones included; an add stores name and text trimmed of blanks on both
// sides, an update only on the right, and the name check compares the name that is written.
// Every write checks the administrator flag and is one transaction (masters/MasterWrite.h).
class TemplateStore {
 public:
  explicit TemplateStore(RunContext& ctx);

  QList<TemplateRow> list(bool withDeleted);
  // The list's row (from 1) of a template; the number of rows when it is not listed.
  int rowOf(bool withDeleted, int ftno);
  std::optional<TemplateRow> read(int ftno);
  // The record as stored now, named `name` in a refusal; taken in the transaction of the
  // editor's read, and confirmed by update() before it writes.
  RecordAsRead asRead(int ftno, const QString& name);

  // The columns of M_FT the editor writes, as an update binds them (name and text
  // right-trimmed, an empty text Null): what its save compares with what its boxes showed
  // (core/RecordEdit.h).
  static ColumnValues columns(const QString& name, const QString& format);

  // Adds a template; returns its number, one above every number ever given.
  int insert(const QString& name, const QString& format);
  // Saves the columns of `now` the user changed since `edit` (the template as read and as the
  // editor's boxes showed it) and revives a deleted template; what the user left keeps its
  // stored value.
  void update(int ftno, const ColumnValues& now, const RecordEdit& edit);
  // Flags it deleted, when it is still as `asRead` (the editor's read); its assignments stay
  // until the next assignment save.
  void remove(int ftno, const RecordAsRead& asRead = {});

  // The live templates in number order, as the assignment offers them.
  QList<TemplateRow> liveTemplates();
  // Every live purpose, also of a deleted or missing category, by category and number.
  QList<PurposeTemplateRow> purposes();
  // The whole assignment table as stored now, for saveAssignments to confirm.
  RecordAsRead assignmentsAsRead();
  // Sets the template of each purpose in `rows` (ftno 0: none), the ones the user changed, at
  // once; every other purpose keeps what is stored (a deleted template, a deleted purpose's
  // row). Only when the table is still as `asRead`: refused (RecordChangedRefusal) when another
  // user changed it, or moved a purpose, since; refused (ChoiceChangedRefusal) when a template
  // or purpose assigned is gone, deleted or renumbered since. A failure leaves it as it was.
  void saveAssignments(const QList<TemplateAssignment>& rows, const RecordAsRead& asRead);

 private:
  RunContext& m_ctx;
};

// The entity word of the template editor's messages.
inline const QString kTemplateWord = QStringLiteral("様式");
// The most characters of a template text, a line break counted as CR LF.
inline constexpr int kTemplateTextMax = 500;
inline constexpr int kTemplateNameMax = 10;
