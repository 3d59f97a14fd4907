#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "estimates/EstimateCache.h"
#include "estimates/EstimateFigures.h"
#include "shell/XlsReport.h"

class DateBox;
class DealEstimateHost;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class RunContext;
class SpreadGrid;
class UnshownValues;

// 見積書作成画面: one estimate of the open deal editor's active row, its header, its lines with
// their figures, the totals, tax and monthly lease fee. It reads and writes the deal editor's
// estimate cache only (the deal save stores it); it prints the estimate to the preview or
// saves it as a workbook, saving a new estimate with its deal first.
//
// The deal editor sets the members below, calls Initialize and shows the sheet modally; when
// it has closed (the close always writes the sheet to the cache) it reads the totals and the
// estimate's key back.
class frmReport_ES : public QDialog {
  Q_OBJECT
 public:
  frmReport_ES(RunContext& ctx, DealEstimateHost& host, QWidget* parent = nullptr);
  ~frmReport_ES() override;

  // --- set by the deal editor before Initialize
  QString TNNAME;       // the estimate row's registrant, kept
  int letAKESNO = 0;    // the estimate's cache key; 0 for a new one
  int CSNO = 0;         // the deal's customer
  int AKNO = 0;         // the deal; 0 while it is not saved
  void setCSNAME(const QString& name);  // shown and stored as given
  void setAKNAME(const QString& name);

  void Initialize();

  // --- read back after the close: the totals of the last write to the cache (fixed point)
  qint64 URIAGE() const { return m_uriage; }
  qint64 ARARI() const { return m_arari; }
  qint64 ARARIRATE() const { return m_arariRate; }
  int getAKESNO() const { return m_akesno; }
  // Whether the sheet was left otherwise than it opened (an edit, a print, a save as a book):
  // only then do its totals and key belong in the deal editor's row.
  bool changed() const { return m_changed; }
  // Whether the totals (売上額, 粗利額) are other than those the sheet opened with, or the
  // estimate is new: only then are they the row's figures. Totals only reckoned again, over
  // the same amounts, leave the row's stored figures as they are.
  bool totalsMoved() const;

  // --- the lines and their figures
  // Recomputes the figures of a line (all lines for line <= 0) when col is 2, 4, 6 or 7.
  void spdList_RowRefresh(int col, int line);
  // Totals boxes and row, then tax and lease fee.
  void frmReport_ES_RefreshData();
  void frmReport_ES_TaxRefresh();
  void frmReport_ES_LeaseRefresh();
  // An empty style reads the line's style ("align~bold~comment"); a given one is applied.
  QString frmReport_ES_GetCellMode(int line, const QString& style);
  void frmReport_ES_ComboSet();
  // The sheet from the cache, and back to the cache.
  void frmReport_ES_GetData();
  bool frmReport_ES_SetData();

  // --- commands
  void cmdPrint_Click();
  void cmdFolder_Click();
  void mnuReport_ESAdd_Click();
  void mnuReport_ESDel_Click();
  void mnuReport_ESUp_Click();
  void mnuReport_ESDown_Click();
  void mnuReport_ESNomalRow_Click();
  void mnuReport_ESCommentRow_Click();
  void setNameBold(bool bold);        // 文字スタイル 標準 / 太字
  void setNameAlignment(int code);    // 表示位置 0 left, 1 right, 2 centre
  // The right mouse button on a cell of the lines grid (col/row -1 outside the cells).
  void spdList_RightClick(int col, int row, const QPoint& globalPos);

  // --- controls, by their old names
  QLineEdit* txtCustomer;
  QLineEdit* txtAKName;
  QComboBox* cmbCSTNName;
  QComboBox* cmbDeliPlace;
  QComboBox* cmbDeliDate;
  QComboBox* cmbPayment;
  QComboBox* cmbLimitDate;
  QLineEdit* txtPrintYMD;
  QLineEdit* txtESNO;
  QRadioButton* OptTax1;    // 税込
  QRadioButton* OptTax2;    // 税別
  QRadioButton* OptLease1;  // 非表示
  QRadioButton* OptLease2;  // 表示
  QLineEdit* txtLeaseC;
  QLineEdit* txtLeaseRate;
  QLineEdit* txtCTLeaseRate;
  QPlainTextEdit* txtNotes;
  QCheckBox* chkYMD;  // the issue-date picker's check box
  DateBox* dtpYMD;
  SpreadGrid* spdList;
  SpreadGrid* spdListKei;
  QLineEdit* txtGokei;
  QLineEdit* txtCostKei;
  QLineEdit* txtArariKei;
  QLineEdit* txtArariRate;
  QLineEdit* txtTax;
  QLineEdit* txtESMoney;
  QLineEdit* txt5Lease;
  QLabel* lblTaxMoney;
  QLabel* lblESMoney;
  QLabel* lbl5Lease;
  QPushButton* cmdPrint;
  QPushButton* cmdFolder;
  QPushButton* cmdCancel;
  QMenu* mnuReport_ES;
  QMenu* mnuReport_ESFont;
  QMenu* mnuReport_ESStyle;
  XlsReport XlsPR;

