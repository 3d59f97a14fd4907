/*
 * Edits a summary pattern: a combo of the owner's patterns, a sub grid of item names with shown
 * flags, and a main grid that assigns each purpose to an item through a drop-down. Initialize runs
 * once, on first show. frmCircleEdit_Initialize fills the combo, takes the as-read snapshot and
 * loads the items and then the purposes inside one read transaction, then records m_shown as the
 * baseline of what the grids show. Each save button first passes frmCircleEdit_fnCheck, then calls
 * PatternStore through PNX_RunStoreAction or PNX_RunSaveAction, and afterSave turns the outcome
 * into closing, reloading or going on. In default-edit mode the owner becomes kCommonOwner and
 * only update and move stay enabled.
 */
#include "analysis/frmCircleEdit.h"

#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/NameBox.h"
#include "shell/ComboFill.h"
#include "shell/GridServices.h"
#include "shell/HourGlass.h"
#include "shell/TextRule.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/MessagePresenter.h"
#include "schedule/EntryStore.h"
#include "schedule/ReadTransaction.h"

namespace {

const QString kLogName = QStringLiteral("集計変更画面");

// Grid columns are numbered from 1.
enum SubColumn { SubName = 1, SubShown };
// The category and purpose numbers sit in text columns; assignmentInputs reads them back with
// toInt.
enum MainColumn { MainCategory = 1, MainPurpose, MainItem, MainCtno, MainDvno };

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  b->setMinimumHeight(28);
  return b;
}

}  // namespace

frmCircleEdit::frmCircleEdit(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx), m_store(ctx) {
  setObjectName(QStringLiteral("frmCircleEdit"));
  setWindowTitle(QStringLiteral("集計変更"));
  // Removes the title-bar help button.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  lblDVPT = new QLabel(QStringLiteral("集計PT"), this);
  lblDVPT->setObjectName(QStringLiteral("lblDVPT"));
  cmbDVPT = new QComboBox(this);
  cmbDVPT->setObjectName(QStringLiteral("cmbDVPT"));
  PNX_SetUpNameBox(cmbDVPT);
  cmbDVPT->setMinimumWidth(260);
  cmdSearch = button(this, "cmdSearch", QStringLiteral("検索"));
  cmdAdd = button(this, "cmdAdd", QStringLiteral("追加"));
  cmdUpdate = button(this, "cmdUpdate", QStringLiteral("更新"));
  cmdDel = button(this, "cmdDel", QStringLiteral("削除"));
  cmdDefault = button(this, "cmdDefault", QStringLiteral("共通初期設定に戻す"));
  cmdClose = button(this, "cmdClose", QStringLiteral("ｷｬﾝｾﾙ"));
  // cmdDefault is left out of this loop, so its longer caption sets its own width.
  for (QPushButton* b : {cmdSearch, cmdAdd, cmdUpdate, cmdDel, cmdClose}) b->setMinimumWidth(76);

  DVCTFrame = new QFrame(this);
  DVCTFrame->setObjectName(QStringLiteral("DVCTFrame"));
  DVCTFrame->setFrameShape(QFrame::StyledPanel);
  spdSub = new SpreadGrid(DVCTFrame);
  spdSub->setObjectName(QStringLiteral("spdSub"));
  cmdMove = new QToolButton(DVCTFrame);
  cmdMove->setObjectName(QStringLiteral("cmdMove"));
  cmdMove->setArrowType(Qt::RightArrow);
  cmdMove->setToolTip(QStringLiteral("集計名を反映"));
  cmdMove->setMinimumSize(32, 48);
  spdMain = new SpreadGrid(DVCTFrame);
  spdMain->setObjectName(QStringLiteral("spdMain"));

  auto* top = new QHBoxLayout;
  top->addWidget(lblDVPT);
  top->addWidget(cmbDVPT);
  top->addWidget(cmdSearch);
  top->addSpacing(16);
  top->addWidget(cmdAdd);
  top->addWidget(cmdUpdate);
  top->addWidget(cmdDel);
  top->addWidget(cmdDefault);
  top->addStretch(1);
  top->addWidget(cmdClose);
  auto* grids = new QHBoxLayout(DVCTFrame);
  grids->addWidget(spdSub, 0);
  grids->addWidget(cmdMove, 0, Qt::AlignVCenter);
  grids->addWidget(spdMain, 1);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(top);
  outer->addWidget(DVCTFrame, 1);
  resize(900, 520);

  // The int overload hands the picked index to cmbDVPT_Click.
  connect(cmbDVPT, qOverload<int>(&QComboBox::activated), this, &frmCircleEdit::cmbDVPT_Click);
  connect(cmdSearch, &QPushButton::clicked, this, &frmCircleEdit::cmdSearch_Click);
  connect(cmdAdd, &QPushButton::clicked, this, &frmCircleEdit::cmdAdd_Click);
  connect(cmdUpdate, &QPushButton::clicked, this, &frmCircleEdit::cmdUpdate_Click);
  connect(cmdMove, &QToolButton::clicked, this, &frmCircleEdit::cmdMove_Click);
  connect(cmdDel, &QPushButton::clicked, this, &frmCircleEdit::cmdDel_Click);
  connect(cmdDefault, &QPushButton::clicked, this, &frmCircleEdit::cmdDefault_Click);
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
  PNX_GridWarnRefusals(m_ctx, *spdSub);
  PNX_WarnTextRefusals(m_ctx, this);
}

