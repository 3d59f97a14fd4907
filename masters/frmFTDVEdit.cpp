/*
 * Edits which notes template each live purpose uses, in a grid with one drop-down cell per row.
 * Initialize_spdList reads the templates and the purposes in one read transaction. It builds three
 * parallel lists indexed by drop-down position (entry text, m_entryFtno, m_entryName). It also
 * records m_asRead and, per purpose, the template number the cell showed (m_shownFtno).
 * SetData_Insert compares each cell against m_shownFtno and sends only the changed rows, together
 * with m_asRead, to TemplateStore::saveAssignments. It reloads the grid when the store refuses
 * because something changed meanwhile. unload writes the UNLOAD log line once, whether it is
 * reached through done or the destructor.
 */
#include "masters/frmFTDVEdit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RecordEdit.h"
#include "core/RunContext.h"
#include "masters/TemplateStore.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/MessagePresenter.h"
#include "schedule/EntryStore.h"
#include "schedule/ReadTransaction.h"
#include "shell/ComboFill.h"
#include "shell/GridServices.h"
#include "shell/HourGlass.h"
#include "shell/StoredDateBox.h"

namespace {

// ColCtno and ColDvno carry the purpose's keys; each row is saved by these numbers, not by the
// names shown.
enum Column { ColCategory = 1, ColPurpose, ColTemplate, ColCtno, ColDvno };
const QString kNone = QStringLiteral("指定なし");
const QString kScreen = QStringLiteral("分類様式変更画面");

}  // namespace

