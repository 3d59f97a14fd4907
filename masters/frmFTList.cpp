/*
 * Lists the notes templates in the MasterList frame, with deleted ones shown when chkDel is
 * ticked. readRows turns stored CR LF into LF. rowsFilled then sizes each row to its text's lines
 * and widens the text column to fit its widest line. The print button is hidden and print does
 * nothing. setRowKeys passes a row's template number to frmFTEdit, and reselect finds the saved
 * template's row again. 分類様式設定 opens frmFTDVEdit as a modal dialog.
 */
#include "masters/frmFTList.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>

#include "core/ListOutput.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "masters/TemplateStore.h"
#include "masters/frmFTDVEdit.h"
#include "masters/frmFTEdit.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/DialogRunner.h"
#include "shell/HourGlass.h"

namespace {
// Grid columns start at 1, and their order matches the cell order readRows builds.
enum Column { ColFtno = 1, ColName, ColText, ColDel };
// Added in pixels to both the measured height and the measured width.
constexpr int kCellMarginPx = 8;
}  // namespace

frmFTList::frmFTList(RunContext& ctx, QWidget* parent)
    : MasterList(ctx, QStringLiteral("frmFTList"), QStringLiteral("様式一覧画面"), QStringLiteral("様式一覧"), 0, parent) {
  HourGlass wait;
  chkDel = new QCheckBox(QStringLiteral("削除ﾃﾞｰﾀを含む"), this);
  chkDel->setObjectName(QStringLiteral("chkDel"));
  filterBar()->addWidget(chkDel);
  cmdFTDVEdit = new QPushButton(QStringLiteral("分類様式設定"), this);
  cmdFTDVEdit->setObjectName(QStringLiteral("cmdFTDVEdit"));
  addButton(cmdFTDVEdit);
  // The print button is hidden, and print is empty in the header.
  cmdPrint->hide();

  connect(chkDel, &QCheckBox::clicked, this, &frmFTList::clearList);
  connect(cmdFTDVEdit, &QPushButton::clicked, this, &frmFTList::cmdFTDVEdit_Click);
  open();
}

QList<QStringList> frmFTList::readRows() {
  QList<QStringList> rows;
  for (const TemplateRow& r : TemplateStore(m_ctx).list(chkDel->isChecked())) {
    QString text = r.format;
    // With LF breaks, each stored line shows on its own line in the cell and is measured by
    // rowsFilled.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    rows.append({QString::number(r.ftno), r.ftname, text, PNX_BoolToCross(r.deleted)});
  }
  return rows;
}

void frmFTList::rowsFilled() {
  // The text column grows to its widest line and never narrows; each row is as tall as its
  // text's lines. The bounds come from the laid-out text, so the Japanese fallback font's
  // taller lines count.
  const QFontMetrics fm = spdList->fontMetrics();
  // The width of '0' is the unit of the column width; the floor of 1 keeps the later division from
  // being by zero.
  const int charPx = qMax(1, fm.horizontalAdvance(QLatin1Char('0')));
  const double dpiY = spdList->logicalDpiY();
  int widest = 0;
  for (int r = 1; r <= spdList->maxRows(); ++r) {
    const QString text = spdList->text(ColText, r);
    // The rectangle is huge and no wrap flag is given, so lines break only at line feeds and the
    // measured width is the longest line.
    const QRect bounds = fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop, text);
    widest = qMax(widest, bounds.width());
    // Pixels become points through the vertical DPI. Example: 40 px of text plus 8 is 48 px, which
    // at 96 dpi is 36 pt. A single-line text passes 0.
    spdList->setRowHeightPoints(r, text.contains(u'\n') ? (bounds.height() + kCellMarginPx) * 72.0 / dpiY : 0);
  }
  // The width in characters is rounded up to a tenth. Example: 100 px plus 8, with '0' at 7 px, is
  // 15.43, which becomes 15.5.
  const double chars = std::ceil(double(widest + kCellMarginPx) / charPx * 10) / 10.0;
  // The column is only ever widened.
  if (chars > spdList->colWidth(ColText)) spdList->setColWidth(ColText, chars);
}

MasterEdit* frmFTList::newEditor() { return new frmFTEdit(m_ctx, this); }

bool frmFTList::setRowKeys(MasterEdit& editor, int row) {
  bool ok = false;
  const int ftno = PNX_CellNumber(spdList->text(ColFtno, row), &ok);
  // A number cell that does not parse opens no editor.
  if (!ok) return false;
  static_cast<frmFTEdit&>(editor).setFTNO(ftno);
  return true;
}

void frmFTList::reselect(MasterEdit& editor, int rowsBefore, int clickedRow) {
  const int rows = spdList->maxRows();
  // A grown list selects the row before the last row count, and a shrunk one selects row 1.
  if (rows > rowsBefore) return selectRow(rows - 1);
  if (rows < rowsBefore) return selectRow(1);
  int row = clickedRow;
  try {
    HourGlass wait;
    // The saved or deleted template's row under the current filter, from getFTNO.
    row = TemplateStore(m_ctx).rowOf(chkDel->isChecked(), static_cast<frmFTEdit&>(editor).getFTNO());
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmFTList_GetRow"), e);
    // A failed lookup keeps the clicked row.
    row = clickedRow;
  }
  selectRow(row);
}

void frmFTList::cmdFTDVEdit_Click() {
  // The dialog lives on the stack and is run through the context's dialog runner.
  frmFTDVEdit dialog(m_ctx, this);
  m_ctx.dialogs.exec(dialog);
}
