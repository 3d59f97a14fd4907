/*
 * Runs the dialog that edits the login user's saved search conditions and hands the chosen ones
 * back to its caller. The constructor only builds, lays out and connects the widgets. The loading
 * waits until the first show calls Initialize, which fills the lists once and then selects the
 * values the caller put into m_values through the property setters. m_values is the state every
 * step shares: 検索 loads a stored condition into it, the fields are then selected from it, and 反映,
 * 追加 and 更新 copy the fields back into it before accepting or saving. m_scid names the stored
 * condition in use, and m_asRead holds its row as read, which update and delete pass to the store.
 */
#include "analysis/frmAZCSearchEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/NameBox.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"
#include "shell/HourGlass.h"
#include "shell/TextRule.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/run/Clock.h"
#include "platform/run/MessagePresenter.h"
#include "schedule/EntryStore.h"
#include "schedule/ReadTransaction.h"

namespace {

// Prefix of the LOAD and UNLOAD log lines.
const QString kLogName = QStringLiteral("検索条件編集画面");

QLabel* label(QWidget* parent, const char* name, const QString& caption) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  // With auto-default off, no button becomes the dialog's default just by gaining focus.
  b->setAutoDefault(false);
  b->setMinimumSize(76, 28);
  return b;
}

DateBox* datePicker(QWidget* parent, const char* name) {
  auto* d = new DateBox(DateBox::Day, parent);
  d->setObjectName(QLatin1String(name));
  return d;
}

// The key of the chosen entry; 0 for the blank first entry or none.
int chosenKey(const QComboBox* cmb) { return cmb->currentIndex() > 0 ? cmb->currentData().toInt() : 0; }

// Hidden fields keep their place, so the dialog does not jump while a condition is picked.
void keepPlace(QWidget* w) {
  QSizePolicy p = w->sizePolicy();
  p.setRetainSizeWhenHidden(true);
  w->setSizePolicy(p);
}

}  // namespace

