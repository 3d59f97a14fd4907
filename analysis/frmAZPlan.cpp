#include "analysis/frmAZPlan.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include "analysis/AZPlanPrint.h"
#include "analysis/PlanBooking.h"
#include "core/Codes.h"
#include "core/Exclusive.h"
#include "core/Log.h"
#include "core/Lookups.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/grid/SpreadModel.h"
#include "platform/run/Clock.h"
#include "platform/text/TypedDate.h"
#include "schedule/EntryPickers.h"
#include "schedule/ReadTransaction.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"
#include "shell/FormRegistry.h"
#include "shell/GridServices.h"
#include "shell/HourGlass.h"
#include "shell/ListOutput.h"
#include "shell/SelectionBar.h"
#include "shell/StandardIcon.h"
#include "shell/XlsReport.h"
#include "shell/frmAnalyzeMenu.h"

namespace {

const QString kLogName = QStringLiteral("営業計画画面");
constexpr int kFixedColumns = 3;  // deal, customer, rank; the days follow
constexpr double kDayWidth = 2.5;

}  // namespace

frmAZPlan::frmAZPlan(RunContext& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_plan(PlanPeriod{}, PlanMarkRule::Screen) {
  HourGlass wait;
  setObjectName(QStringLiteral("frmAZPlan"));
  setWindowTitle(QStringLiteral("営業計画"));
  setAutoFillBackground(true);
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));

  auto* bar = new SelectionBar(this);
  bar->addDepartment(lblSection, cmbBumon, txtBumon);
  bar->addStaff(lblCharge, cmbTanto, txtTanto);
  dtpYMD = bar->addSteppedMonth(lblYMD, cmdBack, cmdNext);
  cmdSearch = bar->addSearch();
  cmdPrint = new QPushButton(PNX_StandardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("印刷"), this);
  cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
  cmdPrint->setToolTip(QStringLiteral("営業計画を印刷します"));
  spdList = new SpreadGrid(this);
  spdList->setObjectName(QStringLiteral("spdList"));
  fmeMain = new QGroupBox(QStringLiteral("凡例"), this);
  fmeMain->setObjectName(QStringLiteral("fmeMain"));
  auto* legend = new QGridLayout(fmeMain);
  legend->setContentsMargins(8, 4, 8, 4);
  legend->setHorizontalSpacing(16);
  legend->setVerticalSpacing(2);
  for (int k = 0; k < kPlanLegendLabels; ++k) {
    auto* l = new QLabel(fmeMain);
    l->setObjectName(QStringLiteral("lblMark%1").arg(k));
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("●：あいうえおかきく")));
    lblMark << l;
    legend->addWidget(l, k % 4, k / 4);
  }
  stsMain = new QStatusBar(this);
  stsMain->setObjectName(QStringLiteral("stsMain"));
  stsMain->setSizeGripEnabled(false);

  bar->addCommand(cmdPrint);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 0);
  layout->setSpacing(6);
  layout->addWidget(bar);
  layout->addWidget(spdList, 1);
  layout->addWidget(fmeMain);
  layout->addWidget(stsMain);

  connect(cmbBumon, &QComboBox::activated, this, &frmAZPlan::cmbBumon_Click);
  connect(cmbTanto, &QComboBox::activated, this, &frmAZPlan::filterChanged);
  connect(dtpYMD, &DateBox::dateChanged, this, &frmAZPlan::filterChanged);
  connect(cmdSearch, &QPushButton::clicked, this, &frmAZPlan::cmdSearch_Click);
  connect(cmdBack, &QPushButton::clicked, this, [this] { moveMonth(cmdBack, cmdNext, -1); });
  connect(cmdNext, &QPushButton::clicked, this, [this] { moveMonth(cmdNext, cmdBack, 1); });
  connect(cmdPrint, &QPushButton::clicked, this, &frmAZPlan::cmdPrint_Click);
  connect(spdList, &SpreadGrid::dblClick, this, &frmAZPlan::spdList_DblClick);

  // The reads of the load (lists and the first search) commit once.
  ReadTransaction reads(m_ctx.connection.get());
  dtpYMD->setDate(m_ctx.clock.today());
  PNX_ComboSet_Bumon(m_ctx, cmbBumon, false, -1);
  PNX_Combo_ChangeHeight(this);
  // Selecting the department fills the staff list through its own handler. Reference mode 0
  // shows the user's own department and staff member, which are all the plan reads then.
  const bool own = m_ctx.referMode == 0;
  PNX_ComboBoxSelect(cmbBumon, own ? m_ctx.login.bmno : m_ctx.login.searchBmno);
  PNX_ComboBoxSelect(cmbTanto, own ? m_ctx.login.tnno : m_ctx.login.searchTnno);
  PNX_GridLoadLayout(m_ctx, *spdList, QStringLiteral("frmAZPlan"));
  frmAZPlan_SearchData(false);
  PNX_UserLblVisibleSet(m_ctx, this);
  m_loaded = true;
}

frmAZPlan::~frmAZPlan() = default;

