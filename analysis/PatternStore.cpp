#include "analysis/PatternStore.h"

#include <QSqlQuery>
#include <QVariant>

#include "core/ChoiceAsRead.h"
#include "core/DeletedFlag.h"
#include "core/RecordEdit.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "platform/db/Db.h"
#include "schedule/EntryStore.h"

const char* const kPersonalDefaultName = "個人初期設定";
const char* const kNotAssignedText = "指定なし";

namespace {

// The rows the editor shows and writes back: the name, the items and the assignment. The
// owner's list position (T_TNDVNM.DSPSEQ) is not the pattern's: other patterns move it.
const RecordKind kPatternRows{
    "SELECT 1, 0, 0, 0, PNAME FROM T_TNDVNM WHERE TNNO = ? AND PSEQ = ? "
    "UNION ALL SELECT 2, DSPSEQ, DSP_FLG, 0, DSPNAME FROM T_TNDV WHERE TNNO = ? AND PSEQ = ? "
    "UNION ALL SELECT 3, DSPSEQ, CTNO, DVNO, CAST(NULL AS VARCHAR(50)) FROM T_TNDVCR WHERE TNNO = ? AND PSEQ = ? "
    "ORDER BY 1, 2, 3, 4",
    "SELECT 1 FROM T_TNDVNM WHERE TNNO = ? AND PSEQ = ?", "集計パターン", "他のユーザ", false};

// The purposes a save counts under an item, as the editor showed them.
void confirmPurposes(Db& db, const QList<PurposeAssignment>& assignment) {
  QList<ChoiceAsRead> choices;
  for (const PurposeAssignment& a : assignment)
    if (a.dspseq > 0) choices.append({&kPurposeChoice, {a.dvctno, a.dvno}, a.dvName, false});
  PNX_ConfirmChoices(db, choices);
}

void readItems(QSqlQuery& q, QMap<int, PatternItem>& items) {
  while (q.next()) {
    PatternItem it;
    it.dspseq = q.value(0).toInt();
    it.name = PNX_TrimBlanks(q.value(1).toString());
    it.shown = !q.value(2).isNull() && q.value(2).toInt() == 1;
    // A later row of the same item number replaces the earlier one.
    items.insert(it.dspseq, it);
  }
}

}  // namespace

int PNX_MovePurposePatternRows(Db& db, int fromCtno, int dvno, int toCtno) {
  if (fromCtno == toCtno) return 0;
  return db.execute(QStringLiteral("UPDATE T_TNDVCR SET CTNO = ? WHERE CTNO = ? AND DVNO = ?"),
                    {toCtno, fromCtno, dvno});
}

PatternStore::PatternStore(RunContext& ctx) : m_ctx(ctx) {}

Db& PatternStore::db() { return m_ctx.db(); }

NamedList PatternStore::list() { return NamedList(db(), kPatternList); }

void PatternStore::requireRight(int owner) const {
  if (owner == kCommonOwner && !m_ctx.login.admin)
    throw StoreRefusal(QStringLiteral("管理者権限がないため実行できません。"));
}

