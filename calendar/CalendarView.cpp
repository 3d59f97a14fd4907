/*
 * A calendar screen that lets the user pick a department, staff member and date, shows a
 * week-based grid of day lists and date labels, and runs entry and day commands from two popup
 * menus. Every refill goes through runFill, which wraps fill() in one read transaction and reports
 * any exception. A right-click remembers its target list or label and sets which menu commands are
 * on, and the menu handlers then build a CalendarRequest for m_commands. A change that went
 * through is refilled and logged by afterChange, while a refused one refills only when the
 * commands report a stale view.
 */
#include "calendar/CalendarView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

#include "calendar/DateLabel.h"
#include "calendar/DayList.h"
#include "calendar/FormCalls.h"
#include "core/Log.h"
#include "core/Lookups.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/run/Clock.h"
#include "platform/run/MessagePresenter.h"
#include "platform/text/TypedDate.h"
#include "schedule/DayReport.h"
#include "schedule/EntryPickers.h"
#include "schedule/ReadTransaction.h"
#include "schedule/clsReportMenu.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"
#include "shell/FormRegistry.h"
#include "shell/ScreenManagement.h"
#include "shell/SelectionBar.h"

namespace {

// Shows the wait cursor for as long as the object lives. Qt keeps override cursors on a stack, so
// nested holders (RefreshData's around runFill's) each restore only their own level, and an early
// return out of the scope still restores it.
class HourGlass {
 public:
  HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~HourGlass() { QApplication::restoreOverrideCursor(); }
  HourGlass(const HourGlass&) = delete;
  HourGlass& operator=(const HourGlass&) = delete;
};

// Drops the slashes of a list tag, so yyyy/MM/dd becomes yyyyMMdd; a date label's tag is already
// eight digits and passes unchanged.
QString ymdOfTag(const QString& tag) { return QString(tag).remove(u'/'); }

// A paste finds nothing of its own kind while the other kind is held: an entry pastes from a
// day list's menu, a day from a date label's; the two never stand in for each other.
const QString kDayPasteHoldsEntryText = QStringLiteral(
    "日付の貼り付けでは、コピーまたは切り取りした日のスケジュールを貼り付けます。\r\n"
    "コピーまたは切り取りした1件のスケジュールは、スケジュールの一覧を右クリックして貼り付けてください。");
const QString kEntryPasteHoldsDayText = QStringLiteral(
    "スケジュールの一覧の貼り付けでは、コピーまたは切り取りした1件のスケジュールを貼り付けます。\r\n"
    "コピーまたは切り取りした日のスケジュールは、日付を右クリックして貼り付けてください。");

// A view's weeks run past the last day of the range (and before the first): such a day is
// shown, but offers no command.
bool dayInRange(const QString& ymd) {
  return PNX_DateInRange(QDate::fromString(ymdOfTag(ymd), QStringLiteral("yyyyMMdd")));
}

// An entry stored on such a day (an old import's) still opens and is deleted: the line of a
// stored entry on a real day.
bool isStoredEntry(const DRListLine* line) {
  // Holiday lines and date headers carry DRSEQ 0, and the "新規追加" line has no keys, so only an
  // entry's own lines pass; subItems are read only after hasKeys().
  return line && line->hasKeys() && line->subItems[2].toInt() > 0 &&
         QDate::fromString(line->subItems[1], QStringLiteral("yyyyMMdd")).isValid();
}

// A date header of the shared weekend list: "MM/dd" of the day its keys carry.
bool isDateHeader(const DRListLine& line) {
  // Holiday lines also carry DRSEQ 0, so the text decides. A header reads exactly the "MM/dd" of
  // its key day, for example "03/09" for a key ending in 0309, while a holiday reads "【name】",
  // possibly with a two-digit day in front.
  if (!line.hasKeys() || line.subItems[2] != QLatin1String("0")) return false;
  const QDate day = QDate::fromString(line.subItems[1], QStringLiteral("yyyyMMdd"));
  return day.isValid() && line.text == day.toString(QStringLiteral("MM/dd"));
}

bool isWeekendList(const DayList* list) {
  // The shared weekend list is tagged with its Saturday (dayOfWeek 6). An unparseable tag gives an
  // invalid date, whose dayOfWeek is 0, so the result is false.
  return QDate::fromString(list->tag(), QStringLiteral("yyyy/MM/dd")).dayOfWeek() == 6;
}

QAction* menuItem(QMenu* menu, const char* name, const QString& caption) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(QLatin1String(name));
  return a;
}

}  // namespace

