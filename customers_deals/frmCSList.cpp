/*
 * Lists customers under the filters of the shared list frame plus five rank boxes and a deleted
 * flag. The constructor lays out and wires the controls, fills the department and staff lists,
 * presets the name and the lists, then runs the first search. filter() turns the controls into a
 * CustomerListFilter, which frmCSList_Indication hands to mdlGetSQL_CS to fill the grid. Once
 * loading is done, any filter change empties the grid until the next search. Adding and editing go
 * through PNX_EditCustomer and search again only when the editor reports an outcome.
 */
#include "customers_deals/frmCSList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include "core/Codes.h"
#include "core/Exclusive.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "customers_deals/CustomersDealsPickers.h"
#include "customers_deals/ListGridFill.h"
#include "customers_deals/ListPrint.h"
#include "customers_deals/ScreenParts.h"
#include "platform/grid/SpreadGrid.h"
#include "schedule/DayReport.h"
#include "schedule/ReadTransaction.h"
#include "shell/ComboFill.h"
#include "shell/FormRegistry.h"
#include "shell/GridServices.h"
#include "shell/HourGlass.h"
#include "shell/ListOutput.h"
#include "shell/ScreenManagement.h"
#include "shell/StandardIcon.h"
#include "shell/XlsReport.h"
#include "shell/frmMainMenu.h"

using namespace screen_parts;

namespace {

// Tags this screen's LOAD and UNLOAD entries in the log.
const QString kLogName = QStringLiteral("顧客一覧画面");

// Grid columns counted from 1, in the order of the strings built in frmCSList_Indication; ColNo
// holds the customer number that the double-click and the history menu read back.
enum Col { ColNo = 1, ColCode, ColName, ColNameR, ColTanto, ColPost, ColAddress, ColTel, ColRank };

// A NULL column gives an empty string.
QString text(const QSqlQuery& q, int column) {
  const QVariant v = q.value(column);
  return v.isNull() ? QString() : v.toString();
}

// "00123-004"; a missing part is empty, so a customer with neither shows "-".
QString codeText(const QSqlQuery& q) {
  // Zero-pads to the given width, e.g. 123 at width 5 gives "00123" and 4 at width 3 gives "004";
  // NULL gives an empty part, so a NULL code with sub-number 7 shows "-007".
  const auto padded = [&q](int column, int width) {
    const QVariant v = q.value(column);
    return v.isNull() ? QString() : QStringLiteral("%1").arg(v.toLongLong(), width, 10, QLatin1Char('0'));
  };
  return padded(cs_list::CSTKCD, 5) + u'-' + padded(cs_list::CSTKCDSUB, 3);
}

}  // namespace

frmCSList::frmCSList(RunContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
  HourGlass wait;
  // Stays false until the end of the constructor, so the textChanged from presetting the name and
  // the list selections below do not empty the grid through filterChanged.
  m_loaded = false;
  setObjectName(QStringLiteral("frmCSList"));
  setWindowTitle(QStringLiteral("顧客一覧"));
  setAutoFillBackground(true);
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));

  lblRank = caption(this, QStringLiteral("ランク"), "lblRank");
  QList<QWidget*> rankRow{lblRank};
  // filter() turns these captions into rank codes through PNX_CSRankCode, so the captions are also
  // the values searched for.
  const QString rankCaptions[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                  QStringLiteral("-")};
  for (int i = 0; i < 5; ++i) {
    auto* box = new QCheckBox(rankCaptions[i], this);
    box->setObjectName(QStringLiteral("chkRank%1").arg(i));
    box->setChecked(true);
    chkRank << box;
    rankRow << box;
  }
  chkDelCSShow = new QCheckBox(QStringLiteral("削除顧客ﾃﾞｰﾀを含む"), this);
  chkDelCSShow->setObjectName(QStringLiteral("chkDelCSShow"));
  // From here on the frame's controls (department and staff lists, name box, buttons, grid) are
  // used, so this call comes before the connects.
  buildListFrame(this, *this, {}, rankRow, chkDelCSShow);

  connect(cmbBumon, &QComboBox::activated, this, &frmCSList::cmbBumon_Click);
  // A staff change only empties the grid; a department change also refills the staff list first.
  connect(cmbTanto, &QComboBox::activated, this, &frmCSList::filterChanged);
  connect(chkDelChargeShow, &QCheckBox::clicked, this, &frmCSList::chkDelChargeShow_Click);
  connect(chkDelCSShow, &QCheckBox::clicked, this, &frmCSList::filterChanged);
  for (QCheckBox* box : chkRank) connect(box, &QCheckBox::clicked, this, &frmCSList::filterChanged);
  connect(txtCSName, &QLineEdit::textChanged, this, &frmCSList::filterChanged);
  connect(cmdSearch, &QPushButton::clicked, this, &frmCSList::cmdSearch_Click);
  connect(cmdAdd, &QPushButton::clicked, this, &frmCSList::cmdAdd_Click);
  connect(cmdCSV, &QPushButton::clicked, this, &frmCSList::cmdCSV_Click);
  connect(cmdPrint, &QPushButton::clicked, this, &frmCSList::cmdPrint_Click);
  connect(spdList, &SpreadGrid::dblClick, this, &frmCSList::spdList_DblClick);
  connect(spdList, &SpreadGrid::rightClick, this, &frmCSList::spdList_RightClick);
  connect(mnuPUScheduleHistory, &QAction::triggered, this, &frmCSList::mnuPUScheduleHistory_Click);

  // Adding is offered only when a customer editor is offered, and CSV output only when the
  // frmCSVOut form is registered.
  cmdAdd->setEnabled(PNX_EntryPickerOffered(EntryPickers::Function::EditCustomer));
  cmdCSV->setEnabled(PNX_FormRegistered(QStringLiteral("frmCSVOut")));

  try {
    // One read transaction covers the layout and the list fills; an exception is reported and the
    // first search below still runs.
    ReadTransaction reads(m_ctx.connection.get());
    PNX_GridLoadLayout(m_ctx, *spdList, QStringLiteral("frmCSList"));
    spdList->setEditable(false);
    spdList->setRowSelect(true);
    PNX_ComboSet_Bumon(m_ctx, cmbBumon, false);
    PNX_Combo_ChangeHeight(this);
    txtCSName->setText(m_ctx.serverData.value(QStringLiteral("OPTION^CSNAME")));
    const bool own = m_ctx.referMode == 0;
    // A preset name searches by name and rank alone: both lists stay unselected. Reference
    // mode 0 shows the user's own department and staff member, which the search holds to.
    if (own || txtCSName->text().isEmpty()) {
      PNX_ComboBoxSelect(cmbBumon, own ? m_ctx.login.bmno : m_ctx.login.searchBmno);
      PNX_ComboBoxSelect(cmbTanto, own ? m_ctx.login.tnno : m_ctx.login.searchTnno);
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmCSList_Load"), e);
  }
  // The first search; unlike 検索 it shows no message for an empty result.
  frmCSList_Indication();
  PNX_UserLblVisibleSet(m_ctx, this);
  // Reference mode 0 holds the search to the user's own staff member, so the choice of deleted
  // staff is not offered.
  if (m_ctx.referMode == 0) chkDelChargeShow->hide();
  m_loaded = true;
}

