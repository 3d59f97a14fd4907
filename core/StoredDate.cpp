/*
 * Reads a date ('yyyymmdd') or month ('yyyymm') as a record stores it, and gathers the stored
 * values an editor cannot show into one message. PNX_StoredDate parses and range-checks the text,
 * PNX_StoredDateUnshowable tells an unreadable value from no value, and the editor adds each such
 * value, with the deleted flags that PNX_ShowStoredDeleted finds, to an UnshownValues. Its message
 * lists them with control characters and combining marks written out.
 */
#include "core/StoredDate.h"

#include "core/DateInput.h"
#include "core/DeletedFlag.h"
#include "platform/text/TypedDate.h"

namespace {

// Empty and "0" both mean no value: they give an invalid date but never count as unshowable.
bool noValue(const QString& t) { return t.isEmpty() || t == QLatin1String("0"); }

}  // namespace

QDate PNX_StoredDate(const QString& stored, bool month) {
  const QString t = stored.trimmed();
  // The length must match the kind exactly: "202401" read as a day fails, and "20240131" read as a
  // month fails.
  if (noValue(t) || t.size() != (month ? 6 : 8) || !PNX_AllDigits(t)) return {};
  // A month takes day 1 ("202402" gives 2024-02-01); an impossible day such as "20240231" makes
  // QDate invalid.
  const QDate d(t.left(4).toInt(), t.mid(4, 2).toInt(), month ? 1 : t.mid(6, 2).toInt());
  // A real date outside PNX_DateInRange is also returned invalid, so it reads as unshowable.
  return PNX_DateInRange(d) ? d : QDate();
}

bool PNX_StoredDateUnshowable(const QString& stored, bool month) {
  // Only a value that is present but unreadable counts; "0" and blank return false.
  return !noValue(stored.trimmed()) && !PNX_StoredDate(stored, month).isValid();
}

bool PNX_ShowStoredDeleted(int delFlg, UnshownValues& unshown) {
  // A flag such as 2 is listed, yet the return still comes from PNX_IsDeleted, so the record shows
  // as every reader takes it.
  if (delFlg != 0 && delFlg != 1) unshown.add(QStringLiteral("削除"), QString::number(delFlg));
  return PNX_IsDeleted(delFlg);
}

void UnshownValues::add(const QString& field, const QString& stored, const QString& shown) {
  m_values.append({field, stored, shown});
}

namespace {

// A stored text as a message can show it: line breaks and tabs named, any other control
// character, combining mark or format character as its code.
QString visible(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text.at(i);
    if (ch == u'\r' || ch == u'\n') {
      // A CR LF pair becomes one （改行）, and so does a lone CR or LF.
      if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
      out += QStringLiteral("（改行）");
    } else if (ch == u'\t') {
      out += QStringLiteral("（タブ）");
    } else if (ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() <= 0x9F) || ch.isMark() ||
               ch.category() == QChar::Other_Format) {
      // A combining mark would fuse with the character before it (カ and U+3099 read as ガ).
      out += QStringLiteral("[U+%1]").arg(QString::number(ch.unicode(), 16).toUpper().rightJustified(4, u'0'));
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

QString UnshownValues::message() const {
  if (m_values.isEmpty()) return {};
  QStringList lines;
  // An empty stored value reads （空） and an empty shown value （空欄）, the blank box.
  for (const Value& v : m_values)
    lines << QStringLiteral("「%1」：%2\r\n　→ %3")
                 .arg(v.field, v.stored.isEmpty() ? QStringLiteral("（空）") : visible(v.stored),
                      v.shown.isEmpty() ? QStringLiteral("（空欄）") : v.shown);
  // The origin chooses the first and second sentences; the closing sentence about a changed box is
  // the same for both.
  const bool defaults = m_origin == Origin::SettingDefaults;
  return (defaults ? QStringLiteral("設定されている次の既定値は、この画面にそのまま表示できません。\r\n")
                   : QStringLiteral("保存されている次の値は、この画面にそのまま表示できません。\r\n")) +
         lines.join(QStringLiteral("\r\n")) +
         (defaults ? QStringLiteral("\r\n欄を変更しなければ、既定値のまま保存されます。")
                   : QStringLiteral("\r\n欄を変更しなければ、保存されている値のまま残ります。")) +
         QStringLiteral("欄を変更して保存すると、表示している値（→の後）が保存されます。");
}