CalendarView::CalendarView(RunContext& ctx, const QString& formName, const QString& logName, const QString& logWord,
                           int lockNo, QWidget* parent)
    : QWidget(parent),
      m_ctx(ctx),
      m_logName(logName),
      m_logWord(logWord),
      m_lockNo(lockNo),
      m_commands(ctx),
      m_formName(formName) {
  setObjectName(formName);
  setAutoFillBackground(true);

  auto* bar = new SelectionBar(this);
  bar->addDepartment(lblSection, cmbBumon, txtBumon);
  bar->addStaff(lblCharge, cmbTanto, txtTanto);
  dtpYMD = bar->addDate(lblYMD, QStringLiteral("年月日"), DateBox::Day);
  cmdSearch = bar->addSearch();
  cmdBack = new QPushButton(QStringLiteral("◀ 前週"), this);
  cmdBack->setObjectName(QStringLiteral("cmdBack"));
  cmdBack->setToolTip(QStringLiteral("前の週を表示します"));
  cmdNext = new QPushButton(QStringLiteral("次週 ▶"), this);
  cmdNext->setObjectName(QStringLiteral("cmdNext"));
  cmdNext->setToolTip(QStringLiteral("次の週を表示します"));
  bar->addGroup({cmdBack, cmdNext});
  cmdPrint = new QPushButton(QStringLiteral("印刷"), this);
  cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
  bar->addCommand(cmdPrint);
  stsMain = new QStatusBar(this);
  stsMain->setObjectName(QStringLiteral("stsMain"));
  stsMain->setSizeGripEnabled(false);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("scrCalendar"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  m_gridHost = new QWidget;
  m_gridHost->setObjectName(QStringLiteral("picCalendar"));
  scroll->setWidget(m_gridHost);

  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(8, 6, 8, 0);
  m_layout->setSpacing(6);
  m_layout->addWidget(bar);
  m_layout->addWidget(scroll, 1);
  m_layout->addWidget(stsMain);

  mnuPUSchedule = new QMenu(this);
  mnuPUSchedule->setObjectName(QStringLiteral("mnuPUSchedule"));
  mnuPUScheduleCS = menuItem(mnuPUSchedule, "mnuPUScheduleCS", QStringLiteral("顧客(&K)"));
  mnuPUScheduleEdit = menuItem(mnuPUSchedule, "mnuPUScheduleEdit", QStringLiteral("編集(&E)"));
  mnuPUScheduleDel = menuItem(mnuPUSchedule, "mnuPUScheduleDel", QStringLiteral("削除(&D)"));
  mnuPUScheduleHistory = menuItem(mnuPUSchedule, "mnuPUScheduleHistory", QStringLiteral("履歴(&H)"));
  mnuPUSchedule->addSeparator();
  mnuPUScheduleCut = menuItem(mnuPUSchedule, "mnuPUScheduleCut", QStringLiteral("切り取り(&T)"));
  mnuPUScheduleCopy = menuItem(mnuPUSchedule, "mnuPUScheduleCopy", QStringLiteral("コピー(&C)"));
  mnuPUSchedulePaste = menuItem(mnuPUSchedule, "mnuPUSchedulePaste", QStringLiteral("貼り付け(&P)"));
  mnuPUSchedule_Day = new QMenu(this);
  mnuPUSchedule_Day->setObjectName(QStringLiteral("mnuPUSchedule_Day"));
  mnuPUScheduleDel_Day = menuItem(mnuPUSchedule_Day, "mnuPUScheduleDel_Day", QStringLiteral("削除(&D)"));
  mnuPUSchedule_Day->addSeparator();
  mnuPUScheduleCut_Day = menuItem(mnuPUSchedule_Day, "mnuPUScheduleCut_Day", QStringLiteral("切り取り(&T)"));
  mnuPUScheduleCopy_Day = menuItem(mnuPUSchedule_Day, "mnuPUScheduleCopy_Day", QStringLiteral("コピー(&C)"));
  mnuPUSchedulePaste_Day = menuItem(mnuPUSchedule_Day, "mnuPUSchedulePaste_Day", QStringLiteral("貼り付け(&P)"));

  // The report output screen may not be built yet; its button stays off until it is.
  cmdPrint->setEnabled(PNX_FormRegistered(QStringLiteral("frmPRReport")));

  connect(cmbBumon, &QComboBox::activated, this, &CalendarView::cmbBumon_Click);
  connect(cmbTanto, &QComboBox::activated, this, &CalendarView::cmbTanto_Click);
  connect(dtpYMD, &DateBox::dateChanged, this, &CalendarView::dtpYMD_Change);
  connect(cmdSearch, &QPushButton::clicked, this, &CalendarView::cmdSearch_Click);
  // Each week button passes itself, the opposite button and the step in days; moveWeek uses the
  // pair to refuse a second move while one is running.
  connect(cmdBack, &QPushButton::clicked, this, [this] { moveWeek(cmdBack, cmdNext, -7); });
  connect(cmdNext, &QPushButton::clicked, this, [this] { moveWeek(cmdNext, cmdBack, 7); });
  connect(cmdPrint, &QPushButton::clicked, this, &CalendarView::cmdPrint_Click);

  connect(mnuPUScheduleCS, &QAction::triggered, this, &CalendarView::mnuPUScheduleCS_Click);
  connect(mnuPUScheduleEdit, &QAction::triggered, this, &CalendarView::mnuPUScheduleEdit_Click);
  connect(mnuPUScheduleDel, &QAction::triggered, this, &CalendarView::mnuPUScheduleDel_Click);
  connect(mnuPUScheduleHistory, &QAction::triggered, this, &CalendarView::mnuPUScheduleHistory_Click);
  // The entry commands reach menuEntry as kinds 1 to 3 (copy, cut, paste) and the day commands
  // reach menuDay as kinds 4 to 6; both switches return on any other kind.
  connect(mnuPUScheduleCopy, &QAction::triggered, this, [this] { menuEntry(1); });
  connect(mnuPUScheduleCut, &QAction::triggered, this, [this] { menuEntry(2); });
  connect(mnuPUSchedulePaste, &QAction::triggered, this, [this] { menuEntry(3); });
  connect(mnuPUScheduleDel_Day, &QAction::triggered, this, &CalendarView::mnuPUScheduleDel_Day_Click);
  connect(mnuPUScheduleCopy_Day, &QAction::triggered, this, [this] { menuDay(4); });
  connect(mnuPUScheduleCut_Day, &QAction::triggered, this, [this] { menuDay(5); });
  connect(mnuPUSchedulePaste_Day, &QAction::triggered, this, [this] { menuDay(6); });
}

CalendarView::~CalendarView() = default;

// Starts on the week of today's date. The date box is set under a signal blocker, so dtpYMD_Change
// does not run. m_loaded is set last, so only later date changes hide the grid.
void CalendarView::loadFilters() {
  PNX_WriteLog(m_ctx, m_logName + QStringLiteral(" LOAD"));
  m_weekStart = PNX_WeekStartDate(m_ctx.clock.today());
  {
    const QSignalBlocker block(dtpYMD);
    dtpYMD->setDate(m_weekStart);
  }
  PNX_ComboSet_Bumon(m_ctx, cmbBumon, false);
  PNX_Combo_ChangeHeight(this);
  // Selecting the department fills the staff list through its own handler.
  PNX_ComboBoxSelect(cmbBumon, m_ctx.login.searchBmno);
  PNX_ComboBoxSelect(cmbTanto, m_ctx.login.searchTnno);
  m_loaded = true;
}

// Returns the current item's data as an int, or 0 when the box is missing or nothing is selected;
// callers read 0 as no key.
int CalendarView::selectedKey(const QComboBox* cmb) {
  if (!cmb || cmb->currentIndex() < 0) return 0;
  return cmb->currentData().toInt();
}

bool CalendarView::detailVisible() const { return !m_gridHost->isHidden(); }

// Shows the grid only when the fill succeeded and showAfterRefresh() allows it; otherwise the grid
// keeps its current visibility.
void CalendarView::RefreshData() {
  HourGlass hourGlass;
  if (runFill() && showAfterRefresh()) setDetailVisible(true);
}

int CalendarView::editorDepartment(int) const { return selectedKey(cmbBumon); }

// The rights are kept for later right-clicks. Until one of them recomputes the range, commands are
// enabled as if the day were in range.
void CalendarView::setRights(bool rights) {
  m_rights = rights;
  enableCommands(true);
}

// Writing commands need both rights and a day in range. History needs only the range. The customer
// command also needs the customer picker to be offered. For example, with no rights and a day in
// range, only history is on.
void CalendarView::enableCommands(bool inRange) {
  const bool writes = m_rights && inRange;
  for (QAction* a : {mnuPUScheduleCS, mnuPUScheduleEdit, mnuPUScheduleDel, mnuPUScheduleCut, mnuPUScheduleCopy,
                     mnuPUSchedulePaste, mnuPUScheduleDel_Day, mnuPUScheduleCut_Day, mnuPUScheduleCopy_Day,
                     mnuPUSchedulePaste_Day})
    a->setEnabled(writes);
  // The customer picker comes with the customers area; until it is offered its command stays off.
  mnuPUScheduleCS->setEnabled(writes && PNX_EntryPickerOffered(EntryPickers::PickCustomer));
  mnuPUScheduleHistory->setEnabled(inRange);
}

bool CalendarView::runFill() {
  HourGlass hourGlass;
  // The fill runs without the event loop, so no input reaches the frame meanwhile. Switching
  // the frame off and on again around it changed nothing a user could see but made every
  // widget of the frame repaint, the larger part of a week move's time.
  bool ok = false;
  // A failing fill is reported under fillProcedure()'s name and counts as not done; the read
  // transaction's scope has ended before the report is made.
  try {
    // The reads of one fill commit once, not once a statement.
    ReadTransaction reads(m_ctx.connection.get());
    ok = fill();
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, fillProcedure(), e);
    return false;
  }
  return ok;
}

