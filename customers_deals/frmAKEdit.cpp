#include "customers_deals/frmAKEdit.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "core/Codes.h"
#include "core/DateInput.h"
#include "core/Exclusive.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "customers_deals/CustomersDealsPickers.h"
#include "customers_deals/ScreenParts.h"
#include "estimates/EstimateFigures.h"
#include "estimates/EstimateFormat.h"
#include "estimates/EstimateSheetData.h"
#include "estimates/EstimateStore.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/Clock.h"
#include "platform/run/DialogRunner.h"
#include "platform/run/MessagePresenter.h"
#include "platform/text/LengthValidator.h"
#include "schedule/EntryStore.h"
#include "schedule/ReadTransaction.h"
#include "shell/Codes.h"
#include "shell/ComboFill.h"
#include "shell/EscapeGuard.h"
#include "shell/GridServices.h"
#include "shell/TextRule.h"
#include "shell/HourGlass.h"
#include "shell/StoredDateBox.h"
#include "shell/StoredTextBoxes.h"

using namespace screen_parts;

namespace {

const QString kLogName = QStringLiteral("案件編集画面");

// A workbook return for a row that holds what is not saved (%1 the row's SEQ).
const char* const kReturnOverEditsText =
    "見積一覧の%1行目は、この画面で変更したまま保存していません（見積書の変更を含みます）。\r\n"
    "Excelの見積書の内容で置き換えますか？\r\n"
    "（いいえ：この画面の内容を残し、更新するとこの画面の内容で保存します）";
// A workbook return while another user's change of the list meets one of this screen's (%1
// the rows): read the list again, or keep the screen and leave the return unshown.
const char* const kReturnListChangedText =
    "この案件の見積一覧は、画面を開いた後に他のユーザまたはCSVの取込でも更新されています（%1行目）。\r\n"
    "見積一覧を読み込み直すと、この画面で変更した見積一覧の内容は失われます。読み込み直しますか？\r\n"
    "（いいえ：見積書の更新を反映せず、この画面の内容を残します）";
// Said with a refusal that reads the list and the estimates again, when estimates that the
// sheet changed are not saved (%1 their rows).
const char* const kSheetEditsLostText =
    "見積書も読み込み直すため、見積一覧の%1行目の見積書で変更して保存していない内容は失われます。";
constexpr int kQuestion = MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2;  // 292

// The columns of the estimate list. ColKey, hidden and the program's own, holds the row's
// estimate key: the stored number, or the temporary key of an estimate not stored yet, which
// 見積書№ (ColEsNo) does not show.
enum Col { ColApplied = 1, ColDate, ColUriage, ColArari, ColRate, ColTnName, ColTnNo, ColSeq, ColEsNo, ColKey };

// The item data of the selected entry when its text is not blank, else none.
std::optional<int> comboValue(const QComboBox* cmb) {
  if (cmb->currentIndex() < 0 || cmb->currentText().trimmed().isEmpty()) return std::nullopt;
  return cmb->currentData().toInt();
}

// Selects, from entry 1 on, the entry whose item data is `value`; the blank entry is never
// chosen here, and nothing changes when no entry has it.
void selectFromOne(QComboBox* cmb, int value) {
  for (int i = 1; i < cmb->count(); ++i) {
    if (cmb->itemData(i).toInt() == value) {
      PNX_ComboSelect(cmb, i);
      return;
    }
  }
}

std::optional<qint64> amountOf(const QString& text) {
  if (text.trimmed().isEmpty()) return std::nullopt;
  qint64 v = 0;
  if (!PNX_ParseCurrency(text.trimmed(), v)) return std::nullopt;
  return v;
}

// An amount as the deal list shows it, with thousands separators, and the decimals it holds:
// "1,234,567", "-1,234.5", "99,999,999,999". Every size and sign alike.
QString amountText(qint64 value) { return PNX_GridAmountText(value); }

// Gross profit as a percentage of sales, in the one form of every rate ("0.00" for no sales).
QString rateText(qint64 uriage, qint64 arari) { return PNX_EstimateRateText(PNX_EstimateRowRate(uriage, arari)); }

std::optional<int> optInt(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  bool ok = false;
  const int n = v.toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

frmAKEdit::frmAKEdit(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
  HourGlass wait;
  setObjectName(QStringLiteral("frmAKEdit"));
  setWindowTitle(QStringLiteral("案件編集"));
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));

  lblAKName = caption(this, QStringLiteral("案件名"), "lblAKName");
  txtAKName = textBox(this, "txtAKName", true);
  txtAKName->setValidator(new LengthValidator(100, LengthValidator::Unit::Characters, txtAKName));
  lblBumon = caption(this, QStringLiteral("部門名"), "lblBumon");
  cmbBumon = comboBox(this, "cmbBumon", 200);
  txtBumon = PNX_NewCoverBox(this, "txtBumon");
  lblTanto = caption(this, QStringLiteral("担当者名"), "lblTanto");
  cmbTanto = comboBox(this, "cmbTanto", 180);
  txtTanto = PNX_NewCoverBox(this, "txtTanto");
  lblCustomer = caption(this, QStringLiteral("顧客名"), "lblCustomer");
  txtCustomer = textBox(this, "txtCustomer", false);
  txtCustomer->setReadOnly(true);
  cmdCustomer = button(this, "cmdCustomer", QStringLiteral("顧客選択"), QStringLiteral("顧客を選択します"));
  cmdCustomerClear = button(this, "cmdCustomerClear", QStringLiteral("クリア"), QStringLiteral("顧客入力をクリアします"));
  lblJCYM = caption(this, QStringLiteral("受注年月"), "lblJCYM");
  dtpJCYM = optionalDateBox(this, "dtpJCYM", DateBox::Month);
  lblURYM = caption(this, QStringLiteral("売上年月"), "lblURYM");
  dtpURYM = optionalDateBox(this, "dtpURYM", DateBox::Month);
  lblKakudo = caption(this, QStringLiteral("確度"), "lblKakudo");
  cmbKakudo = comboBox(this, "cmbKakudo", 70);
  lblKakudo_Old = caption(this, QStringLiteral("(旧)"), "lblKakudo_Old");
  cmbKakudo_Old = comboBox(this, "cmbKakudo_Old", 70);
  cmbKakudo_Old->setEnabled(false);
  lblLVYMD = caption(this, QStringLiteral("最終訪問日"), "lblLVYMD");
  dtpLVYMD = optionalDateBox(this, "dtpLVYMD", DateBox::Day);
  lblNVYMD = caption(this, QStringLiteral("次回訪問予定日"), "lblNVYMD");
  dtpNVYMD = optionalDateBox(this, "dtpNVYMD", DateBox::Day);
  lblDLYMD = caption(this, QStringLiteral("納品日"), "lblDLYMD");
  dtpDLYMD = optionalDateBox(this, "dtpDLYMD", DateBox::Day);
  lblAKESSEQTitle = caption(this, QStringLiteral("適用見積番号"), "lblAKESSEQTitle");
  lblAKESSEQ = valueLabel(this, "lblAKESSEQ");
  lblAKESSEQ->setMinimumWidth(60);
  lblList = caption(this, QStringLiteral("見積一覧（右クリックで追加・削除・見積書・起動）"), "lblList");
  spdList = new SpreadGrid(this);
  spdList->setObjectName(QStringLiteral("spdList"));
  cmdUpdate = button(this, "cmdUpdate", QStringLiteral("更新"));
  cmdDelete = button(this, "cmdDelete", QStringLiteral("削除"));
  cmdCancel = button(this, "cmdCancel", QStringLiteral("ｷｬﾝｾﾙ"));
  mnuAKEdit = new QMenu(this);
  mnuAKEdit->setObjectName(QStringLiteral("mnuAKEdit"));
  mnuAKEditAdd = mnuAKEdit->addAction(QStringLiteral("追加(&A)"));
  mnuAKEditAdd->setObjectName(QStringLiteral("mnuAKEditAdd"));
  mnuAKEditDel = mnuAKEdit->addAction(QStringLiteral("削除(&D)"));
  mnuAKEditDel->setObjectName(QStringLiteral("mnuAKEditDel"));
  mnuAKEdit->addSeparator();
  mnuAKEditBoot = mnuAKEdit->addAction(QStringLiteral("起動(&B)"));
  mnuAKEditBoot->setObjectName(QStringLiteral("mnuAKEditBoot"));
  mnuAKEditES = mnuAKEdit->addAction(QStringLiteral("見積書(&M)"));
  mnuAKEditES->setObjectName(QStringLiteral("mnuAKEditES"));

