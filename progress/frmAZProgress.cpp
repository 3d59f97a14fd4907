/*
 * Shows the sales progress of a department or staff member for a month: totals frames with month
 * target, period target and previous-period actual for sales and gross profit, a grid with one row
 * per checkpoint day, and a monthly and a cumulative chart. Each refresh (frmAZProgress_DispData)
 * takes one ProgressCalc snapshot, fills the totals, rebuilds the grid rows from the checkpoints
 * and copies the snapshot rows in, then draws both charts from the same snapshot. After loading, a
 * department, staff or date change clears and hides the result until the next search, while month
 * steps and the sales/gross option refresh at once. For a single staff member, the two actual
 * cells of a row are written through ProgressStore after the edit ends. Double-clicking a deal
 * column opens frmAKProgress, the total button rolls up the year, and the target button opens
 * frmTarget.
 */
#include "progress/frmAZProgress.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/Codes.h"
#include "core/RowFingerprint.h"
#include "core/SumOverflow.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"
#include "shell/GridServices.h"
#include "shell/HourGlass.h"
#include "shell/SelectionBar.h"
#include "shell/XlsReport.h"
#include "shell/frmAnalyzeMenu.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/WorkFolder.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/DialogRunner.h"
#include "platform/run/Clock.h"
#include "progress/ProgressChartView.h"
#include "progress/ProgressPrint.h"
#include "progress/ProgressStore.h"
#include "progress/frmAKProgress.h"
#include "progress/frmTarget.h"
#include "schedule/ReadTransaction.h"

namespace {

const QString kScreenName = QStringLiteral("進捗画面");
// Index of the last grid column: the cell locks run up to it, and columns 0 through 17 make the 18
// entries of the double-click table.
constexpr int kCols = 17;

// A figure is a right-aligned sunken panel. Auto-fill is needed for the white Window colour of the
// palette to be painted behind the text.
QLabel* figureLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setFrameShape(QFrame::Panel);
  l->setFrameShadow(QFrame::Sunken);
  l->setMinimumWidth(110);
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, Qt::white);
  l->setPalette(p);
  return l;
}

QLabel* titleLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(QLatin1String(name));
  l->setAlignment(Qt::AlignCenter);
  return l;
}

// A totals frame: three titles over three figures.
QGroupBox* totalsFrame(QWidget* parent, const char* name, const QString& caption, QList<QLabel*> titles,
                       QList<QLabel*> figures) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  auto* g = new QGridLayout(box);
  g->setContentsMargins(8, 4, 8, 6);
  g->setHorizontalSpacing(6);
  g->setVerticalSpacing(2);
  // Both lists must hold at least three labels. They are created with the screen as parent and
  // move into the frame here: titles in the first grid row, figures in the second.
  for (int i = 0; i < 3; ++i) {
    titles[i]->setParent(box);
    figures[i]->setParent(box);
    g->addWidget(titles[i], 0, i);
    g->addWidget(figures[i], 1, i);
  }
  return box;
}

// No combo or a current index below 1 gives 0, the value every caller treats as no selection. Any
// other entry gives its item data as an int, such as a department or staff number.
int selectedKey(const QComboBox* cmb) {
  if (!cmb || cmb->currentIndex() < 1) return 0;
  return cmb->currentData().toInt();
}

}  // namespace

