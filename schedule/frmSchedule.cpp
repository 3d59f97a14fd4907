/*
 * Edits one schedule entry, a T_DR row keyed by staff number, day (yyyymmdd) and sequence number,
 * and steps through a staff member's entries day by day. Initialize clears the boxes, reads the
 * day's lowest and highest sequence numbers and loads the entry at m_seqNo. It records m_loaded,
 * the row as stored, and through takeShown m_shown, what saving the untouched boxes would write,
 * so a save can tell which fields the user changed. 更新 runs the input check, locates the loaded
 * entry again, runs the overlap search and then writes under an ExclusiveLock. Each save sends the
 * staff, customer, deal, category and purpose as they were read; when the store refuses because
 * one has changed, frmSchedule_RereadChoices finds them again.
 */
#include "schedule/frmSchedule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextCursor>
#include <QVBoxLayout>
#include <utility>

#include "core/Codes.h"
#include "core/DeletedFlag.h"
#include "core/Exclusive.h"
#include "core/Log.h"
#include "core/Lookups.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/db/Db.h"
#include "platform/run/MessagePresenter.h"
#include "platform/text/JapaneseEra.h"
#include "platform/text/LengthValidator.h"
#include "schedule/EntryPickers.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"
#include "shell/DateInput.h"
#include "shell/EscapeGuard.h"
#include "shell/HourGlass.h"
#include "shell/StoredDateBox.h"
#include "shell/StoredTextBoxes.h"
#include "shell/TextRule.h"

namespace {

// Prefix of the LOAD and UNLOAD log lines.
const char* const kLogName = "スケジュール画面";
// The window title, followed by the staff name in 【】 once it is known.
const char* const kCaption = "スケジュール詳細";
// No is the default button, so pressing Enter does not confirm a delete.
constexpr int kQuestion = MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2;  // 292
// The widths of the columns, as T_DR holds them; notes count a line break as CR LF.
constexpr int kContentsMax = 20;
constexpr int kTantoMax = 50;
// limitNotes enforces this limit while typing, counting each line break as two characters.
constexpr int kNotesMax = 500;
// An empty time box shows its mask's prompt characters: "__:__".
const QString kTimeMask = QStringLiteral("99:99;_");

// The keys written after 【追加】, 【更新】 or 【削除】 in the log: the staff number and the day as the stored
// yyyymmdd text.
QString keysText(int tnno, const QString& drymd) {
  return QStringLiteral("担当者No : ") + QString::number(tnno) + QStringLiteral(" 年月日 : ") + drymd;
}

// Notes are kept with CR LF line breaks, as the lists and prints split them; the box edits
// plain line feeds.
QString notesForBox(const QString& stored) {
  // For example "a\r\nb" becomes "a\nb" for the box; notesForStore turns it back into "a\r\nb".
  QString s = stored;
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}
QString notesForStore(const QString& boxText) {
  // Every line feed becomes CR LF, so a box text "a\nb" is stored as "a\r\nb", two characters
  // longer per break.
  QString s = boxText;
  s.replace(u'\n', QStringLiteral("\r\n"));
  return s;
}

// A display field: the sunken white box the dialog shows names and the date in.
QLabel* displayLabel(QWidget* parent, const char* name) {
  // White window background with auto-fill, so the label looks like an input box while it stays
  // read-only.
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, Qt::white);
  l->setPalette(p);
  l->setMargin(2);
  l->setMinimumHeight(26);
  return l;
}

// Buttons are never auto-default; a tooltip is set only when one is given.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip = {}) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  if (!tip.isEmpty()) b->setToolTip(tip);
  return b;
}

QLabel* caption(QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return l;
}