  auto* grid = new QGridLayout;
  int row = 0;
  grid->addWidget(lblAKName, row, 0);
  grid->addWidget(txtAKName, row++, 1, 1, 5);
  grid->addWidget(lblBumon, row, 0);
  grid->addWidget(cmbBumon, row, 1);
  grid->addWidget(lblTanto, row, 2);
  grid->addWidget(cmbTanto, row++, 3, 1, 3);
  auto* customerRow = new QHBoxLayout;
  customerRow->addWidget(txtCustomer, 1);
  customerRow->addWidget(cmdCustomer);
  customerRow->addWidget(cmdCustomerClear);
  grid->addWidget(lblCustomer, row, 0);
  grid->addLayout(customerRow, row++, 1, 1, 5);
  grid->addWidget(lblJCYM, row, 0);
  grid->addWidget(dtpJCYM, row, 1, Qt::AlignLeft);
  grid->addWidget(lblURYM, row, 2);
  grid->addWidget(dtpURYM, row++, 3, Qt::AlignLeft);
  auto* kakudoRow = new QHBoxLayout;
  kakudoRow->addWidget(cmbKakudo);
  kakudoRow->addSpacing(8);
  kakudoRow->addWidget(lblKakudo_Old);
  kakudoRow->addWidget(cmbKakudo_Old);
  kakudoRow->addStretch(1);
  grid->addWidget(lblKakudo, row, 0);
  grid->addLayout(kakudoRow, row, 1);
  grid->addWidget(lblAKESSEQTitle, row, 2);
  grid->addWidget(lblAKESSEQ, row++, 3, Qt::AlignLeft);
  grid->addWidget(lblLVYMD, row, 0);
  grid->addWidget(dtpLVYMD, row, 1, Qt::AlignLeft);
  grid->addWidget(lblNVYMD, row, 2);
  grid->addWidget(dtpNVYMD, row++, 3, Qt::AlignLeft);
  grid->addWidget(lblDLYMD, row, 0);
  grid->addWidget(dtpDLYMD, row++, 1, Qt::AlignLeft);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdUpdate);
  buttons->addWidget(cmdDelete);
  buttons->addWidget(cmdCancel);

  auto* outer = new QVBoxLayout(this);
  outer->addLayout(grid);
  outer->addSpacing(6);
  outer->addWidget(lblList);
  outer->addWidget(spdList, 1);
  outer->addLayout(buttons);

  connect(cmbBumon, &QComboBox::activated, this, &frmAKEdit::cmbBumon_Click);
  connect(cmdCustomer, &QPushButton::clicked, this, &frmAKEdit::cmdCustomer_Click);
  connect(cmdCustomerClear, &QPushButton::clicked, this, [this] {
    txtCustomer->clear();
    m_csno = 0;
    m_csKept = false;
  });
  connect(cmdUpdate, &QPushButton::clicked, this, &frmAKEdit::cmdUpdate_Click);
  connect(cmdDelete, &QPushButton::clicked, this, &frmAKEdit::cmdDelete_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(spdList, &SpreadGrid::buttonClicked, this, &frmAKEdit::spdList_ButtonClicked);
  connect(spdList, &SpreadGrid::leaveCell, this, [this](int col, int row, int, int) { spdList_LeaveCell(col, row); });
  // A typed amount shows its rate at once, not only when the cell is left.
  connect(spdList, &SpreadGrid::cellChanged, this, &frmAKEdit::spdList_LeaveCell);
  // A typed amount shows as a read one does, with its thousands separators.
  PNX_GridGroupedAmounts(*spdList, {ColUriage, ColArari});
  connect(spdList, &SpreadGrid::rightClick, this, &frmAKEdit::spdList_RightClick);
  connect(mnuAKEditAdd, &QAction::triggered, this, &frmAKEdit::mnuAKEditAdd_Click);
  connect(mnuAKEditDel, &QAction::triggered, this, &frmAKEdit::mnuAKEditDel_Click);
  connect(mnuAKEditBoot, &QAction::triggered, this, &frmAKEdit::mnuAKEditBoot_Click);
  connect(mnuAKEditES, &QAction::triggered, this, &frmAKEdit::mnuAKEditES_Click);

  try {
    ReadTransaction reads(m_ctx.connection.get());
    PNX_ComboSet_Bumon(m_ctx, cmbBumon, false);
    PNX_Combo_ChangeHeight(this);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("Form_Load"), e);
  }
  frmAKEdit_Initialize();
  m_cache.clear();
  PNX_GridLoadLayout(m_ctx, *spdList, QStringLiteral("frmAKEdit"));
  for (int col : {ColUriage, ColArari}) PNX_GridNumberColumn(*spdList, col, kEstimateRowAmountRule);
  // A typed amount or date the row cannot hold is refused with a warning; the cell keeps its value.
  PNX_GridWarnRefusals(m_ctx, *spdList);
  spdList->setMaxCols(ColKey);
  spdList->setColHidden(ColKey, true);
  PNX_GridSetColors(m_ctx, *spdList);
  spdList->setMaxRows(0);
  updateCommands();
  PNX_SetOpenDealEstimateHost(this);
  PNX_WarnTextRefusals(m_ctx, this);
  resize(720, 600);
}

frmAKEdit::~frmAKEdit() { unload(); }

void frmAKEdit::done(int result) {
  unload();
  QDialog::done(result);
}

