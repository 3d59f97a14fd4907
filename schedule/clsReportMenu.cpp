#include "schedule/clsReportMenu.h"

#include <QSqlQuery>

#include "core/DeletedFlag.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/db/Db.h"
#include "schedule/DayReport.h"
#include "schedule/ReadTransaction.h"

namespace {

// The customer, deal, category and purpose the held entry names, as stored when it was copied
// or cut: the paste finds each again. A number that named nothing then has nothing to find.
QList<ChoiceAsRead> choicesOf(Db& db, const EntryRecord& e) {
  QList<ChoiceAsRead> out;
  const auto add = [&](const ChoiceKind& kind, const QVariantList& key) {
    QSqlQuery q = db.execExact(QString::fromUtf8(kind.sql), key);
    if (q.next()) out.append({&kind, key, q.value(0).toString(), PNX_IsDeleted(q.value(1))});
  };
  if (e.csno.value_or(0) > 0) add(kCustomerChoice, {*e.csno});
  if (e.akno.value_or(0) > 0) add(kDealChoice, {*e.akno});
  if (e.dvctno.value_or(0) > 0) {
    add(kCategoryChoice, {*e.dvctno});
    if (e.dvno.value_or(0) > 0) add(kPurposeChoice, {*e.dvctno, *e.dvno});
  }
  return out;
}

}  // namespace

clsReportMenu::clsReportMenu(RunContext& ctx) : m_ctx(ctx), m_store(ctx) {}

void clsReportMenu::holdEntry(int tnno, const QString& drymd, int drseq, bool copy, const QStringList& shown) {
  m_entryHeld = false;
  m_entryCopy = false;
  m_flg = false;
  std::optional<EntryRecord> row;
  const bool read = PNX_RunStoreAction(m_ctx, QStringLiteral("clsReportMenu_GetDR"), [&] {
    if (!shown.isEmpty()) {
      const std::optional<int> at = PNX_EntryShownAs(m_ctx, tnno, drymd, drseq, shown);
      if (!at) throw StoreRefusal(QString::fromUtf8(kEntryChangedText));
      drseq = *at;
    }
    ReadTransaction reads(m_ctx.db());
    row = m_store.read(tnno, drymd, drseq);
    if (row) m_entryChoices = choicesOf(m_ctx.db(), *row);
  });
  if (!read || !row) return;
  m_flg = true;
  m_entry = *row;
  m_entryHeld = true;
  m_entryCopy = copy;
}

void clsReportMenu::holdDay(int tnno, const QString& drymd, bool copy, const std::optional<QList<QStringList>>& shown) {
  m_dayHeld = false;
  m_dayCopy = false;
  m_dayFound = false;
  m_dayEntries.clear();
  m_staleView = false;
  QList<EntryRecord> entries;
  const bool read = PNX_RunStoreAction(m_ctx, QStringLiteral("clsReportMenu_GetDR_Day"), [&] {
    // The check and the read see one state of the day.
    ReadTransaction reads(m_ctx.db());
    if (shown && !PNX_DayShownAs(m_ctx, tnno, drymd, *shown)) {
      m_staleView = true;
      throw DayChangedRefusal(QString::fromUtf8(kDayChangedText));
    }
    entries = m_store.readDay(tnno, drymd);
  });
  if (!read) return;
  m_dayFound = !entries.isEmpty();
  if (!m_dayFound) return;
  if (!copy) m_dayEntries = entries;
  m_dayTnno = tnno;
  m_dayDrymd = drymd;
  m_dayHeld = true;
  m_dayCopy = copy;
}

void clsReportMenu::Copy(int prmlngTNNo, const QString& prmstrDRYMD, int prmintDRSEQ, const QStringList& shown) {
  holdEntry(prmlngTNNo, prmstrDRYMD, prmintDRSEQ, true, shown);
}

void clsReportMenu::Cut(int prmlngTNNo, const QString& prmstrDRYMD, int prmintDRSEQ, const QStringList& shown) {
  holdEntry(prmlngTNNo, prmstrDRYMD, prmintDRSEQ, false, shown);
}

void clsReportMenu::Copy_Day(int prmlngTNNo, const QString& prmstrDRYMD) {
  holdDay(prmlngTNNo, prmstrDRYMD, true);
}

void clsReportMenu::Cut_Day(int prmlngTNNo, const QString& prmstrDRYMD, const std::optional<QList<QStringList>>& shown) {
  holdDay(prmlngTNNo, prmstrDRYMD, false, shown);
}

bool clsReportMenu::Paste(int prmlngTNNO_New, const QString& prmstrDRYMD_New) {
  if (!m_entryHeld) return false;
  m_flg = false;
  m_staleView = false;
  const bool cut = !m_entryCopy;
  bool sourceGone = false;
  // The staff member of the target day is held to its number: there and not deleted.
  const QList<ChoiceAsRead> choices = QList<ChoiceAsRead>{{&kStaffChoice, {prmlngTNNO_New}, QString(), false}} + m_entryChoices;
  const bool ok = PNX_RunStoreAction(
      m_ctx, cut ? QStringLiteral("clsReportMenu_DeleteDR") : QStringLiteral("clsReportMenu_SetDR"), [&] {
        try {
          m_store.pasteEntry(m_entry, cut, prmlngTNNO_New, prmstrDRYMD_New, choices);
        } catch (const CutSourceChanged&) {
          sourceGone = true;
          throw;
        } catch (const ChoiceChangedRefusal&) {
          sourceGone = true;
          throw;
        }
      });
  // What was cut is no longer where it was cut, or what the entry names is gone or another's:
  // holding it on would only repeat the refusal.
  if (sourceGone) {
    m_entryHeld = false;
    m_staleView = true;
  }
  if (!ok) return false;
  if (cut) {
    m_entryHeld = false;
    return true;
  }
  m_flg = true;
  return true;
}

bool clsReportMenu::Paste_Day(int prmlngTNNO_New, const QString& prmstrDRYMD_New) {
  if (!m_dayHeld) return false;
  // A cut day pasted onto itself would remove what it pastes: it stays as it is.
  if (!m_dayCopy && m_dayTnno == prmlngTNNO_New && m_dayDrymd == prmstrDRYMD_New) return false;
  m_flg = false;
  m_staleView = false;
  const bool cut = !m_dayCopy;
  int pasted = 0;
  bool sourceChanged = false;
  const bool ok = PNX_RunStoreAction(m_ctx, QStringLiteral("clsReportMenu_SetDR_Day"), [&] {
    try {
      pasted = m_store.pasteDay(m_dayTnno, m_dayDrymd, cut, prmlngTNNO_New, prmstrDRYMD_New,
                                cut ? &m_dayEntries : nullptr);
    } catch (const CutSourceChanged&) {
      sourceChanged = true;
      throw;
    }
  });
  // The day cut is no longer as it was cut: holding it on would only repeat the refusal.
  if (sourceChanged) {
    m_dayHeld = false;
    m_dayFound = false;
    m_dayEntries.clear();
    m_staleView = true;
  }
  if (!ok || pasted == 0) return false;
  m_flg = true;
  if (cut) {
    m_dayHeld = false;
    m_dayFound = false;
    m_dayEntries.clear();
  }
  return true;
}
