/*
 * Builds the monthly targets dialog and moves its figures between the grid and ProgressStore.
 * Initialize selects the year, department and staff member set before it and calls loadYears,
 * which empties the grid and appends the months of each requested year through frmTarget_GetData,
 * recording each row's month, its values as shown and the stored rows' prints. 更新 checks the
 * selection, parses every cell and saves through the store against those prints and shown values.
 * A refused save reloads the months or rereads the staff list. Once initialized, any change of
 * selection empties the grid, so a save needs a fresh search.
 */
#include "progress/frmTarget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Codes.h"
#include "shell/ComboFill.h"
#include "shell/GridServices.h"
#include "shell/HourGlass.h"
#include "core/Log.h"
#include "core/RowFingerprint.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/Clock.h"

namespace {

// Prefixes the LOAD and UNLOAD log lines.
const QString kScreenName = QStringLiteral("目標設定画面");

// An amount as the progress screen and the deal editor show one: grouped by thousands, with
// the decimals it holds; empty for Null.
QString shownAmount(const std::optional<qint64>& v) { return v ? PNX_GridAmountText(*v) : QString(); }

// Index 0 counts as no choice and gives 0. Otherwise it gives the item's data: an item at index 3
// holding 1205 yields 1205.
int selectedKey(const QComboBox* cmb) {
  if (!cmb || cmb->currentIndex() < 1) return 0;
  return cmb->currentData().toInt();
}

}  // namespace

QList<int> frmTarget::yearsOf(int thisFiscalYear) {
  QList<int> years;
  // The lower bound reaches back at least to 2006. For fiscal year 2030, min(2006, 2010) is 2006
  // and the list runs 2006 to 2034; for 2024 it runs 2004 to 2028, 25 years.
  for (int y = qMin(2006, thisFiscalYear - 20); y <= thisFiscalYear + 4; ++y) years << y;
  return years;
}

frmTarget::frmTarget(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx), m_store(ctx.db()) {
  setObjectName(QStringLiteral("frmTarget"));
  setWindowTitle(QStringLiteral("目標設定"));
  lblSection = new QLabel(QStringLiteral("部門名"), this);
  lblSection->setObjectName(QStringLiteral("lblSection"));
  cmbBumon = new QComboBox(this);
  cmbBumon->setObjectName(QStringLiteral("cmbBumon"));
  cmbBumon->setMinimumWidth(160);
  txtBumon = new QLineEdit(this);
  txtBumon->setObjectName(QStringLiteral("txtBumon"));
  txtBumon->hide();
  lblCharge = new QLabel(QStringLiteral("担当者名"), this);
  lblCharge->setObjectName(QStringLiteral("lblCharge"));
  cmbTanto = new QComboBox(this);
  cmbTanto->setObjectName(QStringLiteral("cmbTanto"));
  cmbTanto->setMinimumWidth(140);
  txtTanto = new QLineEdit(this);
  txtTanto->setObjectName(QStringLiteral("txtTanto"));
  txtTanto->hide();
  lblYear = new QLabel(QStringLiteral("年度"), this);
  lblYear->setObjectName(QStringLiteral("lblYear"));
  cmbYear = new QComboBox(this);
  cmbYear->setObjectName(QStringLiteral("cmbYear"));
  chkYearAll = new QCheckBox(QStringLiteral("全年度"), this);
  chkYearAll->setObjectName(QStringLiteral("chkYearAll"));
  cmdSearch = new QPushButton(QStringLiteral("検索"), this);
  cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
  spdList = new SpreadGrid(this);
  spdList->setObjectName(QStringLiteral("spdList"));
  cmdUpdate = new QPushButton(QStringLiteral("更新"), this);
  cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
  cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  // Without this, the dialog's default button would fire when Enter is pressed in a grid cell or
  // combo.
  cmdUpdate->setAutoDefault(false);
  cmdCancel->setAutoDefault(false);
  cmdSearch->setAutoDefault(false);

  auto* bar = new QHBoxLayout;
  bar->addWidget(lblSection);
  bar->addWidget(cmbBumon);
  bar->addSpacing(8);
  bar->addWidget(lblCharge);
  bar->addWidget(cmbTanto);
  bar->addSpacing(8);
  bar->addWidget(lblYear);
  bar->addWidget(cmbYear);
  bar->addWidget(chkYearAll);
  bar->addSpacing(8);
  bar->addWidget(cmdSearch);
  bar->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdUpdate);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(spdList, 1);
  layout->addLayout(buttons);
  resize(760, 460);

  // A department change refills the staff list for that department before the grid is emptied.
  connect(cmbBumon, &QComboBox::activated, this, [this] {
    PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
    PNX_ComboListPlus(this, cmbTanto);
    selectionChanged();
  });
  connect(cmbTanto, &QComboBox::activated, this, &frmTarget::selectionChanged);
  connect(cmbYear, &QComboBox::activated, this, &frmTarget::selectionChanged);
  connect(chkYearAll, &QCheckBox::clicked, this, &frmTarget::selectionChanged);
  connect(cmdSearch, &QPushButton::clicked, this, &frmTarget::cmdSearch_Click);
  connect(cmdUpdate, &QPushButton::clicked, this, &frmTarget::cmdUpdate_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  PNX_WriteLog(m_ctx, kScreenName + QStringLiteral(" LOAD"));
  // The year box follows the clock, so no stored year falls out of reach.
  const QDate today = m_ctx.clock.now().date();
  // An account month outside 1..12 falls back to 4.
  const int accountMonth = m_ctx.login.accountMonth >= 1 && m_ctx.login.accountMonth <= 12 ? m_ctx.login.accountMonth : 4;
  // With account month 4, a day in month 2 still belongs to the fiscal year that began in the
  // previous calendar year.
  const int thisYear = today.month() < accountMonth ? today.year() - 1 : today.year();
  for (int y : yearsOf(thisYear)) cmbYear->addItem(QString::number(y), y);
  PNX_ComboSet_Bumon(m_ctx, cmbBumon, false);
  PNX_Combo_ChangeHeight(this);
  PNX_GridLoadLayout(m_ctx, *spdList, QStringLiteral("frmTarget"));
  // Columns 1 to 4 hold sales target, sales actual, gross target and gross actual, in the order
  // frmTarget_GetData writes them.
  for (int col = 1; col <= 4; ++col) PNX_GridNumberColumn(*spdList, col, kProgressAmountRule);
  PNX_GridWarnRefusals(m_ctx, *spdList);
  PNX_GridGroupedAmounts(*spdList, {1, 2, 3, 4});
}