void frmAKEdit::unload() {
  if (PNX_OpenDealEstimateHost() == this) PNX_SetOpenDealEstimateHost(nullptr);
  if (m_unloaded) return;
  m_unloaded = true;
  // Estimates edited in the sheet and not saved with the deal are dropped here.
  m_cache.clear();
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
}

void frmAKEdit::frmAKEdit_Initialize() {
  PNX_ComboSet_AKRank(cmbKakudo);
  PNX_ComboSet_AKRank(cmbKakudo_Old);
  PNX_ComboListPlus(this, cmbKakudo);
  PNX_ComboListPlus(this, cmbKakudo_Old);
}

void frmAKEdit::updateCommands() {
  mnuAKEditES->setEnabled(bool(PNX_EstimateSheetOpener()));
  mnuAKEditBoot->setEnabled(bool(PNX_EstimateWorkbookStarter()));
}

void frmAKEdit::Initialize() {
  HourGlass wait;
  m_loaded = false;
  m_filling = true;
  try {
    if (m_akno < 1) {
      cmdUpdate->setText(QStringLiteral("追加"));
      cmdDelete->setEnabled(false);
      PNX_ComboBoxSelect(cmbBumon, m_bmno);
      PNX_ComboBoxSelect(cmbTanto, m_tnno);
      txtCustomer->setText(m_csname);
      spdList->setMaxRows(0);
      m_loadedList.clear();
      m_loadedRecord = {};
    } else {
      m_unshown.clear();
      frmAKEdit_GetData(true, true);
      // The rows' dates are written back as the cells show them: one the cell cannot show is
      // cleared by the save, as a box's is.
      for (int i = 0; i < m_loadedList.size(); ++i)
        if (PNX_StoredDateUnshowable(m_loadedList[i].akesymd, false) &&
            PNX_YMDStringToDateString(m_loadedList[i].akesymd.trimmed()).isEmpty())
          m_unshown.add(QStringLiteral("登録日（見積 %1行目）").arg(i + 1), m_loadedList[i].akesymd);
    }
    PNX_UserLblVisibleSet(m_ctx, this);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKEdit.Initialize"), e);
  }
  m_filling = false;
  updateCommands();
  m_loaded = true;
  m_cleanState = editState();
  // What a save of the untouched boxes and cells would write.
  m_shown.reset();
  retakeShown(true, true);
  m_sheetEdits.clear();
  EscapeGuard::loaded(this);
  PNX_WarnUnshownValues(m_ctx, m_unshown);
}

void frmAKEdit::frmAKEdit_GetData(bool list, bool fields) {
  try {
    ReadTransaction reads(m_ctx.db());
    DealStore store(m_ctx.db());
    std::optional<int> applied;
    if (fields) {
      StoredTextBoxes stored(this, m_unshown);
      const std::optional<DealRecord> r = store.read(m_akno);
      if (!r) {
        PNX_ComboBoxSelect(cmbBumon, m_bmno);
        PNX_ComboBoxSelect(cmbTanto, m_tnno);
        m_keptStaff.reset();
        m_csKept = false;
        m_loadedRecord = store.asRead(m_akno, QString());
      } else {
        m_loadedRecord = r->asRead;
        txtAKName->setText(r->akname);
        showStoredChoices(*r, m_unshown);
        PNX_ShowStoredDate(dtpJCYM, r->jcym, lblJCYM->text(), m_unshown);
        PNX_ShowStoredDate(dtpURYM, r->urym, lblURYM->text(), m_unshown);
        lblAKESSEQ->setText(r->akesseq ? QString::number(*r->akesseq) : QString());
        if (r->kakudo != 0) selectFromOne(cmbKakudo, r->kakudo);
        // A likelihood the list does not offer is kept unless the user chooses one.
        if (r->kakudo != 0 && cmbKakudo->findData(r->kakudo) < 1)
          m_unshown.add(lblKakudo->text(), QString::number(r->kakudo), cmbKakudo->currentText().trimmed());
        if (r->kakudoOld != 0) selectFromOne(cmbKakudo_Old, r->kakudoOld);
        PNX_ShowStoredDate(dtpLVYMD, r->lvymd, lblLVYMD->text(), m_unshown);
        PNX_ShowStoredDate(dtpNVYMD, r->nvymd, lblNVYMD->text(), m_unshown);
        PNX_ShowStoredDate(dtpDLYMD, r->dlymd, lblDLYMD->text(), m_unshown);
        cmdDelete->setEnabled(!PNX_ShowStoredDeleted(r->delFlg, m_unshown));
        applied = r->akesseq;
      }
    }
    if (!list) return;
    if (!fields) applied = optInt(m_ctx.db().scalar(QStringLiteral("SELECT AKESSEQ FROM M_AK WHERE AKNO = ?"), {m_akno}));
    fillList(store.readEstimates(m_akno), applied);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKEdit_GetData"), e);
  }
}

void frmAKEdit::showStoredChoices(const DealRecord& r, UnshownValues& unshown) {
  if (r.bmno && cmbBumon->count() >= 2) selectFromOne(cmbBumon, *r.bmno);
  if (r.tnno) selectFromOne(cmbTanto, *r.tnno);
  // A staff member the lists leave out (deleted, or with no row) shows blank; a save keeps
  // him unless another is chosen.
  m_keptStaff.reset();
  if (r.tnno && comboValue(cmbTanto) != r.tnno) {
    unshown.add(lblTanto->text(), PNX_StoredChoiceText(m_ctx.db(), kStaffChoice, {*r.tnno}), cmbTanto->currentText().trimmed());
    m_keptStaff = keptStaff(*r.tnno);
  }
  m_customerPicked = false;
  m_csKept = r.csno && (r.csDeleted || PNX_IsBlank(r.csname));
  if (r.csno) {
    m_csno = *r.csno;
    txtCustomer->setText(r.csname);
    // A customer whose row is gone (a 顧客 import replaced the table) shows no name, a deleted
    // one its name; a save keeps either unless another customer is chosen.
    if (PNX_IsBlank(r.csname))
      unshown.add(lblCustomer->text(), QStringLiteral("顧客№%1").arg(*r.csno));
    else if (r.csDeleted)
      unshown.add(lblCustomer->text(), PNX_StoredChoiceText(m_ctx.db(), kCustomerChoice, {*r.csno}), r.csname);
  } else {
    m_csno = 0;
    txtCustomer->clear();
  }
}

void frmAKEdit::readStoredChoicesAgain() {
  try {
    ReadTransaction reads(m_ctx.db());
    const std::optional<DealRecord> r = DealStore(m_ctx.db()).read(m_akno);
    // A deal removed since its save is told by the next 更新.
    if (!r) return;
    // As a reread after a refusal: the staff list of the stored member's department anew.
    PNX_ComboSelect(cmbBumon, 0);
    // The booking's warning has named the choice.
    UnshownValues told;
    showStoredChoices(*r, told);
    PNX_UserLblVisibleSet(m_ctx, this);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKEdit_GetData"), e);
  }
}

