/*
 * Shows the totals of one totalling pattern's items for a period, department and staff member as a
 * one-row grid and a pie chart. The constructor copies the common default pattern for the user,
 * fills the lists and totals inside one read transaction, then builds the first chart.
 * frmAZCircle_InitializeGrid puts the totals into m_data and the grid, and
 * frmAZCircle_InitialGraph builds the pie and a workbook file from m_data, replacing the previous
 * file. Filter changes zero the grid and hide the chart but keep m_data. The chart's visibility
 * marks a shown result, and print, rotation and the saved-conditions refresh all test it. m_loaded
 * keeps handlers quiet during construction, and m_dvEdit keeps the result while the pattern
 * editor's refill runs.
 */
#include "analysis/frmAZCircle.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "analysis/PatternStore.h"
#include "analysis/PieChart.h"
#include "analysis/StatisticsPrint.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/WorkFolder.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/Clock.h"
#include "platform/run/DialogRunner.h"
#include "platform/run/MessagePresenter.h"
#include "platform/text/TypedNumber.h"
#include "platform/xl/Xlsx.h"
#include "schedule/ReadTransaction.h"
#include "shell/ComboFill.h"
#include "shell/DateInput.h"
#include "shell/FormRegistry.h"
#include "shell/GridServices.h"
#include "shell/HourGlass.h"
#include "shell/SelectionBar.h"
#include "shell/StandardIcon.h"

namespace {

// Prefix of the LOAD and UNLOAD lines this screen writes to the log.
const QString kLogName = QStringLiteral("統計画面");
// The grid has at most this many item columns; items whose position lies past it are not shown.
constexpr int kItemColumns = 10;

// The key of the chosen entry; 0 for the blank first entry or none.
int chosenKey(const QComboBox* cmb) { return cmb->currentIndex() > 0 ? cmb->currentData().toInt() : 0; }

// These three helpers create a child of parent and set its object name from name; buttons also get
// a minimum height of 28.
QLabel* label(QWidget* parent, const char* name, const QString& caption) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setMinimumHeight(28);
  return b;
}

QComboBox* combo(QWidget* parent, const char* name, int width) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->setMinimumWidth(width);
  return c;
}

// A dialog of this area opened by name, with its properties set before and read after.
std::unique_ptr<QDialog> dialogByName(RunContext& ctx, QWidget* caller, const QString& name) {
  // A form that is not a QDialog yields a null pointer, which callers take as nothing to open.
  // Reparenting to the caller's top-level window with Qt::Dialog added keeps it a separate dialog
  // window, and the unique_ptr deletes it when the caller's scope ends.
  std::unique_ptr<QDialog> d(qobject_cast<QDialog*>(PNX_CreateForm(ctx, name)));
  if (d) d->setParent(caller->window(), d->windowFlags() | Qt::Dialog);
  return d;
}

}  // namespace

