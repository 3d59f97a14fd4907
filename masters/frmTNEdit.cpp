#include "masters/frmTNEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "masters/StaffStore.h"
#include "platform/run/MessagePresenter.h"
#include "shell/ComboFill.h"
#include "shell/TextRule.h"

// Characters no keyboard types into these boxes; eight of them show as eight "*".
const QString frmTNEdit::kUnchangedPassword = QString(8, QChar(0xE000));

namespace {

QLineEdit* halfWidthBox(QWidget* parent, const char* name, bool password) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setMaxLength(8);
  e->setFixedWidth(140);
  // User IDs and passwords are typed in half-width characters only.
  e->setAttribute(Qt::WA_InputMethodEnabled, false);
  e->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
  if (password) {
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  }
  return e;
}

}  // namespace

frmTNEdit::frmTNEdit(RunContext& ctx, QWidget* parent)
    : MasterEdit(ctx, QStringLiteral("frmTNEdit"), QStringLiteral("担当者編集画面"), QStringLiteral("担当者編集"),
                 kStaffWord, parent) {
  cmbBumon = new QComboBox(this);
  cmbBumon->setObjectName(QStringLiteral("cmbBumon"));
  cmbBumon->setMinimumWidth(220);
  txtTNName = new QLineEdit(this);
  txtTNName->setObjectName(QStringLiteral("txtTNName"));
  txtTNName->setMaxLength(50);
  txtTNName->setMinimumWidth(300);
  txtUserID = halfWidthBox(this, "txtUserID", false);
  txtPassWord = halfWidthBox(this, "txtPassWord", true);
  txtPassWordK = halfWidthBox(this, "txtPassWordK", true);
  chkAdmin = new QCheckBox(QStringLiteral("管理者"), this);
  chkAdmin->setObjectName(QStringLiteral("chkAdmin"));
  addField("lblBumon", QStringLiteral("部門名"), cmbBumon, false);
  addField("lblTNName", QStringLiteral("担当者名"), txtTNName);
  addField("lblUserID", QStringLiteral("ユーザーＩＤ"), txtUserID, false);
  addField("lblPassWord", QStringLiteral("パスワード"), txtPassWord, false);
  addField("lblPassWordK", QStringLiteral("パスワード確認"), txtPassWordK, false);
  addField("lblAdmin", QStringLiteral("管理者権限"), chkAdmin, false);
  finishLayout();
  setReloadLoginAfterUpdate(true);
}

void frmTNEdit::fillBoxes() {
  PNX_ComboSet_Bumon(m_ctx, cmbBumon, false);
  PNX_Combo_ChangeHeight(this);
  PNX_ComboBoxSelect(cmbBumon, m_bmno);
  if (!isAddMode()) {
    txtPassWord->setText(kUnchangedPassword);
    txtPassWordK->setText(kUnchangedPassword);
  }
}

bool frmTNEdit::loadRecord() {
  try {
    StaffStore store(m_ctx);
    const std::optional<StaffRow> r = store.read(m_tnno);
    if (!r) return false;
    m_asRead = store.asRead(m_tnno, r->tnname);
    txtTNName->setText(r->tnname);
    // A deleted department, or one of another office, is not in the box: it shows blank, is
    // named, and stays unless the user chooses a department.
    m_storedBmno = r->bmno;
    showStoredChoice(cmbBumon, "BMNO", r->bmno, storedChoiceText(kDepartmentChoice, r->bmno));
    txtUserID->setText(r->userId.toUpper());
    // An ID another tool stored in lower case shows in upper case, as the login reads it.
    if (txtUserID->text() != r->userId) m_unshown.add(PNX_FieldName(this, txtUserID), r->userId, txtUserID->text());
    chkAdmin->setChecked(r->admin);
    if (r->adminFlag != 0 && r->adminFlag != 1)
      m_unshown.add(PNX_FieldName(this, chkAdmin), QString::number(r->adminFlag), chkAdmin->text());
    return PNX_ShowStoredDeleted(r->delFlg, m_unshown);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, procedure("GetData"), e);
    return false;
  }
}

bool frmTNEdit::isOwnRecord() const { return m_tnno == m_ctx.login.tnno; }

