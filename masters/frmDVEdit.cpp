/*
 * Edits one purpose, its category, name and mark, kept on up to three rows that are saved and
 * deleted together. fillBoxes clears m_rows and fills the category box. loadRecord first collects
 * the purpose's row numbers into m_rows, then reads the purpose itself, and both m_rows and
 * m_asRead go to update and remove. inputCheck also refuses a reserved mark. save records the
 * category and row it wrote in m_savedCtno and m_savedDvno for keyText.
 */
#include "masters/frmDVEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <stdexcept>

#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "platform/run/MessagePresenter.h"
#include "shell/ComboFill.h"

frmDVEdit::frmDVEdit(RunContext& ctx, QWidget* parent)
    : MasterEdit(ctx, QStringLiteral("frmDVEdit"), QStringLiteral("分類編集画面"), QStringLiteral("分類編集"),
                 kPurposeWord, parent) {
  cmbDVCT = new QComboBox(this);
  cmbDVCT->setObjectName(QStringLiteral("cmbDVCT"));
  txtBunruiName = new QLineEdit(this);
  txtBunruiName->setObjectName(QStringLiteral("txtBunruiName"));
  txtBunruiName->setMaxLength(50);
  txtBunruiName->setMinimumWidth(340);
  txtBunruiMark = new QLineEdit(this);
  txtBunruiMark->setObjectName(QStringLiteral("txtBunruiMark"));
  txtBunruiMark->setMaxLength(2);
  txtBunruiMark->setFixedWidth(64);
  addField("lblBunruiCT", QStringLiteral("分類カテゴリ名"), cmbDVCT);
  addField("lblBunruiName", QStringLiteral("分類名"), txtBunruiName);
  addField("lblBunruiMark", QStringLiteral("分類記号"), txtBunruiMark, false);
  finishLayout();
}

void frmDVEdit::fillBoxes() {
  // Cleared on each fill so that rows from an earlier record do not remain when fewer are found.
  m_rows = {0, 0, 0};
  PNX_ComboSet_CTName(m_ctx, cmbDVCT, false);
  PNX_Combo_ChangeHeight(this);
  if (isAddMode()) PNX_ComboBoxSelect(cmbDVCT, m_dvctno);
}

bool frmDVEdit::loadRecord() {
  PurposeStore store(m_ctx);
  try {
    const QList<int> rows = store.rowNumbers(m_dvctno, m_dvno);
    // At most three are copied. Example: rows {12, 13} give m_rows {12, 13, 0}.
    for (int k = 0; k < rows.size() && k < 3; ++k) m_rows[k] = rows.at(k);
    // With four or more rows, the first three are kept, the error is reported under GetDVNO, and
    // the read below still runs.
    if (rows.size() > 3) throw std::runtime_error("four or more rows share the purpose's category and name");
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, procedure("GetDVNO"), e);
  }
  try {
    const std::optional<PurposeListRow> r = store.read(m_dvctno, m_dvno);
    if (!r) return false;
    // The row numbers go into the record as read, so remove acts on the same rows.
    m_asRead = store.asRead(m_dvctno, m_rows, r->dvname);
    // A deleted category is not in the box: it shows blank, is named, and stays unless the
    // user chooses a category.
    showStoredChoice(cmbDVCT, "DVCTNO", r->dvctno, storedChoiceText(kCategoryChoice, r->dvctno));
    txtBunruiName->setText(r->dvname);
    txtBunruiMark->setText(r->dvmark);
    return PNX_ShowStoredDeleted(r->delFlg, m_unshown);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, procedure("GetData"), e);
    return false;
  }
}

bool frmDVEdit::inputCheck() {
  auto refuse = [this](const QString& text, QWidget* focus) {
    PNX_MsgBox(m_ctx, text, MsgStyle::Warning, QStringLiteral("警告"));
    focus->setFocus();
    return false;
  };
  if (PNX_IsBlank(cmbDVCT->currentText()) && !keepsStored("DVCTNO"))
    return refuse(QStringLiteral("分類カテゴリが指定されていません。"), cmbDVCT);
  if (PNX_IsBlank(txtBunruiName->text()))
    return refuse(QStringLiteral("分類名が入力されていません。"), txtBunruiName);
  if (PNX_IsBlank(txtBunruiMark->text()))
    return refuse(QStringLiteral("分類記号が入力されていません。"), txtBunruiMark);
  // On the mark as it will be written; whether another purpose has it is asked by the save.
  const QString reserved = PurposeStore::reservedMarkText(PurposeStore::storedText(txtBunruiMark->text(), isAddMode()));
  if (!reserved.isEmpty()) return refuse(reserved, txtBunruiMark);
  return true;
}

ColumnValues frmDVEdit::boxColumns() const {
  return PurposeStore::columns(cmbDVCT->currentData().toInt(), txtBunruiName->text(), txtBunruiMark->text());
}

void frmDVEdit::save(bool adding) {
  PurposeStore store(m_ctx);
  int ctno = cmbDVCT->currentData().toInt();
  QList<ChoiceAsRead> choices;
  // The category as the box shows it, when PNX_ComboChoice gives one, goes with the insert or
  // update.
  if (const auto category = PNX_ComboChoice(cmbDVCT, kCategoryChoice)) choices << *category;
  if (adding) {
    m_savedDvno = store.insert(ctno, txtBunruiName->text(), txtBunruiMark->text(), choices);
  } else {
    // The rows are updated under the category they were read with, m_dvctno.
    store.update(m_rows, m_dvctno, boxColumns(), m_edit, choices);
    // After an update, both the key and the saved row become the first row found.
    m_dvno = m_rows[0];
    m_savedDvno = m_rows[0];
    // The category kept from the record (the box showed none) is the one the log line names.
    if (keepsStored("DVCTNO")) ctno = m_dvctno;
  }
  // Kept for keyText and getDVCTNO.
  m_savedCtno = ctno;
}

void frmDVEdit::rereadChoices() {
  rereadBox(cmbDVCT, [this] { PNX_ComboSet_CTName(m_ctx, cmbDVCT, false); });
}

void frmDVEdit::remove() {
  // The keys logged are those the record was opened with.
  PurposeStore(m_ctx).remove(m_rows, m_dvctno, m_asRead);
  m_savedCtno = m_dvctno;
  m_savedDvno = m_dvno;
}

QString frmDVEdit::keyText() const {
  return QStringLiteral("分類カテゴリNo : %1 分類No : %2").arg(m_savedCtno).arg(m_savedDvno);
}

// Zeroing m_dvno makes isAddMode true.
void frmDVEdit::resetKeys() {
  m_dvctno = 0;
  m_dvno = 0;
}