frmAZCircle::frmAZCircle(RunContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
  // The wait cursor lasts for the whole construction, including the first totalling and chart.
  HourGlass wait;
  setObjectName(QStringLiteral("frmAZCircle"));
  setWindowTitle(QStringLiteral("統計"));
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));

  auto* bar = new SelectionBar(this);
  // The selection bar lays out the department, staff and period controls and fills these member
  // pointers, which are used from here on.
  bar->addDepartment(lblSection, cmbBumon, txtBumon);
  bar->addStaff(lblCharge, cmbTanto, txtTanto);
  bar->addPeriod(lblYMD, QStringLiteral("年月日"), DateBox::Day, dtpFrom, lblArrow, "lblArrow", dtpTo);
  lblDVPT = label(this, "lblDVPT", QStringLiteral("集計PT"));
  cmbDVPT = combo(this, "cmbDVPT", 200);
  bar->addGroup({lblDVPT, cmbDVPT});
  cmdSearch = bar->addSearch();
  cmdSearchCd = button(this, "cmdSearchCd", QStringLiteral("検索条件選択"));
  cmdDVEdit = button(this, "cmdDVEdit", QStringLiteral("集計変更"));
  for (QPushButton* b : {cmdSearchCd, cmdDVEdit}) b->setMinimumWidth(96);
  bar->addGroup({cmdSearchCd, cmdDVEdit});
  spdList = new SpreadGrid(this);
  spdList->setObjectName(QStringLiteral("spdList"));
  // The view takes ownership of the chart; m_chart is kept to rebuild and turn the pie.
  m_chart = new QChart;
  oleExcel = new QChartView(m_chart, this);
  oleExcel->setObjectName(QStringLiteral("oleExcel"));
  oleExcel->setRenderHint(QPainter::Antialiasing);
  oleExcel->setMinimumHeight(320);
  // The chart comes and goes with the result; its place stays, so nothing else moves.
  QSizePolicy chartPolicy = oleExcel->sizePolicy();
  chartPolicy.setRetainSizeWhenHidden(true);
  oleExcel->setSizePolicy(chartPolicy);
  chkNotZero = new QCheckBox(QStringLiteral("0は表示しない"), this);
  chkNotZero->setObjectName(QStringLiteral("chkNotZero"));
  lblRotate = label(this, "lblRotate", QStringLiteral("回転角"));
  // The angle box starts at 60 and is read again by angleOfBox at each build, rotation and print.
  txtRotate = new QLineEdit(QStringLiteral("60"), this);
  txtRotate->setObjectName(QStringLiteral("txtRotate"));
  txtRotate->setMaximumWidth(60);
  txtRotate->setAlignment(Qt::AlignRight);
  PNX_InstallSelectAllOnFocus(txtRotate);
  cmdRotate = button(this, "cmdRotate", QStringLiteral("回転"));
  cmdPrint = button(this, "cmdPrint", QStringLiteral("印刷"));
  cmdPrint->setIcon(PNX_StandardIcon(QStyle::SP_FileDialogDetailedView));
  for (QPushButton* b : {cmdRotate, cmdPrint}) b->setMinimumWidth(80);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(chkNotZero);
  bottom->addSpacing(16);
  bottom->addWidget(lblRotate);
  bottom->addWidget(txtRotate);
  bottom->addWidget(cmdRotate);
  bottom->addStretch(1);
  bottom->addWidget(cmdPrint);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 6, 8, 8);
  outer->addWidget(bar);
  outer->addWidget(spdList);
  outer->addWidget(oleExcel, 1);
  outer->addLayout(bottom);

  // The activated signal comes only from the user's picks. A department pick refills the staff
  // list, and the other filters only clear the result.
  connect(cmbBumon, qOverload<int>(&QComboBox::activated), this, &frmAZCircle::cmbBumon_Click);
  connect(cmbTanto, qOverload<int>(&QComboBox::activated), this, &frmAZCircle::filterChanged);
  connect(dtpFrom, &DateBox::dateChanged, this, &frmAZCircle::filterChanged);
  connect(dtpTo, &DateBox::dateChanged, this, &frmAZCircle::filterChanged);
  connect(cmbDVPT, qOverload<int>(&QComboBox::activated), this, &frmAZCircle::cmbDVPT_Click);
  connect(cmdSearch, &QPushButton::clicked, this, &frmAZCircle::cmdSearch_Click);
  connect(cmdSearchCd, &QPushButton::clicked, this, &frmAZCircle::cmdSearchCd_Click);
  connect(cmdDVEdit, &QPushButton::clicked, this, &frmAZCircle::cmdDVEdit_Click);
  connect(cmdPrint, &QPushButton::clicked, this, &frmAZCircle::cmdPrint_Click);
  connect(cmdRotate, &QPushButton::clicked, this, &frmAZCircle::cmdRotate_Click);

  // Colours are applied only when a saved layout for this screen was loaded.
  if (PNX_GridLoadLayout(m_ctx, *spdList, QStringLiteral("frmAZCircle"))) PNX_GridSetColors(m_ctx, *spdList);
  // The grid starts empty; it never holds more than one row of values, hence the fixed height.
  spdList->setMaxCols(0);
  spdList->setMaxRows(0);
  spdList->setFixedHeight(64);
  // A user without a pattern receives the common default before the list is filled.
  try {
    PatternStore(m_ctx).copyCommonDefault(m_ctx.login.tnno);
  } catch (const std::exception& e) {
    // A failure is reported and loading goes on with whatever patterns the user has.
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAZCircle_sbDVPTinit"), e);
  }
  {
    // One read transaction covers the list fills and the first totalling; the chart is built after
    // it ends.
    ReadTransaction reads(m_ctx.connection.get());
    const QDate today = m_ctx.clock.today();
    // Setting the dates fires dateChanged, but m_loaded is still false, so filterChanged leaves
    // the grid alone.
    dtpFrom->setDate(today.addMonths(-1));
    dtpTo->setDate(today);
    PNX_ComboSet_Bumon(m_ctx, cmbBumon, false);
    PNX_ComboSet_DVPT(m_ctx, cmbDVPT, m_ctx.login.tnno);
    PNX_Combo_ChangeHeight(this);
    // Reference mode 0 selects the user's own department and staff member; any other mode selects
    // the remembered search ones.
    const bool own = m_ctx.referMode == 0;
    PNX_ComboBoxSelect(cmbBumon, own ? m_ctx.login.bmno : m_ctx.login.searchBmno);
    PNX_ComboBoxSelect(cmbTanto, own ? m_ctx.login.tnno : m_ctx.login.searchTnno);
    // The pattern actually selected is remembered: the first one when the remembered is not the user's.
    PNX_ComboBoxSelect(cmbDVPT, m_ctx.searchPseq);
    frmAZCircle_InitializeGrid();
  }
  // The first chart is built from the totals just computed, so the screen opens with a result.
  frmAZCircle_InitialGraph();
  PNX_UserLblVisibleSet(m_ctx, this);
  // Set last: only from now on does a filter change clear the shown result.
  m_loaded = true;
}