frmCircleEdit::~frmCircleEdit() = default;

// Initialize is called before the base show and is guarded by m_formLoaded. The pattern number in
// m_selectDVPseq and the default-edit flag must therefore be set before the first show; later
// shows change nothing.
void frmCircleEdit::showEvent(QShowEvent* event) {
  Initialize();
  QDialog::showEvent(event);
}

void frmCircleEdit::Initialize() {
  if (m_formLoaded) return;
  m_formLoaded = true;
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));
  // m_openPseq follows later combo picks and saves, while m_selectDVPseq keeps the number given at
  // open.
  m_openPseq = m_selectDVPseq;
  frmCircleEdit_Initialize_spdList();
  frmCircleEdit_Initialize();
}

void frmCircleEdit::done(int result) {
  // UNLOAD is written only if LOAD was, and at most once.
  if (!m_unloaded && m_formLoaded) {
    m_unloaded = true;
    PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
  }
  QDialog::done(result);
}

void frmCircleEdit::frmCircleEdit_Initialize_spdList() {
  try {
    for (SpreadGrid* g : {spdSub, spdMain}) {
      g->setRedraw(false);
      // Each grid loads its own saved layout under its own name.
      PNX_GridLoadLayout(m_ctx, *g, g == spdSub ? QStringLiteral("frmCREdit1") : QStringLiteral("frmCREdit2"));
      PNX_GridSetColors(m_ctx, *g);
      // The grids start empty; frmCircleEdit_Initialize_Sub and _Main fill them.
      g->setMaxRows(0);
      g->setRedraw(true);
    }
    // An item's name as T_TNDV stores it.
    PNX_GridTextColumn(*spdSub, SubName, 50);
    // The item column becomes a drop-down showing up to 10 entries; its list is set in
    // frmCircleEdit_Initialize_Main.
    CellFormat item = spdMain->cellFormat(MainItem, -1);
    item.type = CellType::Combo;
    item.maxDrop = 10;
    spdMain->setCellType(MainItem, -1, item);
    // The sub grid keeps at least the width of its header column and both data columns, the summed
    // widths scaled by 9. The main grid takes the stretch in the layout.
    spdSub->setMinimumWidth(int(spdSub->colWidth(0) + spdSub->colWidth(SubName) + spdSub->colWidth(SubShown)) * 9);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmCircleEdit_Initialize_spdList"), e);
  }
}