frmAZProgress::frmAZProgress(RunContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
  setObjectName(QStringLiteral("frmAZProgress"));
  setWindowTitle(QStringLiteral("進捗"));
  setAutoFillBackground(true);

  // The bar builds the selection controls. cmbBumon, cmbTanto and the other members it is given
  // are used by the connects below, and the stepped month box and the search button come back as
  // results.
  auto* bar = new SelectionBar(this);
  bar->addDepartment(lblSection, cmbBumon, txtBumon);
  bar->addStaff(lblCharge, cmbTanto, txtTanto);
  dtpYMD = bar->addSteppedMonth(lblYMD, cmdBack, cmdNext);
  cmdSearch = bar->addSearch();
  fmeCheck = new QGroupBox(this);
  fmeCheck->setObjectName(QStringLiteral("fmeCheck"));
  auto* checkRow = new QHBoxLayout(fmeCheck);
  checkRow->setContentsMargins(8, 2, 8, 2);
  for (int i = 0; i < 2; ++i) {
    auto* opt = new QRadioButton(i == 0 ? QStringLiteral("売上") : QStringLiteral("粗利"), fmeCheck);
    opt->setObjectName(QStringLiteral("optValue%1").arg(i));
    checkRow->addWidget(opt);
    optValue << opt;
  }
  // The sales option starts checked. selection(), the charts and the print all read it through
  // optValue[0].
  optValue[0]->setChecked(true);
  cmdTotal = new QPushButton(QStringLiteral("集計"), this);
  cmdTotal->setObjectName(QStringLiteral("cmdTotal"));
  cmdPrint = new QPushButton(QStringLiteral("印刷"), this);
  cmdPrint->setObjectName(QStringLiteral("cmdPrint"));

  // The totals, the grid and the charts sit in this one widget. Hiding it hides the whole result,
  // and cmdPrint refuses while it is hidden.
  fraResult = new QWidget(this);
  fraResult->setObjectName(QStringLiteral("fraResult"));
  lblUMTarget = figureLabel(this, "lblUMTarget");
  lblUKTarget = figureLabel(this, "lblUKTarget");
  lblUZResult = figureLabel(this, "lblUZResult");
  lblAMTarget = figureLabel(this, "lblAMTarget");
  lblAKTarget = figureLabel(this, "lblAKTarget");
  lblAZResult = figureLabel(this, "lblAZResult");
  lblUMTarget_Title = titleLabel(this, "lblUMTarget_Title", QStringLiteral("今月目標"));
  lblUKTarget_Title = titleLabel(this, "lblUKTarget_Title", QStringLiteral("今期目標"));
  lblUZResult_Title = titleLabel(this, "lblUZResult_Title", QStringLiteral("前期実績"));
  lblAMTarget_Title = titleLabel(this, "lblAMTarget_Title", QStringLiteral("今月目標"));
  lblAKTarget_Title = titleLabel(this, "lblAKTarget_Title", QStringLiteral("今期目標"));
  lblAZResult_Title = titleLabel(this, "lblAZResult_Title", QStringLiteral("前期実績"));
  fmeUriage = totalsFrame(fraResult, "fmeUriage", QStringLiteral("売上(千円)"),
                          {lblUMTarget_Title, lblUKTarget_Title, lblUZResult_Title}, {lblUMTarget, lblUKTarget, lblUZResult});
  fmeArari = totalsFrame(fraResult, "fmeArari", QStringLiteral("粗利(千円)"),
                         {lblAMTarget_Title, lblAKTarget_Title, lblAZResult_Title}, {lblAMTarget, lblAKTarget, lblAZResult});
  cmdTarget = new QPushButton(QStringLiteral("目標設定"), fraResult);
  cmdTarget->setObjectName(QStringLiteral("cmdTarget"));
  spdList = new SpreadGrid(fraResult);
  spdList->setObjectName(QStringLiteral("spdList"));
  fmeGraph = new QGroupBox(fraResult);
  fmeGraph->setObjectName(QStringLiteral("fmeGraph"));
  fmeGraph->setFlat(true);
  fmeMonth = new QGroupBox(QStringLiteral("売上(月別)(千円)"), fmeGraph);
  fmeMonth->setObjectName(QStringLiteral("fmeMonth"));
  fmeSum = new QGroupBox(QStringLiteral("売上(累計)(千円)"), fmeGraph);
  fmeSum->setObjectName(QStringLiteral("fmeSum"));
  cspMonth = new ProgressChartView(fmeMonth);
  cspMonth->setObjectName(QStringLiteral("cspMonth"));
  cspSum = new ProgressChartView(fmeSum);
  cspSum->setObjectName(QStringLiteral("cspSum"));
  // Each chart fills its own titled frame. optValue_Click retitles the frames later.
  for (auto [frame, chart] : {std::pair<QGroupBox*, ProgressChartView*>{fmeMonth, cspMonth}, {fmeSum, cspSum}}) {
    auto* l = new QVBoxLayout(frame);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(chart);
  }
  auto* graphs = new QHBoxLayout(fmeGraph);
  graphs->setContentsMargins(0, 0, 0, 0);
  graphs->addWidget(fmeMonth, 1);
  graphs->addWidget(fmeSum, 1);
  stsMain = new QStatusBar(this);
  stsMain->setObjectName(QStringLiteral("stsMain"));
  stsMain->setSizeGripEnabled(false);

  bar->addGroup({fmeCheck});
  bar->addCommand(cmdTotal);
  bar->addCommand(cmdPrint);

  auto* totalsRow = new QHBoxLayout;
  totalsRow->addWidget(fmeUriage);
  totalsRow->addWidget(fmeArari);
  totalsRow->addWidget(cmdTarget, 0, Qt::AlignBottom);
  totalsRow->addStretch(1);
  auto* result = new QVBoxLayout(fraResult);
  result->setContentsMargins(0, 0, 0, 0);
  result->setSpacing(6);
  result->addLayout(totalsRow);
  result->addWidget(spdList);
  result->addWidget(fmeGraph, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 0);
  layout->setSpacing(6);
  layout->addWidget(bar);
  layout->addWidget(fraResult, 1);
  layout->addStretch(0);
  layout->addWidget(stsMain);

  spdList->setToolTipProvider([this](int col, int row) { return toolTipOf(col, row); });
  // Choosing a department refills the staff list. A staff or date change only clears the result
  // (selectionChanged), and the search button refreshes it.
  connect(cmbBumon, &QComboBox::activated, this, &frmAZProgress::cmbBumon_Click);
  connect(cmbTanto, &QComboBox::activated, this, &frmAZProgress::selectionChanged);
  connect(dtpYMD, &DateBox::dateChanged, this, &frmAZProgress::selectionChanged);
  connect(cmdSearch, &QPushButton::clicked, this, &frmAZProgress::frmAZProgress_DispData);
  connect(cmdPrint, &QPushButton::clicked, this, &frmAZProgress::cmdPrint_Click);
  connect(cmdTotal, &QPushButton::clicked, this, &frmAZProgress::cmdTotal_Click);
  connect(cmdTarget, &QPushButton::clicked, this, &frmAZProgress::cmdTarget_Click);
  // An actual typed into the grid is written once its edit ends; see spdList_EditMode.
  connect(spdList, &SpreadGrid::editModeChanged, this, &frmAZProgress::spdList_EditMode);
  // Text that is no number is not written; the cell keeps the stored actual.
  PNX_GridWarnRefusals(m_ctx, *spdList);
  connect(spdList, &SpreadGrid::dblClick, this, &frmAZProgress::spdList_DblClick);
  // Each step button passes itself and the other one, so a step in progress can block a click on
  // the opposite button.
  connect(cmdBack, &QPushButton::clicked, this, [this] { moveMonth(cmdBack, cmdNext, -1); });
  connect(cmdNext, &QPushButton::clicked, this, [this] { moveMonth(cmdNext, cmdBack, 1); });
  for (int i = 0; i < optValue.size(); ++i)
    connect(optValue[i], &QRadioButton::clicked, this, [this, i] { optValue_Click(i); });

  // Loading: the remembered selection is filled in without any clearing, then one refresh.
  HourGlass hourGlass;
  PNX_WriteLog(m_ctx, kScreenName + QStringLiteral(" LOAD"));
  // The lists and the first refresh commit once.
  ReadTransaction reads(m_ctx.db());
  // m_loaded is still false here, so the date change and the selections below reach
  // selectionChanged and cmbBumon_Click without clearing anything.
  dtpYMD->setDate(m_ctx.clock.now().date());
  PNX_ComboSet_Bumon(m_ctx, cmbBumon, false);
  PNX_Combo_ChangeHeight(this);
  // The department and staff member remembered in the login are preselected before the first
  // refresh.
  PNX_ComboBoxSelect(cmbBumon, m_ctx.login.searchBmno);
  PNX_ComboBoxSelect(cmbTanto, m_ctx.login.searchTnno);
  // The first refresh runs inside the read transaction opened above, together with filling the
  // lists.
  frmAZProgress_DispData();
  PNX_UserLblVisibleSet(m_ctx, this);
  // From here on, a changed selection clears and hides the result until it is searched again.
  m_loaded = true;
}

