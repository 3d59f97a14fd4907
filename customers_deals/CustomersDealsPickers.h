#pragma once

#include <functional>
#include <optional>

#include "schedule/EntryPickers.h"

// The customer and deal pickers and editors of this area, for the screens of other areas
// (schedule/EntryPickers.h) and for this area's own screens (the deal picker's customer
// filter, the lists, the deal editor), which call the functions below directly.
class CustomersDealsPickers : public EntryPickers {
 public:
  bool offers(Function f) const override;
  std::optional<EntryPick> pickCustomer(RunContext& ctx, QWidget* parent, const EntryPickRequest& req,
                                        const EntryPickAccept& accept = {}) override;
  std::optional<EntryPick> pickDeal(RunContext& ctx, QWidget* parent, const EntryPickRequest& req) override;
  std::optional<EntryPick> editCustomer(RunContext& ctx, QWidget* parent, const EntryPickRequest& req,
                                        EntryEditOutcome* outcome = nullptr) override;
  std::optional<EntryPick> editDeal(RunContext& ctx, QWidget* parent, const EntryPickRequest& req,
                                    EntryEditOutcome* outcome = nullptr) override;
};

// The customer picker frmCSView: req.customerName (else OPTION^CSNAME), req.bumonNo and
// req.tantoNo preset its search; `accept` as in EntryPickers.
std::optional<EntryPick> PNX_PickCustomer(RunContext& ctx, QWidget* parent, const EntryPickRequest& req,
                                          const EntryPickAccept& accept = {});
// The deal picker frmAKView: req.customerNo / customerName (customer filter), tantoNo (else
// bumonNo), ankenName (name filter of the first search), ankenNo (made current).
std::optional<EntryPick> PNX_PickDeal(RunContext& ctx, QWidget* parent, const EntryPickRequest& req);
// The customer editor frmCSEdit on req.customerNo (0: a new customer, req.bumonNo and
// req.tantoNo preselected; both 0: the remembered department and staff member).
std::optional<EntryPick> PNX_EditCustomer(RunContext& ctx, QWidget* parent, const EntryPickRequest& req,
                                          EntryEditOutcome* outcome = nullptr);

// The deal editor registers itself here (from registerCustomersDealsScreens); while none is
// registered, editDeal is not offered and gives none.
using DealEditorFunction =
    std::function<std::optional<EntryPick>(RunContext&, QWidget*, const EntryPickRequest&, EntryEditOutcome*)>;
void PNX_SetDealEditor(DealEditorFunction editor);
