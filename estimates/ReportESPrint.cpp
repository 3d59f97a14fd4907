/*
 * Prints one estimate from the cache onto the ReportES template, either to a preview or saved as a
 * workbook. mdlReport_ES_Print first reads the line limit setting and the estimate's header and
 * lines. It then opens the template and measures from its markers how many line rows and remark
 * rows fit. Next it fills the header markers, the remark rows and the line rows, and writes the
 * totals, tax, estimate amount and lease fee. Each line's figures come from PNX_EstimateLine, fed
 * with the quantity as PNX_ESShownQuantity rounds it, so the print agrees with the sheet's cells.
 * Lines or remarks that do not fit are dropped, and the warning comes only after the page is
 * ended. Template errors and any other std::exception are caught at the end, reported, and the
 * call returns false.
 */
#include "estimates/ReportESPrint.h"

#include <QDate>
#include <QMap>

#include "core/Codes.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/OutputFile.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "estimates/EstimateCache.h"
#include "estimates/EstimateFigures.h"
#include "estimates/EstimateStore.h"
#include "platform/grid/CellFormat.h"
#include "platform/text/JapaneseEra.h"
#include "platform/xl/Xlsx.h"
#include "shell/XlsReport.h"

namespace {

// Sheet name used for the marker lookup, the page row count and Page().Begin, so all three read
// the same sheet.
const QString kSheet = QStringLiteral("ReportES");

// True when the text parses as a currency figure; the parsed value itself is thrown away.
bool isNumber(const QString& text) {
  qint64 v = 0;
  return PNX_ParseCurrency(text, v);
}

// A typed figure as a number cell, or an empty cell when it is not a number.
QVariant numberOrEmpty(const QString& text) {
  // The parsed value is fixed point in units of 1/kCurrencyScale, so dividing gives the plain
  // number the cell holds.
  qint64 v = 0;
  if (!PNX_ParseCurrency(text, v)) return QString();
  return double(v) / kCurrencyScale;
}

// Fixed point to the double a cell holds; a value of 3 * kCurrencyScale becomes 3.0.
QVariant money(qint64 v) { return double(v) / kCurrencyScale; }

// The comment flag of a row style (its third part).
bool isCommentStyle(const QString& style) { return style.section(u'~', 2, 2).trimmed() == QLatin1String("1"); }

// Warns that a part of the estimate ran past the template's rows; the print has already ended its
// page when this is called.
void warnCut(RunContext& ctx, const QString& what) {
  PNX_MsgBox(ctx, what + QStringLiteral("が帳票の行数を超えています。\r\n超えた行は印刷されません。"), 48,
             QStringLiteral("警告"));
}

}  // namespace

qint64 PNX_ESShownQuantity(qint64 quantity, int smallNumber) {
  CellFormat cell;
  cell.type = CellType::Number;
  cell.decimals = smallNumber;
  return PNX_EstimateValue(cell.display(double(quantity) / kCurrencyScale));
}

// Exactly eight characters after trimming are required before parsing; shorter or longer text, or
// a month like 13 that QDate rejects, gives an empty string rather than a date.
QString PNX_ESPrintDate(const QString& ymd) {
  const QString t = ymd.trimmed();
  if (t.size() != 8) return {};
  const QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
  return d.isValid() ? JapaneseEra::format(d, QStringLiteral("gggee年mm月dd日")) : QString();
}

// Splits the style at '~'. A missing or non-numeric part reads as 0 through toInt. Align 1 is
// right, 2 is center and anything else is left; bold 1 is bold. For example, "2~1~0" gives a
// centered bold name on a normal row. An empty style returns kESRowNoStyle without touching the
// cell, so the template's own formatting stays.
int mdlReport_ES_SetCellMode_Print(const QString& style, int rowOffset, XlsReport& xls) {
  if (style.isEmpty()) return kESRowNoStyle;
  const QStringList parts = style.split(u'~');
  const auto code = [&](int i) { return i < parts.size() ? parts[i].trimmed().toInt() : 0; };
  const QString name = QStringLiteral("**NAME");
  xls.Cell(name, {}, rowOffset).Attr().Align(code(0) == 1   ? ReportAlign::Right
                                             : code(0) == 2 ? ReportAlign::Center
                                                            : ReportAlign::Left);
  xls.Cell(name, {}, rowOffset).Attr().Bold(code(1) == 1 ? 1 : 0);
  return code(2) == 1 ? kESRowComment : kESRowNormal;
}