frmAZProgress::~frmAZProgress() = default;

void frmAZProgress::RefreshData() { frmAZProgress_DispData(); }

// Every read and write of the screen takes its department, staff number, month and sales/gross
// choice from here, after PNX_ProgressLimited has seen them with the run context.
ProgressSelection frmAZProgress::selection() const {
  ProgressSelection s;
  s.bmno = selectedKey(cmbBumon);
  s.tnno = selectedKey(cmbTanto);
  s.month = dtpYMD->date();
  s.sales = optValue[0]->isChecked();
  return PNX_ProgressLimited(m_ctx, s);
}

// Only leaving an edit that changed a cell on a data row goes on; row 0 is the header.
void frmAZProgress::spdList_EditMode(int, int row, bool entering, bool changeMade) {
  if (entering || !changeMade || row < 1) return;
  // The refresh rebuilds the model the cell editor belongs to: it runs once the edit is over.
  QMetaObject::invokeMethod(
      this,
      [this, row] {
        // The refresh runs only when a value was actually written. An unchanged row or a refused
        // write returns false and leaves the grid as it is, apart from the refusal path, which
        // refreshes itself.
        if (frmAZProgress_EditUpdate(row)) frmAZProgress_DispData();
      },
      Qt::QueuedConnection);
}

// Columns 3 to 5 and 11 to 13 map to the fixed, expected and lost deal groups; every other column
// maps to -1 and opens nothing. For example, column 12 on row 2 lists the expected deals of the
// second checkpoint day.
void frmAZProgress::spdList_DblClick(int col, int row) {
  QString status;
  const int groups[] = {-1, -1, -1, kDealFixed, kDealExpected, kDealLost, -1, -1, -1,
                        -1, -1, kDealFixed, kDealExpected, kDealLost, -1, -1, -1, -1};
  const int group = col >= 0 && col <= 17 ? groups[col] : -1;
  if (row >= 1 && row <= m_checkpoints.size() && group >= 0) {
    // The dialog is parented to the screen but owned here, so it is destroyed when this handler
    // returns.
    std::unique_ptr<frmAKProgress> dialog;
    bool found = false;
    {
      // The hourglass covers the listing only, not the dialog the user works in.
      HourGlass hourGlass;
      dialog = std::make_unique<frmAKProgress>(m_ctx, this);
      dialog->setQuery(selection(), ProgressDealGroup(group), m_checkpoints[row - 1]);
      found = dialog->Initialize();
    }
    if (found) {
      m_ctx.dialogs.exec(*dialog);
    } else {
      // Rejecting the dialog that was never shown still runs its done, so its unload is logged
      // like any other close.
      dialog->reject();
      status = QStringLiteral("詳細データなし");
    }
  }
  if (status.isEmpty())
    stsMain->clearMessage();
  else
    stsMain->showMessage(status);
}

