#include "customers_deals/DealList.h"

#include <QSqlQuery>

#include "core/Exclusive.h"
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
const RecordKind kListedDeal{"SELECT 1 FROM M_AK WHERE AKNO = ?",
                             "SELECT 1 FROM M_AK WHERE AKNO = ? AND COALESCE(DEL_FLG, 0) = 0", "案件",
                             "他のユーザまたはCSVの取込"};

const QString kSelect = QStringLiteral(
    "SELECT AK.AKNO,AK.AKNAME,TN.TNNAME,CS.CSNAME,AK.JCYM,AK.URYM,"
    "CAST(AKES.URIAGE AS VARCHAR(40)) URIAGE,CAST(AKES.ARARI AS VARCHAR(40)) ARARI,"
    "COALESCE(AK.KAKUDO,0) KAKUDO,AK.LVYMD,AK.KAKUDO_OLD,AK.TNNO,COALESCE(AK.DEL_FLG,0) DEL_FLG"
    " FROM ((M_AK AK LEFT JOIN M_TN TN ON AK.TNNO = TN.TNNO)"
    " LEFT JOIN M_CS CS ON AK.CSNO = CS.CSNO)"
    " LEFT JOIN T_AKES AKES ON (AK.AKESSEQ = AKES.AKESSEQ) AND (AK.AKNO = AKES.AKNO)"
    " WHERE 1=1");

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// "yyyyMM" of a real month, else Null.
QVariant monthValue(const QString& s) {
  const QString t = s.trimmed();
  if (t.size() != 6) return QVariant(QMetaType::fromType<QString>());
  const QDate d = QDate::fromString(t + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
  return d.isValid() ? QVariant(t) : QVariant(QMetaType::fromType<QString>());
}

QVariant dayValue(const QString& s) {
  const QString t = s.trimmed();
  const QDate d = t.size() == 8 ? QDate::fromString(t, QStringLiteral("yyyyMMdd")) : QDate();
  return d.isValid() ? QVariant(t) : QVariant(QMetaType::fromType<QString>());
}

QString trimmedRight(const QString& s) {
  int n = s.size();
  while (n > 0 && s.at(n - 1).isSpace()) --n;
  return s.left(n);
}

}  // namespace

ListQuery mdlGetSQL_AK(const RunContext& ctx, const DealListFilter& f) {
  ListQuery q;
  q.sql = kSelect;
  if (!f.withDeleted) q.sql += QStringLiteral(" AND COALESCE(AK.DEL_FLG,0)=0");
  const int tnno = ctx.referMode == 0 ? ctx.login.tnno : f.tnno;
  if (ctx.referMode == 0 || tnno > 0) {
    q.sql += QStringLiteral(" AND AK.TNNO =?");
    q.params << tnno;
  } else if (f.bmno > 0) {
    q.sql += QStringLiteral(" AND TN.BMNO =?");
    q.params << f.bmno;
  }
  if (!PNX_IsBlank(f.csName)) {
    const LikeCondition like = likeContains(QStringLiteral("CS.CSNAME"), f.csName);
    q.sql += QStringLiteral(" AND ") + like.sql;
    q.params << like.value;
  }
  if (f.from.isValid()) {
    q.sql += QStringLiteral(" AND AK.JCYM >=?");
    q.params << f.from.toString(QStringLiteral("yyyyMM"));
  }
  if (f.to.isValid()) {
    q.sql += QStringLiteral(" AND AK.JCYM <=?");
    q.params << f.to.toString(QStringLiteral("yyyyMM"));
  }
  // The codes are the program's own numbers of the likelihood table.
  const QList<int> all{5, 4, 3, 2, 1, 255, 0};
  QStringList codes;
  for (int c : f.kakudo.isEmpty() ? all : f.kakudo) codes << QString::number(c);
  q.sql += (f.kakudo.isEmpty() ? QStringLiteral(" AND COALESCE(AK.KAKUDO,0) NOT IN(")
                               : QStringLiteral(" AND COALESCE(AK.KAKUDO,0) IN(")) +
           codes.join(u',') + u')';
  q.sql += QStringLiteral(" ORDER BY AK.AKNO");
  return q;
}

