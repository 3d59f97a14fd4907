#pragma once

#include "shell/MenuForm.h"
#include "shell/XlsReport.h"

// The management menu (管理メニュー): the master lists, the CSV wizard and the maintenance
// dialog, for administrators only. While it is open its user holds the whole-screen lock of
// screen 200, which the switch to this menu takes and its close releases.
class frmManageMenu : public MenuForm {
  Q_OBJECT
 public:
  explicit frmManageMenu(RunContext& ctx, QWidget* parent = nullptr);

  QPushButton* cmdCSTanto;  // hidden, no action
  QPushButton* cmdOffice;
  QPushButton* cmdBumon;
  QPushButton* cmdTanto;
  QPushButton* cmdBunruiCategory;
  QPushButton* cmdBunrui;
  QPushButton* cmdHoliday;
  QPushButton* cmdCSV;
  QPushButton* cmdMaintenance;
  QAction* mnuPUOptionSetting_Format;
  // The report component of the master-list prints.
  XlsReport XlsManage;

 protected:
  void onLoad() override;
  void onFirstActivation() override;

 private:
  void cmdMaintenance_Click();
  void leaveForNormalMenu();

  bool m_refused = false;
};
