/*
 * Builds a read-only history search with department, staff, customer and deal filters over a
 * HistoryGrid, and runs the search through the grid's HistoryModel. An opener sets the four keys
 * and calls Initialize, which selects the lists, shows the customer and deal names and runs the
 * first search. frmSLHistory_GetData turns the current filters into a HistoryFilter and hands a
 * HistorySearch to the model; errors raised while the model works are reported through the handler
 * set in the constructor. m_initialized gates filterChanged, so any filter change after the first
 * search clears the grid until 検索 is pressed again. m_unloaded makes done and the destructor write
 * the UNLOAD log line only once between them.
 */
#include "schedule/frmSLHistory.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "platform/run/MessagePresenter.h"
#include "schedule/EntryPickers.h"
#include "schedule/HistoryGrid.h"
#include "schedule/HistoryModel.h"
#include "schedule/ReadTransaction.h"
#include "shell/ComboFill.h"
#include "shell/HourGlass.h"

namespace {

// Prefix of the LOAD and UNLOAD log lines written by the constructor, done and the destructor.
const QString kLogName = QStringLiteral("営業日報履歴画面");

// Not auto-default, so taking the focus never makes it the button that Enter presses in the
// dialog.
QPushButton* smallButton(const char* name, const QString& text, const QString& tip, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  b->setToolTip(tip);
  b->setAutoDefault(false);
  b->setMinimumWidth(64);
  return b;
}

// A name shown like a sunken edit box: it fills with the palette's Base colour and is one text
// line plus 10 pixels high.
QLabel* nameBox(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  l->setFrameShape(QFrame::StyledPanel);
  l->setFrameShadow(QFrame::Sunken);
  l->setAutoFillBackground(true);
  l->setBackgroundRole(QPalette::Base);
  l->setMinimumWidth(360);
  l->setMinimumHeight(l->fontMetrics().height() + 10);
  l->setContentsMargins(4, 0, 4, 0);
  return l;
}

}  // namespace