void frmAKEdit::fillList(const QList<DealEstimateRow>& rows, std::optional<int> applied) {
  // Read again while the estimate sheet is open: the sheet keeps a row only when the list
  // read holds its stored estimate; a row not stored is gone.
  const int sheetKey = m_sheetOpen ? estimateKey(m_sheetRow).value_or(0) : 0;
  m_sheetRow = 0;
  spdList->setRedraw(false);
  spdList->setMaxRows(0);
  for (const DealEstimateRow& r : rows) {
    const int row = spdList->addRow();
    spdList->setValue(ColApplied, row, applied && *applied == r.akesseq ? 1 : 0);
    spdList->setText(ColSeq, row, QString::number(r.akesseq));
    showStoredRow(row, r);
    if (sheetKey > 0 && r.akesno == sheetKey && m_sheetRow == 0) m_sheetRow = row;
  }
  spdList->setRedraw(true);
  m_loadedList = rows;
}

QStringList frmAKEdit::storedCells(const DealEstimateRow& r) {
  QStringList cells(ColKey);
  cells[ColDate - 1] = PNX_YMDStringToDateString(r.akesymd);
  cells[ColUriage - 1] = r.uriage ? amountText(*r.uriage) : QString();
  cells[ColArari - 1] = r.arari ? amountText(*r.arari) : QString();
  cells[ColRate - 1] = rateText(r.uriage.value_or(0), r.arari.value_or(0));
  cells[ColTnName - 1] = r.tnname;
  cells[ColTnNo - 1] = r.akestnno ? QString::number(*r.akestnno) : QString();
  cells[ColEsNo - 1] = r.akesno && *r.akesno > 0 ? QString::number(*r.akesno) : QString();
  cells[ColKey - 1] = r.akesno ? QString::number(*r.akesno) : QString();
  return cells;
}

void frmAKEdit::showStoredRow(int row, const DealEstimateRow& r) {
  const QStringList cells = storedCells(r);
  for (int c = ColDate; c <= ColKey; ++c)
    if (c != ColSeq) spdList->setText(c, row, cells[c - 1]);
}

QStringList frmAKEdit::rowCells(int row) const {
  QStringList cells;
  for (int c = 1; c <= ColKey; ++c) {
    // An amount counts by its value: "1000" and "1,000" are one amount.
    const std::optional<qint64> amount = c == ColUriage || c == ColArari ? amountOf(cellText(row, c)) : std::nullopt;
    cells << (amount ? amountText(*amount) : cellText(row, c));
  }
  return cells;
}

bool frmAKEdit::rowEdited(int row) const {
  if (m_sheetOpen && m_sheetRow == row) return true;
  if (const std::optional<int> key = estimateKey(row); key && (*key < 0 || (m_sheetEdits.contains(*key) && m_cache.contains(*key))))
    return true;
  const QString seq = cellText(row, ColSeq).trimmed();
  if (seq.isEmpty()) return true;
  const QStringList cells = rowCells(row);
  for (const QStringList& clean : m_cleanState.rows) {
    if (clean.value(ColSeq - 1).trimmed() != seq) continue;
    // The applied mark is the deal's (適用見積番号), not the row's.
    for (int c = ColDate; c <= ColKey; ++c)
      if (clean.value(c - 1) != cells.value(c - 1)) return true;
    return false;
  }
  return true;
}

void frmAKEdit::setCleanRow(int seq, const QStringList& cells) {
  for (QStringList& clean : m_cleanState.rows) {
    if (clean.value(ColSeq - 1).trimmed() != QString::number(seq)) continue;
    for (int c = ColDate; c <= ColKey && c <= clean.size(); ++c)
      if (c != ColSeq) clean[c - 1] = cells.value(c - 1);
  }
}

void frmAKEdit::listReadAgain() { m_cleanState.rows = editState().rows; }

bool frmAKEdit::sheetEditsShown() const {
  for (int r = 1; r <= rowCount(); ++r)
    if (const std::optional<int> key = estimateKey(r); key && m_sheetEdits.contains(*key) && m_cache.contains(*key)) return true;
  return false;
}

QString frmAKEdit::sheetEditsLostText() const {
  QStringList rows;
  for (int r = 1; r <= rowCount(); ++r)
    if (const std::optional<int> key = estimateKey(r); key && !(m_sheetOpen && r == m_sheetRow) &&
                                                       m_cache.contains(*key) && (*key < 0 || m_sheetEdits.contains(*key)))
      rows << QString::number(r);
  return rows.isEmpty() ? QString() : QString::fromUtf8(kSheetEditsLostText).arg(rows.join(QStringLiteral("、")));
}

QString frmAKEdit::withSheetEditsLost(const QString& refusal) const {
  const QString lost = sheetEditsLostText();
  return lost.isEmpty() ? refusal : refusal + QStringLiteral("\r\n") + lost;
}

void frmAKEdit::forgetEstimates() {
  // The estimate the sheet has open stays: the sheet writes it back when it closes, and the
  // save then compares it with what it read.
  const std::optional<int> open = m_sheetOpen ? estimateKey(m_sheetRow) : std::nullopt;
  const QList<int> keys = m_cache.keys();
  for (int key : keys) {
    if (key == open) continue;
    m_cache.remove(key);
    m_sheetEdits.remove(key);
  }
}

int frmAKEdit::gridRowOf(int akesseq) const {
  for (int r = 1; r <= spdList->maxRows(); ++r)
    if (spdList->text(ColSeq, r).trimmed() == QString::number(akesseq)) return r;
  return 0;
}