void frmCircleEdit::frmCircleEdit_Initialize() {
  HourGlass wait;
  m_loading = true;
  m_owner = m_ctx.login.tnno;
  // The common default pattern is edited under kCommonOwner, with the combo locked so no other
  // pattern can be picked.
  if (m_defultEdit) {
    m_owner = kCommonOwner;
    cmbDVPT->setEnabled(false);
  }
  // One read transaction: the pattern noted for the save is the one the grids show.
  ReadTransaction reads(m_ctx.db());
  PNX_ComboSet_DVPT(m_ctx, cmbDVPT, m_owner);
  // The click this raises sets the buttons for the pattern and takes its number.
  PNX_ComboBoxSelect(cmbDVPT, m_openPseq);
  // m_asRead is reset before the read, so a failed read leaves it empty instead of holding the
  // previous pattern's snapshot.
  m_asRead = {};
  try {
    // The snapshot goes to update, apply, remove and resetToCommon with every save of this
    // pattern.
    m_asRead = m_store.asRead(m_owner, m_openPseq, cmbDVPT->currentText());
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmCircleEdit_Initialize"), e);
  }
  // The items must load before the purposes, because the drop-down entries of the main grid are
  // built from m_items.
  frmCircleEdit_Initialize_Sub();
  frmCircleEdit_Initialize_Main();
  // This baseline is what savedItems compares against and what update and apply receive by
  // pointer.
  m_shown = {cmbDVPT->currentText(), itemInputs(), assignmentInputs()};
  m_loading = false;
}

// A deleted record closes the dialog. A changed record reloads the pattern from the store. Only
// Saved returns true, so callers skip their success message and log line in every other case,
// including after the reject.
bool frmCircleEdit::afterSave(SaveActionResult result) {
  if (result == SaveActionResult::RecordDeleted) reject();
  if (result == SaveActionResult::RecordChanged) frmCircleEdit_Initialize();
  return result == SaveActionResult::Saved;
}

void frmCircleEdit::frmCircleEdit_Initialize_Sub() {
  spdSub->setRedraw(false);
  try {
    // The items are cleared before the load, so a load that throws leaves no stale items behind
    // the drop-down entries.
    m_items.clear();
    spdSub->setMaxRows(0);
    m_items = m_store.loadItems(m_owner, m_openPseq);
    // The grid always gets kPatternItems rows, with row n holding item n. Numbers with no stored
    // item stay as blank rows that can be filled in.
    for (int n = 1; n <= kPatternItems; ++n) {
      const int row = spdSub->addRow();
      if (!m_items.contains(n)) continue;
      spdSub->setText(SubName, row, m_items[n].name);
      spdSub->setValue(SubShown, row, m_items[n].shown ? 1 : 0);
    }
  } catch (const std::exception& e) {
    spdSub->setRedraw(true);
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmCircleEdit_Initialize_Sub"), e);
    return;
  }
  spdSub->setRedraw(true);
}

void frmCircleEdit::frmCircleEdit_Initialize_Main() {
  spdMain->setRedraw(false);
  try {
    QMap<int, int> entryOfItem;
    // entryOfItem maps each item number to its index in the drop-down entries.
    const QStringList entries = PatternStore::dropDownEntries(m_items, &entryOfItem);
    spdMain->setMaxRows(0);
    spdMain->setComboList(MainItem, -1, entries);
    for (const PurposeRow& p : m_store.loadPurposes(m_owner, m_openPseq)) {
      const int row = spdMain->addRow();
      spdMain->setText(MainCategory, row, p.ctName);
      spdMain->setText(MainPurpose, row, p.dvName);
      // A purpose under a hidden or missing item shows "指定なし".
      spdMain->setValue(MainItem, row, entryOfItem.value(p.dspseq, 0));
      spdMain->setText(MainCtno, row, QString::number(p.dvctno));
      spdMain->setText(MainDvno, row, QString::number(p.dvno));
    }
  } catch (const std::exception& e) {
    spdMain->setRedraw(true);
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmCircleEdit_Initialize_Main"), e);
    return;
  }
  spdMain->setRedraw(true);
}