// The row index is ignored: the handlers read the list's selected line, and the captured pointer
// tells them which list was clicked.
void CalendarView::bindList(DayList* list) {
  connect(list, &DayList::lineRightClicked, this,
          [this, list](int, const QPoint& pos) { list_RightClicked(list, pos); });
  connect(list, &DayList::lineDoubleClicked, this, [this, list](int) { list_DoubleClicked(list); });
}

void CalendarView::bindLabel(DateLabel* label) {
  connect(label, &DateLabel::rightClicked, this, [this, label](const QPoint& pos) { label_RightClicked(label, pos); });
  connect(label, &DateLabel::doubleClicked, this, [this, label] { label_DoubleClicked(label); });
}

void CalendarView::closeEvent(QCloseEvent* event) {
  // The flag makes the UNLOAD line get written once, even if the frame receives more than one
  // close event.
  if (!m_unloaded) {
    m_unloaded = true;
    try {
      PNX_WriteLog(m_ctx, m_logName + QStringLiteral(" UNLOAD"));
    } catch (...) {
      // Closing never fails on the log.
    }
  }
  event->accept();
}

// Refills the staff list for the new department, then hides the grid because it no longer matches
// the filters.
void CalendarView::cmbBumon_Click() {
  PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
  PNX_ComboListPlus(this, cmbTanto);
  setDetailVisible(false);
}