std::optional<int> frmAKEdit::estimateKey(int row) const {
  bool ok = false;
  const int n = cellText(row, ColKey).trimmed().toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

void frmAKEdit::setEstimateKey(int row, const QString& key) {
  spdList->setText(ColKey, row, key);
  bool ok = false;
  const int n = key.trimmed().toInt(&ok);
  spdList->setText(ColEsNo, row, ok && n > 0 ? QString::number(n) : QString());
}

void frmAKEdit::cmbBumon_Click() {
  PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
  PNX_ComboListPlus(this, cmbTanto);
}

void frmAKEdit::cmdCustomer_Click() {
  EntryPickRequest req;
  if (cmbTanto->currentIndex() >= 1) req.tantoNo = cmbTanto->currentData().toInt();
  if (cmbBumon->currentIndex() > 0) req.bumonNo = cmbBumon->currentData().toInt();
  req.customerName = txtCustomer->text();
  if (const std::optional<EntryPick> chosen = PNX_PickCustomer(m_ctx, this, req)) {
    m_csno = chosen->number;
    m_customerPicked = true;
    m_csKept = false;
    txtCustomer->setText(chosen->name);
  }
}

// ---- The estimate list -------------------------------------------------------------------

void frmAKEdit::spdList_ButtonClicked(int col, int row, int value) {
  if (!m_loaded) return;
  if (col == ColApplied && value == 1) {
    for (int r = 1; r <= spdList->maxRows(); ++r)
      if (r != row) spdList->setValue(ColApplied, r, 0);
  }
  frmAKEdit_SearchSEQ();
}

void frmAKEdit::frmAKEdit_SearchSEQ() {
  for (int r = 1; r <= spdList->maxRows(); ++r) {
    if (spdList->value(ColApplied, r).toInt() == 1) {
      lblAKESSEQ->setText(QString::number(r));
      return;
    }
  }
  lblAKESSEQ->clear();
}

void frmAKEdit::spdList_LeaveCell(int col, int row) {
  if ((col != ColUriage && col != ColArari) || row < 1 || row > spdList->maxRows()) return;
  const std::optional<qint64> uriage = amountOf(spdList->text(ColUriage, row));
  const std::optional<qint64> arari = amountOf(spdList->text(ColArari, row));
  if (!uriage && !arari) {
    spdList->setText(ColRate, row, QString());
    return;
  }
  spdList->setText(ColRate, row, rateText(uriage.value_or(0), arari.value_or(0)));
}

void frmAKEdit::spdList_RightClick(int, int, const QPoint& globalPos) {
  updateCommands();
  mnuAKEdit->popup(globalPos);
}

void frmAKEdit::mnuAKEditAdd_Click() {
  const int row = spdList->addRow();
  spdList->setValue(ColApplied, row, 0);
  spdList->setText(ColDate, row, m_ctx.clock.today().toString(QStringLiteral("yyyy/MM/dd")));
  spdList->setText(ColTnName, row, m_ctx.login.tnName);
  spdList->setText(ColTnNo, row, QString::number(m_ctx.login.tnno));
  if (spdList->activeRow() == 0) spdList->setActiveCell(ColDate, 1);
}

void frmAKEdit::mnuAKEditDel_Click() {
  if (spdList->maxRows() < 1) return;
  const int row = spdList->activeRow();
  if (row >= 1) spdList->deleteRows(row);
  frmAKEdit_SearchSEQ();
}

bool frmAKEdit::rowCommandAllowed() {
  if (spdList->maxRows() < 1) {
    PNX_MsgBox(m_ctx, QStringLiteral("対象行がありません。"), MsgStyle::Warning, QStringLiteral("警告"));
    return false;
  }
  if (spdList->activeRow() < 1) {
    PNX_MsgBox(m_ctx, QStringLiteral("有効行を選択してください。"), MsgStyle::Warning, QStringLiteral("警告"));
    return false;
  }
  return true;
}

void frmAKEdit::mnuAKEditBoot_Click() {
  const EstimateWorkbookStarter starter = PNX_EstimateWorkbookStarter();
  if (!starter || !rowCommandAllowed()) return;
  starter(m_ctx, *this);
  if (m_goneElsewhere) reject();
}

void frmAKEdit::mnuAKEditES_Click() {
  if (!PNX_EstimateSheetOpener() || !rowCommandAllowed()) return;
  // The sheet opens once the pop-up menu has closed: queued behind the menu's own events.
  QMetaObject::invokeMethod(this, &frmAKEdit::openEstimateSheet, Qt::QueuedConnection);
}

void frmAKEdit::openEstimateSheet() {
  if (m_unloaded) return;
  const EstimateSheetOpener opener = PNX_EstimateSheetOpener();
  if (!opener) return;
  if (PNX_IsBlank(txtAKName->text())) {
    PNX_MsgBox(m_ctx, QStringLiteral("案件名を入力してください。"), MsgStyle::Warning, QStringLiteral("警告"));
    txtAKName->setFocus();
    return;
  }
  if (PNX_IsBlank(txtCustomer->text())) {
    PNX_MsgBox(m_ctx, QStringLiteral("顧客を選択してください。"), MsgStyle::Warning, QStringLiteral("警告"));
    txtAKName->setFocus();
    return;
  }
  const int row = spdList->activeRow();
  if (row < 1) return;
  EstimateSheetRequest req;
  try {
    std::optional<HourGlass> wait(std::in_place);
    req.tnName = spdList->text(ColTnName, row);
    const QString esNo = spdList->text(ColKey, row).trimmed();
    req.akesno = esNo.isEmpty() ? 0 : esNo.toInt();
    req.csno = m_csno;
    req.akno = m_akno;
    req.csName = txtCustomer->text();
    req.akName = txtAKName->text();
    if (!esNo.isEmpty() && m_cache.state(req.akesno) != EstimateState::New)
      mdlReport_ES_GetES(m_ctx.db(), m_cache, m_akno, req.akesno);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("mnuAKEditES_Click"), e);
    return;
  }
  // The sheet may save the deal (ブックに保存), which stores what it changed until then.
  const int savesBefore = m_saveCount;
  m_sheetOpen = true;
  m_sheetRow = row;
  const EstimateSheetResult result = opener(m_ctx, *this, req);
  m_sheetOpen = false;
  if (m_goneElsewhere) {
    reject();
    return;
  }
  // A reload while the sheet was open, or an accepted workbook return for its row, may have
  // taken its row away: nothing to write then.
  const int sheetRow = std::exchange(m_sheetRow, 0);
  if (sheetRow < 1 || sheetRow > spdList->maxRows()) return;
  spdList->setActiveCell(spdList->activeCol() >= 1 ? spdList->activeCol() : ColDate, sheetRow);
  // A sheet closed as it opened has changed neither the row nor an estimate to store.
  if (!result.changed) return;
  if (m_saveCount == savesBefore && result.akesno != 0) m_sheetEdits.insert(result.akesno);
  // Figures only reckoned again are no change of the row: it keeps what is stored.
  if (result.totalsMoved) writeActiveTotals(result.uriage, result.arari, result.arariRate);
  setEstimateKey(sheetRow, QString::number(result.akesno));
}

// ---- What the estimate screens reach ---------------------------------------------------

QString frmAKEdit::dealName() const { return txtAKName->text(); }

QString frmAKEdit::customerName() const { return txtCustomer->text(); }

int frmAKEdit::rowCount() const { return spdList->maxRows(); }

int frmAKEdit::activeRow() const { return m_sheetOpen ? m_sheetRow : spdList->activeRow(); }

QString frmAKEdit::cellText(int row, int column) const {
  if (row < 1 || row > spdList->maxRows() || column < 1 || column > spdList->maxCols()) return {};
  return spdList->text(column, row);
}

std::optional<int> frmAKEdit::activeEstimateNo() const { return estimateKey(activeRow()); }

void frmAKEdit::setActiveEstimateNo(int akesno) {
  const int row = activeRow();
  if (row >= 1) setEstimateKey(row, QString::number(akesno));
}

void frmAKEdit::writeActiveTotals(qint64 uriage, qint64 arari, qint64 arariRate) {
  const int row = activeRow();
  if (row < 1) return;
  // Both totals always, 0 included: a total left out would leave the row's old figure beside
  // the new one (a sheet without costs has a gross profit of 0).
  spdList->setText(ColUriage, row, amountText(uriage));
  spdList->setText(ColArari, row, amountText(arari));
  spdList->setText(ColRate, row, PNX_EstimateRateText(mdlReport_ES_Round(arariRate, 2, 0) / 100));
  spdList_LeaveCell(spdList->activeCol(), row);
}

