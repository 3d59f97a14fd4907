#include "core/ChoiceAsRead.h"

#include <QSqlQuery>

#include "core/DeletedFlag.h"
#include "platform/db/Db.h"

const ChoiceKind kCategoryChoice{"SELECT CTNAME, DEL_FLG FROM M_CT WHERE CTNO = ?", "分類カテゴリ",
                                 "SELECT CTNO FROM M_CT WHERE TRIM(CTNAME) = ?"};
// The purpose's 実績 row (STATUS 2) stands for the purpose, as the entry editor offers it.
const ChoiceKind kPurposeChoice{
    "SELECT DVNAME, DEL_FLG FROM M_DV WHERE DVCTNO = ? AND DVNO = ?", "目的",
    "SELECT DVNO FROM M_DV WHERE DVCTNO = ? AND TRIM(DVNAME) = ? AND STATUS = 2"};
const ChoiceKind kStaffChoice{"SELECT TNNAME, DEL_FLG FROM M_TN WHERE TNNO = ?", "担当者",
                              "SELECT TNNO FROM M_TN WHERE TRIM(TNNAME) = ?"};
const ChoiceKind kCustomerChoice{"SELECT CSNAME, DEL_FLG FROM M_CS WHERE CSNO = ?", "顧客",
                                 "SELECT CSNO FROM M_CS WHERE TRIM(CSNAME) = ?"};
const ChoiceKind kDealChoice{"SELECT AKNAME, DEL_FLG FROM M_AK WHERE AKNO = ?", "案件",
                             "SELECT AKNO FROM M_AK WHERE TRIM(AKNAME) = ?"};
const ChoiceKind kOfficeChoice{"SELECT BSNAME, DEL_FLG FROM M_BS WHERE BSNO = ?", "事業所",
                               "SELECT BSNO FROM M_BS WHERE TRIM(BSNAME) = ?"};
const ChoiceKind kDepartmentChoice{"SELECT BMNAME, DEL_FLG FROM M_BM WHERE BMNO = ?", "部門",
                                   "SELECT BMNO FROM M_BM WHERE TRIM(BMNAME) = ?"};

const ChoiceRefusalWords kSaveRefusalWords{"選択した", "画面を開いた後に", "保存", nullptr,
                                           "選び直してから、もう一度更新してください。"};
// A list writes a cell as it is left, with no 更新: the cell is typed again.
const ChoiceRefusalWords kListCellRefusalWords{"選択した", "画面を開いた後に", "保存", nullptr,
                                               "選び直してから、もう一度入力してください。"};
// The plan has no 更新: a day is booked by a double click, and the plan is read again.
const ChoiceRefusalWords kPlanBookingRefusalWords{"選択した", "計画を表示した後に", "予約", "計画",
                                                  "内容を確認してから、予約する日をもう一度ダブルクリックしてください。"};
// A refused paste lets the entry go: it is copied or cut again once the calendar shows it anew.
const ChoiceRefusalWords kEntryPasteRefusalWords{"貼り付けるスケジュールの", "コピーまたは切り取りの後に", "貼り付け", "スケジュール",
                                                 "内容を確認してから、もう一度コピーまたは切り取りして貼り付けてください。"};

QString PNX_ChoiceChangedText(const ChoiceAsRead& choice, const ChoiceRefusalWords& words) {
  const QString word = QString::fromUtf8(choice.kind->word);
  const QString name = choice.name.trimmed();
  const QString what = QString::fromUtf8(words.whose) + word +
                       (name.isEmpty() ? QString() : QStringLiteral("「") + name + QStringLiteral("」"));
  return what + QStringLiteral("は、") + QString::fromUtf8(words.since) +
         QStringLiteral("他のユーザまたはCSVの取込で削除または変更されました。\r\n") + QString::fromUtf8(words.stopped) +
         QStringLiteral("を中止し、") + (words.rereads ? QString::fromUtf8(words.rereads) : word) +
         QStringLiteral("を読み込み直します。") + QString::fromUtf8(words.next);
}

namespace {

bool stillAsRead(Db& db, const ChoiceAsRead& c) {
  QSqlQuery q = db.execExact(QString::fromUtf8(c.kind->sql), c.key);
  // Names are compared without blanks around them, as the screens show them; a choice shown
  // without a name is held to its number.
  return q.next() &&
         (c.name.trimmed().isEmpty() ||
          (q.value(0).isNull() ? QString() : q.value(0).toString()).trimmed() == c.name.trimmed()) &&
         (c.deleted || !PNX_IsDeleted(q.value(1)));
}

}  // namespace

void PNX_ConfirmChoices(Db& db, const QList<ChoiceAsRead>& choices, const ChoiceRefusalWords& words) {
  for (const ChoiceAsRead& c : choices)
    if (!stillAsRead(db, c)) throw ChoiceChangedRefusal(PNX_ChoiceChangedText(c, words));
}

std::optional<ChoiceAsRead> PNX_ChoiceFoundAgain(Db& db, const ChoiceAsRead& choice,
                                                 const std::optional<QVariantList>& keyBefore) {
  const QVariantList before = keyBefore ? *keyBefore : choice.key.mid(0, choice.key.size() - 1);
  if (!keyBefore || *keyBefore == choice.key.mid(0, choice.key.size() - 1))
    if (stillAsRead(db, choice)) return choice;
  const QString name = choice.name.trimmed();
  if (name.isEmpty()) return std::nullopt;
  QSqlQuery q = db.exec(QString::fromUtf8(choice.kind->byNameSql) + QStringLiteral(" AND ") + PNX_LiveSql(),
                        QVariantList(before) << name);
  if (!q.next()) return std::nullopt;
  const QVariant key = q.value(0);
  // Two live records of the name: neither is surely the one the user chose.
  if (q.next()) return std::nullopt;
  return ChoiceAsRead{choice.kind, QVariantList(before) << key, name, false};
}