// The row's day comes from its column 0 text read against the displayed month. Without a single
// staff member (tnno 0) or a readable day, nothing is written.
bool frmAZProgress::frmAZProgress_EditUpdate(int row) {
  const int tnno = selection().tnno;
  const QDate day = PNX_ProgressDayFromText(spdList->text(0, row), dtpYMD->date());
  if (tnno < 1 || !day.isValid()) return false;
  // Both values are written, the one not typed as the last refresh read it: the row must show
  // that refresh's day of the same staff member.
  if (m_snapshot.selection.tnno != tnno || row < 1 || row > m_snapshot.rows.size() || m_snapshot.rows[row - 1].day != day)
    return false;
  const ProgressRow& shown = m_snapshot.rows[row - 1];
  std::optional<ProgressStore::DayActuals> read;
  // A row the refresh found gives its stored actuals as read. Without one, read stays empty, and
  // enterActual refuses if a row has appeared since.
  if (shown.actualStored) read = ProgressStore::DayActuals{shown.actualU, shown.actualA};
  // The two cells as the refresh showed them: one still so keeps the value read, not its
  // rendering, and a row whose two cells are as shown writes nothing.
  const auto asShown = [](qint64 readValue) { return PNX_CCurSafe(PNX_ProgressAmountText(readValue)); };
  const ProgressStore::DayActuals cells{asShown(shown.actualU), asShown(shown.actualA)};
  // Columns 1 and 9 are the sales and gross actuals, the only cells InitialSpd leaves unlocked for
  // a staff member.
  const qint64 sales = PNX_CCurSafe(spdList->text(1, row));
  const qint64 profit = PNX_CCurSafe(spdList->text(9, row));
  try {
    // false means both cells are still as shown: nothing is written, logged or refreshed.
    if (!ProgressStore(m_ctx.db()).enterActual(tnno, day, sales, profit, read, cells)) return false;
    PNX_WriteLog(m_ctx, QStringLiteral("【更新】担当者No : %1 実績日 : %2").arg(tnno).arg(day.toString(QStringLiteral("yyyyMMdd"))));
  } catch (const RecordChangedRefusal& r) {
    // Nothing was written: the screen shows the day as stored now, for the user to type again.
    PNX_MsgBox(m_ctx, r.message(), 48, QStringLiteral("警告"));
    // The refusal wrote nothing. The refresh replaces the typed text with the day as stored now.
    frmAZProgress_DispData();
    return false;
  } catch (const SumOverflow& o) {
    // An overflowing month sum is reported and the typed text stays in the cell, since no refresh
    // follows.
    PNX_MsgBox(m_ctx, o.message(), 48, QStringLiteral("警告"));
    return false;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAZProgress_EditUpdate"), e);
    return false;
  }
  return true;
}