void CalendarView::cmbTanto_Click() { setDetailVisible(false); }

void CalendarView::dtpYMD_Change() {
  if (m_loaded) setDetailVisible(false);
}

void CalendarView::cmdSearch_Click() {
  HourGlass hourGlass;
  // The weeks start from the week start of the chosen date, not from the date itself. A failed
  // fill leaves the grid's visibility as it was.
  m_weekStart = PNX_WeekStartDate(dtpYMD->date());
  if (runFill()) setDetailVisible(true);
}

void CalendarView::moveWeek(QPushButton* own, QPushButton* other, int days) {
  // A move in progress keeps its own button off; the other refuses until it is done.
  if (!other->isEnabled()) return;
  {
    HourGlass hourGlass;
    // Focus moves to the other button before this one is turned off, so focus is not left on a
    // disabled button.
    other->setFocus();
    own->setEnabled(false);
    // When a move needs a staff member and the staff box is blank, nothing is read, but the button
    // is still turned back on below.
    if (!moveNeedsStaff() || !cmbTanto->currentText().trimmed().isEmpty()) {
      // A week beyond the range of dates is refused: the weeks shown stay.
      const QDate start = PNX_StepDays(PNX_WeekStartDate(dtpYMD->date()), days);
      if (start.isValid()) {
        m_weekStart = start;
        {
          // The fill follows at once: hiding the grid for the date change in between would
          // only make it lay out and paint every list anew when it is shown again.
          const QSignalBlocker quiet(dtpYMD);
          dtpYMD->setDate(m_weekStart);
        }
        // A failed fill hides the grid instead of leaving the old week's lines under the new date.
        setDetailVisible(runFill());
      }
    }
  }
  // Runs whatever the outcome, after the wait cursor is gone, so a refused or failed move still
  // leaves the button usable.
  own->setEnabled(true);
  own->setFocus();
}

