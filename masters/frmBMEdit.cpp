/*
 * Edits one department, its office and its name, on the MasterEdit frame through the overrides
 * below. fillBoxes fills the office box; loadRecord reads the department by m_bmno, keeps the
 * record as read in m_asRead and its office in m_storedBsno. inputCheck guards the office and the
 * name, and save inserts or updates. save and remove leave the keys they wrote in m_savedBsno and
 * m_savedBmno, which keyText formats and getBSNO/getBMNO return. resetKeys zeroes both keys, and
 * since isAddMode is m_bmno < 1 that turns the screen to adding.
 */
#include "masters/frmBMEdit.h"

#include <QComboBox>
#include <QLineEdit>

#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "masters/DepartmentStore.h"
#include "platform/run/MessagePresenter.h"
#include "shell/ComboFill.h"

// Each field is added with addField before finishLayout. Reloading the login after an update is
// switched on; isOwnRecord tells whether the department being edited is the login's own.
frmBMEdit::frmBMEdit(RunContext& ctx, QWidget* parent)
    : MasterEdit(ctx, QStringLiteral("frmBMEdit"), QStringLiteral("部門編集画面"), QStringLiteral("部門編集"),
                 kDepartmentWord, parent) {
  cmbZigyou = new QComboBox(this);
  cmbZigyou->setObjectName(QStringLiteral("cmbZigyou"));
  txtBMName = new QLineEdit(this);
  txtBMName->setObjectName(QStringLiteral("txtBMName"));
  txtBMName->setMaxLength(50);
  txtBMName->setMinimumWidth(340);
  addField("lblBSName", QStringLiteral("事業所名"), cmbZigyou);
  addField("lblBumon", QStringLiteral("部門名"), txtBMName);
  finishLayout();
  setReloadLoginAfterUpdate(true);
}

void frmBMEdit::fillBoxes() {
  PNX_ComboSet_BSName(m_ctx, cmbZigyou, false);
  PNX_Combo_ChangeHeight(this);
  // Only a new department starts on the office passed in BSNO; when editing, loadRecord sets the
  // box from the record instead.
  if (isAddMode()) PNX_ComboBoxSelect(cmbZigyou, m_bsno);
}

bool frmBMEdit::loadRecord() {
  try {
    DepartmentStore store(m_ctx);
    const std::optional<DepartmentRow> r = store.read(m_bmno);
    // A department that is not found is a plain failure, with no message here.
    if (!r) return false;
    // The record as read is kept so that remove can hand it to DepartmentStore::remove.
    m_asRead = store.asRead(m_bmno, r->bmname);
    // A deleted office is not in the box: it shows blank, is named, and stays unless the user
    // chooses an office.
    m_storedBsno = r->bsno;
    showStoredChoice(cmbZigyou, "BSNO", r->bsno, storedChoiceText(kOfficeChoice, r->bsno));
    txtBMName->setText(r->bmname);
    // The result of PNX_ShowStoredDeleted, given the deleted flag and the values the boxes could
    // not show, becomes the result of the load.
    return PNX_ShowStoredDeleted(r->delFlg, m_unshown);
  } catch (const std::exception& e) {
    // Any exception during the read is reported under this screen's GetData procedure and counts
    // as a failed load.
    PNX_UnexpectedError(m_ctx, procedure("GetData"), e);
    return false;
  }
}

// Compares the department being edited with the login's department number.
bool frmBMEdit::isOwnRecord() const { return m_bmno == m_ctx.login.bmno; }

bool frmBMEdit::inputCheck() {
  auto refuse = [this](const QString& text, QWidget* focus) {
    PNX_MsgBox(m_ctx, text, MsgStyle::Warning, QStringLiteral("警告"));
    focus->setFocus();
    return false;
  };
  // Example: a department stored under a deleted office shows a blank box, but keepsStored("BSNO")
  // holds, so it is accepted and the stored office stays.
  if (cmbZigyou->currentText().isEmpty() && !keepsStored("BSNO")) return refuse(QStringLiteral("事業所が選択されていません。"), cmbZigyou);
  if (PNX_IsBlank(txtBMName->text())) return refuse(QStringLiteral("部門名が入力されていません。"), txtBMName);
  return true;
}

ColumnValues frmBMEdit::boxColumns() const {
  return DepartmentStore::columns(cmbZigyou->currentData().toInt(), txtBMName->text());
}

void frmBMEdit::save(bool adding) {
  DepartmentStore store(m_ctx);
  int bsno = cmbZigyou->currentData().toInt();
  QList<ChoiceAsRead> choices;
  // The office as the box shows it, when PNX_ComboChoice gives one, goes to insert or update along
  // with the columns.
  if (const auto office = PNX_ComboChoice(cmbZigyou, kOfficeChoice)) choices << *office;
  if (adding) {
    m_savedBmno = store.insert(bsno, txtBMName->text(), choices);
  } else {
    store.update(m_bmno, boxColumns(), m_edit, choices);
    m_savedBmno = m_bmno;
    // The office kept from the record (the box showed none) is the one the log line names.
    if (keepsStored("BSNO")) bsno = m_storedBsno;
  }
  // Kept for keyText and getBSNO.
  m_savedBsno = bsno;
}

void frmBMEdit::rereadChoices() {
  rereadBox(cmbZigyou, [this] { PNX_ComboSet_BSName(m_ctx, cmbZigyou, false); });
}

void frmBMEdit::remove() {
  DepartmentStore(m_ctx).remove(m_bmno, m_asRead);
  // The office logged is m_bsno, the one set through setBSNO, not m_storedBsno.
  m_savedBsno = m_bsno;
  m_savedBmno = m_bmno;
}

QString frmBMEdit::keyText() const {
  return QStringLiteral("事業所No : %1 部門No : %2").arg(m_savedBsno).arg(m_savedBmno);
}

void frmBMEdit::resetKeys() {
  m_bsno = 0;
  m_bmno = 0;
}
