/*
 * Lists the holidays in the MasterList frame, filtered by a year box that is filled from the
 * stored years. Choosing a year clears the grid. reloadedAfterEdit rebuilds the box and raises
 * m_rebuilding so that the rebuild leaves the freshly reloaded rows alone. setAddKeys and
 * setRowKeys store the box's text in m_rememberedYear, and ComboSet_Year selects that year again
 * when it refills. The add editor gets the year as its YMD, and the row editor gets the holiday's
 * number and its full stored date.
 */
#include "masters/frmHLList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "core/Exclusive.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "masters/HolidayStore.h"
#include "masters/ManagePrint.h"
#include "masters/frmHLEdit.h"
#include "platform/grid/SpreadGrid.h"
#include "schedule/ReadTransaction.h"
#include "shell/ComboFill.h"
#include "shell/HourGlass.h"

namespace {
// ColYmd holds the full stored date, which setRowKeys passes to the editor.
enum Column { ColHlno = 1, ColYear, ColMonthDay, ColName, ColYmd };
}

frmHLList::frmHLList(RunContext& ctx, QWidget* parent)
    : MasterList(ctx, QStringLiteral("frmHLList"), QStringLiteral("休日一覧画面"), QStringLiteral("休日一覧"),
                 DispNo::Holiday, parent) {
  HourGlass wait;
  lblSerachYear = new QLabel(QStringLiteral("表示年"), this);
  lblSerachYear->setObjectName(QStringLiteral("lblSerachYear"));
  cmbYear = new QComboBox(this);
  cmbYear->setObjectName(QStringLiteral("cmbYear"));
  cmbYear->setMinimumWidth(110);
  filterBar()->addWidget(lblSerachYear);
  filterBar()->addWidget(cmbYear);

  connect(cmbYear, &QComboBox::activated, this, &frmHLList::cmbYear_Click);
  // The years and the list in one read: each statement on its own would commit on its own.
  ReadTransaction reads(m_ctx.connection.get());
  // Fills the year box before open reads the list, inside the same transaction.
  ComboSet_Year();
  PNX_ComboListPlus(this, cmbYear);
  open();
  // From here on, choosing a year in the box clears the list.
  m_rebuilding = false;
}

void frmHLList::cmbYear_Click() {
  // While the box is rebuilt after a save, the grid keeps the rows just reloaded.
  if (!m_rebuilding) clearList();
}

bool frmHLList::ComboSet_Year() {
  try {
    const QList<int> years = HolidayStore(m_ctx).years();
    cmbYear->clear();
    // A blank first entry with data 0; chosenYear reads a blank text as 0 too.
    cmbYear->addItem(QString(), 0);
    for (int y : years) cmbYear->addItem(QString::number(y), y);
    // An empty or non-numeric remembered year converts to 0.
    PNX_ComboBoxSelect(cmbYear, m_rememberedYear.trimmed().toInt());
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmHLList_ComboSet_Year"), e);
    return false;
  }
}

int frmHLList::chosenYear() const {
  // A blank text gives 0 whatever data the current item holds.
  if (cmbYear->currentText().trimmed().isEmpty()) return 0;
  return cmbYear->currentData().toInt();
}

QList<QStringList> frmHLList::readRows() {
  QList<QStringList> rows;
  // The stored yyyyMMdd text is split into its first four characters for the year and MM/dd for
  // the month and day; the whole text is kept in the last column.
  for (const HolidayRecord& r : HolidayStore(m_ctx).list(chosenYear()))
    rows.append({QString::number(r.hlno), r.hlymd.left(4), r.hlymd.mid(4, 2) + u'/' + r.hlymd.right(2), r.hlname,
                 r.hlymd});
  return rows;
}

void frmHLList::print(XlsReport& xls) {
  // With no current item, the first item's data is used.
  const int year = cmbYear->currentIndex() >= 0 ? cmbYear->currentData().toInt() : cmbYear->itemData(0).toInt();
  PNX_HLPrint(m_ctx, xls, QString::number(year));
}

MasterEdit* frmHLList::newEditor() { return new frmHLEdit(m_ctx, this); }

void frmHLList::setAddKeys(MasterEdit& editor) {
  // The editor reads this text as YMD: empty adds on today, and a year adds on that year.
  m_rememberedYear = cmbYear->currentText();
  static_cast<frmHLEdit&>(editor).setYMD(m_rememberedYear);
}

bool frmHLList::setRowKeys(MasterEdit& editor, int row) {
  auto& e = static_cast<frmHLEdit&>(editor);
  m_rememberedYear = cmbYear->currentText();
  // YMD is cleared first, so an unparsable number leaves the editor with no date.
  e.setYMD(QString());
  bool ok = false;
  const int hlno = PNX_CellNumber(spdList->text(ColHlno, row), &ok);
  if (!ok) return false;
  e.setHNO(hlno);
  e.setYMD(spdList->text(ColYmd, row));
  return true;
}

void frmHLList::reloadedAfterEdit() {
  // The guard makes cmbYear_Click skip clearList while the box is refilled.
  m_rebuilding = true;
  ComboSet_Year();
  m_rebuilding = false;
}