void CalendarView::cmdPrint_Click() {
  // The hourglass covers the report screen's loading only (PNX_ExecFormByName): held over the
  // modal screen it would stay on while the user works in it.
  PNX_OpenReportOutput(m_ctx, this, reportNo(), dtpYMD->date(), selectedKey(cmbBumon), selectedKey(cmbTanto));
}

// Outside the range every command is off. A stored entry there can still be edited or deleted with
// rights and its history opened, but copy, cut, paste and the customer command stay off.
void CalendarView::list_RightClicked(DayList* list, const QPoint& globalPos) {
  if (!editorReady()) return;
  m_targetList = list;
  const bool inRange = dayInRange(list->tag());
  enableCommands(inRange);
  if (!inRange && isStoredEntry(list->selectedLine())) {
    mnuPUScheduleEdit->setEnabled(m_rights);
    mnuPUScheduleDel->setEnabled(m_rights);
    mnuPUScheduleHistory->setEnabled(true);
  }
  mnuPUSchedule->popup(globalPos);
}

void CalendarView::list_DoubleClicked(DayList* list) {
  m_targetList = list;
  openEditor(list, 1);
}

// Unlike the list's menu, this menu opens without the editorReady check; the range alone decides
// which day commands are on.
void CalendarView::label_RightClicked(DateLabel* label, const QPoint& globalPos) {
  m_targetLabel = label;
  enableCommands(dayInRange(label->tag()));
  mnuPUSchedule_Day->popup(globalPos);
}

void CalendarView::label_DoubleClicked(DateLabel* label) {
  if (!editorReady()) return;
  try {
    const int tnno = staffOfLabel(label);
    // The label's tag is eight digits, yyyyMMdd, read as one integer for the existence check and
    // for the day report list.
    const int day = label->tag().toInt();
    if (!dayInRange(label->tag())) return;
    // The day report list opens only for a staff number of 1 or more whose day PNX_ExistsDR
    // reports.
    if (tnno < 1 || !PNX_ExistsDR(m_ctx, tnno, day, 0, 0)) return;
    PNX_OpenDayReportList(m_ctx, this, tnno, day);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, m_formName + QStringLiteral("_lblDate_DblClick"), e);
  }
}

void CalendarView::mnuPUScheduleCS_Click() {
  if (m_targetList) openEditor(m_targetList, 2);
}

void CalendarView::mnuPUScheduleEdit_Click() {
  if (m_targetList) openEditor(m_targetList, 1);
}

