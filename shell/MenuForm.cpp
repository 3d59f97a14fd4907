/*
 * Builds the bar that every menu shares and runs its commands. A subclass constructor adds screen
 * buttons with addScreenButton and then calls finishBar; Form_Load and Form_Activate follow once
 * the frame holds the menu as a child. The button handlers share m_ready as a re-entry guard and
 * reach the frame through PNX_Frame. They close or replace forms through the screen-management
 * helpers, so after pending events run they check through a QPointer that the menu still exists.
 * The close event tears down once and releases any held lock.
 */
#include "shell/MenuForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "core/Exclusive.h"
#include "core/Log.h"
#include "core/RunContext.h"
#include "platform/run/Clock.h"
#include "platform/run/DialogRunner.h"
#include "shell/FormRegistry.h"
#include "shell/HourGlass.h"
#include "shell/MainFrame.h"
#include "shell/ScreenManagement.h"
#include "shell/Selection.h"
#include "shell/frmAbout.h"
#include "shell/frmDefult.h"
#include "shell/frmLogin.h"

namespace {

// Each menu draws its own 168x56 badge: a rounded diagonal gradient with a large title line above
// a small right-aligned subtitle.
QPixmap bannerPicture() {
  QPixmap pm(168, 56);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, pm.width(), pm.height());
  g.setColorAt(0, QColor(16, 58, 120));
  g.setColorAt(1, QColor(70, 130, 200));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  // The half-pixel inset keeps the antialiased edge inside the pixmap.
  p.drawRoundedRect(QRectF(pm.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  p.setPen(Qt::white);
  QFont f = QApplication::font();
  f.setPointSize(17);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(12, 2, pm.width() - 12, 36), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("カルドナ"));
  f.setPointSize(8);
  f.setBold(false);
  p.setFont(f);
  p.drawText(QRect(0, 34, pm.width() - 10, 18), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("営業支援システム"));
  return pm;
}

constexpr QSize kLargeButton(60, 52);
constexpr QSize kSwitchButton(46, 22);

}  // namespace