// The travel list's minutes: the text of the chosen entry when it is a number, else none.
std::optional<int> travelMinutes(const QComboBox* cmb) {
  // The blank entry has empty text and gives no minutes; its item data (-1) is never read here.
  // "00" gives 0 and "30" gives 30.
  const QString t = cmb->currentText();
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  const int n = t.toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

// The entry store is built from the same context the dialog reads through.
frmSchedule::frmSchedule(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx), m_store(ctx) {
  HourGlass hourGlass;
  setObjectName(QStringLiteral("frmSchedule"));
  setWindowTitle(QString::fromUtf8(kCaption));
  // Only a title and a close button: no context-help button in the title bar.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  PNX_WriteLog(m_ctx, QString::fromUtf8(kLogName) + QStringLiteral(" LOAD"));
  // Only the widgets are built here; the fields get their contents from Initialize.
  buildControls();
}

frmSchedule::~frmSchedule() = default;

void frmSchedule::buildControls() {
  lblDate = displayLabel(this, "lblDate");
  lblDate->setMinimumWidth(220);

  medStartTime = new QLineEdit(this);
  medStartTime->setObjectName(QStringLiteral("medStartTime"));
  medEndTime = new QLineEdit(this);
  medEndTime->setObjectName(QStringLiteral("medEndTime"));
  // Both time boxes share the mask, centred text and select-all on focus; the event filter
  // normalises them when they lose the focus.
  for (QLineEdit* box : {medStartTime, medEndTime}) {
    box->setInputMask(kTimeMask);
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(64);
    PNX_InstallTimeBoxSelectAll(box);
    box->installEventFilter(this);
  }
  cmbMove_B = new QComboBox(this);
  cmbMove_B->setObjectName(QStringLiteral("cmbMove_B"));
  cmbMove_B->setToolTip(QStringLiteral("活動の前の移動時間（分）"));
  cmbMove_A = new QComboBox(this);
  cmbMove_A->setObjectName(QStringLiteral("cmbMove_A"));
  cmbMove_A->setToolTip(QStringLiteral("活動の後の移動時間（分）"));
  for (QComboBox* c : {cmbMove_B, cmbMove_A}) c->setMinimumWidth(76);

  lblCustomer = displayLabel(this, "lblCustomer");
  cmdCustomer = button(this, "cmdCustomer", QStringLiteral("選択"), QStringLiteral("既に登録されている顧客を選択します"));
  cmdCustomerAdd = button(this, "cmdCustomerAdd", QStringLiteral("登録"), QStringLiteral("顧客を登録、または、編集します"));
  cmdClear = button(this, "cmdClear", QStringLiteral("クリア"), QStringLiteral("顧客入力をクリアします"));

  chkContents = new QCheckBox(QStringLiteral("顧客名ではなく別の表示をする"), this);
  chkContents->setObjectName(QStringLiteral("chkContents"));
  txtContents = new QLineEdit(this);
  txtContents->setObjectName(QStringLiteral("txtContents"));
  // The contents box accepts at most 20 characters, the width of the column.
  txtContents->setValidator(new LengthValidator(kContentsMax, LengthValidator::Unit::Characters, txtContents));

  cmbCategory = new QComboBox(this);
  cmbCategory->setObjectName(QStringLiteral("cmbCategory"));
  cmbCategory->setMinimumWidth(140);
  cmbBunrui = new QComboBox(this);
  cmbBunrui->setObjectName(QStringLiteral("cmbBunrui"));
  cmbBunrui->setMinimumWidth(160);
  lblStatus = displayLabel(this, "lblStatus");
  lblStatus->setAlignment(Qt::AlignCenter);
  lblStatus->setFixedWidth(56);
  ChkStatus = new QCheckBox(QStringLiteral("取消"), this);
  ChkStatus->setObjectName(QStringLiteral("ChkStatus"));

  txtTanto1 = new QLineEdit(this);
  txtTanto1->setObjectName(QStringLiteral("txtTanto1"));
  txtTanto2 = new QLineEdit(this);
  txtTanto2->setObjectName(QStringLiteral("txtTanto2"));
  for (QLineEdit* t : {txtTanto1, txtTanto2})
    t->setValidator(new LengthValidator(kTantoMax, LengthValidator::Unit::Characters, t));

  lblAnken = displayLabel(this, "lblAnken");
  cmdAnken = button(this, "cmdAnken", QStringLiteral("選択"), QStringLiteral("既に登録されている案件を選択します"));
  cmdAnkenAdd = button(this, "cmdAnkenAdd", QStringLiteral("登録"), QStringLiteral("案件を登録、または、編集します"));
  cmdAnkenClear = button(this, "cmdAnkenClear", QStringLiteral("クリア"), QStringLiteral("案件入力をクリアします"));

  // NotesBox gets the same 500-character limit that limitNotes applies on every change.
  auto* notes = new NotesBox(this);
  notes->setLimit(kNotesMax);
  txtNotes = notes;
  txtNotes->setObjectName(QStringLiteral("txtNotes"));
  txtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txtNotes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  txtNotes->setTabChangesFocus(true);
  txtNotes->setMinimumHeight(140);
  txtNotes->installEventFilter(this);

  cmdRevD = button(this, "cmdRevD", QStringLiteral("◀◀ 前日"), QStringLiteral("前の日のスケジュールを表示します"));
  cmvRev = button(this, "cmvRev", QStringLiteral("◀ 前へ"), QStringLiteral("前のスケジュールを表示します"));
  cmdFwd = button(this, "cmdFwd", QStringLiteral("次へ ▶"), QStringLiteral("次のスケジュールを表示します"));
  cmdFwdD = button(this, "cmdFwdD", QStringLiteral("翌日 ▶▶"), QStringLiteral("次の日のスケジュールを表示します"));
  // Hidden; holds the current sequence number as text.
  txtSEQ = new QLineEdit(this);
  txtSEQ->setObjectName(QStringLiteral("txtSEQ"));
  txtSEQ->hide();

  cmdUpdate = button(this, "cmdUpdate", QStringLiteral("更新"));
  cmdDelete = button(this, "cmdDelete", QStringLiteral("削除"));
  cmdCancel = button(this, "cmdCancel", QStringLiteral("ｷｬﾝｾﾙ"));
  for (QPushButton* b : {cmdUpdate, cmdDelete, cmdCancel}) b->setFixedWidth(92);
  for (QPushButton* b : {cmdRevD, cmvRev, cmdFwd, cmdFwdD}) b->setFixedWidth(76);
  for (QPushButton* b : {cmdCustomer, cmdCustomerAdd, cmdClear, cmdAnken, cmdAnkenAdd, cmdAnkenClear})
    b->setFixedWidth(64);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  // Column 1 takes every extra width, so the captions in column 0 stay narrow.
  grid->setColumnStretch(1, 1);
  int row = 0;

  grid->addWidget(caption(this, QStringLiteral("日付")), row, 0);
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(lblDate);
  dateRow->addStretch();
  grid->addLayout(dateRow, row++, 1);

  grid->addWidget(caption(this, QStringLiteral("時刻")), row, 0);
  auto* timeRow = new QHBoxLayout;
  timeRow->setSpacing(4);
  timeRow->addWidget(medStartTime);
  timeRow->addWidget(new QLabel(QStringLiteral("～"), this));
  timeRow->addWidget(medEndTime);
  timeRow->addSpacing(28);
  timeRow->addWidget(new QLabel(QStringLiteral("(前)"), this));
  timeRow->addWidget(cmbMove_B);
  timeRow->addSpacing(16);
  timeRow->addWidget(new QLabel(QStringLiteral("(後)"), this));
  timeRow->addWidget(cmbMove_A);
  timeRow->addStretch();
  grid->addLayout(timeRow, row++, 1);

  grid->addWidget(caption(this, QStringLiteral("顧客")), row, 0);
  auto* customerRow = new QHBoxLayout;
  customerRow->addWidget(lblCustomer, 1);
  customerRow->addWidget(cmdCustomer);
  customerRow->addWidget(cmdCustomerAdd);
  customerRow->addWidget(cmdClear);
  grid->addLayout(customerRow, row++, 1);

  auto* contentsRow = new QHBoxLayout;
  contentsRow->addWidget(chkContents);
  contentsRow->addWidget(txtContents, 1);
  grid->addLayout(contentsRow, row++, 1);

  grid->addWidget(caption(this, QStringLiteral("目的")), row, 0);
  auto* purposeRow = new QHBoxLayout;
  purposeRow->addWidget(cmbCategory, 2);
  purposeRow->addWidget(cmbBunrui, 3);
  purposeRow->addWidget(lblStatus);
  purposeRow->addWidget(ChkStatus);
  grid->addLayout(purposeRow, row++, 1);

  grid->addWidget(caption(this, QStringLiteral("面談")), row, 0);
  auto* tantoRow = new QHBoxLayout;
  tantoRow->addWidget(txtTanto1);
  tantoRow->addWidget(txtTanto2);
  grid->addLayout(tantoRow, row++, 1);

  grid->addWidget(caption(this, QStringLiteral("案件")), row, 0);
  auto* dealRow = new QHBoxLayout;
  dealRow->addWidget(lblAnken, 1);
  dealRow->addWidget(cmdAnken);
  dealRow->addWidget(cmdAnkenAdd);
  dealRow->addWidget(cmdAnkenClear);
  grid->addLayout(dealRow, row++, 1);

  auto* notesCaption = caption(this, QStringLiteral("備考"));
  notesCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(notesCaption, row, 0);
  grid->addWidget(txtNotes, row, 1);
  // The notes row takes every extra height when the dialog grows.
  grid->setRowStretch(row++, 1);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);

  auto* commands = new QHBoxLayout;
  commands->addWidget(cmdRevD);
  commands->addWidget(cmvRev);
  commands->addWidget(cmdFwd);
  commands->addWidget(cmdFwdD);
  commands->addStretch();
  commands->addSpacing(24);
  commands->addWidget(cmdUpdate);
  commands->addWidget(cmdDelete);
  commands->addWidget(cmdCancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 14, 14, 12);
  layout->addLayout(grid);
  layout->addSpacing(4);
  layout->addWidget(line);
  layout->addLayout(commands);
  resize(700, 560);

  // Also filtered, so these boxes select their text on focus in eventFilter.
  for (QLineEdit* t : {txtContents, txtTanto1, txtTanto2}) t->installEventFilter(this);

  connect(cmdUpdate, &QPushButton::clicked, this, &frmSchedule::cmdUpdate_Click);
  connect(cmdDelete, &QPushButton::clicked, this, &frmSchedule::cmdDelete_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &frmSchedule::cmdCancel_Click);
  connect(cmdFwd, &QPushButton::clicked, this, &frmSchedule::cmdFwd_Click);
  connect(cmvRev, &QPushButton::clicked, this, &frmSchedule::cmvRev_Click);
  connect(cmdFwdD, &QPushButton::clicked, this, &frmSchedule::cmdFwdD_Click);
  connect(cmdRevD, &QPushButton::clicked, this, &frmSchedule::cmdRevD_Click);
  connect(cmbCategory, &QComboBox::activated, this, &frmSchedule::cmbCategory_Click);
  connect(cmbBunrui, &QComboBox::activated, this, &frmSchedule::cmbBunrui_Click);
  // toggled is also emitted by setChecked from code, so loading and clearing an entry updates the
  // contents box through this connection as well.
  connect(chkContents, &QCheckBox::toggled, this, &frmSchedule::applyContentsState);
  connect(cmdCustomer, &QPushButton::clicked, this, &frmSchedule::cmdCustomer_Click);
  connect(cmdCustomerAdd, &QPushButton::clicked, this, &frmSchedule::cmdCustomerAdd_Click);
  connect(cmdClear, &QPushButton::clicked, this, &frmSchedule::cmdClear_Click);
  connect(cmdAnken, &QPushButton::clicked, this, &frmSchedule::cmdAnken_Click);
  connect(cmdAnkenAdd, &QPushButton::clicked, this, &frmSchedule::cmdAnkenAdd_Click);
  connect(cmdAnkenClear, &QPushButton::clicked, this, &frmSchedule::cmdAnkenClear_Click);
  // Every change of the notes, typed or pasted, is checked against the 500-character limit.
  connect(txtNotes, &QPlainTextEdit::textChanged, this, &frmSchedule::limitNotes);
  // The warnings name the boxes by their captions.
  txtContents->setProperty("field", QStringLiteral("顧客名ではなく別の表示"));
  txtTanto1->setProperty("field", QStringLiteral("面談"));
  txtTanto2->setProperty("field", QStringLiteral("面談"));
  txtNotes->setProperty("field", QStringLiteral("備考"));
  // Warnings about refused input name each box by its "field" property set above.
  PNX_WarnTextRefusals(m_ctx, this);
}