frmTarget::~frmTarget() = default;

void frmTarget::Initialize() {
  HourGlass hourGlass;
  // A department or staff number of 0 selects the login user's own. loadYears runs after the
  // selection, so the grid matches what the boxes show.
  PNX_ComboBoxSelect(cmbYear, m_year);
  PNX_ComboBoxSelect(cmbBumon, m_bmno > 0 ? m_bmno : m_ctx.login.bmno);
  PNX_ComboBoxSelect(cmbTanto, m_tnno > 0 ? m_tnno : m_ctx.login.tnno);
  loadYears();
  PNX_UserLblVisibleSet(m_ctx, this);
  // Set only here, so selectionChanged empties the grid for the user's later changes and not
  // during setup.
  m_initialized = true;
}

QList<int> frmTarget::yearsToLoad() const {
  if (chkYearAll->isChecked()) {
    QList<int> all;
    for (int i = 0; i < cmbYear->count(); ++i) all << cmbYear->itemData(i).toInt();
    return all;
  }
  // Only the shown year; with 全年度, every year in the box.
  return {cmbYear->currentText().toInt()};
}

void frmTarget::clearGrid() {
  // The grid and the three lists are emptied together, because grid row r maps to entry r-1 of
  // m_months and m_shown.
  spdList->setMaxRows(0);
  m_months.clear();
  m_shown.clear();
  m_prints.clear();
}

bool frmTarget::loadYears() {
  clearGrid();
  // Repainting is held off while many years' rows may be appended.
  spdList->setRedraw(false);
  bool loaded = true;
  for (int y : yearsToLoad())
    if (!(loaded = frmTarget_GetData(y))) break;
  spdList->setRedraw(true);
  return loaded;
}

bool frmTarget::frmTarget_GetData(int year) {
  try {
    const int accountMonth = m_ctx.login.accountMonth;
    const QList<ProgressStore::TargetMonth> months =
        m_store.loadTargets(selectedKey(cmbTanto), year, accountMonth, &m_prints);
    PNX_GridSetColors(m_ctx, *spdList);
    for (const ProgressStore::TargetMonth& m : months) {
      const int row = spdList->addRow();
      m_months << m.ym;
      m_shown << m;
      // The row header splits the 'yyyymm' key into its year and month digits.
      spdList->setText(0, row, QStringLiteral("%1年%2月").arg(m.ym.left(4), m.ym.mid(4, 2)));
      spdList->setRowTexts(row, {shownAmount(m.salesTarget), shownAmount(m.salesActual), shownAmount(m.grossTarget),
                                 shownAmount(m.grossActual)});
    }
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmTarget_GetData"), e);
    return false;
  }
}