// The roll-up is per staff member, so a department view is refused before the question is asked.
void frmAZProgress::cmdTotal_Click() {
  if (cmbTanto->currentIndex() < 1) {
    PNX_MsgBox(m_ctx, QStringLiteral("担当者を選択してください。"), 48, QStringLiteral("警告"));
    cmbTanto->setFocus();
    return;
  }
  const QString year = dtpYMD->date().toString(QStringLiteral("yyyy"));
  // The calendar year of the displayed date is the one rolled up. Only the answer code 6 goes on.
  if (PNX_MsgBox(m_ctx, year + QStringLiteral("年の集計を行います。\r\nよろしいですか？"), 292, QStringLiteral("質問")) != 6)
    return;
  // The screen is not refreshed here; the next search shows the re-summed months.
  if (frmAZProgress_SummaryData())
    PNX_MsgBox(m_ctx, year + QStringLiteral("年の集計が完了しました。"), 64, QStringLiteral("確認"));
}

bool frmAZProgress::frmAZProgress_SummaryData() {
  HourGlass hourGlass;
  try {
    // The run context goes in as the user, so rollUp can refuse another staff member's actuals in
    // reference mode 0.
    ProgressStore(m_ctx.db()).rollUp(m_ctx, selection().tnno, dtpYMD->date().year());
  } catch (const SumOverflow& o) {
    PNX_MsgBox(m_ctx, o.message(), 48, QStringLiteral("警告"));
    return false;
  } catch (const StoreRefusal& r) {
    PNX_MsgBox(m_ctx, r.message(), 48, QStringLiteral("警告"));
    return false;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAZProgress_SummaryData"), e);
    return false;
  }
  return true;
}

void frmAZProgress::cmdTarget_Click() {
  if (cmbTanto->currentIndex() < 1) {
    PNX_MsgBox(m_ctx, QStringLiteral("担当者を選択してください。"), 48, QStringLiteral("警告"));
    cmbTanto->setFocus();
    return;
  }
  // The result is reset first, so a dialog that saves nothing leaves the screen unrefreshed.
  m_result = false;
  const QDate month = dtpYMD->date();
  frmTarget dialog(m_ctx, this);
  // A month before the account month belongs to the previous fiscal year. With accountMonth 4,
  // February 2026 gives 2025 and April 2026 gives 2026.
  dialog.setYear(month.month() < m_ctx.login.accountMonth ? month.year() - 1 : month.year());
  dialog.setSelection(selectedKey(cmbBumon), selectedKey(cmbTanto));
  dialog.Initialize();
  m_ctx.dialogs.exec(dialog);
  m_result = dialog.Result();
  if (m_result) frmAZProgress_DispData();
}

