#pragma once

#include <QDialog>
#include <QMap>

#include "analysis/NamedList.h"
#include "analysis/PatternStore.h"
#include "schedule/EntryStore.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class RunContext;
class SpreadGrid;

// 集計変更: the modal editor of the totalling patterns. It lists the patterns of one owner,
// shows the ten display items of the open pattern (spdSub) and every live purpose with the
// item it counts under (spdMain), and adds, updates, renames, deletes and resets patterns.
//
// Openers set DefultEdit and selectDVPseq and show it modally; it loads when first shown (or
// when an opener calls Initialize). The statistics screen passes false and the pattern it
// remembers; the purpose list of the master data passes true and 0 and so edits the common
// default (staff number 0), which only administrators may write. Other areas open it by name
// ("frmCircleEdit") with the same names as Qt properties.
class frmCircleEdit : public QDialog {
  Q_OBJECT
  Q_PROPERTY(bool DefultEdit READ DefultEdit WRITE setDefultEdit)
  Q_PROPERTY(int selectDVPseq READ selectDVPseq WRITE setSelectDVPseq)

 public:
  explicit frmCircleEdit(RunContext& ctx, QWidget* parent = nullptr);
  ~frmCircleEdit() override;

  bool DefultEdit() const { return m_defultEdit; }
  void setDefultEdit(bool v) { m_defultEdit = v; }
  int selectDVPseq() const { return m_selectDVPseq; }
  void setSelectDVPseq(int v) { m_selectDVPseq = v; }

  // The form's load: the log line, the grids, the pattern and its grids. Runs once.
  Q_INVOKABLE void Initialize();

  // The pattern the dialog has open and whose owner.
  int openPseq() const { return m_openPseq; }
  int owner() const { return m_owner; }

  QLabel* lblDVPT;
  QComboBox* cmbDVPT;
  QPushButton* cmdSearch;
  QPushButton* cmdAdd;
  QPushButton* cmdUpdate;
  QPushButton* cmdDel;
  QPushButton* cmdDefault;
  QPushButton* cmdClose;
  QFrame* DVCTFrame;
  SpreadGrid* spdSub;
  QToolButton* cmdMove;
  SpreadGrid* spdMain;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void frmCircleEdit_Initialize();
  void frmCircleEdit_Initialize_spdList();
  void frmCircleEdit_Initialize_Sub();
  void frmCircleEdit_Initialize_Main();
  // After a save refused for a purpose gone or renumbered.
  void rereadPurposes();
  void frmCircleEdit_sbCmdEnabled(bool enable, int pseq);
  bool frmCircleEdit_fnCheck(SaveMode mode);
  void cmbDVPT_Click(int index);
  void cmdSearch_Click();
  void cmdAdd_Click();
  void cmdUpdate_Click();
  void cmdMove_Click();
  void cmdDel_Click();
  void cmdDefault_Click();

  // The item grid and the purpose grid as the user left them.
  QList<PatternItemInput> itemInputs() const;
  // The items a save writes: a row left as it showed is given as shown, which keeps its stored name.
  QList<PatternItemInput> savedItems() const;
  QList<PurposeAssignment> assignmentInputs() const;
  void logAction(const QString& caption, const QString& name);
  // After 更新 or 反映: the pattern read again after another user's change, the editor closed
  // after its delete. Whether the save went through.
  bool afterSave(SaveActionResult result);

  RunContext& m_ctx;
  PatternStore m_store;
  bool m_defultEdit = false;
  int m_selectDVPseq = 0;
  bool m_formLoaded = false;
  bool m_unloaded = false;
  int m_owner = 0;
  int m_openPseq = 0;
  bool m_loading = false;
  QMap<int, PatternItem> m_items;  // the items as loaded (MobjSub)
  // The pattern as loaded, which 更新 and 反映 confirm is still stored so.
  RecordAsRead m_asRead;
  // The pattern as the grids showed it when it was read: a save writes only what changed since.
  PatternShown m_shown;
};
