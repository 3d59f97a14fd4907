/*
 * Runs a deal picking dialog: filters for department, staff, customer, deal name, order month and
 * likelihood above a read-only grid. DspData(true) runs the first search from the preset fields,
 * and if m_ankenNo is in the results it makes that row active. DspData(false), run by Search,
 * reads the controls instead. The first search and showEvent both lead to firstActivation, which
 * scrolls to the preselected row once the dialog is both searched and visible. It also sets
 * m_loaded, after which filter changes empty the grid. Select or a double-click stores the active
 * row's name and number in m_chosen and accepts.
 */
#include "customers_deals/frmAKView.h"

#include <QCheckBox>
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
#include "customers_deals/CustomersDealsPickers.h"
#include "customers_deals/ListGridFill.h"
#include "customers_deals/PickSearch.h"
#include "customers_deals/ScreenParts.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/Clock.h"
#include "platform/run/MessagePresenter.h"
#include "schedule/ReadTransaction.h"

using namespace screen_parts;

namespace {

const QString kLogName = QStringLiteral("案件リスト画面");
// Six likelihood captions; the checkbox index equals the objectName suffix.
const char* const kKakudo[6] = {"G", "A", "B", "C", "D", "NG"};
// Rows shown below the preselected deal when the dialog opens.
constexpr int kRowsBelow = 18;

// ColAkno is the last column and holds the deal number that selection and preselection read.
enum Col { ColName = 1, ColTanto, ColCustomer, ColJCYM, ColURYM, ColKakudo, ColAkno };

// A stored month 'yyyymm' as shown: the same digits when it is a real month, else nothing.
QString monthText(const QVariant& v) {
  const QString s = v.toString();
  // A value that does not convert to a real month is shown as an empty cell.
  return PNX_YMStringToYMDString(s, true).isEmpty() ? QString() : s;
}

}  // namespace

frmAKView::frmAKView(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
  HourGlass wait;
  setObjectName(QStringLiteral("frmAKView"));
  setWindowTitle(QStringLiteral("案件リスト"));
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));

  lblBumon = caption(this, QStringLiteral("部門名"), "lblBumon");
  cmbBumon = comboBox(this, "cmbBumon", 200);
  txtBumon = PNX_NewCoverBox(this, "txtBumon");
  lblTanto = caption(this, QStringLiteral("担当者名"), "lblTanto");
  cmbTanto = comboBox(this, "cmbTanto", 180);
  txtTanto = PNX_NewCoverBox(this, "txtTanto");
  lblCSName_Title = caption(this, QStringLiteral("顧客名"), "lblCSName_Title");
  lblCSName = valueLabel(this, "lblCSName");
  lblCSName->setMinimumWidth(300);
  cmdCustomer = button(this, "cmdCustomer", QStringLiteral("選択"), QStringLiteral("既に登録されている顧客を選択します"));
  cmdClear = button(this, "cmdClear", QStringLiteral("クリア"), QStringLiteral("顧客入力をクリアします"));
  lblAKName = caption(this, QStringLiteral("案件名"), "lblAKName");
  txtAKName = textBox(this, "txtAKName", true);
  lblYMD = caption(this, QStringLiteral("受注年月"), "lblYMD");
  dtpYMD = optionalDateBox(this, "dtpYMD", DateBox::Month);
  lblKakudo = caption(this, QStringLiteral("確度"), "lblKakudo");
  auto* kakudoRow = new QHBoxLayout;
  for (int i = 0; i < 6; ++i) {
    chkKakudo[i] = new QCheckBox(QLatin1String(kKakudo[i]), this);
    chkKakudo[i]->setObjectName(QStringLiteral("chkKakudo%1").arg(i));
    chkKakudo[i]->setChecked(true);
    kakudoRow->addWidget(chkKakudo[i]);
  }
  kakudoRow->addStretch(1);
  cmdSearch = button(this, "cmdSearch", QStringLiteral("検索"));
  cmdSelect = button(this, "cmdSelect", QStringLiteral("選択"));
  cmdClose = button(this, "cmdClose", QStringLiteral("閉じる"));
  spdList = new SpreadGrid(this);
  spdList->setObjectName(QStringLiteral("spdList"));

  auto* filters = new QGridLayout;
  filters->addWidget(lblBumon, 0, 0);
  filters->addWidget(cmbBumon, 0, 1);
  filters->addWidget(lblTanto, 0, 2);
  filters->addWidget(cmbTanto, 0, 3);
  filters->addWidget(lblCSName_Title, 1, 0);
  auto* customerRow = new QHBoxLayout;
  customerRow->addWidget(lblCSName, 1);
  customerRow->addWidget(cmdCustomer);
  customerRow->addWidget(cmdClear);
  filters->addLayout(customerRow, 1, 1, 1, 3);
  filters->addWidget(lblAKName, 2, 0);
  filters->addWidget(txtAKName, 2, 1, 1, 3);
  filters->addWidget(lblYMD, 3, 0);
  auto* monthRow = new QHBoxLayout;
  monthRow->addWidget(dtpYMD);
  monthRow->addSpacing(16);
  monthRow->addWidget(lblKakudo);
  monthRow->addLayout(kakudoRow, 1);
  monthRow->addWidget(cmdSearch);
  filters->addLayout(monthRow, 3, 1, 1, 3);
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

  connect(txtAKName, &QLineEdit::textChanged, this, &frmAKView::filterChanged);
  connect(dtpYMD, &DateBox::changed, this, &frmAKView::filterChanged);
  connect(cmbBumon, &QComboBox::activated, this, &frmAKView::cmbBumon_Click);
  connect(cmbTanto, &QComboBox::activated, this, &frmAKView::filterChanged);
  for (QCheckBox* c : chkKakudo) connect(c, &QCheckBox::clicked, this, &frmAKView::filterChanged);
  connect(cmdCustomer, &QPushButton::clicked, this, &frmAKView::cmdCustomer_Click);
  connect(cmdClear, &QPushButton::clicked, this, &frmAKView::cmdClear_Click);
  connect(cmdSearch, &QPushButton::clicked, this, [this] { DspData(false); });
  connect(cmdSelect, &QPushButton::clicked, this, &frmAKView::frmAKView_SelectAnken);
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(spdList, &SpreadGrid::dblClick, this, [this](int, int) { frmAKView_SelectAnken(); });

  // The department list and grid layout are set up here. Rows appear only when DspData runs.
  frmAKView_Initialize();
  frmAKView_InitializeGrid();
  resize(940, 620);
}