MenuForm::MenuForm(RunContext& ctx, int kind, const QString& formName, const QString& caption,
                   const QString& logName, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_kind(kind), m_logName(logName) {
  setObjectName(formName);
  setWindowTitle(caption);
  setAutoFillBackground(true);

  picBunner = new QLabel(this);
  picBunner->setObjectName(QStringLiteral("picBunner"));
  picBunner->setPixmap(bannerPicture());
  // Clicks on the banner count as clicks on the bar (the pop-up).
  picBunner->setAttribute(Qt::WA_TransparentForMouseEvents);

  lblNow = new QLabel(this);
  lblNow->setObjectName(QStringLiteral("lblNow"));
  lblNow->setAlignment(Qt::AlignCenter);
  lblNow->setFrameShape(QFrame::Panel);
  lblNow->setFrameShadow(QFrame::Sunken);
  // Wide enough for the three switch buttons and their two 2-pixel gaps beneath it: 3*46+4 = 142.
  lblNow->setMinimumWidth(3 * kSwitchButton.width() + 4);
  timMain = new QTimer(this);
  timMain->setObjectName(QStringLiteral("timMain"));
  // The clock shows seconds, so it refreshes twice a second; the timer only starts in Form_Load.
  timMain->setInterval(500);
  connect(timMain, &QTimer::timeout, this, &MenuForm::timMain_Timer);

  auto* bar = new QHBoxLayout(this);
  bar->setContentsMargins(4, 4, 6, 4);
  bar->setSpacing(8);
  bar->addWidget(picBunner);
  m_buttons = new QHBoxLayout;
  m_buttons->setSpacing(2);
  bar->addLayout(m_buttons);
  bar->addStretch(1);

  mnuPUOption = new QMenu(this);
  mnuPUOption->setObjectName(QStringLiteral("mnuPUOption"));
  mnuPUOptionSetting = mnuPUOption->addAction(QStringLiteral("色設定(&C)"));
  mnuPUOptionSetting->setObjectName(QStringLiteral("mnuPUOptionSetting"));
  mnuPUOptionHelp = mnuPUOption->addMenu(QStringLiteral("ヘルプ(&H)"));
  mnuPUOptionHelp->setObjectName(QStringLiteral("mnuPUOptionHelp"));
  mnuPUOptionHUsually = mnuPUOptionHelp->addAction(QStringLiteral("通常メニュー編(&U)"));
  mnuPUOptionHUsually->setObjectName(QStringLiteral("mnuPUOptionHUsually"));
  mnuPUOptionHAnalysis = mnuPUOptionHelp->addAction(QStringLiteral("分析メニュー編(&A)"));
  mnuPUOptionHAnalysis->setObjectName(QStringLiteral("mnuPUOptionHAnalysis"));
  mnuPUOptionManagement = mnuPUOptionHelp->addAction(QStringLiteral("管理メニュー編(&M)"));
  mnuPUOptionManagement->setObjectName(QStringLiteral("mnuPUOptionManagement"));
  mnuPUOptionVersion = mnuPUOption->addAction(QStringLiteral("バージョン情報(&V)"));
  mnuPUOptionVersion->setObjectName(QStringLiteral("mnuPUOptionVersion"));
  // Checked each time the pop-up opens, so the colour entry is enabled only while a form named
  // frmColor is registered.
  connect(mnuPUOption, &QMenu::aboutToShow, this,
          [this] { mnuPUOptionSetting->setEnabled(PNX_FormRegistered(QStringLiteral("frmColor"))); });
  connect(mnuPUOptionSetting, &QAction::triggered, this, &MenuForm::mnuPUOptionSetting_Click);
  // Each manual entry passes its own number, 1, 2 or 3, to helpFileOpen.
  connect(mnuPUOptionHUsually, &QAction::triggered, this, [this] { helpFileOpen(1); });
  connect(mnuPUOptionHAnalysis, &QAction::triggered, this, [this] { helpFileOpen(2); });
  connect(mnuPUOptionManagement, &QAction::triggered, this, [this] { helpFileOpen(3); });
  connect(mnuPUOptionVersion, &QAction::triggered, this, &MenuForm::mnuPUOptionVersion_Click);
}

MenuForm::~MenuForm() = default;

// Buttons are appended to m_buttons in call order, so they appear left to right as the subclass
// adds them. TabFocus means a mouse click does not move the focus.
QPushButton* MenuForm::addCommandButton(const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, this);
  b->setObjectName(QLatin1String(name));
  b->setFixedSize(kLargeButton);
  QFont f = b->font();
  f.setPointSize(f.pointSize() + 2);
  f.setBold(true);
  b->setFont(f);
  b->setFocusPolicy(Qt::TabFocus);
  m_buttons->addWidget(b);
  return b;
}

QPushButton* MenuForm::addScreenButton(const char* name, const QString& caption, const QString& logText,
                                       const QString& subtitle, const QString& formName) {
  QPushButton* b = addCommandButton(name, caption);
  // PNX_MenuButtonSet reads screenName to check the registration again when it turns the buttons
  // back on.
  b->setProperty("screenName", formName);
  b->setEnabled(PNX_FormRegistered(formName));
  // The strings are captured by value, so the caller's values need not outlive the constructor.
  connect(b, &QPushButton::clicked, this, [this, b, logText, subtitle, formName] { openScreen(b, logText, subtitle, formName); });
  return b;
}

