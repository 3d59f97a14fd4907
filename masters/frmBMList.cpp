/*
 * Lists departments filtered by office, by department and by whether deleted ones are shown, on
 * the MasterList frame. Choosing an office clears the list and refills the department box with
 * that office's departments; ticking the deleted box also clears it. readRows reads through
 * DepartmentStore with filter(). setAddKeys and setRowKeys pass the keys into frmBMEdit, and
 * setRowKeys also records the row's office in m_officeBefore. After an edit, reselect compares
 * that office with the one the editor saved to choose the row to select.
 */
#include "masters/frmBMList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "core/Exclusive.h"
#include "core/ListOutput.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "masters/DepartmentStore.h"
#include "masters/ManagePrint.h"
#include "masters/frmBMEdit.h"
#include "platform/grid/SpreadGrid.h"
#include "shell/ComboFill.h"
#include "shell/HourGlass.h"

namespace {
// Grid columns start at 1, in the order readRows fills each row.
enum Column { ColBsno = 1, ColBsname, ColBmno, ColBmname, ColDel };
}

frmBMList::frmBMList(RunContext& ctx, QWidget* parent)
    : MasterList(ctx, QStringLiteral("frmBMList"), QStringLiteral("部門一覧画面"), QStringLiteral("部門一覧"),
                 DispNo::Department, parent) {
  // The hourglass lasts for the whole constructor, including the box fill and open().
  HourGlass wait;
  lblZigyou = new QLabel(QStringLiteral("事業所名"), this);
  lblZigyou->setObjectName(QStringLiteral("lblZigyou"));
  cmbZigyou = new QComboBox(this);
  cmbZigyou->setObjectName(QStringLiteral("cmbZigyou"));
  cmbZigyou->setMinimumWidth(180);
  lblBumon = new QLabel(QStringLiteral("部門"), this);
  lblBumon->setObjectName(QStringLiteral("lblBumon"));
  cmbBumon = new QComboBox(this);
  cmbBumon->setObjectName(QStringLiteral("cmbBumon"));
  cmbBumon->setMinimumWidth(180);
  chkDelBumon = new QCheckBox(QStringLiteral("削除ﾃﾞｰﾀを含む"), this);
  chkDelBumon->setObjectName(QStringLiteral("chkDelBumon"));
  filterBar()->addWidget(lblZigyou);
  filterBar()->addWidget(cmbZigyou);
  filterBar()->addSpacing(8);
  filterBar()->addWidget(lblBumon);
  filterBar()->addWidget(cmbBumon);
  filterBar()->addSpacing(8);
  filterBar()->addWidget(chkDelBumon);

  // Only the office box is filled here; in this code the department box gets its entries from
  // cmbZigyou_Click.
  PNX_ComboSet_BSName(m_ctx, cmbZigyou, false);
  PNX_Combo_ChangeHeight(this);
  // activated fires on the user's choice, so a fill from code does not clear the list.
  connect(cmbZigyou, &QComboBox::activated, this, &frmBMList::cmbZigyou_Click);
  connect(chkDelBumon, &QCheckBox::clicked, this, &frmBMList::clearList);
  open();
}

void frmBMList::cmbZigyou_Click() {
  clearList();
  // The department box is refilled for the office now chosen, found by its number.
  PNX_ComboSet_Bumon(m_ctx, cmbBumon, false, cmbZigyou->currentData().toInt());
  PNX_Combo_ChangeHeight(this);
}

DepartmentFilter frmBMList::filter() const {
  // A box takes part when it shows an entry; the blank entry's number is 0.
  DepartmentFilter f;
  // Example: with the office box blank, f.bsno keeps its default and only the department box and
  // the deleted box narrow the list.
  if (!cmbZigyou->currentText().isEmpty()) f.bsno = cmbZigyou->currentData().toInt();
  if (!cmbBumon->currentText().isEmpty()) f.bmno = cmbBumon->currentData().toInt();
  f.withDeleted = chkDelBumon->isChecked();
  return f;
}

QList<QStringList> frmBMList::readRows() {
  // One row per department, in column order; the deleted flag goes in as PNX_BoolToCross's text.
  QList<QStringList> rows;
  for (const DepartmentRow& r : DepartmentStore(m_ctx).list(filter()))
    rows.append({QString::number(r.bsno), r.bsname, QString::number(r.bmno), r.bmname, PNX_BoolToCross(r.deleted)});
  return rows;
}

// print takes the boxes' numbers directly rather than through filter(), so a blank entry sends its
// own number.
void frmBMList::print(XlsReport& xls) {
  PNX_BMPrint(m_ctx, xls, cmbZigyou->currentData().toInt(), cmbBumon->currentData().toInt(),
              chkDelBumon->isChecked());
}

MasterEdit* frmBMList::newEditor() { return new frmBMEdit(m_ctx, this); }

// A new department starts on the office chosen in this screen's box.
void frmBMList::setAddKeys(MasterEdit& editor) {
  // The editor opens on the office chosen here, found by its number.
  static_cast<frmBMEdit&>(editor).setBSNO(cmbZigyou->currentData().toInt());
}

bool frmBMList::setRowKeys(MasterEdit& editor, int row) {
  bool ok = false;
  // A row whose office cell does not read as a number gives false and sets no keys.
  const int bsno = PNX_CellNumber(spdList->text(ColBsno, row), &ok);
  if (!ok) return false;
  auto& e = static_cast<frmBMEdit&>(editor);
  e.setBSNO(bsno);
  // The department cell is read without a check.
  e.setBMNO(PNX_CellNumber(spdList->text(ColBmno, row)));
  // Kept so that reselect can tell whether the save moved the department to another office.
  m_officeBefore = bsno;
  return true;
}

// Example: with 10 rows before and 11 after (an add), it selects row 10; with fewer rows (a
// delete), row 1; with the same count, the clicked row, unless the office changed.
void frmBMList::reselect(MasterEdit& editor, int rowsBefore, int clickedRow) {
  const auto& e = static_cast<const frmBMEdit&>(editor);
  const int rows = spdList->maxRows();
  if (rows > rowsBefore) {
    selectRow(rows - 1);
  } else if (rows < rowsBefore) {
    selectRow(1);
  } else if (e.getBSNO() != m_officeBefore) {
    // The department moved to another office: its place in the office order changed.
    int row = clickedRow;
    try {
      HourGlass wait;
      row = DepartmentStore(m_ctx).rowOf(filter(), e.getBMNO());
    } catch (const std::exception& ex) {
      PNX_UnexpectedError(m_ctx, QStringLiteral("frmBMList_GetRow"), ex);
    }
    selectRow(row);
  } else {
    selectRow(clickedRow);
  }
}
