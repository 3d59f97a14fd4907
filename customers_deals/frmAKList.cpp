/*
 * Runs the deal list screen: filter controls above a grid whose rows can be edited in place. The
 * constructor builds and wires the controls, fills the department and staff lists, chooses the
 * login's department and staff, and runs the first search. frmAKList_Indication turns filter()
 * into mdlGetSQL_AK's query, fills the grid and keeps each deal's values in m_shown. A finished
 * cell edit reaches spdList_EditMode, which maps the column to a DealListField and checks the
 * write against m_shown and the staff maps. It then rereads the row. m_writing keeps the code's
 * own cell writes from counting as edits, and m_loaded keeps filter changes made during loading
 * from emptying the grid.
 */
#include "customers_deals/frmAKList.h"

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
#include "customers_deals/ListGridFill.h"
#include "customers_deals/ListPrint.h"
#include "customers_deals/ScreenParts.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/Clock.h"
#include "schedule/DayReport.h"
#include "schedule/EntryPickers.h"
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

const QString kLogName = QStringLiteral("案件一覧画面");
const QString kNoStaff = QStringLiteral("指定なし");

// Grid columns are 1-based and in the order rowTexts returns its texts. ColNo holds the deal
// number (AKNO), which edits, double-clicks and the history menu read to find their deal.
enum Col {
  ColNo = 1, ColName, ColTanto, ColCustomer, ColOrder, ColSales, ColKakudo, ColKakudoOld, ColUriage, ColArari,
  ColVisit
};

// Strips trailing whitespace only, so "Ito  " becomes "Ito" and can match an m_staffNo key, while
// leading spaces stay.
QString trimmedRight(const QString& s) {
  int n = s.size();
  while (n > 0 && s.at(n - 1).isSpace()) --n;
  return s.left(n);
}

// The columns a double-click leaves to in-grid editing.
bool editedInGrid(int col) {
  // These are the six columns spdList_EditMode writes; a double-click on any other column opens
  // the deal editor.
  return col == ColName || col == ColTanto || col == ColOrder || col == ColSales || col == ColKakudo || col == ColVisit;
}

}  // namespace

