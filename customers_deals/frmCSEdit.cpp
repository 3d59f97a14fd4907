#include "customers_deals/frmCSEdit.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "shell/Codes.h"
#include "shell/ComboFill.h"
#include "shell/DateInput.h"
#include "shell/EscapeGuard.h"
#include "core/Exclusive.h"
#include "shell/HourGlass.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "shell/StandardIcon.h"
#include "shell/StoredDateBox.h"
#include "shell/StoredTextBoxes.h"
#include "shell/TextRule.h"
#include "customers_deals/ScreenParts.h"
#include "platform/run/MessagePresenter.h"
#include "platform/text/LengthValidator.h"
#include "platform/text/TypedNumber.h"
#include "schedule/EntryStore.h"
#include "schedule/ReadTransaction.h"

using namespace screen_parts;

namespace {

const QString kLogName = QStringLiteral("顧客編集画面");
constexpr int kQuestion = MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2;  // 292

// The post-code box lets digits, "-", one "." and control keys through, as the rate box
// digits and one "."; a paste is checked on save.
class PostNoFilter : public QObject {
 public:
  explicit PostNoFilter(QLineEdit* edit) : QObject(edit), m_edit(edit) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_edit || event->type() != QEvent::KeyPress) return false;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text.isEmpty() || text == QStringLiteral("-")) return false;
    const ushort c = text.at(0).unicode();
    return !PNX_IsNumInput(c < 128 ? c : 128, m_edit->text());
  }

 private:
  QLineEdit* m_edit;
};

QString padded(int value, int digits) { return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0')); }

// The rule of a code box, which always shows its code zero-filled to all its digits: digits go
// in half-width as every typed number reads them, blanks and line breaks around a pasted code
// (from a mail or a sheet) are no part of it, and the fill's zeros give way to digits put in
// after them ("00000" and a pasted "123" give "00123"). A code is taken whole or not at all: a
// paste or input that is no number or does not fit is refused (refused()), to be told, and the
// box stays as it was; one key into a full box changes nothing, as in any box.
class CodeBoxRule : public LengthValidator {
 public:
  CodeBoxRule(int digits, QLineEdit* box) : LengthValidator(digits, Unit::Characters, box), m_shown(box->text()) {}
  State validate(QString& input, int& pos) const override {
    input = PNX_HalfWidthNumber(input);
    PNX_DropBlanksAround(input, pos);
    while (input.size() > limit() && input.startsWith(u'0')) {
      input.remove(0, 1);
      if (pos > 0) --pos;
    }
    const bool digits = std::all_of(input.cbegin(), input.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const bool oneKey = pos > 0 && input.left(pos - 1) + input.mid(pos) == m_shown;
    m_refused = !digits || (input.size() > limit() && !(oneKey && m_shown.size() >= limit()));
    if (m_refused) return Invalid;
    if (input.size() > limit()) {
      input = m_shown;
      pos = qMin(pos - 1, int(input.size()));
    }
    m_shown = input;
    return Acceptable;
  }
  bool refused() const { return m_refused; }

 private:
  mutable QString m_shown;
  mutable bool m_refused = false;
};

// A click in a code box selects the whole code, as its focus does: digits put in at a caret
// between the others could only push the code out of its box.
class SelectCodeOnClick : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) PNX_SelectAllLate(qobject_cast<QWidget*>(watched));
    return false;
  }
};



// The item data of the selected entry when its text is not blank, else none.
std::optional<int> comboValue(const QComboBox* cmb) {
  if (cmb->currentIndex() < 0 || cmb->currentText().trimmed().isEmpty()) return std::nullopt;
  return cmb->currentData().toInt();
}

void fillDays(QComboBox* cmb) {
  cmb->clear();
  cmb->addItem(QString(), 0);
  for (int d = 1; d <= kCustomerLastDay; ++d) cmb->addItem(QString::number(d), d);
}

}  // namespace

