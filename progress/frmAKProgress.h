#pragma once

#include <QDialog>

#include "progress/ProgressCalc.h"

class QPushButton;
class QStatusBar;
class RunContext;
class SpreadGrid;

// The deals behind a deal figure of the progress grid (進捗詳細): the deals of the figure's
// staff set, likelihood group and dates, with their estimate amounts in yen. It only shows.
class frmAKProgress : public QDialog {
  Q_OBJECT
 public:
  explicit frmAKProgress(RunContext& ctx, QWidget* parent = nullptr);
  ~frmAKProgress() override;

  // What to list: the grid's selection, the likelihood group and the row's checkpoint.
  void setQuery(const ProgressSelection& sel, ProgressDealGroup group, const QDate& checkpoint);
  // Lists the deals on the first call; true when there is at least one.
  bool Initialize();
  void frmAKProgress_Indication();

  SpreadGrid* spdList;
  QPushButton* cmdClose;
  QStatusBar* stsMain;

 protected:
  void done(int r) override;

 private:
  RunContext& m_ctx;
  ProgressSelection m_sel;
  ProgressDealGroup m_group = kDealFixed;
  QDate m_checkpoint;
  bool m_listed = false;
  bool m_unloaded = false;
};