// ---- Loading ----------------------------------------------------------------------------

bool frmSchedule::Initialize() {
  // Called by the opener, after every save and after every delete; the steps below must run in
  // this order.
  HourGlass hourGlass;
  // The right is the editor's own; an opener can only take it away.
  m_updateFlg = m_updateFlg && m_store.canEdit(m_tantoNo);
  // frmSchedule_ClearData zeroes the customer and deal, so the values set by the opener are kept
  // and restored before the entry is read; an existing entry then overwrites them with its stored
  // ones.
  const int keptCustomer = m_customerNo;
  const int keptAnken = m_ankenNo;
  // Each step runs even after an earlier one failed, because the call comes before the && of the
  // result so far.
  bool ok = frmSchedule_DisplayClear();
  ok = frmSchedule_ClearData() && ok;
  ok = frmSchedule_GetDayReportData_SEQ() && ok;
  // After a save, the next entry shown is the new one after the day's entries: a day with entries
  // 1 to 3 opens entry 4. std::exchange also clears the flag.
  if (std::exchange(m_nextIsNew, false)) m_seqNo = m_maxSeq + 1;
  m_customerNo = keptCustomer;
  m_ankenNo = keptAnken;
  ok = frmSchedule_GetDayReportData() && ok;
  // m_shown is taken only once the boxes show the loaded entry.
  takeShown();
  enableControls();
  EscapeGuard::loaded(this);
  return ok;
}