// m_loaded stays false until the end of loading, so the filter handlers neither empty the grid nor
// rebuild the staff column while the controls are being set.
frmAKList::frmAKList(RunContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
  HourGlass wait;
  m_loaded = false;
  setObjectName(QStringLiteral("frmAKList"));
  setWindowTitle(QStringLiteral("案件一覧"));
  setAutoFillBackground(true);
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));

  lblYMD = caption(this, QStringLiteral("受注年月"), "lblYMD");
  dtpFrom = optionalDateBox(this, "dtpFrom", DateBox::Month);
  lblMark = caption(this, QStringLiteral("～"), "lblMark");
  dtpTo = optionalDateBox(this, "dtpTo", DateBox::Month);
  lblKakudo = caption(this, QStringLiteral("確度"), "lblKakudo");
  QList<QWidget*> kakudoRow{lblKakudo};
  // The index of each caption is the suffix of its objectName. filter() turns the checked captions
  // into codes with PNX_AKRankCode.
  const char* kakudoCaptions[] = {"G", "A", "B", "C", "D", "NG", "-"};
  for (int i = 0; i < 7; ++i) {
    auto* box = new QCheckBox(QString::fromLatin1(kakudoCaptions[i]), this);
    box->setObjectName(QStringLiteral("chkKakudo%1").arg(i));
    box->setChecked(true);
    chkKakudo << box;
    kakudoRow << box;
  }
  chkDelAKShow = new QCheckBox(QStringLiteral("削除案件ﾃﾞｰﾀを含む"), this);
  chkDelAKShow->setObjectName(QStringLiteral("chkDelAKShow"));
  // The connects below use cmbBumon, spdList and the other shared list controls, so they must come
  // after this call.
  buildListFrame(this, *this, {lblYMD, dtpFrom, lblMark, dtpTo}, kakudoRow, chkDelAKShow);

  connect(cmbBumon, &QComboBox::activated, this, &frmAKList::cmbBumon_Click);
  connect(cmbTanto, &QComboBox::activated, this, &frmAKList::cmbTanto_Click);
  connect(chkDelChargeShow, &QCheckBox::clicked, this, &frmAKList::chkDelChargeShow_Click);
  // These controls only empty the grid through filterChanged; rows come back only when Search is
  // pressed.
  connect(chkDelAKShow, &QCheckBox::clicked, this, &frmAKList::filterChanged);
  for (QCheckBox* box : chkKakudo) connect(box, &QCheckBox::clicked, this, &frmAKList::filterChanged);
  connect(txtCSName, &QLineEdit::textChanged, this, &frmAKList::filterChanged);
  connect(dtpFrom, &DateBox::changed, this, &frmAKList::filterChanged);
  connect(dtpTo, &DateBox::changed, this, &frmAKList::filterChanged);
  connect(cmdSearch, &QPushButton::clicked, this, &frmAKList::cmdSearch_Click);
  // Deal number 0 with row 0 is how openEditor recognises a new deal, and it then presets the
  // selected department and staff.
  connect(cmdAdd, &QPushButton::clicked, this, [this] { openEditor(0, 0, 0); });
  connect(cmdCSV, &QPushButton::clicked, this, &frmAKList::cmdCSV_Click);
  connect(cmdPrint, &QPushButton::clicked, this, &frmAKList::cmdPrint_Click);
  connect(spdList, &SpreadGrid::editModeChanged, this, &frmAKList::spdList_EditMode);
  // A month or day that does not exist is not written; the cell keeps the stored one.
  PNX_GridWarnRefusals(m_ctx, *spdList);
  connect(spdList, &SpreadGrid::dblClick, this, &frmAKList::spdList_DblClick);
  connect(spdList, &SpreadGrid::rightClick, this, &frmAKList::spdList_RightClick);
  connect(mnuPUScheduleHistory, &QAction::triggered, this, &frmAKList::mnuPUScheduleHistory_Click);

  cmdAdd->setEnabled(PNX_EntryPickerOffered(EntryPickers::Function::EditDeal));
  cmdCSV->setEnabled(PNX_FormRegistered(QStringLiteral("frmCSVOut")));

  // A failure while loading shows the unexpected-error message, but the form still finishes
  // loading and runs its first search.
  try {
    ReadTransaction reads(m_ctx.connection.get());
    // Until the department changes, the staff cells offer every department's staff.
    frmAKList_InitializeGrid();
    // The default range starts a month before today. To has a date but no value, so the search has
    // no upper month.
    dtpFrom->setDate(m_ctx.clock.today().addMonths(-1));
    dtpFrom->setHasValue(true);
    dtpTo->setDate(m_ctx.clock.today());
    dtpTo->setHasValue(false);
    PNX_ComboSet_Bumon(m_ctx, cmbBumon, false);
    PNX_Combo_ChangeHeight(this);
    // Reference mode 0 selects the login's own department and staff; any other mode selects the
    // login's search department and staff.
    const bool own = m_ctx.referMode == 0;
    // The lists' own handlers run while the flag is down: the staff list only.
    PNX_ComboBoxSelect(cmbBumon, own ? m_ctx.login.bmno : m_ctx.login.searchBmno);
    PNX_ComboBoxSelect(cmbTanto, own ? m_ctx.login.tnno : m_ctx.login.searchTnno);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKList_Load"), e);
  }
  PNX_UserLblVisibleSet(m_ctx, this);
  // When the department cannot be changed, the deleted-staff option is hidden as well.
  if (!cmbBumon->isEnabled()) chkDelChargeShow->hide();
  // The first search runs before m_loaded is set.
  frmAKList_Indication();
  m_loaded = true;
}

frmAKList::~frmAKList() = default;

void frmAKList::closeEvent(QCloseEvent* event) {
  // m_unloaded makes UNLOAD appear in the log only once, however many close events arrive.
  if (!m_unloaded) {
    m_unloaded = true;
    PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
  }
  event->accept();
}

