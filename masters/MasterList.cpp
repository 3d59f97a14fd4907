/*
 * Builds the shared list-screen frame: a row holding the subclass's filter controls and the 検索, 追加
 * and print buttons, above a read-only grid and a status bar, with each button and the grid's
 * double-click wired to a handler. A subclass adds its filters and then calls open(), which
 * prepares the grid layout and fills it from the subclass's readRows(). Adding and editing build
 * an editor through newEditor() and the key setters, then go through runEditor(). runEditor()
 * clears the update flag, shows the editor modally and returns the flag, and the list is reloaded
 * only when the flag is true. Printing first passes PNX_OutputCheck with m_dispno and then hands
 * the subclass a report component.
 */
#include "masters/MasterList.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "masters/MasterEdit.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/DialogRunner.h"
#include "platform/run/MessagePresenter.h"
#include "schedule/ReadTransaction.h"
#include "shell/GridServices.h"
#include "shell/HourGlass.h"
#include "shell/ListOutput.h"
#include "shell/ScreenManagement.h"
#include "shell/XlsReport.h"
#include "shell/frmManageMenu.h"

namespace {

// The print button's picture: a small printer, drawn once.
QIcon printerIcon() {
  // The static local is initialised by the lambda on the first call only, so the pixmap is painted
  // once and every later button gets the same icon.
  static const QIcon icon = [] {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9.5, 3.5, 13, 9));  // paper going in
    p.setBrush(QColor(150, 160, 175));
    p.drawRoundedRect(QRectF(3.5, 11.5, 25, 12), 2, 2);  // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8.5, 19.5, 15, 9));  // the printed sheet
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.drawLine(QPointF(11, 23), QPointF(21, 23));
    p.drawLine(QPointF(11, 26), QPointF(19, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 200, 90));
    p.drawEllipse(QPointF(24.5, 15.5), 1.6, 1.6);
    return QIcon(pm);
  }();
  return icon;
}

}  // namespace

// Blanks around the text are dropped before the conversion, so " 12 " gives 12 with ok true, while
// "1a" gives 0 with ok false; a caller that passes no ok cannot tell a bad text from a real 0.
int PNX_CellNumber(const QString& text, bool* ok) {
  bool good = false;
  const int n = text.trimmed().toInt(&good);
  if (ok) *ok = good;
  return good ? n : 0;
}

MasterList::MasterList(RunContext& ctx, const QString& formName, const QString& screen, const QString& title,
                       int dispno, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_screen(screen), m_dispno(dispno) {
  // formName() returns this object name, and initializeGrid and GetData use it both to load the
  // grid layout and to name their errors.
  setObjectName(formName);
  setWindowTitle(title);
  // Paired with the UNLOAD line that closeEvent writes, so the two together bracket the screen's
  // life in the log.
  PNX_WriteLog(m_ctx, m_screen + QStringLiteral(" LOAD"));

  cmdSerach = new QPushButton(QStringLiteral("検索"), this);
  cmdSerach->setObjectName(QStringLiteral("cmdSerach"));
  cmbAdd = new QPushButton(QStringLiteral("追加"), this);
  cmbAdd->setObjectName(QStringLiteral("cmbAdd"));
  cmdPrint = new QPushButton(this);
  cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
  cmdPrint->setIcon(printerIcon());
  cmdPrint->setIconSize(QSize(26, 26));
  cmdPrint->setToolTip(QStringLiteral("印刷"));
  for (QPushButton* b : {cmdSerach, cmbAdd}) b->setMinimumSize(88, 32);
  cmdPrint->setFixedSize(44, 36);
  spdList = new SpreadGrid(this);
  spdList->setObjectName(QStringLiteral("spdList"));
  stsMain = new QStatusBar(this);
  stsMain->setObjectName(QStringLiteral("stsMain"));
  stsMain->setSizeGripEnabled(false);

  // The filter row is the first item of the button bar, so any controls a subclass adds through
  // filterBar() sit left of 検索.
  m_filters = new QHBoxLayout;
  m_filters->setSpacing(8);
  auto* bar = new QHBoxLayout;
  m_buttons = bar;
  bar->addLayout(m_filters);
  bar->addSpacing(16);
  bar->addWidget(cmdSerach);
  bar->addWidget(cmbAdd);
  // The stretch pushes the print button to the right edge whatever the window's width.
  bar->addStretch(1);
  bar->addWidget(cmdPrint);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 0);
  outer->setSpacing(6);
  outer->addLayout(bar);
  // Only the grid gets a stretch factor, so it takes all the extra height.
  outer->addWidget(spdList, 1);
  outer->addWidget(stsMain);

  connect(cmdSerach, &QPushButton::clicked, this, &MasterList::cmdSerach_Click);
  connect(cmbAdd, &QPushButton::clicked, this, &MasterList::cmbAdd_Click);
  connect(cmdPrint, &QPushButton::clicked, this, &MasterList::cmdPrint_Click);
  connect(spdList, &SpreadGrid::dblClick, this, &MasterList::spdList_DblClick);
}

MasterList::~MasterList() = default;

void MasterList::addButton(QPushButton* button) {
  button->setMinimumSize(88, 32);
  // Each button is inserted just after 追加, so a button added later lands left of one added
  // earlier.
  m_buttons->insertWidget(m_buttons->indexOf(cmbAdd) + 1, button);
}

