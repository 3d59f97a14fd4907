/*
 * Opens the customer and deal dialogs for an entry screen and returns what the user picked or
 * saved. CustomersDealsPickers forwards each call to the free function of the same purpose. Deal
 * editing is not built here: a function registered with PNX_SetDealEditor is stored and called.
 * Without one, editDeal returns none and offers reports EditDeal as unavailable.
 */
#include "customers_deals/CustomersDealsPickers.h"

#include "core/RunContext.h"
#include "customers_deals/frmAKView.h"
#include "customers_deals/frmCSEdit.h"
#include "customers_deals/frmCSView.h"
#include "platform/run/DialogRunner.h"

namespace {

DealEditorFunction& dealEditor() {
  // A single editor for the whole program, empty until PNX_SetDealEditor sets it; a later call
  // replaces it.
  static DealEditorFunction editor;
  return editor;
}

// A picker is on view before its first search, so that the first rows of a long list show
// while the rest are read.
void showBeforeSearch(QDialog& dialog) {
  // Modality is set before show, so other windows are blocked while the first search runs, before
  // ctx.dialogs.exec starts the dialog's loop.
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
}

}  // namespace

void PNX_SetDealEditor(DealEditorFunction editor) { dealEditor() = std::move(editor); }

std::optional<EntryPick> PNX_PickCustomer(RunContext& ctx, QWidget* parent, const EntryPickRequest& req,
                                          const EntryPickAccept& accept) {
  // The dialog belongs to the parent's top-level window rather than the parent widget itself; a
  // null parent leaves it without an owner.
  frmCSView dialog(ctx, parent ? parent->window() : nullptr);
  dialog.setTantoNo(req.tantoNo);
  dialog.setBumonNo(req.bumonNo);
  dialog.setCSNAME(req.customerName);
  dialog.setAccept(accept);
  showBeforeSearch(dialog);
  dialog.DspData(true);
  ctx.dialogs.exec(dialog);
  // The dialog lives on this stack frame, so its choice is read after exec returns and before it
  // is destroyed.
  return dialog.chosen();
}

std::optional<EntryPick> PNX_PickDeal(RunContext& ctx, QWidget* parent, const EntryPickRequest& req) {
  frmAKView dialog(ctx, parent ? parent->window() : nullptr);
  dialog.setCustomerNo(req.customerNo);
  dialog.setCustomerName(req.customerName);
  dialog.setAnkenNo(req.ankenNo);
  dialog.setTantoNo(req.tantoNo);
  dialog.setBumonNo(req.bumonNo);
  dialog.setAKNAME(req.ankenName);
  showBeforeSearch(dialog);
  dialog.DspData(true);
  ctx.dialogs.exec(dialog);
  return dialog.chosen();
}

std::optional<EntryPick> PNX_EditCustomer(RunContext& ctx, QWidget* parent, const EntryPickRequest& req,
                                          EntryEditOutcome* outcome) {
  frmCSEdit dialog(ctx, parent ? parent->window() : nullptr);
  dialog.setCSNO(req.customerNo);
  dialog.setBMNO(req.bumonNo);
  dialog.setTNNO(req.tantoNo);
  dialog.DspData();
  ctx.dialogs.exec(dialog);
  // The outcome is written only when the caller passes a place for it.
  if (outcome) *outcome = dialog.outcome();
  return dialog.saved();
}

bool CustomersDealsPickers::offers(Function f) const {
  // Every function other than EditDeal is always offered.
  return f != EditDeal || bool(dealEditor());
}

std::optional<EntryPick> CustomersDealsPickers::pickCustomer(RunContext& ctx, QWidget* parent,
                                                             const EntryPickRequest& req,
                                                             const EntryPickAccept& accept) {
  return PNX_PickCustomer(ctx, parent, req, accept);
}

std::optional<EntryPick> CustomersDealsPickers::pickDeal(RunContext& ctx, QWidget* parent,
                                                         const EntryPickRequest& req) {
  return PNX_PickDeal(ctx, parent, req);
}

std::optional<EntryPick> CustomersDealsPickers::editCustomer(RunContext& ctx, QWidget* parent,
                                                             const EntryPickRequest& req, EntryEditOutcome* outcome) {
  return PNX_EditCustomer(ctx, parent, req, outcome);
}

std::optional<EntryPick> CustomersDealsPickers::editDeal(RunContext& ctx, QWidget* parent, const EntryPickRequest& req,
                                                         EntryEditOutcome* outcome) {
  // Reset first, so a caller sees None when no editor is registered.
  if (outcome) *outcome = EntryEditOutcome::None;
  if (!dealEditor()) return std::nullopt;
  return dealEditor()(ctx, parent, req, outcome);
}