// Must be the last call in a subclass constructor. It casts layout() to the QHBoxLayout made in
// the MenuForm constructor, and it relies on m_kind to decide which switch button starts disabled.
void MenuForm::finishBar() {
  m_buttons->addSpacing(10);
  cmdClose = addCommandButton("cmdClose", QStringLiteral("閉じる"));
  cmdEnd = addCommandButton("cmdEnd", QStringLiteral("ﾛｸﾞｵﾌ"));
  connect(cmdClose, &QPushButton::clicked, this, &MenuForm::cmdClose_Click);
  connect(cmdEnd, &QPushButton::clicked, this, &MenuForm::cmdEnd_Click);

  auto* right = new QVBoxLayout;
  right->setSpacing(3);
  right->addWidget(lblNow);
  auto* switches = new QHBoxLayout;
  switches->setSpacing(2);
  auto makeSwitch = [this, switches](const char* name, const QString& caption, int target) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(kSwitchButton);
    b->setFocusPolicy(Qt::TabFocus);
    // The button of the menu itself is off from the start and stays off.
    b->setEnabled(target != m_kind);
    connect(b, &QPushButton::clicked, this, [this, target] { switchMenu(target); });
    switches->addWidget(b);
    return b;
  };
  // On the normal menu, for example, cmdMenu_Normal starts disabled and the other two enabled;
  // Form_Load then limits cmdMenu_Manage to administrators.
  cmdMenu_Normal = makeSwitch("cmdMenu_Normal", QStringLiteral("通常"), MenuKind::Normal);
  cmdMenu_Manage = makeSwitch("cmdMenu_Manage", QStringLiteral("管理"), MenuKind::Manage);
  cmdMenu_Analyze = makeSwitch("cmdMenu_Analyze", QStringLiteral("分析"), MenuKind::Analyze);
  right->addLayout(switches);
  static_cast<QHBoxLayout*>(layout())->addLayout(right);
}

// The clock is filled at once so the label is not blank for the first 500 ms. layAcrossTop does
// nothing unless PNX_Frame returns this run's frame. m_ready is set last, so the buttons ignore
// clicks until the subclass's onLoad has finished.
void MenuForm::Form_Load() {
  PNX_WriteLog(m_ctx, m_logName + QStringLiteral(" LOAD"));
  timMain_Timer();
  timMain->start();
  layAcrossTop();
  // On the management menu the switch to itself stays disabled whatever the admin flag says.
  if (m_kind != MenuKind::Manage && cmdMenu_Manage) cmdMenu_Manage->setEnabled(m_ctx.login.admin);
  onLoad();
  m_ready = true;
}

void MenuForm::Form_Activate() {
  // Later activations return here, so the hook runs only once.
  if (m_activated) return;
  m_activated = true;
  onFirstActivation();
}

void MenuForm::layAcrossTop() {
  MainFrame* frame = PNX_Frame(m_ctx);
  if (!frame) return;
  // When the menu sits in an MDI sub-window, the sub-window is moved rather than the menu inside
  // it. With an inner width of 1024, for example, it goes to (0,0), 1024 wide, at its current
  // height.
  QWidget* target = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
  target->setGeometry(0, 0, frame->innerSize().width(), target->height());
}

void MenuForm::showStandby(bool visible) {
  MainFrame* frame = PNX_Frame(m_ctx);
  if (!frame) return;
  // The standby form is looked up by name among the loaded forms and created, added and loaded
  // only when none is found, so repeated calls reuse it.
  auto* standby = qobject_cast<frmDefult*>(PNX_FindForm(m_ctx, QStringLiteral("frmDefult")));
  if (!standby) {
    standby = new frmDefult(m_ctx);
    // Both branches reset the owner, so the standby picture refers to whichever menu last asked
    // for it.
    standby->setFORMMENU(this);
    frame->addForm(standby);
    standby->Form_Load();
  } else {
    standby->setFORMMENU(this);
  }
  if (!visible) return;
  // The parent is the sub-window that addForm gave the picture; showing and raising it brings the
  // picture in front.
  standby->parentWidget()->show();
  standby->show();
  standby->parentWidget()->raise();
}