std::optional<EstimateRowAsRead> frmAKEdit::rowAsRead(int row) const {
  bool ok = false;
  const int seq = cellText(row, ColSeq).trimmed().toInt(&ok);
  if (!ok || m_akno < 1) return std::nullopt;
  for (const DealEstimateRow& r : m_loadedList)
    if (r.akesseq == seq) return EstimateRowAsRead{r.akesseq, r.akesymd, r.uriage, r.arari, r.akestnno, r.akesno};
  return std::nullopt;
}

void frmAKEdit::readEstimateListAgain() {
  if (m_akno < 1 || m_goneElsewhere) return;
  QList<DealEstimateRow> stored;
  try {
    ReadTransaction reads(m_ctx.db());
    stored = DealStore(m_ctx.db()).readEstimates(m_akno);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKEdit_GetData"), e);
    return;
  }
  bool same = stored.size() == m_loadedList.size();
  for (int i = 0; same && i < stored.size(); ++i) same = stored[i].sameStored(m_loadedList[i]);
  // A list still as stored keeps what the user typed in it.
  if (same) return;
  // As a refused 更新 reads it: the list and the estimates as stored, the fields as the user
  // left them.
  if (const QString lost = sheetEditsLostText(); !lost.isEmpty())
    PNX_MsgBox(m_ctx, QStringLiteral("見積一覧を読み込み直します。\r\n") + lost, MsgStyle::Information,
               QStringLiteral("確認"));
  forgetEstimates();
  frmAKEdit_GetData(true, false);
  frmAKEdit_SearchSEQ();
  listReadAgain();
  retakeShown(true, false);
}

bool frmAKEdit::takesReturn(const ReturnedEstimateRow& returned) {
  if (m_akno < 1 || returned.akno != m_akno) return true;
  const int row = gridRowOf(returned.akesseq);
  // A row deleted here is said after the return (excelInit).
  if (row < 1 || !rowEdited(row)) return true;
  // いいえ: nothing of the return is written; the row stays as this screen holds it.
  return PNX_MsgBox(m_ctx, QString::fromUtf8(kReturnOverEditsText).arg(returned.akesseq), kQuestion,
                    QStringLiteral("質問")) == MsgAnswer::Yes;
}

void frmAKEdit::excelInit(const QList<ReturnedEstimateRow>& returned) {
  QList<int> seqs;
  for (const ReturnedEstimateRow& r : returned)
    if (m_akno > 0 && r.akno == m_akno && !seqs.contains(r.akesseq)) seqs << r.akesseq;
  if (seqs.isEmpty()) return;
  QList<DealEstimateRow> stored;
  try {
    ReadTransaction reads(m_ctx.db());
    stored = DealStore(m_ctx.db()).readEstimates(m_akno);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKEdit.ExcelInit"), e);
    return;
  }
  const auto find = [](const QList<DealEstimateRow>& list, int seq) -> const DealEstimateRow* {
    for (const DealEstimateRow& r : list)
      if (r.akesseq == seq) return &r;
    return nullptr;
  };

  // Besides the returned rows, another user's save or an import may have changed the list
  // since the editor read it. A row this screen has not changed shows as stored now; a change
  // that meets one of this screen's (or rows added or removed) leaves only a whole reload.
  QList<int> all;
  for (const QList<DealEstimateRow>* list : {&stored, &m_loadedList})
    for (const DealEstimateRow& r : *list)
      if (!all.contains(r.akesseq)) all << r.akesseq;
  std::sort(all.begin(), all.end());
  QList<QPair<int, DealEstimateRow>> theirs;
  QStringList clashes;
  for (int seq : all) {
    const DealEstimateRow* now = find(stored, seq);
    const DealEstimateRow* read = find(m_loadedList, seq);
    if (seqs.contains(seq)) {
      if (!now || !read) clashes << QString::number(seq);
      continue;
    }
    if (now && read && now->sameStored(*read)) continue;
    const int row = now && read ? gridRowOf(seq) : 0;
    if (row >= 1 && !rowEdited(row))
      theirs.append({row, *now});
    else
      clashes << QString::number(seq);
  }
  if (!clashes.isEmpty()) {
    const bool edited = m_sheetOpen || sheetEditsShown() || editState().rows != m_cleanState.rows;
    // The list read again takes the estimates with it, as a refused 更新 does: the question
    // names the rows whose sheet work goes.
    const QString question =
        withSheetEditsLost(QString::fromUtf8(kReturnListChangedText).arg(clashes.join(QStringLiteral("、"))));
    if (edited && PNX_MsgBox(m_ctx, question, kQuestion, QStringLiteral("質問")) != MsgAnswer::Yes) return;
    forgetEstimates();
    frmAKEdit_GetData(true, false);
    frmAKEdit_SearchSEQ();
    listReadAgain();
    retakeShown(true, false);
    return;
  }

  // The returned rows: what the workbook wrote replaces the row (one that held what is not
  // saved was asked about before the return was written).
  QStringList deletedHere;
  for (int seq : seqs) {
    const DealEstimateRow& now = *find(stored, seq);
    const int row = gridRowOf(seq);
    if (row < 1) {
      deletedHere << QString::number(seq);
      continue;
    }
    // The row's estimate as the sheet left it goes with the row: the return names none.
    if (const std::optional<int> key = estimateKey(row)) {
      m_sheetEdits.remove(*key);
      if (*key < 0) m_cache.remove(*key);
    }
    if (m_sheetOpen && m_sheetRow == row) m_sheetRow = 0;
    showStoredRow(row, now);
    retakeShownRow(row);
    setCleanRow(seq, rowCells(row));
  }
  for (const auto& [row, now] : theirs) {
    showStoredRow(row, now);
    retakeShownRow(row);
    setCleanRow(now.akesseq, rowCells(row));
  }
  // Every row is now as this screen took it (shown, kept knowingly or deleted here): the save
  // compares the stored list with this one.
  m_loadedList = stored;
  if (!deletedHere.isEmpty())
    PNX_MsgBox(m_ctx,
               QStringLiteral("見積書を反映した見積一覧の%1行目は、この画面で削除されています。\r\n"
                              "削除したままにします（更新すると削除されます）。")
                   .arg(deletedHere.join(QStringLiteral("、"))),
               MsgStyle::Information, QStringLiteral("確認"));
}

void frmAKEdit::retakeShownRow(int row) {
  if (!m_shown) return;
  auto shown = std::make_shared<DealInput>(*m_shown);
  const DealGridRow now = input().rows.value(row - 1);
  for (DealGridRow& r : shown->rows)
    if (r.akesseq.trimmed() == now.akesseq.trimmed()) r = now;
  m_shown = shown;
}

bool frmAKEdit::hasUnsavedChanges() const {
  return m_akno < 1 || m_sheetOpen || sheetEditsShown() || editState() != m_cleanState;
}

