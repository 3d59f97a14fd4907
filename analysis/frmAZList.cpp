/*
 * Shows the 一覧 grid of time per staff member, customer, purpose, purpose content and deal for the
 * chosen department, staff member and range of days. The constructor lays out the selection bar,
 * grid and status bar, fills the lists and runs the first search inside one read transaction. It
 * then sets m_loaded, so later filter changes empty the grid. frmAZList_MakeGrid reads the query
 * of filter() row by row into eleven columns, five of them hidden keys that the double-click
 * detail reads back. The CSV save works from the grid, and the print reruns the same filter's
 * query through the menu's shared report or one owned by the screen.
 */
#include "analysis/frmAZList.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include "analysis/AZListPrint.h"
#include "analysis/frmAZListProgress.h"
#include "core/Exclusive.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/Clock.h"
#include "platform/run/DialogRunner.h"
#include "schedule/ReadTransaction.h"
#include "shell/ComboFill.h"
#include "shell/FormRegistry.h"
#include "shell/GridServices.h"
#include "shell/HourGlass.h"
#include "shell/ListOutput.h"
#include "shell/SelectionBar.h"
#include "shell/StandardIcon.h"
#include "shell/XlsReport.h"
#include "shell/frmAnalyzeMenu.h"

namespace {

// Prefix of the LOAD and UNLOAD lines this screen writes to the log.
const QString kLogName = QStringLiteral("一覧画面");

// Columns 1 to 6 are shown, and ColTnno to ColAkno hold the same line's numeric keys, hidden. The
// header table in frmAZList_InitializeGrid must follow this order.
enum Column { ColTnName = 1, ColCsName, ColCtName, ColDvName, ColAkName, ColTime, ColTnno, ColCsno, ColCtno, ColDvno, ColAkno };
// The last column, 11, is also the column count.
constexpr int kColumns = ColAkno;

// Packs a date as year * 10000 + month * 100 + day, the form the detail screen's period setters
// take.
int yyyymmdd(const QDate& d) { return d.year() * 10000 + d.month() * 100 + d.day(); }

}  // namespace

frmAZList::frmAZList(RunContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
  HourGlass wait;
  m_loaded = false;
  setObjectName(QStringLiteral("frmAZList"));
  setWindowTitle(QStringLiteral("一覧"));
  setAutoFillBackground(true);
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));

  auto* bar = new SelectionBar(this);
  // The selection bar fills these member pointers, which are used from here on.
  bar->addDepartment(lblSection, cmbBumon, txtBumon);
  bar->addStaff(lblCharge, cmbTanto, txtTanto);
  bar->addPeriod(lblYMD, QStringLiteral("年月日"), DateBox::Day, dtpFrom, lblArrow, "lblArrow", dtpTo);
  cmdSearch = bar->addSearch();
  cmdCSV = new QPushButton(PNX_StandardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("CSV"), this);
  cmdCSV->setObjectName(QStringLiteral("cmdCSV"));
  cmdCSV->setToolTip(QStringLiteral("一覧をCSVファイルに保存します"));
  cmdPrint = new QPushButton(PNX_StandardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("印刷"), this);
  cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
  cmdPrint->setToolTip(QStringLiteral("一覧を印刷します"));
  spdList = new SpreadGrid(this);
  spdList->setObjectName(QStringLiteral("spdList"));
  stsMain = new QStatusBar(this);
  stsMain->setObjectName(QStringLiteral("stsMain"));
  stsMain->setSizeGripEnabled(false);

  // The CSV and print buttons go into the bar's command area.
  bar->addCommand(cmdCSV);
  bar->addCommand(cmdPrint);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 0);
  layout->setSpacing(6);
  layout->addWidget(bar);
  layout->addWidget(spdList, 1);
  layout->addWidget(stsMain);

  // The activated signal comes only from the user's picks. A department pick refills the staff
  // list, and every pick empties the grid after load.
  connect(cmbBumon, &QComboBox::activated, this, &frmAZList::cmbBumon_Click);
  connect(cmbTanto, &QComboBox::activated, this, &frmAZList::filterChanged);
  connect(dtpFrom, &DateBox::dateChanged, this, &frmAZList::filterChanged);
  connect(dtpTo, &DateBox::dateChanged, this, &frmAZList::filterChanged);
  connect(cmdSearch, &QPushButton::clicked, this, &frmAZList::cmdSearch_Click);
  connect(cmdCSV, &QPushButton::clicked, this, &frmAZList::cmdCSV_Click);
  connect(cmdPrint, &QPushButton::clicked, this, &frmAZList::cmdPrint_Click);
  connect(spdList, &SpreadGrid::dblClick, this, &frmAZList::spdList_DblClick);

  // The reads of the load (lists and the first search) commit once.
  ReadTransaction reads(m_ctx.connection.get());
  // The default period runs from a month before today to today. setDate fires dateChanged, but
  // m_loaded is still false, so the grid is not emptied.
  const QDate today = m_ctx.clock.today();
  dtpFrom->setDate(today.addMonths(-1));
  dtpTo->setDate(today);
  PNX_ComboSet_Bumon(m_ctx, cmbBumon, false, -1);
  PNX_Combo_ChangeHeight(this);
  // Selecting the department fills the staff list through its own handler. Reference mode 0
  // shows the user's own department and staff member, which are all the list reads then.
  const bool own = m_ctx.referMode == 0;
  PNX_ComboBoxSelect(cmbBumon, own ? m_ctx.login.bmno : m_ctx.login.searchBmno);
  PNX_ComboBoxSelect(cmbTanto, own ? m_ctx.login.tnno : m_ctx.login.searchTnno);
  // Columns are set up before the first fill.
  frmAZList_InitializeGrid();
  frmAZList_MakeGrid();
  PNX_UserLblVisibleSet(m_ctx, this);
  // Set last: only from now on does a filter change empty the grid.
  m_loaded = true;
}

