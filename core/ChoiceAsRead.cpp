#include "core/ChoiceAsRead.h"

#include <QSqlQuery>

#include "platform/db/Db.h"

const ChoiceKind kCategoryChoice{"SELECT CTNAME, COALESCE(DEL_FLG, 0) FROM M_CT WHERE CTNO = ?", "分類カテゴリ"};
const ChoiceKind kPurposeChoice{"SELECT DVNAME, COALESCE(DEL_FLG, 0) FROM M_DV WHERE DVCTNO = ? AND DVNO = ?", "目的"};
const ChoiceKind kStaffChoice{"SELECT TNNAME, COALESCE(DEL_FLG, 0) FROM M_TN WHERE TNNO = ?", "担当者"};
const ChoiceKind kCustomerChoice{"SELECT CSNAME, COALESCE(DEL_FLG, 0) FROM M_CS WHERE CSNO = ?", "顧客"};
const ChoiceKind kDealChoice{"SELECT AKNAME, COALESCE(DEL_FLG, 0) FROM M_AK WHERE AKNO = ?", "案件"};
const ChoiceKind kOfficeChoice{"SELECT BSNAME, COALESCE(DEL_FLG, 0) FROM M_BS WHERE BSNO = ?", "事業所"};
const ChoiceKind kDepartmentChoice{"SELECT BMNAME, COALESCE(DEL_FLG, 0) FROM M_BM WHERE BMNO = ?", "部門"};

QString PNX_ChoiceChangedText(const ChoiceAsRead& choice) {
  const QString word = QString::fromUtf8(choice.kind->word);
  const QString name = choice.name.trimmed();
  const QString what = name.isEmpty() ? QStringLiteral("選択した") + word
                                      : QStringLiteral("選択した") + word + QStringLiteral("「") + name + QStringLiteral("」");
  return what + QStringLiteral("は、画面を開いた後に他のユーザまたはCSVの取込で削除または変更されました。\r\n保存を中止し、") +
         word + QStringLiteral("を読み込み直します。選び直してから、もう一度更新してください。");
}

void PNX_ConfirmChoices(Db& db, const QList<ChoiceAsRead>& choices) {
  for (const ChoiceAsRead& c : choices) {
    QSqlQuery q = db.execExact(QString::fromUtf8(c.kind->sql), c.key);
    // Names are compared without blanks around them, as the screens show them; a choice shown
    // without a name is held to its number.
    const bool same = q.next() &&
                      (c.name.trimmed().isEmpty() ||
                       (q.value(0).isNull() ? QString() : q.value(0).toString()).trimmed() == c.name.trimmed()) &&
                      (c.deleted || q.value(1).toInt() == 0);
    if (!same) throw ChoiceChangedRefusal(PNX_ChoiceChangedText(c));
  }
}
