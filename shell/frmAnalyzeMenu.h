#pragma once

#include "shell/MenuForm.h"

// The analysis menu (分析メニュー): the sales plan, progress, statistics and the analysis list.
// It opens on the standby picture.
class frmAnalyzeMenu : public MenuForm {
  Q_OBJECT
 public:
  explicit frmAnalyzeMenu(RunContext& ctx, QWidget* parent = nullptr);

  QPushButton* cmdPlan;
  QPushButton* cmdProgress;
  QPushButton* cmdGraph;
  QPushButton* cmdList;

 protected:
  void onFirstActivation() override;
};