frmAKEdit::EditState frmAKEdit::editState() const {
  const DealInput in = input();
  EditState state;
  state.fields = QStringList{in.akname,
                    in.tnno ? QString::number(*in.tnno) : QString(),
                    QString::number(in.csno),
                    in.jcym,
                    in.urym,
                    in.akesseqText,
                    in.kakudo ? QString::number(*in.kakudo) : QString(),
                    QString::number(cmbKakudo_Old->currentIndex()),
                    in.lvymd,
                    in.nvymd,
                    in.dlymd};
  for (int r = 1; r <= rowCount(); ++r) state.rows << rowCells(r);
  return state;
}

// ---- Save and delete ----------------------------------------------------------------------

bool frmAKEdit::frmAKEdit_InputCheck() {
  if (!PNX_IsBlank(txtAKName->text())) return true;
  PNX_MsgBox(m_ctx, QStringLiteral("案件名を入力してください。"), MsgStyle::Warning, QStringLiteral("警告"));
  txtAKName->setFocus();
  return false;
}

DealInput frmAKEdit::input() const {
  DealInput in;
  in.akno = m_akno;
  in.akname = txtAKName->text();
  // A staff member the lists cannot show (deleted, another office) shows no entry, and is kept
  // unless the user chooses one (core/RecordEdit.h).
  in.tnno = comboValue(cmbTanto);
  in.csno = m_csno;
  in.jcym = dtpJCYM->valueText();
  in.urym = dtpURYM->valueText();
  in.akesseqText = lblAKESSEQ->text();
  in.kakudo = comboValue(cmbKakudo);
  in.lvymd = dtpLVYMD->valueText();
  in.nvymd = dtpNVYMD->valueText();
  in.dlymd = dtpDLYMD->valueText();
  for (int r = 1; r <= spdList->maxRows(); ++r)
    in.rows << DealGridRow{spdList->text(ColDate, r), spdList->text(ColUriage, r), spdList->text(ColArari, r),
                           spdList->text(ColTnNo, r), spdList->text(ColKey, r), spdList->text(ColSeq, r)};
  in.loadedList = m_loadedList;
  in.loadedRecord = m_loadedRecord;
  return in;
}

DealSaveOutcome frmAKEdit::save(bool closing) {
  if (m_goneElsewhere) return DealSaveOutcome::Refused;
  if (closing && !frmAKEdit_InputCheck()) return DealSaveOutcome::Refused;
  // Held for the write only: released before any message waits for the user.
  ExclusiveLock lock(m_ctx, 0, DispNo::Deal);
  if (!lock) return DealSaveOutcome::Refused;
  DealInput in = input();
  in.choices = choices(in);
  in.shown = m_akno > 0 ? m_shown : nullptr;
  // The next visit is booked when the save asks for one: a new deal with a date, a date, staff
  // member or customer other than the deal held as read, or a booking of this editor that failed
  // before. A save that leaves the visit alone books nothing and warns of nothing.
  const bool visitAsked = !in.shown || in.nvymd != in.shown->nvymd || in.tnno != in.shown->tnno ||
                          in.csno != in.shown->csno || m_visitPending;
  // The stored staff member the list could not show stays the deal's while the box is left
  // blank as it opened; the visit is his.
  const std::optional<ChoiceAsRead> staffKept =
      m_keptStaff && !in.tnno && in.shown && !in.shown->tnno ? m_keptStaff : std::nullopt;
  DealSaveResult result;
  try {
    HourGlass wait;
    result = lock.write([&] { return DealStore(m_ctx.db(), m_ctx.heldLocks).save(in, m_cache, m_ctx.clock.today()); });
  } catch (const ChoiceChangedRefusal& r) {
    PNX_MsgBox(m_ctx, r.message(), MsgStyle::Warning, QStringLiteral("警告"));
    rereadChoices();
    return DealSaveOutcome::Refused;
  } catch (const DealChangedRefusal& r) {
    PNX_MsgBox(m_ctx, withSheetEditsLost(r.message()), MsgStyle::Warning, QStringLiteral("警告"));
    forgetEstimates();
    frmAKEdit_GetData(true, false);
    frmAKEdit_SearchSEQ();
    // The list and the estimates as read are stored: only the fields typed stay changes.
    listReadAgain();
    retakeShown(true, false);
    return DealSaveOutcome::Refused;
  } catch (const RecordChangedRefusal& r) {
    PNX_MsgBox(m_ctx, r.deleted() ? r.message() : withSheetEditsLost(r.message()), MsgStyle::Warning,
               QStringLiteral("警告"));
    if (!r.deleted()) {
      reread();
      return DealSaveOutcome::Refused;
    }
    // Saving would bring the deal back: nothing is saved any more, and the lists search again.
    m_goneElsewhere = true;
    m_outcome = EntryEditOutcome::Deleted;
    cmdUpdate->setEnabled(false);
    cmdDelete->setEnabled(false);
    if (closing) reject();
    return DealSaveOutcome::Refused;
  } catch (const StoreRefusal& r) {
    PNX_MsgBox(m_ctx, r.message(), MsgStyle::Warning, QStringLiteral("警告"));
    return DealSaveOutcome::Refused;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, closing ? QStringLiteral("frmAKEdit.cmdUpdate_Click") : QStringLiteral("frmAKEdit.AKUpdate"),
                        e);
    return DealSaveOutcome::Failed;
  }
  // Committed: the editor now holds what is stored.
  m_akno = result.akno;
  m_cache = result.cache;
  // The estimate sheet's unit list is read again once stored lines may have new units.
  PNX_ForgetEstimateUnits(m_ctx);
  m_loadedList = result.storedList;
  m_loadedRecord = result.storedRecord;
  for (int r = 1; r <= spdList->maxRows() && r <= result.estimateNos.size(); ++r) {
    setEstimateKey(r, result.estimateNos[r - 1]);
    spdList->setText(ColSeq, r, QString::number(r));
  }
  m_saved = EntryPick{m_akno, txtAKName->text()};
  m_outcome = EntryEditOutcome::Saved;
  m_sheetEdits.clear();
  ++m_saveCount;
  if (!staffKept) m_keptStaff.reset();
  if (in.nvymd.isEmpty()) {
    m_visitPending = false;
  } else if (visitAsked) {
    m_visitPending = !bookNextVisit(in, staffKept, m_akno);
    // The warning asks the user to choose again here: the editor shows what is stored now.
    if (m_visitPending) readStoredChoicesAgain();
  }
  m_cleanState = editState();
  retakeShown(true, true);
  if (!closing) {
    cmdUpdate->setText(QStringLiteral("更新"));
    cmdDelete->setEnabled(true);
  }
  const QString verb = cmdUpdate->text();
  PNX_MsgBox(m_ctx, QStringLiteral("案件情報を") + verb + QStringLiteral("しました。"), MsgStyle::Information,
             QStringLiteral("確認"));
  PNX_WriteLog(m_ctx, QStringLiteral("【") + verb + QStringLiteral("】案件No : ") + QString::number(m_akno));
  // Open for the booking still asked, the editor now holds a stored deal.
  if (m_visitPending) {
    cmdUpdate->setText(QStringLiteral("更新"));
    cmdDelete->setEnabled(true);
  }
  return DealSaveOutcome::Saved;
}

