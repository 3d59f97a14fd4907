#pragma once

// Stand-ins for the tests of the main frame, the menus and the screen management: working
// screens and menus of areas that these tests do not build, made the way the real ones are.

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QPainter>
#include <QWidget>

#include "core/Exclusive.h"
#include "core/Log.h"
#include "core/RunContext.h"
#include "platform/run/Clock.h"
#include "shell/FormRegistry.h"
#include "shell/MenuForm.h"
#include "shell/ScreenManagement.h"

// A working screen: logs its load and unload like the real ones, counts RefreshData.
class StandInScreen : public QWidget {
  Q_OBJECT
 public:
  StandInScreen(RunContext& ctx, const QString& formName, const QString& title) : m_ctx(ctx), m_title(title) {
    setObjectName(formName);
    setWindowTitle(title);
    setAutoFillBackground(true);
    PNX_WriteLog(m_ctx, m_title + QStringLiteral(" LOAD"));
    if (formName == QLatin1String("frmReport_M")) buildMonth();
    else buildPlain();
  }
  Q_INVOKABLE void RefreshData() { ++refreshCount; }
  int refreshCount = 0;
  bool refuseClose = false;

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (refuseClose) {
      event->ignore();
      return;
    }
    PNX_WriteLog(m_ctx, m_title + QStringLiteral(" UNLOAD"));
    event->accept();
  }

 private:
  // Looks like the monthly view: department and staff, four weeks of day lists.
  void buildMonth() {
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* bumon = new QComboBox(this);
    bumon->setObjectName(QStringLiteral("cmbBumon"));
    bumon->addItem(QStringLiteral("営業部"), 1);
    auto* tanto = new QComboBox(this);
    tanto->setObjectName(QStringLiteral("cmbTanto"));
    tanto->addItem(QStringLiteral("管理者"), 1);
    head->addWidget(new QLabel(QStringLiteral("部門"), this));
    head->addWidget(bumon);
    head->addSpacing(12);
    head->addWidget(new QLabel(QStringLiteral("担当者"), this));
    head->addWidget(tanto);
    head->addSpacing(12);
    head->addWidget(new QPushButton(QStringLiteral("検索"), this));
    head->addStretch();
    head->addWidget(new QPushButton(QStringLiteral("◀ 前月"), this));
    head->addWidget(new QLabel(QStringLiteral("  2026年12月  "), this));
    head->addWidget(new QPushButton(QStringLiteral("翌月 ▶"), this));
    top->addLayout(head);
    auto* grid = new QGridLayout;
    const QStringList days = {QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"), QStringLiteral("木"),
                              QStringLiteral("金"), QStringLiteral("土・日")};
    for (int c = 0; c < days.size(); ++c) {
      auto* l = new QLabel(days[c], this);
      l->setAlignment(Qt::AlignCenter);
      grid->addWidget(l, 0, c);
    }
    QDate day(2026, 11, 30);
    for (int week = 0; week < 4; ++week) {
      for (int c = 0; c < 6; ++c) {
        auto* list = new QListWidget(this);
        list->addItem(day.toString(QStringLiteral("MM/dd")));
        list->addItem(QStringLiteral("新規追加"));
        grid->addWidget(list, week + 1, c);
        day = day.addDays(c == 5 ? 2 : 1);
      }
    }
    top->addLayout(grid, 1);
  }
  void buildPlain() {
    auto* top = new QVBoxLayout(this);
    auto* l = new QLabel(windowTitle(), this);
    l->setAlignment(Qt::AlignCenter);
    top->addWidget(l);
  }

  RunContext& m_ctx;
  QString m_title;
};

