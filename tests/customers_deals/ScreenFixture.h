#pragma once

// What the screen tests of customers and deals add to the fixture: the program's look and the
// reading of a grid.

#include <QApplication>
#include <QComboBox>
#include <QFont>

#include "CustomerFixture.h"
#include "platform/grid/SpreadGrid.h"

namespace csfix {

// The numbers in one column of a grid, in row order.
inline QList<int> column(const SpreadGrid& g, int col) {
  QList<int> out;
  for (int r = 1; r <= g.maxRows(); ++r) out << g.text(col, r).toInt();
  return out;
}

inline void programLook() {
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
}

}  // namespace csfix