frmAZCircle::~frmAZCircle() = default;

QComboBox* frmAZCircle::selectionBumonCombo() const { return cmbBumon; }
QComboBox* frmAZCircle::selectionTantoCombo() const { return cmbTanto; }

// The chart view's visibility stands for a shown result; print, rotation and the saved-conditions
// refresh all test it.
bool frmAZCircle::chartShown() const { return !oleExcel->isHidden(); }

void frmAZCircle::closeEvent(QCloseEvent* event) {
  // The flag makes the cleanup and the UNLOAD log run once, even if closing is requested again;
  // the event is accepted each time.
  if (!m_unloaded) {
    m_unloaded = true;
    // Faults while closing are passed by; the run's folder goes at the run's end anyway.
    try {
      if (!m_circleFile.trimmed().isEmpty() && PNX_FileExists(m_circleFile)) PNX_DelFile(m_ctx, m_circleFile);
      PNX_SetAnalyzeOutFile(m_ctx, QString());
    } catch (...) {
    }
    PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
  }
  event->accept();
}

void frmAZCircle::RefreshData() {
  // Only the colours are applied again; m_data is not reread, so the pie shows the last totals.
  PNX_GridSetColors(m_ctx, *spdList);
  frmAZCircle_InitialGraph();
}

void frmAZCircle::cmbBumon_Click() {
  // The staff list follows the chosen department; the result is cleared only after load.
  PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
  PNX_ComboListPlus(this, cmbTanto);
  if (m_loaded) frmAZCircle_ClearData();
}

void frmAZCircle::filterChanged() {
  if (m_loaded) frmAZCircle_ClearData();
}

void frmAZCircle::cmbDVPT_Click(int index) {
  // Index -1 means no entry, and nothing is stored.
  if (index < 0) return;
  // The pattern goes into the context at once, so the next search and the saved-conditions dialog
  // use it.
  m_ctx.searchPseq = cmbDVPT->itemData(index).toInt();
  // While the pattern editor is open the refill after it keeps the shown result.
  if (m_dvEdit) return;
  // Totals of another pattern no longer fit the grid's columns, so the grid is emptied entirely
  // and the chart hidden, instead of being zeroed as frmAZCircle_ClearData does.
  spdList->setMaxCols(0);
  spdList->setMaxRows(0);
  oleExcel->hide();
}

