#include "shell/frmMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "core/Log.h"
#include "core/RunContext.h"
#include "shell/FormRegistry.h"
#include "shell/MenuForm.h"
#include "shell/ScreenManagement.h"
#include "shell/frmAnalyzeMenu.h"
#include "shell/frmColor.h"
#include "shell/frmHTList.h"
#include "shell/frmLogin.h"
#include "shell/frmMainMenu.h"
#include "shell/frmManageMenu.h"

namespace {

// The frame's inside area; on a smaller screen the frame shrinks to it, down to kMinSize.
constexpr QSize kFrameSize(1260, 800);
constexpr QSize kMinSize(1024, 700);

std::function<bool(RunContext&)>& resumeAKEdit() {
  static std::function<bool(RunContext&)> routine;
  return routine;
}

// A child window of the frame holding one form. When the form closes (or hides) itself, the
// window goes with it, so that the frame never keeps an empty window. "pnxClosing" marks a
// window on its way out: it no longer counts as loaded.
class FormWindow : public QMdiSubWindow {
 public:
  FormWindow() : QMdiSubWindow(nullptr, Qt::SubWindow | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    // No system menu: its Ctrl+F4 would close a menu bar behind the program's back.
    setSystemMenu(nullptr);
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    setProperty("pnxClosing", true);
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted()) setProperty("pnxClosing", false);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && event->type() == QEvent::Hide && widget()->isHidden() &&
        !property("pnxClosing").toBool())
      close();
    return QMdiSubWindow::eventFilter(watched, event);
  }
};

// The form names of the screens that the frame re-places below their menu on a resize.
const QHash<QString, QString>& placementTable() {
  static const QHash<QString, QString> table = {
      {QStringLiteral("frmReport_M"), QStringLiteral("frmMainMenu")},
      {QStringLiteral("frmReport_W"), QStringLiteral("frmMainMenu")},
      {QStringLiteral("frmReport_D"), QStringLiteral("frmMainMenu")},
      {QStringLiteral("frmCSList"), QStringLiteral("frmMainMenu")},
      {QStringLiteral("frmAKList"), QStringLiteral("frmMainMenu")},
      {QStringLiteral("frmTNList"), QStringLiteral("frmManageMenu")},
      {QStringLiteral("frmHLList"), QStringLiteral("frmManageMenu")},
      {QStringLiteral("frmDVList"), QStringLiteral("frmManageMenu")},
      {QStringLiteral("frmBMList"), QStringLiteral("frmManageMenu")},
      {QStringLiteral("frmHTList"), QStringLiteral("frmManageMenu")},
      {QStringLiteral("frmCSV"), QStringLiteral("frmManageMenu")},
      {QStringLiteral("frmAZPlan"), QStringLiteral("frmAnalyzeMenu")},
      {QStringLiteral("frmAZProgress"), QStringLiteral("frmAnalyzeMenu")},
      {QStringLiteral("frmAZCircle"), QStringLiteral("frmAnalyzeMenu")},
      {QStringLiteral("frmAZList"), QStringLiteral("frmAnalyzeMenu")},
  };
  return table;
}

}  // namespace

frmMain::frmMain(RunContext& ctx) : m_ctx(ctx) {
  setObjectName(QStringLiteral("frmMain"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("カルドナ"));
  m_mdi = new QMdiArea(this);
  m_mdi->setObjectName(QStringLiteral("mdiArea"));
  m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  m_mdi->setFrameShape(QFrame::NoFrame);
  m_mdi->setBackground(QColor(171, 171, 171));
  setCentralWidget(m_mdi);
  timAK = new QTimer(this);
  timAK->setObjectName(QStringLiteral("timAK"));
  timAK->setInterval(10000);
  connect(timAK, &QTimer::timeout, this, &frmMain::timAK_Timer);

  QSize size = kFrameSize;
  if (QScreen* s = screen()) {
    // Room for the title bar and the window border.
    const QSize avail = s->availableGeometry().size() - QSize(16, 40);
    if (avail.width() >= kMinSize.width() && avail.height() >= kMinSize.height()) size = size.boundedTo(avail);
  }
  resize(size);
  layout()->activate();

  becomeTheRunsFrame();
  PNX_RegisterCoreForms();
  PNX_WriteLog(m_ctx, QStringLiteral("MDIメインフレーム LOAD"));
  m_firstResize = false;
  showMenu(MenuKind::Normal);
  PNX_FixWindow(this);
}

frmMain::~frmMain() = default;

QSize frmMain::innerSize() const {
  return m_mdi->contentsRect().size();
}

QMdiSubWindow* frmMain::addForm(QWidget* form) {
  form->setAttribute(Qt::WA_DeleteOnClose);
  auto* window = new FormWindow;
  window->setWidget(form);
  window->setObjectName(form->objectName() + QStringLiteral("Window"));
  window->setWindowTitle(form->windowTitle());
  window->resize(form->sizeHint().expandedTo(form->minimumSize()));
  m_mdi->addSubWindow(window);
  window->hide();
  return window;
}

MenuForm* frmMain::showMenu(int kind) {
  if (kind == MenuKind::None) return nullptr;
  QWidget* w = kind == MenuKind::Normal ? new frmMainMenu(m_ctx) : PNX_CreateForm(m_ctx, PNX_MenuFormName(kind));
  auto* menu = qobject_cast<MenuForm*>(w);
  if (!menu) {
    delete w;
    return nullptr;
  }
  QMdiSubWindow* window = addForm(menu);
  menu->Form_Load();
  window->show();
  menu->Form_Activate();
  return menu;
}

MenuForm* frmMain::currentMenu() const {
  for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
    if (w->property("pnxClosing").toBool()) continue;
    if (auto* menu = qobject_cast<MenuForm*>(w->widget())) return menu;
  }
  return nullptr;
}