void frmTarget::rereadStaff() {
  const QString shown = cmbTanto->currentText();
  PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
  PNX_ComboListPlus(this, cmbTanto);
  // If the previously shown name is gone, index 0 is selected, which selectedKey reads as no
  // choice, so the next search asks for a staff member.
  if (PNX_ComboBoxSelectText(cmbTanto, shown) < 0) PNX_ComboSelect(cmbTanto, 0);
  // The months shown were another number's: the user searches again.
  clearGrid();
}

void frmTarget::selectionChanged() {
  if (m_initialized) clearGrid();
}

void frmTarget::cmdSearch_Click() {
  // Index 0 is the list's no-choice entry.
  if (cmbTanto->currentIndex() < 1) {
    PNX_MsgBox(m_ctx, QStringLiteral("担当者を選択してください。"), 48, QStringLiteral("警告"));
    cmbTanto->setFocus();
    return;
  }
  HourGlass hourGlass;
  loadYears();
}

bool frmTarget::frmTarget_InputCheck() {
  if (cmbTanto->currentIndex() < 1) {
    PNX_MsgBox(m_ctx, QStringLiteral("担当者を選択してください。"), 48, QStringLiteral("警告"));
    cmbTanto->setFocus();
    return false;
  }
  // An empty grid means no search since the last clear, so there is nothing to save.
  if (spdList->maxRows() < 1) {
    PNX_MsgBox(m_ctx, QStringLiteral("対象となる目標額を検索してください。"), 48, QStringLiteral("警告"));
    cmdSearch->setFocus();
    return false;
  }
  return true;
}

bool frmTarget::frmTarget_UpdateData() {
  // Every cell is read before anything is written: a cell that is not a number stops the save.
  QList<ProgressStore::TargetMonth> months;
  // Grid rows are 1-based. An empty cell leaves its field unset, so that month's amount is saved
  // as Null.
  for (int r = 1; r <= spdList->maxRows(); ++r) {
    ProgressStore::TargetMonth m;
    m.ym = m_months.value(r - 1);
    std::optional<qint64>* fields[] = {&m.salesTarget, &m.salesActual, &m.grossTarget, &m.grossActual};
    for (int c = 1; c <= 4; ++c) {
      const QString text = spdList->text(c, r).trimmed();
      if (text.isEmpty()) continue;
      qint64 value = 0;
      // The first cell that does not parse gets the focus, and the save stops before any write.
      if (!PNX_ParseCurrency(text, value)) {
        PNX_MsgBox(m_ctx, QStringLiteral("目標額には数値を入力してください。"), 48, QStringLiteral("警告"));
        spdList->setActiveCell(c, r);
        spdList->setFocus();
        return false;
      }
      *fields[c - 1] = value;
    }
    months << m;
  }
  HourGlass hourGlass;
  try {
    const auto staff = PNX_ComboChoice(cmbTanto, kStaffChoice);
    // The returned prints replace the ones read. m_shown then takes the months just saved, so the
    // next save compares against them.
    m_prints = m_store.saveTargets(selectedKey(cmbTanto), months, m_prints, staff ? staff->name : QString(), &m_shown);
    m_shown = months;
  } catch (const RecordChangedRefusal& r) {
    // Nothing was written: the grid shows the months as stored now, or, with the staff member
    // gone, the staff list is read again.
    PNX_MsgBox(m_ctx, r.message(), 48, QStringLiteral("警告"));
    // A deleted staff member forces a reread of the staff list; any other change reloads the
    // months as now stored.
    if (r.deleted())
      rereadStaff();
    else
      loadYears();
    return false;
  } catch (const ChoiceChangedRefusal& r) {
    PNX_MsgBox(m_ctx, r.message(), 48, QStringLiteral("警告"));
    rereadStaff();
    return false;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmTarget_UpdateData_Main"), e);
    return false;
  }
  return true;
}

void frmTarget::cmdUpdate_Click() {
  if (!frmTarget_InputCheck()) return;
  if (!frmTarget_UpdateData()) return;
  // Set only after a successful save; the progress screen reads Result once the dialog closes.
  m_result = true;
  const QString which = chkYearAll->isChecked() ? QStringLiteral("全年度") : cmbYear->currentText() + QStringLiteral("年度");
  PNX_MsgBox(m_ctx, which + QStringLiteral("の目標設定を更新しました。"), 64, QStringLiteral("確認"));
}

void frmTarget::unload() {
  // done and closeEvent can both run for one close; this flag keeps the UNLOAD line to one write.
  if (m_unloaded) return;
  m_unloaded = true;
  try {
    PNX_WriteLog(m_ctx, kScreenName + QStringLiteral(" UNLOAD"));
  } catch (...) {
  }
}

void frmTarget::done(int r) {
  unload();
  QDialog::done(r);
}

void frmTarget::closeEvent(QCloseEvent* event) {
  unload();
  QDialog::closeEvent(event);
}