bool frmSchedule::frmSchedule_DisplayClear() {
  try {
    lblDate->clear();
    medStartTime->clear();
    medEndTime->clear();
    // Signals are blocked while the travel lists refill: a blank item with data -1, then 00 to 990
    // minutes in steps of 10, 101 items in all.
    for (QComboBox* cmb : {cmbMove_B, cmbMove_A}) {
      const QSignalBlocker block(cmb);
      cmb->clear();
      cmb->addItem(QString(), -1);
      for (int minutes = 0; minutes <= 990; minutes += 10)
        cmb->addItem(QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')), minutes);
    }
    chkContents->setChecked(false);
    txtContents->clear();
    // The category list is refilled from the category table.
    PNX_ComboSet_CTName(m_ctx, cmbCategory, false);
    {
      // The purpose list stays empty until a category is chosen.
      const QSignalBlocker block(cmbBunrui);
      cmbBunrui->clear();
    }
    txtTanto1->clear();
    txtTanto2->clear();
    txtNotes->clear();
    PNX_Combo_ChangeHeight(this);
    // The contents box follows the just-cleared check box.
    applyContentsState();
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmSchedule_DisplayClear"), e);
    return false;
  }
}

bool frmSchedule::frmSchedule_ClearData() {
  try {
    // An invalid or empty m_drymd leaves the date label blank instead of showing a wrong date.
    const QDate day = QDate::fromString(m_drymd, QStringLiteral("yyyyMMdd"));
    lblDate->setText(day.isValid() ? JapaneseEra::format(day, QStringLiteral("ggg e年 m月 d日(aaa)")) : QString());
    medStartTime->clear();
    medEndTime->clear();
    // Index 0 is the blank entry of each travel list.
    PNX_ComboSelect(cmbMove_B, 0);
    PNX_ComboSelect(cmbMove_A, 0);
    lblCustomer->clear();
    txtContents->clear();
    m_customerNo = 0;
    chkContents->setChecked(false);
    applyContentsState();
    // A kept category or purpose from the entry shown before is removed and forgotten, so it is
    // not offered with the next entry.
    PNX_ComboRemoveKept(cmbCategory);
    m_keptPurpose.reset();
    m_customerGone = false;
    m_ankenGone = false;
    PNX_ComboSelect(cmbCategory, 0);
    lblStatus->clear();
    ChkStatus->setChecked(false);
    lblAnken->clear();
    m_ankenNo = 0;
    txtTanto1->clear();
    txtTanto2->clear();
    txtNotes->clear();
    txtSEQ->clear();
    // Nothing counts as loaded until frmSchedule_GetDayReportData reads a row; delete, save and
    // the overlap check depend on this.
    m_loaded.reset();
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmSchedule_ClearData"), e);
    return false;
  }
}

// Refills the purposes for the chosen category: a blank item with key 0, then the live status-2
// purposes ordered by DVNO, then the kept purpose if it belongs to this category.
bool frmSchedule::frmSchedule_cmbBunrui_Initialize() {
  try {
    const QSignalBlocker block(cmbBunrui);
    cmbBunrui->clear();
    cmbBunrui->addItem(QString(), 0);
    // Index 0 is the blank category, which has no purposes.
    if (cmbCategory->currentIndex() > 0) {
      QSqlQuery q = m_ctx.db().exec(QStringLiteral("SELECT DVNO, DVNAME FROM M_DV"
                                                   " WHERE %1 AND STATUS=2 AND DVCTNO = ?"
                                                   " ORDER BY DVNO")
                                        .arg(PNX_LiveSql()),
                                    {cmbCategory->currentData().toInt()});
      while (q.next()) cmbBunrui->addItem(q.value(1).toString(), q.value(0).toInt());
      // A stored purpose the query no longer returns is offered again only under its own category.
      if (m_keptPurpose && cmbCategory->currentData().toInt() == m_keptPurpose->ctno) addKeptPurpose();
    }
    // Nothing is left chosen; cmbBunrui_Click returns early while the index is -1.
    cmbBunrui->setCurrentIndex(-1);
    PNX_ComboListPlus(this, cmbBunrui);
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmSchedule_cmbBunrui_Initialize"), e);
    return false;
  }
}

bool frmSchedule::frmSchedule_GetDayReportData_SEQ() {
  try {
    // COALESCE makes a day with no entries give 0 for both, so the day's range is 0 to 0.
    QSqlQuery q = m_ctx.db().exec(
        QStringLiteral("SELECT COALESCE(MAX(DRSEQ),0), COALESCE(MIN(DRSEQ),0) FROM T_DR WHERE TNNO = ? AND DRYMD = ?"),
        {m_tantoNo, m_drymd});
    m_maxSeq = 0;
    m_minSeq = 0;
    if (q.next()) {
      m_maxSeq = q.value(0).toInt();
      m_minSeq = q.value(1).toInt();
    }
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmSchedule_GetDayReportData_SEQ"), e);
    return false;
  }
}

bool frmSchedule::frmSchedule_GetDayReportData() {
  try {
    // Only a number among the day's entries as last read names an entry to edit; one after
    // them is a new entry, even when another user has added an entry there since.
    const bool existing = m_seqNo >= 1 && m_seqNo <= m_maxSeq;
    QSqlQuery q;
    if (existing)
      q = m_ctx.db().exec(
          QStringLiteral("SELECT DR.TNNO, DR.DRYMD, DR.DRSEQ, DR.DRSTARTTIME, DR.DRENDTIME, DR.DRMOVETIME_B, "
                         "DR.DRMOVETIME_A, DR.CSNO, CS.CSNAME, CS.CSNO AS CSROW, DR.DVCTNO, DR.DVNO, DR.AKNO, "
                         "AK.AKNAME, AK.AKNO AS AKROW, "
                         "DR.CSTNNAME1, DR.CSTNNAME2, DR.CONTENTS, DR.NOTES, DV.DVNAME, "
                         "COALESCE(DV.STATUS, 0) AS STATUS, DV.DEL_FLG AS DVDEL, "
                         "CT.CTNAME, CT.DEL_FLG AS CTDEL "
                         "FROM T_DR DR LEFT JOIN M_CS CS ON DR.CSNO = CS.CSNO "
                         "LEFT JOIN M_AK AK ON DR.AKNO = AK.AKNO "
                         "LEFT JOIN M_CT CT ON DR.DVCTNO = CT.CTNO "
                         "LEFT JOIN M_DV DV ON DR.DVCTNO = DV.DVCTNO AND DR.DVNO = DV.DVNO "
                         "WHERE DR.TNNO = ? AND DR.DRYMD = ? AND DR.DRSEQ = ?"),
          {m_tantoNo, m_drymd, m_seqNo});
    UnshownValues unshown;
    // For a new entry, or a row that is gone, the boxes stay as cleared and m_loaded stays empty.
    if (existing && q.next()) {
      StoredTextBoxes stored(this, unshown);
      const QSqlRecord row = q.record();
      const EntryRecord entry = EntryRecord::fromRecord(row);
      // A time shows on the box's steps, as the box keeps it once the focus leaves: a stored one
      // it cannot show, or not so (09:05), is named, and a save keeps it unless the box is changed.
      const auto showTime = [&unshown](QLineEdit* box, const std::optional<QString>& stored, const QString& field) {
        // The stored value becomes the box's four time digits, shown split into its first and last
        // two characters around a colon; an empty result clears the box.
        const QString hm = PNX_ScheduleStoredBoxTime(stored.value_or(QString()));
        const QString shown = hm.isEmpty() ? QString() : hm.left(2) + u':' + hm.right(2);
        if (shown.isEmpty())
          box->clear();
        else
          box->setText(shown);
        // Only a non-blank stored time that differs from what the box shows is recorded, together
        // with the shown text, for the warning at the end.
        if (stored && !stored->trimmed().isEmpty() && *stored != hm) unshown.add(field, *stored, shown);
      };
      showTime(medStartTime, entry.startTime, QStringLiteral("開始時刻"));
      showTime(medEndTime, entry.endTime, QStringLiteral("終了時刻"));
      // Minutes the lists do not offer show the blank entry and are kept unless changed.
      PNX_ShowStoredChoice(cmbMove_B, entry.moveB, QStringLiteral("移動時間（前）"), unshown);
      PNX_ShowStoredChoice(cmbMove_A, entry.moveA, QStringLiteral("移動時間（後）"), unshown);
      lblCustomer->setText(row.value(QStringLiteral("CSNAME")).toString());
      m_customerNo = entry.csno.value_or(0);
      // A customer or deal whose row is gone (an import left it out) shows blank; a save keeps
      // its number unless the user chooses another.
      m_customerGone = m_customerNo > 0 && row.value(QStringLiteral("CSROW")).isNull();
      if (m_customerGone)
        unshown.add(QStringLiteral("顧客"), PNX_StoredChoiceText(m_ctx.db(), kCustomerChoice, {m_customerNo}));
      const QString contents = entry.contents.value_or(QString());
      if (!contents.trimmed().isEmpty()) {
        txtContents->setText(contents);
        chkContents->setChecked(true);
      } else {
        txtContents->clear();
        chkContents->setChecked(false);
      }
      applyContentsState();
      // A category or purpose deleted since is shown all the same, marked, and a save keeps it.
      const int ctno = entry.dvctno.value_or(0);
      const QVariant ctName = row.value(QStringLiteral("CTNAME"));
      // A category that has a row but is not in the list (deleted since) is added and marked, so
      // the entry still shows it.
      if (ctno > 0 && !ctName.isNull() && cmbCategory->findData(ctno) < 0)
        PNX_ComboAddKept(cmbCategory, ctName.toString(), ctno, PNX_IsDeleted(row.value(QStringLiteral("CTDEL"))));
      PNX_ComboBoxSelect(cmbCategory, ctno);
      // A category or purpose with no row at all shows blank; left alone, a save keeps it. The
      // category box is named by the row's caption.
      if (ctno > 0 && ctName.isNull())
        unshown.add(QStringLiteral("目的"), PNX_StoredChoiceText(m_ctx.db(), kCategoryChoice, {ctno}));
      const QVariant dvName = row.value(QStringLiteral("DVNAME"));
      if (dvName.isNull()) {
        PNX_ComboSelect(cmbBunrui, 0);
      } else if (PNX_ComboBoxSelectText(cmbBunrui, dvName.toString()) < 0) {
        // The purpose is kept only when the category list actually shows the entry's category;
        // otherwise the purpose shows blank.
        if (ctno > 0 && cmbCategory->currentData().toInt() == ctno) {
          // Keyed by its 実績 row, as the list keys every purpose.
          const int done = PNX_GetSTATUS(m_ctx, ctno, entry.dvno.value_or(0), 2);
          // The list key is the 実績 number when PNX_GetSTATUS gives one above 0, otherwise the
          // stored DVNO.
          m_keptPurpose = KeptPurpose{ctno, done > 0 ? done : entry.dvno.value_or(0), dvName.toString(),
                                      PNX_IsDeleted(row.value(QStringLiteral("DVDEL")))};
          PNX_ComboSelect(cmbBunrui, addKeptPurpose());
        } else {
          PNX_ComboSelect(cmbBunrui, 0);
        }
      }
      // A purpose the list cannot show (no row under its category, or its category shown
      // blank) is named, and kept while the category and purpose boxes stay as they open.
      if (entry.dvno.value_or(0) > 0 && cmbBunrui->currentIndex() <= 0)
        unshown.add(QStringLiteral("目的内容"), dvName.isNull() ? PNX_StoredChoiceText(m_ctx.db(), kPurposeChoice,
                                                                                    {ctno, *entry.dvno})
                                                               : dvName.toString());
      lblStatus->setText(PNX_DRStatusText(entry.status));
      // Status 3 ticks the 取消 box.
      ChkStatus->setChecked(entry.status == 3);
      txtTanto1->setText(entry.cstnName1.value_or(QString()));
      txtTanto2->setText(entry.cstnName2.value_or(QString()));
      lblAnken->setText(row.value(QStringLiteral("AKNAME")).toString());
      m_ankenNo = entry.akno.value_or(0);
      m_ankenGone = m_ankenNo > 0 && row.value(QStringLiteral("AKROW")).isNull();
      if (m_ankenGone) unshown.add(QStringLiteral("案件"), PNX_StoredChoiceText(m_ctx.db(), kDealChoice, {m_ankenNo}));
      // Set after the purpose: the template only fills notes the user left empty.
      txtNotes->setPlainText(notesForBox(entry.notes.value_or(QString())));
      // Set only when a row was read; delete, editedSeq and saveInput use it as the stored entry.
      m_loaded = entry;
    }
    // Names are read again, which also sets the deleted flags used in frmSchedule_Choices; for a
    // new entry this shows the customer and deal the opener set.
    if (m_customerNo > 0) lblCustomer->setText(frmSchedule_GetCSName(m_customerNo));
    if (m_ankenNo > 0) lblAnken->setText(frmSchedule_GetAKName(m_ankenNo));
    txtSEQ->setText(QString::number(m_seqNo));
    const QString name = frmSchedule_GetTantoName(m_tantoNo);
    // Without a staff name the title stays the plain caption.
    setWindowTitle(name.isEmpty() ? QString::fromUtf8(kCaption)
                                  : QString::fromUtf8(kCaption) + QStringLiteral(" - 【") + name + QStringLiteral("】"));
    // Every value the boxes could not show is reported together in one warning.
    PNX_WarnUnshownValues(m_ctx, unshown);
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmSchedule_GetDayReportData"), e);
    return false;
  }
}

QString frmSchedule::frmSchedule_GetCSName(int csno) {
  try {
    // Column 0 of the choice query is the name and column 1 the deleted flag.
    QSqlQuery q = m_ctx.db().exec(QString::fromUtf8(kCustomerChoice.sql), {csno});
    if (!q.next()) return {};
    m_customerDeleted = PNX_IsDeleted(q.value(1));
    return q.value(0).toString();
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmSchedule_GetCSName"), e);
    return {};
  }
}

QString frmSchedule::frmSchedule_GetAKName(int akno) {
  try {
    QSqlQuery q = m_ctx.db().exec(QString::fromUtf8(kDealChoice.sql), {akno});
    if (!q.next()) return {};
    m_ankenDeleted = PNX_IsDeleted(q.value(1));
    return q.value(0).toString();
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmSchedule_GetAKName"), e);
    return {};
  }
}

QString frmSchedule::frmSchedule_GetTantoName(int tnno) {
  try {
    QSqlQuery q = m_ctx.db().exec(QString::fromUtf8(kStaffChoice.sql), {tnno});
    QString name = q.next() ? q.value(0).toString() : QString();
    while (name.endsWith(u' ')) name.chop(1);
    // Only the entry's own staff member updates the cached name and deleted flag sent with each
    // save.
    if (tnno == m_tantoNo) {
      m_tantoName = name;
      // isValid is false when no row was found, which counts as not deleted.
      m_tantoDeleted = q.isValid() && PNX_IsDeleted(q.value(1));
    }
    return name;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmSchedule_GetTantoName"), e);
    return {};
  }
}

void frmSchedule::enableControls() {
  const bool editable = m_updateFlg;
  // Every editing control follows the edit right given by m_updateFlg.
  for (QWidget* w : std::initializer_list<QWidget*>{medStartTime, medEndTime, cmbMove_B, cmbMove_A, cmdClear,
                                                    chkContents, cmbCategory, cmbBunrui, ChkStatus, txtTanto1,
                                                    txtTanto2, cmdAnkenClear, cmdUpdate, cmdDelete})
    w->setEnabled(editable);
  // The pickers and editors belong to the customers-and-deals area; a button whose dialog is
  // not offered has nothing to open.
  cmdCustomer->setEnabled(editable && PNX_EntryPickerOffered(EntryPickers::PickCustomer));
  cmdCustomerAdd->setEnabled(editable && PNX_EntryPickerOffered(EntryPickers::EditCustomer));
  cmdAnken->setEnabled(editable && PNX_EntryPickerOffered(EntryPickers::PickDeal));
  cmdAnkenAdd->setEnabled(editable && PNX_EntryPickerOffered(EntryPickers::EditDeal));
  // Stepping to other entries or days is disabled when the dialog was opened from a plan.
  for (QPushButton* b : {cmdRevD, cmvRev, cmdFwd, cmdFwdD}) b->setEnabled(!m_openedFromPlan);
  // 取消 is always enabled, so a read-only dialog can still be closed.
  cmdCancel->setEnabled(true);
  // Read-only notes can still be scrolled; they come last so that the focus does not start there.
  txtNotes->setReadOnly(!editable);
  // Read-only notes come after 取消 in the tab order, so the focus does not start in them.
  if (!editable) QWidget::setTabOrder(cmdCancel, txtNotes);
  applyContentsState();
}

void frmSchedule::applyContentsState() {
  txtContents->setVisible(chkContents->isChecked());
  // The contents box shows only while ticked and accepts input only when editing is allowed too.
  txtContents->setEnabled(chkContents->isChecked() && m_updateFlg);
}

// ---- Commands ---------------------------------------------------------------------------

EntryCheckInput frmSchedule::checkInput() const {
  // Gathers the raw box texts, the keys and the kept flags that frmSchedule_InputCheck and
  // frmSchedule_TimeSearch judge.
  EntryCheckInput in;
  // displayText keeps the mask's prompt characters, so an empty box gives "__:__".
  in.startText = medStartTime->displayText();
  in.endText = medEndTime->displayText();
  in.tanto1 = txtTanto1->text();
  in.tanto2 = txtTanto2->text();
  in.contentsTicked = chkContents->isChecked();
  in.contents = txtContents->text();
  in.customerNo = m_customerNo;
  in.ankenNo = m_ankenNo;
  in.categoryIndex = cmbCategory->currentIndex();
  // No category selected (index -1) gives key 0.
  in.categoryKey = in.categoryIndex >= 0 ? cmbCategory->currentData().toInt() : 0;
  in.purposeIndex = cmbBunrui->currentIndex();
  // Without m_shown, as for a new entry, the kept flags keep their default values.
  if (m_shown) {
    const EntryInput now = boxInput();
    in.categoryKept = now.dvctno.value_or(0) == m_shown->dvctno.value_or(0);
    // The stored purpose, one the list could not show or none, stays while neither box was
    // changed.
    in.purposeKept = in.categoryKept && now.dvno.value_or(0) == m_shown->dvno.value_or(0);
    // Times count as kept when the raw texts equal those taken at load, not the parsed values.
    in.timesKept = in.startText == m_shownStartText && in.endText == m_shownEndText;
    in.travelKept = now.moveB == m_shown->moveB && now.moveA == m_shown->moveA;
    in.tantoKept = now.tanto1 == m_shown->tanto1 && now.tanto2 == m_shown->tanto2;
    in.shownByKept = now.csno == m_shown->csno && now.contents == m_shown->contents;
  }
  in.moveBText = cmbMove_B->currentText();
  in.moveAText = cmbMove_A->currentText();
  in.cancelled = ChkStatus->isChecked();
  in.tnno = m_tantoNo;
  in.drymd = m_drymd;
  in.seqNo = m_seqNo;
  // The check input also carries what the save would write, with the choices as read.
  in.entry = saveInput();
  in.entry->choices = frmSchedule_Choices();
  return in;
}

// The entry the overlap check leaves out: the loaded one, wherever another user's renumbering
// has moved it since; a new entry leaves out none, since its number may meanwhile name an entry
// another user added. None after an unexpected error.
std::optional<int> frmSchedule::editedSeq() {
  // A new entry has nothing to leave out, so 0 is returned.
  if (!m_loaded) return 0;
  try {
    // When locate no longer finds the loaded entry, its number as shown is used.
    return m_store.locate(*m_loaded).value_or(m_seqNo);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmSchedule_TimeSearch"), e);
    return std::nullopt;
  }
}

void frmSchedule::focusField(EntryField field) {
  QWidget* w = nullptr;
  switch (field) {
    case EntryField::StartTime: w = medStartTime; break;
    case EntryField::EndTime: w = medEndTime; break;
    case EntryField::Tanto1: w = txtTanto1; break;
    case EntryField::Contents: w = txtContents; break;
    case EntryField::MoveB: w = cmbMove_B; break;
    case EntryField::MoveA: w = cmbMove_A; break;
    case EntryField::Bunrui: w = cmbBunrui; break;
    case EntryField::None: break;
  }
  // EntryField::None leaves the focus where it is.
  if (w) w->setFocus(Qt::OtherFocusReason);
}

void frmSchedule::refreshParent() {
  QObject* parent = m_parentForm;
  // The parent is refreshed only when its meta-object has a RefreshData() slot, so any parent type
  // works; DirectConnection runs it before this returns.
  if (!parent || parent->metaObject()->indexOfMethod("RefreshData()") < 0) return;
  QMetaObject::invokeMethod(parent, "RefreshData", Qt::DirectConnection);
}

EntryInput frmSchedule::boxInput() const {
  EntryInput in;
  in.tnno = m_tantoNo;
  in.drymd = m_drymd;
  // Times are turned from the displayed text into the stored form.
  in.startTime = PNX_ScheduleBoxTime(medStartTime->displayText());
  in.endTime = PNX_ScheduleBoxTime(medEndTime->displayText());
  in.moveB = travelMinutes(cmbMove_B);
  in.moveA = travelMinutes(cmbMove_A);
  in.csno = m_customerNo;
  in.akno = m_ankenNo;
  // No category leaves both keys unset; a category without a chosen purpose leaves only the
  // purpose unset.
  if (cmbCategory->currentIndex() >= 0) {
    in.dvctno = cmbCategory->currentData().toInt();
    if (cmbBunrui->currentIndex() >= 0) in.dvno = cmbBunrui->currentData().toInt();
  }
  in.cancelled = ChkStatus->isChecked();
  // Unticked contents are written as empty, whatever the hidden box still holds.
  in.contents = chkContents->isChecked() ? txtContents->text() : QString();
  in.notes = notesForStore(txtNotes->toPlainText());
  in.tanto1 = txtTanto1->text();
  in.tanto2 = txtTanto2->text();
  return in;
}

EntryInput frmSchedule::saveInput() const {
  EntryInput in = boxInput();
  in.original = m_loaded;
  // m_shown is passed only with a loaded entry; a new entry has no stored values to keep.
  in.shown = m_loaded ? m_shown : nullptr;
  return in;
}

bool frmSchedule::frmSchedule_UpdateData() {
  EntryInput in = saveInput();
  in.choices = frmSchedule_Choices();

  // Held for the write only: released before any message waits for the user.
  ExclusiveLock lock(m_ctx, m_ctx.login.tnno, DispNo::ScheduleEntry);
  // Without the lock nothing is written and the save fails.
  if (!lock) return false;
  SaveResult result;
  bool choiceChanged = false;
  // PNX_RunStoreAction gives false when the action throws; a ChoiceChangedRefusal is flagged and
  // thrown on, so RunStoreAction still handles it.
  const bool ok = PNX_RunStoreAction(m_ctx, QStringLiteral("frmSchedule_UpdateData"), [&] {
    HourGlass hourGlass;
    try {
      result = lock.write([&] { return m_store.save(in); });
    } catch (const ChoiceChangedRefusal&) {
      choiceChanged = true;
      throw;
    }
  });
  // Choices are read again after a refusal, before the failure is returned, so the next save sends
  // current ones.
  if (choiceChanged) frmSchedule_RereadChoices();
  if (!ok) return false;
  // The saved number and the new highest number are kept; the customer and deal are zeroed so the
  // new entry that follows starts without them.
  m_seqNo = result.drseq;
  m_maxSeq = result.maxSeq;
  m_customerNo = 0;
  m_ankenNo = 0;
  PNX_MsgBox(m_ctx, QStringLiteral("スケジュールを登録しました。"), MsgStyle::Information, QStringLiteral("確認"));
  // The log says whether the save added a row or updated one.
  PNX_WriteLog(m_ctx, (result.inserted ? QStringLiteral("【追加】") : QStringLiteral("【更新】")) +
                          keysText(m_tantoNo, m_drymd));
  return true;
}

void frmSchedule::cmdUpdate_Click() {
  EntryCheckInput in = checkInput();
  // The order matters: the field check first, then the loaded entry's current number, which the
  // overlap search needs to leave that entry out.
  EntryCheckResult check = frmSchedule_InputCheck(m_ctx, in);
  if (check.ok) {
    const std::optional<int> seq = editedSeq();
    check.ok = seq.has_value();
    // The located number replaces the shown one for the overlap search.
    in.seqNo = seq.value_or(0);
  }
  if (check.ok) check = frmSchedule_TimeSearch(m_ctx, in);
  if (!check.ok) {
    focusField(check.focus);
    return;
  }
  if (!frmSchedule_UpdateData()) return;
  refreshParent();
  if (m_openedFromPlan) {
    accept();
    return;
  }
  // Outside a plan, the dialog goes on to a blank new entry after the day's entries.
  m_nextIsNew = true;
  Initialize();
}

bool frmSchedule::frmSchedule_DeleteData() {
  // The loaded entry is copied so the delete can compare it with the stored row; cmdDelete_Click
  // checks that one is loaded.
  const EntryRecord expected = *m_loaded;
  // Held for the write only: released before any message waits for the user.
  ExclusiveLock lock(m_ctx, m_ctx.login.tnno, DispNo::ScheduleEntry);
  if (!lock) return false;
  // The shared delete routine names itself in its unexpected-error message.
  return PNX_RunStoreAction(m_ctx, QStringLiteral("PNX_DeleteData"), [&] {
    HourGlass hourGlass;
    lock.write([&] { m_store.deleteEntry(m_tantoNo, m_drymd, m_seqNo, &expected); });
  });
}

void frmSchedule::cmdDelete_Click() {
  // There is nothing to delete for number 0, for a number past the day's entries, or when no row
  // was loaded.
  if (m_seqNo == 0 || m_seqNo > m_maxSeq || !m_loaded) {
    PNX_MsgBox(m_ctx, QStringLiteral("削除の必要はありません。"), MsgStyle::Warning, QStringLiteral("警告"));
    return;
  }
  if (PNX_MsgBox(m_ctx, QStringLiteral("削除してよろしいですか？"), kQuestion, QStringLiteral("質問")) !=
      MsgAnswer::Yes)
    return;
  if (!frmSchedule_DeleteData()) return;
  // The day's range is read again and whatever now stands at the same number is shown.
  frmSchedule_GetDayReportData_SEQ();
  showEntryAtSeq();
  PNX_MsgBox(m_ctx, QStringLiteral("スケジュールを削除しました。"), MsgStyle::Information, QStringLiteral("確認"));
  PNX_WriteLog(m_ctx, QStringLiteral("【削除】") + keysText(m_tantoNo, m_drymd));
  refreshParent();
  if (m_openedFromPlan) {
    accept();
    return;
  }
  // m_nextIsNew is false here, so Initialize stays at the same number.
  Initialize();
}

void frmSchedule::cmdCancel_Click() { reject(); }

bool frmSchedule::moveToDay(int days) {
  // PNX_StepDays gives an invalid date past the range of dates, and the move is refused.
  const QDate day = PNX_StepDays(QDate::fromString(m_drymd, QStringLiteral("yyyyMMdd")), days);
  if (!day.isValid()) return false;
  m_drymd = day.toString(QStringLiteral("yyyyMMdd"));
  // The new day's lowest and highest numbers decide where stepping lands.
  frmSchedule_GetDayReportData_SEQ();
  return true;
}

void frmSchedule::showEntryAtSeq() {
  frmSchedule_ClearData();
  frmSchedule_GetDayReportData();
  takeShown();
  EscapeGuard::loaded(this);
}

// What a save of the untouched boxes would write, taken whenever an entry is loaded (opening,
// ◀ ▶, after a delete): a field the user leaves alone keeps its stored value, whatever its box
// could show of it.
void frmSchedule::takeShown() {
  // m_shown is taken only for a loaded entry; the displayed time texts are taken always for the
  // kept-times test.
  m_shown = m_loaded ? std::make_shared<const EntryInput>(boxInput()) : nullptr;
  m_shownStartText = medStartTime->displayText();
  m_shownEndText = medEndTime->displayText();
}

// A move onto a day beyond the range of dates is refused: the entry shown stays, as typed.
void frmSchedule::cmdFwd_Click() {
  // Through the day's entries and the blank one after them, then the next day's first.
  if (m_seqNo != 0 && m_seqNo + 1 <= m_maxSeq + 1) {
    ++m_seqNo;
  } else {
    if (!moveToDay(1)) return;
    m_seqNo = m_minSeq;
  }
  showEntryAtSeq();
}

void frmSchedule::cmvRev_Click() {
  // At the lowest number, or at 0, the previous day opens at its highest number: its last entry,
  // or 0 for an empty day.
  if (m_seqNo != 0 && m_seqNo - 1 >= m_minSeq) {
    --m_seqNo;
  } else {
    if (!moveToDay(-1)) return;
    m_seqNo = m_maxSeq;
  }
  showEntryAtSeq();
}

void frmSchedule::cmdFwdD_Click() {
  if (!moveToDay(1)) return;
  m_seqNo = m_minSeq;
  showEntryAtSeq();
}

void frmSchedule::cmdRevD_Click() {
  if (!moveToDay(-1)) return;
  m_seqNo = m_maxSeq;
  showEntryAtSeq();
}

void frmSchedule::cmbCategory_Click() { frmSchedule_cmbBunrui_Initialize(); }

// Adds the kept purpose to the list and returns its index, ready for PNX_ComboSelect.
int frmSchedule::addKeptPurpose() {
  return PNX_ComboAddKept(cmbBunrui, m_keptPurpose->name, m_keptPurpose->key, m_keptPurpose->deleted);
}

void frmSchedule::cmbBunrui_Click() {
  // The template is filled in only when the notes are empty and a purpose is chosen, so typed
  // notes are never replaced.
  if (!txtNotes->toPlainText().isEmpty() || cmbBunrui->currentIndex() < 0) return;
  try {
    const int ctno = cmbCategory->currentIndex() >= 0 ? cmbCategory->currentData().toInt() : 0;
    // The template is found through the purpose's row for the pair (category, purpose); when there
    // is no row the notes stay empty.
    QSqlQuery q = m_ctx.db().exec(QStringLiteral("SELECT FT.FORMAT FROM T_FTDV DV LEFT JOIN M_FT FT ON FT.FTNO = DV.FTNO"
                                                 " WHERE %1 AND DV.CTNO = ? AND DV.DVNO = ?")
                                      .arg(PNX_LiveSql(u"FT")),
                                  {ctno, cmbBunrui->currentData().toInt()});
    if (q.next()) txtNotes->setPlainText(notesForBox(q.value(0).toString()));
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("cmbBunrui_Change"), e);
  }
}