// The HourGlass lives until the constructor returns, so it spans building the widgets and reading
// the department list.
frmSLHistory::frmSLHistory(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
  HourGlass wait;
  setObjectName(QStringLiteral("frmSLHistory"));
  setWindowTitle(QStringLiteral("営業日報履歴"));
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));

  lblSection = new QLabel(QStringLiteral("部門名"), this);
  lblSection->setObjectName(QStringLiteral("lblSection"));
  cmbBumon = new QComboBox(this);
  cmbBumon->setObjectName(QStringLiteral("cmbBumon"));
  cmbBumon->setMinimumWidth(200);
  txtBumon = new QLineEdit(this);
  txtBumon->setObjectName(QStringLiteral("txtBumon"));
  txtBumon->setReadOnly(true);
  txtBumon->hide();
  lblChargeName = new QLabel(QStringLiteral("担当者"), this);
  lblChargeName->setObjectName(QStringLiteral("lblChargeName"));
  cmbTanto = new QComboBox(this);
  cmbTanto->setObjectName(QStringLiteral("cmbTanto"));
  cmbTanto->setMinimumWidth(180);
  txtTanto = new QLineEdit(this);
  txtTanto->setObjectName(QStringLiteral("txtTanto"));
  txtTanto->setReadOnly(true);
  txtTanto->hide();

  lblCSName = new QLabel(QStringLiteral("顧客名"), this);
  lblCSName->setObjectName(QStringLiteral("lblCSName"));
  lblCustomer = nameBox("lblCustomer", this);
  cmdCustomer = smallButton("cmdCustomer", QStringLiteral("選択"), QStringLiteral("顧客を選択します"), this);
  cmdClear = smallButton("cmdClear", QStringLiteral("クリア"), QStringLiteral("顧客入力をクリアします"), this);
  Label1 = new QLabel(QStringLiteral("案件名"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  lblAnken = nameBox("lblAnken", this);
  cmdAnken = smallButton("cmdAnken", QStringLiteral("選択"), QStringLiteral("既に登録されている案件を選択します"), this);
  cmdAnkenClear = smallButton("cmdAnkenClear", QStringLiteral("クリア"), QStringLiteral("案件入力をクリアします"), this);
  cmdSearch = new QPushButton(QStringLiteral("検索"), this);
  cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
  cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  for (QPushButton* b : {cmdSearch, cmdClose}) {
    b->setMinimumSize(90, 30);
    b->setAutoDefault(false);
  }
  mfgMain = new HistoryGrid(this);
  mfgMain->setObjectName(QStringLiteral("mfgMain"));

  auto* filters = new QGridLayout;
  filters->setHorizontalSpacing(6);
  filters->setVerticalSpacing(6);
  auto* staffRow = new QHBoxLayout;
  staffRow->addWidget(cmbBumon);
  staffRow->addSpacing(16);
  staffRow->addWidget(lblChargeName);
  staffRow->addWidget(cmbTanto);
  staffRow->addStretch(1);
  filters->addWidget(lblSection, 0, 0);
  filters->addLayout(staffRow, 0, 1, 1, 3);
  filters->addWidget(lblCSName, 1, 0);
  filters->addWidget(lblCustomer, 1, 1);
  filters->addWidget(cmdCustomer, 1, 2);
  filters->addWidget(cmdClear, 1, 3);
  filters->addWidget(Label1, 2, 0);
  filters->addWidget(lblAnken, 2, 1);
  filters->addWidget(cmdAnken, 2, 2);
  filters->addWidget(cmdAnkenClear, 2, 3);
  auto* commands = new QVBoxLayout;
  commands->addWidget(cmdSearch);
  commands->addWidget(cmdClose);
  commands->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addLayout(filters);
  top->addStretch(1);
  top->addLayout(commands);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  outer->setSpacing(8);
  outer->addLayout(top);
  outer->addWidget(mfgMain, 1);

  // activated is emitted only for a choice the user makes, so selecting the lists from code in
  // Initialize does not clear or refill anything.
  connect(cmbBumon, &QComboBox::activated, this, &frmSLHistory::cmbBumon_Click);
  connect(cmbTanto, &QComboBox::activated, this, &frmSLHistory::filterChanged);
  connect(cmdSearch, &QPushButton::clicked, this, &frmSLHistory::cmdSearch_Click);
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdCustomer, &QPushButton::clicked, this, &frmSLHistory::cmdCustomer_Click);
  connect(cmdAnken, &QPushButton::clicked, this, &frmSLHistory::cmdAnken_Click);
  // Clearing sets the number to 0 and the name to empty, which cmdSearch_Click then treats as no
  // customer given; the deal button below works the same way.
  connect(cmdClear, &QPushButton::clicked, this, [this] { setCustomer(0, QString()); });
  connect(cmdAnkenClear, &QPushButton::clicked, this, [this] { setDeal(0, QString()); });
  // Errors raised while the model works on a started search arrive here, after
  // frmSLHistory_GetData has returned, and are reported under its name.
  mfgMain->historyModel()->setErrorHandler(
      [this](const std::exception& e) { PNX_UnexpectedError(m_ctx, QStringLiteral("frmSLHistory_GetData"), e); });

  // A picker that is not offered leaves its button disabled, so cmdCustomer_Click and
  // cmdAnken_Click are reached only when one exists.
  cmdCustomer->setEnabled(PNX_EntryPickerOffered(EntryPickers::PickCustomer));
  cmdAnken->setEnabled(PNX_EntryPickerOffered(EntryPickers::PickDeal));

  {
    // The department list is read inside one read transaction, which ends at the closing brace
    // before any layout work.
    ReadTransaction reads(m_ctx.connection.get());
    PNX_ComboSet_Bumon(m_ctx, cmbBumon, false);
  }
  PNX_Combo_ChangeHeight(this);
  frmSLHistory_InitializeGrid();

  // Room for both frame edges, the vertical scroll bar, 20 pixels of slack and every column; for
  // example frame 1, scroll bar 17 and columns of 800 give 839, which is raised to the 900
  // minimum.
  int width = 2 * mfgMain->frameWidth() + mfgMain->verticalScrollBar()->sizeHint().width() + 20;
  for (int c = 0; c < HistoryModel::kColumns; ++c) width += mfgMain->columnWidth(c);
  resize(qMax(width, 900), 660);
}

