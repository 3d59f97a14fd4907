#pragma once

#include "shell/MenuForm.h"
#include "shell/XlsReport.h"

// The normal menu (メインメニュー): the monthly, weekly and day views, the customer and deal
// lists. It opens on the monthly view. The prints of its screens fill XlsMain:
//   auto* menu = qobject_cast<frmMainMenu*>(PNX_FindForm(ctx, QStringLiteral("frmMainMenu")));
//   XlsReport& xls = menu->XlsMain;
class frmMainMenu : public MenuForm {
  Q_OBJECT
 public:
  explicit frmMainMenu(RunContext& ctx, QWidget* parent = nullptr);

  QPushButton* cmdMonth;
  QPushButton* cmdWeek;
  QPushButton* cmdDay;
  QPushButton* cmdCustomer;
  QPushButton* cmdAnken;
  // The report component of the prints of this menu's screens.
  XlsReport XlsMain;

 protected:
  void onLoad() override;
};