frmAZList::~frmAZList() = default;

void frmAZList::closeEvent(QCloseEvent* event) {
  // The flag makes the UNLOAD log run once; the event is accepted each time.
  if (!m_unloaded) {
    m_unloaded = true;
    PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
  }
  event->accept();
}

// Index 0 is the blank first entry, so it and no selection both give key 0.
int frmAZList::selectedKey(const QComboBox* cmb) { return cmb->currentIndex() > 0 ? cmb->currentData().toInt() : 0; }

AnalysisFilter frmAZList::filter() const {
  return AnalysisFilter::forUser(m_ctx, dtpFrom->date(), dtpTo->date(), selectedKey(cmbBumon), selectedKey(cmbTanto));
}

void frmAZList::RefreshData() {
  PNX_GridSetColors(m_ctx, *spdList);
  // Only the colours are applied again and the grid repainted; nothing is reread.
  spdList->viewport()->update();
}

void frmAZList::frmAZList_InitializeGrid() {
  spdList->setRedraw(false);
  spdList->setMaxCols(kColumns);
  spdList->setMaxRows(0);
  // Header and width pairs in Column order; column c takes entry c - 1.
  const std::pair<const char*, double> columns[] = {
      {"担当者名", 14.5}, {"顧客名", 33}, {"目的", 11.83}, {"目的内容", 17.75}, {"案件名", 28.62}, {"合計時間", 11.83},
      {"TNNO", 8}, {"CSNO", 8}, {"CTNO", 8}, {"DVNO", 8}, {"AKNO", 8}};
  for (int c = 1; c <= kColumns; ++c) {
    spdList->setHeaderText(c, 1, QString::fromUtf8(columns[c - 1].first));
    spdList->setColWidth(c, columns[c - 1].second);
    // The key columns are hidden but keep their values for the detail.
    spdList->setColHidden(c, c >= ColTnno);
  }
  spdList->setAlignment(ColTime, -1, Qt::AlignRight | Qt::AlignVCenter);
  spdList->setEditable(false);
  spdList->setRowSelect(true);
  PNX_GridSetColors(m_ctx, *spdList);
  spdList->setRedraw(true);
}

void frmAZList::showFirstRows() {
  // Redraw is turned on briefly and the grid painted at once when visible, so the first rows
  // appear while the query goes on; it is then turned off for the rest.
  spdList->setRedraw(true);
  if (spdList->isVisible()) spdList->repaint();
  emit firstRowsShown();
  spdList->setRedraw(false);
}

bool frmAZList::frmAZList_MakeGrid() {
  HourGlass wait;
  spdList->setRedraw(false);
  try {
    ReadTransaction reads(m_ctx.connection.get());
    // The SQL text and its parameters come from the filters shown now.
    const SqlText sql = mdlGetSQL_AZList(filter());
    QSqlQuery q = m_ctx.db().exec(sql.sql, sql.params);
    // Old rows are removed before reading.
    spdList->setMaxRows(0);
    int row = 0;
    while (q.next()) {
      const AnalysisLine l = AnalysisLine::read(q);
      row = spdList->addRow();
      spdList->setRowTexts(row, {l.tnName, l.csName, l.ctName, l.dvName, l.akName, PNX_AZTimeText(l.eTime),
                                 QString::number(l.tnno), QString::number(l.csno), QString::number(l.dvctno),
                                 QString::number(l.dvno), QString::number(l.akno)});
      // Only reaching exactly kFirstScreenRows shows the first rows: with 150 rows they appear at
      // row 60, and the rest are drawn at the end.
      if (row == kFirstScreenRows) showFirstRows();
    }
    // A fill of 1 to 59 rows never reached showFirstRows, so the signal is emitted here. With 0
    // rows it is not emitted at all, and with 60 or more it was emitted already.
    if (row > 0 && row < kFirstScreenRows) {
      spdList->setRedraw(true);
      emit firstRowsShown();
    }
  } catch (const std::exception& e) {
    spdList->setRedraw(true);
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAZList_MakeGrid"), e);
    // false tells cmdSearch_Click to skip the no-data message.
    return false;
  }
  spdList->setRedraw(true);
  return true;
}

