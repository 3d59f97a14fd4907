#include "masters/MasterEdit.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "core/ChoiceAsRead.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "masters/MasterList.h"
#include "masters/MasterWrite.h"
#include "platform/db/Db.h"
#include "platform/run/MessagePresenter.h"
#include "platform/text/LengthValidator.h"
#include "schedule/EntryStore.h"
#include "schedule/ReadTransaction.h"
#include "shell/ComboFill.h"
#include "shell/DateInput.h"
#include "shell/HourGlass.h"
#include "shell/StoredDateBox.h"
#include "shell/StoredTextBoxes.h"
#include "shell/TextRule.h"

MasterEdit::MasterEdit(RunContext& ctx, const QString& formName, const QString& screen, const QString& caption,
                       const QString& entity, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_screen(screen), m_entity(entity) {
  HourGlass wait;
  setObjectName(formName);
  setWindowTitle(caption);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  PNX_WriteLog(m_ctx, m_screen + QStringLiteral(" LOAD"));

  cmdUpdate = new QPushButton(kModeUpdate, this);
  cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
  cmdDelete = new QPushButton(QStringLiteral("削除"), this);
  cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
  cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  for (QPushButton* b : {cmdUpdate, cmdDelete, cmdCancel}) {
    b->setMinimumSize(88, 30);
    b->setAutoDefault(false);
  }
  m_fields = new QGridLayout;
  m_fields->setHorizontalSpacing(10);
  m_fields->setVerticalSpacing(8);
  m_fields->setColumnStretch(1, 1);

  connect(cmdUpdate, &QPushButton::clicked, this, &MasterEdit::cmdUpdate_Click);
  connect(cmdDelete, &QPushButton::clicked, this, &MasterEdit::cmdDelete_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &MasterEdit::cmdCancel_Click);
}

MasterEdit::~MasterEdit() { unload(); }

QLabel* MasterEdit::addField(const char* labelName, const QString& label, QWidget* field, bool stretch) {
  auto* l = new QLabel(label, this);
  l->setObjectName(QLatin1String(labelName));
  l->setBuddy(field);
  const int row = m_fields->rowCount();
  m_fields->addWidget(l, row, 0);
  if (stretch)
    m_fields->addWidget(field, row, 1);
  else
    m_fields->addWidget(field, row, 1, Qt::AlignLeft);
  if (auto* edit = qobject_cast<QLineEdit*>(field)) {
    edit->installEventFilter(this);
    // One line within the box's own length, a pasted line break a blank.
    // The limit counts characters, not the UTF-16 units that the box's own maximum cuts by (which
    // would split a character outside the basic plane).
    if (!edit->validator()) {
      edit->setValidator(new LengthValidator(edit->maxLength(), LengthValidator::Unit::Characters, edit));
      edit->setMaxLength(32767);
    }
  }
  return l;
}

void MasterEdit::finishLayout() {
  PNX_Combo_ChangeHeight(this);
  PNX_WarnTextRefusals(m_ctx, this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdUpdate);
  buttons->addWidget(cmdDelete);
  buttons->addWidget(cmdCancel);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(16, 16, 16, 12);
  outer->setSpacing(14);
  outer->addLayout(m_fields);
  outer->addStretch(1);
  outer->addLayout(buttons);
}

QString MasterEdit::modeWord() const { return cmdUpdate->text(); }

QString MasterEdit::procedure(const char* step) const { return objectName() + u'_' + QLatin1String(step); }

void MasterEdit::Initialize() {
  {
    HourGlass wait;
    fillBoxes();
    m_edit = {};
    if (isAddMode()) {
      cmdUpdate->setText(kModeAdd);
      cmdDelete->setEnabled(false);
      return;
    }
    ReadTransaction reads(m_ctx.db());
    m_asRead = {};
    cmdDelete->setEnabled(true);
    m_unshown.clear();
    m_unshownColumns.clear();
    bool deleted = false;
    {
      StoredTextBoxes stored(this, m_unshown);
      deleted = loadRecord();
    }
    // The boxes as the user first sees them (each one-line box under its rule again): what a
    // save of boxes left as they are would write. No record read leaves nothing to compare.
    if (!m_asRead.isEmpty()) m_edit = RecordEdit(m_asRead, boxColumns());
    if (deleted) cmdDelete->setEnabled(false);
    if (isOwnRecord()) cmdDelete->setEnabled(false);
  }
  PNX_WarnUnshownValues(m_ctx, m_unshown);
}

void MasterEdit::rereadBox(QComboBox* cmb, const std::function<void()>& fill) { PNX_ComboRechoose(cmb, fill); }

bool MasterEdit::showStoredChoice(QComboBox* cmb, const char* column, int stored, const QString& storedText) {
  const int at = cmb->findData(stored);
  if (at >= 0) {
    PNX_ComboSelect(cmb, at);
    return true;
  }
  PNX_ComboSelect(cmb, 0);
  m_unshown.add(PNX_FieldName(this, cmb), storedText, PNX_ComboChosenText(cmb));
  m_unshownColumns.insert(QByteArray(column));
  return false;
}

QString MasterEdit::storedChoiceText(const ChoiceKind& kind, int key) {
  return PNX_StoredChoiceText(m_ctx.db(), kind, {key});
}

bool MasterEdit::keepsStored(const char* column) const {
  return m_unshownColumns.contains(QByteArray(column)) && !m_edit.changes(boxColumns(), column);
}

QString MasterEdit::savedText(const QString& mode) const {
  return m_entity + QStringLiteral("情報を") + mode + QStringLiteral("しました。");
}

void MasterEdit::cmdUpdate_Click() {
  if (!inputCheck()) return;
  QString mode = modeWord();
  if (!confirmSave(mode)) return;
  const bool adding = mode == kModeAdd;
  {
    HourGlass wait;
    bool choiceChanged = false;
    const SaveActionResult result =
        PNX_RunSaveAction(m_ctx, procedure(adding ? "SetData_Insert" : "SetData_Update"), [&] {
          try {
            save(adding);
          } catch (const ChoiceChangedRefusal&) {
            choiceChanged = true;
            throw;
          }
        });
    if (choiceChanged) rereadChoices();
    if (!written(result)) return;
    // Whichever record was edited: the login user's department, office or name may be it.
    if (!adding && m_reloadLogin) PNX_LoginUserData(m_ctx, m_ctx.login.tnno);
  }
  if (m_list) m_list->setUpdateFlag(true);
  PNX_MsgBox(m_ctx, savedText(mode), MsgStyle::Information, QStringLiteral("確認"));
  PNX_WriteLog(m_ctx, QStringLiteral("【") + mode + QStringLiteral("】") + keyText());
  accept();
}

// A refused save or delete: a record changed since it was read is read again; one deleted
// meanwhile closes the editor. True when the write went through.
bool MasterEdit::written(SaveActionResult result) {
  if (result == SaveActionResult::RecordDeleted) {
    if (m_list) m_list->setUpdateFlag(true);
    reject();
    return false;
  }
  if (result == SaveActionResult::RecordChanged) Initialize();
  return result == SaveActionResult::Saved;
}

void MasterEdit::cmdDelete_Click() {
  if (!confirmDelete()) return;
  {
    HourGlass wait;
    // Like a save, a delete of a record changed since it was read is refused.
    const SaveActionResult result = PNX_RunSaveAction(m_ctx, procedure("SetData_Delete"), [&] { remove(); });
    if (!written(result)) return;
  }
  if (m_list) m_list->setUpdateFlag(true);
  PNX_MsgBox(m_ctx, m_entity + QStringLiteral("情報を削除しました。"), MsgStyle::Information, QStringLiteral("確認"));
  PNX_WriteLog(m_ctx, QStringLiteral("【削除】") + deletedKeyText());
  accept();
}

void MasterEdit::cmdCancel_Click() {
  resetKeys();
  reject();
}

void MasterEdit::unload() {
  if (m_unloaded) return;
  m_unloaded = true;
  PNX_WriteLog(m_ctx, m_screen + QStringLiteral(" UNLOAD"));
}

void MasterEdit::done(int result) {
  unload();
  resetKeys();
  QDialog::done(result);
}

bool MasterEdit::eventFilter(QObject* watched, QEvent* event) {
  // After the focus arrives, so that the click that brought it does not undo the selection.
  if (event->type() == QEvent::FocusIn) PNX_SelectAllLate(qobject_cast<QWidget*>(watched));
  return QDialog::eventFilter(watched, event);
}