DealListFilter frmAKList::filter() const {
  DealListFilter f;
  f.bmno = selectedKey(cmbBumon);
  f.tnno = selectedKey(cmbTanto);
  f.csName = txtCSName->text();
  f.withDeleted = chkDelAKShow->isChecked();
  // A date box without a value leaves that bound of the filter unset.
  if (dtpFrom->hasValue()) f.from = dtpFrom->date();
  if (dtpTo->hasValue()) f.to = dtpTo->date();
  // Only the checked likelihoods go into the filter. When none is checked, frmAKList_Indication
  // returns without searching.
  f.kakudo.clear();
  for (QCheckBox* box : chkKakudo)
    if (box->isChecked()) f.kakudo << PNX_AKRankCode(box->text());
  return f;
}

void frmAKList::RefreshData() {
  try {
    ReadTransaction reads(m_ctx.db());
    // If resetting the grid fails, the message is shown and no search follows.
    frmAKList_InitializeGrid();
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKList_InitializeGrid"), e);
    return;
  }
  frmAKList_Indication();
}

void frmAKList::frmAKList_InitializeGrid() {
  // Redraw is off while the layout, colours and lists are applied, and setMaxRows(0) drops any
  // rows.
  spdList->setRedraw(false);
  PNX_GridLoadLayout(m_ctx, *spdList, QStringLiteral("frmAKList"));
  PNX_GridTextColumn(*spdList, ColName, 100);  // M_AK.AKNAME
  PNX_GridSetColors(m_ctx, *spdList);
  spdList->setMaxRows(0);
  // The staff lock and the likelihood list are applied only when the staff list was built. If it
  // failed, its message has already been shown.
  if (frmAKList_CreateSpreadComboBoxTanto()) {
    // Reference mode 0 keeps each deal with its staff member.
    if (m_ctx.referMode == 0) spdList->setLocked(ColTanto, -1, true);
    // PNX_AKRankList gives the likelihood texts as one tab-separated string.
    spdList->setComboList(ColKakudo, -1, PNX_AKRankList().split(u'\t'));
  }
  spdList->setRedraw(true);
}

bool frmAKList::frmAKList_CreateSpreadComboBoxTanto() {
  try {
    // Department 0 is passed until loading ends. m_staffWithDeleted remembers the checkbox state
    // this list was built with, and the staff check of a write is given it later.
    const QList<DealListStaff> staff =
        PNX_DealListStaff(m_ctx, m_loaded ? selectedKey(cmbBumon) : 0, chkDelChargeShow->isChecked());
    // All four maps are rebuilt from scratch, with the "指定なし" entry standing for staff number 0.
    m_staffTexts = {kNoStaff};
    m_staffNo.clear();
    m_staffText.clear();
    m_staffName.clear();
    m_staffWithDeleted = chkDelChargeShow->isChecked();
    m_staffNo.insert(kNoStaff, 0);
    m_staffText.insert(0, kNoStaff);
    QHash<QString, int> seen;
    for (const DealListStaff& s : staff) seen[s.name] += 1;
    // Two members of one name are told apart by their numbers, so a choice names one of them.
    for (const DealListStaff& s : staff) {
      // Example: two members named "Sato" with numbers 12 and 31 become "Sato (12)" and "Sato
      // (31)", while a single "Ito" stays "Ito". A member whose name equals the "指定なし" entry also
      // gets a number, so that text still maps only to 0.
      const QString text = seen.value(s.name) > 1 || s.name == kNoStaff
                               ? s.name + QStringLiteral(" (%1)").arg(s.tnno)
                               : s.name;
      m_staffTexts << text;
      m_staffNo.insert(text, s.tnno);
      m_staffText.insert(s.tnno, text);
      m_staffName.insert(s.tnno, s.name);
    }
    spdList->setComboList(ColTanto, -1, m_staffTexts);
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKList_CreateSpreadComboBoxTanto"), e);
    return false;
  }
}

QStringList frmAKList::rowTexts(const DealListRow& d) const {
  // A staff member the list does not offer (deleted, of another department) still shows by name.
  QString staff = m_staffText.value(d.tnno);
  if (staff.isEmpty()) staff = d.tnname;
  return {QString::number(d.akno),
          d.akname,
          staff,
          d.csname,
          d.jcym,
          d.urym,
          PNX_AKRankText(QString::number(d.kakudo)),
          PNX_AKRankText(d.kakudoOld.isNull() ? QString() : d.kakudoOld.toString()),
          PNX_FormatAmount(d.uriage),
          PNX_FormatAmount(d.arari),
          d.lvymd};
}

