/*
 * Lists offices filtered by part of their name and by whether deleted ones are shown, on the
 * MasterList frame. Any change to the name text or to the deleted box clears the list. An event
 * filter selects the name box's text when it gets focus. readRows fills both a month text and the
 * raw month number, and setRowKeys hands the office number and that raw month to frmBSEdit.
 */
#include "masters/frmBSList.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/Exclusive.h"
#include "core/ListOutput.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "masters/ManagePrint.h"
#include "masters/OfficeStore.h"
#include "masters/frmBSEdit.h"
#include "platform/grid/SpreadGrid.h"
#include "shell/DateInput.h"

namespace {
// ColMonthText holds the month as shown, and ColMonth holds the number setRowKeys reads.
enum Column { ColBsno = 1, ColBsname, ColMonthText, ColDel, ColMonth };
}

frmBSList::frmBSList(RunContext& ctx, QWidget* parent)
    : MasterList(ctx, QStringLiteral("frmBSList"), QStringLiteral("事業所一覧画面"), QStringLiteral("事業所一覧"),
                 DispNo::Office, parent) {
  lblZigyou = new QLabel(QStringLiteral("事業所"), this);
  lblZigyou->setObjectName(QStringLiteral("lblZigyou"));
  txtZigyou = new QLineEdit(this);
  txtZigyou->setObjectName(QStringLiteral("txtZigyou"));
  txtZigyou->setMaxLength(50);
  txtZigyou->setMinimumWidth(220);
  // Lets eventFilter see the name box's focus events.
  txtZigyou->installEventFilter(this);
  chkDelZigyou = new QCheckBox(QStringLiteral("削除ﾃﾞｰﾀを含む"), this);
  chkDelZigyou->setObjectName(QStringLiteral("chkDelZigyou"));
  filterBar()->addWidget(lblZigyou);
  filterBar()->addWidget(txtZigyou);
  filterBar()->addSpacing(8);
  filterBar()->addWidget(chkDelZigyou);

  connect(txtZigyou, &QLineEdit::textChanged, this, &frmBSList::clearList);
  connect(chkDelZigyou, &QCheckBox::clicked, this, &frmBSList::clearList);
  open();
}

bool frmBSList::eventFilter(QObject* watched, QEvent* event) {
  // On focus in, the text is selected through PNX_SelectAllLate; every event still goes on to
  // MasterList.
  if (watched == txtZigyou && event->type() == QEvent::FocusIn) PNX_SelectAllLate(txtZigyou);
  return MasterList::eventFilter(watched, event);
}

QList<QStringList> frmBSList::readRows() {
  QList<QStringList> rows;
  // A month of 0 or less leaves the raw month cell empty.
  for (const OfficeRow& r : OfficeStore(m_ctx).list({txtZigyou->text(), chkDelZigyou->isChecked()}))
    rows.append({QString::number(r.bsno), r.bsname, PNX_AccountMonthText(r.accountMonth), PNX_BoolToCross(r.deleted),
                 r.accountMonth > 0 ? QString::number(r.accountMonth) : QString()});
  return rows;
}

void frmBSList::print(XlsReport& xls) {
  // The name goes to the print as typed; blanks only print every office.
  const QString name = PNX_Trim(txtZigyou->text()).isEmpty() ? QString() : txtZigyou->text();
  // Example: "  " is sent as an empty name, while " 本社" is sent as typed, with its space.
  PNX_BSPrint(m_ctx, xls, name, chkDelZigyou->isChecked());
}

MasterEdit* frmBSList::newEditor() { return new frmBSEdit(m_ctx, this); }

bool frmBSList::setRowKeys(MasterEdit& editor, int row) {
  bool ok = false;
  const int bsno = PNX_CellNumber(spdList->text(ColBsno, row), &ok);
  // A row whose office cell is not a number gives false and sets no keys.
  if (!ok) return false;
  auto& e = static_cast<frmBSEdit&>(editor);
  e.setBSNO(bsno);
  // The month cell is read without a check; it may be empty.
  e.setMONTH(PNX_CellNumber(spdList->text(ColMonth, row)));
  return true;
}