// Mode 1 opens the entry editor and mode 2 the customer picker. Any other mode, a missing list or
// an editor that is not ready does nothing.
void CalendarView::openEditor(DayList* list, int mode) {
  if (!editorReady() || (mode != 1 && mode != 2) || !list) return;
  try {
    const int tnno = editorStaffOfList(list);
    if (tnno < 1) return;
    QString day = ymdOfTag(list->tag());
    int seq = 0;
    bool stored = false;
    if (list->count() > 0) {
      const DRListLine* line = list->selectedLine();
      // Only an edit of a stored entry may bypass the range check below; the customer command
      // always goes through it.
      stored = mode == 1 && isStoredEntry(line);
      if (line && line->hasKeys()) {
        day = line->subItems[1];
        seq = line->subItems[2].toInt();
      } else {
        // "新規追加": in the shared weekend list the new entry goes to the day of the line above.
        const int row = list->currentRow();
        if (line && row > 0 && isWeekendList(list) && list->lines()[row - 1].hasKeys())
          day = list->lines()[row - 1].subItems[1];
        // A new entry takes the number that PNX_GetScheduleSEQMaxNo gives for the day; if that
        // call fails, nothing opens.
        if (!PNX_GetScheduleSEQMaxNo(m_ctx, tnno, day, seq)) return;
      }
    }
    // So an entry stored outside the range still opens for editing, while a new entry or the
    // customer command on such a day is refused.
    if (!stored && !dayInRange(day)) return;
    const QDate startDate = QDate::fromString(day, QStringLiteral("yyyyMMdd"));
    if (mode == 1) {
      EntryEditorCall call;
      call.parentForm = this;
      call.bumonNo = editorDepartment(tnno);
      call.tantoNo = tnno;
      call.drymd = day;
      call.seqNo = seq;
      call.startDate = startDate;
      // For another staff member's entry, updateFLG follows the login's admin flag; for one's own
      // entry it keeps its default.
      if (tnno != m_ctx.login.tnno) call.updateFLG = m_ctx.login.admin;
      PNX_OpenEntryEditor(m_ctx, this, call);
    } else {
      QString name;
      // The picker opens only when PNX_GetScheduleCSName succeeds, and it starts with the name
      // that call returned.
      if (!PNX_GetScheduleCSName(m_ctx, tnno, day, seq, name)) return;
      CustomerPickerCall call;
      call.parentForm = this;
      call.tantoNo = tnno;
      call.drymd = day;
      call.startDate = startDate;
      call.exclusiveDispNo = m_lockNo;
      call.bumonNo = selectedKey(cmbBumon);
      call.csName = name;
      PNX_OpenCustomerPicker(m_ctx, this, call);
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, m_formName + QStringLiteral("_Edit"), e);
  }
}

namespace {

// The lines a list shows for the entry of one of its lines: they find the entry again should
// another user have renumbered its day since the list was filled.
QStringList shownLines(const DayList& list, const DRListLine& line) {
  // An entry can span several lines with the same keys, and all their texts are gathered in list
  // order. For example, an entry with DRSEQ 3 shown on two lines returns both texts, and lines of
  // other entries are skipped.
  QStringList shown;
  for (const DRListLine& other : list.lines())
    if (other.subItems == line.subItems) shown.append(other.text);
  return shown;
}

}  // namespace

// Walks every day list in the grid and groups the given staff member's lines for the day into one
// string list per entry. A new group starts whenever the keys differ from the previous matching
// line.
QList<QStringList> CalendarView::shownDay(int tnno, const QString& day) const {
  // Holiday lines and date headers carry DRSEQ 0: they stand for no entry.
  QList<QStringList> entries;
  const QString staff = QString::number(tnno);
  for (const DayList* list : m_gridHost->findChildren<DayList*>()) {
    QStringList keys;
    for (const DRListLine& line : list->lines()) {
      if (!line.hasKeys() || line.subItems[0] != staff || line.subItems[1] != day || line.subItems[2] == u"0") continue;
      // The first matching line of a list always differs from the empty keys, so a group exists
      // before entries.last() is used.
      if (line.subItems != keys) entries.append(QStringList());
      keys = line.subItems;
      entries.last().append(line.text);
    }
  }
  return entries;
}

