#include "masters/frmHLEdit.h"

#include <QLineEdit>

#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "masters/HolidayStore.h"
#include "masters/MasterWrite.h"
#include "platform/run/Clock.h"
#include "platform/run/MessagePresenter.h"
#include "platform/text/TypedDate.h"
#include "shell/DateBox.h"
#include "shell/StoredDateBox.h"

namespace {

constexpr int kYesNoQuestion = MsgStyle::YesNo + MsgStyle::Question;                               // 36
constexpr int kDeleteQuestion = MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2;  // 292

}  // namespace

frmHLEdit::frmHLEdit(RunContext& ctx, QWidget* parent)
    : MasterEdit(ctx, QStringLiteral("frmHLEdit"), QStringLiteral("休日編集画面"), QStringLiteral("休日編集"),
                 QStringLiteral("休日"), parent) {
  dtpYMD = new DateBox(DateBox::Day, this);
  dtpYMD->setObjectName(QStringLiteral("dtpYMD"));
  txtHLName = new QLineEdit(this);
  txtHLName->setObjectName(QStringLiteral("txtHLName"));
  txtHLName->setMaxLength(50);
  txtHLName->setMinimumWidth(300);
  addField("lblHLYear", QStringLiteral("日付"), dtpYMD, false);
  addField("lblYMDName", QStringLiteral("休日名"), txtHLName);
  finishLayout();
}

QString frmHLEdit::pickedYmd() const { return dtpYMD->date().toString(QStringLiteral("yyyyMMdd")); }

void frmHLEdit::fillBoxes() {
  if (!isAddMode()) return;
  const QDate today = m_ctx.clock.now().date();
  QDate date = today;
  bool ok = false;
  const int year = m_ymd.left(4).toInt(&ok);
  if (!m_ymd.isEmpty() && ok) {
    date = QDate(year, today.month(), today.day());
    // 29 February in a year without one: the last day of that February.
    if (!date.isValid()) date = QDate(year, today.month(), QDate(year, today.month(), 1).daysInMonth());
  }
  // A year of the list beyond the range of dates (a holiday stored before the boxes kept to
  // it) proposes today, as no year does.
  dtpYMD->setDate(PNX_DateInRange(date) ? date : today);
}

bool frmHLEdit::loadRecord() {
  try {
    HolidayStore store(m_ctx);
    if (const std::optional<HolidayRecord> r = store.read(m_hno, m_ymd)) {
      txtHLName->setText(r->hlname);
      m_asRead = store.asRead(m_hno, r->hlname);
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, procedure("GetData"), e);
  }
  // The date shown is the one the list passed, found or not. One that the box cannot show is
  // said, and the box shows today's: a save keeps the stored date unless the user picks
  // another, which is then stored (core/RecordEdit.h).
  dtpYMD->setDate(m_ctx.clock.now().date());
  PNX_ShowStoredDate(dtpYMD, m_ymd.left(8), QStringLiteral("日付"), m_unshown);
  return false;
}

bool frmHLEdit::inputCheck() {
  auto refuse = [this](const QString& text, QWidget* focus) {
    PNX_MsgBox(m_ctx, text, MsgStyle::Warning, QStringLiteral("警告"));
    focus->setFocus();
    return false;
  };
  if (PNX_IsBlank(txtHLName->text())) return refuse(QStringLiteral("名称が入力されていません。"), txtHLName);
  // Only a text still shown that is no date: a refused one is gone, and the date the box
  // shows again is the one saved.
  if (dtpYMD->inputRefused() || !dtpYMD->date().isValid()) return refuse(QStringLiteral("入力した日付に誤りがあります。"), dtpYMD);
  return true;
}

bool frmHLEdit::confirmSave(QString& mode) {
  m_sameDateNo = 0;
  if (mode != kModeAdd) return true;
  std::optional<int> taken;
  try {
    taken = HolidayStore(m_ctx).onDate(pickedYmd());
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, procedure("SetData_Check"), e);
    return false;
  }
  if (!taken) return true;
  if (PNX_MsgBox(m_ctx, QStringLiteral("同じ日付の休日情報がありますが、更新しますか。"), kYesNoQuestion,
                 QStringLiteral("確認")) != MsgAnswer::Yes)
    return false;
  m_sameDateNo = *taken;
  mode = kModeUpdate;
  return true;
}

QString frmHLEdit::savedText(const QString& mode) const {
  return QStringLiteral("休日情報") + mode + QStringLiteral("しました。");
}

ColumnValues frmHLEdit::boxColumns() const { return HolidayStore::columns(pickedYmd(), txtHLName->text()); }

void frmHLEdit::save(bool adding) {
  HolidayStore store(m_ctx);
  const QString ymd = pickedYmd();
  if (adding) {
    m_savedNo = store.insert(ymd, txtHLName->text());
  } else if (m_sameDateNo > 0) {
    // The holiday already on that date keeps its number and date and takes the name, as the
    // user confirmed for the holiday found there.
    store.update(m_sameDateNo, ymd, boxColumns(), RecordEdit());
    m_savedNo = m_sameDateNo;
  } else {
    // The holiday is found by the date the list passed, the stored one.
    store.update(m_hno, m_ymd, boxColumns(), m_edit);
    m_savedNo = m_hno;
  }
}

bool frmHLEdit::confirmDelete() {
  return PNX_MsgBox(m_ctx, QStringLiteral("削除してよろしいですか？"), kDeleteQuestion, QStringLiteral("質問")) ==
         MsgAnswer::Yes;
}

void frmHLEdit::remove() {
  // The holiday the editor opened, whatever date the picker shows now.
  HolidayStore(m_ctx).remove(m_hno, m_ymd, m_asRead);
  m_savedNo = m_hno;
}

QString frmHLEdit::keyText() const { return QStringLiteral("休日No : ") + QString::number(m_savedNo); }

QString frmHLEdit::deletedKeyText() const {
  return QStringLiteral("休日No : ") + QString::number(m_savedNo) + QStringLiteral(" 休日名 : ") + txtHLName->text();
}

void frmHLEdit::resetKeys() {
  m_ymd.clear();
  m_hno = 0;
}