frmAKView::~frmAKView() {
  // Logs UNLOAD only when done() has not already done so, so a dialog destroyed without closing
  // still logs it once.
  if (!m_unloaded) PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
}

void frmAKView::done(int result) {
  if (!m_unloaded) {
    m_unloaded = true;
    PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
  }
  QDialog::done(result);
}

QString frmAKView::CustomerName() const { return lblCSName->text(); }

void frmAKView::setCustomerName(const QString& v) { lblCSName->setText(v); }

void frmAKView::frmAKView_Initialize() {
  try {
    // The picker starts on today's month but without a value, so no month filter applies until one
    // is set.
    dtpYMD->setDate(m_ctx.clock.now().date());
    dtpYMD->setHasValue(false);
    ReadTransaction reads(m_ctx.connection.get());
    PNX_ComboSet_Bumon(m_ctx, cmbBumon, false);
    PNX_Combo_ChangeHeight(this);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKView_Initialize"), e);
  }
}

void frmAKView::frmAKView_InitializeGrid() {
  PNX_GridLoadLayout(m_ctx, *spdList, QStringLiteral("frmAKView"));
  // The grid is read-only with whole-row selection, so a double-click selects instead of editing.
  spdList->setEditable(false);
  spdList->setRowSelect(true);
  PNX_GridSetColors(m_ctx, *spdList);
}