void CalendarView::readAgainIfStale() {
  // Only a refused request that found the view out of date causes a re-read. A failed fill leaves
  // the grid as it is.
  if (m_commands.staleView() && runFill()) setDetailVisible(true);
}

void CalendarView::mnuPUScheduleDel_Click() {
  DayList* list = m_targetList;
  if (!list || list->count() == 0) return;
  const DRListLine* line = list->selectedLine();
  if (!line || !line->hasKeys()) return;
  const QString day = line->subItems[1];
  const int seq = line->subItems[2].toInt();
  const int tnno = staffOfList(list);
  // Holiday lines and date headers stand for no entry: there is nothing to delete.
  if (!isStoredEntry(line) || tnno < 1) return;
  if (PNX_MsgBox(m_ctx, QStringLiteral("削除してよろしいですか？"), 292, QStringLiteral("質問")) != MsgAnswer::Yes) return;
  // An entry delete never sets the stale flag in CalendarCommands, so a refused delete is not
  // followed by a re-read here.
  if (m_commands.carryOut({CalendarRequest::DeleteEntry, tnno, day, seq}, shownLines(*list, *line)))
    afterChange(QStringLiteral("スケジュールを削除しました。"), QStringLiteral("【削除:%1[削除]】").arg(m_logWord), tnno, day);
}

void CalendarView::mnuPUScheduleDel_Day_Click() {
  DateLabel* label = m_targetLabel;
  if (!label) return;
  const QString day = label->tag();
  const int tnno = staffOfLabel(label);
  // A day outside the range, an unknown staff member, or a day that PNX_ExistsDR does not report
  // is dropped before any question is asked.
  if (!dayInRange(day)) return;
  try {
    if (tnno < 1 || !PNX_ExistsDR(m_ctx, tnno, day.toInt(), 0, 0)) return;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, m_formName + QStringLiteral("_GetSchedule"), e);
    return;
  }
  if (PNX_MsgBox(m_ctx, QStringLiteral("削除してよろしいですか？"), 292, QStringLiteral("質問")) != MsgAnswer::Yes) return;
  // The lines the view showed for each entry of the day are sent along, so a day that changed
  // since the fill can be refused as stale and read again.
  if (m_commands.carryOut({CalendarRequest::DeleteDay, tnno, day, 0, shownDay(tnno, day)}))
    afterChange(QStringLiteral("スケジュールを削除しました。"), QStringLiteral("【削除:%1[削除]】").arg(m_logWord), tnno, day);
  else
    readAgainIfStale();
}

void CalendarView::mnuPUScheduleHistory_Click() {
  DayList* list = m_targetList;
  // Also runs without a target list; the staff number is then 0 and no line is passed.
  const int tnno = list ? staffOfList(list) : 0;
  int csno = 0;
  int akno = 0;
  try {
    PNX_GetDRCustomerDeal(m_ctx, list ? list->selectedLine() : nullptr, csno, akno, tnno);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, m_formName + QStringLiteral("_mnuPUScheduleHistory_Click"), e);
    return;
  }
  // When historyNeedsCustomer() holds, a deal number alone is not enough; otherwise either a
  // customer number or a deal number opens the history.
  const bool none = historyNeedsCustomer() ? csno < 1 : (csno < 1 && akno < 1);
  if (none) {
    PNX_MsgBox(m_ctx, QStringLiteral("履歴データはありません。"), 64, QStringLiteral("確認"));
    return;
  }
  const int bmno = cmbBumon->currentIndex() > 0 ? selectedKey(cmbBumon) : 0;
  PNX_OpenActivityHistory(m_ctx, this, bmno, tnno, csno, akno);
}

