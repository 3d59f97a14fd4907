#pragma once

#include "shell/MenuForm.h"
#include "shell/XlsReport.h"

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
  // The report component of the analysis prints, used by one print at a time.
  XlsReport XlsAnalyze;

  // The loaded analysis menu's XlsAnalyze; nullptr while no analysis menu is loaded.
  static XlsReport* analyzeReport(RunContext& ctx);

 protected:
  void onFirstActivation() override;
};
