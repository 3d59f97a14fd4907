/*
 * Shows one day of a department's staff in a grid of slots and sends double-clicks on it to other
 * screens. The constructor builds the selection bar, grid and status bar, sets today's date and
 * the department, loads the grid layout, and runs frmReport_D_SetCalendarData, which reads the
 * day's slots into the grid's model and repaints the colour key. Once a first fill has succeeded,
 * changing the department or the date only empties the grid; the search, the day buttons and
 * RefreshData fill it again. Double-clicks arrive as 1-based column and row numbers and open the
 * day list or the entry editor, and the cell of an opened entry is selected again by the next
 * fill.
 */
#include "schedule/frmReport_D.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include "core/Log.h"
#include "core/Lookups.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/grid/GridLayout.h"
#include "platform/run/Clock.h"
#include "platform/run/DialogRunner.h"
#include "platform/run/MessagePresenter.h"
#include "schedule/DayGrid.h"
#include "schedule/DayGridModel.h"
#include "schedule/DayReport.h"
#include "schedule/ReadTransaction.h"
#include "schedule/ReportOutputCall.h"
#include "schedule/frmReport_List.h"
#include "schedule/frmSchedule.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"
#include "shell/GridServices.h"
#include "shell/HourGlass.h"
#include "shell/SelectionBar.h"
#include "shell/StandardIcon.h"

namespace {

const QString kLogName = QStringLiteral("日報画面");
// The slots are ten minutes long, so slot 48 starts 48 × 10 = 480 minutes into the day.
constexpr int kScrollSlot = 48;  // 08:00

// The table runs Monday first because QDate::dayOfWeek gives 1 for Monday through 7 for Sunday,
// hence the index minus one. An invalid date, for which dayOfWeek gives 0, yields an empty string
// and never indexes the table.
QString weekdayText(const QDate& d) {
  static const char* const names[] = {"月", "火", "水", "木", "金", "土", "日"};
  return d.isValid() ? QStringLiteral("(") + QString::fromUtf8(names[d.dayOfWeek() - 1]) + QStringLiteral(")")
                     : QString();
}

}  // namespace

