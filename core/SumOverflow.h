#pragma once

#include <QString>
#include <QtGlobal>
#include <stdexcept>
#include <utility>

#include "platform/db/DbError.h"

// A figure that the program cannot compute: a sum beyond what the database's NUMERIC(18,4) or
// the program's fixed-point amounts hold. It is reported naming the figure, never shown as 0.
class SumOverflow : public std::runtime_error {
 public:
  explicit SumOverflow(const QString& figure);
  QString figure() const { return m_figure; }
  // "「売上 確定」の合計が計算できる範囲を超えたため、表示できません。"
  QString message() const;

 private:
  QString m_figure;
};

// a + b, or SumOverflow naming `figure` when the sum leaves qint64.
qint64 PNX_SumAdd(qint64 a, qint64 b, const QString& figure);

// Runs `read`; an overflow that the database meets while it runs (a SUM that leaves its type)
// becomes SumOverflow naming `figure`. Every other error passes unchanged.
template <class Read>
decltype(auto) PNX_ReadSums(const QString& figure, Read&& read) {
  try {
    return std::forward<Read>(read)();
  } catch (const DbError& e) {
    if (e.isOverflow()) throw SumOverflow(figure);
    throw;
  }
}