void frmAZPlan::closeEvent(QCloseEvent* event) {
  if (!m_unloaded) {
    m_unloaded = true;
    m_plan.clear();
    PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
  }
  event->accept();
}

int frmAZPlan::selectedKey(const QComboBox* cmb) { return cmb->currentIndex() > 0 ? cmb->currentData().toInt() : 0; }

PlanFilter frmAZPlan::filter() const {
  return PlanFilter::forUser(m_ctx, dtpYMD->date(), selectedKey(cmbBumon), selectedKey(cmbTanto));
}

void frmAZPlan::RefreshData() { frmAZPlan_SearchData(false); }

void frmAZPlan::frmAZPlan_SearchData(bool keepPosition) {
  HourGlass wait;
  // The grid is emptied, set up for the period and filled with its redraw off throughout, so
  // that it changes on screen once: an empty grid between would hide and show the scroll bar
  // and lay out and paint the screen twice. A search leaves no active cell unless it keeps one.
  spdList->setRedraw(false);
  spdList->setActiveCell(0, 0);
  try {
    frmAZPlan_ClearMarks();
    const int row = m_lastRow, col = m_lastCol;
    frmAZPlan_InitializeGrid();
    if (!frmAZPlan_GetCalendarData()) return;
    frmAZPlan_SetCalendarData();
    frmAZPlan_SetStatusBar();
    spdList->setRedraw(true);
    if (keepPosition && spdList->maxRows() > 0) {
      spdList->setActiveCell(qMin(col, spdList->maxCols()), qMin(row, spdList->maxRows()));
    }
  } catch (const std::exception& e) {
    spdList->setRedraw(true);
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAZPlan_SearchData"), e);
  }
}

void frmAZPlan::frmAZPlan_InitializeGrid() {
  spdList->setMaxRows(0);
  const PlanPeriod period = PlanPeriod::of(dtpYMD->date());
  m_plan = PlanBuilder(period, PlanMarkRule::Screen);
  spdList->setMaxCols(period.days + kFixedColumns);
  SpreadModel* model = spdList->spreadModel();
  model->clearHeaderSpans();
  // The fixed columns' headings stand over both heading rows; the upper row of the days holds
  // the month labels only where a month begins.
  for (int c = 1; c <= kFixedColumns; ++c) {
    spdList->setHeaderText(c, 1, spdList->headerText(c, 2));
    spdList->addHeaderSpan(c, 1, 1, 2);
  }
  for (int c = kFixedColumns + 1; c <= spdList->maxCols(); ++c) spdList->setHeaderText(c, 1, QString());
  for (const PlanPeriod::Month& m : period.months()) {
    const int col = m.first + kFixedColumns + 1;
    spdList->setHeaderText(col, 1, m.label);
    if (m.count > 1) spdList->addHeaderSpan(col, 1, m.count, 1);
  }
  for (int i = 0; i < period.days; ++i) {
    const int col = i + kFixedColumns + 1;
    spdList->setColWidth(col, kDayWidth);
    spdList->setHeaderText(col, 2, QString::number(period.day(i).day()));
    spdList->setAlignment(col, -1, Qt::AlignCenter);
  }
}

bool frmAZPlan::frmAZPlan_GetCalendarData() {
  try {
    ReadTransaction reads(m_ctx.connection.get());
    m_plan.read(m_ctx.db(), mdlGetSQL_AZPlan(filter()));
    return true;
  } catch (const std::exception& e) {
    m_plan.clear();
    spdList->setRedraw(true);  // the emptied grid shows behind the message
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAZPlan_GetCalendarData"), e);
    return false;
  }
}

void frmAZPlan::frmAZPlan_SetCalendarData() {
  PNX_GridSetColors(m_ctx, *spdList);
  const QList<PlanRow>& rows = m_plan.rows();
  spdList->setMaxRows(int(rows.size()));
  for (int r = 0; r < rows.size(); ++r) {
    const PlanRow& line = rows[r];
    QStringList texts{line.key.akName, line.key.csName,
                      PNX_CSRankText(line.key.rank.isNull() ? QString() : line.key.rank.toString())};
    for (const PlanCell& cell : line.cells) texts << cell.mark;
    spdList->setRowTexts(r + 1, texts);
  }
}

void frmAZPlan::frmAZPlan_SetStatusBar() {
  const QStringList labels = m_plan.rows().isEmpty() ? QStringList() : m_plan.legendLabels();
  for (int k = 0; k < lblMark.size(); ++k) lblMark[k]->setText(labels.value(k));
  stsMain->showMessage(m_plan.statusText());
  // The legend grows and shrinks with its marks, and the grid with it: the screen is laid out
  // now, before it is painted, not after the paint (which would paint the grid a second time).
  if (isVisible()) {
    fmeMain->layout()->activate();
    layout()->activate();
  }
}

void frmAZPlan::frmAZPlan_ClearMarks() {
  for (QLabel* l : lblMark) l->clear();
  stsMain->clearMessage();
}

void frmAZPlan::cmbBumon_Click() {
  PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
  PNX_ComboListPlus(this, cmbTanto);
  filterChanged();
}

