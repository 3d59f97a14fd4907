/*
 * Creates the named Qt controls that the customer and deal screens share, each owned by the parent
 * passed in. buildListFrame places those controls and others in a selection bar, a grid and a
 * status bar, and stores every pointer in the caller's ListFrame. The caller then wires their
 * signals. selectedKey reads a combo that has a blank first entry. printProgress returns a
 * callback that reports each printed page on a status bar and throttles its repaints.
 */
#include "customers_deals/ScreenParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

#include "platform/grid/SpreadGrid.h"
#include "platform/text/LengthValidator.h"
#include "shell/DateInput.h"
#include "shell/SelectionBar.h"
#include "shell/StandardIcon.h"

namespace screen_parts {

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  // Keeps the button from turning into a dialog's auto-default button, which Enter pressed in
  // another box would otherwise trigger.
  b->setAutoDefault(false);
  b->setMinimumWidth(80);
  if (!tip.isEmpty()) b->setToolTip(tip);
  return b;
}

QLabel* caption(QWidget* parent, const QString& text, const char* name) {
  auto* l = new QLabel(text, parent);
  if (name) l->setObjectName(QLatin1String(name));
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return l;
}

QLabel* valueLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, Qt::white);
  l->setPalette(p);
  l->setMargin(2);
  l->setMinimumHeight(26);
  return l;
}

QLineEdit* textBox(QWidget* parent, const char* name, bool imeOn) {
  auto* t = new QLineEdit(parent);
  t->setObjectName(QLatin1String(name));
  t->setAttribute(Qt::WA_InputMethodEnabled, imeOn);
  // Each box gets a LengthValidator created with 0. A caller that needs a limit sets its own
  // validator on the box, replacing this one.
  t->setValidator(new LengthValidator(0, LengthValidator::Unit::Characters, t));
  PNX_InstallSelectAllOnFocus(t);
  return t;
}

QComboBox* comboBox(QWidget* parent, const char* name, int minWidth) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  if (minWidth > 0) c->setMinimumWidth(minWidth);
  return c;
}

DateBox* optionalDateBox(QWidget* parent, const char* name, DateBox::Unit unit) {
  auto* d = new DateBox(unit, parent);
  d->setObjectName(QLatin1String(name));
  d->setOptional(true);
  // Starts cleared, so a new box holds no value until the user ticks it or a caller sets one.
  d->setHasValue(false);
  return d;
}

void buildListFrame(QWidget* screen, ListFrame& f, const QList<QWidget*>& conditions, const QList<QWidget*>& flags,
                    QCheckBox* withDeleted) {
  // Controls appear in the bar in the order of these add calls: department, staff, customer name,
  // the caller's conditions, search, add, then the commands, and after newLine the check boxes.
  auto* bar = new SelectionBar(screen);
  bar->addDepartment(f.lblSection, f.cmbBumon, f.txtBumon);
  bar->addStaff(f.lblCharge, f.cmbTanto, f.txtTanto);
  f.lblCSName = caption(screen, QStringLiteral("顧客名"), "lblCSName");
  f.txtCSName = textBox(screen, "txtCSName", true);
  f.txtCSName->setMinimumWidth(200);
  bar->addGroup({f.lblCSName, f.txtCSName});
  // An empty conditions list adds no group.
  if (!conditions.isEmpty()) bar->addGroup(conditions);
  f.cmdSearch = bar->addSearch();
  f.cmdAdd = button(screen, "cmdAdd", QStringLiteral("追加"));
  bar->addGroup({f.cmdAdd});
  f.cmdCSV = button(screen, "cmdCSV", QStringLiteral("CSV"), QStringLiteral("一覧をCSVファイルに保存します"));
  f.cmdCSV->setIcon(PNX_StandardIcon(QStyle::SP_DialogSaveButton));
  f.cmdPrint = button(screen, "cmdPrint", QStringLiteral("印刷"), QStringLiteral("一覧を印刷します"));
  f.cmdPrint->setIcon(PNX_StandardIcon(QStyle::SP_FileDialogDetailedView));
  bar->addCommand(f.cmdCSV);
  bar->addCommand(f.cmdPrint);
  bar->newLine();
  bar->addGroup(flags);
  // Hidden in reference mode 0; the box after it then takes its place.
  f.chkDelChargeShow = new QCheckBox(QStringLiteral("削除担当者表示"), screen);
  f.chkDelChargeShow->setObjectName(QStringLiteral("chkDelChargeShow"));
  bar->addGroup({f.chkDelChargeShow});
  bar->addGroup({withDeleted});

  f.spdList = new SpreadGrid(screen);
  f.spdList->setObjectName(QStringLiteral("spdList"));
  f.mnuPUSchedule = new QMenu(screen);
  f.mnuPUSchedule->setObjectName(QStringLiteral("mnuPUSchedule"));
  f.mnuPUScheduleHistory = f.mnuPUSchedule->addAction(QStringLiteral("履歴(&H)"));
  f.mnuPUScheduleHistory->setObjectName(QStringLiteral("mnuPUScheduleHistory"));
  f.StatusBar1 = new QStatusBar(screen);
  f.StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  f.StatusBar1->setSizeGripEnabled(false);

  // Constructing the layout with screen installs it on screen. The stretch of 1 given to the grid
  // lets it take all the extra height.
  auto* layout = new QVBoxLayout(screen);
  layout->setContentsMargins(8, 6, 8, 0);
  layout->setSpacing(6);
  layout->addWidget(bar);
  layout->addWidget(f.spdList, 1);
  layout->addWidget(f.StatusBar1);
}

// Index 0 is the blank entry, and -1 means nothing is selected; both give 0. Index 2 with data 15
// gives 15.
int selectedKey(const QComboBox* cmb) { return cmb->currentIndex() >= 1 ? cmb->currentData().toInt() : 0; }

std::function<void(int pages)> printProgress(QStatusBar* bar, int rows, int linesPerPage) {
  // Rounds up: 101 rows at 50 to a page gives (101+49)/50 = 3 pages, and 0 rows gives 0.
  const int expectedPages = (rows + linesPerPage - 1) / linesPerPage;
  // The timer is shared so that every copy of the returned std::function throttles through one
  // clock. It starts invalid, so the first call always paints.
  auto sincePaint = std::make_shared<QElapsedTimer>();
  return [bar, expectedPages, sincePaint](int pages) {
    bar->showMessage(QStringLiteral("帳票を作成しています。（%1 / %2 ページ）").arg(pages).arg(expectedPages));
    // The message text is updated on every call, but the bar is only repainted when it is visible
    // and at least 100 ms have passed since the last paint.
    if (!bar->isVisible() || (sincePaint->isValid() && sincePaint->elapsed() < 100)) return;
    bar->repaint();
    // Restarted only after a paint, so the 100 ms are measured from the last repaint, not the last
    // call.
    sincePaint->start();
  };
}

}  // namespace screen_parts
