/*
 * Lets the user pick one customer. The constructor builds and wires the filter boxes, the grid and
 * the buttons, then fills the department, staff and rank lists and loads the grid layout. DspData
 * runs the search, on its first call first presetting the name and lists from the opener's values;
 * m_resultShown records whether the grid holds a result, so a filter change empties it only once.
 * A choice reads the customer from the active row, may be refused by the accept function, and
 * otherwise is kept in m_chosen and closes the dialog as accepted.
 */
#include "customers_deals/frmCSView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "shell/Codes.h"
#include "shell/ComboFill.h"
#include "shell/DateInput.h"
#include "shell/GridServices.h"
#include "shell/HourGlass.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "customers_deals/ListGridFill.h"
#include "customers_deals/PickSearch.h"
#include "customers_deals/ScreenParts.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/MessagePresenter.h"
#include "schedule/ReadTransaction.h"

using namespace screen_parts;

namespace {

// Tags this dialog's LOAD and UNLOAD entries in the log.
const QString kLogName = QStringLiteral("顧客リスト画面");

// Grid columns counted from 1, in the order built in DspData; the customer number is the last
// column and is read back on selection.
enum Col { ColName = 1, ColTanto, ColRank, ColVisit, ColCsno };

}  // namespace

frmCSView::frmCSView(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
  HourGlass wait;
  setObjectName(QStringLiteral("frmCSView"));
  setWindowTitle(QStringLiteral("顧客リスト"));
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));

  lblName = caption(this, QStringLiteral("顧客名"), "lblName");
  txtName = textBox(this, "txtName", true);
  lblNameR = caption(this, QStringLiteral("略称"), "lblNameR");
  txtNameR = textBox(this, "txtNameR", true);
  lblTelNo = caption(this, QStringLiteral("電話番号"), "lblTelNo");
  txtTelNo = textBox(this, "txtTelNo", false);
  lblBumon = caption(this, QStringLiteral("部門名"), "lblBumon");
  cmbBumon = comboBox(this, "cmbBumon", 200);
  txtBumon = PNX_NewCoverBox(this, "txtBumon");
  lblTanto = caption(this, QStringLiteral("担当者名"), "lblTanto");
  cmbTanto = comboBox(this, "cmbTanto", 180);
  txtTanto = PNX_NewCoverBox(this, "txtTanto");
  lblRank = caption(this, QStringLiteral("ランク"), "lblRank");
  cmbRank = comboBox(this, "cmbRank", 110);
  cmdSearch = button(this, "cmdSearch", QStringLiteral("検索"));
  cmdSelect = button(this, "cmdSelect", QStringLiteral("選択"));
  cmdClose = button(this, "cmdClose", QStringLiteral("ｷｬﾝｾﾙ"));
  spdList = new SpreadGrid(this);
  spdList->setObjectName(QStringLiteral("spdList"));

  auto* filters = new QGridLayout;
  filters->addWidget(lblName, 0, 0);
  filters->addWidget(txtName, 0, 1, 1, 3);
  filters->addWidget(lblNameR, 1, 0);
  filters->addWidget(txtNameR, 1, 1);
  filters->addWidget(lblTelNo, 1, 2);
  filters->addWidget(txtTelNo, 1, 3);
  filters->addWidget(lblBumon, 2, 0);
  filters->addWidget(cmbBumon, 2, 1);
  filters->addWidget(lblTanto, 2, 2);
  filters->addWidget(cmbTanto, 2, 3);
  filters->addWidget(lblRank, 3, 0);
  auto* rankRow = new QHBoxLayout;
  rankRow->addWidget(cmbRank);
  rankRow->addStretch(1);
  rankRow->addWidget(cmdSearch);
  filters->addLayout(rankRow, 3, 1, 1, 3);
  filters->setColumnStretch(1, 1);
  filters->setColumnStretch(3, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdSelect);
  buttons->addWidget(cmdClose);

  auto* outer = new QVBoxLayout(this);
  outer->addLayout(filters);
  outer->addWidget(spdList, 1);
  outer->addLayout(buttons);

  connect(txtName, &QLineEdit::textChanged, this, &frmCSView::filterChanged);
  connect(txtNameR, &QLineEdit::textChanged, this, &frmCSView::filterChanged);
  connect(txtTelNo, &QLineEdit::textChanged, this, &frmCSView::filterChanged);
  connect(cmbBumon, &QComboBox::activated, this, &frmCSView::cmbBumon_Click);
  connect(cmbTanto, &QComboBox::activated, this, &frmCSView::filterChanged);
  connect(cmbRank, &QComboBox::activated, this, &frmCSView::filterChanged);
  // 検索 runs the search without presetting the fields again.
  connect(cmdSearch, &QPushButton::clicked, this, [this] { DspData(false); });
  connect(cmdSelect, &QPushButton::clicked, this, &frmCSView::frmCSView_SelectCustomer);
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
  // A double-click picks the active row, whatever cell was clicked.
  connect(spdList, &SpreadGrid::dblClick, this, [this](int, int) { frmCSView_SelectCustomer(); });

  // The lists are filled here, before DspData(true) selects the opener's department and staff
  // member in them.
  frmCSView_Initialize();
  frmCSView_InitializeGrid();
  resize(760, 600);
}

