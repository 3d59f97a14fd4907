/*
 * Lists activity categories with their kind texts and deleted mark, on the MasterList frame;
 * ticking the deleted box clears the list. readRows fills the second kind's column and hides it
 * each time it reads. setRowKeys hands only the category number to frmCTEdit.
 */
#include "masters/frmCTList.h"

#include <QCheckBox>
#include <QHBoxLayout>

#include "core/Codes.h"
#include "core/Exclusive.h"
#include "core/ListOutput.h"
#include "core/RunContext.h"
#include "masters/CategoryStore.h"
#include "masters/ManagePrint.h"
#include "masters/frmCTEdit.h"
#include "platform/grid/SpreadGrid.h"

namespace {
// Grid columns start at 1, in the order readRows fills each row.
enum Column { ColCtno = 1, ColCtname, ColKbn1, ColKbn2, ColDel };
}

frmCTList::frmCTList(RunContext& ctx, QWidget* parent)
    : MasterList(ctx, QStringLiteral("frmCTList"), QStringLiteral("分類カテゴリ一覧画面"),
                 QStringLiteral("分類カテゴリ一覧"), DispNo::Category, parent) {
  chkDel = new QCheckBox(QStringLiteral("削除ﾃﾞｰﾀを含む"), this);
  chkDel->setObjectName(QStringLiteral("chkDel"));
  filterBar()->addWidget(chkDel);
  connect(chkDel, &QCheckBox::clicked, this, &frmCTList::clearList);
  open();
}

QList<QStringList> frmCTList::readRows() {
  QList<QStringList> rows;
  for (const CategoryRow& r : CategoryStore(m_ctx).list(chkDel->isChecked()))
    rows.append({QString::number(r.ctno), r.ctname, PNX_DRKindText(r.kbn1), PNX_DRStatusText(r.kbn2),
                 PNX_BoolToCross(r.deleted)});
  // Kept in the grid for whoever reads it, never shown.
  spdList->setColHidden(ColKbn2, true);
  return rows;
}

// The print follows only the deleted box.
void frmCTList::print(XlsReport& xls) { PNX_CTPrint(m_ctx, xls, chkDel->isChecked()); }

MasterEdit* frmCTList::newEditor() { return new frmCTEdit(m_ctx, this); }

bool frmCTList::setRowKeys(MasterEdit& editor, int row) {
  bool ok = false;
  const int ctno = PNX_CellNumber(spdList->text(ColCtno, row), &ok);
  // A row whose number cell does not read as a number gives false.
  if (!ok) return false;
  static_cast<frmCTEdit&>(editor).setCTNO(ctno);
  return true;
}
