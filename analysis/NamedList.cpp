/*
 * Runs per-owner queries and checks for two stored named lists, the patterns and the search
 * conditions. A kind gives the table, number column, name column, first number and noun, and each
 * query template is completed by substituting {T}, {N} and {NAME} from the kind. Each check
 * returns a NameCheck carrying its message, and a default NameCheck means the check passed. Two
 * helpers trim blank spaces from text.
 */
#include "analysis/NamedList.h"

#include <QList>
#include <QSqlQuery>
#include <QVariant>

#include "platform/db/Db.h"

// Pattern numbers start at 0 and condition numbers at 1; firstFreeNumber starts its search there.
const NamedListKind kPatternList{"T_TNDVNM", "PSEQ", "PNAME", 0, "集計パターン"};
const NamedListKind kConditionList{"T_AZC_SC", "SCID", "SCNAME", 1, "検索条件パターン"};

namespace {

// The kind's strings are put into the SQL as text; only the owner and the values are bound.
QString sql(const NamedListKind& k, const char* text) {
  return QString::fromUtf8(text)
      .replace(QLatin1String("{T}"), QLatin1String(k.table))
      .replace(QLatin1String("{N}"), QLatin1String(k.number))
      .replace(QLatin1String("{NAME}"), QLatin1String(k.name));
}

}  // namespace

int NamedList::count(int owner) {
  const QVariant v = m_db.scalar(sql(m_kind, "SELECT COUNT(*) FROM {T} A WHERE A.TNNO = ?"), {owner});
  // A missing row is raised as a DbError rather than read as zero.
  if (!v.isValid()) throw DbError(QStringLiteral("the count of %1 found no row").arg(QLatin1String(m_kind.table)));
  return v.toInt();
}

// For numbers 1, 2, 4 and a first number of 1, the result is 3; for 0, 1 the 0 is skipped and the
// result is 2.
int NamedList::firstFreeNumber(int owner) {
  QSqlQuery q = m_db.exec(sql(m_kind, "SELECT A.{N} FROM {T} A WHERE A.TNNO = ? ORDER BY A.{N}"), {owner});
  int candidate = m_kind.firstNumber;
  while (q.next()) {
    const int n = q.value(0).toInt();
    if (n < candidate) continue;  // numbers below the first one are not the list's own
    if (n != candidate) break;
    ++candidate;
  }
  return candidate;
}

// An empty list gives position 0.
int NamedList::nextPosition(int owner) {
  return m_db.scalar(sql(m_kind, "SELECT COALESCE(MAX(A.DSPSEQ), -1) + 1 FROM {T} A WHERE A.TNNO = ?"), {owner})
      .toInt();
}

// The row whose number is `except` is left out, so renaming an entry to its own name does not
// count as a clash.
bool NamedList::nameExists(int owner, const QString& name, int except) {
  return m_db.exists(sql(m_kind, "SELECT 1 FROM {T} A WHERE A.TNNO = ? AND A.{NAME} = ? AND A.{N} <> ?"),
                     {owner, name, except});
}

void NamedList::renumber(int owner) {
  QList<std::pair<int, int>> rows;  // number, old position
  QSqlQuery q =
      m_db.exec(sql(m_kind, "SELECT A.{N}, A.DSPSEQ FROM {T} A WHERE A.TNNO = ? ORDER BY A.DSPSEQ, A.{N}"), {owner});
  while (q.next()) rows.append({q.value(0).toInt(), q.value(1).toInt()});
  // By the key: two rows that share an old position are two rows, not one.
  const QString update = sql(m_kind, "UPDATE {T} SET DSPSEQ = ? WHERE TNNO = ? AND {N} = ?");
  // Positions become 0 to n-1 in the current order, and only the rows that change are updated: old
  // positions 0, 2, 2 become 0, 1, 2.
  for (int k = 0; k < rows.size(); ++k)
    if (rows[k].second != k) m_db.execute(update, {k, owner, rows[k].first});
}

NameCheck NamedList::checkLengthAndCount(int owner, SaveMode mode, const QString& name) {
  // Length is checked before the count, so an overlong name never touches the database.
  if (name.size() > kNamedListMaxName)
    return {NameCheck::TooLong,
            QStringLiteral("%1名に登録可能な最大文字数は%2文字です。").arg(noun()).arg(kNamedListMaxName)};
  // Adding counts the new entry, so a full list refuses an add but still allows an update.
  const int n = count(owner) + (mode == SaveMode::Add ? 1 : 0);
  if (n > kNamedListMaxEntries)
    return {NameCheck::TooMany, QStringLiteral("登録可能な%1は%2件までです。").arg(noun()).arg(kNamedListMaxEntries)};
  return {};
}

NameCheck NamedList::checkEmpty(const QString& name) const {
  if (name.isEmpty()) return {NameCheck::Empty, QStringLiteral("%1名が入力されていません。").arg(noun())};
  return {};
}

NameCheck NamedList::checkDuplicate(int owner, SaveMode mode, const QString& name, int except) {
  // An add passes -1 so every row is compared.
  if (nameExists(owner, name, mode == SaveMode::Add ? -1 : except))
    return {NameCheck::Duplicate, QStringLiteral("同一%1名があるため%2できません。")
                                      .arg(noun(), mode == SaveMode::Add ? QStringLiteral("追加")
                                                                         : QStringLiteral("更新"))};
  return {};
}

// The message breaks its line with CRLF.
QString NamedList::clashText() const {
  return QStringLiteral("同じ担当者の別のログインで%1が同時に変更されたため、保存できませんでした。\r\n"
                        "画面を開き直してから、もう一度実行してください。")
      .arg(noun());
}

// Only ASCII spaces are cut; tabs and full-width blanks stay.
QString PNX_RightTrim(const QString& text) {
  qsizetype n = text.size();
  while (n > 0 && text.at(n - 1) == u' ') --n;
  return text.left(n);
}

// Leading spaces are skipped first, then the rest is right-trimmed.
QString PNX_TrimBlanks(const QString& text) {
  qsizetype b = 0;
  while (b < text.size() && text.at(b) == u' ') ++b;
  return PNX_RightTrim(text.mid(b));
}