// Called after a ChoiceChangedRefusal, when the stored purposes no longer match the grid.
void frmCircleEdit::rereadPurposes() {
  // The purposes as stored now; one still there by its category and name keeps the item the
  // user chose for it.
  QHash<QPair<QString, QString>, QString> chosen;
  // The key is category plus purpose text and the value is the entry text, not its index, because
  // the entry list is rebuilt by the reload.
  for (int row = 1; row <= spdMain->maxRows(); ++row)
    chosen.insert({spdMain->text(MainCategory, row), spdMain->text(MainPurpose, row)}, spdMain->text(MainItem, row));
  frmCircleEdit_Initialize_Main();
  // Only the assignment baseline is renewed; the item baseline keeps what was shown before.
  m_shown.assignment = assignmentInputs();
  const QStringList entries = PatternStore::dropDownEntries(m_items);
  for (int row = 1; row <= spdMain->maxRows(); ++row) {
    const auto it = chosen.constFind({spdMain->text(MainCategory, row), spdMain->text(MainPurpose, row)});
    // A choice is restored only when its entry still exists; otherwise the row keeps the stored
    // item.
    if (it != chosen.constEnd() && entries.contains(*it)) spdMain->setValue(MainItem, row, entries.indexOf(*it));
  }
}

// In default edit only update and move are on. Otherwise, when enabled, add, update and move are
// on, delete needs pseq > 0 and the reset needs pseq == 0; for example pseq 0 enables the reset
// but not delete. When disabled, every button is off.
void frmCircleEdit::frmCircleEdit_sbCmdEnabled(bool enable, int pseq) {
  bool add = false, update = false, move = false, del = false, dflt = false;
  if (m_defultEdit) {
    update = move = true;
  } else if (enable) {
    add = update = move = true;
    del = pseq > 0;
    dflt = pseq == 0;
  }
  cmdAdd->setEnabled(add);
  cmdUpdate->setEnabled(update);
  cmdMove->setEnabled(move);
  cmdDel->setEnabled(del);
  cmdDefault->setEnabled(dflt);
}

void frmCircleEdit::cmbDVPT_Click(int index) {
  // A negative index is ignored.
  if (index < 0) return;
  const int pseq = cmbDVPT->itemData(index).toInt();
  // During a load the buttons follow the pattern being loaded. A user's pick locks the grids and
  // every button until 検索.
  if (m_loading) {
    frmCircleEdit_sbCmdEnabled(true, pseq);
  } else {
    // Another pattern picked: the grids still show the previous one until 検索.
    DVCTFrame->setEnabled(false);
    frmCircleEdit_sbCmdEnabled(false, -1);
  }
  // The number is taken in both cases; the next frmCircleEdit_Initialize reads that pattern.
  m_openPseq = pseq;
}

QList<PatternItemInput> frmCircleEdit::itemInputs() const {
  QList<PatternItemInput> items;
  for (int row = 1; row <= spdSub->maxRows(); ++row)
    items.append({spdSub->text(SubName, row), spdSub->text(SubShown, row)});
  return items;
}

QList<PatternItemInput> frmCircleEdit::savedItems() const {
  // A name cell entered and left as it was gives back what its editor shows (a line break as a
  // blank): that is no change of the stored name.
  QList<PatternItemInput> items = itemInputs();
  // Row 1's name format is used to compare every row.
  const CellFormat name = spdSub->cellFormat(SubName, 1);
  // Rows are paired by position, only as far as the shorter of the two lists.
  for (int i = 0; i < items.size() && i < m_shown.items.size(); ++i)
    if (items[i].shown == m_shown.items[i].shown && name.typedText(items[i].name) == name.typedText(m_shown.items[i].name))
      items[i] = m_shown.items[i];
  return items;
}

