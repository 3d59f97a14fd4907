/*
 * Lists the edit locks read from the database in a read-only grid and lets an administrator free
 * the selected one. The constructor builds the widgets, loads the saved grid layout and colours,
 * then fills the grid; 最新情報 refills it. Each fill rebuilds m_sessions in row order next to the
 * grid rows, so the holding run for row n is m_sessions[n-1], and m_found lets the release button
 * act only when rows exist. A release checks admin rights, asks for confirmation, deletes the lock
 * matching the hidden number columns and that session, reports the outcome, then refills the grid.
 */
#include "shell/frmHTList.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/AdminRight.h"
#include "core/Exclusive.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/MessagePresenter.h"
#include "shell/GridServices.h"
#include "shell/HourGlass.h"

namespace {

// Prefix of the LOAD and UNLOAD log lines.
const QString kLogName = QStringLiteral("保守-排他解除画面");

// Grid columns are 1-based and follow the order of the texts in setRowTexts. ColExTnno and
// ColWrTnno are read back when a lock is released.
enum Column { ColExName = 1, ColWrName, ColDispNo, ColDispName, ColExTnno, ColWrTnno };

}  // namespace

frmHTList::frmHTList(RunContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
  // The hourglass lasts for the whole constructor, including the first fill.
  HourGlass wait;
  setObjectName(QStringLiteral("frmHTList"));
  setWindowTitle(QStringLiteral("排他一覧"));
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));

  cmdNew = new QPushButton(QStringLiteral("最新情報"), this);
  cmdNew->setObjectName(QStringLiteral("cmdNew"));
  cmdDelete = new QPushButton(QStringLiteral("排他解除"), this);
  cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
  for (QPushButton* b : {cmdNew, cmdDelete}) b->setMinimumSize(100, 32);
  spdList = new SpreadGrid(this);
  spdList->setObjectName(QStringLiteral("spdList"));
  stsMain = new QStatusBar(this);
  stsMain->setObjectName(QStringLiteral("stsMain"));
  stsMain->setSizeGripEnabled(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdNew);
  buttons->addWidget(cmdDelete);
  buttons->addStretch(1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 0);
  outer->setSpacing(6);
  outer->addLayout(buttons);
  outer->addWidget(spdList, 1);
  outer->addWidget(stsMain);

  connect(cmdNew, &QPushButton::clicked, this, &frmHTList::frmHTList_Indication);
  connect(cmdDelete, &QPushButton::clicked, this, &frmHTList::cmdDelete_Click);

  frmHTList_InitialGrid();
  frmHTList_Indication();
}

frmHTList::~frmHTList() = default;

void frmHTList::closeEvent(QCloseEvent* event) {
  // The flag makes UNLOAD logged once even if closeEvent arrives more than once.
  if (!m_unloaded) {
    m_unloaded = true;
    PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
  }
  event->accept();
}

void frmHTList::RefreshData() {
  // Only the colours are applied again. The rows are not reread.
  PNX_GridSetColors(m_ctx, *spdList);
}

void frmHTList::frmHTList_InitialGrid() {
  try {
    PNX_GridLoadLayout(m_ctx, *spdList, QStringLiteral("frmHTList"));
    spdList->setEditable(false);
    spdList->setRowSelect(true);
    PNX_GridSetColors(m_ctx, *spdList);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmHTList_InitialGrid"), e);
  }
}

void frmHTList::frmHTList_Indication() {
  HourGlass wait;
  try {
    // Redraw is switched off for the fill and switched back on in both the normal and the
    // exception path, so a failure does not leave the grid frozen.
    spdList->setRedraw(false);
    // Clearing the rows restarts row numbers at 1, so they line up with the freshly rebuilt
    // m_sessions.
    spdList->setMaxRows(0);
    const QList<LockRow> rows = PNX_ReadLocks(m_ctx.db());
    m_found = !rows.isEmpty();
    m_sessions.clear();
    for (const LockRow& r : rows) {
      m_sessions << r.session;
      const int row = spdList->addRow();
      spdList->setRowTexts(row, {r.exName, r.wrName, QString::number(r.dispno), PNX_ExclusiveScreenName(r.dispno),
                                 QString::number(r.extnno), QString::number(r.wrtnno)});
    }
    spdList->setRedraw(true);
  } catch (const std::exception& e) {
    spdList->setRedraw(true);
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmHTList_Indication"), e);
  }
}

void frmHTList::cmdDelete_Click() {
  if (!m_found) return;
  // Admin rights are checked here before the question, and again inside frmHTList_HaitaDelete for
  // callers that go to it directly.
  if (!PNX_AdminCheck(m_ctx)) return;
  if (PNX_MsgBox(m_ctx, QStringLiteral("排他を解除しますか？"),
                 MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2,
                 QStringLiteral("質問")) != MsgAnswer::Yes)
    return;
  // The grid has an active cell on its first row until the user moves it.
  const int row = spdList->activeRow() > 0 ? spdList->activeRow() : 1;
  const int extnno = spdList->text(ColExTnno, row).toInt();
  const int wrtnno = spdList->text(ColWrTnno, row).toInt();
  const int dispno = spdList->text(ColDispNo, row).toInt();
  bool released = false;
  // Only the lock the list showed: one another run took again since stays.
  if (!frmHTList_HaitaDelete(extnno, wrtnno, dispno, &released, m_sessions.value(row - 1))) return;
  // released is false when the delete removed zero rows.
  if (!released) {
    // Its holder released it, or another administrator did, after the list was read (and
    // perhaps another run took it again).
    PNX_MsgBox(m_ctx, QStringLiteral("選択した排他は既に解除されています。"), MsgStyle::Warning, QStringLiteral("警告"));
    frmHTList_Indication();
    return;
  }
  PNX_MsgBox(m_ctx, QStringLiteral("排他を解除しました。"), MsgStyle::Information, QStringLiteral("確認"));
  PNX_WriteLog(m_ctx, QStringLiteral("【解除】排他担当者No : %1 書込み担当者No : %2 画面番号 : %3")
                          .arg(extnno)
                          .arg(wrtnno)
                          .arg(dispno));
  frmHTList_Indication();
}

// Returns true whenever the delete ran, even if it removed nothing. A null `released` skips
// reporting that count.
bool frmHTList::frmHTList_HaitaDelete(int extnno, int wrtnno, int dispno, bool* released, std::optional<qint64> session) {
  try {
    if (!PNX_AdminCheck(m_ctx)) return false;
    const int removed = PNX_DeleteLock(m_ctx.db(), extnno, wrtnno, dispno, session);
    if (released) *released = removed > 0;
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmHTList_HaitaDelete"), e);
    return false;
  }
}