void frmAZList::cmbBumon_Click() {
  PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
  PNX_ComboListPlus(this, cmbTanto);
  filterChanged();
}

void frmAZList::filterChanged() {
  // Before load this does nothing, so the load's own setting of dates and lists does not empty the
  // grid.
  if (m_loaded) spdList->setMaxRows(0);
}

void frmAZList::cmdSearch_Click() {
  if (dtpFrom->date() > dtpTo->date()) {
    // Equal dates are accepted; only a start after the end is refused, and focus goes to the start
    // date.
    PNX_MsgBox(m_ctx, QStringLiteral("開始日が終了日より前の日付です。"), 48, QStringLiteral("警告"));
    dtpFrom->setFocus();
    return;
  }
  if (!frmAZList_MakeGrid()) return;
  // This check is reached only after a fill without error.
  if (spdList->maxRows() == 0)
    PNX_MsgBox(m_ctx, QStringLiteral("検索条件に一致するデータは存在しません。"), 64, QStringLiteral("情報"));
}

void frmAZList::spdList_DblClick(int col, int row) {
  Q_UNUSED(col);
  // Header clicks and rows outside the grid are ignored.
  if (row < 1 || row > spdList->maxRows()) return;
  frmAZListProgress detail(m_ctx, this);
  {
    HourGlass wait;
    const auto text = [this, row](int c) { return spdList->text(c, row); };
    // A key cell that does not parse as an int leaves that key unset in the detail.
    const auto key = [&](int c, void (frmAZListProgress::*set)(int)) {
      bool ok = false;
      const int n = text(c).toInt(&ok);
      if (ok) (detail.*set)(n);
    };
    detail.setTNNAME(text(ColTnName));
    key(ColTnno, &frmAZListProgress::setTNNO);
    detail.setCSNAME(text(ColCsName));
    key(ColCsno, &frmAZListProgress::setCSNO);
    detail.setDVCTNAME(text(ColCtName));
    key(ColCtno, &frmAZListProgress::setDVCTNO);
    detail.setDVNAME(text(ColDvName));
    key(ColDvno, &frmAZListProgress::setDVNO);
    detail.setAKNAME(text(ColAkName));
    key(ColAkno, &frmAZListProgress::setAKNO);
    detail.setTIME(text(ColTime));
    // The period goes to the detail in the packed form from yyyymmdd.
    detail.setFROMYMD(yyyymmdd(dtpFrom->date()));
    detail.setTOYMD(yyyymmdd(dtpTo->date()));
    // Initialize runs inside the wait-cursor scope, so the cursor is back before the modal detail
    // opens.
    detail.Initialize();
  }
  m_ctx.dialogs.exec(detail);
}

void frmAZList::cmdCSV_Click() {
  if (!PNX_OutputCheck(m_ctx, *spdList, DispNo::None)) return;
  // The CSV kind is set only while the CSV dialog runs and is reset when it returns.
  m_ctx.csvOutKind = CSVOutKind::AZList;
  PNX_ExecFormByName(m_ctx, this, QStringLiteral("frmCSVOut"), {{"Spread", QVariant::fromValue<QObject*>(spdList)}},
                     nullptr);
  m_ctx.csvOutKind = CSVOutKind::None;
}

XlsReport& frmAZList::report() {
  // The analysis menu's shared report is used when there is one. Otherwise one report is created
  // on first use and kept for later prints.
  if (XlsReport* shared = frmAnalyzeMenu::analyzeReport(m_ctx)) return *shared;
  if (!m_ownReport) m_ownReport = std::make_unique<XlsReport>(m_ctx);
  return *m_ownReport;
}

void frmAZList::cmdPrint_Click() {
  if (!PNX_OutputCheck(m_ctx, *spdList, DispNo::None)) return;
  HourGlass wait;
  // The blank first department entry prints no department name.
  const QString bumon = cmbBumon->currentIndex() > 0 ? cmbBumon->currentText() : QString();
  // The row count is taken before printing and serves as the total in the progress text, as in 12
  // / 150.
  const int expected = spdList->maxRows();
  // The print runs the query again from the filters shown now, not from the grid's cells.
  PNX_AZListPrint(m_ctx, report(), bumon, dtpFrom->date(), dtpTo->date(), mdlGetSQL_AZList(filter()),
                  [this, expected](int lines) {
                    stsMain->showMessage(QStringLiteral("帳票を作成しています。（%1 / %2 行）").arg(lines).arg(expected));
                    // Repainted at once so the progress shows while the print keeps working.
                    if (stsMain->isVisible()) stsMain->repaint();
                  },
                  [this] { stsMain->clearMessage(); });
  // Cleared again after the print returns, whatever the callbacks did.
  stsMain->clearMessage();
}