frmCSEdit::frmCSEdit(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
  HourGlass wait;
  setObjectName(QStringLiteral("frmCSEdit"));
  setWindowTitle(QStringLiteral("顧客編集"));
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));

  lblCSCD = caption(this, QStringLiteral("得意先コード"), "lblCSCD");
  txtCSCD1 = textBox(this, "txtCSCD1", false);
  txtCSCD1->setText(QStringLiteral("00000"));
  Label2 = caption(this, QStringLiteral("－"), "Label2");
  txtCSCD2 = textBox(this, "txtCSCD2", false);
  txtCSCD2->setText(QStringLiteral("000"));
  // The boxes take as many digits as the code and its sub-number have.
  const std::pair<QLineEdit*, int> codeBoxes[] = {{txtCSCD1, kCustomerCodeDigits}, {txtCSCD2, kCustomerCodeSubDigits}};
  for (const auto& [t, digits] : codeBoxes) {
    auto* rule = new CodeBoxRule(digits, t);
    t->setValidator(rule);
    t->installEventFilter(new SelectCodeOnClick(t));
    t->setFixedWidth(t->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    t->setAlignment(Qt::AlignRight);
    const QString message = (t == txtCSCD1 ? QStringLiteral("得意先コード") : QStringLiteral("得意先コード(追番)")) +
                            QStringLiteral("は%1桁までの数値で入力してください。").arg(digits);
    connect(t, &QLineEdit::inputRejected, this, [this, t, rule, message] {
      if (!rule->refused() || t->property("pnxCodeRefusalPending").toBool()) return;
      // Said once the paste is done, as the other refusals are; a text the program set stays
      // as set and is no one's input.
      t->setProperty("pnxCodeRefusalPending", true);
      QTimer::singleShot(0, t, [this, t, message, refused = t->text()] {
        t->setProperty("pnxCodeRefusalPending", false);
        if (t->text() != refused) PNX_MsgBox(m_ctx, message, MsgStyle::Warning, QStringLiteral("警告"));
      });
    });
  }
  lblCSName = caption(this, QStringLiteral("顧客名"), "lblCSName");
  txtCSName = textBox(this, "txtCSName", true);
  lblCSNameR = caption(this, QStringLiteral("略称"), "lblCSNameR");
  txtCSNameR = textBox(this, "txtCSNameR", true);
  lblBumon = caption(this, QStringLiteral("部門名"), "lblBumon");
  cmbBumon = comboBox(this, "cmbBumon", 200);
  txtBumon = PNX_NewCoverBox(this, "txtBumon");
  lblTanto = caption(this, QStringLiteral("担当者名"), "lblTanto");
  cmbTanto = comboBox(this, "cmbTanto", 180);
  txtTanto = PNX_NewCoverBox(this, "txtTanto");
  lblPostNo = caption(this, QStringLiteral("郵便番号"), "lblPostNo");
  txtPostNo = textBox(this, "txtPostNo", false);
  txtPostNo->setFixedWidth(txtPostNo->fontMetrics().horizontalAdvance(QStringLiteral("000-00000")) + 16);
  txtPostNo->installEventFilter(new PostNoFilter(txtPostNo));
  cmdPost = button(this, "cmdPost", QString(), QStringLiteral("郵便番号から住所を検索します"));
  cmdPost->setIcon(PNX_StandardIcon(QStyle::SP_FileDialogContentsView));
  cmdPost->setMinimumWidth(0);
  lblAddress1 = caption(this, QStringLiteral("住所１"), "lblAddress1");
  txtAddress1 = textBox(this, "txtAddress1", true);
  lblAddress2 = caption(this, QStringLiteral("住所２"), "lblAddress2");
  txtAddress2 = textBox(this, "txtAddress2", true);
  lblTelNo = caption(this, QStringLiteral("電話番号"), "lblTelNo");
  txtTelNo = textBox(this, "txtTelNo", false);
  lblFaxNo = caption(this, QStringLiteral("FAX番号"), "lblFaxNo");
  txtFaxNo = textBox(this, "txtFaxNo", false);
  lblEmail = caption(this, QStringLiteral("E-MAIL"), "lblEmail");
  txtEmail = textBox(this, "txtEmail", false);
  lblRank = caption(this, QStringLiteral("ランク"), "lblRank");
  cmbRank = comboBox(this, "cmbRank", 70);
  lblKAKE = caption(this, QStringLiteral("掛率"), "lblKAKE");
  // Each box holds what its column of M_CS holds.
  const std::pair<QLineEdit*, int> lengths[] = {{txtCSName, 50}, {txtCSNameR, 50}, {txtPostNo, 8},  {txtAddress1, 200},
                                                {txtAddress2, 200}, {txtTelNo, 20}, {txtFaxNo, 20}, {txtEmail, 200}};
  for (const auto& [box, limit] : lengths) box->setValidator(new LengthValidator(limit, LengthValidator::Unit::Characters, box));
  txtKAKE = textBox(this, "txtKAKE", false);
  txtKAKE->setFixedWidth(txtKAKE->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
  txtKAKE->setAlignment(Qt::AlignRight);
  PNX_InstallNumInputFilter(txtKAKE);
  lblCLSDAY = caption(this, QStringLiteral("締日"), "lblCLSDAY");
  cmbCLSDAY = comboBox(this, "cmbCLSDAY", 60);
  lblCOLDAY = caption(this, QStringLiteral("回収日"), "lblCOLDAY");
  cmbCOLDAY = comboBox(this, "cmbCOLDAY", 60);
  cmdUpdate = button(this, "cmdUpdate", QStringLiteral("更新"));
  cmdDelete = button(this, "cmdDelete", QStringLiteral("削除"));
  cmdCancel = button(this, "cmdCancel", QStringLiteral("ｷｬﾝｾﾙ"));

  auto* grid = new QGridLayout;
  int row = 0;
  auto* codeRow = new QHBoxLayout;
  codeRow->addWidget(txtCSCD1);
  codeRow->addWidget(Label2);
  codeRow->addWidget(txtCSCD2);
  codeRow->addStretch(1);
  grid->addWidget(lblCSCD, row, 0);
  grid->addLayout(codeRow, row++, 1, 1, 3);
  grid->addWidget(lblCSName, row, 0);
  grid->addWidget(txtCSName, row++, 1, 1, 3);
  grid->addWidget(lblCSNameR, row, 0);
  grid->addWidget(txtCSNameR, row++, 1, 1, 3);
  grid->addWidget(lblBumon, row, 0);
  grid->addWidget(cmbBumon, row, 1);
  grid->addWidget(lblTanto, row, 2);
  grid->addWidget(cmbTanto, row++, 3);
  auto* postRow = new QHBoxLayout;
  postRow->addWidget(txtPostNo);
  postRow->addWidget(cmdPost);
  postRow->addStretch(1);
  grid->addWidget(lblPostNo, row, 0);
  grid->addLayout(postRow, row++, 1, 1, 3);
  grid->addWidget(lblAddress1, row, 0);
  grid->addWidget(txtAddress1, row++, 1, 1, 3);
  grid->addWidget(lblAddress2, row, 0);
  grid->addWidget(txtAddress2, row++, 1, 1, 3);
  grid->addWidget(lblTelNo, row, 0);
  grid->addWidget(txtTelNo, row, 1);
  grid->addWidget(lblFaxNo, row, 2);
  grid->addWidget(txtFaxNo, row++, 3);
  grid->addWidget(lblEmail, row, 0);
  grid->addWidget(txtEmail, row++, 1, 1, 3);
  auto* termsRow = new QHBoxLayout;
  termsRow->addWidget(cmbRank);
  termsRow->addSpacing(16);
  termsRow->addWidget(lblKAKE);
  termsRow->addWidget(txtKAKE);
  termsRow->addSpacing(16);
  termsRow->addWidget(lblCLSDAY);
  termsRow->addWidget(cmbCLSDAY);
  termsRow->addSpacing(16);
  termsRow->addWidget(lblCOLDAY);
  termsRow->addWidget(cmbCOLDAY);
  termsRow->addStretch(1);
  grid->addWidget(lblRank, row, 0);
  grid->addLayout(termsRow, row++, 1, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdUpdate);
  buttons->addWidget(cmdDelete);
  buttons->addWidget(cmdCancel);

  auto* outer = new QVBoxLayout(this);
  outer->addLayout(grid);
  outer->addStretch(1);
  outer->addLayout(buttons);

  txtCSCD1->installEventFilter(this);
  txtCSCD2->installEventFilter(this);
  txtCSName->installEventFilter(this);
  connect(cmbBumon, &QComboBox::activated, this, &frmCSEdit::cmbBumon_Click);
  connect(cmdPost, &QPushButton::clicked, this, &frmCSEdit::cmdPost_Click);
  connect(cmdUpdate, &QPushButton::clicked, this, &frmCSEdit::cmdUpdate_Click);
  connect(cmdDelete, &QPushButton::clicked, this, &frmCSEdit::cmdDelete_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  frmCSEdit_Initialize();
  PNX_WarnTextRefusals(m_ctx, this);
  resize(640, sizeHint().height());
}

frmCSEdit::~frmCSEdit() {
  if (!m_unloaded) PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
}

void frmCSEdit::done(int result) {
  if (!m_unloaded) {
    m_unloaded = true;
    PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
  }
  QDialog::done(result);
}

void frmCSEdit::frmCSEdit_Initialize() {
  try {
    ReadTransaction reads(m_ctx.connection.get());
    PNX_ComboSet_Bumon(m_ctx, cmbBumon, false);
    PNX_ComboSet_CSRank(cmbRank, false);
    fillDays(cmbCLSDAY);
    fillDays(cmbCOLDAY);
    PNX_Combo_ChangeHeight(this);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmCSEdit_Initialize"), e);
  }
}

void frmCSEdit::DspData() {
  HourGlass wait;
  m_filling = true;
  m_shownInput.reset();
  try {
    ReadTransaction reads(m_ctx.db());
    const std::optional<CustomerRecord> r = CustomerStore(m_ctx.db()).read(m_csno);
    if (!r) {
      const bool remembered = m_bmno == 0 && m_tnno == 0;
      PNX_ComboBoxSelect(cmbBumon, remembered ? m_ctx.login.searchBmno : m_bmno);
      PNX_ComboBoxSelect(cmbTanto, remembered ? m_ctx.login.searchTnno : m_tnno);
    } else {
      StoredTextBoxes stored(this, m_unshown);
      // A customer without a code (an import keeps an empty one) shows it blank, as the lists
      // show "-"; left blank, it stays without one.
      txtCSCD1->setText(r->code ? padded(*r->code, kCustomerCodeDigits) : QString());
      txtCSCD2->setText(r->codeSub ? padded(*r->codeSub, kCustomerCodeSubDigits) : QString());
      m_codeMayBeBlank = !r->code;
      m_codeSubMayBeBlank = !r->codeSub;
      txtCSName->setText(r->name);
      txtCSNameR->setText(r->nameR.value_or(QString()));
      if (r->staffBmno) {
        PNX_ComboBoxSelect(cmbBumon, *r->staffBmno);
        if (r->tnno) PNX_ComboBoxSelect(cmbTanto, *r->tnno);
      }
      // A staff member the lists leave out (deleted, of another office, or with no row) shows
      // blank; a save keeps him unless another is chosen.
      if (r->tnno && comboValue(cmbTanto) != r->tnno)
        m_unshown.add(lblTanto->text(), PNX_StoredChoiceText(m_ctx.db(), kStaffChoice, {*r->tnno}),
                      cmbTanto->currentText().trimmed());
      txtPostNo->setText(r->postNo.value_or(QString()));
      txtAddress1->setText(r->address1.value_or(QString()));
      txtAddress2->setText(r->address2.value_or(QString()));
      txtTelNo->setText(r->telNo.value_or(QString()));
      txtFaxNo->setText(r->faxNo.value_or(QString()));
      txtEmail->setText(r->email.value_or(QString()));
      PNX_ShowStoredChoice(cmbRank, r->rank.value_or(0), lblRank->text(), m_unshown);
      PNX_ShowStoredChoice(cmbCLSDAY, r->closingDay, lblCLSDAY->text(), m_unshown);
      PNX_ShowStoredChoice(cmbCOLDAY, r->collectionDay, lblCOLDAY->text(), m_unshown);
      // A rate below 0 (another tool's) is nothing the box takes: blank, named, kept unless typed.
      if (r->rate && *r->rate < 0) m_unshown.add(lblKAKE->text(), QString::number(*r->rate));
      txtKAKE->setText(r->rate && *r->rate >= 0 ? QString::number(*r->rate) : QString());
      m_loadedDeleted = PNX_ShowStoredDeleted(r->delFlg, m_unshown);
    }
    PNX_UserLblVisibleSet(m_ctx, this);
    // What a save of the untouched boxes would write: the columns the user changes differ.
    if (r) {
      m_shownInput = input();
      m_edit = RecordEdit(r->asRead, PNX_CustomerColumns(PNX_CustomerFromInput(*m_shownInput)));
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmCSEdit.DspData"), e);
  }
  m_filling = false;
  cmdDelete->setEnabled(m_csno != 0 && !m_loadedDeleted);
  if (m_csno == 0) cmdUpdate->setText(QStringLiteral("追加"));
  EscapeGuard::loaded(this);
  PNX_WarnUnshownValues(m_ctx, m_unshown);
}

void frmCSEdit::rereadStaff() {
  // The staff members as stored now; the same name is chosen again where it is still offered.
  const bool filling = std::exchange(m_filling, true);
  PNX_ComboRechoose(cmbTanto, [&] {
    PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
    PNX_ComboListPlus(this, cmbTanto);
  });
  m_filling = filling;
}

void frmCSEdit::reread() {
  // Boxes a stored Null leaves alone go back to their blank entries first.
  m_filling = true;
  for (QComboBox* cmb : {cmbBumon, cmbRank, cmbCLSDAY, cmbCOLDAY}) PNX_ComboSelect(cmb, 0);
  m_filling = false;
  DspData();
}

void frmCSEdit::cmbBumon_Click() {
  PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
  PNX_ComboListPlus(this, cmbTanto);
}

bool frmCSEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == txtCSCD1 || watched == txtCSCD2) {
      auto* box = static_cast<QLineEdit*>(watched);
      const int digits = box == txtCSCD1 ? kCustomerCodeDigits : kCustomerCodeSubDigits;
      // A text that is no number stays as typed, for the check to name.
      if (const std::optional<int> n = PNX_ParseWholeNumber(box->text(), digits)) box->setText(padded(*n, digits));
    } else if (watched == txtCSName && txtCSNameR->text().trimmed().isEmpty()) {
      txtCSNameR->setText(txtCSName->text());
    }
  }
  return QDialog::eventFilter(watched, event);
}