frmAZCSearchEdit::frmAZCSearchEdit(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx), m_store(ctx) {
  setObjectName(QStringLiteral("frmAZCSearchEdit"));
  setWindowTitle(QStringLiteral("検索条件編集"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  // A caller that sets no dates sees today to today, taken from the run clock.
  m_values.from = m_values.to = m_ctx.clock.now().date();

  lblSearchC = label(this, "lblSearchC", QStringLiteral("検索PT"));
  cmbAZCSearchC = new QComboBox(this);
  cmbAZCSearchC->setObjectName(QStringLiteral("cmbAZCSearchC"));
  PNX_SetUpNameBox(cmbAZCSearchC);
  cmbAZCSearchC->setMinimumWidth(260);
  lblBumon = label(this, "lblBumon", QStringLiteral("部門名"));
  cmbBumon = new QComboBox(this);
  cmbBumon->setObjectName(QStringLiteral("cmbBumon"));
  cmbBumon->setMinimumWidth(220);
  txtBumon = new QLineEdit(this);
  txtBumon->setObjectName(QStringLiteral("txtBumon"));
  txtBumon->setReadOnly(true);
  txtBumon->hide();
  lblTanto = label(this, "lblTanto", QStringLiteral("担当者名"));
  cmbTanto = new QComboBox(this);
  cmbTanto->setObjectName(QStringLiteral("cmbTanto"));
  cmbTanto->setMinimumWidth(220);
  txtTanto = new QLineEdit(this);
  txtTanto->setObjectName(QStringLiteral("txtTanto"));
  txtTanto->setReadOnly(true);
  txtTanto->hide();
  lblYMD = label(this, "lblYMD", QStringLiteral("年月日"));
  dtpFrom = datePicker(this, "dtpFrom");
  lblArrow = label(this, "lblArrow", QStringLiteral("～"));
  dtpTo = datePicker(this, "dtpTo");
  lblDVPT = label(this, "lblDVPT", QStringLiteral("集計PT"));
  cmbDVPT = new QComboBox(this);
  cmbDVPT->setObjectName(QStringLiteral("cmbDVPT"));
  cmbDVPT->setMinimumWidth(220);
  cmdLoad = button(this, "cmdLoad", QStringLiteral("反映"));
  cmdSearch = button(this, "cmdSearch", QStringLiteral("検索"));
  cmdAdd = button(this, "cmdAdd", QStringLiteral("追加"));
  cmdUpdate = button(this, "cmdUpdate", QStringLiteral("更新"));
  cmdDel = button(this, "cmdDel", QStringLiteral("削除"));
  cmdClose = button(this, "cmdClose", QStringLiteral("ｷｬﾝｾﾙ"));
  // These are the same ten widgets that frmAZCSearchEdit_sbDataVisible shows and hides.
  for (QWidget* w : std::initializer_list<QWidget*>{lblBumon, cmbBumon, lblTanto, cmbTanto, lblYMD, dtpFrom, lblArrow,
                                                     dtpTo, lblDVPT, cmbDVPT})
    keepPlace(w);

  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(8);
  fields->addWidget(lblSearchC, 0, 0);
  fields->addWidget(cmbAZCSearchC, 0, 1, 1, 3);
  fields->addWidget(cmdSearch, 0, 4);
  fields->addWidget(lblBumon, 1, 0);
  fields->addWidget(cmbBumon, 1, 1, 1, 3);
  fields->addWidget(lblTanto, 2, 0);
  fields->addWidget(cmbTanto, 2, 1, 1, 3);
  fields->addWidget(lblYMD, 3, 0);
  fields->addWidget(dtpFrom, 3, 1);
  fields->addWidget(lblArrow, 3, 2, Qt::AlignCenter);
  fields->addWidget(dtpTo, 3, 3);
  fields->addWidget(lblDVPT, 4, 0);
  fields->addWidget(cmbDVPT, 4, 1, 1, 3);
  fields->setColumnStretch(5, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdLoad);
  buttons->addSpacing(16);
  buttons->addWidget(cmdAdd);
  buttons->addWidget(cmdUpdate);
  buttons->addWidget(cmdDel);
  buttons->addStretch(1);
  buttons->addWidget(cmdClose);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(fields);
  outer->addSpacing(8);
  outer->addLayout(buttons);

  // activated fires only on the user's own choice, so selections made in code through
  // PNX_ComboBoxSelect do not run these handlers.
  connect(cmbAZCSearchC, qOverload<int>(&QComboBox::activated), this, &frmAZCSearchEdit::cmbAZCSearchC_Click);
  connect(cmbBumon, qOverload<int>(&QComboBox::activated), this, &frmAZCSearchEdit::cmbBumon_Click);
  connect(cmdSearch, &QPushButton::clicked, this, &frmAZCSearchEdit::cmdSearch_Click);
  connect(cmdLoad, &QPushButton::clicked, this, &frmAZCSearchEdit::cmdLoad_Click);
  connect(cmdAdd, &QPushButton::clicked, this, &frmAZCSearchEdit::cmdAdd_Click);
  connect(cmdUpdate, &QPushButton::clicked, this, &frmAZCSearchEdit::cmdUpdate_Click);
  connect(cmdDel, &QPushButton::clicked, this, &frmAZCSearchEdit::cmdDel_Click);
  // Cancel clears m_ret, so the caller reads pblnRet as false and ignores the five values.
  connect(cmdClose, &QPushButton::clicked, this, [this] {
    m_ret = false;
    reject();
  });
  cmbAZCSearchC->setProperty("field", QStringLiteral("検索PT"));
  for (DateBox* d : {dtpFrom, dtpTo}) d->setProperty("field", lblYMD->text());
  PNX_WarnTextRefusals(m_ctx, this);
}

frmAZCSearchEdit::~frmAZCSearchEdit() = default;

void frmAZCSearchEdit::showEvent(QShowEvent* event) {
  // Called before the base showEvent, so the lists are filled before the dialog first appears.
  // Later shows do nothing because of m_formLoaded.
  Initialize();
  QDialog::showEvent(event);
}

void frmAZCSearchEdit::Initialize() {
  if (m_formLoaded) return;
  m_formLoaded = true;
  m_ret = false;
  m_scid = 0;
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));
  // While m_loading is set, frmAZCSearchEdit_Initialize neither clears nor loads a condition. The
  // caller's values therefore survive the first fill. Update and Delete stay disabled until a
  // stored condition is searched.
  m_loading = true;
  frmAZCSearchEdit_sbCmdEnabled(false);
  frmAZCSearchEdit_Initialize();
  PNX_UserLblVisibleSet(m_ctx, this);
  m_loading = false;
}

