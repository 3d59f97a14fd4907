#pragma once

#include "core/MenuForm.h"

// The normal menu (メインメニュー): the monthly, weekly and day views, the customer and deal
// lists. It opens on the monthly view.
class frmMainMenu : public MenuForm {
  Q_OBJECT
 public:
  explicit frmMainMenu(RunContext& ctx, QWidget* parent = nullptr);

  QPushButton* cmdMonth;
  QPushButton* cmdWeek;
  QPushButton* cmdDay;
  QPushButton* cmdCustomer;
  QPushButton* cmdAnken;

 protected:
  void onLoad() override;
};
