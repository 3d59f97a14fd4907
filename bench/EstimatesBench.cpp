// The estimate sheet's rows: its first opening in a run, any later one, and its print.
#include "BenchRows.h"

#include <QSqlQuery>

#include "customers_deals/DealStore.h"
#include "estimates/EstimateCache.h"
#include "estimates/EstimateSeams.h"
#include "estimates/EstimateSheetData.h"
#include "estimates/EstimateStore.h"
#include "estimates/ReportESPrint.h"
#include "estimates/frmReport_ES.h"
#include "schedule/ReadTransaction.h"

namespace {

// The deal editor as the estimate sheet sees it: a cache and an active row; the bench never
// saves through it.
class BenchDealHost : public DealEstimateHost {
 public:
  QWidget* hostWidget() override { return nullptr; }
  int dealNo() const override { return 0; }
  QString dealName() const override { return {}; }
  int customerNo() const override { return 0; }
  QString customerName() const override { return {}; }
  int rowCount() const override { return 1; }
  int activeRow() const override { return 1; }
  QString cellText(int, int) const override { return {}; }
  std::optional<int> activeEstimateNo() const override { return std::nullopt; }
  void setActiveEstimateNo(int) override {}
  void writeActiveTotals(qint64, qint64, qint64) override {}
  EstimateCache& estimateCache() override { return cache; }
  DealSaveOutcome saveWithoutClosing() override { return DealSaveOutcome::Refused; }
  void excelInit(const QList<ReturnedEstimateRow>&) override {}
  EstimateCache cache;
};

}  // namespace

void addEstimateRows(Bench& b, std::vector<Op>& ops) {
  Db& db = b.db();
  RunContext& ctx = *b.ctx;

  // The estimate sheet on a stored document of about twenty lines (the deal editor loads it
  // into its cache first), its first opening in a run (the unit list grouped over every line
  // stored) and any later one, and the estimate print to the preview.
  {
    struct Doc {
      int akesno = 0, akno = 0, csno = 0;
    };
    auto doc = std::make_shared<Doc>();
    {
      QSqlQuery q = db.exec(QStringLiteral(
          "SELECT FIRST 1 D.AKESNO, D.AKNO, D.CSNO FROM T_AKES_D D WHERE D.CSNO IS NOT NULL"
          " AND (SELECT COUNT(*) FROM T_AKESBR B WHERE B.AKESNO = D.AKESNO AND B.AKNO = D.AKNO) >= 15"
          " ORDER BY D.AKESNO DESC"));
      if (q.next()) *doc = Doc{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
    }
    auto host = std::make_shared<BenchDealHost>();
    auto sheet = std::make_shared<std::unique_ptr<frmReport_ES>>();
    auto openSheet = [&ctx, &b, host, sheet, doc] {
      host->cache.clear();
      {
        ReadTransaction reads(ctx.db());
        mdlReport_ES_GetES(ctx.db(), host->cache, doc->akno, doc->akesno);
      }
      *sheet = std::make_unique<frmReport_ES>(ctx, *host, b.frame);
      (*sheet)->letAKESNO = doc->akesno;
      (*sheet)->CSNO = doc->csno;
      (*sheet)->AKNO = doc->akno;
      (*sheet)->setCSNAME(QStringLiteral("顧客"));
      (*sheet)->setAKNAME(QStringLiteral("案件"));
      (*sheet)->Initialize();
      (*sheet)->show();
      paintNow();
      return qint64((*sheet)->lineCount());
    };
    auto sheetReads = [&db, doc](bool units) {
      return inOneTransaction(db, [&] {
        qint64 rows = readAll(db, QStringLiteral("SELECT * FROM T_AKES_D WHERE AKNO = ? AND AKESNO = ?"),
                              {doc->akno, doc->akesno});
        rows += readAll(db, QStringLiteral("SELECT * FROM T_AKESBR WHERE AKNO = ? AND AKESNO = ? ORDER BY AKBRSEQ"),
                        {doc->akno, doc->akesno});
        // The five history lists in one statement, as the sheet reads them.
        QStringList selects;
        QVariantList params;
        int n = 0;
        for (const char* c : {"CSTNNAME", "DELI_PLACE", "DELI_DATE", "PAYMENT", "LIMITDATE"}) {
          selects << QStringLiteral("SELECT %1, COUNT(%2), %2 FROM T_AKES_D WHERE CSNO = ? AND %2 <> '' GROUP BY %2")
                         .arg(n++)
                         .arg(QLatin1String(c));
          params << doc->csno;
        }
        rows += readAll(db, selects.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1, 2 DESC, 3"), params);
        if (units)
          rows += readAll(db, QStringLiteral("SELECT SUU, UNIT FROM T_AKESBR_UNIT WHERE SUU > 0 AND UNIT <> ''"
                                             " ORDER BY 1 DESC, 2"));
        return rows;
      });
    };
    Op first{QStringLiteral("estimate sheet: first opening in a run"), QStringLiteral("read"), 100};
    first.before = [&ctx] { PNX_ForgetEstimateUnits(ctx); };
    first.screen = openSheet;
    first.after = [sheet] { closeAndDelete(*sheet); };
    first.sql = [sheetReads] { return sheetReads(true); };
    ops.push_back(first);

    Op again{QStringLiteral("estimate sheet: open a stored document"), QStringLiteral("read"), 100};
    again.screen = openSheet;
    again.after = first.after;
    again.sql = [sheetReads] { return sheetReads(false); };
    ops.push_back(again);

    Op preview{QStringLiteral("estimate print: preview, first page"), QStringLiteral("print"), 1000, false};
    preview.before = [openSheet] { openSheet(); };
    preview.screen = [&ctx, host, sheet, doc] {
      frmReport_ES& s = **sheet;
      s.frmReport_ES_SetData();
      mdlReport_ES_Print(ctx, s.XlsPR, host->cache, doc->akno, s.getAKESNO(), s.txtAKName->text(), false, QString());
      return qint64(s.lineCount());
    };
    preview.after = first.after;
    ops.push_back(preview);
  }
}