void frmAZCircle::frmAZCircle_ClearData() {
  // Headers stay and each value becomes the text for 0 minutes. With an emptied grid of 0 columns
  // nothing is written, and only the chart is hidden.
  for (int c = 1; c <= spdList->maxCols(); ++c) spdList->setText(c, 1, PNX_StatisticsTimeText(0));
  oleExcel->hide();
}

void frmAZCircle::frmAZCircle_InitializeGrid() {
  HourGlass wait;
  // Redraw is off during the fill, and every exit path turns it back on.
  spdList->setRedraw(false);
  // Cleared first, so a failing query leaves no earlier result in m_data for the next chart.
  m_data.clear();
  try {
    ReadTransaction reads(m_ctx.db());
    // Empty department or staff selections give key 0 through chosenKey.
    const StatisticsFilter filter = StatisticsFilter::forUser(m_ctx, dtpFrom->date(), dtpTo->date(),
                                                              chosenKey(cmbBumon), chosenKey(cmbTanto), m_ctx.searchPseq);
    m_data = StatisticsQuery(m_ctx.db()).compute(filter);
    // With no items the grid is emptied and m_data stays empty, so the next chart build has no
    // slices.
    if (m_data.isEmpty()) {
      spdList->setMaxCols(0);
      spdList->setMaxRows(0);
      spdList->setRedraw(true);
      return;
    }
    spdList->setMaxCols(kItemColumns);
    spdList->setMaxRows(1);
    const int n = int(m_data.size());
    // Every column is reset, and those past the item count are hidden; with 3 items, columns 4 to
    // 10 are hidden.
    for (int c = 1; c <= kItemColumns; ++c) {
      spdList->setColHidden(c, c > n);
      spdList->setHeaderText(c, 1, QString());
      spdList->setText(c, 1, QString());
    }
    for (const StatisticsItem& it : m_data) {
      // Items go to their own position, not to their order in m_data. The first item past column
      // 10 ends the loop, so none after it are shown.
      if (it.position > kItemColumns) break;
      spdList->setHeaderText(it.position, 1, it.name);
      // The width divides 14505 twips by all n items and takes 20 off: with 4 items, 14505 / 4 is
      // 3626 in integer division, and 3626 - 20 gives 3606.
      spdList->setColWidthTwips(it.position, 14505 / n - 20);
      spdList->setText(it.position, 1, PNX_StatisticsTimeText(it.minutes));
      spdList->setAlignment(it.position, 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The header row and the value row get the same height.
    spdList->setRowHeightTwips(0, 325);
    spdList->setRowHeightTwips(1, 325);
  } catch (const std::exception& e) {
    // Redraw is restored before the message so the grid can repaint.
    spdList->setRedraw(true);
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAZCircle_InitializeGrid"), e);
    return;
  }
  spdList->setRedraw(true);
}

std::optional<int> frmAZCircle::angleOfBox() const {
  // Read by the rule of every typed number, as a decimal; a half goes to the even neighbour.
  const TypedNumber n = PNX_ReadNumber(txtRotate->text(), NumberRule::whole(-2000000000, 2000000000, kNumberMaxPlaces));
  // An empty box and a text that breaks the rule both give no angle; callers then use 0 or refuse.
  if (n.empty || !n.ok()) return std::nullopt;
  // n.value is the number scaled by kNumberScale. Integer division truncates toward zero, so for a
  // negative number rest is zero or negative.
  qint64 whole = n.value / kNumberScale;
  const qint64 rest = n.value % kNumberScale;
  const qint64 half = kNumberScale / 2;
  // Half to even: 2.5 gives whole 2 with rest equal to half, and 2 is even, so it stays 2. 3.5
  // gives 3, which is odd, so it becomes 4. 2.6 gives 3 because rest exceeds half.
  if (rest > half || (rest == half && whole % 2 != 0)) ++whole;
  // The same for negatives: -3.5 gives whole -3 and rest -half, and -3 is odd, so it becomes -4;
  // -2.5 stays -2.
  if (rest < -half || (rest == -half && whole % 2 != 0)) --whole;
  return int(whole);
}

void frmAZCircle::frmAZCircle_InitialGraph() {
  HourGlass wait;
  // With the box ticked, zero items are left out of the slices. The drawing is made before the try
  // so it exists even when the build fails.
  const PieDrawing drawing = PNX_PieDrawing(m_data, chkNotZero->isChecked());
  bool hasData = false;
  try {
    // The previous workbook is deleted before a new one is named, so a rebuild does not leave it
    // behind.
    if (!m_circleFile.trimmed().isEmpty() && PNX_FileExists(m_circleFile)) PNX_DelFile(m_ctx, m_circleFile);
    // The angle of the box; a number outside 0 to 360 turns the pie as far round.
    const int rotation = PNX_PieRotation(angleOfBox().value_or(0));
    // m_drawing is stored before the workbook is written, so the print's picture matches the shown
    // pie even when writing fails.
    m_drawing = drawing;
    PNX_BuildPie(*m_chart, drawing, m_ctx.colors, rotation);
    // Set right after the pie is built. If an error comes earlier, it stays false and the catch
    // hides the chart.
    hasData = drawing.hasData;
    const QString folder = PNX_RunFolder(m_ctx);
    if (folder.isEmpty()) throw XlError(QStringLiteral("the run's working folder cannot be made"));
    // The name comes from the current time, so each build writes a new file; m_circleFile is
    // replaced before the write.
    m_circleFile = QDir(folder).filePath(PNX_CircleFileName(m_ctx.clock.now()));
    // Without an item above 0 nothing shows the picture: the print refuses and the chart is hidden.
    // The print draws its own picture; the workbook's, made at every search, is drawn at one
    // pixel to the point to keep the search quick.
    const QByteArray png = hasData ? PNX_RenderPiePng(drawing, m_ctx.colors, rotation,
                                                      {kCircleChartWidth, kCircleChartHeight}, 0, 1)
                                   : QByteArray();
    writeXlsx(PNX_CircleBook(drawing, png), m_circleFile);
  } catch (const std::exception& e) {
    // On failure the chart is shown or hidden according to what was built before the error, and
    // then the error is reported.
    oleExcel->setVisible(hasData);
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAZCircle_InitialGraph"), e);
    return;
  }
  oleExcel->setVisible(hasData);
}

void frmAZCircle::frmAZCircle_Rotate(int angle) {
  const QList<QAbstractSeries*> series = m_chart->series();
  // There is nothing to turn when the chart has no series or its first series is not a pie.
  if (series.isEmpty()) return;
  auto* pie = qobject_cast<QPieSeries*>(series.first());
  if (!pie) return;
  const int start = PNX_PieRotation(angle);
  pie->setPieStartAngle(start);
  // The end angle follows the start by a full turn, so the pie stays a whole circle.
  pie->setPieEndAngle(start + 360);
}

void frmAZCircle::cmdSearch_Click() {
  // Equal dates are accepted; only a start after the end is refused, and focus goes to the start
  // date.
  if (dtpFrom->date() > dtpTo->date()) {
    PNX_MsgBox(m_ctx, QStringLiteral("集計開始日を集計終了日より前の日付を指定してください。"), MsgStyle::Warning,
               QStringLiteral("警告"));
    dtpFrom->setFocus();
    return;
  }
  // The grid is filled first because the chart is built from the m_data it leaves.
  frmAZCircle_InitializeGrid();
  frmAZCircle_InitialGraph();
}

void frmAZCircle::cmdSearchCd_Click() {
  std::unique_ptr<QDialog> d = dialogByName(m_ctx, this, QStringLiteral("frmAZCSearchEdit"));
  if (!d) return;
  // The dialog gets the shown conditions as dynamic properties; a staff key is sent only while the
  // staff list has a current entry.
  d->setProperty("plngBumon", chosenKey(cmbBumon));
  if (cmbTanto->currentIndex() >= 0) d->setProperty("plngTanto", chosenKey(cmbTanto));
  d->setProperty("pdatYMDFrom", dtpFrom->date());
  d->setProperty("pdatYMDTo", dtpTo->date());
  d->setProperty("plngselectDVPseq", m_ctx.searchPseq);
  m_ctx.dialogs.exec(*d);
  // Nothing changes unless the dialog set pblnRet to true.
  if (!d->property("pblnRet").toBool()) return;
  // Each setting acts as the user's change of its control would, only where it changes
  // something: conditions equal to the shown ones keep the chart, and it is then recomputed.
  const auto select = [](QComboBox* cmb, int value) {
    const int i = cmb->findData(value);
    // A selection is made when the value's entry differs from the current one or is missing from
    // the list.
    if (i != cmb->currentIndex() || i < 0) PNX_ComboBoxSelect(cmb, value);
  };
  select(cmbBumon, d->property("plngBumon").toInt());
  const int tanto = d->property("plngTanto").toInt();
  // A negative staff key leaves the staff selection as it is.
  if (tanto >= 0) select(cmbTanto, tanto);
  dtpFrom->setDate(d->property("pdatYMDFrom").toDate());
  dtpTo->setDate(d->property("pdatYMDTo").toDate());
  select(cmbDVPT, d->property("plngselectDVPseq").toInt());
  // The totals are recomputed only if the chart is still shown after the settings above. If a
  // setting cleared the result, it stays cleared until the next search.
  if (chartShown()) {
    frmAZCircle_InitializeGrid();
    frmAZCircle_InitialGraph();
  }
}

void frmAZCircle::cmdDVEdit_Click() {
  std::unique_ptr<QDialog> d = dialogByName(m_ctx, this, QStringLiteral("frmCircleEdit"));
  if (!d) return;
  // The flag holds through the dialog and the refill, so cmbDVPT_Click, if reached, only records
  // the pattern and keeps grid and chart.
  m_dvEdit = true;
  d->setProperty("DefultEdit", false);
  d->setProperty("selectDVPseq", m_ctx.searchPseq);
  m_ctx.dialogs.exec(*d);
  // The pattern list is rebuilt for the login user to take in the editor's changes.
  PNX_ComboSet_DVPT(m_ctx, cmbDVPT, m_ctx.login.tnno);
  // The editor may have set the remembered pattern back to 0 after deleting it.
  PNX_ComboBoxSelect(cmbDVPT, m_ctx.searchPseq);
  m_dvEdit = false;
}

void frmAZCircle::cmdPrint_Click() {
  // The chart's visibility is the test that there is a result to print.
  if (!chartShown()) {
    PNX_MsgBox(m_ctx, QStringLiteral("出力するデータを表示してください。"), MsgStyle::Warning, QStringLiteral("警告"));
    return;
  }
  CirclePrintRequest r;
  r.bumonText = cmbBumon->currentText();
  r.tantoText = cmbTanto->currentText();
  // The staff key is taken from any current entry, the first one included.
  r.tnno = cmbTanto->currentIndex() >= 0 ? cmbTanto->currentData().toInt() : 0;
  r.from = dtpFrom->date();
  r.to = dtpTo->date();
  // The box is read again at print time; if it holds no number, the print uses 0.
  r.angle = angleOfBox().value_or(0);
  // The print gets the workbook and drawing of the last build together with its totals.
  r.circleFile = m_circleFile;
  r.data = m_data;
  r.drawing = m_drawing;
  PNX_AZCirclePrint(m_ctx, this, r);
}

void frmAZCircle::cmdRotate_Click() {
  // Without a shown chart or a built workbook the button does nothing and shows no message.
  if (!chartShown() || m_circleFile.trimmed().isEmpty()) return;
  const std::optional<int> angle = angleOfBox();
  QString refusal;
  if (!angle)
    refusal = QStringLiteral("回転角を指定してください。");
  else if (*angle < 0 || *angle > 360)
    refusal = QStringLiteral("回転角は、0～360の間で指定してください。");
  if (!refusal.isEmpty()) {
    PNX_MsgBox(m_ctx, refusal, MsgStyle::Warning, QStringLiteral("警告"));
    // Focus and selection go back to the box so the user can type the angle again.
    txtRotate->setFocus();
    txtRotate->selectAll();
    return;
  }
  // Only the shown pie turns; m_circleFile keeps the rotation it was built with.
  frmAZCircle_Rotate(*angle);
}