ChoiceAsRead frmAKEdit::keptStaff(int tnno) const {
  // By the name stored now, which the booking finds again: the warning's name carries marks.
  QString name;
  QSqlQuery q = m_ctx.db().exec(QString::fromUtf8(kStaffChoice.sql), {tnno});
  if (q.next()) name = q.value(0).toString();
  return ChoiceAsRead{&kStaffChoice, {tnno}, name, false};
}

QList<ChoiceAsRead> frmAKEdit::choices(const DealInput& in) const {
  QList<ChoiceAsRead> out;
  // The stored deal's own staff member and customer are confirmed with the deal row.
  if (in.tnno && (m_akno == 0 || !m_shown || in.tnno != m_shown->tnno))
    if (const auto staff = PNX_ComboChoice(cmbTanto, kStaffChoice); staff && staff->key.first().toInt() == *in.tnno)
      out << *staff;
  if (in.csno > 0 && (m_akno == 0 || m_customerPicked)) out.append({&kCustomerChoice, {in.csno}, txtCustomer->text(), false});
  return out;
}

void frmAKEdit::rereadChoices() {
  try {
    m_filling = true;
    PNX_ComboRechoose(cmbTanto, [&] {
      PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
      PNX_ComboListPlus(this, cmbTanto);
    });
    m_filling = false;
    // The customer is found again by the name shown, never by the old number: an import may
    // have given it to another customer. One gone or deleted since is let go.
    if (m_csno > 0 && (m_akno == 0 || m_customerPicked)) {
      const auto again = PNX_ChoiceFoundAgain(m_ctx.db(), {&kCustomerChoice, {m_csno}, txtCustomer->text(), false});
      if (!again || again->key.first().toInt() != m_csno) txtCustomer->setText(again ? again->name : QString());
      m_csno = again ? again->key.first().toInt() : 0;
    }
  } catch (const std::exception& e) {
    m_filling = false;
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKEdit_RereadChoices"), e);
  }
}

void frmAKEdit::reread() {
  forgetEstimates();
  // Fields a stored Null leaves alone go back to their empty state first.
  m_filling = true;
  for (QComboBox* cmb : {cmbBumon, cmbKakudo, cmbKakudo_Old}) PNX_ComboSelect(cmb, 0);
  for (DateBox* dtp : {dtpJCYM, dtpURYM, dtpLVYMD, dtpNVYMD, dtpDLYMD}) dtp->setHasValue(false);
  frmAKEdit_GetData(true, true);
  m_filling = false;
  frmAKEdit_SearchSEQ();
  m_cleanState = editState();
  retakeShown(true, true);
  PNX_WarnUnshownValues(m_ctx, m_unshown);
}

void frmAKEdit::retakeShown(bool list, bool fields) {
  auto shown = std::make_shared<DealInput>(input());
  if (m_shown && !list) shown->rows = m_shown->rows;
  if (m_shown && !fields) {
    const QList<DealGridRow> rows = shown->rows;
    *shown = *m_shown;
    shown->rows = rows;
  }
  m_shown = shown;
}

bool frmAKEdit::bookNextVisit(const DealInput& in, const std::optional<ChoiceAsRead>& staffKept, int akno) {
  // Booked only for the deal's staff member, after the commit: a refusal or a failure leaves the
  // deal saved and says so.
  NextVisit visit;
  if (staffKept) {
    visit.tnno = staffKept->key.first().toInt();
    visit.tnName = staffKept->name;
    visit.tnKept = true;
  } else {
    if (!in.tnno || *in.tnno < 1) return true;
    visit.tnno = *in.tnno;
    if (const auto staff = PNX_ComboChoice(cmbTanto, kStaffChoice); staff && staff->key.first().toInt() == visit.tnno)
      visit.tnName = staff->name;
  }
  visit.drymd = in.nvymd;
  visit.csno = in.csno;
  visit.csName = txtCustomer->text();
  visit.csKept = m_csKept;
  visit.akno = akno;
  QString reason;
  try {
    PNX_BookNextVisit(m_ctx, visit);
    return true;
  } catch (const StoreRefusal& r) {
    reason = r.message();
  } catch (const std::exception& e) {
    reason = QString::fromUtf8(e.what());
  }
  PNX_MsgBox(m_ctx, QString::fromUtf8(kNextVisitFailedText) + QStringLiteral("\r\n") + reason, MsgStyle::Warning,
             QStringLiteral("警告"));
  return false;
}

void frmAKEdit::cmdUpdate_Click() {
  // A visit the save could not book stays asked: the editor stays open for the 更新 that books it.
  if (save(true) == DealSaveOutcome::Saved && !m_visitPending) accept();
}

DealSaveOutcome frmAKEdit::saveWithoutClosing() { return save(false); }

void frmAKEdit::cmdDelete_Click() {
  if (m_akno < 1) return;
  if (PNX_MsgBox(m_ctx, QStringLiteral("削除してよろしいですか？"), kQuestion, QStringLiteral("質問")) != MsgAnswer::Yes)
    return;
  ExclusiveLock lock(m_ctx, 0, DispNo::Deal);
  if (!lock) return;
  try {
    HourGlass wait;
    lock.write([&] { DealStore(m_ctx.db(), m_ctx.heldLocks).markDeleted(m_akno, m_loadedRecord); });
  } catch (const RecordChangedRefusal& r) {
    // As a save would be: a deal changed since is read again, one deleted since closes.
    PNX_MsgBox(m_ctx, r.deleted() ? r.message() : withSheetEditsLost(r.message()), MsgStyle::Warning,
               QStringLiteral("警告"));
    if (!r.deleted()) {
      reread();
      return;
    }
    m_goneElsewhere = true;
    m_outcome = EntryEditOutcome::Deleted;
    reject();
    return;
  } catch (const StoreRefusal& r) {
    PNX_MsgBox(m_ctx, r.message(), MsgStyle::Warning, QStringLiteral("警告"));
    return;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKEdit_Delete"), e);
    return;
  }
  m_outcome = EntryEditOutcome::Deleted;
  PNX_MsgBox(m_ctx, QStringLiteral("案件情報を削除しました。"), MsgStyle::Information, QStringLiteral("確認"));
  PNX_WriteLog(m_ctx, QStringLiteral("【削除】案件No : ") + QString::number(m_akno));
  accept();
}

std::optional<EntryPick> PNX_EditDeal(RunContext& ctx, QWidget* parent, const EntryPickRequest& req,
                                      EntryEditOutcome* outcome) {
  frmAKEdit dialog(ctx, parent ? parent->window() : nullptr);
  dialog.setAKNO(req.ankenNo);
  dialog.setBMNO(req.bumonNo);
  dialog.setTNNO(req.tantoNo);
  dialog.setCSNO(req.customerNo);
  dialog.setCSNAME(req.customerName);
  dialog.Initialize();
  ctx.dialogs.exec(dialog);
  if (outcome) *outcome = dialog.outcome();
  return dialog.saved();
}
