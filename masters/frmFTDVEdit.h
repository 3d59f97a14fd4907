#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

#include "core/RowFingerprint.h"

class QPushButton;
class RunContext;
class SpreadGrid;

// 分類様式変更: every live purpose with its category and, in a drop-down cell, the notes template
// that fills its empty notes ("指定なし" for none). 更新 writes, at once, the template of each
// row whose cell the user changed; every other row keeps what is stored, also a deleted
// template the cell shows as 指定なし (named when the screen opens). Each row carries its
// category and purpose numbers (hidden columns) and each drop-down entry stands for a template
// number, so names that look alike never mix rows up.
class frmFTDVEdit : public QDialog {
  Q_OBJECT
 public:
  explicit frmFTDVEdit(RunContext& ctx, QWidget* parent = nullptr);
  ~frmFTDVEdit() override;

  SpreadGrid* spdList;
  QPushButton* cmdUpdate;
  QPushButton* cmdClose;

  // The template number of a drop-down entry (0 for 指定なし).
  int templateOfEntry(int position) const;

 protected:
  void done(int result) override;

 private:
  void Initialize_spdList();
  bool SetData_Insert();
  void cmdUpdate_Click();
  void unload();

  RunContext& m_ctx;
  QList<int> m_entryFtno;  // by drop-down position
  QStringList m_entryName;  // the template names as read, by drop-down position
  // The assignment as shown, which the save confirms is still stored so.
  RecordAsRead m_asRead;
  // The template each row's cell showed when read, by (category, purpose): a cell still
  // showing it is no change.
  QHash<QPair<int, int>, int> m_shownFtno;
  bool m_unloaded = false;
};