void frmAZPlan::filterChanged() {
  if (!m_loaded) return;
  spdList->setMaxRows(0);
  frmAZPlan_ClearMarks();
}

void frmAZPlan::cmdSearch_Click() {
  frmAZPlan_SearchData(false);
  if (spdList->maxRows() == 0)
    PNX_MsgBox(m_ctx, QStringLiteral("検索条件に一致するデータは存在しません。"), 64, QStringLiteral("情報"));
}

void frmAZPlan::moveMonth(QPushButton* clicked, QPushButton* other, int months) {
  // A move in progress keeps its own button off; the other refuses until it is done.
  if (!other->isEnabled()) return;
  const QDate date = PNX_StepMonths(dtpYMD->date(), months);
  if (!date.isValid()) return;
  HourGlass wait;
  other->setFocus();
  clicked->setEnabled(false);
  // The date change empties the grid; the search fills it again and turns the redraw back on.
  spdList->setRedraw(false);
  dtpYMD->setDate(date);
  frmAZPlan_SearchData(false);
  clicked->setEnabled(true);
  clicked->setFocus();
}

XlsReport& frmAZPlan::report() {
  if (XlsReport* shared = frmAnalyzeMenu::analyzeReport(m_ctx)) return *shared;
  if (!m_ownReport) m_ownReport = std::make_unique<XlsReport>(m_ctx);
  return *m_ownReport;
}

void frmAZPlan::cmdPrint_Click() {
  if (!PNX_OutputCheck(m_ctx, *spdList, DispNo::SalesPlan)) return;
  HourGlass wait;
  const QString bumon = cmbBumon->currentIndex() > 0 ? cmbBumon->currentText() : QString();
  const QString tanto = cmbTanto->currentIndex() > 0 ? cmbTanto->currentText() : QString();
  PNX_AZPlanPrint(m_ctx, report(), bumon, tanto, dtpYMD->date(), mdlGetSQL_AZPlan(filter()));
}

void frmAZPlan::spdList_DblClick(int col, int row) {
  if (row < 1 || row > m_plan.rows().size()) return;
  m_lastRow = row;
  m_lastCol = col;
  const PlanRow line = m_plan.rows().at(row - 1);
  EntryPickers* pickers = PNX_EntryPickers();
  EntryPickRequest req;
  req.tantoNo = line.key.tnno;
  req.customerNo = line.key.csno;
  req.customerName = line.key.csName;
  req.ankenNo = line.key.akno;
  req.ankenName = line.key.akName;
  if (col == 1 || col == 2) {
    // The editors come with the customers-and-deals area; while one is not offered nothing opens.
    if (!PNX_EntryPickerOffered(col == 1 ? EntryPickers::EditDeal : EntryPickers::EditCustomer)) return;
    EntryEditOutcome outcome = EntryEditOutcome::None;
    const std::optional<EntryPick> saved = col == 1 ? pickers->editDeal(m_ctx, this, req, &outcome)
                                                    : pickers->editCustomer(m_ctx, this, req, &outcome);
    // A deleted deal leaves the plan as well: search again after a delete too.
    if (saved || outcome != EntryEditOutcome::None) frmAZPlan_SearchData(true);
    return;
  }
  const int index = col - kFixedColumns - 1;
  if (index < 0 || index >= line.cells.size()) return;
  const QDate day = m_plan.period().day(index);
  // The period runs past the last day of the range of dates: such a day offers nothing.
  if (!PNX_DateInRange(day)) return;
  const PlanCell& cell = line.cells[index];
  if (cell.claimed) {
    openEntry(cell, day);
    return;
  }
  // Whatever another user did that refused the booking (a booking of his own, a deleted deal,
  // his hold of the plan), the plan read again shows it.
  switch (PNX_AZPlanBook(m_ctx, line.key, day)) {
    case PlanBookingResult::Booked:
    case PlanBookingResult::AlreadyBooked:
    case PlanBookingResult::ChoiceChanged:
    case PlanBookingResult::Refused: frmAZPlan_SearchData(true); break;
    case PlanBookingResult::NotAllowed:
    case PlanBookingResult::PastDay:
    case PlanBookingResult::Failed: break;
  }
}

void frmAZPlan::openEntry(const PlanCell& cell, const QDate& day) {
  int bumon = 0;
  try {
    bumon = PNX_GetDB_Tanto(m_ctx, QStringLiteral("BMNO"), cell.tnno).toInt();
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("PNX_GetDB_Tanto"), e);
    return;
  }
  // The owner and administrators edit; anyone else reads.
  const bool update = cell.tnno == m_ctx.login.tnno ? true : m_ctx.login.admin;
  PNX_ExecFormByName(m_ctx, this, QStringLiteral("frmSchedule"),
                     {{"OpenedFromPlan", true},
                      {"ParentForm", QVariant::fromValue<QObject*>(this)},
                      {"BumonNo", bumon},
                      {"TantoNo", cell.tnno},
                      {"DRYMD", day.toString(QStringLiteral("yyyyMMdd"))},
                      {"SEQNo", cell.drseq},
                      {"StartDate", day},
                      {"UpdateFLG", update}},
                     "Initialize");
}
