/*
 * Builds the weekly screen's detail area as a vertical column of WeekBlock widgets inside
 * gridHost, one per staff member the filters select, with a trailing stretch that keeps the blocks
 * at the top. The constructor calls loadFilters and the first runFill inside one ReadTransaction
 * and shows the detail only when that fill succeeds. frmReport_W_GetWeeklyData reads the staff,
 * then the week's holidays and entries into one CalendarLines per staff member, resizes the column
 * with setBlockCount and hands each block its lines. The staff lookups of lists and date labels
 * find a control's block by walking up its parents.
 */
#include "calendar/frmReport_W.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "calendar/CalendarData.h"
#include "calendar/DateLabel.h"
#include "calendar/DayList.h"
#include "calendar/WeekBlock.h"
#include "core/DeletedFlag.h"
#include "core/Lookups.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "schedule/ReadTransaction.h"
#include "shell/ComboFill.h"

namespace {

constexpr int kBlockSpacing = 6;

}  // namespace

frmReport_W::frmReport_W(RunContext& ctx, QWidget* parent)
    : CalendarView(ctx, QStringLiteral("frmReport_W"), QStringLiteral("週報画面"), QStringLiteral("週報"), 2, parent) {
  setWindowTitle(QStringLiteral("週報"));
  auto* column = new QVBoxLayout(gridHost());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kBlockSpacing);
  // The stretch stays last because setBlockCount inserts each new block at its own index, which is
  // always before it.
  column->addStretch(1);
  // Block 1 exists before any fill, so blocks() is not empty even when the first fill returns
  // false.
  setBlockCount(1);
  // The detail stays hidden until a fill returns true.
  setDetailVisible(false);

  // The reads of the load (lists and the first week) commit once.
  ReadTransaction reads(m_ctx.connection.get());
  loadFilters();
  if (runFill()) setDetailVisible(true);
  PNX_UserLblVisibleSet(m_ctx, this);
}

void frmReport_W::setDetailVisible(bool visible) { gridHost()->setVisible(visible); }

// Starts at the control's parent, so a block passed in is not its own answer; a null control or
// one outside every block gives nullptr.
WeekBlock* frmReport_W::blockOf(const QObject* control) const {
  // A list lies on its block; a date label on the block's strip.
  for (QObject* o = control ? control->parent() : nullptr; o; o = o->parent())
    if (auto* block = qobject_cast<WeekBlock*>(o)) return block;
  return nullptr;
}

int frmReport_W::staffOfList(DayList* list) const {
  // A staff member chosen in cmbTanto limits the fill's query to that one number, so the selection
  // gives the same answer without the parent walk; otherwise the block's staff, 0 outside a block.
  if (!cmbTanto->currentText().trimmed().isEmpty()) return selectedKey(cmbTanto);
  const WeekBlock* block = blockOf(list);
  return block ? block->tnno() : 0;
}

int frmReport_W::staffOfLabel(DateLabel* label) const {
  if (!cmbTanto->currentText().trimmed().isEmpty()) return selectedKey(cmbTanto);
  const WeekBlock* block = blockOf(label);
  return block ? block->tnno() : 0;
}

int frmReport_W::editorStaffOfList(DayList* list) const {
  // The editor always opens for the block's own staff member.
  const WeekBlock* block = blockOf(list);
  return block ? block->tnno() : 0;
}

int frmReport_W::editorDepartment(int tnno) const {
  return PNX_GetDB_Tanto(m_ctx, QStringLiteral("BMNO"), tnno).toInt();
}