// ---- Customer and deal ------------------------------------------------------------------

namespace {

// Passes the dialog's keys and the names shown to a picker or editor as its starting point.
EntryPickRequest pickRequest(const frmSchedule& f) {
  EntryPickRequest r;
  r.bumonNo = f.BumonNo();
  r.tantoNo = f.TantoNo();
  r.drymd = f.DRYMD();
  r.seqNo = f.SEQNo();
  r.startDate = f.StartDate();
  r.customerNo = f.CustomerNo();
  r.customerName = f.lblCustomer->text();
  r.ankenNo = f.AnkenNo();
  r.ankenName = f.lblAnken->text();
  return r;
}

}  // namespace

// True while the customer is the one read with a missing row and the user has not chosen another.
bool frmSchedule::keptGoneCustomer() const {
  return m_customerGone && m_loaded && m_customerNo == m_loaded->csno.value_or(0);
}

bool frmSchedule::keptGoneDeal() const { return m_ankenGone && m_loaded && m_ankenNo == m_loaded->akno.value_or(0); }

QList<ChoiceAsRead> frmSchedule::frmSchedule_Choices() const {
  QList<ChoiceAsRead> out;
  // The entry's staff member is always sent first.
  out.append({&kStaffChoice, {m_tantoNo}, m_tantoName, m_tantoDeleted});
  // A customer or deal whose row was gone when the entry was read is no choice of the user's:
  // left as stored, it is kept, not found again.
  if (m_customerNo > 0 && !keptGoneCustomer())
    out.append({&kCustomerChoice, {m_customerNo}, lblCustomer->text(), m_customerDeleted});
  if (m_ankenNo > 0 && !keptGoneDeal()) out.append({&kDealChoice, {m_ankenNo}, lblAnken->text(), m_ankenDeleted});
  if (const auto category = PNX_ComboChoice(cmbCategory, kCategoryChoice)) {
    out.append(*category);
    // The purpose is sent only with a category, keyed under that category's key.
    if (const auto purpose = PNX_ComboChoice(cmbBunrui, kPurposeChoice, {category->key.first()})) out.append(*purpose);
  }
  return out;
}

