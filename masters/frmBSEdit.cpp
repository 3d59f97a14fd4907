/*
 * Edits one office, its name and the first month of its fiscal year, on the MasterEdit frame.
 * fillBoxes builds the month box; loadRecord reads the office by m_bsno, keeps m_asRead for remove
 * and shows the stored month through showStoredChoice. inputCheck needs a name and either a month
 * or the kept stored month. save inserts or updates and remove deletes, and each records the
 * number in m_savedBsno for keyText.
 */
#include "masters/frmBSEdit.h"

#include <QComboBox>
#include <QLineEdit>

#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "masters/OfficeStore.h"
#include "platform/run/MessagePresenter.h"
#include "shell/ComboFill.h"

frmBSEdit::frmBSEdit(RunContext& ctx, QWidget* parent)
    : MasterEdit(ctx, QStringLiteral("frmBSEdit"), QStringLiteral("事業所編集画面"), QStringLiteral("事業所編集"),
                 kOfficeWord, parent) {
  txtZigyou = new QLineEdit(this);
  txtZigyou->setObjectName(QStringLiteral("txtZigyou"));
  txtZigyou->setMaxLength(50);
  txtZigyou->setMinimumWidth(340);
  cmbBeinningMonth = new QComboBox(this);
  cmbBeinningMonth->setObjectName(QStringLiteral("cmbBeinningMonth"));
  cmbBeinningMonth->setMinimumWidth(90);
  addField("lblZigyou", QStringLiteral("事業所名"), txtZigyou);
  addField("lblBeginningMonth", QStringLiteral("年度開始月"), cmbBeinningMonth, false);
  finishLayout();
  // Reloading the login after an update is switched on; isOwnRecord compares this office with the
  // login's.
  setReloadLoginAfterUpdate(true);
}

void frmBSEdit::fillBoxes() {
  cmbBeinningMonth->clear();
  // A blank entry with data 0 comes first, so currentData gives 0 when no month is chosen.
  cmbBeinningMonth->addItem(QString(), 0);
  // Each month is shown as two digits with its number as data, e.g. 3 becomes "03" with data 3.
  for (int m = kFirstAccountMonth; m <= kLastAccountMonth; ++m) cmbBeinningMonth->addItem(QStringLiteral("%1").arg(m, 2, 10, QChar(u'0')), m);
}

bool frmBSEdit::loadRecord() {
  try {
    // By its number alone: a start month another user changed meanwhile still finds the office.
    OfficeStore store(m_ctx);
    const std::optional<OfficeRow> r = store.read(m_bsno);
    if (!r) return false;
    m_asRead = store.asRead(m_bsno, r->bsname);
    txtZigyou->setText(r->bsname);
    // A start month outside 1-12 (another tool's) shows blank and stays unless one is chosen.
    showStoredChoice(cmbBeinningMonth, "ACCOUNTMONTH", r->accountMonth, QString::number(r->accountMonth));
    return PNX_ShowStoredDeleted(r->delFlg, m_unshown);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, procedure("GetBSNameData"), e);
    return false;
  }
}

// Compares the office being edited with the login's office number.
bool frmBSEdit::isOwnRecord() const { return m_bsno == m_ctx.login.bsno; }

bool frmBSEdit::inputCheck() {
  auto refuse = [this](const QString& text, QWidget* focus) {
    PNX_MsgBox(m_ctx, text, MsgStyle::Warning, QStringLiteral("警告"));
    focus->setFocus();
    return false;
  };
  if (PNX_IsBlank(txtZigyou->text())) return refuse(QStringLiteral("事業所が入力されていません。"), txtZigyou);
  // A blank month is refused unless the stored month the box could not show is kept.
  if (cmbBeinningMonth->currentText().isEmpty() && !keepsStored("ACCOUNTMONTH"))
    return refuse(QStringLiteral("年度開始月が選択されていません。"), cmbBeinningMonth);
  return true;
}

ColumnValues frmBSEdit::boxColumns() const {
  // A blank month box writes its entry's data, 0.
  return OfficeStore::columns(txtZigyou->text(), cmbBeinningMonth->currentData().toInt());
}

void frmBSEdit::save(bool adding) {
  OfficeStore store(m_ctx);
  if (adding) {
    // The new office's number comes from the insert.
    m_savedBsno = store.insert(txtZigyou->text(), cmbBeinningMonth->currentData().toInt());
  } else {
    store.update(m_bsno, boxColumns(), m_edit);
    m_savedBsno = m_bsno;
  }
}

void frmBSEdit::remove() {
  // The record as loadRecord read it goes with the delete.
  OfficeStore(m_ctx).remove(m_bsno, m_asRead);
  m_savedBsno = m_bsno;
}

QString frmBSEdit::keyText() const { return QStringLiteral("事業所No : %1").arg(m_savedBsno); }
