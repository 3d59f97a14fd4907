/*
 * Edits one activity category, its name and its kind, chosen from a row of option buttons; a
 * hidden second group holds the second kind. Clicks and selectKbn1/selectKbn2 set m_kbn1 and
 * m_kbn2, and boxColumns and save write those fields, not the buttons' states. fillBoxes resets
 * both kinds to 1, and loadRecord then overwrites them with the stored values. A stored kind that
 * has no button leaves none checked and is listed in m_unshown.
 */
#include "masters/frmCTEdit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

#include "core/Codes.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "masters/CategoryStore.h"
#include "platform/run/MessagePresenter.h"
#include "shell/TextRule.h"

frmCTEdit::frmCTEdit(RunContext& ctx, QWidget* parent)
    : MasterEdit(ctx, QStringLiteral("frmCTEdit"), QStringLiteral("分類カテゴリ編集画面"),
                 QStringLiteral("分類カテゴリ編集画面"), kCategoryWord, parent) {
  txtBunruiName = new QLineEdit(this);
  txtBunruiName->setObjectName(QStringLiteral("txtBunruiName"));
  txtBunruiName->setMaxLength(50);
  txtBunruiName->setMinimumWidth(340);

  Frame2 = new QGroupBox(this);
  Frame2->setObjectName(QStringLiteral("Frame2"));
  auto* kinds = new QHBoxLayout(Frame2);
  kinds->setContentsMargins(10, 4, 10, 4);
  // Captions for kinds 1 to kDRKindCount, at index kind − 1.
  const QString kindCaptions[kDRKindCount] = {QStringLiteral("訪問(社外)"), QStringLiteral("社内"), QStringLiteral("移動"),
                                              QStringLiteral("休暇")};
  for (int k = 1; k <= kDRKindCount; ++k) {
    auto* o = new QRadioButton(kindCaptions[k - 1], Frame2);
    // Object names count from 1, so OptToDo1 is kind 1.
    o->setObjectName(QStringLiteral("OptToDo%1").arg(k));
    kinds->addWidget(o);
    OptToDo.append(o);
    // k is captured by value, so each button sets its own kind.
    connect(o, &QRadioButton::clicked, this, [this, k] { m_kbn1 = k; });
  }
  kinds->addStretch(1);

  // The second kind's options exist for the value they carry; the dialog does not offer them.
  Frame1 = new QGroupBox(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  auto* statuses = new QHBoxLayout(Frame1);
  for (int k = 1; k <= kDRStatusCount; ++k) {
    auto* o = new QRadioButton(PNX_DRStatusText(k), Frame1);
    o->setObjectName(QStringLiteral("OptDo%1").arg(k));
    statuses->addWidget(o);
    OptDo.append(o);
    connect(o, &QRadioButton::clicked, this, [this, k] { m_kbn2 = k; });
  }
  // Frame1 is hidden and never given to addField.
  Frame1->hide();

  addField("lblBunruiName", QStringLiteral("分類カテゴリ名"), txtBunruiName);
  addField("lblKBN1", QStringLiteral("区分"), Frame2);
  finishLayout();
}

void frmCTEdit::selectKbn1(int kind) {
  // The kind is set before the range check, so an out-of-range kind such as 7 is still what save
  // writes.
  m_kbn1 = kind;
  // Example: kind 2 checks OptToDo[1].
  if (kind >= 1 && kind <= OptToDo.size()) {
    OptToDo.at(kind - 1)->setChecked(true);
    return;
  }
  // A kind no option stands for: none is checked (an exclusive option unchecks only so).
  for (QRadioButton* o : OptToDo) {
    o->setAutoExclusive(false);
    o->setChecked(false);
    o->setAutoExclusive(true);
  }
}

void frmCTEdit::selectKbn2(int kind) {
  m_kbn2 = kind;
  // An out-of-range second kind is kept in m_kbn2 and leaves the buttons as they were.
  if (kind >= 1 && kind <= OptDo.size()) OptDo.at(kind - 1)->setChecked(true);
}

void frmCTEdit::fillBoxes() {
  // A new category starts on kind 1 and second kind 1.
  selectKbn1(1);
  selectKbn2(1);
}

bool frmCTEdit::loadRecord() {
  try {
    CategoryStore store(m_ctx);
    const std::optional<CategoryRow> r = store.read(m_ctno);
    if (!r) return false;
    m_asRead = store.asRead(m_ctno, r->ctname);
    txtBunruiName->setText(r->ctname);
    // A kind outside 1-4 (another tool's) checks no option and stays unless one is clicked.
    selectKbn1(r->kbn1);
    // Example: a stored kind of 0 checks nothing and adds Frame2's field name with "0" to
    // m_unshown.
    if (r->kbn1 < 1 || r->kbn1 > OptToDo.size()) m_unshown.add(PNX_FieldName(this, Frame2), QString::number(r->kbn1));
    selectKbn2(r->kbn2);
    return PNX_ShowStoredDeleted(r->delFlg, m_unshown);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, procedure("GetData"), e);
    return false;
  }
}

bool frmCTEdit::inputCheck() {
  if (!PNX_IsBlank(txtBunruiName->text())) return true;
  PNX_MsgBox(m_ctx, QStringLiteral("分類カテゴリ名が入力されていません。"), MsgStyle::Warning, QStringLiteral("警告"));
  txtBunruiName->setFocus();
  return false;
}

// The kinds come from the fields, so one kept from the record is written back unchanged.
ColumnValues frmCTEdit::boxColumns() const { return CategoryStore::columns(txtBunruiName->text(), m_kbn1, m_kbn2); }

void frmCTEdit::save(bool adding) {
  CategoryStore store(m_ctx);
  if (adding) {
    // The new category's number comes from the insert.
    m_savedCtno = store.insert(txtBunruiName->text(), m_kbn1, m_kbn2);
  } else {
    store.update(m_ctno, boxColumns(), m_edit);
    m_savedCtno = m_ctno;
  }
}

void frmCTEdit::remove() {
  CategoryStore(m_ctx).remove(m_ctno, m_asRead);
  m_savedCtno = m_ctno;
}

QString frmCTEdit::keyText() const { return QStringLiteral("分類No : %1").arg(m_savedCtno); }

// Only the number is reset; fillBoxes resets the kinds.
void frmCTEdit::resetKeys() { m_ctno = 0; }
