#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class RunContext;

// The customer and deal pickers and editors that the schedule-entry editor (frmSchedule)
// opens from its 顧客 and 案件 rows. The customers-and-deals area implements EntryPickers and
// registers it once at start with PNX_SetEntryPickers; the editor's picker and editor buttons
// stay disabled while the function behind them is not offered. Each call shows its dialog modally through
// ctx.dialogs.exec, above the entry editor (`parent`), and hands its result back; the entry
// editor writes it into its own CustomerNo / lblCustomer, AnkenNo / lblAnken.
//
// Header-only, so that the customers-and-deals area can register without linking the
// schedule screens.

// What the entry editor passes on.
struct EntryPickRequest {
  int bumonNo = 0;        // the editor's BumonNo: initial department filter (0 none)
  int tantoNo = 0;        // staff member of the entry: initial staff filter
  QString drymd;          // day of the entry, 'yyyymmdd'
  int seqNo = 0;          // DRSEQ of the entry
  QDate startDate;        // the editor's StartDate
  int customerNo = 0;     // the entry's customer (0 none)
  QString customerName;   // the customer name the editor shows (lblCustomer)
  int ankenNo = 0;        // the entry's deal (0 none)
  QString ankenName;      // the deal name the editor shows (lblAnken)
};

// A customer or deal handed back: its number and its name.
struct EntryPick {
  int number = 0;
  QString name;
};

// How an editor was left: nothing written, the record saved, or the record deleted.
enum class EntryEditOutcome { None, Saved, Deleted };

// Called with the customer the user chose, before the picker closes: false keeps the picker
// open (the caller has said why), true lets it close and hand the customer back.
using EntryPickAccept = std::function<bool(const EntryPick&)>;

class EntryPickers {
 public:
  // The four functions; an implementation may offer only some of them (the deal editor comes
  // with its own issue), and the openers enable their buttons by what is offered.
  enum Function { PickCustomer, PickDeal, EditCustomer, EditDeal };

  virtual ~EntryPickers() = default;
  virtual bool offers(Function f) const = 0;
  // The customer picker (顧客リスト), its search fields set from the request (the customer
  // name, else the setting OPTION^CSNAME; the department; the staff member). The customer
  // chosen (select button or double-click); none when it was closed without a choice.
  // `accept`, when given, is asked first (see EntryPickAccept).
  virtual std::optional<EntryPick> pickCustomer(RunContext& ctx, QWidget* parent, const EntryPickRequest& req,
                                                const EntryPickAccept& accept = {}) = 0;
  // The deal picker for the request's customer (criterion), staff member (or department when
  // none) and current deal (selected after the first search). The deal chosen; none when
  // closed without a choice.
  virtual std::optional<EntryPick> pickDeal(RunContext& ctx, QWidget* parent, const EntryPickRequest& req) = 0;
  // The customer editor on req.customerNo (0: a new customer; req.bumonNo / req.tantoNo
  // preselected for it). The customer saved, with the name as typed; none when nothing was
  // saved. `outcome`, when given, also tells a delete apart (a list searches again then).
  virtual std::optional<EntryPick> editCustomer(RunContext& ctx, QWidget* parent, const EntryPickRequest& req,
                                                EntryEditOutcome* outcome = nullptr) = 0;
  // The deal editor on req.ankenNo (0: a new deal) of req.customerNo. The deal saved, with the
  // name as typed; none when nothing was saved; `outcome` as for editCustomer.
  virtual std::optional<EntryPick> editDeal(RunContext& ctx, QWidget* parent, const EntryPickRequest& req,
                                            EntryEditOutcome* outcome = nullptr) = 0;
};

namespace entry_pickers_detail {
inline std::shared_ptr<EntryPickers>& registered() {
  static std::shared_ptr<EntryPickers> pickers;
  return pickers;
}
}  // namespace entry_pickers_detail

// Registers (or, with nullptr, removes) the pickers the entry editor uses.
inline void PNX_SetEntryPickers(std::shared_ptr<EntryPickers> pickers) {
  entry_pickers_detail::registered() = std::move(pickers);
}
// The registered pickers, or nullptr.
inline EntryPickers* PNX_EntryPickers() { return entry_pickers_detail::registered().get(); }
// Whether a function is offered (false while no pickers are registered).
inline bool PNX_EntryPickerOffered(EntryPickers::Function f) {
  EntryPickers* p = PNX_EntryPickers();
  return p && p->offers(f);
}