void frmAZCSearchEdit::done(int result) {
  // The UNLOAD line is written at most once, and only after LOAD was logged.
  if (!m_unloaded && m_formLoaded) {
    m_unloaded = true;
    PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
  }
  QDialog::done(result);
}

// Runs again after 検索, 追加, 更新 and a changed record. At those times m_loading is false, so m_scid
// decides the outcome: below 1 the values are reset, otherwise the stored condition is loaded.
// While m_busy is set, cmbAZCSearchC_Click ignores the list.
void frmAZCSearchEdit::frmAZCSearchEdit_Initialize() {
  HourGlass wait;
  m_busy = true;
  const int owner = m_ctx.login.tnno;
  PNX_ComboSet_cmbAZCSearchC(m_ctx, cmbAZCSearchC, owner);
  PNX_ComboSet_Bumon(m_ctx, cmbBumon, false);
  PNX_ComboSet_DVPT(m_ctx, cmbDVPT, owner);
  PNX_Combo_ChangeHeight(this);
  PNX_ComboBoxSelect(cmbAZCSearchC, m_scid);
  if (!m_loading) {
    if (m_scid < 1)
      frmAZCSearchEdit_sbDataClear();
    else
      frmAZCSearchEdit_sbSearchDataSet(m_scid);
  }
  // The fields are set only after any load, so they show the condition just read.
  dtpFrom->setDate(m_values.from);
  dtpTo->setDate(m_values.to);
  // Reference mode 0 holds the user to the own department and staff member, whatever was saved.
  const bool own = m_ctx.referMode == 0;
  PNX_ComboBoxSelect(cmbBumon, own ? m_ctx.login.bmno : m_values.bmno);
  PNX_ComboBoxSelect(cmbTanto, own ? m_ctx.login.tnno : m_values.tnno);
  PNX_ComboBoxSelect(cmbDVPT, m_values.pseq);
  m_busy = false;
}

void frmAZCSearchEdit::cmbBumon_Click() {
  // Choosing a department refills the staff list for it.
  PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
  PNX_ComboListPlus(this, cmbTanto);
}

void frmAZCSearchEdit::cmbAZCSearchC_Click(int index) {
  // Picking another pattern only records its key and hides the fields, which also disables 反映, 追加,
  // 更新 and 削除. Nothing loads until 検索.
  if (m_busy || index < 0) return;
  m_scid = cmbAZCSearchC->itemData(index).toInt();
  frmAZCSearchEdit_sbDataVisible(false);
}

void frmAZCSearchEdit::frmAZCSearchEdit_sbSetData() {
  if (m_ctx.referMode == 0) {
    m_values.bmno = m_ctx.login.bmno;
    m_values.tnno = m_ctx.login.tnno;
  } else {
    m_values.bmno = chosenKey(cmbBumon);
    // No staff member chosen is none, not the one of an earlier condition.
    m_values.tnno = chosenKey(cmbTanto);
  }
  m_values.from = dtpFrom->date();
  m_values.to = dtpTo->date();
  // With no current entry in the pattern list, the pattern value is kept as it was.
  if (cmbDVPT->currentIndex() >= 0) m_values.pseq = cmbDVPT->currentData().toInt();
}

void frmAZCSearchEdit::frmAZCSearchEdit_sbSearchDataSet(int scid) {
  try {
    // Both reads of the stored condition run inside one read transaction. A failure is reported,
    // and m_values keeps its values.
    ReadTransaction reads(m_ctx.db());
    m_loaded = m_store.load(m_ctx.login.tnno, scid, m_ctx.clock.now().date());
    m_asRead = m_store.asRead(m_ctx.login.tnno, scid, cmbAZCSearchC->currentText());
    // A row gone meanwhile loads nothing: the fields keep what they showed.
    if (!m_loaded) m_loaded = StoredCondition{m_values, {}, {}, {}, {}, {}};
    m_values = m_loaded->values;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAZCSearchEdit_sbSearchDataSet"), e);
  }
}