DealListRow DealListRow::read(const QSqlQuery& q) {
  using namespace ak_list;
  DealListRow r;
  r.akno = q.value(AKNO).toInt();
  r.akname = textOf(q.value(AKNAME));
  r.tnno = q.value(TNNO).toInt();
  r.tnname = textOf(q.value(TNNAME));
  r.csname = textOf(q.value(CSNAME));
  r.jcym = textOf(q.value(JCYM));
  r.urym = textOf(q.value(URYM));
  r.uriage = textOf(q.value(URIAGE));
  r.arari = textOf(q.value(ARARI));
  r.kakudo = q.value(KAKUDO).toInt();
  r.kakudoOld = q.value(KAKUDO_OLD);
  r.lvymd = textOf(q.value(LVYMD));
  r.deleted = q.value(DEL_FLG).toInt() != 0;
  return r;
}

DealListRow PNX_DealListRow(RunContext& ctx, int akno) {
  QSqlQuery q = ctx.db().exec(kSelect + QStringLiteral(" AND AK.AKNO=?"), {akno});
  return q.next() ? DealListRow::read(q) : DealListRow{};
}

QList<DealListStaff> PNX_DealListStaff(RunContext& ctx, int bmno, bool withDeleted) {
  QString sql = QStringLiteral("SELECT TNNO,TNNAME FROM M_TN WHERE 1=1");
  QVariantList params;
  if (!withDeleted) sql += QStringLiteral(" AND COALESCE(DEL_FLG,0)=0");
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

bool PNX_AKListUpdate(RunContext& ctx, int akno, DealListField field, const QVariant& value, const DealListRead& read,
                      bool* gone) {
  if (gone) *gone = false;
  ExclusiveLock lock(ctx, 0, DispNo::Deal);
  if (!lock) return false;
  try {
    Db& db = ctx.db();
    Transaction t(db);
    PNX_ExclusiveConfirm(db, ctx.heldLocks);
    PNX_ConfirmRecordThere(db, kListedDeal, {akno}, read.name, read.deleted, QStringLiteral("一覧を読み込み直します"));
    PNX_ConfirmChoices(db, read.choices);
    QString set;
    QVariantList params;
    switch (field) {
      case DealListField::Name: {
        const QString name = trimmedRight(value.toString()).left(kNameLength);
        set = QStringLiteral("AKNAME=?");
        params << (name.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(name));
        break;
      }
      case DealListField::Staff:
        set = QStringLiteral("TNNO=?");
        params << value.toInt();
        break;
      case DealListField::OrderMonth:
        set = QStringLiteral("JCYM=?");
        params << monthValue(value.toString());
        break;
      case DealListField::SalesMonth:
        set = QStringLiteral("URYM=?");
        params << monthValue(value.toString());
        break;
      case DealListField::Likelihood: {
        const int code = value.toInt();
        const QVariant stored = db.scalar(QStringLiteral("SELECT COALESCE(KAKUDO,0) FROM M_AK WHERE AKNO=?"), {akno});
        if (!stored.isValid()) return false;
        set = QStringLiteral("KAKUDO=?");
        params << code;
        if (stored.toInt() != code) {
          set += QStringLiteral(",KAKUDO_OLD=?,KAKUDO_OLDYMD=?");
          params << stored.toInt() << ctx.clock.today().toString(QStringLiteral("yyyyMMdd"));
        }
        break;
      }
      case DealListField::LastVisit:
        set = QStringLiteral("LVYMD=?");
        params << dayValue(value.toString());
        break;
    }
    params << akno;
    if (db.execute(QStringLiteral("UPDATE M_AK SET ") + set + QStringLiteral(" WHERE AKNO=?"), params) != 1) return false;
    t.commit();
    return true;
  } catch (const RecordChangedRefusal& r) {
    // The lock goes before any message waits for the user.
    lock.release();
    PNX_MsgBox(ctx, r.message(), 48, QStringLiteral("警告"));
    if (gone) *gone = r.deleted();
    return false;
  } catch (const StoreRefusal& r) {
    lock.release();
    PNX_MsgBox(ctx, r.message(), 48, QStringLiteral("警告"));
    return false;
  } catch (const std::exception& e) {
    lock.releaseAfter(e);
    PNX_UnexpectedError(ctx, QStringLiteral("frmAKList_Update"), e);
    return false;
  }
}