frmReport_D::frmReport_D(RunContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
  // Held for the whole constructor, which includes the first fill of the grid.
  HourGlass wait;
  setObjectName(QStringLiteral("frmReport_D"));
  setWindowTitle(QStringLiteral("日報"));
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));

  linTopLine = new QFrame(this);
  linTopLine->setObjectName(QStringLiteral("linTopLine"));
  linTopLine->setFrameShape(QFrame::HLine);
  linTopLine->setFrameShadow(QFrame::Sunken);

  auto* bar = new SelectionBar(this);
  bar->addDepartment(lblSection, cmbBumon, txtBumon);
  auto* lblWeekday = new QLabel(bar);
  lblWeekday->setObjectName(QStringLiteral("lblWeekday"));
  // Sized to a sample weekday text plus a margin, so the label keeps its room while empty and the
  // bar does not shift as the text changes.
  lblWeekday->setMinimumWidth(lblWeekday->fontMetrics().horizontalAdvance(QStringLiteral("(水)")) + 4);
  lblYMD = new QLabel(QStringLiteral("年月日"), bar);
  lblYMD->setObjectName(QStringLiteral("lblYMD"));
  dtpYMD = new DateBox(DateBox::Day, bar);
  dtpYMD->setObjectName(QStringLiteral("dtpYMD"));
  bar->addGroup({lblYMD, dtpYMD, lblWeekday});
  cmdSearch = bar->addSearch();
  cmdBack = new QPushButton(bar);
  cmdBack->setObjectName(QStringLiteral("cmdBack"));
  cmdBack->setIcon(PNX_StandardIcon(QStyle::SP_ArrowLeft));
  cmdBack->setToolTip(QStringLiteral("前日"));
  cmdNext = new QPushButton(bar);
  cmdNext->setObjectName(QStringLiteral("cmdNext"));
  cmdNext->setIcon(PNX_StandardIcon(QStyle::SP_ArrowRight));
  cmdNext->setToolTip(QStringLiteral("翌日"));
  cmdBack->setFixedSize(36, 28);
  cmdNext->setFixedSize(36, 28);
  bar->addGroup({cmdBack, cmdNext});
  // The key of the slot colours.
  const std::pair<ColorTable::Item, const char*> legend[] = {{ColorTable::DROUT, "訪問"},   {ColorTable::DRIN, "社内"},
                                                             {ColorTable::DRMOVE, "移動"},  {ColorTable::DRHOLIDAY, "休暇"},
                                                             {ColorTable::DRPLAN, "予定"}};
  QList<QWidget*> key;
  // Each swatch gets no colour here, only its colour item in the pnxColorItem property. The fill
  // finds swatches by that property and paints them from the current colour table, so a colour
  // change shows after RefreshData.
  for (const auto& [item, text] : legend) {
    auto* swatch = new QLabel(bar);
    swatch->setFixedSize(14, 14);
    swatch->setProperty("pnxColorItem", int(item));
    swatch->setObjectName(QStringLiteral("lblLegendColor") + QString::number(int(item)));
    swatch->setFrameShape(QFrame::Box);
    swatch->setAutoFillBackground(true);
    key << swatch << new QLabel(QString::fromUtf8(text) + QStringLiteral(" "), bar);
  }
  bar->addGroup(key);
  cmdPrint = new QPushButton(QStringLiteral("印刷"), bar);
  cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
  cmdPrint->setMinimumWidth(80);
  bar->addCommand(cmdPrint);

  spdList = new DayGrid(this);
  spdList->setObjectName(QStringLiteral("spdList"));
  stsMain = new QStatusBar(this);
  stsMain->setObjectName(QStringLiteral("stsMain"));
  stsMain->setSizeGripEnabled(false);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 4, 8, 0);
  outer->setSpacing(6);
  outer->addWidget(linTopLine);
  outer->addWidget(bar);
  outer->addWidget(spdList, 1);
  outer->addWidget(stsMain);

  // Changing the department or the date only empties the grid. The new selection is read when the
  // search button is pressed.
  connect(cmbBumon, &QComboBox::activated, this, &frmReport_D::cmbBumon_Click);
  connect(dtpYMD, &DateBox::dateChanged, this, [this, lblWeekday](const QDate& d) {
    lblWeekday->setText(weekdayText(d));
    dtpYMD_Change();
  });
  connect(cmdSearch, &QPushButton::clicked, this, &frmReport_D::frmReport_D_SetCalendarData);
  // The first argument is the button pressed and the second is the other direction. moveDay checks
  // the second so that a press is ignored while the other button's move runs.
  connect(cmdBack, &QPushButton::clicked, this, [this] { moveDay(cmdBack, cmdNext, -1); });
  connect(cmdNext, &QPushButton::clicked, this, [this] { moveDay(cmdNext, cmdBack, 1); });
  connect(cmdPrint, &QPushButton::clicked, this, &frmReport_D::cmdPrint_Click);
  // The grid reports 0-based rows and slots. They become the screen's numbering: rows from 1,
  // column 1 for the name, and slot s at column s + 2, so slot 0 is column 2.
  connect(spdList, &DayGrid::nameDoubleClicked, this, [this](int row) { spdList_DblClick(1, row + 1); });
  connect(spdList, &DayGrid::slotDoubleClicked, this, [this](int row, int slot) { spdList_DblClick(slot + 2, row + 1); });

  // The read transaction lasts to the end of the constructor, so the combo fill and the first fill
  // of the grid both read inside it.
  ReadTransaction reads(m_ctx.connection.get());
  // m_filled is still false here, so a date change signalled by this call does not empty the grid.
  // The weekday label is then set directly, so it is right even if no change is signalled.
  dtpYMD->setDate(m_ctx.clock.today());
  lblWeekday->setText(weekdayText(dtpYMD->date()));
  PNX_ComboSet_Bumon(m_ctx, cmbBumon, false);
  PNX_Combo_ChangeHeight(this);
  // Reference mode 0 holds the user to the own department; the fill then shows only the user.
  PNX_ComboBoxSelect(cmbBumon, m_ctx.referMode == 0 ? m_ctx.login.bmno : m_ctx.login.searchBmno);
  // Printing is offered only when the report output screen is available.
  cmdPrint->setEnabled(PNX_ReportOutputAvailable());
  try {
    spdList->applyLayout(GridLayout::load(PNX_GridLayoutFile(m_ctx, QStringLiteral("frmReport_D"))));
  } catch (const GridLayoutError& e) {
    // Without its file the grid keeps its own layout.
    PNX_MsgBox(m_ctx, e.message(), MsgStyle::Warning, QStringLiteral("警告"));
  }

  // m_filled is set only after a successful first fill. Until then, selection changes leave the
  // grid alone, and the user label visibility is set only on a filled screen.
  if (frmReport_D_SetCalendarData()) {
    PNX_UserLblVisibleSet(m_ctx, this);
    m_filled = true;
  }
}

