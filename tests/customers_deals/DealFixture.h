#pragma once

#include <QDate>
#include <functional>

#include "core/Codes.h"
#include "customers_deals/DealStore.h"

namespace csfix {

// Another user's 更新 of deal `akno` in a deal editor of his own, on his connection `db`: the
// deal and its estimate list as stored, `edit` on them and on his estimate cache (an estimate
// sheet he saved with the deal).
inline void saveAsAnotherUser(Db& db, int akno, const std::function<void(DealInput&, EstimateCache&)>& edit) {
  DealStore store(db);
  const std::optional<DealRecord> r = store.read(akno);
  DealInput in;
  in.akno = akno;
  in.akname = r->akname;
  in.tnno = r->tnno;
  in.csno = r->csno.value_or(0);
  in.jcym = r->jcym;
  in.urym = r->urym;
  in.akesseqText = r->akesseq ? QString::number(*r->akesseq) : QString();
  in.kakudo = r->kakudo;
  in.lvymd = r->lvymd;
  in.loadedRecord = r->asRead;
  in.loadedList = store.readEstimates(akno);
  const auto text = [](const auto& v) { return v ? QString::number(*v) : QString(); };
  for (const DealEstimateRow& e : in.loadedList)
    in.rows << DealGridRow{e.akesymd, e.uriage ? QString::number(*e.uriage / kCurrencyScale) : QString(),
                           e.arari ? QString::number(*e.arari / kCurrencyScale) : QString(), text(e.akestnno),
                           text(e.akesno), QString::number(e.akesseq)};
  EstimateCache cache;
  edit(in, cache);
  store.save(in, cache, QDate(2026, 12, 14));
}

inline void saveAsAnotherUser(Db& db, int akno, const std::function<void(DealInput&)>& edit) {
  saveAsAnotherUser(db, akno, [&](DealInput& in, EstimateCache&) { edit(in); });
}

}  // namespace csfix