void CalendarView::menuEntry(int kind) {
  DayList* list = m_targetList;
  if (!list) return;
  QString day = ymdOfTag(list->tag());
  int seq = 0;
  QStringList shown;
  {
    HourGlass hourGlass;
    const DRListLine* line = list->count() > 0 ? list->selectedLine() : nullptr;
    if (line && line->hasKeys()) {
      day = line->subItems[1];
      seq = line->subItems[2].toInt();
      if (seq > 0) shown = shownLines(*list, *line);
    } else {
      // "新規追加" of the shared weekend list: the day of its last date header, else Saturday.
      for (const DRListLine& l : list->lines())
        if (isDateHeader(l)) day = l.subItems[1];
    }
  }
  const int tnno = staffOfList(list);
  if (tnno < 1 || !dayInRange(day)) return;
  // A paste is refused with a message only when the clipboard holds a day and no entry. Before the
  // first copy or cut the clipboard is null and the paste goes ahead.
  if (const clsReportMenu* held = m_commands.clipboard(); kind == 3 && held && !held->entryHeld() && held->dayHeld()) {
    PNX_MsgBox(m_ctx, kEntryPasteHoldsDayText, 64, QStringLiteral("確認"));
    return;
  }
  bool pasted = false;
  {
    HourGlass hourGlass;
    switch (kind) {
      case 1: m_commands.carryOut({CalendarRequest::CopyEntry, tnno, day, seq}, shown); break;
      case 2: m_commands.carryOut({CalendarRequest::CutEntry, tnno, day, seq}, shown); break;
      case 3:
        m_pasteDate = day;
        pasted = m_commands.carryOut({CalendarRequest::PasteEntry, tnno, day, 0});
        break;
      default: return;
    }
  }
  if (pasted)
    afterChange(QStringLiteral("スケジュールを登録しました。"), QStringLiteral("【追加:%1[貼り付け]】").arg(m_logWord),
                tnno, m_pasteDate);
  else
    readAgainIfStale();
}

void CalendarView::menuDay(int kind) {
  DateLabel* label = m_targetLabel;
  if (!label) return;
  const QString day = label->tag();
  const int tnno = staffOfLabel(label);
  if (tnno < 1 || !dayInRange(day)) return;
  if (const clsReportMenu* held = m_commands.clipboard(); kind == 6 && held && !held->dayHeld() && held->entryHeld()) {
    PNX_MsgBox(m_ctx, kDayPasteHoldsEntryText, 64, QStringLiteral("確認"));
    return;
  }
  bool pasted = false;
  {
    HourGlass hourGlass;
    // When dayCopyNeedsEntries() holds, copying or cutting a day that PNX_ExistsDR does not report
    // is dropped without a message; the wait cursor is still restored on these returns.
    if ((kind == 4 || kind == 5) && dayCopyNeedsEntries()) {
      try {
        if (!PNX_ExistsDR(m_ctx, tnno, day.toInt(), 0, 0)) return;
      } catch (const std::exception& e) {
        PNX_UnexpectedError(m_ctx, m_formName + QStringLiteral("_MenuDay"), e);
        return;
      }
    }
    switch (kind) {
      case 4: m_commands.carryOut({CalendarRequest::CopyDay, tnno, day, 0}); break;
      case 5: m_commands.carryOut({CalendarRequest::CutDay, tnno, day, 0, shownDay(tnno, day)}); break;
      case 6:
        m_pasteDate = day;
        pasted = m_commands.carryOut({CalendarRequest::PasteDay, tnno, day, 0});
        break;
      default: return;
    }
  }
  if (pasted)
    afterChange(QStringLiteral("スケジュールを登録しました。"), QStringLiteral("【追加:%1[貼り付け]】").arg(m_logWord),
                tnno, m_pasteDate);
  else
    readAgainIfStale();
}

// Refills first, so the grid shows the change before the message appears. If the refill fails and
// reportOnlyAfterRefill() holds, neither the message nor the log line follows. Otherwise both do,
// and the log line gives the tag, then the staff number and the day.
void CalendarView::afterChange(const QString& message, const QString& tag, int tnno, const QString& day) {
  const bool refilled = runFill();
  if (refilled) setDetailVisible(true);
  if (!refilled && reportOnlyAfterRefill()) return;
  PNX_MsgBox(m_ctx, message, 64, QStringLiteral("確認"));
  PNX_WriteLog(m_ctx, tag + QStringLiteral("担当者No : ") + QString::number(tnno) + QStringLiteral(" 年月日 : ") + day);
}