CustomerInput frmCSEdit::input() const {
  CustomerInput in;
  in.code = txtCSCD1->text();
  in.codeSub = txtCSCD2->text();
  in.codeMayBeBlank = m_codeMayBeBlank;
  in.codeSubMayBeBlank = m_codeSubMayBeBlank;
  in.name = txtCSName->text();
  in.nameR = txtCSNameR->text();
  in.postNo = txtPostNo->text();
  in.address1 = txtAddress1->text();
  in.address2 = txtAddress2->text();
  in.telNo = txtTelNo->text();
  in.faxNo = txtFaxNo->text();
  in.email = txtEmail->text();
  in.rate = txtKAKE->text();
  // A staff member the lists cannot show (deleted, another office) shows no entry, and is
  // kept unless the user chooses one (core/RecordEdit.h).
  in.tnno = comboValue(cmbTanto);
  in.rank = comboValue(cmbRank).value_or(0);
  in.closingDay = comboValue(cmbCLSDAY);
  in.collectionDay = comboValue(cmbCOLDAY);
  return in;
}

QLineEdit* frmCSEdit::boxOf(CustomerField field) const {
  switch (field) {
    case CustomerField::Code: return txtCSCD1;
    case CustomerField::CodeSub: return txtCSCD2;
    case CustomerField::Name: return txtCSName;
    case CustomerField::NameR: return txtCSNameR;
    case CustomerField::PostNo: return txtPostNo;
    case CustomerField::Address1: return txtAddress1;
    case CustomerField::Address2: return txtAddress2;
    case CustomerField::TelNo: return txtTelNo;
    case CustomerField::FaxNo: return txtFaxNo;
    case CustomerField::Email: return txtEmail;
    case CustomerField::Rate: return txtKAKE;
  }
  return txtCSName;
}