frmReport_D::~frmReport_D() = default;

QComboBox* frmReport_D::selectionBumonCombo() const { return cmbBumon; }

void frmReport_D::closeEvent(QCloseEvent* event) {
  // The flag keeps the UNLOAD log line to one per screen, even if close events arrive more than
  // once.
  if (!m_unloaded) {
    m_unloaded = true;
    PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
  }
  event->accept();
}

void frmReport_D::RefreshData() { frmReport_D_SetCalendarData(); }

// Returns false when the read threw; the grid is then emptied and the unexpected-error message is
// shown. The swatch colours, the reselection of the last opened cell and the scroll to 08:00 run
// either way.
bool frmReport_D::frmReport_D_SetCalendarData() {
  bool ok = false;
  HourGlass wait;
  DayGridModel* model = spdList->dayModel();
  // Each fill recolours every label that carries pnxColorItem from the current colour table.
  for (QLabel* swatch : findChildren<QLabel*>()) {
    const QVariant item = swatch->property("pnxColorItem");
    if (!item.isValid()) continue;
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, m_ctx.colors.color(ColorTable::Item(item.toInt())));
    swatch->setPalette(pal);
  }
  try {
    model->setColors(m_ctx.colors);
    // The first combo item, or no selection at index -1, gives department 0. Any later item gives
    // its stored number.
    const int bmno = cmbBumon->currentIndex() >= 1 ? cmbBumon->currentData().toInt() : 0;
    // In reference mode 0 the read is limited to the login user's number; otherwise 0 is passed.
    const int onlyTnno = m_ctx.referMode == 0 ? m_ctx.login.tnno : 0;
    model->setStaffRows(PNX_ReadDaySlots(m_ctx, dtpYMD->date(), bmno, onlyTnno));
    ok = true;
  } catch (const std::exception& e) {
    model->clear();
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmReport_D_SetCalendarData"), e);
  }
  // The user finds the cell of the entry just edited active again.
  if (m_lastRow >= 0 && m_lastRow < model->rowCount() && m_lastCol < model->columnCount())
    spdList->setCurrentIndex(model->index(m_lastRow, m_lastCol));
  // The fields are cleared after every fill, so a cell is selected again only by the fill that
  // directly follows the opening of its entry. m_lastCol is checked only from above because both
  // fields are always set and cleared together.
  m_lastRow = m_lastCol = -1;
  spdList->scrollToSlot(kScrollSlot);
  return ok;
}

void frmReport_D::cmbBumon_Click() {
  // Before the first fill, the constructor's own date and department settings leave the grid as it
  // is. Afterwards the grid is emptied so it does not show the old selection's data under the new
  // one.
  if (m_filled) spdList->dayModel()->clear();
}

void frmReport_D::dtpYMD_Change() {
  if (m_filled) spdList->dayModel()->clear();
}