frmFTDVEdit::frmFTDVEdit(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
  HourGlass wait;
  setObjectName(QStringLiteral("frmFTDVEdit"));
  setWindowTitle(QStringLiteral("分類様式変更"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  spdList = new SpreadGrid(this);
  spdList->setObjectName(QStringLiteral("spdList"));
  cmdUpdate = new QPushButton(QStringLiteral("更新"), this);
  cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
  cmdClose = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  // Neither button is auto-default, so Enter in the grid does not press 更新 just because that
  // button had focus.
  for (QPushButton* b : {cmdUpdate, cmdClose}) {
    b->setMinimumSize(88, 30);
    b->setAutoDefault(false);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdUpdate);
  buttons->addWidget(cmdClose);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(12, 12, 12, 12);
  outer->setSpacing(10);
  outer->addWidget(spdList, 1);
  outer->addLayout(buttons);
  resize(660, 520);

  connect(cmdUpdate, &QPushButton::clicked, this, &frmFTDVEdit::cmdUpdate_Click);
  // Cancel goes through QDialog::done, which this class overrides to log the unload.
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
  Initialize_spdList();
  PNX_WriteLog(m_ctx, kScreen + QStringLiteral(" LOAD"));
}

// Both the destructor and done call unload; m_unloaded keeps the log line to one.
frmFTDVEdit::~frmFTDVEdit() { unload(); }

// A position outside the lists gives 0, the same template number as 指定なし.
int frmFTDVEdit::templateOfEntry(int position) const {
  return position >= 0 && position < m_entryFtno.size() ? m_entryFtno.at(position) : 0;
}

void frmFTDVEdit::Initialize_spdList() {
  UnshownValues unshown;
  m_shownFtno.clear();
  try {
    // Redraw is switched off during the fill and switched back on in both the normal path and the
    // catch.
    spdList->setRedraw(false);
    PNX_GridLoadLayout(m_ctx, *spdList, objectName());
    PNX_GridSetColors(m_ctx, *spdList);
    ReadTransaction reads(m_ctx.db());
    TemplateStore store(m_ctx);
    // Taken inside the same read transaction as the lists, so the snapshot matches what the grid
    // shows.
    m_asRead = store.assignmentsAsRead();
    // Each entry is told apart by its position; a name that would read as 指定なし or as an
    // earlier entry shows its number too.
    QStringList entries{kNone};
    // Position 0 is always 指定なし with template number 0 and an empty name, so the three lists stay
    // aligned by index.
    m_entryFtno = {0};
    m_entryName = {QString()};
    QHash<int, int> positionOf;
    QSet<QString> seen{kNone};
    for (const TemplateRow& t : store.liveTemplates()) {
      QString text = t.ftname.trimmed();
      // Example: two templates named A, numbers 3 and 7, show as A and A（様式No.7）. A blank name
      // shows only the suffix, and so does a name equal to 指定なし.
      if (text.isEmpty() || seen.contains(text)) text += QStringLiteral("（様式No.%1）").arg(t.ftno);
      seen.insert(text);
      // Maps each template number to its drop-down position, which rows look up by their stored
      // template.
      positionOf.insert(t.ftno, int(entries.size()));
      entries << text;
      m_entryFtno << t.ftno;
      m_entryName << t.ftname;
    }
    // Earlier rows are removed first, because this method runs again after a refused save.
    spdList->setMaxRows(0);
    spdList->setComboList(ColTemplate, -1, entries);
    for (const PurposeTemplateRow& p : store.purposes()) {
      const int row = spdList->addRow();
      spdList->setRowTexts(row, {p.ctname, p.dvname});
      spdList->setText(ColCtno, row, QString::number(p.ctno));
      spdList->setText(ColDvno, row, QString::number(p.dvno));
      // A deleted or missing template shows 指定なし: it is named, and kept unless the user
      // chooses for that row.
      const int position = positionOf.value(p.ftno, 0);
      spdList->setValue(ColTemplate, row, position);
      // The recorded value is what the cell shows (0 for such a template), so a row left untouched
      // counts as unchanged and the stored template survives the save.
      m_shownFtno.insert({p.ctno, p.dvno}, templateOfEntry(position));
      // Only a row that has a template which the list cannot show is reported, under the purpose's
      // category and name.
      if (p.ftno > 0 && position == 0)
        unshown.add(QStringLiteral("様式（%1／%2）").arg(p.ctname, p.dvname),
                    !p.ftFound     ? QStringLiteral("様式No.%1").arg(p.ftno)
                    : p.ftDeleted ? PNX_DeletedName(p.ftname)
                                  : p.ftname,
                    kNone);
    }
    spdList->setRedraw(true);
  } catch (const std::exception& e) {
    spdList->setRedraw(true);
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmFTDVEdit_Initialize_spdList"), e);
  }
  // Runs after the try, so whatever was gathered before a failure is still reported.
  PNX_WarnUnshownValues(m_ctx, unshown);
}

bool frmFTDVEdit::SetData_Insert() {
  // Only the rows whose cell the user changed: the others keep what is stored.
  QList<TemplateAssignment> rows;
  // Grid rows are numbered from 1.
  for (int r = 1; r <= spdList->maxRows(); ++r) {
    const int position = spdList->value(ColTemplate, r).toInt();
    const int ftno = templateOfEntry(position);
    const QPair<int, int> purpose{spdList->text(ColCtno, r).toInt(), spdList->text(ColDvno, r).toInt()};
    const ColumnValues now{{"FTNO", ftno}};
    // A row counts as changed only when its cell's template number differs from the one recorded
    // at load. Example: a row that loaded as 指定なし and is set to 指定なし again sends nothing.
    if (!RecordEdit({}, {{"FTNO", m_shownFtno.value(purpose, 0)}}).changed(now).isEmpty())
      rows.append({purpose.first, purpose.second, ftno, spdList->text(ColPurpose, r), m_entryName.value(position)});
  }
  bool choiceChanged = false;
  // The lambda rethrows after setting choiceChanged, so PNX_RunSaveAction still handles the
  // refusal itself and the flag is only a record for the caller.
  const SaveActionResult result = PNX_RunSaveAction(m_ctx, QStringLiteral("frmFTDVEdit_SetData_Insert"), [&] {
    try {
      TemplateStore(m_ctx).saveAssignments(rows, m_asRead);
    } catch (const ChoiceChangedRefusal&) {
      choiceChanged = true;
      throw;
    }
  });
  // Another user's assignment, or a template or purpose changed since: the grid shows the
  // table as stored now.
  if (result == SaveActionResult::RecordChanged || choiceChanged) Initialize_spdList();
  // Only a completed save reports success; any other result leaves the dialog open.
  return result == SaveActionResult::Saved;
}

void frmFTDVEdit::cmdUpdate_Click() {
  {
    // The hourglass is scoped to the save and ends before the confirmation box appears.
    HourGlass wait;
    if (!SetData_Insert()) return;
  }
  // The message is built with the button's own text.
  PNX_MsgBox(m_ctx, QStringLiteral("様式情報を") + cmdUpdate->text() + QStringLiteral("しました。"),
             MsgStyle::Information, QStringLiteral("確認"));
  accept();
}

void frmFTDVEdit::unload() {
  if (m_unloaded) return;
  m_unloaded = true;
  PNX_WriteLog(m_ctx, kScreen + QStringLiteral(" UNLOAD"));
}

// The log line is written before the dialog closes, for accept and reject alike.
void frmFTDVEdit::done(int result) {
  unload();
  QDialog::done(result);
}