void frmSchedule::frmSchedule_RereadChoices() {
  try {
    // Taken first: choosing the category again refills the purposes.
    const QString purposeShown = PNX_ComboChosenText(cmbBunrui);
    // The category list is refilled by the function given and chosen again.
    PNX_ComboRechoose(cmbCategory, [&] {
      PNX_ComboSet_CTName(m_ctx, cmbCategory, false);
      // The loaded entry's own category and purpose stay offered while they are stored so.
      const int loadedCtno = m_loaded ? m_loaded->dvctno.value_or(0) : 0;
      if (loadedCtno > 0 && cmbCategory->findData(loadedCtno) < 0) {
        QSqlQuery q = m_ctx.db().exec(QString::fromUtf8(kCategoryChoice.sql), {loadedCtno});
        if (q.next() && !q.value(0).isNull())
          PNX_ComboAddKept(cmbCategory, q.value(0).toString(), loadedCtno, PNX_IsDeleted(q.value(1)));
      }
    });
    if (m_keptPurpose) {
      try {
        // The kept purpose stays only while it is confirmed as read; a refusal forgets it, so the
        // refill below leaves it out.
        PNX_ConfirmChoices(m_ctx.db(), {{&kPurposeChoice, {m_keptPurpose->ctno, m_keptPurpose->key}, m_keptPurpose->name, true}});
      } catch (const ChoiceChangedRefusal&) {
        m_keptPurpose.reset();
      }
    }
    // The purpose text taken before the refill is chosen again in the new list.
    PNX_ComboRechoose(cmbBunrui, [&] { frmSchedule_cmbBunrui_Initialize(); }, purposeShown);
    // The customer and deal are found again by the name shown, never by the old number: an
    // import may have given it to another record. One gone or deleted since is let go.
    if (m_customerNo > 0 && !keptGoneCustomer()) {
      const auto again =
          PNX_ChoiceFoundAgain(m_ctx.db(), {&kCustomerChoice, {m_customerNo}, lblCustomer->text(), m_customerDeleted});
      // The label changes only when the customer is not found again or is found under another
      // number.
      if (!again || again->key.first().toInt() != m_customerNo) lblCustomer->setText(again ? again->name : QString());
      m_customerNo = again ? again->key.first().toInt() : 0;
      m_customerDeleted = again && again->deleted;
    }
    if (m_ankenNo > 0 && !keptGoneDeal()) {
      const auto again = PNX_ChoiceFoundAgain(m_ctx.db(), {&kDealChoice, {m_ankenNo}, lblAnken->text(), m_ankenDeleted});
      if (!again || again->key.first().toInt() != m_ankenNo) lblAnken->setText(again ? again->name : QString());
      m_ankenNo = again ? again->key.first().toInt() : 0;
      m_ankenDeleted = again && again->deleted;
    }
    // The entry's own staff member cannot be chosen again: while he is not as read, every
    // save is refused again.
    const auto staff = PNX_ChoiceFoundAgain(m_ctx.db(), {&kStaffChoice, {m_tantoNo}, m_tantoName, m_tantoDeleted});
    // A staff member not found again, or found under another number, leaves the title and the
    // cached name as they are.
    if (!staff || staff->key.first().toInt() != m_tantoNo) return;
    const QString name = frmSchedule_GetTantoName(m_tantoNo);
    setWindowTitle(name.isEmpty() ? QString::fromUtf8(kCaption)
                                  : QString::fromUtf8(kCaption) + QStringLiteral(" - 【") + name + QStringLiteral("】"));
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmSchedule_RereadChoices"), e);
  }
}