void frmAKList::showRow(int row, const DealListRow& deal) {
  // m_shown is updated so that the next edit of this deal is checked against the values just read.
  m_shown.insert(deal.akno, deal.values);
  // m_writing keeps the cell writes of setRowTexts from reaching spdList_EditMode as if they were
  // user edits.
  m_writing = true;
  spdList->setRowTexts(row, rowTexts(deal));
  m_writing = false;
}

bool frmAKList::frmAKList_Indication() {
  const DealListFilter f = filter();
  if (f.kakudo.isEmpty()) return true;
  HourGlass wait;
  try {
    ReadTransaction reads(m_ctx.db());
    const ListQuery query = mdlGetSQL_AK(m_ctx, f);
    QSqlQuery q = m_ctx.db().exec(query.sql, query.params);
    // The same flag covers the whole fill, so none of the cells it writes is taken for an edit.
    m_writing = true;
    // The rows of the last search are freed once the first screen of this one is on view.
    QHash<int, QVariantList> last;
    last.swap(m_shown);
    PNX_FillListGrid(
        *spdList, q,
        [this](const QSqlQuery& r) {
          const DealListRow deal = DealListRow::read(r);
          m_shown.insert(deal.akno, deal.values);
          return rowTexts(deal);
        },
        [this, &last] {
          emit firstRowsShown();
          // Clearing the local here frees the previous search's values early; without rows it is
          // freed when the function returns.
          last = {};
        });
    m_writing = false;
  } catch (const std::exception& e) {
    // The flag and the grid's redraw are restored before the message, so later edits are handled
    // and the grid repaints.
    m_writing = false;
    spdList->setRedraw(true);
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKList_Indication"), e);
    return false;
  }
  return true;
}

void frmAKList::fillTanto() {
  try {
    // Refills the staff combo for the selected department, with deleted staff when the box is
    // checked. Errors are logged under the department handler's name.
    PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, chkDelChargeShow->isChecked());
    PNX_ComboListPlus(this, cmbTanto);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKList_cmbBumon_Click"), e);
  }
}

void frmAKList::cmbBumon_Click() {
  // The staff combo is refilled even while loading, so the constructor's choice of department also
  // gives the staff list that cmbTanto is then selected from.
  fillTanto();
  if (!m_loaded) return;
  filterChanged();
  // The grid's staff column follows the new department.
  frmAKList_CreateSpreadComboBoxTanto();
}

void frmAKList::cmbTanto_Click() {
  if (!m_loaded) return;
  filterChanged();
  frmAKList_CreateSpreadComboBoxTanto();
}

void frmAKList::chkDelChargeShow_Click() {
  // No m_loaded check is needed here, because filterChanged does its own and the grid list is
  // rebuilt with the new deleted-staff setting.
  fillTanto();
  filterChanged();
  frmAKList_CreateSpreadComboBoxTanto();
}

void frmAKList::filterChanged() {
  // Emptying the rows means the grid never shows rows that do not match the controls as they now
  // are.
  if (m_loaded) spdList->setMaxRows(0);
}

void frmAKList::cmdSearch_Click() {
  // Months are compared: the pickers' hidden days do not count.
  if (dtpFrom->hasValue() && dtpTo->hasValue() &&
      dtpFrom->valueText().left(6) > dtpTo->valueText().left(6)) {
    // No search runs; focus goes back to the From picker.
    PNX_MsgBox(m_ctx, QStringLiteral("開始年月が終了年月より前の月です。"), 48, QStringLiteral("警告"));
    dtpFrom->setFocus();
    return;
  }
  // A failed search has already shown its message, so the no-data message is not added to it.
  if (!frmAKList_Indication()) return;
  if (spdList->maxRows() == 0)
    PNX_MsgBox(m_ctx, QStringLiteral("検索条件に一致するデータは存在しません。"), 64, QStringLiteral("情報"));
}