void frmAZCSearchEdit::frmAZCSearchEdit_sbDataClear() {
  const QDate today = m_ctx.clock.now().date();
  // Every key is 0 and both dates are today. With nothing loaded, 検索 then gives no missing-value
  // warning.
  m_values = SearchCondition{0, 0, today, today, 0};
  m_loaded.reset();
  m_asRead = {};
}

void frmAZCSearchEdit::frmAZCSearchEdit_sbSearchChk() {
  if (!m_loaded) return;
  try {
    // One warning lists every value of the loaded condition that missingLines reports.
    const QStringList lines = m_store.missingLines(m_ctx.login.tnno, *m_loaded);
    if (!lines.isEmpty())
      PNX_MsgBox(m_ctx, SearchConditionStore::missingText(lines), MsgStyle::Warning, QStringLiteral("警告"));
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAZCSearchEdit_sbSearchChk"), e);
  }
}

void frmAZCSearchEdit::frmAZCSearchEdit_sbDataVisible(bool visible) {
  // cmdLoad checks m_fieldsShown before it hands anything back.
  m_fieldsShown = visible;
  for (QWidget* w : std::initializer_list<QWidget*>{lblBumon, lblTanto, lblYMD, lblArrow, lblDVPT, cmbBumon, cmbTanto,
                                                     dtpFrom, dtpTo, cmbDVPT})
    w->setVisible(visible);
  // The covering boxes of reference mode 0 go with their lists.
  if (!cmbBumon->isEnabled()) {
    txtBumon->setVisible(visible);
    txtTanto->setVisible(visible);
  }
  // These buttons follow the fields. frmAZCSearchEdit_sbCmdEnabled then narrows 更新 and 削除 on their
  // own.
  for (QPushButton* b : {cmdAdd, cmdUpdate, cmdDel, cmdLoad}) b->setEnabled(visible);
}

void frmAZCSearchEdit::frmAZCSearchEdit_sbCmdEnabled(bool enabled) {
  cmdUpdate->setEnabled(enabled);
  cmdDel->setEnabled(enabled);
}

bool frmAZCSearchEdit::frmAZCSearchEdit_fnAddCheck(SaveMode mode) {
  NameCheck c;
  try {
    // A failing check is reported and counts as refused. On a refusal, focus goes to the field
    // named by the fault.
    c = m_store.check(m_ctx.login.tnno, mode, cmbAZCSearchC->currentText(), m_scid, dtpFrom->date(), dtpTo->date());
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAZCSearchEdit_fnAddCheck"), e);
    return false;
  }
  if (c.passed()) return true;
  PNX_MsgBox(m_ctx, c.message, MsgStyle::Warning, QStringLiteral("警告"));
  if (c.fault == NameCheck::DatesReversed)
    dtpFrom->setFocus();
  else if (c.fault == NameCheck::Empty || c.fault == NameCheck::Duplicate)
    cmbAZCSearchC->setFocus();
  return false;
}

void frmAZCSearchEdit::logAction(const QString& caption, const QString& name) {
  PNX_WriteLog(m_ctx, QStringLiteral("【%1】検索条件パターン名 : %2").arg(caption, name));
}

