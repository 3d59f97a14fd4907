/*
 * Keeps the statistics screen's saved search conditions in T_AZC_SC, one row per owner (TNNO) and
 * number (SCID), with five text values. add, update and remove each run through inTransaction,
 * which joins a caller's open transaction or opens its own and converts key violations and lock
 * conflicts into StoreRefusal. Inside it they confirm the choices or the row as read, write
 * through write, and renumber the owner's display order via NamedList. load reads the values back
 * leniently and keeps any unreadable text. missingLines and missingText turn that text, and
 * references that no longer exist, into the warning shown before defaults are used.
 */
#include "analysis/SearchConditionStore.h"

#include <QSqlQuery>
#include <QVariant>
#include <functional>

#include "core/DeletedFlag.h"
#include "core/RunContext.h"
#include "platform/db/Db.h"
#include "schedule/EntryStore.h"

const ChoiceKind kPatternChoice{"SELECT PNAME, 0 FROM T_TNDVNM WHERE TNNO = ? AND PSEQ = ?", "集計パターン"};

namespace {

// The row the screen shows and writes back.
const RecordKind kConditionRow{
    "SELECT SCNAME, VALUE1, VALUE2, VALUE3, VALUE4, VALUE5 FROM T_AZC_SC WHERE TNNO = ? AND SCID = ?",
    "SELECT 1 FROM T_AZC_SC WHERE TNNO = ? AND SCID = ?", "検索条件パターン", "他のユーザ", false};

// A null value leaves ok false, so it counts as unreadable just like "abc". Surrounding spaces are
// trimmed, so " 12 " gives 12.
std::optional<int> readNumber(const QVariant& v) {
  bool ok = false;
  const int n = v.isNull() ? 0 : v.toString().trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

// Only the slash-separated year, month, day form is accepted after trimming; any other separator
// or order fails.
std::optional<QDate> readDate(const QVariant& v) {
  if (v.isNull()) return std::nullopt;
  const QDate d = QDate::fromString(v.toString().trimmed(), QStringLiteral("yyyy/MM/dd"));
  if (!d.isValid()) return std::nullopt;
  return d;
}

}  // namespace

QString PNX_ConditionDateText(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

SearchConditionStore::SearchConditionStore(RunContext& ctx) : m_ctx(ctx) {}

NamedList SearchConditionStore::list() { return NamedList(m_ctx.db(), kConditionList); }

void SearchConditionStore::inTransaction(const std::function<void()>& work) {
  Db& d = m_ctx.db();
  // Inside an open transaction the work joins it, and errors pass through unconverted for the
  // outer caller to handle.
  if (d.inTransaction()) {
    work();
    return;
  }
  try {
    Transaction tx(d);
    work();
    tx.commit();
  } catch (const DbError& e) {
    // Another login of the same user took the same number or wrote the same rows first.
    if (e.isKeyViolation() || e.isLockConflict()) throw StoreRefusal(list().clashText());
    throw;
  }
}

NameCheck SearchConditionStore::check(int owner, SaveMode mode, const QString& name, int scid, const QDate& from,
                                      const QDate& to) {
  NamedList l = list();
  // The first failing check is returned, so a name problem is reported before a reversed period.
  NameCheck c = l.checkLengthAndCount(owner, mode, name);
  if (!c.passed()) return c;
  c = l.checkEmpty(name);
  if (!c.passed()) return c;
  c = l.checkDuplicate(owner, mode, name, scid);
  if (!c.passed()) return c;
  if (from > to) return {NameCheck::DatesReversed, QStringLiteral("開始日が終了日より前の日付です。")};
  return {};
}

RecordAsRead SearchConditionStore::asRead(int owner, int scid, const QString& name) {
  return RecordAsRead::take(m_ctx.db(), kConditionRow, {owner, scid}, name);
}

int SearchConditionStore::add(int owner, const QString& name, const SearchCondition& c,
                              const QList<ChoiceAsRead>& choices) {
  int scid = -1;
  inTransaction([&] {
    PNX_ConfirmChoices(m_ctx.db(), choices);
    NamedList l = list();
    // The number is chosen inside the transaction, so it is the first one free at the moment of
    // the write.
    scid = l.firstFreeNumber(owner);
    write(owner, scid, name, c);
    l.renumber(owner);
  });
  return scid;
}

void SearchConditionStore::update(int owner, int scid, const QString& name, const SearchCondition& c,
                                  const RecordAsRead& asRead, const QList<ChoiceAsRead>& choices) {
  inTransaction([&] {
    // Another login of the same user may have changed or deleted it: a write would undo that,
    // or bring it back.
    asRead.confirm(m_ctx.db());
    PNX_ConfirmChoices(m_ctx.db(), choices);
    write(owner, scid, name, c);
    // The number stays the same, so only name and values change.
    list().renumber(owner);
  });
}

void SearchConditionStore::remove(int owner, int scid, const RecordAsRead& asRead) {
  inTransaction([&] {
    // The row is confirmed before the delete, so one changed by another login is refused rather
    // than dropped.
    asRead.confirm(m_ctx.db());
    m_ctx.db().execute(QStringLiteral("DELETE FROM T_AZC_SC WHERE TNNO = ? AND SCID = ?"), {owner, scid});
    list().renumber(owner);
  });
}

void SearchConditionStore::write(int owner, int scid, const QString& name, const SearchCondition& c) {
  Db& d = m_ctx.db();
  // VALUE1 to VALUE5 hold department, staff member, start, end and pattern, as text in the forms
  // readNumber and readDate parse back, and in the order load reads them.
  const QVariantList values{QString::number(c.bmno), QString::number(c.tnno), PNX_ConditionDateText(c.from),
                            PNX_ConditionDateText(c.to), QString::number(c.pseq)};
  if (d.exists(QStringLiteral("SELECT 1 FROM T_AZC_SC WHERE TNNO = ? AND SCID = ?"), {owner, scid})) {
    d.execute(QStringLiteral("UPDATE T_AZC_SC SET SCNAME = ?, VALUE1 = ?, VALUE2 = ?, VALUE3 = ?, VALUE4 = ?, "
                             "VALUE5 = ? WHERE TNNO = ? AND SCID = ?"),
              QVariantList{name} + values + QVariantList{owner, scid});
  } else {
    // Only a new row gets a display position, taken from nextPosition; an updated row keeps its
    // DSPSEQ.
    d.execute(QStringLiteral("INSERT INTO T_AZC_SC (TNNO, SCID, SCNAME, DSPSEQ, VALUE1, VALUE2, VALUE3, VALUE4, "
                             "VALUE5) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              QVariantList{owner, scid, name, list().nextPosition(owner)} + values);
  }
}

std::optional<StoredCondition> SearchConditionStore::load(int owner, int scid, const QDate& today) {
  QSqlQuery q = m_ctx.db().exec(
      QStringLiteral("SELECT VALUE1, VALUE2, VALUE3, VALUE4, VALUE5 FROM T_AZC_SC WHERE TNNO = ? AND SCID = ?"),
      {owner, scid});
  if (!q.next()) return std::nullopt;
  StoredCondition s;
  // A null stored value becomes empty text, so its warning line reads, for example, "部門ID[]".
  const auto text = [&](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
  // Each value falls back on its own: department and staff member to 0, the dates to today, the
  // pattern to -1.
  if (auto n = readNumber(q.value(0)))
    s.values.bmno = *n;
  else
    s.badBumon = text(0);
  if (auto n = readNumber(q.value(1)))
    s.values.tnno = *n;
  else
    s.badTanto = text(1);
  s.values.from = today;
  if (auto d = readDate(q.value(2)))
    s.values.from = *d;
  else
    s.badFrom = text(2);
  s.values.to = today;
  if (auto d = readDate(q.value(3)))
    s.values.to = *d;
  else
    s.badTo = text(3);
  s.values.pseq = -1;
  if (auto n = readNumber(q.value(4)))
    s.values.pseq = *n;
  else
    s.badPattern = text(4);
  return s;
}

QStringList SearchConditionStore::missingLines(int owner, const StoredCondition& c) {
  Db& d = m_ctx.db();
  const SearchCondition& v = c.values;
  QStringList lines;
  if (c.badBumon)
    lines << QStringLiteral("部門ID[%1]").arg(*c.badBumon);
  else if (v.bmno > 0 && !d.exists(QStringLiteral("SELECT 1 FROM M_BM WHERE BMNO = ? AND ") + PNX_LiveSql(), {v.bmno}))
    lines << QStringLiteral("部門ID[%1]").arg(v.bmno);
  if (c.badTanto)
    lines << QStringLiteral("担当者ID[%1]").arg(*c.badTanto);
  else if (v.tnno >= 1 && v.bmno >= 1 &&
           !d.exists(QStringLiteral("SELECT 1 FROM M_TN WHERE BMNO = ? AND TNNO = ? AND ") + PNX_LiveSql(),
                     {v.bmno, v.tnno}))
    lines << QStringLiteral("担当者ID[%1]").arg(v.tnno);
  if (c.badFrom) lines << QStringLiteral("開始日[%1]").arg(*c.badFrom);
  if (c.badTo) lines << QStringLiteral("終了日[%1]").arg(*c.badTo);
  if (c.badPattern)
    lines << QStringLiteral("集計パターンID[%1]").arg(*c.badPattern);
  else if (!d.exists(QStringLiteral("SELECT 1 FROM T_TNDVNM WHERE TNNO = ? AND PSEQ = ?"), {owner, v.pseq}))
    lines << QStringLiteral("集計パターンID[%1]").arg(v.pseq);
  return lines;
}

QString SearchConditionStore::missingText(const QStringList& lines) {
  // The heading, each line and the closing sentence are separated by CRLF.
  QString text = QStringLiteral("現在保存されている検索条件項目\r\n");
  for (const QString& l : lines) text += l + QStringLiteral("\r\n");
  return text + QStringLiteral("は存在しない為、デフォルトが表示されます。");
}
