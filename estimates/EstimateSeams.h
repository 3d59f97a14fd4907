#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

class EstimateCache;
class QWidget;
class RunContext;

// How the deal editor (frmAKEdit, customers_deals/) and the estimate screens (the estimate
// sheet and the estimate workbook, estimates/) meet without linking each other's widgets.
// The deal editor implements DealEstimateHost; the estimate screens register their openers
// here once at start (from their register...Screens call) and reach back only through the
// host. While an opener is not registered, the deal editor's matching command is disabled.
//
// Header-only, so that both areas can use it whichever library they sit in.

// What one save without closing came to.
enum class DealSaveOutcome {
  Saved,     // the deal, its estimate list and the cached estimates are stored
  Refused,   // not written: the lock was not taken, or the stored list changed meanwhile
             // (the user has been told why)
  Failed     // not written: a step failed and the whole save was rolled back (told too)
};

// A row of a deal's estimate list that a workbook return has just written (T_AKES).
struct ReturnedEstimateRow {
  int akno = 0;
  int akesseq = 0;
  bool operator==(const ReturnedEstimateRow&) const = default;
};

// A row of a deal's estimate list as stored (T_AKES), read as the deal editor reads its list:
// the date trimmed, a Null as none. 起動 compares the row the editor shows with the row stored.
struct EstimateRowAsRead {
  int akesseq = 0;
  QString akesymd;
  std::optional<qint64> uriage;  // fixed point
  std::optional<qint64> arari;
  std::optional<int> akestnno;
  std::optional<int> akesno;
  bool operator==(const EstimateRowAsRead&) const = default;
};

// The deal editor that is open, as the estimate screens see it. Grid rows and columns are
// 1-based, columns as the estimate list shows them: 1 applied mark, 2 登録日, 3 売上額,
// 4 粗利額, 5 利率, 6 登録者, 7 担当者№, 8 SEQ, 9 見積書№ (stored numbers only; a row's
// temporary key is reached through activeEstimateNo).
class DealEstimateHost {
 public:
  virtual ~DealEstimateHost() = default;

  // The editor's dialog, as the parent of a screen opened from it.
  virtual QWidget* hostWidget() = 0;
  // getAKNO: the deal number; 0 for a deal not saved yet.
  virtual int dealNo() const = 0;
  // The deal name (txtAKName), the customer number (CSNO, 0 none) and name (txtCustomer).
  virtual QString dealName() const = 0;
  virtual int customerNo() const = 0;
  virtual QString customerName() const = 0;

  // The estimate list: the number of rows, the active row (0 when none), a cell's text.
  // While the estimate sheet is open the active row is the row it was opened for, and 0 once
  // the editor has read its list again without that row (a refused save).
  virtual int rowCount() const = 0;
  virtual int activeRow() const = 0;
  virtual QString cellText(int row, int column) const = 0;

  // getAKESNO: the estimate number in column 9 of the active row; none when that cell is
  // empty or not a number (no active row included).
  virtual std::optional<int> activeEstimateNo() const = 0;
  // AKESNO: writes an estimate number (a temporary key for a new estimate) into column 9 of
  // the active row.
  virtual void setActiveEstimateNo(int akesno) = 0;
  // Writes an estimate's totals into the active row: 売上額 and 粗利額 (fixed point, whole yen)
  // and 利率 (fixed point, percent), each of them, 0 included.
  virtual void writeActiveTotals(qint64 uriage, qint64 arari, qint64 arariRate) = 0;

  // The estimate documents held while the editor is open (see EstimateCache.h).
  virtual EstimateCache& estimateCache() = 0;

  // AKUpdate: saves the deal, its estimate list and the cached estimates without closing the
  // editor, with the editor's own lock, checks and messages ("案件情報を更新しました。").
  // Afterwards dealNo() is the deal's number and column 9 of every row the stored number
  // (a temporary key replaced by the number its estimate got). The estimate sheet asks its own
  // registration question ("新規作成の場合、...") before it calls this.
  virtual DealSaveOutcome saveWithoutClosing() = 0;
  // Whether the editor holds changes that are not saved yet (fields, list rows, cached
  // estimates). 起動 saves first only then, or for a new deal; an editor that cannot tell
  // says true, so that the workbook never starts from a list the database does not hold.
  virtual bool hasUnsavedChanges() const { return true; }