QWidget* frmMain::showScreen(const QString& formName) {
  QWidget* screen = PNX_FindForm(m_ctx, formName);
  if (!screen) {
    screen = PNX_CreateForm(m_ctx, formName);
    if (!screen) return nullptr;
    addForm(screen);
    // A screen lives below the bar of the menu that opened it.
    PNX_FormResize(m_ctx, screen, currentMenu(), true);
  }
  if (QWidget* window = screen->parentWidget()) window->show();
  screen->show();
  return screen;
}

void frmMain::timAK_Timer() {
  // The routine reports its own errors and switches the timer off once the rows are back.
  if (resumeAKEdit()) resumeAKEdit()(m_ctx);
}

void frmMain::closeEvent(QCloseEvent* event) {
  if (m_closing) {
    event->accept();
    return;
  }
  m_closing = true;
  timAK->stop();
  PNX_WriteLog(m_ctx, QStringLiteral("MDIメインフレーム UNLOAD"));
  PNX_FormClose(m_ctx, MenuKind::None, true, QString());
  PNX_WriteLog(m_ctx, QStringLiteral("ログアウト USERID=") + m_ctx.login.userId);
  leaveTheRun();
  PNX_ShowLogin(m_ctx);
  event->accept();
}

void frmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (isMinimized()) return;
  // The first resize comes with the opening of the frame, before anything is placed.
  if (!m_firstResize) {
    m_firstResize = true;
    return;
  }
  QList<QPointer<QWidget>> forms;
  for (QWidget* f : PNX_LoadedForms(m_ctx)) forms << f;
  for (const QPointer<QWidget>& form : forms) {
    if (!form) continue;
    const QString name = form->objectName();
    if (auto* menu = qobject_cast<MenuForm*>(form.data())) {
      QCoreApplication::processEvents();
      if (menu) menu->layAcrossTop();
    } else if (placementTable().contains(name)) {
      QCoreApplication::processEvents();
      QWidget* menu = PNX_FindForm(m_ctx, placementTable().value(name));
      if (form && menu) PNX_FormResize(m_ctx, form, menu, false);
    } else {
      continue;
    }
    QCoreApplication::processEvents();
  }
}

frmMain* PNX_MainFrame(RunContext& ctx) {
  return qobject_cast<frmMain*>(PNX_Frame(ctx));
}

frmMain* PNX_OpenMainFrame(RunContext& ctx) {
  auto* frame = new frmMain(ctx);
  frame->show();
  return frame;
}

void PNX_SetResumeAKEdit(std::function<bool(RunContext&)> routine) {
  resumeAKEdit() = std::move(routine);
}

// The forms of the shell that its menus open by name. One line per form; add yours here.
void PNX_RegisterCoreForms() {
  static bool done = false;
  if (done) return;
  done = true;
  PNX_RegisterForm(QStringLiteral("frmManageMenu"), [](RunContext& ctx) { return new frmManageMenu(ctx); });
  PNX_RegisterForm(QStringLiteral("frmAnalyzeMenu"), [](RunContext& ctx) { return new frmAnalyzeMenu(ctx); });
  PNX_RegisterForm(QStringLiteral("frmHTList"), [](RunContext& ctx) { return new frmHTList(ctx); });
  PNX_RegisterForm(QStringLiteral("frmColor"), [](RunContext& ctx) { return new frmColor(ctx); });
  PNX_SetFrameOpener([](RunContext& ctx) { PNX_OpenMainFrame(ctx); });
}