void MasterList::open() {
  // The layout comes first because GetData writes rows into the columns that it defines.
  initializeGrid();
  GetData();
}

void MasterList::closeEvent(QCloseEvent* event) {
  // The flag makes sure UNLOAD is logged only once, even if more than one close event reaches the
  // screen.
  if (!m_unloaded) {
    m_unloaded = true;
    PNX_WriteLog(m_ctx, m_screen + QStringLiteral(" UNLOAD"));
  }
  event->accept();
}

void MasterList::RefreshData() { PNX_GridSetColors(m_ctx, *spdList); }

void MasterList::initializeGrid() {
  // A failure is reported under "<form>_InitializeGrid" and not thrown on, so the screen still
  // opens and GetData still runs.
  try {
    PNX_GridLoadLayout(m_ctx, *spdList, formName());
    spdList->setEditable(false);
    spdList->setRowSelect(true);
    PNX_GridSetColors(m_ctx, *spdList);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, formName() + QStringLiteral("_InitializeGrid"), e);
  }
}

void MasterList::clearList() { spdList->setMaxRows(0); }

bool MasterList::GetData() {
  HourGlass wait;
  try {
    // Held for the whole fill, so readRows runs while it is alive; it ends when the try block is
    // left.
    ReadTransaction reads(m_ctx.db());
    // Redraw is turned off for the fill and turned back on in both the success path and the catch,
    // so an error never leaves the grid frozen.
    spdList->setRedraw(false);
    spdList->setMaxRows(0);
    for (const QStringList& texts : readRows()) spdList->setRowTexts(spdList->addRow(), texts);
    rowsFilled();
    spdList->setRedraw(true);
    return true;
  } catch (const std::exception& e) {
    spdList->setRedraw(true);
    PNX_UnexpectedError(m_ctx, formName() + QStringLiteral("_GetData"), e);
    return false;
  }
}

void MasterList::selectRow(int row) {
  // Rows count from 1, and a row outside 1..maxRows is ignored; that includes any row at all on an
  // empty grid.
  if (row < 1 || row > spdList->maxRows()) return;
  // Keeps the current column when there is one, and uses column 1 when activeCol is below 1.
  spdList->setActiveCell(std::max(spdList->activeCol(), 1), row);
}

int MasterList::selectedRow() const { return spdList->activeRow(); }

void MasterList::cmdSerach_Click() {
  // When GetData fails it has already shown its error, so no "no data" message is added on top of
  // it.
  if (!GetData()) return;
  if (spdList->maxRows() == 0)
    PNX_MsgBox(m_ctx, QStringLiteral("検索条件に一致するデータは存在しません。"), MsgStyle::Information,
               QStringLiteral("情報"));
}

bool MasterList::runEditor(MasterEdit& editor) {
  editor.setParentList(this);
  // Cleared first, so a true left behind by an earlier editor cannot cause a reload.
  setUpdateFlag(false);
  editor.Initialize();
  // Blocks until the editor closes, and only then is the flag the editor may have set read back.
  m_ctx.dialogs.exec(editor);
  return updateFlag();
}

void MasterList::cmbAdd_Click() {
  // The unique_ptr owns the editor, which is destroyed when the handler returns.
  std::unique_ptr<MasterEdit> editor(newEditor());
  setAddKeys(*editor);
  // The reload hook runs only when the editor reported a save or delete and the reload itself
  // succeeded.
  if (runEditor(*editor) && GetData()) reloadedAfterEdit();
}

void MasterList::spdList_DblClick(int, int row) {
  if (row < 1) return;
  std::unique_ptr<MasterEdit> editor(newEditor());
  // The count is taken before editing, so reselect can tell whether the reload changed the number
  // of rows.
  const int rowsBefore = spdList->maxRows();
  setRowKeys(*editor, row);
  if (!runEditor(*editor)) return;
  if (!GetData()) return;
  reloadedAfterEdit();
  reselect(*editor, rowsBefore, row);
}

void MasterList::reselect(MasterEdit&, int rowsBefore, int clickedRow) {
  // With 10 rows both before and after, clicking row 4 selects row 4 again; if the count fell to
  // 9, row 1 is selected instead.
  selectRow(spdList->maxRows() == rowsBefore ? clickedRow : 1);
}

XlsReport& MasterList::reportComponent() {
  // qobject_cast yields null when no form of that name is found or it is not a frmManageMenu, and
  // then the screen falls back to its own component.
  if (auto* menu = qobject_cast<frmManageMenu*>(PNX_FindForm(m_ctx, QStringLiteral("frmManageMenu"))))
    return menu->XlsManage;
  // Created on first need and kept for the rest of the screen's life, so every later print reuses
  // it.
  if (!m_ownXls) m_ownXls = std::make_unique<XlsReport>(m_ctx);
  return *m_ownXls;
}

void MasterList::cmdPrint_Click() {
  // When the check fails nothing is printed, and the hourglass only appears once the check has
  // passed.
  if (!PNX_OutputCheck(m_ctx, *spdList, m_dispno)) return;
  HourGlass wait;
  print(reportComponent());
}