// The work runs in order: setting check, cache read, template open and marker check, header,
// remarks, lines, totals, page end, warnings, then save or preview. Every failure path returns
// false after its message.
bool mdlReport_ES_Print(RunContext& ctx, XlsReport& xls, const EstimateCache& cache, int akno, int akesno,
                        const QString& dealName, bool mode, const OutputTarget& path) {
  try {
    bool maxRowOk = false;
    // Trailing blanks are trimmed first. An empty or non-integer value fails toInt, and a negative
    // one is refused too. Zero is accepted: then no line is printed, and every line numbered 1 or
    // more counts as cut.
    const int maxRow = PNX_RTrim(ctx.serverData.value(QStringLiteral("OPTION^REPORT_ES_MAXROW"))).toInt(&maxRowOk);
    if (!maxRowOk || maxRow < 0) {
      PNX_MsgBox(ctx,
                 QStringLiteral("設定 OPTION^REPORT_ES_MAXROW (見積書 印刷明細行数) が整数ではありません。\r\n"
                                "見積書を印刷できません。"),
                 48, QStringLiteral("警告"));
      return false;
    }
    const EstimateHeader* found = cache.header(akesno);
    // An estimate missing from the cache prints with a default header; its lines still come from
    // cache.lines.
    const EstimateHeader h = found ? *found : EstimateHeader{};
    const QMap<int, EstimateLine> lines = cache.lines(akesno);

    xls.FileName = ctx.serverData.value(QStringLiteral("SHEET^XLTSHEET")) + QStringLiteral("/ReportES.xlsx");
    // The template path comes from SHEET^XLTSHEET. If File() fails, this call adds no message of
    // its own.
    if (!xls.Start().File()) return false;
    // How many lines and remark rows the template holds.
    const QHash<QString, QPoint> markers = xls.book().markers(kSheet);
    // Each of the three markers is required. A missing one throws TemplateError, which the outer
    // catch turns into the template warning, naming the marker in upper case.
    for (const char* needed : {"name", "gokei", "note"})
      if (!markers.contains(QLatin1String(needed)))
        throw TemplateError(xls.FileName, QStringLiteral("シート ReportES にマーカー **%1 がありません。")
                                              .arg(QString::fromLatin1(needed).toUpper()));
    // Line capacity is the row distance from **NAME to **GOKEI. With **NAME on row 10 and **GOKEI
    // on row 40, offsets 0 to 29 hold 30 lines.
    const int templateLines = markers.value(QStringLiteral("gokei")).y() - markers.value(QStringLiteral("name")).y();
    // Remark rows run from the **NOTE row to the page's last row, both included. A 60-row page
    // with **NOTE on row 55 gives 6 rows.
    const int noteRows = xls.book().pageRows(kSheet) - markers.value(QStringLiteral("note")).y() + 1;
    // The setting and the template both bound the printed lines; the smaller one wins.
    const int printedLines = qMin(maxRow, templateLines);

    // The page must be begun before any cell is written; every put below writes into it.
    xls.Page().Begin(kSheet, QStringLiteral("1"));
    xls.Page().Name(dealName);
    xls.Option().ExcelMode = true;
    xls.Option().DspMarginArea = true;

    const auto put = [&](const char* marker, const QVariant& v) { xls.Cell(QString::fromLatin1(marker)).Value(v); };
    const auto textOrEmpty = [](const QString& s) { return PNX_Trim(s).isEmpty() ? QString() : s; };
    put("**AKNAME", dealName);
    put("**CSNAME", h.csName);
    put("**CSTNNAME", h.cstnName);
    put("**DELI_PLACE", h.deliPlace);
    put("**DELI_DATE", h.deliDate);
    put("**PAYMENT", h.payment);
    put("**LIMITDATE", h.limitDate);
    put("**ESNO", h.esNo);
    // h.tax true writes 0 and false writes 1. h.lease true means the lease figures are hidden, the
    // form's first lease button, so it also writes 0.
    put("**TAXKBN", h.tax ? 0 : 1);
    put("**LEASE", h.lease ? 0 : 1);
    put("**LEASECP", textOrEmpty(h.leaseCp));
    put("**AKNO", akno);
    put("**PRINTYMD", PNX_ESPrintDate(h.issueYmd));
    // A percent text becomes a fraction cell: "5" gives 0.05. Text that is not a number gives an
    // empty cell.
    const auto fraction = [](const QString& percent) -> QVariant {
      qint64 v = 0;
      if (!PNX_ParseCurrency(percent, v)) return QString();
      return double(v) / kCurrencyScale / 100;
    };
    put("**CTLEASE", fraction(h.ctLeaseRate));
    put("**RATE", fraction(h.leaseRate));

    // Remarks: each 100-byte piece of a paragraph on a row of its own.
    bool notesCut = false;
    // Blank remarks write nothing. Otherwise each piece from PNX_TextWrap100 takes row offset r
    // below **NOTE, until noteRows is used up.
    if (!PNX_Trim(h.notes).isEmpty()) {
      const QStringList pieces = PNX_TextWrap100(h.notes);
      for (int r = 0; r < pieces.size(); ++r) {
        if (r >= noteRows) {
          notesCut = true;
          break;
        }
        xls.Cell(QStringLiteral("**NOTE"), {}, r).Value(pieces[r]);
      }
    }

    // Lines, and the figures as the sheet shows them.
    const int smallNumber = PNX_EstimateSmallNumber(ctx.serverData.value(QStringLiteral("OPTION^Small_Number")));
    // Every line goes into figures, including lines not printed (key below 1 or beyond
    // printedLines). So the totals cover the whole estimate, not just the printed rows.
    QList<EstimateLineFigures> figures;
    bool linesCut = false;
    // A stored line's amount is the one the sheet showed: stored, or reckoned once changed.
    const QMap<int, qint64> kept = PNX_EstimateKeptAmounts(cache, akesno);
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
      const EstimateLine& l = it.value();
      const auto keptAmount = kept.constFind(it.key());
      // A quantity with more decimals than the sheet shows counts as shown, there and here.
      const qint64 quantity = PNX_ESShownQuantity(PNX_EstimateValue(l.amount), smallNumber);
      // The comment flag comes from the style's third part. A kept amount is passed only for lines
      // PNX_EstimateKeptAmounts returned, so other lines are reckoned from quantity times price.
      const EstimateLineInput in{quantity,
                                 PNX_EstimateValue(l.unitPrice),
                                 PNX_EstimateValue(l.sdPrice),
                                 PNX_EstimateValue(l.cost),
                                 isCommentStyle(l.fields),
                                 keptAmount != kept.cend() ? std::optional<qint64>(*keptAmount) : std::nullopt};
      const EstimateLineFigures f = PNX_EstimateLine(in, smallNumber);
      figures << f;
      const int i = it.key();
      // Keys below 1 still count in the totals but have no row.
      if (i < 1) continue;
      // A line past the limit is counted in the totals and flags the warning, but gets no row.
      if (i > printedLines) {
        linesCut = true;
        continue;
      }
      const int r = i - 1;
      xls.Cell(QStringLiteral("**NAME"), {}, r).Value(textOrEmpty(l.name));
      // The name and style are applied first; a comment row stops here, and its figure cells keep
      // whatever the template holds.
      if (mdlReport_ES_SetCellMode_Print(l.fields, r, xls) == kESRowComment) continue;
      const auto figure = [&](const char* marker, int align, const QVariant& v) {
        xls.Cell(QString::fromLatin1(marker), {}, r).Attr().Align(align);
        xls.Cell(QString::fromLatin1(marker), {}, r).Value(v);
      };
      // The quantity cell shows the rounded quantity only when the stored text was a number.
      // **MONEY is always written from the reckoned amount, even when that amount is 0.
      figure("**AMOUNT", ReportAlign::Right, isNumber(l.amount) ? money(quantity) : QVariant(QString()));
      figure("**UNIT", ReportAlign::Center, textOrEmpty(l.unit));
      figure("**UNIT_PRICE", ReportAlign::Right, numberOrEmpty(l.unitPrice));
      figure("**MONEY", ReportAlign::Right, money(f.amount));
      figure("**SD_PRICE", ReportAlign::Right, numberOrEmpty(l.sdPrice));
      figure("**COST", ReportAlign::Right, numberOrEmpty(l.cost));
    }

    // Totals, tax, estimate amount and lease fee from the displayed total, as on the sheet.
    const EstimateTotals totals = PNX_EstimateTotals(figures);
    // The tax, the total, the estimate amount and the lease fee are all reckoned from this
    // displayed total text, as the form's boxes are, so print and screen agree.
    const QString totalText = totals.amountText();
    // The tax rate comes from the ini. When no tax can be reckoned, **TAX and both estimate amount
    // cells stay empty.
    const std::optional<qint64> tax = PNX_EstimateTax(totalText, PNX_EstimateValue(ctx.ini.reportESTax));
    const qint64 total = PNX_EstimateValue(totalText);
    const QString withTax = h.tax ? QStringLiteral("(税込)") : QStringLiteral("(税別)");
    // With no figure-bearing line at all (totals.any false), the total cell is left empty instead
    // of 0.
    put("**GOKEI", totals.any ? money(total) : QVariant(QString()));
    put("**TAX_LABEL", h.tax ? QStringLiteral("内消費税額") : QStringLiteral("消費税額"));
    put("**TAX", tax ? money(*tax) : QVariant(QString()));
    put("**ESMONEY_CAPTION", QStringLiteral("御見積金額") + withTax);
    put("**ESMONEY_LABEL", QStringLiteral("見積金額") + withTax);
    // When h.tax is set, the estimate amount is total plus tax; otherwise it is the total alone,
    // the same choice frmReport_ES_TaxRefresh makes.
    const QVariant esMoney = tax ? money(h.tax ? total + *tax : total) : QVariant(QString());
    put("**ESMONEY", esMoney);
    put("**ESMONEY_TOP", esMoney);
    // The lease markers are filled only when the lease figures are shown (h.lease false);
    // otherwise they keep the template's content.
    if (!h.lease) {
      const std::optional<qint64> fee = PNX_EstimateLeaseFee(totalText, h.leaseRate);
      QString info;
      if (!PNX_Trim(h.leaseCp).isEmpty()) info = QStringLiteral("リース会社: ") + h.leaseCp + QStringLiteral("　");
      // The rate part is added only when the rate parses as a number; the company part ends with a
      // full-width space before the rate.
      if (isNumber(h.leaseRate)) info += QStringLiteral("リース料率: ") + PNX_Trim(h.leaseRate) + u'%';
      put("**LEASE_INFO", info);
      put("**LEASE_LABEL", QStringLiteral("月額リース料金"));
      put("**LEASE_FEE", fee ? money(*fee) : QVariant(QString()));
    }
    // The page is ended before the warnings, so the output is complete whatever the user does with
    // the message boxes.
    xls.Page().End();

    // The line warning comes before the remarks warning; each is shown at most once per print.
    if (linesCut) warnCut(ctx, QStringLiteral("明細行"));
    if (notesCut) warnCut(ctx, QStringLiteral("備考"));
    if (mode) {
      // The output check once more where the book is written, as every writer passes it; a
      // full disk or a file held elsewhere is the user's to mend: warned, and the run goes on.
      if (!PNX_OutputFileAllowed(ctx, path)) return false;
      try {
        // XlError and OutputMoved each get their own message and return false. Any other
        // std::exception falls to the outer catch.
        xls.Out().Save(path);
      } catch (const XlError&) {
        PNX_OutputWriteFailed(ctx, path);
        return false;
      } catch (const OutputMoved&) {
        PNX_OutputFileMoved(ctx, path);
        return false;
      }
    } else {
      // Preview mode names the save-as file after the deal and opens on page 1.
      xls.Option().SaveName = dealName;
      xls.Option().ViewCaption = QStringLiteral("見積書プレビュー");
      xls.Option().ViewPage = 1;
      xls.Out().PreView(850, 650);
    }
    // The log entry is written only after a successful save or preview.
    PNX_WriteLog(ctx, QStringLiteral("見積書帳票を出力しました。"));
    return true;
  } catch (const TemplateError& e) {
    PNX_TemplateWarning(ctx, e);
    return false;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("mdlReport_ES_Print"), e);
    return false;
  }
}
