/*
 * Builds the deal list's query from a filter, reads its rows by position into DealListRow, lists
 * the staff members the staff cells offer, and writes one in-grid cell change. One SELECT text
 * serves the list, the re-read of a single row and the row fingerprint, so all three see the same
 * columns in the order ak_list::Column gives. A cell write runs the typed value and the shown
 * value through the same cellColumn rule and compares them. Only when they differ does it lock,
 * confirm the row and the choices, and update inside one transaction.
 */
#include "customers_deals/DealList.h"

#include <QSqlQuery>
#include <algorithm>

#include "core/DeletedFlag.h"
#include "core/Exclusive.h"
#include "core/Log.h"
#include "core/RecordEdit.h"
#include "core/MsgBox.h"
#include "core/RowFingerprint.h"
#include "core/RunContext.h"
#include "core/StoreRefusal.h"
#include "core/TextUtil.h"
#include "platform/db/Db.h"
#include "platform/db/LikeSearch.h"
#include "platform/run/Clock.h"

namespace {

constexpr int kNameLength = 100;  // M_AK.AKNAME

// The deal a one-cell write finds again: there at all, or there and not deleted.
const RecordKind kListedDeal{"SELECT 1 FROM M_AK WHERE AKNO = ?", "SELECT 1 FROM M_AK WHERE AKNO = ?", "案件",
                             "他のユーザまたはCSVの取込", true};

// The macro feeds both kSelect and kListedDealRow, so a one-cell write confirms exactly the
// columns the list read; it is undefined right after.
#define PNX_DEAL_LIST_SELECT                                                                       \
  "SELECT AK.AKNO,AK.AKNAME,TN.TNNAME,CS.CSNAME,AK.JCYM,AK.URYM,"                                  \
  "CAST(AKES.URIAGE AS VARCHAR(40)) URIAGE,CAST(AKES.ARARI AS VARCHAR(40)) ARARI,"                 \
  "COALESCE(AK.KAKUDO,0) KAKUDO,AK.LVYMD,AK.KAKUDO_OLD,AK.TNNO,COALESCE(AK.DEL_FLG,0) DEL_FLG"     \
  " FROM ((M_AK AK LEFT JOIN M_TN TN ON AK.TNNO = TN.TNNO)"                                        \
  " LEFT JOIN M_CS CS ON AK.CSNO = CS.CSNO)"                                                       \
  " LEFT JOIN T_AKES AKES ON (AK.AKESSEQ = AKES.AKESSEQ) AND (AK.AKNO = AKES.AKNO)"                \
  " WHERE 1=1"

const QString kSelect = QStringLiteral(PNX_DEAL_LIST_SELECT);

// A deal's row as the list shows it, every column, read again inside a one-cell write.
const RecordKind kListedDealRow{PNX_DEAL_LIST_SELECT " AND AK.AKNO = ?",
                                "SELECT 1 FROM M_AK WHERE AKNO = ?", "案件", "他のユーザまたはCSVの取込", true};
#undef PNX_DEAL_LIST_SELECT

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// "yyyyMM" of a real month, else Null.
QVariant monthValue(const QString& s) {
  // Only six characters that make a real first day pass. For example, "202402" gives "20240201",
  // which is valid, so "202402" is kept; "202413" is not a date and gives a QString-typed Null.
  const QString t = s.trimmed();
  if (t.size() != 6) return QVariant(QMetaType::fromType<QString>());
  const QDate d = QDate::fromString(t + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
  return d.isValid() ? QVariant(t) : QVariant(QMetaType::fromType<QString>());
}

QVariant dayValue(const QString& s) {
  const QString t = s.trimmed();
  // Only trimmed eight-digit text that is a real date is kept: "20240230" and "2024/02/01" both
  // give Null.
  const QDate d = t.size() == 8 ? QDate::fromString(t, QStringLiteral("yyyyMMdd")) : QDate();
  return d.isValid() ? QVariant(t) : QVariant(QMetaType::fromType<QString>());
}

// Only trailing whitespace is cut, so "  abc  " becomes "  abc".
QString trimmedRight(const QString& s) {
  int n = s.size();
  while (n > 0 && s.at(n - 1).isSpace()) --n;
  return s.left(n);
}

}  // namespace

ListQuery mdlGetSQL_AK(const RunContext& ctx, const DealListFilter& f) {
  ListQuery q;
  q.sql = kSelect;
  if (!f.withDeleted) q.sql += QStringLiteral(" AND ") + PNX_LiveSql(u"AK");
  // In reference mode 0 the login's staff member replaces the filter. For example, with login tnno
  // 12 and filter tnno 0, the condition is AK.TNNO = 12. Otherwise a filter tnno above 0 wins over
  // bmno.
  const int tnno = ctx.referMode == 0 ? ctx.login.tnno : f.tnno;
  if (ctx.referMode == 0 || tnno > 0) {
    q.sql += QStringLiteral(" AND AK.TNNO =?");
    q.params << tnno;
  } else if (f.bmno > 0) {
    // The department is matched through the joined staff row, so a deal with no matching staff row
    // is left out.
    q.sql += QStringLiteral(" AND TN.BMNO =?");
    q.params << f.bmno;
  }
  if (!PNX_IsBlank(f.csName)) {
    const LikeCondition like = likeContains(QStringLiteral("CS.CSNAME"), f.csName);
    q.sql += QStringLiteral(" AND ") + like.sql;
    q.params << like.value;
  }
  // The bounds are compared as "yyyyMM" text, which orders such months correctly; a month at
  // either bound is included.
  if (f.from.isValid()) {
    q.sql += QStringLiteral(" AND AK.JCYM >=?");
    q.params << f.from.toString(QStringLiteral("yyyyMM"));
  }
  if (f.to.isValid()) {
    q.sql += QStringLiteral(" AND AK.JCYM <=?");
    q.params << f.to.toString(QStringLiteral("yyyyMM"));
  }
  // The codes are the program's own numbers of the likelihood table.
  // Every box ticked lists every deal, one of a likelihood no box offers included.
  const QList<int> all{5, 4, 3, 2, 1, 255, 0};
  // With all seven codes ticked, no condition is added, so deals with other codes are listed too.
  // With none ticked, the condition becomes NOT IN the seven. With, say, {5,4}, it becomes
  // IN(5,4). COALESCE counts a Null likelihood as 0.
  const bool every = std::all_of(all.cbegin(), all.cend(), [&](int c) { return f.kakudo.contains(c); });
  QStringList codes;
  for (int c : f.kakudo.isEmpty() ? all : f.kakudo) codes << QString::number(c);
  if (!every)
    q.sql += (f.kakudo.isEmpty() ? QStringLiteral(" AND COALESCE(AK.KAKUDO,0) NOT IN(")
                                 : QStringLiteral(" AND COALESCE(AK.KAKUDO,0) IN(")) +
             codes.join(u',') + u')';
  q.sql += QStringLiteral(" ORDER BY AK.AKNO");
  return q;
}

DealListRow DealListRow::read(const QSqlQuery& q) {
  // Each column is taken from the driver once; the fields share the values' texts.
  QVariantList values;
  values.reserve(ak_list::kColumns);
  // Columns are read by position, so kSelect's column order must match ak_list::Column.
  for (int i = 0; i < ak_list::kColumns; ++i) values << q.value(i);
  return fromValues(values);
}

DealListRow DealListRow::fromValues(const QVariantList& values) {
  using namespace ak_list;
  DealListRow r;
  // A short value list gives a default row: akno 0 and no values, so asRead then gives an empty
  // record.
  if (values.size() < kColumns) return r;
  r.values = values;
  r.akno = values.at(AKNO).toInt();
  r.akname = textOf(values.at(AKNAME));
  r.tnno = values.at(TNNO).toInt();
  r.tnname = textOf(values.at(TNNAME));
  r.csname = textOf(values.at(CSNAME));
  r.jcym = textOf(values.at(JCYM));
  r.urym = textOf(values.at(URYM));
  r.uriage = textOf(values.at(URIAGE));
  r.arari = textOf(values.at(ARARI));
  r.kakudo = values.at(KAKUDO).toInt();
  // Kept as a QVariant so that Null stays distinguishable from 0.
  r.kakudoOld = values.at(KAKUDO_OLD);
  r.lvymd = textOf(values.at(LVYMD));
  r.deleted = PNX_IsDeleted(values.at(DEL_FLG));
  return r;
}

RecordAsRead DealListRow::asRead() const {
  // An empty result makes PNX_AKListUpdate fall back to checking only that the deal is there.
  if (values.isEmpty()) return {};
  return RecordAsRead::listed(kListedDealRow, {akno}, akname, values);
}

DealListRow PNX_DealListRow(RunContext& ctx, int akno) {
  // No DEL_FLG condition is added, so a deleted deal is returned too, with deleted set.
  QSqlQuery q = ctx.db().exec(kSelect + QStringLiteral(" AND AK.AKNO=?"), {akno});
  return q.next() ? DealListRow::read(q) : DealListRow{};
}

QList<DealListStaff> PNX_DealListStaff(RunContext& ctx, int bmno, bool withDeleted) {
  QString sql = QStringLiteral("SELECT TNNO,TNNAME FROM M_TN WHERE 1=1");
  QVariantList params;
  if (!withDeleted) sql += QStringLiteral(" AND ") + PNX_LiveSql();
  if (bmno > 0) {
    sql += QStringLiteral(" AND BMNO=?");
    params << bmno;
  }
  sql += QStringLiteral(" ORDER BY TNNO");
  QSqlQuery q = ctx.db().exec(sql, params);
  QList<DealListStaff> out;
  while (q.next()) out.append({q.value(0).toInt(), textOf(q.value(1))});
  return out;
}

namespace {

// The column a cell writes and the value it binds, the one rule for the value typed and the value
// the list showed.
std::pair<const char*, QVariant> cellColumn(DealListField field, const QVariant& value) {
  switch (field) {
    case DealListField::Name: {
      const QString name = trimmedRight(value.toString()).left(kNameLength);
      return {"AKNAME", name.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(name)};
    }
    case DealListField::Staff: return {"TNNO", value.toInt()};
    case DealListField::OrderMonth: return {"JCYM", monthValue(value.toString())};
    case DealListField::SalesMonth: return {"URYM", monthValue(value.toString())};
    case DealListField::Likelihood: return {"KAKUDO", value.toInt()};
    case DealListField::LastVisit: return {"LVYMD", dayValue(value.toString())};
  }
  return {"AKNAME", QVariant()};
}

// This label goes into the log line after a successful write.
const char* fieldName(DealListField field) {
  switch (field) {
    case DealListField::Name: return "案件名";
    case DealListField::Staff: return "担当者名";
    case DealListField::OrderMonth: return "受注年月";
    case DealListField::SalesMonth: return "売上年月";
    case DealListField::Likelihood: return "確度";
    case DealListField::LastVisit: return "最終訪問日";
  }
  return "";
}

}  // namespace

bool PNX_AKListUpdate(RunContext& ctx, int akno, DealListField field, const QVariant& value, const DealListRead& read,
                      bool* gone) {
  // The flag is cleared first; only a refusal for a deleted deal sets it again.
  if (gone) *gone = false;
  const auto [column, bound] = cellColumn(field, value);
  ColumnValues now{{column, bound}};
  ColumnValues shown;
  if (read.shown.isValid()) shown.add(column, cellColumn(field, read.shown).second);
  const RecordEdit edit(read.asRead, shown);
  // What the cell showed, given back unchanged: nothing to write, nothing to tell.
  if (edit.changed(now).isEmpty()) return false;
  ExclusiveLock lock(ctx, 0, DispNo::Deal);
  if (!lock) return false;
  try {
    Db& db = ctx.db();
    // Everything from the lock check to the UPDATE runs in this transaction; a return or throw
    // before commit leaves it uncommitted.
    Transaction t(db);
    PNX_ExclusiveConfirm(db, ctx.heldLocks);
    // Without a fingerprint, only the deal's presence (and its not being deleted, unless it was
    // shown deleted) is checked. With one, the whole listed row must match.
    if (read.asRead.isEmpty())
      PNX_ConfirmRecordThere(db, kListedDeal, {akno}, read.name, read.deleted, QStringLiteral("一覧を読み込み直します"));
    else
      read.asRead.confirm(db, QStringLiteral("この行"), QStringLiteral("もう一度入力してください"),
                          QStringLiteral("一覧を読み込み直します"));
    PNX_ConfirmChoices(db, read.choices, kListCellRefusalWords);
    if (field == DealListField::Likelihood) {
      // The old code is read inside the transaction. For example, stored 3 and new 5 adds
      // KAKUDO_OLD 3 and today as KAKUDO_OLDYMD; stored 5 and new 5 adds nothing.
      const QVariant stored = db.scalar(QStringLiteral("SELECT COALESCE(KAKUDO,0) FROM M_AK WHERE AKNO=?"), {akno});
      // If the deal row is missing, the function returns false without committing.
      if (!stored.isValid()) return false;
      if (stored.toInt() != bound.toInt()) {
        now.add("KAKUDO_OLD", stored.toInt());
        now.add("KAKUDO_OLDYMD", ctx.clock.today().toString(QStringLiteral("yyyyMMdd")));
      }
    }
    // Exactly one row must change; any other count returns false without committing.
    if (PNX_UpdateColumns(db, "M_AK", edit.changed(now), "", "AKNO = ?", {akno}) != 1) return false;
    t.commit();
    lock.release();
    // For example, a likelihood change on deal 15 logs "【更新】案件No : 15 確度".
    PNX_WriteLog(ctx, QStringLiteral("【更新】案件No : %1 %2").arg(akno).arg(QString::fromUtf8(fieldName(field))));
    return true;
  } catch (const RecordChangedRefusal& r) {
    // The lock goes before any message waits for the user.
    lock.release();
    PNX_MsgBox(ctx, r.message(), 48, QStringLiteral("警告"));
    // Set only when the refusal reports the deal deleted, so that the list reads its rows again.
    if (gone) *gone = r.deleted();
    return false;
  } catch (const StoreRefusal& r) {
    lock.release();
    PNX_MsgBox(ctx, r.message(), 48, QStringLiteral("警告"));
    return false;
  } catch (const std::exception& e) {
    lock.releaseAfter(e);
    // The name passed here identifies this write in the unexpected-error report.
    PNX_UnexpectedError(ctx, QStringLiteral("frmAKList_Update"), e);
    return false;
  }
}