QList<PurposeAssignment> frmCircleEdit::assignmentInputs() const {
  QList<PurposeAssignment> rows;
  for (int row = 1; row <= spdMain->maxRows(); ++row)
    rows.append({spdMain->text(MainCtno, row).toInt(), spdMain->text(MainDvno, row).toInt(),
                 PatternStore::itemOfEntry(m_items, spdMain->value(MainItem, row).toInt()), spdMain->text(MainPurpose, row)});
  return rows;
}

bool frmCircleEdit::frmCircleEdit_fnCheck(SaveMode mode) {
  NameCheck c;
  try {
    // The last argument is true outside default edit.
    c = m_store.check(m_owner, mode, cmbDVPT->currentText(), m_openPseq, !m_defultEdit);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmCircleEdit_fnCheck"), e);
    return false;
  }
  if (c.passed()) return true;
  PNX_MsgBox(m_ctx, c.message, MsgStyle::Warning, QStringLiteral("警告"));
  // When the default pattern has been renamed, the combo text goes back to the personal default
  // name after the warning.
  if (c.fault == NameCheck::DefaultRenamed) cmbDVPT->setEditText(QString::fromUtf8(kPersonalDefaultName));
  // Focus goes back to the name except for the too-long and too-many faults.
  if (c.fault != NameCheck::TooLong && c.fault != NameCheck::TooMany) cmbDVPT->setFocus();
  return false;
}

void frmCircleEdit::logAction(const QString& caption, const QString& name) {
  PNX_WriteLog(m_ctx, QStringLiteral("【%1】集計パターン名 : %2").arg(caption, name));
}

void frmCircleEdit::cmdSearch_Click() {
  DVCTFrame->setEnabled(true);
  const QString text = cmbDVPT->currentText();
  if (text.isEmpty()) {
    PNX_MsgBox(m_ctx, QStringLiteral("集計パターン名を入力してください。"), MsgStyle::Warning, QStringLiteral("警告"));
    cmbDVPT->setFocus();
    return;
  }
  const int index = cmbDVPT->currentIndex();
  // Typed text that differs from the selected item is looked up by text; no match means no such
  // pattern exists yet.
  if (index < 0 || cmbDVPT->itemText(index) != text) {
    if (PNX_ComboBoxSelectText(cmbDVPT, text) < 0) {
      PNX_MsgBox(m_ctx, QStringLiteral("集計パターンを追加してください。"), MsgStyle::Warning, QStringLiteral("警告"));
      cmbDVPT->setFocus();
      return;
    }
  }
  frmCircleEdit_sbCmdEnabled(true, cmbDVPT->currentData().toInt());
  DVCTFrame->setEnabled(true);
  frmCircleEdit_Initialize();
}

void frmCircleEdit::cmdAdd_Click() {
  if (!frmCircleEdit_fnCheck(SaveMode::Add)) return;
  const QString name = cmbDVPT->currentText();
  int pseq = -1;
  bool choiceChanged = false;
  // The refusal is noted and then rethrown, so the store action still reports it and add counts as
  // failed.
  const bool added = PNX_RunStoreAction(m_ctx, QStringLiteral("cmdAdd_Click"), [&] {
    try {
      pseq = m_store.add(m_owner, name, itemInputs(), assignmentInputs());
    } catch (const ChoiceChangedRefusal&) {
      choiceChanged = true;
      throw;
    }
  });
  // The purposes are read again even though the add failed, so the grid shows the choices now
  // stored.
  if (choiceChanged) rereadPurposes();
  if (!added) return;
  // The new pattern's number becomes the open one before the reload.
  m_openPseq = pseq;
  frmCircleEdit_Initialize();
  PNX_MsgBox(m_ctx, QStringLiteral("集計パターンを追加しました。"), MsgStyle::Information, QStringLiteral("確認"));
  logAction(cmdAdd->text(), name);
}

