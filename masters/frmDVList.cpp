/*
 * Lists the purposes of the categories in the MasterList frame, narrowed by the category box and
 * the deleted-data check box. The constructor builds the filter row, and changing either filter
 * clears the grid until the next read. It also puts cmdDVEdit just before the print button.
 * readRows and print read both filters through filter() and the combo's current data. setRowKeys
 * passes the clicked row's category and purpose numbers to frmDVEdit and stores them in
 * m_categoryBefore and m_dvnoBefore. reselect later reads those two fields to find the row again
 * after the edit.
 */
#include "masters/frmDVList.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "core/Exclusive.h"
#include "core/ListOutput.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "masters/ManagePrint.h"
#include "masters/PurposeStore.h"
#include "masters/frmDVEdit.h"
#include "platform/grid/SpreadGrid.h"
#include "shell/ComboFill.h"
#include "shell/FormRegistry.h"
#include "shell/HourGlass.h"

namespace {
// Grid columns start at 1, and their order matches the cell order readRows builds: category
// number, category name, purpose number, purpose name, mark, deleted cross.
enum Column { ColCtno = 1, ColCtname, ColDvno, ColDvname, ColMark, ColDel };
const QString kPatternEditor = QStringLiteral("frmCircleEdit");
}  // namespace

frmDVList::frmDVList(RunContext& ctx, QWidget* parent)
    : MasterList(ctx, QStringLiteral("frmDVList"), QStringLiteral("分類一覧画面"), QStringLiteral("分類一覧"),
                 DispNo::Purpose, parent) {
  HourGlass wait;
  lblDVCT = new QLabel(QStringLiteral("分類カテゴリ名"), this);
  lblDVCT->setObjectName(QStringLiteral("lblDVCT"));
  cmbDVCT = new QComboBox(this);
  cmbDVCT->setObjectName(QStringLiteral("cmbDVCT"));
  cmbDVCT->setMinimumWidth(200);
  chkDelDVCT = new QCheckBox(QStringLiteral("削除ﾃﾞｰﾀを含む"), this);
  chkDelDVCT->setObjectName(QStringLiteral("chkDelDVCT"));
  filterBar()->addWidget(lblDVCT);
  filterBar()->addWidget(cmbDVCT);
  filterBar()->addSpacing(8);
  filterBar()->addWidget(chkDelDVCT);

  cmdDVEdit = new QPushButton(QStringLiteral("共通集計初期設定"), this);
  cmdDVEdit->setObjectName(QStringLiteral("cmdDVEdit"));
  cmdDVEdit->setMinimumSize(140, 32);
  // Beside the print button, apart from the list's own buttons.
  if (auto* bar = qobject_cast<QBoxLayout*>(layout()->itemAt(0)->layout())) {
    // If cmdPrint is not in the row, indexOf gives -1, and QBoxLayout::insertWidget appends at the
    // end for a negative index.
    const int at = bar->indexOf(cmdPrint);
    bar->insertWidget(at, cmdDVEdit);
    bar->insertSpacing(at + 1, 8);
  }
  // The editor belongs to the activity analysis; without it there is nothing to open.
  cmdDVEdit->setEnabled(PNX_FormRegistered(kPatternEditor));

  PNX_ComboSet_CTName(m_ctx, cmbDVCT, false);
  PNX_Combo_ChangeHeight(this);
  connect(cmbDVCT, &QComboBox::activated, this, &frmDVList::clearList);
  connect(chkDelDVCT, &QCheckBox::clicked, this, &frmDVList::clearList);
  connect(cmdDVEdit, &QPushButton::clicked, this, &frmDVList::cmdDVEdit_Click);
  open();
}

PurposeFilter frmDVList::filter() const {
  PurposeFilter f;
  // An empty box text means no category is chosen, so ctno keeps PurposeFilter's default.
  if (!cmbDVCT->currentText().isEmpty()) f.ctno = cmbDVCT->currentData().toInt();
  f.withDeleted = chkDelDVCT->isChecked();
  return f;
}

QList<QStringList> frmDVList::readRows() {
  // Each row holds six texts in Column order; the deleted flag becomes a cross through
  // PNX_BoolToCross.
  QList<QStringList> rows;
  for (const PurposeListRow& r : PurposeStore(m_ctx).list(filter()))
    rows.append({QString::number(r.dvctno), r.ctname, QString::number(r.dvno), r.dvname, r.dvmark,
                 PNX_BoolToCross(r.deleted)});
  return rows;
}

// With no current item (index -1), category 0 is passed to the print.
void frmDVList::print(XlsReport& xls) {
  PNX_DVPrint(m_ctx, xls, cmbDVCT->currentIndex() >= 0 ? cmbDVCT->currentData().toInt() : 0,
              chkDelDVCT->isChecked());
}

MasterEdit* frmDVList::newEditor() { return new frmDVEdit(m_ctx, this); }

// An empty box makes the editor open on category 0.
void frmDVList::setAddKeys(MasterEdit& editor) {
  // The editor opens on the category chosen here, found by its number.
  static_cast<frmDVEdit&>(editor).setDVCTNO(cmbDVCT->currentIndex() >= 0 ? cmbDVCT->currentData().toInt() : 0);
}

bool frmDVList::setRowKeys(MasterEdit& editor, int row) {
  auto& e = static_cast<frmDVEdit&>(editor);
  bool ctOk = false, dvOk = false;
  // A cell that does not parse leaves its key unset and its remembered value unchanged; the method
  // returns false unless both numbers parse.
  const int ctno = PNX_CellNumber(spdList->text(ColCtno, row), &ctOk);
  const int dvno = PNX_CellNumber(spdList->text(ColDvno, row), &dvOk);
  if (ctOk) {
    e.setDVCTNO(ctno);
    m_categoryBefore = ctno;
  }
  if (dvOk) {
    e.setDVNO(dvno);
    m_dvnoBefore = dvno;
  }
  e.setDVNAME(PNX_Trim(spdList->text(ColDvname, row)));
  return ctOk && dvOk;
}

void frmDVList::reselect(MasterEdit& editor, int rowsBefore, int clickedRow) {
  const auto& e = static_cast<const frmDVEdit&>(editor);
  const int rows = spdList->maxRows();
  // A grown list selects the row before the last row count, and a shrunk one selects row 1.
  if (rows > rowsBefore) {
    selectRow(rows - 1);
  } else if (rows < rowsBefore) {
    selectRow(1);
  } else if (e.getDVCTNO() != m_categoryBefore) {
    // The purpose moved to another category: its place in the category order changed. The
    // grid lists done rows, and the done row keeps its number through a move.
    int row = 0;
    // If rowOf throws, row stays 0 and the clicked row is selected instead.
    try {
      HourGlass wait;
      row = PurposeStore(m_ctx).rowOf(filter(), m_dvnoBefore);
    } catch (const std::exception& ex) {
      PNX_UnexpectedError(m_ctx, QStringLiteral("frmDVList_GetRow"), ex);
    }
    // A row of 0 or less from rowOf also falls back to the clicked row.
    selectRow(row > 0 ? row : clickedRow);
  } else {
    selectRow(clickedRow);
  }
}

void frmDVList::cmdDVEdit_Click() {
  // Opens the pattern editor by its registered name with two preset properties; the button is
  // disabled when that name is not registered.
  PNX_ExecFormByName(m_ctx, this, kPatternEditor, {{"DefultEdit", true}, {"selectDVPseq", 0}}, nullptr);
}