frmSLHistory::~frmSLHistory() {
  if (!m_unloaded) PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
}

void frmSLHistory::done(int result) {
  if (!m_unloaded) {
    m_unloaded = true;
    PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
  }
  QDialog::done(result);
}

void frmSLHistory::frmSLHistory_InitializeGrid() {
  // The first two columns take their longest usual texts; the notes column a whole line of
  // the wrap width, so no cut line is clipped.
  const QFontMetrics fm = mfgMain->fontMetrics();
  // Twips per pixel: 1440 twips to the inch over the horizontal DPI, floored at 1 DPI; at 96 DPI
  // each pixel is 15 twips.
  const double twipsPerPx = 1440.0 / qMax(1, mfgMain->logicalDpiX());
  // Width of a sample text plus 16 pixels of padding, in twips, never less than the given floor; a
  // 140-pixel sample gives (140 + 16) × 15 = 2340 at 96 DPI, above a floor of 2250.
  auto twips = [&](const QString& sample, int least) {
    return qMax(least, qRound((fm.horizontalAdvance(sample) + 16) * twipsPerPx));
  };
  // The third column is fixed at 1950 twips; the notes column takes a line of kWrapBytesOS / 2
  // copies of one wide character, so it is at least as wide as the wrap width.
  mfgMain->setColumnWidthsTwips({twips(QStringLiteral("【営業 太郎様】2026/12/14"), 2250),
                                 twips(QStringLiteral("09:00～10:30(120,120)"), 1950), 1950,
                                 twips(QString(kWrapBytesOS / 2, QChar(0x6F22)), 4245)});
  // The grid starts empty; rows come only from a search.
  mfgMain->historyModel()->clear();
}

int frmSLHistory::selectedKey(QComboBox* cmb) const {
  // Index 0 is the lists' blank entry and -1 is no selection; both give key 0 instead of the
  // item's data.
  return cmb->currentIndex() >= 1 ? cmb->currentData().toInt() : 0;
}

void frmSLHistory::Initialize() {
  // One read transaction spans every read of Initialize, including the start of the first search.
  ReadTransaction reads(m_ctx.connection.get());
  // Reference mode 0 holds every user to the own department and staff member.
  if (m_ctx.referMode == 0) {
    m_bmno = m_ctx.login.bmno;
    m_tnno = m_ctx.login.tnno;
  }
  // Both lists are selected by key; activated is not emitted for this, so the staff list is not
  // refilled here.
  PNX_ComboBoxSelect(cmbBumon, m_bmno);
  PNX_ComboBoxSelect(cmbTanto, m_tnno);
  lblCustomer->setText(frmSLHistory_GetCSName(m_csno));
  lblAnken->setText(frmSLHistory_GetAKName(m_akno));
  frmSLHistory_GetData();
  PNX_UserLblVisibleSet(m_ctx, this);
  // Set only after the first search, so filterChanged does nothing until there are rows to clear.
  m_initialized = true;
}

QString frmSLHistory::frmSLHistory_GetCSName(int csno) {
  try {
    const QVariant v = m_ctx.db().scalar(QStringLiteral("SELECT CSNAME FROM M_CS WHERE CSNO = ?"), {csno});
    // An invalid QVariant (no row, as for number 0) gives an empty name rather than the text of a
    // null.
    return v.isValid() ? v.toString() : QString();
  } catch (const std::exception& e) {
    // The error is reported and an empty name returned, so Initialize goes on to the search.
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmSLHistory_GetCSName"), e);
    return {};
  }
}

QString frmSLHistory::frmSLHistory_GetAKName(int akno) {
  try {
    const QVariant v = m_ctx.db().scalar(QStringLiteral("SELECT AKNAME FROM M_AK WHERE AKNO = ?"), {akno});
    return v.isValid() ? v.toString() : QString();
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmSLHistory_GetAKName"), e);
    return {};
  }
}

// Both splitters hand off to HistoryModel, so the notes here and in the grid are cut the same way.
QStringList frmSLHistory::frmSLHistory_SplitNotes(const QString& notes) { return HistoryModel::splitNotes(notes); }

