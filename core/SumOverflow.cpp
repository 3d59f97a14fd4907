/*
 * Reports a sum that leaves its range. PNX_SumAdd checks each qint64 addition and throws
 * SumOverflow, whose message names the figure.
 */
#include "core/SumOverflow.h"

SumOverflow::SumOverflow(const QString& figure)
    : std::runtime_error(QStringLiteral("sum overflow: %1").arg(figure).toStdString()), m_figure(figure) {}

QString SumOverflow::message() const {
  return QStringLiteral("「%1」の合計が計算できる範囲を超えたため、表示できません。").arg(m_figure);
}

qint64 PNX_SumAdd(qint64 a, qint64 b, const QString& figure) {
  qint64 sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) throw SumOverflow(figure);
  return sum;
}