frmCSList::~frmCSList() = default;

void frmCSList::closeEvent(QCloseEvent* event) {
  // Guards against a second close event writing a second UNLOAD.
  if (!m_unloaded) {
    m_unloaded = true;
    PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
  }
  event->accept();
}

CustomerListFilter frmCSList::filter() const {
  CustomerListFilter f;
  f.bmno = selectedKey(cmbBumon);
  f.tnno = selectedKey(cmbTanto);
  f.name = txtCSName->text();
  f.withDeleted = chkDelCSShow->isChecked();
  // Only the checked boxes count, e.g. A and C checked give two rank codes.
  f.ranks.clear();
  for (int i = 0; i < chkRank.size(); ++i)
    if (chkRank[i]->isChecked()) f.ranks << PNX_CSRankCode(chkRank[i]->text());
  return f;
}

void frmCSList::RefreshData() { frmCSList_Indication(); }

bool frmCSList::frmCSList_Indication() {
  const CustomerListFilter f = filter();
  // With no rank checked nothing can match: the grid is left untouched, no query runs and success
  // is returned.
  if (f.ranks.isEmpty()) return true;
  HourGlass wait;
  try {
    ReadTransaction reads(m_ctx.db());
    PNX_GridSetColors(m_ctx, *spdList);
    const ListQuery query = mdlGetSQL_CS(m_ctx, f);
    QSqlQuery q = m_ctx.db().exec(query.sql, query.params);
    // Each result row becomes nine strings in Col order; the callback tells listeners when the
    // first screenful is on view.
    PNX_FillListGrid(
        *spdList, q,
        [](const QSqlQuery& r) {
          // The two address lines are joined with a space and the stored rank is turned into its
          // display text.
          return QStringList{text(r, cs_list::CSNO),     codeText(r),
                             text(r, cs_list::CSNAME),   text(r, cs_list::CSNAMER),
                             text(r, cs_list::TNNAME),   text(r, cs_list::POSTNO),
                             text(r, cs_list::ADDRESS1) + u' ' + text(r, cs_list::ADDRESS2),
                             text(r, cs_list::TELNO),    PNX_CSRankText(text(r, cs_list::RANK))};
        },
        [this] { emit firstRowsShown(); });
  } catch (const std::exception& e) {
    // Turns redraw back on in case the fill stopped with it off, so the grid does not stay frozen.
    spdList->setRedraw(true);
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmCSList_Indication"), e);
    return false;
  }
  return true;
}

// The staff list depends on the chosen department and on whether deleted staff are shown; failures
// are reported, not thrown.
void frmCSList::fillTanto() {
  try {
    PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, chkDelChargeShow->isChecked());
    PNX_ComboListPlus(this, cmbTanto);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmCSList_cmbBumon_Click"), e);
  }
}