// Each step depends on the one before. A failed snapshot stops the refresh before the grid is
// touched, and a grid that could not be filled from the snapshot leaves the charts undrawn and the
// result hidden.
void frmAZProgress::frmAZProgress_DispData() {
  HourGlass hourGlass;
  stsMain->clearMessage();
  if (!frmAZProgress_GetTotal()) return;
  spdList->setRedraw(false);
  frmAZProgress_InitialSpd();
  const bool filled = frmAZProgress_GetMonthData();
  spdList->setRedraw(true);
  fitGridHeight();
  if (!filled) return;
  frmAZProgress_CreateGraph_Month();
  frmAZProgress_CreateGraph_Sum();
  setResultVisible(true);
}

// Both charts use the same four line colours from the colour table, in this order.
QList<QColor> frmAZProgress::lineColors() const {
  return {m_ctx.colors.color(ColorTable::LINEGRAPH01), m_ctx.colors.color(ColorTable::LINEGRAPH02),
          m_ctx.colors.color(ColorTable::LINEGRAPH03), m_ctx.colors.color(ColorTable::LINEGRAPH04)};
}

// Draws the chart data computed in the same snapshot as the grid rows, so chart and grid always
// agree.
void frmAZProgress::frmAZProgress_CreateGraph_Month() {
  cspMonth->draw(m_snapshot.monthChart, m_ctx.colors.color(ColorTable::LINEGRAPHBACK), lineColors());
}

void frmAZProgress::frmAZProgress_CreateGraph_Sum() {
  cspSum->draw(m_snapshot.sumChart, m_ctx.colors.color(ColorTable::LINEGRAPHBACK), lineColors());
}

// The empty charts take their months from the last grid build, as the grid's rows do.
void frmAZProgress::frmAZProgress_RefreshGraph_Month() {
  // Before any grid build, the displayed date stands in for the first checkpoint.
  const QDate first = m_checkpoints.isEmpty() ? dtpYMD->date() : m_checkpoints.first();
  cspMonth->draw(PNX_ProgressEmptyMonthChart(first, optValue[0]->isChecked()), m_ctx.colors.color(ColorTable::LINEGRAPHBACK));
}

void frmAZProgress::frmAZProgress_RefreshGraph_Sum() {
  const QDate first = m_checkpoints.isEmpty() ? dtpYMD->date() : m_checkpoints.first();
  cspSum->draw(PNX_ProgressEmptySumChart(first, optValue[0]->isChecked()), m_ctx.colors.color(ColorTable::LINEGRAPHBACK));
}

// When the analysis menu provides a shared report, it is used. Otherwise the screen creates its
// own report on first use and keeps it for later prints.
XlsReport& frmAZProgress::report() {
  if (XlsReport* shared = frmAnalyzeMenu::analyzeReport(m_ctx)) return *shared;
  if (!m_ownReport) m_ownReport = std::make_unique<XlsReport>(m_ctx);
  return *m_ownReport;
}

// The print takes the department and staff keys and captions straight from the combos, not from
// the snapshot.
void frmAZProgress::cmdPrint_Click() {
  // The report repeats what the screen shows: nothing while the result area is hidden.
  if (!resultVisible()) {
    PNX_MsgBox(m_ctx, QStringLiteral("出力するデータを表示してください。"), 48, QStringLiteral("警告"));
    return;
  }
  const int bmno = selectedKey(cmbBumon);
  const int tnno = selectedKey(cmbTanto);
  HourGlass wait;
  PNX_AZProgressPrint(m_ctx, report(), cmbBumon->currentText(), cmbTanto->currentText(), tnno, bmno, dtpYMD->date(),
                      optValue[0]->isChecked());
}

// The height adds the header, the horizontal scroll bar, the frame on both sides and each row. For
// example, 5 rows of 20 plus 24, 16 and 2×1 gives 142.
void frmAZProgress::fitGridHeight() {
  // The grid is as high as its rows, so the charts take the rest of the screen.
  int h = spdList->horizontalHeader()->sizeHint().height() + spdList->horizontalScrollBar()->sizeHint().height() +
          2 * spdList->frameWidth();
  for (int r = 0; r < spdList->model()->rowCount(); ++r) h += spdList->rowHeight(r);
  spdList->setFixedHeight(h);
}