void frmAZCSearchEdit::cmdSearch_Click() {
  const QString text = cmbAZCSearchC->currentText();
  if (text.isEmpty()) {
    PNX_MsgBox(m_ctx, QStringLiteral("検索条件パターン名を入力してください。"), MsgStyle::Warning,
               QStringLiteral("警告"));
    cmbAZCSearchC->setFocus();
    return;
  }
  const int index = cmbAZCSearchC->currentIndex();
  // Text typed into the pattern box must match an existing entry. PNX_ComboBoxSelectText returns
  // below 0 when none matches.
  if (index < 0 || cmbAZCSearchC->itemText(index) != text) {
    if (PNX_ComboBoxSelectText(cmbAZCSearchC, text) < 0) {
      PNX_MsgBox(m_ctx, QStringLiteral("検索条件パターンを追加してください。"), MsgStyle::Warning,
                 QStringLiteral("警告"));
      cmbAZCSearchC->setFocus();
      return;
    }
  }
  // The fields are first copied into m_values. frmAZCSearchEdit_Initialize then either loads the
  // condition of m_scid over them or resets them.
  frmAZCSearchEdit_sbSetData();
  frmAZCSearchEdit_sbDataVisible(true);
  frmAZCSearchEdit_Initialize();
  // 更新 and 削除 are enabled only for a real condition; the blank first entry is index 0.
  frmAZCSearchEdit_sbCmdEnabled(cmbAZCSearchC->currentIndex() >= 1);
  frmAZCSearchEdit_sbSearchChk();
}

void frmAZCSearchEdit::cmdLoad_Click() {
  if (!m_fieldsShown) {
    PNX_MsgBox(m_ctx, QStringLiteral("検索条件を選択後、再実行してください。"), MsgStyle::Warning,
               QStringLiteral("警告"));
    return;
  }
  // From must not be after to. The same date on both ends passes.
  if (dtpFrom->date() > dtpTo->date()) {
    PNX_MsgBox(m_ctx, QStringLiteral("開始日が終了日より前の日付です。"), MsgStyle::Warning, QStringLiteral("警告"));
    dtpFrom->setFocus();
    return;
  }
  // m_ret is set and the fields are copied before accept, so the caller can read the five values
  // after the dialog closes.
  m_ret = true;
  frmAZCSearchEdit_sbSetData();
  accept();
}

void frmAZCSearchEdit::cmdAdd_Click() {
  if (!frmAZCSearchEdit_fnAddCheck(SaveMode::Add)) return;
  frmAZCSearchEdit_sbSetData();
  const QString name = cmbAZCSearchC->currentText();
  int scid = -1;
  bool choiceChanged = false;
  // A ChoiceChangedRefusal marks that a chosen department, staff member or pattern changed since
  // it was read. It is rethrown so PNX_RunStoreAction still reports the failure, and the boxes are
  // then read again.
  const bool added = PNX_RunStoreAction(m_ctx, QStringLiteral("cmdAdd_Click"), [&] {
    try {
      scid = m_store.add(m_ctx.login.tnno, name, m_values, choices());
    } catch (const ChoiceChangedRefusal&) {
      choiceChanged = true;
      throw;
    }
  });
  if (choiceChanged) rereadChoices();
  if (!added) return;
  // The new key becomes current, so frmAZCSearchEdit_Initialize reloads the condition as it was
  // stored.
  m_scid = scid;
  frmAZCSearchEdit_Initialize();
  frmAZCSearchEdit_sbDataVisible(true);
  frmAZCSearchEdit_sbCmdEnabled(true);
  PNX_MsgBox(m_ctx, QStringLiteral("検索条件パターンを追加しました。"), MsgStyle::Information, QStringLiteral("確認"));
  logAction(cmdAdd->text(), name);
}

void frmAZCSearchEdit::cmdUpdate_Click() {
  if (!frmAZCSearchEdit_fnAddCheck(SaveMode::Update)) return;
  frmAZCSearchEdit_sbSetData();
  const QString name = cmbAZCSearchC->currentText();
  bool choiceChanged = false;
  const SaveActionResult result = PNX_RunSaveAction(m_ctx, QStringLiteral("cmdUpdate_Click"), [&] {
    try {
      // m_asRead lets the store refuse an update when the row has changed or been deleted since it
      // was read. afterRecordChange then handles that result.
      m_store.update(m_ctx.login.tnno, m_scid, name, m_values, m_asRead, choices());
    } catch (const ChoiceChangedRefusal&) {
      choiceChanged = true;
      throw;
    }
  });
  if (choiceChanged) rereadChoices();
  afterRecordChange(result);
  if (result != SaveActionResult::Saved) return;
  frmAZCSearchEdit_Initialize();
  PNX_MsgBox(m_ctx, QStringLiteral("検索条件パターンを更新しました。"), MsgStyle::Information, QStringLiteral("確認"));
  logAction(cmdUpdate->text(), name);
}