QStringList frmSLHistory::frmSLHistory_LineSplit(const QString& paragraph) { return HistoryModel::lineSplit(paragraph); }

bool frmSLHistory::frmSLHistory_GetData() {
  HourGlass wait;
  HistoryFilter filter;
  // The staff condition is checked here too: under reference mode 0 nothing but the user's
  // own entries is read, whatever the lists show.
  filter.tnno = m_ctx.referMode == 0 ? m_ctx.login.tnno : selectedKey(cmbTanto);
  filter.csno = m_csno;
  filter.akno = m_akno;
  try {
    // Colours are read from the colour table on every search, so the alternating grid colours
    // follow the current table.
    mfgMain->historyModel()->setColors(m_ctx.colors.color(ColorTable::GRID01), m_ctx.colors.color(ColorTable::GRID02));
    // The model takes ownership of the search; it runs against the context's database with a copy
    // of the filter.
    mfgMain->historyModel()->start(std::make_unique<HistorySearch>(m_ctx.db(), filter));
    // A new result is shown from its first row.
    mfgMain->scrollToTop();
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmSLHistory_GetData"), e);
    return false;
  }
}

// Choosing a department refills the staff list for it and clears the grid, since the rows no
// longer match the filters.
void frmSLHistory::cmbBumon_Click() {
  PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
  PNX_ComboListPlus(this, cmbTanto);
  filterChanged();
}

void frmSLHistory::filterChanged() {
  // The rows shown belong to the previous search, so any filter change removes them rather than
  // leaving them under new filters.
  if (m_initialized) mfgMain->historyModel()->clear();
}

void frmSLHistory::cmdSearch_Click() {
  // A search with neither customer nor deal asks first; No is the default button and any answer
  // but Yes cancels it.
  if (m_csno == 0 && m_akno == 0 &&
      PNX_MsgBox(m_ctx, QStringLiteral("顧客、もしくは案件を指定しないと検索に時間がかかりますが、よろしいですか？"),
                 MsgStyle::YesNo | MsgStyle::Question | MsgStyle::DefaultButton2,
                 QStringLiteral("質問")) != MsgAnswer::Yes)
    return;
  // Held false while the search runs, so a filterChanged reached during it cannot clear the rows
  // being loaded.
  m_initialized = false;
  frmSLHistory_GetData();
  m_initialized = true;
}

// The label and the number change together; a number of 0 with an empty name is the "no customer"
// state that cmdSearch_Click checks.
void frmSLHistory::setCustomer(int csno, const QString& name) {
  lblCustomer->setText(name);
  m_csno = csno;
  filterChanged();
}

void frmSLHistory::setDeal(int akno, const QString& name) {
  lblAnken->setText(name);
  m_akno = akno;
  filterChanged();
}

void frmSLHistory::cmdCustomer_Click() {
  EntryPickers* pickers = PNX_EntryPickers();
  // Returns quietly when no pickers are registered.
  if (!pickers) return;
  EntryPickRequest req;
  // The picker gets the selected department and staff keys (0 for the blank entry) and the shown
  // name to start from.
  req.tantoNo = selectedKey(cmbTanto);
  req.bumonNo = selectedKey(cmbBumon);
  req.customerName = lblCustomer->text();
  // No choice, for example when the picker is cancelled, leaves the customer and the grid as they
  // are.
  if (const std::optional<EntryPick> pick = pickers->pickCustomer(m_ctx, this, req))
    setCustomer(pick->number, pick->name);
}

void frmSLHistory::cmdAnken_Click() {
  EntryPickers* pickers = PNX_EntryPickers();
  if (!pickers) return;
  EntryPickRequest req;
  // The deal request also carries the current customer and deal, so the picker can start from the
  // filters already set.
  req.ankenNo = m_akno;
  req.tantoNo = selectedKey(cmbTanto);
  req.bumonNo = selectedKey(cmbBumon);
  req.customerName = lblCustomer->text();
  req.customerNo = m_csno;
  req.ankenName = lblAnken->text();
  if (const std::optional<EntryPick> pick = pickers->pickDeal(m_ctx, this, req)) setDeal(pick->number, pick->name);
}