// The read transaction ends with the try block, so only the snapshot's reads share its single
// commit.
bool frmAZProgress::frmAZProgress_GetTotal() {
  try {
    // One snapshot per refresh: the totals now, the rows for the month data after the build.
    // Its reads commit once: a commit of each would wait for the disk every time.
    ReadTransaction reads(m_ctx.db());
    // The totals, the rows, the checkpoints and both charts all come from this one call.
    m_snapshot = ProgressCalc(m_ctx.db(), m_ctx.login.accountMonth).snapshot(selection());
  } catch (const SumOverflow& o) {
    // A figure that cannot be computed is never shown as 0: the result is hidden.
    setResultVisible(false);
    PNX_MsgBox(m_ctx, o.message(), 48, QStringLiteral("警告"));
    return false;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAZProgress_GetTotal"), e);
    return false;
  }
  const ProgressTotals& t = m_snapshot.totals;
  // The snapshot supplies the totals as ready text; the labels show them unchanged.
  lblUMTarget->setText(t.UMTarget);
  lblAMTarget->setText(t.AMTarget);
  lblUZResult->setText(t.UZResult);
  lblAZResult->setText(t.AZResult);
  lblUKTarget->setText(t.UKTarget);
  lblAKTarget->setText(t.AKTarget);
  return true;
}

// The checkpoint days of the displayed month, as PNX_AZProgress_SetFriday gives them. They set the
// grid's rows and must match the snapshot's checkpoints.
void frmAZProgress::frmAZProgress_InitialGrid() { m_checkpoints = PNX_AZProgress_SetFriday(dtpYMD->date()); }

// The layout and the number rules load once. If loading fails, the rows are not built and
// m_layoutLoaded stays false, so GetMonthData refuses to fill.
void frmAZProgress::frmAZProgress_InitialSpd() {
  if (!m_layoutLoaded) {
    if (!PNX_GridLoadLayout(m_ctx, *spdList, QStringLiteral("frmAZProgress"))) return;
    // Typed actuals in columns 1 and 9 are held to kProgressAmountRule, the range the stored sums
    // are sized for.
    for (int col : {1, 9}) PNX_GridNumberColumn(*spdList, col, kProgressAmountRule);
    m_layoutLoaded = true;
  }
  PNX_GridSetColors(m_ctx, *spdList);
  frmAZProgress_InitialGrid();
  spdList->setMaxRows(int(m_checkpoints.size()));
  spdList->setColWidth(0, 10.1);
  spdList->setHeaderText(0, 2, QStringLiteral("日付"));
  for (int r = 1; r <= m_checkpoints.size(); ++r) spdList->setText(0, r, PNX_ProgressDayText(m_checkpoints[r - 1]));
  // Everything is unlocked and then locked again. With a staff member, columns 2 to 8 and 10 to
  // kCols are locked, leaving the two actual columns; a department view locks every column from 1
  // on.
  spdList->setLocked(-1, -1, false);
  if (selectedKey(cmbTanto) > 0) {
    spdList->setLocked(2, 1, 8, spdList->maxRows(), true);
    spdList->setLocked(10, 1, kCols, spdList->maxRows(), true);
  } else {
    spdList->setLocked(1, 1, kCols, spdList->maxRows(), true);
  }
}

// The snapshot's checkpoints must be the ones the grid was just built with. Otherwise each row's
// figures would land on another day.
bool frmAZProgress::frmAZProgress_GetMonthData() {
  if (!m_layoutLoaded || m_snapshot.checkpoints != m_checkpoints) return false;
  for (int r = 1; r <= m_snapshot.rows.size(); ++r) spdList->setRowTexts(r, m_snapshot.rows[r - 1].cells());
  return true;
}

// Clears the figure labels, puts 0 in every data cell and draws both charts empty for the grid's
// current months.
void frmAZProgress::frmAZProgress_ClearData() {
  stsMain->clearMessage();
  for (QLabel* l : {lblUMTarget, lblAMTarget, lblUZResult, lblAZResult, lblUKTarget, lblAKTarget}) l->clear();
  for (int r = 1; r <= spdList->maxRows(); ++r)
    for (int c = 1; c <= spdList->maxCols(); ++c) spdList->setText(c, r, QStringLiteral("0"));
  frmAZProgress_RefreshGraph_Month();
  frmAZProgress_RefreshGraph_Sum();
}

void frmAZProgress::setResultVisible(bool visible) { fraResult->setVisible(visible); }

// isHidden answers from the widget's own flag, so the check holds even while the screen itself is
// not shown.
bool frmAZProgress::resultVisible() const { return !fraResult->isHidden(); }