void MenuForm::openScreen(QAbstractButton* clicked, const QString& logText, const QString& subtitle,
                          const QString& formName) {
  // m_ready blocks a second click while processEvents below lets input through. The HourGlass
  // restores the cursor on every return path.
  if (!m_ready) return;
  HourGlass hourGlass;
  m_ready = false;
  // self and a local ctx are taken before processEvents, because this menu may be deleted while it
  // runs.
  QPointer<MenuForm> self(this);
  RunContext& ctx = m_ctx;
  PNX_WriteLog(ctx, logText);
  QCoreApplication::processEvents();
  MainFrame* frame = PNX_Frame(ctx);
  // The menu may have gone while pending events ran (log-off, a menu switch).
  if (!self || !frame) return;
  layAcrossTop();
  frame->setWindowTitle(PNX_SetMainCaption(ctx, subtitle));
  // All the other buttons go off while the screen loads and come back on afterwards; the clicked
  // one keeps its state.
  PNX_MenuButtonSet(ctx, this, false, clicked);
  // The selection is saved from the loaded forms before other screens close, except on the
  // management menu.
  if (m_kind != MenuKind::Manage) PNX_SetSelectSearchNO(ctx, PNX_LoadedForms(ctx));
  // A QPointer is used because the closing that follows could destroy the screen; it is checked
  // before use.
  QPointer<QWidget> screen = frame->showScreen(formName);
  PNX_MenuButtonSet(ctx, this, true, clicked);
  PNX_FixWindow(frame);
  // Closes every other screen (bUnload true closes rather than hides) and menus of another kind.
  // Menus of this kind and the standby picture stay loaded.
  PNX_FormClose(ctx, m_kind, true, formName);
  if (screen) {
    // The screen is brought forward after the closing, so no remaining window covers it and it
    // becomes the MDI area's active window.
    if (auto* window = qobject_cast<QMdiSubWindow*>(screen->parentWidget())) {
      window->raise();
      frame->mdiArea()->setActiveSubWindow(window);
    } else {
      screen->raise();
    }
  }
  m_ready = true;
}

// Clears the subtitle, saves the selection and closes this menu's screens as openScreen does, then
// shows the standby picture owned by this menu.
void MenuForm::cmdClose_Click() {
  if (!m_ready) return;
  HourGlass hourGlass;
  m_ready = false;
  RunContext& ctx = m_ctx;
  QPointer<MenuForm> self(this);
  MainFrame* frame = PNX_Frame(ctx);
  if (frame) frame->setWindowTitle(PNX_SetMainCaption(ctx, QString()));
  if (m_kind != MenuKind::Manage) PNX_SetSelectSearchNO(ctx, PNX_LoadedForms(ctx));
  PNX_FormClose(ctx, m_kind, true, QString());
  // Pending events run after the closing, so the closed windows are gone before the standby
  // picture is laid out; self catches the case where this menu went too.
  QCoreApplication::processEvents();
  if (!self) return;
  layAcrossTop();
  PNX_MenuButtonSet(ctx, this, false, cmdClose);
  showStandby();
  PNX_MenuButtonSet(ctx, this, true, cmdClose);
  // The frame is looked up again after processEvents; PNX_FixWindow returns at once on nullptr.
  PNX_FixWindow(PNX_Frame(ctx));
  m_ready = true;
}

void MenuForm::cmdEnd_Click() {
  // ctx and frame are taken first, so nothing after PNX_CloseForm reads this object's members.
  // There is no m_ready guard: log-off runs even while another handler is busy.
  RunContext& ctx = m_ctx;
  MainFrame* frame = PNX_Frame(ctx);
  // Closing the frame closes all of its windows: the kind passed changes nothing.
  PNX_FormClose(ctx, m_kind == MenuKind::Normal ? MenuKind::None : m_kind, true, QString());
  PNX_CloseForm(this);
  if (frame) frame->close();
  PNX_ShowLogin(ctx);
}