void frmCircleEdit::cmdUpdate_Click() {
  if (!frmCircleEdit_fnCheck(SaveMode::Update)) return;
  const QString name = cmbDVPT->currentText();
  bool choiceChanged = false;
  const SaveActionResult result = PNX_RunSaveAction(m_ctx, QStringLiteral("cmdUpdate_Click"), [&] {
    try {
      // savedItems keeps name cells the user left unchanged from counting as changes.
      m_store.update(m_owner, m_openPseq, name, savedItems(), assignmentInputs(), m_asRead, &m_shown);
    } catch (const ChoiceChangedRefusal&) {
      choiceChanged = true;
      throw;
    }
  });
  if (choiceChanged) rereadPurposes();
  if (!afterSave(result)) return;
  frmCircleEdit_Initialize();
  PNX_MsgBox(m_ctx, QStringLiteral("集計パターンを更新しました。"), MsgStyle::Information, QStringLiteral("確認"));
  logAction(cmdUpdate->text(), name);
}

void frmCircleEdit::cmdMove_Click() {
  if (!frmCircleEdit_fnCheck(SaveMode::Update)) return;
  const QString name = cmbDVPT->currentText();
  // Apply saves the items only; the purpose assignments are not passed.
  if (!afterSave(PNX_RunSaveAction(m_ctx, QStringLiteral("cmdMove_Click"),
                                   [&] { m_store.apply(m_owner, m_openPseq, name, savedItems(), m_asRead, &m_shown); })))
    return;
  frmCircleEdit_Initialize();
  PNX_MsgBox(m_ctx, QStringLiteral("カテゴリを反映しました。"), MsgStyle::Information, QStringLiteral("確認"));
}

void frmCircleEdit::cmdDel_Click() {
  // DefaultButton2 makes No the default answer.
  if (PNX_MsgBox(m_ctx, QStringLiteral("削除してよろしいですか？"),
                 MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2,
                 QStringLiteral("質問")) != MsgAnswer::Yes)
    return;
  const QString name = cmbDVPT->currentText();
  if (!afterSave(PNX_RunSaveAction(m_ctx, QStringLiteral("cmdDel_Click"),
                                   [&] { m_store.remove(m_owner, m_openPseq, m_asRead); })))
    return;
  PNX_MsgBox(m_ctx, QStringLiteral("集計パターンを削除しました。"), MsgStyle::Information, QStringLiteral("確認"));
  logAction(cmdDel->text(), name);
  // The grids keep showing the deleted pattern, disabled, until 検索.
  m_openPseq = 0;
  PNX_ComboSet_DVPT(m_ctx, cmbDVPT, m_owner);
  PNX_ComboBoxSelect(cmbDVPT, 0);
}

void frmCircleEdit::cmdDefault_Click() {
  if (!frmCircleEdit_fnCheck(SaveMode::Update)) return;
  if (PNX_MsgBox(m_ctx, QStringLiteral("共通の初期設定に戻します。\r\nよろしいですか？"),
                 MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2,
                 QStringLiteral("質問")) != MsgAnswer::Yes)
    return;
  HourGlass wait;
  bool reset = false;
  if (!afterSave(PNX_RunSaveAction(m_ctx, QStringLiteral("frmCircleDefultEdit_Update"),
                                   [&] { reset = m_store.resetToCommon(m_owner, m_openPseq, m_asRead); })))
    return;
  // When resetToCommon reports no reset, there is no reload and no message.
  if (!reset) return;
  frmCircleEdit_Initialize();
  PNX_MsgBox(m_ctx, QStringLiteral("集計パターンを初期設定に戻しました。"), MsgStyle::Information,
             QStringLiteral("確認"));
}