// The staff list always follows the department. The clearing is skipped while the constructor is
// still selecting.
void frmAZProgress::cmbBumon_Click() {
  PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
  PNX_ComboListPlus(this, cmbTanto);
  if (m_loaded) {
    frmAZProgress_ClearData();
    setResultVisible(false);
  }
}

// Clearing waits for loading to finish. During a month step, moveMonth refreshes instead.
void frmAZProgress::selectionChanged() {
  // A month step refreshes at once: emptying everything first would only be drawn over.
  if (!m_loaded || m_stepping) return;
  frmAZProgress_ClearData();
  setResultVisible(false);
}

// While one step runs, its own button is disabled, so a click on the opposite button finds it
// disabled and returns. PNX_StepMonths returning an invalid date leaves the month unchanged.
void frmAZProgress::moveMonth(QPushButton* own, QPushButton* other, int months) {
  // A move in progress keeps its own button off; the other refuses until it is done.
  if (!other->isEnabled()) return;
  const QDate month = PNX_StepMonths(dtpYMD->date(), months);
  if (!month.isValid()) return;
  {
    HourGlass hourGlass;
    // Focus moves to the other button before its own is disabled, so focus never sits on a
    // disabled button.
    other->setFocus();
    own->setEnabled(false);
    // m_stepping keeps the date change from clearing the result, since the refresh below redraws
    // it anyway.
    m_stepping = true;
    dtpYMD->setDate(month);
    m_stepping = false;
    if (m_loaded) frmAZProgress_DispData();
  }
  own->setEnabled(true);
  own->setFocus();
}

void frmAZProgress::optValue_Click(int index) {
  // The frame titles follow the option's caption; for example, gross profit gives "粗利(月別)(千円)".
  const QString caption = optValue[index]->text();
  fmeMonth->setTitle(caption + QStringLiteral("(月別)(千円)"));
  fmeSum->setTitle(caption + QStringLiteral("(累計)(千円)"));
  if (m_loaded) frmAZProgress_DispData();
}

// Rows below 1 and columns 0, 1 and 9 give no tooltip.
QString frmAZProgress::toolTipOf(int col, int row) const {
  if (row < 1) return {};
  switch (col) {
    case 2: return QStringLiteral("売上実績の今期累計です。");
    case 3: return QStringLiteral("G(売上)の売上額です。");
    case 4: return QStringLiteral("A(受注)、B(確定)、C(見込)、D(推定)、の売上額です。");
    case 5: return QStringLiteral("NG(失注)の売上額です。");
    case 6: return QStringLiteral("今月売上実績/今月売上目標です。");
    case 7: return QStringLiteral("今期売上実績/今期売上目標です。");
    case 8: return QStringLiteral("今期売上実績/前期売上実績です。");
    case 10: return QStringLiteral("粗利実績の今期累計です。");
    case 11: return QStringLiteral("G(売上)の粗利です。");
    case 12: return QStringLiteral("A(受注)、B(確定)、C(見込)、D(推定)、の粗利です。");
    case 13: return QStringLiteral("NG(失注)の粗利です。");
    case 14: return QStringLiteral("売上実績/粗利です。");
    case 15: return QStringLiteral("今月粗利実績/今月粗利目標です。");
    case 16: return QStringLiteral("今期粗利実績/今期粗利目標です。");
    case 17: return QStringLiteral("今期粗利実績/前期粗利実績です。");
    default: return {};
  }
}

// Unloading happens once even if close arrives twice. It clears the checkpoints, resets the
// analysis output file when one is set, and logs the unload. Any failure is swallowed, so the
// close is always accepted.
void frmAZProgress::closeEvent(QCloseEvent* event) {
  if (!m_unloaded) {
    m_unloaded = true;
    // Closing never fails: a workbook that cannot be deleted stays, the log may be missing.
    try {
      m_checkpoints.clear();
      if (!m_ctx.analyzeOutFile.trimmed().isEmpty()) PNX_SetAnalyzeOutFile(m_ctx, QString());
      PNX_WriteLog(m_ctx, kScreenName + QStringLiteral(" UNLOAD"));
    } catch (...) {
    }
  }
  event->accept();
}