void frmReport_D::moveDay(QPushButton* clicked, QPushButton* opposite, int days) {
  // A press is ignored while the other button is disabled, which is while its own move runs. A
  // step that gives an invalid date changes nothing.
  if (!opposite->isEnabled()) return;
  const QDate day = PNX_StepDays(dtpYMD->date(), days);
  if (!day.isValid()) return;
  HourGlass wait;
  // Focus goes to the other button first, because the pressed one is disabled during the reload,
  // and it comes back afterwards. The new date's change signal empties the filled grid before the
  // fill reads it again.
  opposite->setFocus();
  clicked->setEnabled(false);
  dtpYMD->setDate(day);
  frmReport_D_SetCalendarData();
  clicked->setEnabled(true);
  clicked->setFocus();
}

void frmReport_D::cmdPrint_Click() {
  const int bmno = cmbBumon->currentIndex() >= 1 ? cmbBumon->currentData().toInt() : 0;
  // A disabled department combo limits the print to the login user; otherwise 0 is passed along
  // with the selected department.
  const int tnno = cmbBumon->isEnabled() ? 0 : m_ctx.login.tnno;
  PNX_ShowReportOutput(m_ctx, this, 0, dtpYMD->date(), bmno, tnno);
}

void frmReport_D::spdList_DblClick(int col, int row) {
  const DayGridModel* model = spdList->dayModel();
  // Accepts column 1 and the slot columns up to kDaySlots + 1, which is 145 with 144 slots. For
  // example, column 10 and row 3 open the entry of slot 8 in model row 2.
  if (row < 1 || row > model->rowCount() || col < 1 || col > kDaySlots + 1) return;
  if (col == 1)
    openDayList(row - 1);
  else
    openEntry(row - 1, col - 2);
}

void frmReport_D::openDayList(int row) {
  // The day is passed as an eight-digit yyyyMMdd number. The list opens only when PNX_ExistsDR
  // reports entries; a failed check shows the unexpected-error message instead.
  const int tnno = spdList->dayModel()->staffRow(row).tnno;
  const QDate day = dtpYMD->date();
  const int ymd = day.toString(QStringLiteral("yyyyMMdd")).toInt();
  try {
    if (!PNX_ExistsDR(m_ctx, tnno, ymd, 0, 0)) return;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmReport_D_spdList_DblClick"), e);
    return;
  }
  frmReport_List list(m_ctx, window());
  {
    // The busy cursor covers only the list's setup, not the modal run that follows.
    HourGlass wait;
    list.setTNNO(tnno);
    list.setYMD(ymd);
    list.Initialize();
  }
  m_ctx.dialogs.exec(list);
}

void frmReport_D::openEntry(int row, int slot) {
  const DayGridModel* model = spdList->dayModel();
  const int tnno = model->staffRow(row).tnno;
  const DaySlot* rec = model->slot(tnno, slot);
  // An empty or missing slot opens nothing.
  if (!rec || rec->isEmpty()) return;
  // The editor refreshes this screen after a save, which rebuilds the slots: keep copies.
  const int drseq = rec->drseq;
  const QDate startDate = QDate::fromString(rec->drymd, QStringLiteral("yyyyMMdd"));

  frmSchedule editor(m_ctx, window());
  editor.setParentForm(this);
  editor.setBumonNo(PNX_GetDB_Tanto(m_ctx, QStringLiteral("BMNO"), tnno).toInt());
  editor.setTantoNo(tnno);
  // The editor gets the screen's day as DRYMD but the slot's own stored day as its start date; the
  // two are kept separate here.
  editor.setDRYMD(dtpYMD->date().toString(QStringLiteral("yyyyMMdd")));
  editor.setSEQNo(drseq);
  editor.setStartDate(startDate);
  // Recorded before the editor opens, so the fill that the editor triggers after a save selects
  // this cell again. kFirstSlotCol turns the slot number into the model column.
  m_lastRow = row;
  m_lastCol = DayGridModel::kFirstSlotCol + slot;
  // Administrators and the owner of the row may change the entry; anyone else opens it with the
  // update flag off.
  editor.setUpdateFLG(m_ctx.login.admin || tnno == m_ctx.login.tnno);
  if (!editor.Initialize()) return;
  m_ctx.dialogs.exec(editor);
}