void frmSchedule::cmdCustomer_Click() {
  EntryPickers* pickers = PNX_EntryPickers();
  // Returns quietly when no picker is registered or it does not offer this dialog.
  if (!pickers || !pickers->offers(EntryPickers::PickCustomer)) return;
  if (const std::optional<EntryPick> chosen = pickers->pickCustomer(m_ctx, this, pickRequest(*this))) {
    m_customerNo = chosen->number;
    // A customer just chosen counts as not deleted.
    m_customerDeleted = false;
    lblCustomer->setText(chosen->name);
  }
}

void frmSchedule::cmdCustomerAdd_Click() {
  EntryPickers* pickers = PNX_EntryPickers();
  if (!pickers || !pickers->offers(EntryPickers::EditCustomer)) return;
  // Reset first, so an editor closed without saving leaves the label unchanged.
  m_csUpdate = false;
  if (const std::optional<EntryPick> saved = pickers->editCustomer(m_ctx, this, pickRequest(*this))) {
    m_csUpdate = true;
    m_customerNo = saved->number;
    m_customerDeleted = false;
    m_customerName = saved->name;
  }
  if (m_csUpdate) lblCustomer->setText(m_customerName);
}

void frmSchedule::cmdClear_Click() {
  // Number 0 with an empty label is the state frmSchedule_Choices leaves out.
  m_customerNo = 0;
  lblCustomer->clear();
}