frmCSView::~frmCSView() {
  // Writes UNLOAD when the dialog is destroyed without done() having run.
  if (!m_unloaded) PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
}

void frmCSView::done(int result) {
  // UNLOAD is written once, however often done() is called.
  if (!m_unloaded) {
    m_unloaded = true;
    PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
  }
  QDialog::done(result);
}

void frmCSView::frmCSView_Initialize() {
  try {
    ReadTransaction reads(m_ctx.connection.get());
    PNX_ComboSet_Bumon(m_ctx, cmbBumon, false);
    PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
    PNX_ComboSet_CSRank(cmbRank, true);
    PNX_Combo_ChangeHeight(this);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmCSView_Initialize"), e);
  }
}

void frmCSView::frmCSView_InitializeGrid() {
  PNX_GridLoadLayout(m_ctx, *spdList, QStringLiteral("frmCSView"));
  spdList->setEditable(false);
  spdList->setRowSelect(true);
  PNX_GridSetColors(m_ctx, *spdList);
}

void frmCSView::DspData(bool first) {
  HourGlass wait;
  try {
    ReadTransaction reads(m_ctx.db());
    if (first) {
      const bool own = m_ctx.referMode == 0;
      // The opener's name wins over the server's default name search; a name of only spaces counts
      // as empty.
      if (!m_csName.trimmed().isEmpty())
        txtName->setText(m_csName);
      else
        txtName->setText(m_ctx.serverData.value(QStringLiteral("OPTION^CSNAME")));
      // Reference mode 0 shows the user's own department and staff member, which the search
      // holds to whatever the name.
      if (own) {
        PNX_ComboBoxSelect(cmbBumon, m_ctx.login.bmno);
        PNX_ComboBoxSelect(cmbTanto, m_ctx.login.tnno);
      } else if (txtName->text().trimmed().isEmpty()) {
        PNX_ComboBoxSelect(cmbBumon, m_bumonNo);
        PNX_ComboBoxSelect(cmbTanto, m_tantoNo);
      }
      PNX_UserLblVisibleSet(m_ctx, this);
    }
    CustomerPickFilter f;
    f.name = txtName->text();
    f.nameR = txtNameR->text();
    f.telNo = txtTelNo->text();
    // A blank list entry sets no department condition; otherwise the entry's data is the
    // department number.
    if (!cmbBumon->currentText().trimmed().isEmpty()) f.bmno = cmbBumon->currentData().toInt();
    if (!cmbTanto->currentText().trimmed().isEmpty()) f.tnno = cmbTanto->currentData().toInt();
    // "-" sets no rank condition; each rank entry lists exactly the customers of its rank.
    if (cmbRank->currentIndex() > 0) f.rank = cmbRank->currentData().toInt();

    const ListQuery q = PNX_CustomerPickQuery(m_ctx, f);
    QSqlQuery rows = m_ctx.db().exec(q.sql, q.params);
    // Kept false while the grid fills, so after a failed fill the grid does not count as showing a
    // result and a filter change leaves it alone.
    m_resultShown = false;
    PNX_FillListGrid(
        *spdList, rows,
        [](const QSqlQuery& r) {
          // Query column 0 is the customer number and goes last; a NULL rank becomes an empty
          // string before its display text is made, and the visit date is turned from its stored
          // form into display form.
          return QStringList{r.value(1).toString(), r.value(2).toString(),
                             PNX_CSRankText(r.value(3).isNull() ? QString() : r.value(3).toString()),
                             PNX_YMDStringToDateString(r.value(4).toString()), r.value(0).toString()};
        },
        [this] { emit firstRowsShown(); });
    // Makes the first row active so 選択 works at once.
    if (spdList->maxRows() > 0) spdList->setActiveCell(ColName, 1);
    m_resultShown = true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmCSView.DspData"), e);
  }
}

void frmCSView::cmbBumon_Click() {
  // The staff list follows the chosen department.
  PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
  PNX_ComboListPlus(this, cmbTanto);
  filterChanged();
}

void frmCSView::filterChanged() {
  // Empties the grid only when it shows a result, then marks it as showing none.
  if (!m_resultShown) return;
  spdList->setMaxRows(0);
  m_resultShown = false;
}

void frmCSView::frmCSView_SelectCustomer() {
  const int row = spdList->activeRow();
  // With no rows or no active row nothing can be chosen: a warning, and the focus goes back to 検索.
  if (spdList->maxRows() < 1 || row < 1) {
    PNX_MsgBox(m_ctx, QStringLiteral("選択対象がありません。"), MsgStyle::Warning, QStringLiteral("警告"));
    cmdSearch->setFocus();
    return;
  }
  spdList->setActiveCell(ColName, row);
  bool numeric = false;
  EntryPick pick;
  pick.name = spdList->text(ColName, row);
  pick.number = spdList->text(ColCsno, row).toInt(&numeric);
  // A customer number cell that is not a number gives 0.
  if (!numeric) pick.number = 0;
  // Refused by the accept function, the dialog stays open and nothing is kept as chosen.
  if (m_accept && !m_accept(pick)) return;
  m_chosen = pick;
  accept();
}