void frmCSList::cmbBumon_Click() {
  fillTanto();
  filterChanged();
}

void frmCSList::chkDelChargeShow_Click() {
  fillTanto();
  filterChanged();
}

void frmCSList::filterChanged() {
  // Before loading is done this does nothing; afterwards the grid is emptied so it never shows
  // rows of filters that changed since.
  if (m_loaded) spdList->setMaxRows(0);
}

void frmCSList::cmdSearch_Click() {
  if (!frmCSList_Indication()) return;
  // The message is only for a search that ran and found nothing; a failed search already showed
  // its error.
  if (spdList->maxRows() == 0)
    PNX_MsgBox(m_ctx, QStringLiteral("検索条件に一致するデータは存在しません。"), 64, QStringLiteral("情報"));
}

void frmCSList::cmdAdd_Click() {
  EntryPickRequest req;
  // A new customer starts with the department and staff member chosen in the list.
  req.bumonNo = selectedKey(cmbBumon);
  req.tantoNo = selectedKey(cmbTanto);
  EntryEditOutcome outcome = EntryEditOutcome::None;
  PNX_EditCustomer(m_ctx, this, req, &outcome);
  if (outcome != EntryEditOutcome::None) frmCSList_Indication();
}

void frmCSList::spdList_DblClick(int col, int row) {
  if (row < 1 || row > spdList->maxRows()) return;
  EntryPickRequest req;
  bool numeric = false;
  req.customerNo = spdList->text(ColNo, row).toInt(&numeric);
  // A cell that is not a number is sent as customer number 0.
  if (!numeric) req.customerNo = 0;
  EntryEditOutcome outcome = EntryEditOutcome::None;
  PNX_EditCustomer(m_ctx, this, req, &outcome);
  if (outcome == EntryEditOutcome::None) return;
  if (!frmCSList_Indication()) return;
  // After the new search the clicked cell is made active again only if it still exists, since the
  // row may have dropped out of the result.
  if (spdList->maxRows() >= row && col >= 1 && spdList->maxCols() >= col) spdList->setActiveCell(col, row);
}

void frmCSList::spdList_RightClick(int, int row, const QPoint& globalPos) {
  // No menu on the header row.
  if (row < 1) return;
  mnuPUSchedule->popup(globalPos);
}

void frmCSList::mnuPUScheduleHistory_Click() {
  // Acts on the active row, not on where the menu was opened.
  const int row = spdList->activeRow();
  if (row < 1 || row > spdList->maxRows()) return;
  bool numeric = false;
  const int csno = spdList->text(ColNo, row).toInt(&numeric);
  if (!numeric) return;
  try {
    // The history screen is opened only when activity records exist for this customer.
    if (!PNX_ExistsDR(m_ctx, 0, 0, csno, 0)) {
      PNX_MsgBox(m_ctx, QStringLiteral("履歴データはありません。"), 64, QStringLiteral("確認"));
      return;
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmCSList_mnuPUScheduleHistory_Click"), e);
    return;
  }
  PNX_ExecFormByName(m_ctx, this, QStringLiteral("frmSLHistory"),
                     {{"BMNO", selectedKey(cmbBumon)}, {"TNNO", selectedKey(cmbTanto)}, {"CSNO", csno}, {"AKNO", 0}},
                     "Initialize");
}

void frmCSList::cmdCSV_Click() {
  if (!PNX_OutputCheck(m_ctx, *spdList, DispNo::Customer)) return;
  // The CSV form reads the kind from the context while it runs; it is reset afterwards so no other
  // screen sees it.
  m_ctx.csvOutKind = CSVOutKind::CSList;
  PNX_ExecFormByName(m_ctx, this, QStringLiteral("frmCSVOut"), {{"Spread", QVariant::fromValue<QObject*>(spdList)}},
                     nullptr);
  m_ctx.csvOutKind = CSVOutKind::None;
}

XlsReport& frmCSList::report() {
  // The main menu's report is shared when that form exists; otherwise one report is made on first
  // use and kept for the life of this screen.
  if (auto* menu = qobject_cast<frmMainMenu*>(PNX_FindForm(m_ctx, QStringLiteral("frmMainMenu")))) return menu->XlsMain;
  if (!m_ownReport) m_ownReport = std::make_unique<XlsReport>(m_ctx);
  return *m_ownReport;
}

void frmCSList::cmdPrint_Click() {
  if (!PNX_OutputCheck(m_ctx, *spdList, DispNo::Customer)) return;
  HourGlass wait;
  // The query is rebuilt from the current filters; the third argument is true when an entry past
  // the first of the staff list is chosen, and progress shows on the status bar.
  PNX_CSPrint(m_ctx, report(), cmbTanto->currentIndex() > 0, mdlGetSQL_CS(m_ctx, filter()),
              screen_parts::printProgress(StatusBar1, spdList->maxRows(), kCSPrintLines),
              [this] { StatusBar1->clearMessage(); });
  // Cleared again after the print returns, as well as through the callback.
  StatusBar1->clearMessage();
}