  // The stored row that grid row `row` shows, as the editor read it; none for a row not read
  // as stored (added since) or an editor that cannot tell, which 起動 then refuses.
  virtual std::optional<EstimateRowAsRead> rowAsRead(int row) const {
    Q_UNUSED(row);
    return std::nullopt;
  }
  // After 起動 or a workbook return of this editor's deal was refused because the row is no
  // longer as handed: the estimate list is read again as a refused save reads it, when it is
  // no longer as stored.
  virtual void readEstimateListAgain() {}
  // Asked after the user's はい to "見積書の更新を反映させますか？" and before anything is written:
  // false keeps what this editor holds for a row of its deal that has changes not saved yet
  // (after its own question), and that row's return is not written. True for any other row.
  virtual bool takesReturn(const ReturnedEstimateRow& row) {
    Q_UNUSED(row);
    return true;
  }

  // ExcelInit: shows the rows the workbook's hand-back has just written (`rows`, of any deal;
  // those of this editor's deal count), and the rows another user changed meanwhile that the
  // editor has not; the fields and the other rows stay as the user left them, and the save's
  // check of the stored list takes the list as now stored. Where another user's change meets
  // one of the editor's, the whole list is read again (after a question when the editor holds
  // list changes). Called after the hand-back's commit; the question whether to take the
  // returns was asked before anything was written.
  virtual void excelInit(const QList<ReturnedEstimateRow>& rows) = 0;
};

// What the deal editor hands to the estimate sheet (frmReport_ES) for the active row.
struct EstimateSheetRequest {
  QString tnName;   // TNNAME: column 6 of the active row (登録者)
  int akesno = 0;   // letAKESNO: column 9, 0 when empty (a new estimate)
  int csno = 0;     // the deal's customer
  int akno = 0;     // the deal, 0 when not saved yet
  QString csName;   // txtCustomer
  QString akName;   // txtAKName
};

// What the sheet hands back when it has closed.
struct EstimateSheetResult {
  qint64 uriage = 0;     // URIAGE, fixed point (whole yen)
  qint64 arari = 0;      // ARARI, fixed point
  qint64 arariRate = 0;  // ARARIRATE, fixed point percent (two decimals shown)
  int akesno = 0;        // getAKESNO: the estimate's cache key after editing
  // False when the sheet was closed as it opened: the row keeps its figures and its key.
  bool changed = true;
  // False when the totals are those the sheet opened with (an estimate the editor held): the
  // row keeps its 売上額, 粗利額 and 利率, whatever the sheet's totals reckon them as.
  bool totalsMoved = true;
};

// Opens the estimate sheet modally above host.hostWidget() (through ctx.dialogs) and returns
// when it has closed. The deal editor has loaded a stored estimate into the cache before.
using EstimateSheetOpener =
    std::function<EstimateSheetResult(RunContext& ctx, DealEstimateHost& host, const EstimateSheetRequest& req)>;

// 起動: hands the active row of the host's list to the estimate workbook (frmAKEdit_BootExcel).
// The deal editor has checked that the list has rows and a row is active.
using EstimateWorkbookStarter = std::function<void(RunContext& ctx, DealEstimateHost& host)>;

namespace estimate_seams_detail {
inline EstimateSheetOpener& sheetOpener() {
  static EstimateSheetOpener f;
  return f;
}
inline EstimateWorkbookStarter& workbookStarter() {
  static EstimateWorkbookStarter f;
  return f;
}
inline DealEstimateHost*& openHost() {
  static DealEstimateHost* host = nullptr;
  return host;
}
}  // namespace estimate_seams_detail

// Registers (or, with an empty function, removes) the estimate sheet opener (見積書).
inline void PNX_SetEstimateSheetOpener(EstimateSheetOpener opener) {
  estimate_seams_detail::sheetOpener() = std::move(opener);
}
inline const EstimateSheetOpener& PNX_EstimateSheetOpener() { return estimate_seams_detail::sheetOpener(); }

// Registers (or removes) the estimate workbook's hand-over (起動).
inline void PNX_SetEstimateWorkbookStarter(EstimateWorkbookStarter starter) {
  estimate_seams_detail::workbookStarter() = std::move(starter);
}
inline const EstimateWorkbookStarter& PNX_EstimateWorkbookStarter() {
  return estimate_seams_detail::workbookStarter();
}

// The deal editor that is open (at most one: it is modal), or nullptr. The editor sets itself
// when it opens and clears itself when it closes; the workbook's hand-back calls excelInit()
// on it.
inline void PNX_SetOpenDealEstimateHost(DealEstimateHost* host) { estimate_seams_detail::openHost() = host; }
inline DealEstimateHost* PNX_OpenDealEstimateHost() { return estimate_seams_detail::openHost(); }