void MenuForm::switchMenu(int targetKind) {
  RunContext& ctx = m_ctx;
  MainFrame* frame = PNX_Frame(ctx);
  // Does nothing without a frame or when the target is this menu. The normal menu skips the
  // registration check below.
  if (!frame || targetKind == m_kind) return;
  // Without the menu there is nothing to switch to; the button is off then.
  if (targetKind != MenuKind::Normal && !PNX_FormRegistered(PNX_MenuFormName(targetKind))) return;
  // The management menu's lock goes to the new menu, which keeps it while it is open; should
  // the menu not come up, it is released here.
  std::unique_ptr<ExclusiveLock> lock;
  if (targetKind == MenuKind::Manage) {
    lock = std::make_unique<ExclusiveLock>(ctx, kWholeScreen, DispNo::ManageMenu);
    // A refused lock leaves this menu in place before any window is touched.
    if (!*lock) return;
  }
  HourGlass hourGlass;
  frame->setWindowTitle(PNX_SetMainCaption(ctx, QString()));
  if (m_kind != MenuKind::Manage) PNX_SetSelectSearchNO(ctx, PNX_LoadedForms(ctx));
  // This menu closes here with all the others; only locals are used from now on.
  PNX_FormClose(ctx, MenuKind::None, false, QString());
  PNX_FixWindow(frame);
  // menu is a QPointer so that it can be checked after processEvents. When showMenu gives nullptr,
  // the local lock is destroyed at the end of this function and so released.
  QPointer<MenuForm> menu = frame->showMenu(targetKind);
  if (menu && lock) menu->holdLock(std::move(lock));
  QCoreApplication::processEvents();
  if (menu) menu->layAcrossTop();
}

void MenuForm::holdLock(std::unique_ptr<ExclusiveLock> lock) {
  // Replacing m_lock releases any lock held before; closeEvent resets it.
  m_lock = std::move(lock);
}

void MenuForm::mnuPUOptionSetting_Click() {
  // Cleared first, so only a change made in this showing of the dialog triggers the refresh. A
  // created form that is not a QDialog is deleted unused.
  m_result = false;
  QPointer<QWidget> w = PNX_CreateForm(m_ctx, QStringLiteral("frmColor"));
  auto* dialog = qobject_cast<QDialog*>(w.data());
  if (!dialog) {
    delete w;
    return;
  }
  // Reparented to this menu's top-level window as a dialog. ParentForm lets the dialog reach this
  // menu and call setResult.
  dialog->setParent(window(), dialog->windowFlags() | Qt::Dialog);
  dialog->setProperty("ParentForm", QVariant::fromValue<QObject*>(this));
  m_ctx.dialogs.exec(*dialog);
  // w is a QPointer, so if the dialog deleted itself during exec this deletes nothing.
  delete w;
  if (m_result) PNX_RefreshOpenList(m_ctx);
}

void MenuForm::helpFileOpen(int kind) {
  HourGlass hourGlass;
  PNX_HelpFileOpen(m_ctx, this, kind);
}

void MenuForm::mnuPUOptionVersion_Click() {
  // The dialog lives on the stack and is destroyed when the function returns.
  frmAbout about(m_ctx, window());
  m_ctx.dialogs.exec(about);
}

void MenuForm::timMain_Timer() {
  // Reads the run context's clock, formatted as 19 characters from the four-digit year to the
  // seconds.
  lblNow->setText(m_ctx.clock.now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
}

void MenuForm::closeEvent(QCloseEvent* event) {
  // m_unloaded makes the teardown run once even if a close is requested again. The event is
  // accepted in every case. The lock is released after onUnload, so a subclass still holds it
  // while it unloads.
  if (!m_unloaded) {
    m_unloaded = true;
    timMain->stop();
    onUnload();
    m_lock.reset();
    PNX_WriteLog(m_ctx, m_logName + QStringLiteral(" UNLOAD"));
  }
  event->accept();
}

void MenuForm::mouseReleaseEvent(QMouseEvent* event) {
  // Only when the right button is released with no other button still held; any other release goes
  // to the base class.
  if (event->button() == Qt::RightButton && event->buttons() == Qt::NoButton) {
    mnuPUOption->popup(event->globalPosition().toPoint());
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void MenuForm::paintEvent(QPaintEvent*) {
  // A light bar with a rule along its foot, so that the screen below reads as a page of its own.
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, QColor(250, 251, 253));
  g.setColorAt(1, QColor(226, 232, 240));
  p.fillRect(rect(), g);
  p.setPen(QColor(150, 160, 175));
  // Drawn at height()-1 so that the rule lies on the last pixel row inside the widget.
  p.drawLine(0, height() - 1, width(), height() - 1);
}