// The management or analysis menu as the menus of later areas build it on the shared pattern.
class StandInMenu : public MenuForm {
  Q_OBJECT
 public:
  StandInMenu(RunContext& ctx, int kind)
      : MenuForm(ctx, kind, PNX_MenuFormName(kind),
                 kind == MenuKind::Manage ? QStringLiteral("管理メニュー") : QStringLiteral("分析メニュー"),
                 kind == MenuKind::Manage ? QStringLiteral("管理メニュー画面") : QStringLiteral("分析メニュー画面")) {
    if (kind == MenuKind::Manage) {
      cmdFirst = addScreenButton("cmdOffice", QStringLiteral("事業"), QStringLiteral("事業所一覧画面表示"),
                                 QStringLiteral("事業所一覧"), QStringLiteral("frmBSList"));
    } else {
      cmdFirst = addScreenButton("cmdPlan", QStringLiteral("計画"), QStringLiteral("営業計画画面表示"),
                                 QStringLiteral("営業計画"), QStringLiteral("frmAZPlan"));
    }
    finishBar();
  }
  QPushButton* cmdFirst;

 protected:
  void onFirstActivation() override {
    showStandby();
    cmdFirst->setFocus();
  }
  void onUnload() override {
    if (menuKind() == MenuKind::Manage) PNX_ExclusiveCancel(m_ctx, DispNo::ManageMenu);
  }
};

// The colour settings dialog as far as the menus see it: it tells its calling menu that the
// colours changed.
class StandInColorDialog : public QDialog {
  Q_OBJECT
 public:
  StandInColorDialog() { setObjectName(QStringLiteral("frmColor")); }
  void saved() {
    if (auto* menu = qobject_cast<MenuForm*>(property("ParentForm").value<QObject*>())) menu->setResult(true);
    accept();
  }
};

inline void registerStandInScreens() {
  const QList<QPair<QString, QString>> screens = {
      {QStringLiteral("frmReport_M"), QStringLiteral("月報")},      {QStringLiteral("frmReport_W"), QStringLiteral("週報")},
      {QStringLiteral("frmReport_D"), QStringLiteral("日報")},      {QStringLiteral("frmCSList"), QStringLiteral("顧客一覧")},
      {QStringLiteral("frmAKList"), QStringLiteral("案件一覧")},    {QStringLiteral("frmBSList"), QStringLiteral("事業所一覧")},
      {QStringLiteral("frmAZPlan"), QStringLiteral("営業計画")},    {QStringLiteral("frmFTList"), QStringLiteral("様式一覧")},
  };
  for (const auto& s : screens) {
    const QString name = s.first;
    const QString title = s.second;
    PNX_RegisterForm(name, [name, title](RunContext& ctx) { return new StandInScreen(ctx, name, title); });
  }
}

inline void registerStandInMenus() {
  PNX_RegisterForm(QStringLiteral("frmManageMenu"), [](RunContext& ctx) { return new StandInMenu(ctx, MenuKind::Manage); });
  PNX_RegisterForm(QStringLiteral("frmAnalyzeMenu"), [](RunContext& ctx) { return new StandInMenu(ctx, MenuKind::Analyze); });
}

// Closes what a test left open, before its run context goes.
inline void closeShellWindows() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmMain") && w->isVisible()) w->close();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmLogin")) delete w;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Log lines without their time stamp.
inline QStringList untimed(const QStringList& lines) {
  QStringList out;
  for (const QString& l : lines) out << (l.size() > 9 && l[2] == u':' && l[8] == u' ' ? l.mid(9) : l);
  return out;
}

// A picture of a window with its caption drawn above it as a title bar (an offscreen grab
// holds only the inside of the window).
inline QImage grabWithCaption(QWidget* w) {
  const QPixmap inside = w->grab();
  const int bar = 30;
  QImage img(inside.width(), inside.height() + bar, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, bar);
  g.setColorAt(0, QColor(60, 94, 150));
  g.setColorAt(1, QColor(40, 70, 120));
  p.fillRect(QRect(0, 0, img.width(), bar), g);
  p.setPen(Qt::white);
  QFont f = QApplication::font();
  f.setPointSize(10);
  p.setFont(f);
  p.drawText(QRect(10, 0, img.width() - 100, bar), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
  p.drawText(QRect(img.width() - 90, 0, 80, bar), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("—    ✕"));
  p.drawPixmap(0, bar, inside);
  return img;
}
