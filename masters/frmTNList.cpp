/*
 * Lists the staff of the login user's office for the master screen. The department box and the two
 * check boxes form a StaffFilter, StaffStore reads the matching rows, and readRows turns each row
 * into seven text cells. Choosing in any of the three filters calls clearList. Opening a row hands
 * its staff and department numbers to a new frmTNEdit, and adding hands over the department the
 * box shows. After an edit, reselect picks the row to select from the row counts before and after
 * and from whether the department changed.
 */
#include "masters/frmTNList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "core/Exclusive.h"
#include "core/ListOutput.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "masters/ManagePrint.h"
#include "masters/StaffStore.h"
#include "masters/frmTNEdit.h"
#include "platform/grid/SpreadGrid.h"
#include "shell/ComboFill.h"
#include "shell/HourGlass.h"

namespace {
// Grid columns counted from 1, in the order readRows appends the cells; setRowKeys reads the
// numbers back through ColTnno and ColBmno.
enum Column { ColBmno = 1, ColBmname, ColTnno, ColTnname, ColUserId, ColDel, ColAdmin };
}

frmTNList::frmTNList(RunContext& ctx, QWidget* parent)
    : MasterList(ctx, QStringLiteral("frmTNList"), QStringLiteral("担当者一覧画面"), QStringLiteral("担当者一覧"),
                 DispNo::Staff, parent) {
  HourGlass wait;
  lblBumon = new QLabel(QStringLiteral("部門名"), this);
  lblBumon->setObjectName(QStringLiteral("lblBumon"));
  cmbBumon = new QComboBox(this);
  cmbBumon->setObjectName(QStringLiteral("cmbBumon"));
  cmbBumon->setMinimumWidth(200);
  lblBumon->setBuddy(cmbBumon);
  chkAdmin = new QCheckBox(QStringLiteral("管理者権限"), this);
  chkAdmin->setObjectName(QStringLiteral("chkAdmin"));
  chkDelTanto = new QCheckBox(QStringLiteral("削除ﾃﾞｰﾀを含む"), this);
  chkDelTanto->setObjectName(QStringLiteral("chkDelTanto"));
  filterBar()->addWidget(lblBumon);
  filterBar()->addWidget(cmbBumon);
  filterBar()->addSpacing(8);
  filterBar()->addWidget(chkAdmin);
  filterBar()->addWidget(chkDelTanto);

  PNX_ComboSet_Bumon(m_ctx, cmbBumon, false);
  PNX_Combo_ChangeHeight(this);
  PNX_ComboBoxSelect(cmbBumon, m_ctx.login.bmno);
  // activated fires only on a user's choice, so selecting the login department just above does not
  // clear the list.
  connect(cmbBumon, &QComboBox::activated, this, &frmTNList::clearList);
  connect(chkAdmin, &QCheckBox::clicked, this, &frmTNList::clearList);
  connect(chkDelTanto, &QCheckBox::clicked, this, &frmTNList::clearList);
  open();
}

StaffFilter frmTNList::filter() const {
  StaffFilter f;
  // The blank entry sets no department, so every department of the office is read; any other
  // entry's item data is its department number.
  if (!cmbBumon->currentText().trimmed().isEmpty()) f.bmno = cmbBumon->currentData().toInt();
  f.adminOnly = chkAdmin->isChecked();
  f.withDeleted = chkDelTanto->isChecked();
  return f;
}

QList<QStringList> frmTNList::readRows() {
  QList<QStringList> rows;
  for (const StaffRow& r : StaffStore(m_ctx).list(m_ctx.login.bsno, filter()))
    rows.append({QString::number(r.bmno), r.bmname, QString::number(r.tnno), r.tnname, r.userId,
                 PNX_BoolToCross(r.deleted), PNX_BoolToCircle(r.admin)});
  return rows;
}

void frmTNList::print(XlsReport& xls) {
  PNX_TNPrint(m_ctx, xls, cmbBumon->currentData().toInt(), chkAdmin->isChecked() ? 1 : 0,
              chkDelTanto->isChecked() ? 1 : 0);
}

MasterEdit* frmTNList::newEditor() { return new frmTNEdit(m_ctx, this); }

void frmTNList::setAddKeys(MasterEdit& editor) {
  // A new staff member starts in the department the list box shows.
  static_cast<frmTNEdit&>(editor).setBMNO(cmbBumon->currentData().toInt());
}

bool frmTNList::setRowKeys(MasterEdit& editor, int row) {
  bool ok = false;
  // A row whose staff number cell does not parse opens no editor.
  const int tnno = PNX_CellNumber(spdList->text(ColTnno, row), &ok);
  if (!ok) return false;
  auto& e = static_cast<frmTNEdit&>(editor);
  e.setTNNO(tnno);
  e.setBMNO(PNX_CellNumber(spdList->text(ColBmno, row)));
  // Both are kept for reselect, which compares the department the editor last wrote with this one
  // and asks for this staff member's new row.
  m_departmentBefore = e.BMNO();
  m_tnnoOpened = tnno;
  return true;
}

void frmTNList::reselect(MasterEdit& editor, int rowsBefore, int clickedRow) {
  const auto& e = static_cast<const frmTNEdit&>(editor);
  const int rows = spdList->maxRows();
  // Example: 10 rows before and 11 after selects row 10; any drop in the count goes to row 1.
  if (rows > rowsBefore) {
    selectRow(rows - 1);
  } else if (rows < rowsBefore) {
    selectRow(1);
  } else if (e.getBMNO() != m_departmentBefore) {
    // He moved to another department: his place in the department order changed.
    int row = clickedRow;
    try {
      HourGlass wait;
      // The new row is asked under the same office and filter the list was read with; on a failure
      // the error is shown and the clicked row is selected.
      row = StaffStore(m_ctx).rowOf(m_ctx.login.bsno, filter(), m_tnnoOpened);
    } catch (const std::exception& ex) {
      PNX_UnexpectedError(m_ctx, QStringLiteral("frmTNList_GetRow"), ex);
    }
    selectRow(row);
  } else {
    selectRow(clickedRow);
  }
}