bool frmCSEdit::frmCSEdit_InputCheck() {
  const CustomerCheck check = PNX_CheckCustomerInput(input(), m_shownInput ? &*m_shownInput : nullptr);
  if (check.ok) return true;
  PNX_MsgBox(m_ctx, check.message, MsgStyle::Warning, QStringLiteral("警告"));
  QLineEdit* box = boxOf(check.field);
  box->setFocus();
  PNX_SelectAllLate(box);
  return false;
}

void frmCSEdit::cmdPost_Click() {
  const QString typed = txtPostNo->text();
  if (typed.trimmed().isEmpty()) return;
  try {
    bool looked = false;
    const std::optional<QString> address = CustomerStore(m_ctx.db()).postAddress(typed, &looked);
    if (!looked) return;
    if (!address) {
      txtAddress1->clear();
      PNX_MsgBox(m_ctx, QStringLiteral("郵便番号【") + typed + QStringLiteral("】は存在しません。"), MsgStyle::Warning,
                 QStringLiteral("警告"));
      return;
    }
    // A directory address longer than the box is cut to what fits, and the user is told what
    // was left out, so that the town's end is not lost without a word.
    const auto* rule = qobject_cast<const LengthValidator*>(txtAddress1->validator());
    const int limit = rule ? rule->limit() : 0;
    const QString kept = limit > 0 ? LengthValidator::left(*address, limit, LengthValidator::Unit::Characters) : *address;
    txtAddress1->setText(kept);
    if (kept.size() < address->size())
      PNX_MsgBox(m_ctx,
                 QStringLiteral("郵便番号【%1】の住所は長すぎるため、住所１には先頭の%2文字だけを入れました。\r\n"
                                "入りきらなかった部分：%3")
                     .arg(typed)
                     .arg(limit)
                     .arg(address->mid(kept.size())),
                 MsgStyle::Warning, QStringLiteral("警告"));
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmCSEdit.cmdPost_Click"), e);
  }
}

