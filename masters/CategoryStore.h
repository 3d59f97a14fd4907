#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/RecordEdit.h"
#include "core/RowFingerprint.h"

class RunContext;

// One activity category (M_CT) as the list and the editor show it.
struct CategoryRow {
  int ctno = 0;
  QString ctname;
  int kbn1 = 0;  // activity kind: 1 訪問, 2 社内, 3 移動, 4 休暇
  int kbn2 = 0;  // second kind: 1 予定, 2 実績, 3 取消; kept, hardly shown
  bool deleted = false;
  int delFlg = 0;  // DEL_FLG as stored
};

// The activity categories (M_CT): the list, one record, and the writes of the category
// editor. A name is unique over all categories, deleted ones included, and is compared as it
// will be written: an add drops the blanks on both sides, an update only those after it.
// Every write checks the administrator flag and is one transaction (masters/MasterWrite.h);
// refusals are StoreRefusal with the editor's warning.
class CategoryStore {
 public:
  explicit CategoryStore(RunContext& ctx);

  // Ordered by number; deleted categories only when asked.
  QList<CategoryRow> list(bool withDeleted);
  std::optional<CategoryRow> read(int ctno);
  // The record as stored now, named `name` in a refusal; taken in the transaction of the
  // editor's read, and confirmed by update() before it writes.
  RecordAsRead asRead(int ctno, const QString& name);

  // The columns of M_CT the editor writes, as an update binds them (the name right-trimmed):
  // what its save compares with what its boxes showed (core/RecordEdit.h).
  static ColumnValues columns(const QString& name, int kbn1, int kbn2);

  // Adds a category; returns its number, one above every number ever given.
  int insert(const QString& name, int kbn1, int kbn2);
  // Saves the columns of `now` the user changed since `edit` (the category as read and as the
  // editor's boxes showed it) and revives a deleted category; what the user left keeps its
  // stored value.
  void update(int ctno, const ColumnValues& now, const RecordEdit& edit);
  // Flags the category deleted; its purposes stay as they are.
  void remove(int ctno, const RecordAsRead& asRead = {});

 private:
  RunContext& m_ctx;
};

// The entity word of the category editor's messages.
inline const QString kCategoryWord = QStringLiteral("分類カテゴリ");