void frmSchedule::cmdAnken_Click() {
  EntryPickers* pickers = PNX_EntryPickers();
  if (!pickers || !pickers->offers(EntryPickers::PickDeal)) return;
  if (const std::optional<EntryPick> chosen = pickers->pickDeal(m_ctx, this, pickRequest(*this))) {
    m_ankenNo = chosen->number;
    m_ankenDeleted = false;
    lblAnken->setText(chosen->name);
  }
}

void frmSchedule::cmdAnkenAdd_Click() {
  EntryPickers* pickers = PNX_EntryPickers();
  if (!pickers || !pickers->offers(EntryPickers::EditDeal)) return;
  m_akUpdate = false;
  if (const std::optional<EntryPick> saved = pickers->editDeal(m_ctx, this, pickRequest(*this))) {
    m_akUpdate = true;
    m_ankenNo = saved->number;
    m_ankenDeleted = false;
    m_ankenName = saved->name;
  }
  if (m_akUpdate) lblAnken->setText(m_ankenName);
}

void frmSchedule::cmdAnkenClear_Click() {
  m_ankenNo = 0;
  lblAnken->clear();
}

// ---- Boxes ------------------------------------------------------------------------------

bool frmSchedule::eventFilter(QObject* watched, QEvent* event) {
  // Time boxes are normalised on focus-out; other boxes select their text on focus-in.
  if (watched == medStartTime || watched == medEndTime) {
    if (event->type() == QEvent::FocusOut) normaliseTimeBox(static_cast<QLineEdit*>(watched));
  } else if (event->type() == QEvent::FocusIn) {
    // Selected at once, not late as in the time boxes: a mouse click that brought the focus
    // then places the cursor, so a click into the notes to add a line does not select them all
    // for the next key to replace; the keyboard's focus keeps the whole text selected.
    if (watched == txtNotes)
      txtNotes->selectAll();
    else if (watched == txtContents || watched == txtTanto1 || watched == txtTanto2)
      PNX_TextSelectAll(static_cast<QLineEdit*>(watched));
  }
  // The event always goes on to the base class; nothing is consumed here.
  return QDialog::eventFilter(watched, event);
}

void frmSchedule::normaliseTimeBox(QLineEdit* box) {
  // A typed 09:37 shows 09:30; what is no valid time stays for the input check to refuse.
  const QString hm = PNX_ScheduleBoxTime(box->displayText());
  // An empty result, not a valid time, leaves the typed text for the input check.
  if (!hm.isEmpty()) box->setText(hm.left(2) + u':' + hm.right(2));
}

void frmSchedule::limitNotes() {
  // The column counts characters, a line break as CR LF two of them.
  const QString text = txtNotes->toPlainText();
  const auto chars = LengthValidator::Unit::Characters;
  if (LengthValidator::length(notesForStore(text), chars) <= kNotesMax) return;
  QString cut;
  int stored = 0;
  // Steps one character (one or two UTF-16 units) at a time while the stored width stays within
  // 500, a line feed counting 2; for example after 499 characters a line feed would make 501 and
  // cutting stops.
  for (int i = 0; i < text.size();) {
    const int units = LengthValidator::left(text.mid(i, 2), 1, chars).size();
    const int width = text[i] == u'\n' ? 2 : 1;
    if (stored + width > kNotesMax) break;
    stored += width;
    cut += text.mid(i, units);
    i += units;
  }
  // Signals are blocked so setting the cut text does not call limitNotes again.
  const QSignalBlocker block(txtNotes);
  txtNotes->setPlainText(cut);
  // The cursor goes to the end of the cut text.
  txtNotes->moveCursor(QTextCursor::End);
}

// ---- Closing ----------------------------------------------------------------------------

void frmSchedule::unload() {
  // Runs only once, since done can be reached more than once.
  if (m_unloaded) return;
  m_unloaded = true;
  m_tantoNo = 0;
  m_bumonNo = 0;
  m_seqNo = 0;
  m_customerNo = 0;
  m_ankenNo = 0;
  m_maxSeq = 0;
  m_minSeq = 0;
  m_drymd.clear();
  // With the parent dropped, refreshParent does nothing after unloading.
  m_parentForm = nullptr;
  PNX_WriteLog(m_ctx, QString::fromUtf8(kLogName) + QStringLiteral(" UNLOAD"));
}

void frmSchedule::done(int result) {
  unload();
  QDialog::done(result);
}