void frmCSEdit::cmdUpdate_Click() {
  if (!frmCSEdit_InputCheck()) return;
  // Held for the write only: released before any message waits for the user.
  ExclusiveLock lock(m_ctx, 0, DispNo::Customer);
  if (!lock) return;
  const CustomerRecord record = PNX_CustomerFromInput(input());
  const bool adding = m_csno == 0;
  int written = 0;
  // A staff member kept from the record (not chosen again) is confirmed with the record.
  QList<ChoiceAsRead> choices;
  if (record.tnno && (adding || m_edit.changes(PNX_CustomerColumns(record), "TNNO")))
    if (const auto staff = PNX_ComboChoice(cmbTanto, kStaffChoice); staff && staff->key.first().toInt() == *record.tnno)
      choices << *staff;
  bool choiceChanged = false;
  const SaveActionResult result =
      PNX_RunSaveAction(m_ctx, adding ? QStringLiteral("frmCSEdit_Insert") : QStringLiteral("frmCSEdit_Update"), [&] {
        HourGlass wait;
        CustomerStore store(m_ctx.db(), m_ctx.heldLocks);
        try {
          lock.write([&] {
            if (adding) {
              written = store.insert(record, choices);
            } else {
              store.update(m_csno, record, m_edit, choices);
              written = m_csno;
            }
          });
        } catch (const ChoiceChangedRefusal&) {
          choiceChanged = true;
          throw;
        }
      });
  if (choiceChanged) rereadStaff();
  if (!writeWent(result)) return;
  m_csno = written;
  PNX_MsgBox(m_ctx, adding ? QStringLiteral("顧客情報を追加しました。") : QStringLiteral("顧客情報を更新しました。"),
             MsgStyle::Information, QStringLiteral("確認"));
  PNX_WriteLog(m_ctx, (adding ? QStringLiteral("【追加】") : QStringLiteral("【更新】")) + QStringLiteral("顧客No : ") +
                          QString::number(written));
  m_saved = EntryPick{written, txtCSName->text()};
  m_outcome = EntryEditOutcome::Saved;
  accept();
}