void frmReport_W::setBlockCount(int n) {
  auto* column = static_cast<QVBoxLayout*>(gridHost()->layout());
  while (m_blocks.size() < n) {
    auto* block = new WeekBlock(gridHost());
    // Indexes are 1-based and follow the block's position in the column.
    block->setIndex(int(m_blocks.size()) + 1);
    // Each new block's lists and labels are bound once here; a reused block keeps its bindings.
    for (DayList* list : block->lvwSchedule) bindList(list);
    for (DateLabel* label : block->lblDate) bindLabel(label);
    column->insertWidget(int(m_blocks.size()), block);
    m_blocks.append(block);
  }
  while (m_blocks.size() > n) {
    // Blocks go from the end, so blocks 1..n keep their widgets and bindings.
    WeekBlock* block = m_blocks.takeLast();
    column->removeWidget(block);
    block->hide();
    // A command of one of its lists may still be on the stack: the block goes once it returns,
    // and from now on no search of the screen finds it.
    block->setParent(nullptr);
    block->deleteLater();
  }
}

bool frmReport_W::frmReport_W_GetWeeklyData() {
  // With fewer than two items there is no staff member to show: the detail is hidden and nothing
  // is read.
  if (cmbTanto->count() < 2) {
    setDetailVisible(false);
    return false;
  }
  QString sql = QStringLiteral("SELECT TN.TNNO, TN.TNNAME FROM M_TN TN WHERE ") + PNX_LiveSql(u"TN");
  QVariantList params;
  // A blank combo text means no filter; both filters can apply together, and params are appended
  // in the order of their placeholders.
  if (!cmbTanto->currentText().trimmed().isEmpty()) {
    sql += QStringLiteral(" AND TN.TNNO = ?");
    params << selectedKey(cmbTanto);
  }
  if (!cmbBumon->currentText().trimmed().isEmpty()) {
    sql += QStringLiteral(" AND TN.BMNO = ?");
    params << selectedKey(cmbBumon);
  }
  sql += QStringLiteral(" ORDER BY TN.TNNO");
  QList<std::pair<int, QString>> staff;
  {
    QSqlQuery q = m_ctx.db().exec(sql, params);
    while (q.next()) staff.append({q.value(0).toInt(), q.value(1).toString()});
  }

  // The week is seven days: a week starting on the 1st ends on the 7th.
  const QDate last = m_weekStart.addDays(6);
  std::vector<std::unique_ptr<CalendarLines>> lines;
  QHash<int, CalendarLines*> byStaff;
  QList<int> tnnos;
  if (!staff.isEmpty()) {
    // Holidays are read once for the week and added to every staff member's lines.
    const QList<HolidayRow> holidays = PNX_CalendarHolidays(m_ctx, m_weekStart, last);
    for (const auto& s : staff) {
      lines.push_back(std::make_unique<CalendarLines>(s.first, m_weekStart, 1, m_ctx.colors));
      for (const HolidayRow& h : holidays) lines.back()->addHoliday(h.day, h.name);
      byStaff.insert(s.first, lines.back().get());
      tnnos << s.first;
    }
    // One call reads the entries of all listed staff and places each into its own CalendarLines
    // through byStaff.
    PNX_CalendarEntries(m_ctx, tnnos, m_weekStart, last, byStaff);
  } else {
    // With no staff, one empty block for staff 0 keeps the week shown, so the function still
    // returns true.
    lines.push_back(std::make_unique<CalendarLines>(0, m_weekStart, 1, m_ctx.colors));
  }

  setBlockCount(int(lines.size()));
  for (int b = 0; b < int(lines.size()); ++b) {
    WeekBlock* block = m_blocks[b];
    block->initialize(m_weekStart);
    // Blocks follow staff order (TNNO ascending); the empty block of the no-staff case gets no
    // setStaff.
    if (b < staff.size()) block->setStaff(staff[b].first, staff[b].second);
    lines[b]->addNewLines();
    for (int d = 0; d < 6; ++d) block->lvwSchedule[d]->setLines(lines[b]->list(d));
    block->layoutLists();
  }

  // Rights need admin, or a real staff selection (index 1 or later) equal to the logged-in number;
  // a non-admin viewing a whole department gets none, even for their own block.
  const bool rights = m_ctx.login.admin || (cmbTanto->currentIndex() >= 1 && selectedKey(cmbTanto) == m_ctx.login.tnno);
  setRights(rights);
  return true;
}
