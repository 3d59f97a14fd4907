#pragma once

// The colours a grid screen really paints, read from a grab, and a change of the list colours
// made as a user makes it (色設定 on a menu's pop-up). For the tests of the list screens.

#include <QAction>
#include <QHash>
#include <QImage>
#include <QTest>

#include "TestProgram.h"
#include "platform/grid/SpreadGrid.h"
#include "shell/MenuForm.h"
#include "shell/frmColor.h"

namespace gridcolours {

// The grid's cells as they are painted, with no row selected (a selected row shows the
// highlight, not its own colour).
inline QImage grabCells(SpreadGrid& grid) {
  grid.clearSelection();
  return grid.viewport()->grab().toImage();
}

// The colour most pixels of a cell have: its back colour, which the text covers only in part.
inline QColor cellColour(const SpreadGrid& grid, const QImage& cells, int col, int row) {
  const QRect cell = grid.visualRect(grid.model()->index(row - 1, col - 1)).adjusted(1, 1, -2, -2);
  const qreal ratio = cells.devicePixelRatio();
  QHash<QRgb, int> counts;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x) ++counts[cells.pixel(int(x * ratio), int(y * ratio))];
  QRgb most = 0;
  int best = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > best) {
      best = it.value();
      most = it.key();
    }
  return QColor(most);
}

// "odd|even|odd..." of one column's first rows, as painted, for a readable failure.
inline QString columnColours(SpreadGrid& grid, int col, int rows) {
  const QImage cells = grabCells(grid);
  QStringList names;
  for (int row = 1; row <= rows; ++row) names << cellColour(grid, cells, col, row).name();
  return names.join(u'|');
}

// 色設定 from the menu's pop-up: the odd and the even list rows get new colours, 更新 saves them.
// The menu then asks the open screen to repaint (PNX_RefreshOpenList).
inline void changeRowColours(TestProgram& p, MenuForm& menu, const QColor& odd, const QColor& even) {
  p.dialogs.expectDialog([&](QDialog& dialog) {
    auto& d = static_cast<frmColor&>(dialog);
    auto rowOf = [&d](const QString& key) {
      for (int r = 1; r <= d.spdList->maxRows(); ++r)
        if (d.spdList->text(3, r) == key) return r;
      return 0;
    };
    p.dialogs.answerColor(odd);
    emit d.spdList->dblClick(2, rowOf(QStringLiteral("COLOR^GRID01")));
    p.dialogs.answerColor(even);
    emit d.spdList->dblClick(2, rowOf(QStringLiteral("COLOR^GRID02")));
    p.presenter.expect(QStringLiteral("色設定を更新しました。"));
    d.cmdUpdate->click();
  });
  QVERIFY(menu.mnuPUOptionSetting->isEnabled());
  menu.mnuPUOptionSetting->trigger();
  QCOMPARE(p.dialogs.pending(), 0);
  QCOMPARE(p.presenter.pending(), 0);
}

}  // namespace gridcolours