void frmAKList::spdList_EditMode(int col, int row, bool entering, bool changeMade) {
  // Acts only when an editor closes with a change. It is skipped while the code fills cells itself
  // and for rows outside the list.
  if (entering || !changeMade || m_writing || row < 1 || row > spdList->maxRows()) return;
  bool numeric = false;
  const int akno = spdList->text(ColNo, row).toInt(&numeric);
  if (!numeric) return;
  DealListField field;
  QVariant value;
  switch (col) {
    case ColName:
      field = DealListField::Name;
      value = spdList->text(ColName, row);
      break;
    case ColTanto: {
      field = DealListField::Staff;
      const QString text = trimmedRight(spdList->text(ColTanto, row));
      // An empty or unknown staff text is warned about and leaves value invalid. The write is then
      // skipped, and the reread below puts the stored staff back in the cell.
      if (text.isEmpty() || !m_staffNo.contains(text)) {
        PNX_MsgBox(m_ctx,
                   text.isEmpty() ? QStringLiteral("担当者が指定されていません。\r\n担当者を選択してください。")
                                  : QStringLiteral("担当者が見つかりません。\r\n担当者を選択し直してください。"),
                   48, QStringLiteral("警告"));
        value = QVariant();
      } else {
        value = m_staffNo.value(text);
      }
      break;
    }
    case ColOrder:
      field = DealListField::OrderMonth;
      value = spdList->value(ColOrder, row).toString();
      break;
    case ColSales:
      field = DealListField::SalesMonth;
      value = spdList->value(ColSales, row).toString();
      break;
    case ColKakudo:
      field = DealListField::Likelihood;
      // The likelihood cell holds the shown text; the write takes its code.
      value = PNX_AKRankCode(spdList->text(ColKakudo, row));
      break;
    case ColVisit:
      field = DealListField::LastVisit;
      value = spdList->value(ColVisit, row).toString();
      break;
    default:
      return;
  }
  bool gone = false;
  // The row as the list showed it, and the cell's value as shown, which the write compares.
  const DealListRow shown = DealListRow::fromValues(m_shown.value(akno));
  DealListRead read{shown.akname, shown.deleted, {}, shown.asRead(), {}};
  switch (field) {
    case DealListField::Name: read.shown = spdList->cellFormat(ColName, row).typedText(shown.akname); break;
    case DealListField::Staff: read.shown = shown.tnno; break;
    case DealListField::OrderMonth: read.shown = shown.jcym; break;
    case DealListField::SalesMonth: read.shown = shown.urym; break;
    case DealListField::Likelihood: read.shown = shown.kakudo; break;
    case DealListField::LastVisit: read.shown = shown.lvymd; break;
  }
  if (shown.akno != akno) read.shown = QVariant();
  // Staff 0 carries no choice to check. Any other member is checked by number, by the name as read
  // and by whether deleted staff were offered.
  if (field == DealListField::Staff && value.toInt() != 0)
    read.choices << ChoiceAsRead{&kStaffChoice, {value.toInt()}, m_staffName.value(value.toInt()), m_staffWithDeleted};
  // An invalid value (a refused staff entry) skips the write entirely.
  if (value.isValid() && !PNX_AKListUpdate(m_ctx, akno, field, value, read, &gone) && !read.choices.isEmpty())
    // The staff member may be gone or renumbered: the cells offer the staff as stored now, once
    // the cell editor has closed.
    QMetaObject::invokeMethod(this, [this] { frmAKList_CreateSpreadComboBoxTanto(); }, Qt::QueuedConnection);
  // A deal deleted or removed since the search: the list shows what is stored now, once the
  // cell editor that this call comes from has closed.
  if (gone) {
    QMetaObject::invokeMethod(this, [this] { frmAKList_Indication(); }, Qt::QueuedConnection);
    return;
  }
  // The row shows what is stored: the value written, or the stored one again after a refusal.
  try {
    // The cell is rewritten only when the reread finds the same deal.
    const DealListRow stored = PNX_DealListRow(m_ctx, akno);
    if (stored.akno == akno) showRow(row, stored);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKList_Update"), e);
  }
}