// A refused save or delete: a customer changed since it was read is read again; one deleted
// meanwhile closes the editor (saving would bring it back) and the list searches again.
bool frmCSEdit::writeWent(SaveActionResult result) {
  if (result == SaveActionResult::RecordDeleted) {
    m_outcome = EntryEditOutcome::Deleted;
    reject();
    return false;
  }
  if (result == SaveActionResult::RecordChanged) reread();
  return result == SaveActionResult::Saved;
}

void frmCSEdit::cmdDelete_Click() {
  if (PNX_MsgBox(m_ctx, QStringLiteral("削除してよろしいですか？"), kQuestion, QStringLiteral("質問")) != MsgAnswer::Yes)
    return;
  ExclusiveLock lock(m_ctx, 0, DispNo::Customer);
  if (!lock) return;
  const SaveActionResult result = PNX_RunSaveAction(m_ctx, QStringLiteral("frmCSEdit_Delete"), [&] {
    lock.write([&] { CustomerStore(m_ctx.db(), m_ctx.heldLocks).markDeleted(m_csno, m_edit.asRead()); });
  });
  if (!writeWent(result)) return;
  m_outcome = EntryEditOutcome::Deleted;
  PNX_MsgBox(m_ctx, QStringLiteral("顧客情報を削除しました。"), MsgStyle::Information, QStringLiteral("確認"));
  PNX_WriteLog(m_ctx, QStringLiteral("【削除】顧客No : ") + QString::number(m_csno));
  accept();
}