  // Lines as the grid holds them; the maximum the sheet takes.
  int lineCount() const;
  int maxLines() const { return m_maxLines; }

 public slots:
  void done(int result) override;

 private:
  // What the sheet holds, as the cache stores it.
  struct Contents {
    EstimateHeader header;
    QMap<int, EstimateLine> lines;
    bool operator==(const Contents&) const = default;
  };
  Contents contents();
  void buildControls();
  void setUpGrids();
  QList<EstimateLineFigures> lineFigures() const;
  EstimateLineInput lineInput(int line) const;
  // The warning for a typed quantity or price that would carry a line's or the totals' figure
  // beyond its limit; empty when it fits.
  QString entryOverflow(int col, int row, const QString& typed) const;
  void makeCommentRow(int line);
  void makeNormalRow(int line);
  void copyLine(int from, int to);
  void moveLine(int from, int to);
  bool checkLine(int* line);
  // `widths` keeps the widths of the texts measured so far, for a fit of several columns.
  void fitColumn(int col, QHash<QString, int>* widths = nullptr);
  void fitColumns();
  bool checkLeaseRates();
  void OptTax_Click();
  void OptLease_Click();
  void refreshAfterEdit(int col, int row);
  void setNotesLimited();
  QString notesText() const;
  void logAction(const QString& tag);

  RunContext& m_ctx;
  DealEstimateHost& m_host;
  int m_akesno = 0;
  int m_maxLines = 20;
  int m_smallNumber = 0;
  qint64 m_taxRate = 0;
  bool m_loading = false;
  bool m_unloaded = false;
  QString m_lastNotes;
  qint64 m_uriage = 0;
  qint64 m_arari = 0;
  qint64 m_arariRate = 0;
  // The sheet as it opened, and whether it has been left otherwise.
  std::optional<Contents> m_opened;
  bool m_changed = false;
  // The totals (売上額, 粗利額) as the sheet opened on an estimate the deal editor holds; none
  // for a new estimate.
  std::optional<std::pair<qint64, qint64>> m_openedTotals;
  // A line read from the document shows its stored amount (PNX_EstimateKeptAmounts) while its
  // quantity and price are as they opened; by the line it was read as (an index into
  // m_loadedLines), none for a line whose amount is reckoned.
  struct KeptAmount {
    qint64 quantity = 0;
    qint64 unitPrice = 0;
    qint64 amount = 0;
  };
  QList<std::optional<KeptAmount>> m_keptAmounts;
  std::optional<KeptAmount> keptAmountOf(const QMap<int, qint64>& kept, int lineNo, int row) const;
  std::optional<qint64> keptAmount(int line, qint64 quantity, qint64 unitPrice) const;
  // The tool tip of a line's 金額 that is kept as stored beside another reckoning.
  QString keptAmountTip(int line) const;
  // The header and lines as the cache held them when the sheet opened (for a new sheet, the
  // defaults as set), the number each of those lines was read from the database as
  // (EstimateCache::lineReadAs), and for each line of the grid the line it was read as (an index
  // into m_loadedLines, -1 for a line added since): a field or cell the user left as it showed
  // keeps its value, and the deal save its stored value.
  EstimateHeader m_loadedHeader;
  QList<EstimateLine> m_loadedLines;
  QList<int> m_loadedReadAs;
  QList<int> m_lineOrigins;
  Contents keptContents();
  // For each line of the grid, the number of the stored line it was read as; 0 for one added.
  QMap<int, int> lineReadAs() const;
  // The stored values of the document's lines that their cells cannot show, for the opening's
  // one warning.
  void nameUnshownLines(UnshownValues& unshown);
  // The document as the cache now holds it becomes the sheet as opened (after it was stored
  // from the sheet).
  void takeCacheAsOpened();

};

// Registers the sheet as the deal editor's 見積書 opener.
void PNX_RegisterEstimateSheet();