void frmAZCSearchEdit::cmdDel_Click() {
  // DefaultButton2 makes No the default answer.
  if (PNX_MsgBox(m_ctx, QStringLiteral("削除してよろしいですか？"),
                 MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2,
                 QStringLiteral("質問")) != MsgAnswer::Yes)
    return;
  const QString name = cmbAZCSearchC->currentText();
  const SaveActionResult result = PNX_RunSaveAction(m_ctx, QStringLiteral("cmdDel_Click"),
                                                    [&] { m_store.remove(m_ctx.login.tnno, m_scid, m_asRead); });
  afterRecordChange(result);
  if (result != SaveActionResult::Saved) return;
  PNX_MsgBox(m_ctx, QStringLiteral("検索条件パターンを削除しました。"), MsgStyle::Information, QStringLiteral("確認"));
  logAction(cmdDel->text(), name);
  // After the delete, the pattern list is refilled without the condition, and m_scid returns to 0.
  m_scid = 0;
  PNX_ComboSet_cmbAZCSearchC(m_ctx, cmbAZCSearchC, m_ctx.login.tnno);
  // Selecting the blank entry hides the fields until the next 検索.
  PNX_ComboBoxSelect(cmbAZCSearchC, 0);
}

QList<ChoiceAsRead> frmAZCSearchEdit::choices() const {
  QList<ChoiceAsRead> out;
  // Each box's choice is included only when its key still equals the value being saved. A box
  // showing something other than the saved value is not confirmed.
  if (const auto c = PNX_ComboChoice(cmbBumon, kDepartmentChoice); c && c->key.first().toInt() == m_values.bmno)
    out << *c;
  if (const auto c = PNX_ComboChoice(cmbTanto, kStaffChoice); c && c->key.first().toInt() == m_values.tnno) out << *c;
  // Pattern 0 (個人初期設定) is a pattern like the others, not the blank entry.
  if (cmbDVPT->currentIndex() >= 0 && cmbDVPT->currentData().toInt() == m_values.pseq)
    out << ChoiceAsRead{&kPatternChoice, {m_ctx.login.tnno, m_values.pseq}, cmbDVPT->currentText(), false};
  return out;
}

void frmAZCSearchEdit::rereadChoices() {
  // The texts are remembered first, because refilling replaces the entries. Each list then selects
  // the same text again, or its first entry when that text is gone. cmbBumon_Click refills the
  // staff list for the department that ends up selected.
  const QString bumon = cmbBumon->currentText(), tanto = cmbTanto->currentText(), pattern = cmbDVPT->currentText();
  m_busy = true;
  PNX_ComboSet_Bumon(m_ctx, cmbBumon, false);
  if (PNX_ComboBoxSelectText(cmbBumon, bumon) < 0) PNX_ComboSelect(cmbBumon, 0);
  cmbBumon_Click();
  if (PNX_ComboBoxSelectText(cmbTanto, tanto) < 0) PNX_ComboSelect(cmbTanto, 0);
  PNX_ComboSet_DVPT(m_ctx, cmbDVPT, m_ctx.login.tnno);
  if (PNX_ComboBoxSelectText(cmbDVPT, pattern) < 0) PNX_ComboSelect(cmbDVPT, 0);
  m_busy = false;
}

void frmAZCSearchEdit::afterRecordChange(SaveActionResult result) {
  // Changed: the fields show the condition as stored now. Deleted: nothing is left to save.
  if (result == SaveActionResult::RecordChanged) frmAZCSearchEdit_Initialize();
  if (result != SaveActionResult::RecordDeleted) return;
  // The deleted condition can no longer be the current one. The list is refilled and the blank
  // entry selected.
  m_scid = 0;
  PNX_ComboSet_cmbAZCSearchC(m_ctx, cmbAZCSearchC, m_ctx.login.tnno);
  PNX_ComboBoxSelect(cmbAZCSearchC, 0);
}