void frmTNEdit::upperCase(QLineEdit* box) {
  if (!box->text().isEmpty() && box->text() != box->text().toUpper()) box->setText(box->text().toUpper());
}

bool frmTNEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == txtUserID || watched == txtPassWord || watched == txtPassWordK)
      upperCase(static_cast<QLineEdit*>(watched));
  }
  return MasterEdit::eventFilter(watched, event);
}

bool frmTNEdit::passwordUnchanged() const {
  return !isAddMode() && txtPassWord->text() == kUnchangedPassword && txtPassWordK->text() == kUnchangedPassword;
}

bool frmTNEdit::inputCheck() {
  auto refuse = [this](const QString& text, QWidget* focus) {
    PNX_MsgBox(m_ctx, text, MsgStyle::Warning, QStringLiteral("警告"));
    focus->setFocus();
    return false;
  };
  // A save from the keyboard may not have left the box that upper-cases on leaving.
  for (QLineEdit* box : {txtUserID, txtPassWord, txtPassWordK}) upperCase(box);
  if (PNX_IsBlank(txtTNName->text())) return refuse(QStringLiteral("担当者名が入力されていません。"), txtTNName);
  if (cmbBumon->currentText().isEmpty() && !keepsStored("BMNO")) return refuse(QStringLiteral("部門が選択されていません。"), cmbBumon);
  const QString userId = PNX_Trim(txtUserID->text());
  if (PNX_IsBlank(userId)) return refuse(QStringLiteral("ユーザIDが入力されていません。"), txtUserID);
  if (!PNX_IsSingleByte(userId)) return refuse(QStringLiteral("ユーザIDには全角文字を使用できません。"), txtUserID);
  if (passwordUnchanged()) return true;
  if (txtPassWord->text() != txtPassWordK->text())
    return refuse(QStringLiteral("パスワードが一致しません。"), txtPassWord);
  const QString password = PNX_Trim(txtPassWord->text());
  if (password.isEmpty()) return true;  // a user may have no password
  if (!PNX_IsSingleByte(password))
    return refuse(QStringLiteral("パスワードには全角文字を使用できません。"), txtPassWord);
  return true;
}

StaffInput frmTNEdit::input() const {
  StaffInput in;
  in.name = txtTNName->text();
  // The blank first entry has no department.
  in.bmno = cmbBumon->currentIndex() > 0 ? cmbBumon->currentData().toInt() : 0;
  in.userId = txtUserID->text();
  in.admin = chkAdmin->isChecked();
  return in;
}

ColumnValues frmTNEdit::boxColumns() const { return StaffStore::columns(input()); }

void frmTNEdit::save(bool adding) {
  StaffStore store(m_ctx);
  const StaffInput in = input();
  QList<ChoiceAsRead> choices;
  if (const auto department = PNX_ComboChoice(cmbBumon, kDepartmentChoice)) choices << *department;
  m_savedBmno = in.bmno;
  if (adding) {
    m_savedTnno = store.insert(in, txtPassWord->text(), choices);
  } else {
    std::optional<QString> password;
    if (!passwordUnchanged()) password = txtPassWord->text();
    store.update(m_tnno, in, password, m_edit, choices);
    m_savedTnno = m_tnno;
    // The department kept from the record (the box showed none) is the one the log names.
    if (keepsStored("BMNO")) m_savedBmno = m_storedBmno;
  }
}

void frmTNEdit::rereadChoices() {
  rereadBox(cmbBumon, [this] { PNX_ComboSet_Bumon(m_ctx, cmbBumon, false); });
}

void frmTNEdit::remove() {
  StaffStore(m_ctx).remove(m_tnno, m_asRead);
  m_savedTnno = m_tnno;
  // The department shown at the moment of the delete, not the one passed in; the stored one
  // when the box could not show it.
  m_savedBmno = keepsStored("BMNO") ? m_storedBmno : input().bmno;
}

QString frmTNEdit::keyText() const {
  return QStringLiteral("部門No : %1 担当者No : %2").arg(m_savedBmno).arg(m_savedTnno);
}

void frmTNEdit::resetKeys() {
  m_tnno = 0;
  m_bmno = 0;
}