void frmAKView::DspData(bool first) {
  HourGlass wait;
  try {
    ReadTransaction reads(m_ctx.db());
    DealPickFilter f;
    // The chosen customer applies to every search, the first one included.
    f.csno = m_customerNo;
    if (first) {
      f.tnno = m_tantoNo;
      f.bmno = m_bumonNo;
      f.name = m_akName;
      txtAKName->setText(m_akName);
      // The preset name moves into the text box and is cleared, so later searches read the box.
      // The month filter is switched off, and the first search filters by no likelihood.
      m_akName.clear();
      dtpYMD->setHasValue(false);
    } else {
      f.name = txtAKName->text();
      // A non-blank staff entry wins: the department filters only when the staff combo is blank.
      if (!cmbTanto->currentText().trimmed().isEmpty())
        f.tnno = cmbTanto->currentData().toInt();
      else if (!cmbBumon->currentText().trimmed().isEmpty())
        f.bmno = cmbBumon->currentData().toInt();
      f.month = dtpYMD->valueText();
      QList<int> codes;
      for (QCheckBox* c : chkKakudo)
        if (c->isChecked()) codes << PNX_AKRankCode(c->text());
      f.likelihoods = codes;
    }

    const ListQuery q = PNX_DealPickQuery(m_ctx, f);
    QSqlQuery rows = m_ctx.db().exec(q.sql, q.params);
    PNX_FillListGrid(
        *spdList, rows,
        [](const QSqlQuery& r) {
          // Query columns 1, 2, 4, 5, 6 and 7 fill the shown columns in Col order, with column 0
          // last as the deal number; column 3 is not shown.
          return QStringList{r.value(1).toString(), r.value(2).toString(), r.value(4).toString(),
                             monthText(r.value(5)),  monthText(r.value(6)),  PNX_AKRankText(r.value(7).toString()),
                             r.value(0).toString()};
        },
        [this] { emit firstRowsShown(); });
    // The first row is active by default; the preselected deal is found by comparing each row's
    // number text.
    int current = spdList->maxRows() > 0 ? 1 : 0;
    if (first) {
      m_preselectedRow = 0;
      if (m_ankenNo > 0) {
        const QString wanted = QString::number(m_ankenNo);
        for (int r = 1; r <= spdList->maxRows(); ++r)
          if (spdList->text(ColAkno, r) == wanted) {
            m_preselectedRow = current = r;
            break;
          }
      }
    }
    // The preselected row is activated on its number column, and any other row on its name column.
    if (current > 0) spdList->setActiveCell(m_preselectedRow == current ? ColAkno : ColName, current);

    // The combos are set only after the first search, which used the preset department and staff;
    // in reference mode 0 they then show the login's own.
    if (first) {
      if (m_ctx.referMode == 0) {
        PNX_ComboBoxSelect(cmbBumon, m_ctx.login.bmno);
        PNX_ComboBoxSelect(cmbTanto, m_ctx.login.tnno);
      } else {
        PNX_ComboBoxSelect(cmbBumon, m_bumonNo);
        PNX_ComboBoxSelect(cmbTanto, m_tantoNo);
      }
      PNX_UserLblVisibleSet(m_ctx, this);
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKView.DspData"), e);
  }
  if (first) {
    // m_searched is set even when the search failed. If the dialog is not yet visible, showEvent
    // runs firstActivation later.
    m_searched = true;
    if (isVisible()) firstActivation();
  }
}

void frmAKView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_searched) firstActivation();
}

void frmAKView::firstActivation() {
  // m_loaded makes this run once and from then on lets filter changes empty the grid.
  if (m_loaded) return;
  // The preselected deal is on view, with the rows after it when there are enough of them.
  if (m_preselectedRow > 0) {
    const int rows = spdList->maxRows();
    // Example: with 100 rows and row 40 preselected, 60 ≥ 19, so row 40 is shown. With row 90
    // preselected, 10 < 19, so max(1, 72) gives row 72, leaving 90 in view with the last rows.
    spdList->showRow(rows - m_preselectedRow >= kRowsBelow + 1 ? m_preselectedRow
                                                               : qMax(1, m_preselectedRow - kRowsBelow));
  }
  m_loaded = true;
}

void frmAKView::cmbBumon_Click() {
  // The staff list is refilled without deleted staff, and the grid is emptied.
  PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
  PNX_ComboListPlus(this, cmbTanto);
  filterChanged();
}

void frmAKView::filterChanged() {
  if (m_loaded) spdList->setMaxRows(0);
}

void frmAKView::cmdCustomer_Click() {
  EntryPickRequest req;
  req.tantoNo = selectedKey(cmbTanto);
  req.bumonNo = selectedKey(cmbBumon);
  req.customerName = lblCSName->text();
  // The customer changes only when the picker returns one, but the grid is emptied either way.
  if (const std::optional<EntryPick> pick = PNX_PickCustomer(m_ctx, this, req)) {
    m_customerNo = pick->number;
    lblCSName->setText(pick->name);
  }
  filterChanged();
}

void frmAKView::cmdClear_Click() {
  m_customerNo = 0;
  lblCSName->clear();
  filterChanged();
}

void frmAKView::frmAKView_SelectAnken() {
  // With no rows there is nothing to choose: a warning is shown and focus goes back to Search.
  if (spdList->maxRows() < 1) {
    PNX_MsgBox(m_ctx, QStringLiteral("選択対象がありません。"), MsgStyle::Warning, QStringLiteral("警告"));
    cmdSearch->setFocus();
    return;
  }
  // Without an active row, the first row is chosen.
  const int row = spdList->activeRow() > 0 ? spdList->activeRow() : 1;
  bool numeric = false;
  EntryPick pick;
  pick.name = spdList->text(ColName, row);
  pick.number = spdList->text(ColAkno, row).toInt(&numeric);
  // A row whose number cell is not numeric gives deal number 0.
  if (!numeric) pick.number = 0;
  m_chosen = pick;
  accept();
}
