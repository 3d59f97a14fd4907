#include "core/StoredDate.h"

#include "core/DateInput.h"
#include "platform/text/TypedDate.h"

namespace {

bool noValue(const QString& t) { return t.isEmpty() || t == QLatin1String("0"); }

}  // namespace

QDate PNX_StoredDate(const QString& stored, bool month) {
  const QString t = stored.trimmed();
  if (noValue(t) || t.size() != (month ? 6 : 8) || !PNX_AllDigits(t)) return {};
  const QDate d(t.left(4).toInt(), t.mid(4, 2).toInt(), month ? 1 : t.mid(6, 2).toInt());
  return PNX_DateInRange(d) ? d : QDate();
}

bool PNX_StoredDateUnshowable(const QString& stored, bool month) {
  return !noValue(stored.trimmed()) && !PNX_StoredDate(stored, month).isValid();
}

void UnshownValues::add(const QString& field, const QString& stored, bool clears) {
  m_values.append({field, stored.trimmed(), clears});
}

QString UnshownValues::message() const {
  if (m_values.isEmpty()) return {};
  bool anyClears = false, anyKept = false;
  QStringList lines;
  for (const Value& v : m_values) {
    lines << QStringLiteral("「%1」：%2").arg(v.field, v.stored);
    (v.clears ? anyClears : anyKept) = true;
  }
  QString text = QStringLiteral("保存されている次の値は、日付として表示できません。\r\n") + lines.join(QStringLiteral("\r\n"));
  if (anyClears)
    text += QStringLiteral("\r\n日付を選ばずに保存すると、%1は消去されます。")
                .arg(anyKept ? QStringLiteral("空欄の項目の値") : m_values.size() == 1 ? QStringLiteral("この値") : QStringLiteral("これらの値"));
  if (anyKept) text += QStringLiteral("\r\n保存すると、表示している日付が保存されます。");
  return text;
}