void PatternStore::inTransaction(int owner, const std::function<void()>& work) {
  requireRight(owner);
  Db& d = db();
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

bool PatternStore::copyCommonDefault(int tnno) {
  Db& d = db();
  const QString own = QStringLiteral("SELECT 1 FROM T_TNDVNM WHERE TNNO = ?");
  if (d.exists(own, {tnno})) return false;
  try {
    Transaction tx(d);
    if (d.exists(own, {tnno})) return false;
    const int patterns = d.execute(QStringLiteral("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) "
                                                  "SELECT CAST(? AS INTEGER), PSEQ, CAST(? AS VARCHAR(20)), DSPSEQ "
                                                  "FROM T_TNDVNM WHERE TNNO = ?"),
                                   {tnno, QString::fromUtf8(kPersonalDefaultName), kCommonOwner});
    if (patterns <= 0) return false;  // nothing to copy yet: tried again at the next opening
    d.execute(QStringLiteral("INSERT INTO T_TNDV (TNNO, PSEQ, DSPSEQ, DSPNAME, DSP_FLG) "
                             "SELECT CAST(? AS INTEGER), PSEQ, DSPSEQ, DSPNAME, DSP_FLG FROM T_TNDV WHERE TNNO = ?"),
              {tnno, kCommonOwner});
    d.execute(QStringLiteral("INSERT INTO T_TNDVCR (TNNO, PSEQ, DSPSEQ, CTNO, DVNO, DSP_FLG) "
                             "SELECT CAST(? AS INTEGER), PSEQ, DSPSEQ, CTNO, DVNO, DSP_FLG FROM T_TNDVCR WHERE TNNO = ?"),
              {tnno, kCommonOwner});
    tx.commit();
    return true;
  } catch (const DbError& e) {
    // The same user opened the screen on another computer at the same moment: that copy counts.
    if (e.isKeyViolation() || e.isLockConflict()) return false;
    throw;
  }
}

QMap<int, PatternItem> PatternStore::loadItems(int owner, int pseq) {
  QMap<int, PatternItem> items;
  QSqlQuery q = db().exec(
      QStringLiteral("SELECT DSPSEQ, DSPNAME, DSP_FLG FROM T_TNDV WHERE TNNO = ? AND PSEQ = ? ORDER BY DSPSEQ"),
      {owner, pseq});
  readItems(q, items);
  if (items.isEmpty()) {
    QSqlQuery common = db().exec(
        QStringLiteral("SELECT DSPSEQ, DSPNAME, DSP_FLG FROM T_TNDV WHERE TNNO = ? ORDER BY DSPSEQ"), {kCommonOwner});
    readItems(common, items);
  }
  return items;
}

QList<PurposeRow> PatternStore::loadPurposes(int owner, int pseq) {
  const bool own =
      db().exists(QStringLiteral("SELECT 1 FROM T_TNDVCR WHERE TNNO = ? AND PSEQ = ?"), {owner, pseq});
  QSqlQuery q = db().exec(
      QStringLiteral("SELECT DV.DVCTNO, DV.DVNO, DV.DVNAME, CT.CTNAME, CR.DSPSEQ FROM M_DV DV "
                     "LEFT JOIN M_CT CT ON CT.CTNO = DV.DVCTNO "
                     "LEFT JOIN T_TNDVCR CR ON CR.TNNO = ? AND CR.PSEQ = ? AND CR.CTNO = DV.DVCTNO AND CR.DVNO = DV.DVNO "
                     "WHERE %1 AND DV.STATUS = 2 ORDER BY DV.DVCTNO, DV.DVNO")
          .arg(PNX_LiveSql(u"DV")),
      {own ? owner : kCommonOwner, pseq});
  QList<PurposeRow> rows;
  while (q.next()) {
    PurposeRow r;
    r.dvctno = q.value(0).toInt();
    r.dvno = q.value(1).toInt();
    r.dvName = PNX_TrimBlanks(q.value(2).toString());
    r.ctName = PNX_TrimBlanks(q.value(3).toString());
    r.dspseq = q.value(4).isNull() ? 0 : q.value(4).toInt();
    rows.append(r);
  }
  return rows;
}

QStringList PatternStore::dropDownEntries(const QMap<int, PatternItem>& items, QMap<int, int>* indexOfItem) {
  QStringList entries{QString::fromUtf8(kNotAssignedText)};
  if (indexOfItem) indexOfItem->insert(0, 0);
  for (const PatternItem& it : items) {
    if (!it.shown) continue;
    QString text = it.name;
    while (text.isEmpty() || entries.contains(text)) text += QStringLiteral("（No.%1）").arg(it.dspseq);
    if (indexOfItem) indexOfItem->insert(it.dspseq, int(entries.size()));
    entries.append(text);
  }
  return entries;
}

int PatternStore::itemOfEntry(const QMap<int, PatternItem>& items, int entry) {
  QMap<int, int> indexOfItem;
  dropDownEntries(items, &indexOfItem);
  return indexOfItem.key(entry, 0);
}

NameCheck PatternStore::check(int owner, SaveMode mode, const QString& name, int openPseq, bool ownPatterns) {
  NamedList l = list();
  NameCheck c = l.checkLengthAndCount(owner, mode, name);
  if (!c.passed()) return c;
  const QString personal = QString::fromUtf8(kPersonalDefaultName);
  if (mode == SaveMode::Update && ownPatterns && openPseq == 0 && name != personal)
    return {NameCheck::DefaultRenamed, QStringLiteral("【%1】の集計パターン名は変更できません。").arg(personal)};
  c = l.checkEmpty(name);
  if (!c.passed()) return c;
  return l.checkDuplicate(owner, mode, name, openPseq);
}

int PatternStore::add(int owner, const QString& name, const QList<PatternItemInput>& items,
                      const QList<PurposeAssignment>& assignment) {
  int pseq = -1;
  inTransaction(owner, [&] {
    confirmPurposes(db(), assignment);
    NamedList l = list();
    pseq = l.firstFreeNumber(owner);
    writeHeader(owner, pseq, name);
    writeItems(owner, pseq, items);
    writeAssignment(owner, pseq, assignment);
    l.renumber(owner);
  });
  return pseq;
}

RecordAsRead PatternStore::asRead(int owner, int pseq, const QString& name) {
  return RecordAsRead::take(db(), kPatternRows, {owner, pseq, owner, pseq, owner, pseq}, name);
}

void PatternStore::update(int owner, int pseq, const QString& name, const QList<PatternItemInput>& items,
                          const QList<PurposeAssignment>& assignment, const RecordAsRead& asRead,
                          const PatternShown* shown) {
  inTransaction(owner, [&] {
    asRead.confirm(db());
    confirmPurposes(db(), assignment);
    writeHeader(owner, pseq, name, shown);
    writeItems(owner, pseq, items, shown);
    writeAssignment(owner, pseq, assignment, shown);
    list().renumber(owner);
  });
}

void PatternStore::apply(int owner, int pseq, const QString& name, const QList<PatternItemInput>& items,
                         const RecordAsRead& asRead, const PatternShown* shown) {
  inTransaction(owner, [&] {
    asRead.confirm(db());
    writeHeader(owner, pseq, name, shown);
    writeItems(owner, pseq, items, shown);
    list().renumber(owner);
  });
}

void PatternStore::remove(int owner, int pseq, const RecordAsRead& asRead) {
  inTransaction(owner, [&] {
    asRead.confirm(db());
    deleteRows("T_TNDVNM", owner, pseq);
    deleteRows("T_TNDV", owner, pseq);
    deleteRows("T_TNDVCR", owner, pseq);
    list().renumber(owner);
  });
  if (pseq == m_ctx.searchPseq) m_ctx.searchPseq = 0;
}

bool PatternStore::resetToCommon(int owner, int pseq, const RecordAsRead& asRead) {
  requireRight(owner);
  Db& d = db();
  for (const char* table : {"T_TNDVNM", "T_TNDV", "T_TNDVCR"})
    if (!d.exists(QStringLiteral("SELECT 1 FROM %1 WHERE TNNO = ?").arg(QLatin1String(table)), {kCommonOwner}))
      return false;
  inTransaction(owner, [&] {
    // A pattern another login deleted or changed meanwhile gets no rows of its own.
    asRead.confirm(d);
    deleteRows("T_TNDV", owner, pseq);
    d.execute(QStringLiteral("INSERT INTO T_TNDV (TNNO, PSEQ, DSPSEQ, DSPNAME, DSP_FLG) "
                             "SELECT CAST(? AS INTEGER), CAST(? AS INTEGER), DSPSEQ, DSPNAME, DSP_FLG "
                             "FROM T_TNDV WHERE TNNO = ?"),
              {owner, pseq, kCommonOwner});
    deleteRows("T_TNDVCR", owner, pseq);
    d.execute(QStringLiteral("INSERT INTO T_TNDVCR (TNNO, PSEQ, DSPSEQ, CTNO, DVNO, DSP_FLG) "
                             "SELECT CAST(? AS INTEGER), CAST(? AS INTEGER), DSPSEQ, CTNO, DVNO, DSP_FLG "
                             "FROM T_TNDVCR WHERE TNNO = ?"),
              {owner, pseq, kCommonOwner});
  });
  return true;
}

void PatternStore::writeHeader(int owner, int pseq, const QString& name, const PatternShown* shown) {
  requireRight(owner);
  Db& d = db();
  if (d.exists(QStringLiteral("SELECT 1 FROM T_TNDVNM WHERE TNNO = ? AND PSEQ = ?"), {owner, pseq})) {
    const RecordEdit edit = shown ? RecordEdit({}, {{"PNAME", shown->name}}) : RecordEdit();
    PNX_UpdateColumns(d, "T_TNDVNM", edit.changed({{"PNAME", name}}), "", "TNNO = ? AND PSEQ = ?", {owner, pseq});
  } else {
    d.execute(QStringLiteral("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) VALUES (?, ?, ?, ?)"),
              {owner, pseq, name, list().nextPosition(owner)});
  }
}

namespace {

// An item's columns as a save writes them: a blank name is no item, never shown.
ColumnValues itemColumns(const PatternItemInput& in) {
  QVariant name = QVariant(QMetaType::fromType<QString>());
  int flag = 0;
  if (!PNX_IsBlank(in.name)) {
    name = PNX_RightTrim(in.name);
    const QString shown = PNX_TrimBlanks(in.shown);
    flag = (!shown.isEmpty() && shown != QLatin1String("0")) ? 1 : 0;
  }
  return {{"DSPNAME", name}, {"DSP_FLG", flag}};
}

// A purpose's assignment row as a save writes it: counted (DSP_FLG 1) under an item.
ColumnValues assignmentColumns(int dspseq) { return {{"DSPSEQ", dspseq}, {"DSP_FLG", dspseq > 0 ? 1 : 0}}; }

}  // namespace

void PatternStore::writeItems(int owner, int pseq, const QList<PatternItemInput>& items, const PatternShown* shown) {
  requireRight(owner);
  Db& d = db();
  // A pattern with item rows of its own showed them: an item left as its row showed it writes
  // nothing (a missing one, shown blank, gets no row). One without showed the common default's
  // items, which it takes as shown.
  const bool ownItems =
      shown && d.exists(QStringLiteral("SELECT 1 FROM T_TNDV WHERE TNNO = ? AND PSEQ = ?"), {owner, pseq});
  for (int n = 1; n <= items.size(); ++n) {
    const ColumnValues now = itemColumns(items.at(n - 1));
    if (ownItems && n <= shown->items.size()) {
      const ColumnValues changed = RecordEdit({}, itemColumns(shown->items.at(n - 1))).changed(now);
      if (changed.isEmpty()) continue;
      // An item changed keeps what the user left of it as stored.
      if (d.exists(QStringLiteral("SELECT 1 FROM T_TNDV WHERE TNNO = ? AND PSEQ = ? AND DSPSEQ = ?"), {owner, pseq, n})) {
        PNX_UpdateColumns(d, "T_TNDV", changed, "", "TNNO = ? AND PSEQ = ? AND DSPSEQ = ?", {owner, pseq, n});
        continue;
      }
    }
    const QVariant name = now.value("DSPNAME");
    const int flag = now.value("DSP_FLG").toInt();
    d.execute(QStringLiteral("UPDATE OR INSERT INTO T_TNDV (TNNO, PSEQ, DSPSEQ, DSPNAME, DSP_FLG) "
                             "VALUES (?, ?, ?, ?, ?) MATCHING (TNNO, PSEQ, DSPSEQ)"),
              {owner, pseq, n, name, flag});
  }
}

void PatternStore::writeAssignment(int owner, int pseq, const QList<PurposeAssignment>& assignment,
                                   const PatternShown* shown) {
  requireRight(owner);
  Db& d = db();
  QHash<QPair<int, int>, int> shownItem;
  bool ownRows = false;
  if (shown) {
    for (const PurposeAssignment& a : shown->assignment) shownItem.insert({a.dvctno, a.dvno}, a.dspseq);
    ownRows = d.exists(QStringLiteral("SELECT 1 FROM T_TNDVCR WHERE TNNO = ? AND PSEQ = ?"), {owner, pseq});
  }
  if (!ownRows) {
    // A new pattern, or one that showed the common default's assignment: every listed purpose
    // gets its row as the grid shows it.
    deleteRows("T_TNDVCR", owner, pseq);
    for (const PurposeAssignment& a : assignment) {
      const ColumnValues now = assignmentColumns(a.dspseq);
      d.execute(QStringLiteral("INSERT INTO T_TNDVCR (TNNO, PSEQ, DSPSEQ, CTNO, DVNO, DSP_FLG) VALUES (?, ?, ?, ?, ?, ?)"),
                {owner, pseq, now.value("DSPSEQ"), a.dvctno, a.dvno, now.value("DSP_FLG")});
    }
    return;
  }
  // A row the user left as it showed writes nothing: its stored item and flag stay (one under a
  // hidden or missing item shows 指定なし), and a purpose without a row gets none. A purpose the
  // grid did not list (deleted since) keeps its row, so past entries still count under its item.
  for (const PurposeAssignment& a : assignment) {
    const QPair<int, int> key{a.dvctno, a.dvno};
    // The flag follows the item: a row moved to another item takes both anew (so not
    // RecordEdit::kept, column by column).
    const ColumnValues now = assignmentColumns(a.dspseq);
    if (shownItem.contains(key) && RecordEdit({}, assignmentColumns(shownItem.value(key))).changed(now).isEmpty()) continue;
    d.execute(QStringLiteral("UPDATE OR INSERT INTO T_TNDVCR (TNNO, PSEQ, DSPSEQ, CTNO, DVNO, DSP_FLG) "
                             "VALUES (?, ?, ?, ?, ?, ?) MATCHING (TNNO, PSEQ, CTNO, DVNO)"),
              {owner, pseq, now.value("DSPSEQ"), a.dvctno, a.dvno, now.value("DSP_FLG")});
  }
}

void PatternStore::deleteRows(const char* table, int owner, int pseq) {
  requireRight(owner);
  const QString t = QLatin1String(table);
  // Only the three pattern tables are ever named here.
  if (t != QLatin1String("T_TNDVNM") && t != QLatin1String("T_TNDV") && t != QLatin1String("T_TNDVCR"))
    throw DbError(QStringLiteral("not a pattern table: %1").arg(t));
  db().execute(QStringLiteral("DELETE FROM %1 WHERE TNNO = ? AND PSEQ = ?").arg(t), {owner, pseq});
}