void frmAKList::openEditor(int akno, int col, int row) {
  EntryPickers* pickers = PNX_EntryPickers();
  // Without pickers, or when deal editing is not offered, the call does nothing.
  if (!pickers || !pickers->offers(EntryPickers::Function::EditDeal)) return;
  EntryPickRequest req;
  req.ankenNo = akno;
  // Only the Add button passes row 0, so a double-click on a row with no number opens an empty
  // deal without presets.
  if (akno == 0 && row == 0) {
    req.bumonNo = selectedKey(cmbBumon);
    req.tantoNo = selectedKey(cmbTanto);
  }
  EntryEditOutcome outcome = EntryEditOutcome::None;
  pickers->editDeal(m_ctx, this, req, &outcome);
  // When the editor reports no change, the list keeps its rows and its cursor.
  if (outcome == EntryEditOutcome::None) return;
  if (!frmAKList_Indication()) return;
  // After a new search the cursor returns to the clicked cell, as long as that row and column
  // still exist.
  if (row >= 1 && spdList->maxRows() >= row && col >= 1 && spdList->maxCols() >= col) spdList->setActiveCell(col, row);
}

void frmAKList::spdList_DblClick(int col, int row) {
  // Header clicks, rows outside the list and the six grid-edited columns are ignored.
  if (row < 1 || row > spdList->maxRows() || editedInGrid(col)) return;
  bool numeric = false;
  int akno = spdList->text(ColNo, row).toInt(&numeric);
  if (!numeric) akno = 0;
  openEditor(akno, col, row);
}

// The menu opens on any data row. The history action reads the active row, not the row passed
// here.
void frmAKList::spdList_RightClick(int, int row, const QPoint& globalPos) {
  if (row < 1) return;
  mnuPUSchedule->popup(globalPos);
}

void frmAKList::mnuPUScheduleHistory_Click() {
  const int row = spdList->activeRow();
  if (row < 1 || row > spdList->maxRows()) return;
  bool numeric = false;
  const int akno = spdList->text(ColNo, row).toInt(&numeric);
  if (!numeric) return;
  try {
    // The history check uses only the deal number (the other keys are 0), so the history form
    // opens only when entries exist.
    if (!PNX_ExistsDR(m_ctx, 0, 0, 0, akno)) {
      PNX_MsgBox(m_ctx, QStringLiteral("履歴データはありません。"), 64, QStringLiteral("確認"));
      return;
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKList_mnuPUScheduleHistory_Click"), e);
    return;
  }
  // The history form gets the selected department and staff with the deal, and its Initialize is
  // called.
  PNX_ExecFormByName(m_ctx, this, QStringLiteral("frmSLHistory"),
                     {{"BMNO", selectedKey(cmbBumon)}, {"TNNO", selectedKey(cmbTanto)}, {"CSNO", 0}, {"AKNO", akno}},
                     "Initialize");
}

void frmAKList::cmdCSV_Click() {
  if (!PNX_OutputCheck(m_ctx, *spdList, DispNo::Deal)) return;
  // The output kind is set only while the CSV form runs, and it is reset after that form returns.
  m_ctx.csvOutKind = CSVOutKind::AKList;
  PNX_ExecFormByName(m_ctx, this, QStringLiteral("frmCSVOut"), {{"Spread", QVariant::fromValue<QObject*>(spdList)}},
                     nullptr);
  m_ctx.csvOutKind = CSVOutKind::None;
}

XlsReport& frmAKList::report() {
  // The main menu's report is shared when that form is open. Otherwise this form creates its own
  // on first use and keeps it.
  if (auto* menu = qobject_cast<frmMainMenu*>(PNX_FindForm(m_ctx, QStringLiteral("frmMainMenu")))) return menu->XlsMain;
  if (!m_ownReport) m_ownReport = std::make_unique<XlsReport>(m_ctx);
  return *m_ownReport;
}

void frmAKList::cmdPrint_Click() {
  if (!PNX_OutputCheck(m_ctx, *spdList, DispNo::Deal)) return;
  HourGlass wait;
  // The department name is printed only when an entry past index 0 is selected.
  const QString bumon = cmbBumon->currentIndex() > 0 ? cmbBumon->currentText() : QString();
  // Printing reruns the query from the current filter instead of reading the grid, and the grid's
  // row count only sizes the progress shown.
  PNX_AKPrint(m_ctx, report(), bumon, mdlGetSQL_AK(m_ctx, filter()),
              screen_parts::printProgress(StatusBar1, spdList->maxRows(), kAKPrintLines),
              [this] { StatusBar1->clearMessage(); });
  StatusBar1->clearMessage();
}
