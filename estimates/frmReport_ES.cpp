/*
 * A dialog for editing one estimate of a deal, with a header of boxes and history combos, tax and
 * lease choices, a lines grid with a one-row totals grid under it, and totals boxes. Initialize
 * sets up the grids and defaults. For a stored estimate it then loads the header and lines from
 * the host's EstimateCache, recording for each line its origin index, stored line, read-as key and
 * kept amount, and takes the contents as opened. Each line's figures come from PNX_EstimateLine on
 * the quantity as its cell shows it. Edits and row changes refresh that line, then the totals, the
 * tax and the lease fee. frmReport_ES_SetData writes keptContents to the cache, keeping stored
 * values the user left alone. Preview, save-to-book and closing all call it, and the first two
 * then print with mdlReport_ES_Print. PNX_RegisterEstimateSheet installs the opener that fills the
 * request fields, initializes, runs the dialog and returns its totals and change flags.
 */
#include "estimates/frmReport_ES.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <tuple>

#include "core/RecordEdit.h"
#include "core/Codes.h"
#include "core/FileDialogs.h"
#include "core/Log.h"
#include "core/Lookups.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/Settings.h"
#include "core/StoredDate.h"
#include "core/TextUtil.h"
#include "estimates/EstimateCache.h"
#include "estimates/EstimateFormat.h"
#include "estimates/EstimateSeams.h"
#include "estimates/EstimateSheetData.h"
#include "estimates/EstimateStore.h"
#include "estimates/ReportESPrint.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/grid/SpreadModel.h"
#include "platform/ini/IniFile.h"
#include "platform/run/Clock.h"
#include "platform/run/DialogRunner.h"
#include "platform/run/MessagePresenter.h"
#include "platform/text/LengthValidator.h"
#include "schedule/ReadTransaction.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"
#include "shell/DateInput.h"
#include "shell/GridServices.h"
#include "shell/TextRule.h"
#include "shell/HourGlass.h"
#include "shell/StoredDateBox.h"
#include "shell/StoredTextBoxes.h"

namespace {

// Window title, and the prefix of the LOAD and UNLOAD log entries.
const QString kLogName = QStringLiteral("見積書作成画面");
// Yes/No question style used for both confirmations in cmdFolder_Click; the answer is compared
// with MsgAnswer::Yes.
constexpr int kQuestion = MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2;  // 292
// Grid columns 1 to 13, NAME through SDKEI; column 0 is the row header.
constexpr int kCols = 13;
// Rows of a new sheet. Loading a stored estimate resets the rows to 0 and adds one per stored
// line.
constexpr int kNewSheetLines = 5;
// Shown by cmdFolder_Click when the host's active row is below 1.
const char* const kSheetRowGoneText =
    "この見積書の行は、見積一覧の読み込み直しで一覧からなくなりました。\r\n"
    "見積書の登録もブックへの保存もできません。閉じてから、見積一覧に行を追加し直してください。";
constexpr int kNotesMax = 150;  // characters as stored, a line break (CR LF) counting two
// The lines' texts as T_AKESBR stores them.
constexpr int kLineNameMax = 100;
constexpr int kLineUnitMax = 50;
// The lines grid's columns by number.
enum Col { NAME = 1, QTY, UNIT, PRICE, MONEY, SDPRICE, COST, COSTKEI, GROSS, RATE, COSTRATE, SALESRATE, SDKEI };

// A label with an optional object name.
QLabel* caption(QWidget* parent, const QString& text, const char* name = nullptr) {
  auto* l = new QLabel(text, parent);
  if (name) l->setObjectName(QString::fromLatin1(name));
  return l;
}

// A text box; `imeOn` false keeps the input method off. Each selects its text on entry.
QLineEdit* textBox(QWidget* parent, const char* name, int maxLength, bool imeOn) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  // Limits the length in characters, not bytes.
  e->setValidator(new LengthValidator(maxLength, LengthValidator::Unit::Characters, e));
  e->setAttribute(Qt::WA_InputMethodEnabled, imeOn);
  // Selects the whole text when the box gains focus.
  PNX_InstallSelectAllOnFocus(e);
  return e;
}

// A display-only totals box: read-only, never focused, right-aligned, wide enough for
// "99,999,999,999", with a base a shade lighter than the parent's window color.
QLineEdit* totalBox(QWidget* parent, const char* name) {
  QLineEdit* e = textBox(parent, name, 0, false);
  e->setReadOnly(true);
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  e->setFocusPolicy(Qt::NoFocus);
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("99,999,999,999")) + 12);
  QPalette p = e->palette();
  p.setColor(QPalette::Base, parent->palette().color(QPalette::Window).lighter(104));
  e->setPalette(p);
  return e;
}

// An editable combo built on its own line edit. NoInsert keeps typed text out of the list, and the
// validator limits the characters typed.
QComboBox* historyCombo(QWidget* parent, const char* name, int maxLength) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  // Given its line edit the box is editable as setEditable(true) makes it, but its list's
  // popup is built when first opened rather than with the sheet.
  auto* edit = new QLineEdit(c);
  // The line edit takes the combo's palette.
  edit->setPalette(c->palette());
  c->setLineEdit(edit);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setValidator(new LengthValidator(maxLength, LengthValidator::Unit::Characters, c));
  c->setMinimumWidth(c->fontMetrics().horizontalAdvance(QString(20, QChar(u'あ'))));
  return c;
}

// "0.000#": a number with three or four decimals; any other text unchanged.
QString rateText(const QString& text) {
  // Text that is not a number comes back unchanged. Otherwise the fraction is padded to four
  // digits and one trailing zero is dropped: 2.5 becomes "2.500", and 1.2345 stays "1.2345".
  qint64 v = 0;
  if (!PNX_ParseCurrency(text, v)) return text;
  // The sign is handled apart, so % and / work on the magnitude and -0.5 keeps its "-" even though
  // its whole part is 0.
  const bool negative = v < 0;
  const qint64 a = negative ? -v : v;
  QString frac = QStringLiteral("%1").arg(a % kCurrencyScale, 4, 10, QLatin1Char('0'));
  // Only one zero is chopped, so at least three decimals always remain.
  if (frac.endsWith(u'0')) frac.chop(1);
  return (negative ? QStringLiteral("-") : QString()) + QString::number(a / kCurrencyScale) + u'.' + frac;
}

// Whether two texts hold the same number (a stored or default rate and what its box shows);
// texts that are not numbers, whether they are the same text.
bool sameNumber(const QString& a, const QString& b) {
  // Commas are removed and both texts are parsed with the C locale, so "1,000" and "1000.000"
  // match. If either text is not a number, the untrimmed originals are compared as text.
  QString x = a.trimmed(), y = b.trimmed();
  x.remove(u',');
  y.remove(u',');
  bool okX = false, okY = false;
  const double dx = QLocale::c().toDouble(x, &okX), dy = QLocale::c().toDouble(y, &okY);
  return okX && okY ? dx == dy : a == b;
}

// Shows a rate in its box in the box's form ("0.000#", no longer than the box takes); a stored
// or default rate that the box shows as another number is named for the opening's warning.
void showRate(QWidget* screen, QLineEdit* box, const QString& rate, UnshownValues& unshown) {
  // The box gets rateText cut to its validator's limit. With a 7-character limit, "12345.6789"
  // shows as "12345.6". That is another number, so the stored text and the shown one are both
  // recorded under the box's field name.
  QString shown = rateText(rate);
  if (const auto* v = qobject_cast<const LengthValidator*>(box->validator()))
    shown = LengthValidator::left(shown, v->limit(), v->unit());
  box->setText(shown);
  if (!sameNumber(rate, shown)) unshown.add(PNX_FieldName(screen, box), rate, shown);
}

// A stored figure (a line's quantity or yen) as the sheet's fixed point; none for no number.
std::optional<qint64> storedFigure(const QVariant& v) {
  // No value when PNX_DbCurrency cannot read the stored value as a figure.
  qint64 fixed = 0;
  return PNX_DbCurrency(v, fixed) ? std::optional<qint64>(fixed) : std::nullopt;
}

// "YYYY/MM/DD" of 'yyyymmdd' and back; empty for anything else.
QString slashDate(const QString& ymd) {
  // Only the length is checked, not the characters. digitsDate below removes the slashes again.
  return ymd.size() == 8 ? ymd.left(4) + u'/' + ymd.mid(4, 2) + u'/' + ymd.right(2) : QString();
}
QString digitsDate(const QString& shown) {
  QString d = shown.trimmed();
  d.remove(u'/');
  return d;
}

// CR LF pairs are first collapsed to LF, so they do not become CR CR LF; then each LF becomes CR
// LF. A lone CR stays as it is.
QString toCrLf(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\n', QStringLiteral("\r\n"));
  return t;
}

// The displayed amount of a totals box as a fixed-point value; 0 when empty.
qint64 boxValue(const QLineEdit* box) { return PNX_EstimateValue(box->text()); }

}  // namespace

// Only builds the widgets and logs LOAD. The request fields must be set and Initialize called
// before the sheet shows any estimate.
frmReport_ES::frmReport_ES(RunContext& ctx, DealEstimateHost& host, QWidget* parent)
    : QDialog(parent), XlsPR(ctx), m_ctx(ctx), m_host(host) {
  setObjectName(QStringLiteral("frmReport_ES"));
  setWindowTitle(kLogName);
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));
  buildControls();
}

frmReport_ES::~frmReport_ES() = default;

// Creates every control, lays them out, builds the lines grid's context menu and connects the
// signals. No data is loaded here.
void frmReport_ES::buildControls() {
  txtCustomer = textBox(this, "txtCustomer", 100, true);
  // The deal name is display-only; setAKNAME fills it.
  txtAKName = textBox(this, "txtAKName", 0, true);
  txtAKName->setReadOnly(true);
  txtAKName->setFocusPolicy(Qt::NoFocus);
  cmbCSTNName = historyCombo(this, "cmbCSTNName", 32);
  cmbDeliPlace = historyCombo(this, "cmbDeliPlace", 38);
  cmbDeliDate = historyCombo(this, "cmbDeliDate", 38);
  cmbPayment = historyCombo(this, "cmbPayment", 38);
  cmbLimitDate = historyCombo(this, "cmbLimitDate", 38);
  // The last issue date is display-only. Print and save set it to today just before writing to the
  // cache.
  txtPrintYMD = textBox(this, "txtPrintYMD", 10, false);
  txtPrintYMD->setReadOnly(true);
  txtPrintYMD->setFocusPolicy(Qt::NoFocus);
  txtESNO = textBox(this, "txtESNO", 30, false);
  OptTax1 = new QRadioButton(QStringLiteral("税込"), this);
  OptTax1->setObjectName(QStringLiteral("OptTax1"));
  OptTax2 = new QRadioButton(QStringLiteral("税別"), this);
  OptTax2->setObjectName(QStringLiteral("OptTax2"));
  OptLease1 = new QRadioButton(QStringLiteral("非表示"), this);
  OptLease1->setObjectName(QStringLiteral("OptLease1"));
  OptLease2 = new QRadioButton(QStringLiteral("表示"), this);
  OptLease2->setObjectName(QStringLiteral("OptLease2"));
  // Each group makes its two buttons exclusive.
  auto* taxGroup = new QButtonGroup(this);
  taxGroup->addButton(OptTax1);
  taxGroup->addButton(OptTax2);
  auto* leaseGroup = new QButtonGroup(this);
  leaseGroup->addButton(OptLease1);
  leaseGroup->addButton(OptLease2);
  txtLeaseC = textBox(this, "txtLeaseC", 12, true);
  txtLeaseRate = textBox(this, "txtLeaseRate", 7, false);
  txtCTLeaseRate = textBox(this, "txtCTLeaseRate", 12, false);
  // Both rate boxes get the number-entry behaviour under kEstimateLeaseRateRule, with the caption
  // used in its messages.
  PNX_InstallNumberBox(m_ctx, txtLeaseRate, QStringLiteral("リース料率"), kEstimateLeaseRateRule);
  PNX_InstallNumberBox(m_ctx, txtCTLeaseRate, QStringLiteral("契約リース料率"), kEstimateLeaseRateRule);
  for (QLineEdit* e : {txtLeaseRate, txtCTLeaseRate}) {
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000000000")) + 12);
  }
  // The box's own limit is kNotesMax. setNotesLimited also enforces the stored length, where a
  // line break counts two.
  auto* notes = new NotesBox(this);
  notes->setLimit(kNotesMax);
  txtNotes = notes;
  txtNotes->setObjectName(QStringLiteral("txtNotes"));
  txtNotes->setTabChangesFocus(true);
  // Three text lines tall, plus room for the frame.
  txtNotes->setFixedHeight(txtNotes->fontMetrics().lineSpacing() * 3 + 12);
  chkYMD = new QCheckBox(this);
  chkYMD->setObjectName(QStringLiteral("chkYMD"));
  dtpYMD = new DateBox(DateBox::Day, this);
  dtpYMD->setObjectName(QStringLiteral("dtpYMD"));
  // Unticking the box disables the date. contents() then stores no issue date.
  connect(chkYMD, &QCheckBox::toggled, dtpYMD, &QWidget::setEnabled);

  spdList = new SpreadGrid(this);
  spdList->setObjectName(QStringLiteral("spdList"));
  // One totals row under the lines. It has no scrollbars and no focus, and its sideways scroll
  // follows the lines grid (connected below).
  spdListKei = new SpreadGrid(this);
  spdListKei->setObjectName(QStringLiteral("spdListKei"));
  spdListKei->horizontalHeader()->hide();
  spdListKei->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  spdListKei->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  spdListKei->setFocusPolicy(Qt::NoFocus);

  txtGokei = totalBox(this, "txtGokei");
  txtCostKei = totalBox(this, "txtCostKei");
  txtArariKei = totalBox(this, "txtArariKei");
  txtArariRate = totalBox(this, "txtArariRate");
  txtTax = totalBox(this, "txtTax");
  txtESMoney = totalBox(this, "txtESMoney");
  txt5Lease = totalBox(this, "txt5Lease");
  lblTaxMoney = caption(this, QStringLiteral("内消費税額"), "lblTaxMoney");
  lblESMoney = caption(this, QStringLiteral("見積金額(税込)"), "lblESMoney");
  lbl5Lease = caption(this, QStringLiteral("月額リース料金"), "lbl5Lease");
  // The lease fee label and box stay hidden until OptLease_Click shows them.
  lbl5Lease->hide();
  txt5Lease->hide();

  cmdPrint = new QPushButton(QStringLiteral("印刷プレビュー"), this);
  cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
  cmdFolder = new QPushButton(QStringLiteral("ブックに保存"), this);
  cmdFolder->setObjectName(QStringLiteral("cmdFolder"));
  cmdCancel = new QPushButton(QStringLiteral("閉じる"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  // No button is auto-default, so Enter in a field never presses one.
  cmdPrint->setAutoDefault(false);
  cmdFolder->setAutoDefault(false);
  cmdCancel->setAutoDefault(false);

  // The header: two columns of captions and fields.
  auto* head = new QGridLayout;
  int r = 0;
  head->addWidget(caption(this, QStringLiteral("顧客名")), r, 0);
  head->addWidget(txtCustomer, r, 1, 1, 3);
  head->addWidget(caption(this, QStringLiteral("案件名")), r, 4);
  head->addWidget(txtAKName, r++, 5, 1, 3);
  head->addWidget(caption(this, QStringLiteral("顧客担当者名")), r, 0);
  head->addWidget(cmbCSTNName, r, 1, 1, 3);
  head->addWidget(caption(this, QStringLiteral("見積番号")), r, 4);
  head->addWidget(txtESNO, r, 5);
  head->addWidget(caption(this, QStringLiteral("前回発行日")), r, 6);
  head->addWidget(txtPrintYMD, r++, 7);
  head->addWidget(caption(this, QStringLiteral("納入場所")), r, 0);
  head->addWidget(cmbDeliPlace, r, 1, 1, 3);
  head->addWidget(caption(this, QStringLiteral("納入期日")), r, 4);
  head->addWidget(cmbDeliDate, r++, 5, 1, 3);
  head->addWidget(caption(this, QStringLiteral("支払方法")), r, 0);
  head->addWidget(cmbPayment, r, 1, 1, 3);
  head->addWidget(caption(this, QStringLiteral("見積有効期限")), r, 4);
  head->addWidget(cmbLimitDate, r++, 5, 1, 3);
  auto* taxRow = new QHBoxLayout;
  taxRow->addWidget(OptTax1);
  taxRow->addWidget(OptTax2);
  taxRow->addStretch(1);
  auto* leaseRow = new QHBoxLayout;
  leaseRow->addWidget(OptLease1);
  leaseRow->addWidget(OptLease2);
  leaseRow->addStretch(1);
  head->addWidget(caption(this, QStringLiteral("見積価格区分")), r, 0);
  head->addLayout(taxRow, r, 1);
  head->addWidget(caption(this, QStringLiteral("リース価格区分")), r, 2);
  head->addLayout(leaseRow, r, 3);
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(chkYMD);
  dateRow->addWidget(dtpYMD);
  dateRow->addStretch(1);
  head->addWidget(caption(this, QStringLiteral("発行日付")), r, 4);
  head->addLayout(dateRow, r++, 5, 1, 3);
  auto* rateRow = new QHBoxLayout;
  rateRow->addWidget(txtLeaseRate);
  rateRow->addWidget(caption(this, QStringLiteral("%")));
  rateRow->addSpacing(16);
  rateRow->addWidget(caption(this, QStringLiteral("契約リース料率")));
  rateRow->addWidget(txtCTLeaseRate);
  rateRow->addWidget(caption(this, QStringLiteral("%")));
  rateRow->addStretch(1);
  head->addWidget(caption(this, QStringLiteral("リース会社")), r, 0);
  head->addWidget(txtLeaseC, r, 1, 1, 3);
  head->addWidget(caption(this, QStringLiteral("リース料率")), r, 4);
  head->addLayout(rateRow, r++, 5, 1, 3);
  head->addWidget(caption(this, QStringLiteral("備考")), r, 0, Qt::AlignTop);
  head->addWidget(txtNotes, r++, 1, 1, 7);
  head->setColumnStretch(1, 1);
  head->setColumnStretch(3, 1);
  head->setColumnStretch(5, 1);
  head->setColumnStretch(7, 1);

  // The totals boxes under the grids.
  auto* sums = new QGridLayout;
  sums->addWidget(caption(this, QStringLiteral("金額総合計")), 0, 0);
  sums->addWidget(txtGokei, 0, 1);
  sums->addWidget(caption(this, QStringLiteral("原価総合計")), 0, 2);
  sums->addWidget(txtCostKei, 0, 3);
  sums->addWidget(caption(this, QStringLiteral("粗利総合計")), 0, 4);
  sums->addWidget(txtArariKei, 0, 5);
  sums->addWidget(caption(this, QStringLiteral("粗利率")), 0, 6);
  sums->addWidget(txtArariRate, 0, 7);
  sums->addWidget(lblTaxMoney, 1, 0);
  sums->addWidget(txtTax, 1, 1);
  sums->addWidget(lblESMoney, 1, 2);
  sums->addWidget(txtESMoney, 1, 3);
  sums->addWidget(lbl5Lease, 1, 4);
  sums->addWidget(txt5Lease, 1, 5);
  sums->setColumnStretch(8, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdPrint);
  buttons->addWidget(cmdFolder);
  buttons->addWidget(cmdCancel);

  auto* outer = new QVBoxLayout(this);
  outer->addLayout(head);
  outer->addWidget(caption(this, QStringLiteral("明細（右クリックで行の追加・削除・移動・スタイル）"), "lblList"));
  outer->addWidget(spdList, 1);
  outer->addWidget(spdListKei);
  outer->setSpacing(6);
  outer->addLayout(sums);
  outer->addLayout(buttons);

  // The pop-up menu of the lines grid.
  mnuReport_ES = new QMenu(this);
  mnuReport_ES->setObjectName(QStringLiteral("mnuReport_ES"));
  // Adds a named action to a menu and connects it to the slot.
  const auto item = [this](QMenu* menu, const char* name, const QString& text, auto slot) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  item(mnuReport_ES, "mnuReport_ESAdd", QStringLiteral("追加(&A)"), [this] { mnuReport_ESAdd_Click(); });
  item(mnuReport_ES, "mnuReport_ESDel", QStringLiteral("削除(&D)"), [this] { mnuReport_ESDel_Click(); });
  mnuReport_ES->addSeparator();
  item(mnuReport_ES, "mnuReport_ESUp", QStringLiteral("上へ移動(&T)"), [this] { mnuReport_ESUp_Click(); });
  item(mnuReport_ES, "mnuReport_ESDown", QStringLiteral("下へ移動(&B)"), [this] { mnuReport_ESDown_Click(); });
  mnuReport_ES->addSeparator();
  QMenu* rowStyle = mnuReport_ES->addMenu(QStringLiteral("行スタイル"));
  item(rowStyle, "mnuReport_ESNomalRow", QStringLiteral("標準行"), [this] { mnuReport_ESNomalRow_Click(); });
  item(rowStyle, "mnuReport_ESCommentRow", QStringLiteral("コメント行"), [this] { mnuReport_ESCommentRow_Click(); });
  mnuReport_ESFont = mnuReport_ES->addMenu(QStringLiteral("文字スタイル"));
  mnuReport_ESFont->setObjectName(QStringLiteral("mnuReport_ESFont"));
  // The font and alignment items act only on the active line's NAME cell; spdList_RightClick
  // enables them only for that column.
  item(mnuReport_ESFont, "mnuReport_ESNomal", QStringLiteral("標準"), [this] { setNameBold(false); });
  item(mnuReport_ESFont, "mnuReport_ESBold", QStringLiteral("太字"), [this] { setNameBold(true); });
  mnuReport_ESStyle = mnuReport_ES->addMenu(QStringLiteral("表示位置"));
  mnuReport_ESStyle->setObjectName(QStringLiteral("mnuReport_ESStyle"));
  item(mnuReport_ESStyle, "mnuReport_ESLeft", QStringLiteral("左詰め"), [this] { setNameAlignment(0); });
  item(mnuReport_ESStyle, "mnuReport_ESRight", QStringLiteral("右詰め"), [this] { setNameAlignment(1); });
  item(mnuReport_ESStyle, "mnuReport_ESCenter", QStringLiteral("中央揃え"), [this] { setNameAlignment(2); });

  // toggled fires for the button turned off as well. Reacting only to "on" runs each handler once
  // per switch.
  connect(OptTax1, &QRadioButton::toggled, this, [this](bool on) {
    if (on) OptTax_Click();
  });
  connect(OptTax2, &QRadioButton::toggled, this, [this](bool on) {
    if (on) OptTax_Click();
  });
  connect(OptLease1, &QRadioButton::toggled, this, [this](bool on) {
    if (on) OptLease_Click();
  });
  connect(OptLease2, &QRadioButton::toggled, this, [this](bool on) {
    if (on) OptLease_Click();
  });
  // After the lease rate box is left, it is put into the rate form and the fee is reckoned again.
  // The contract rate plays no part in the fee, so its box is only reformatted.
  connect(txtLeaseRate, &QLineEdit::editingFinished, this, [this] {
    txtLeaseRate->setText(rateText(txtLeaseRate->text()));
    frmReport_ES_LeaseRefresh();
  });
  connect(txtCTLeaseRate, &QLineEdit::editingFinished, this,
          [this] { txtCTLeaseRate->setText(rateText(txtCTLeaseRate->text())); });
  // Every change is checked against the stored length; an over-long change is undone.
  connect(txtNotes, &QPlainTextEdit::textChanged, this, [this] { setNotesLimited(); });
  // Leaving a cell's editor reckons that line and the totals again and widens the column if
  // needed.
  connect(spdList, &SpreadGrid::editModeChanged, this, [this](int col, int row, bool entering, bool) {
    if (!entering) refreshAfterEdit(col, row);
  });
  // Moving to another row reckons every line and the totals again. This is skipped while
  // Initialize fills the grid.
  connect(spdList, &SpreadGrid::leaveCell, this, [this](int, int row, int, int newRow) {
    if (newRow != row && !m_loading) {
      spdList_RowRefresh(QTY, 0);
      frmReport_ES_RefreshData();
    }
  });
  connect(spdList, &SpreadGrid::rightClick, this, &frmReport_ES::spdList_RightClick);
  // A quantity or price that its cell, or a line or total computed from it, cannot hold is
  // refused with a warning; the cell keeps its value.
  spdList->setEntryCheck([this](int col, int row, const QString& typed) { return entryOverflow(col, row, typed); });
  // Shows the warning for each entry that the entry check refuses.
  PNX_GridWarnRefusals(m_ctx, *spdList);
  // Each box carries its field name in a "field" property, used by the text refusal warnings
  // installed next.
  const std::pair<QWidget*, const char*> fields[] = {
      {txtCustomer, "顧客名"},     {cmbCSTNName, "顧客担当者名"}, {cmbDeliPlace, "納入場所"}, {cmbDeliDate, "納入期日"},
      {cmbPayment, "支払方法"},    {cmbLimitDate, "見積有効期限"}, {txtESNO, "見積番号"},     {txtLeaseC, "リース会社"},
      {txtLeaseRate, "リース料率"}, {txtCTLeaseRate, "契約リース料率"}, {txtNotes, "備考"}, {dtpYMD, "発行日付"}};
  for (const auto& [box, field] : fields) box->setProperty("field", QString::fromUtf8(field));
  PNX_WarnTextRefusals(m_ctx, this);
  // The totals row keeps the widths and the sideways scroll of the lines.
  connect(spdList->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int section, int, int) { spdListKei->setColWidth(section + 1, spdList->colWidth(section + 1)); });
  connect(spdList->horizontalScrollBar(), &QScrollBar::valueChanged, spdListKei->horizontalScrollBar(),
          &QScrollBar::setValue);
  connect(cmdPrint, &QPushButton::clicked, this, &frmReport_ES::cmdPrint_Click);
  connect(cmdFolder, &QPushButton::clicked, this, &frmReport_ES::cmdFolder_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The starting size of the dialog.
  resize(1100, 760);
}

void frmReport_ES::setCSNAME(const QString& name) { txtCustomer->setText(name); }
void frmReport_ES::setAKNAME(const QString& name) {
  txtAKName->setText(name);
  // The start of a long deal name stays in view.
  txtAKName->setCursorPosition(0);
}

// m_loading stays true until the end, which keeps the radio handlers and the row-leave handler
// from reckoning while the sheet is filled. The lines grid keeps its redraw off throughout.
void frmReport_ES::Initialize() {
  HourGlass wait;
  m_loading = true;
  // The lines grid is set up and filled with its redraw off throughout: its view is built once.
  spdList->setRedraw(false);
  try {
    QString warning;
    // The largest line count that 追加 allows. Any warning about the setting is shown, and the run
    // goes on.
    m_maxLines = PNX_ESMaxLines(m_ctx, &warning);
    if (!warning.isEmpty()) PNX_MsgBox(m_ctx, warning, MsgStyle::Warning, QStringLiteral("警告"));
    // Decimals of the quantity cell, also used by every PNX_ESShownQuantity call.
    m_smallNumber = PNX_EstimateSmallNumber(m_ctx.serverData.value(QStringLiteral("OPTION^Small_Number")));
    // Keeps the reads of this setup inside one read transaction for the rest of the try block.
    ReadTransaction reads(m_ctx.connection.get());
    setUpGrids();
    // A stored estimate's lines replace the new sheet's and are reckoned when read.
    if (letAKESNO == 0) {
      // A new sheet reckons its empty default rows (all zero) and fills the totals boxes.
      spdList_RowRefresh(QTY, 0);
      frmReport_ES_RefreshData();
    }
    m_taxRate = PNX_ESTaxRate(m_ctx, &warning);
    if (!warning.isEmpty()) PNX_MsgBox(m_ctx, warning, MsgStyle::Warning, QStringLiteral("警告"));
    // In the form the box gives a rate once left, so that entering and leaving it is no change.
    // A default the box shows otherwise (more decimals, longer) is what a new estimate keeps,
    // every decimal of it, unless the user changes the box; the sheet says so when it opens.
    const QString defaultRate = PNX_Trim(m_ctx.serverData.value(QStringLiteral("OPTION^LEASE")));
    UnshownValues unshownDefault(UnshownValues::Origin::SettingDefaults);
    // Differences for the default rate are warned about only for a new estimate (the else branch
    // below); a stored estimate's rate replaces this text.
    showRate(this, txtLeaseRate, defaultRate, unshownDefault);
    // Checked while m_loading is set, so the click handlers only set labels and visibility and do
    // not reckon.
    OptTax1->setChecked(true);
    OptLease1->setChecked(true);
    chkYMD->setChecked(true);
    // Today's date comes from the context's clock.
    dtpYMD->setDate(m_ctx.clock.now().date());
    frmReport_ES_ComboSet();
    m_akesno = letAKESNO;
    // Each default row gets origin -1, meaning it was not read from the store.
    m_lineOrigins = QList<int>(lineCount(), -1);
    m_loadedLines.clear();
    m_loadedReadAs.clear();
    m_keptAmounts.clear();
    if (m_akesno != 0) {
      // GetData replaces the rows, origins and kept amounts. RefreshData then fills the boxes,
      // whose totals are remembered for totalsMoved.
      frmReport_ES_GetData();
      frmReport_ES_RefreshData();
      m_openedTotals = std::pair{boxValue(txtGokei), boxValue(txtArariKei)};
    } else {
      PNX_WarnUnshownValues(m_ctx, unshownDefault);
    }
    // The contents as opened are the baseline for the change check in done() and for keptContents.
    m_opened = contents();
    const EstimateHeader* stored = m_akesno != 0 ? m_host.estimateCache().header(m_akesno) : nullptr;
    m_loadedHeader = stored ? *stored : m_opened->header;
    // A new estimate's loaded header keeps the default rate in full, so keptContents can keep all
    // of its decimals while the box is left as shown.
    if (!stored) m_loadedHeader.leaseRate = defaultRate;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("Initialize"), e);
  }
  spdList->setRedraw(true);
  m_loading = false;
}

void frmReport_ES::setUpGrids() {
  // The existing comment applies: with redraw off on entry, it stays off here.
  const bool redrawWasOn = spdList->redraw();  // then it is turned back on here (Initialize keeps it off)
  spdList->setRedraw(false);
  // Loads the grid's saved layout by the form's name.
  PNX_GridLoadLayout(m_ctx, *spdList, QStringLiteral("frmReport_ES"));
  // The cell shows a quantity as PNX_ESShownQuantity reckons with it.
  CellFormat quantity = spdList->cellFormat(QTY, -1);
  // The quantity column shows m_smallNumber decimals, matching PNX_ESShownQuantity.
  quantity.decimals = m_smallNumber;
  spdList->setCellType(QTY, -1, quantity);
  PNX_GridSetColors(m_ctx, *spdList);
  // A fresh grid starts with kNewSheetLines empty rows.
  spdList->setMaxRows(kNewSheetLines);
  CellFormat unit = spdList->cellFormat(UNIT, -1);
  // The unit column's combo items come from PNX_ESUnitComboItems, with up to 15 visible in the
  // drop-down.
  unit.items = PNX_ESUnitComboItems(m_ctx);
  unit.maxDrop = 15;
  spdList->setCellType(UNIT, -1, unit);
  // Name and unit cells are limited to the stored lengths.
  PNX_GridTextColumn(*spdList, NAME, kLineNameMax);
  PNX_GridTextColumn(*spdList, UNIT, kLineUnitMax);
  // MONEY shows the kept-amount note. NAME and UNIT show their full text only when it is wider
  // than the cell, measured in the cell's font, bold if set. The view column is the grid column
  // minus one.
  spdList->setToolTipProvider([this](int col, int row) {
    if (col == MONEY) return keptAmountTip(row);
    if (col != NAME && col != UNIT) return QString();
    const QString text = spdList->text(col, row);
    QFont font = spdList->font();
    font.setBold(spdList->isBold(col, row));
    const int room = spdList->columnWidth(col - 1) - 2 * spdList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) - 4;
    return QFontMetrics(font).horizontalAdvance(text) > room ? text : QString();
  });
  if (redrawWasOn) spdList->setRedraw(true);

  // The totals grid: its own saved layout and colors, one row with a blank header, both row colors
  // the same, and "合計" in bold in the PRICE column.
  spdListKei->setRedraw(false);
  PNX_GridLoadLayout(m_ctx, *spdListKei, QStringLiteral("frmReport_ES2"));
  PNX_GridSetColors(m_ctx, *spdListKei);
  const QColor even = m_ctx.colors.color(ColorTable::GRID02);
  spdListKei->setOddEvenRowColors(even, Qt::black, even, Qt::black);
  spdListKei->setMaxRows(1);
  spdListKei->spreadModel()->setRowHeaderText(1, QStringLiteral(" "));
  spdListKei->setText(PRICE, 1, QStringLiteral("合計"));
  spdListKei->setBold(PRICE, 1, true);
  // Widths are copied from the lines grid, header column 0 included.
  for (int c = 1; c <= kCols; ++c) spdListKei->setColWidth(c, spdList->colWidth(c));
  spdListKei->setColWidth(0, spdList->colWidth(0));
  spdListKei->setRedraw(true);
  const int rowPx = spdListKei->verticalHeader()->defaultSectionSize();
  // Fixed to exactly one row plus its frame.
  spdListKei->setFixedHeight(rowPx + 2 * spdListKei->frameWidth() + 2);
}

// Lines are grid rows 1 through maxRows.
int frmReport_ES::lineCount() const { return spdList->maxRows(); }

// The comment flag is the locked QTY cell, which makeCommentRow sets. With 1 decimal, a held
// quantity of 2.34 reckons as 2.3, while 2.34 is what the kept-amount check compares.
EstimateLineInput frmReport_ES::lineInput(int line) const {
  // The figures come from the quantity as shown; whether the stored amount still stands, from
  // the quantity as the cell holds it.
  const qint64 quantity = PNX_EstimateValue(spdList->plainText(QTY, line));
  const qint64 unitPrice = PNX_EstimateValue(spdList->plainText(PRICE, line));
  return {PNX_ESShownQuantity(quantity, m_smallNumber),
          unitPrice,
          PNX_EstimateValue(spdList->plainText(SDPRICE, line)),
          PNX_EstimateValue(spdList->plainText(COST, line)),
          spdList->isLocked(QTY, line),
          keptAmount(line, quantity, unitPrice)};
}

// Records, for a stored line, the quantity and price as the cell holds them now together with the
// stored amount. A line with no kept amount, or a comment row, gets none.
std::optional<frmReport_ES::KeptAmount> frmReport_ES::keptAmountOf(const QMap<int, qint64>& kept, int lineNo,
                                                                   int row) const {
  // A comment line counts 0 whatever is stored.
  const auto amount = kept.constFind(lineNo);
  if (amount == kept.cend() || spdList->isLocked(QTY, row)) return std::nullopt;
  return KeptAmount{PNX_EstimateValue(spdList->plainText(QTY, row)), PNX_EstimateValue(spdList->plainText(PRICE, row)),
                    *amount};
}

// The row finds its loaded line through m_lineOrigins; -1 or an index out of range means none. The
// amount stands only while quantity and price equal those recorded. A line stored with 3 × 333 and
// 1000 loses the amount when the quantity becomes 4, and gets it back if the 3 is typed again.
std::optional<qint64> frmReport_ES::keptAmount(int line, qint64 quantity, qint64 unitPrice) const {
  const int origin = m_lineOrigins.value(line - 1, -1);
  if (origin < 0 || origin >= m_keptAmounts.size() || !m_keptAmounts[origin]) return std::nullopt;
  const KeptAmount& k = *m_keptAmounts[origin];
  if (quantity != k.quantity || unitPrice != k.unitPrice) return std::nullopt;
  return k.amount;
}

// A tip is shown only when the kept amount and quantity times price differ in whole yen; it shows
// the reckoned figure.
QString frmReport_ES::keptAmountTip(int line) const {
  if (line < 1 || line > lineCount()) return {};
  EstimateLineInput in = lineInput(line);
  // No tip without a kept amount, or on a comment row.
  if (!in.amount || in.comment) return {};
  const qint64 kept = *in.amount;
  in.amount.reset();
  const qint64 reckoned = PNX_EstimateLine(in, m_smallNumber).amount;
  // Compared as yen text, so fixed-point differences below a yen give no tip.
  if (PNX_EstimateYen(reckoned) == PNX_EstimateYen(kept)) return {};
  return QStringLiteral("保存されている金額です（数量×単価は%1）。\n数量か単価を変更すると、数量×単価で計算し直します。")
      .arg(PNX_EstimateYen(reckoned));
}

bool frmReport_ES::totalsMoved() const {
  // True for a sheet with no opened totals (a new one), or when the sales or gross total saved by
  // frmReport_ES_SetData differs from the opening.
  return !m_openedTotals || m_uriage != m_openedTotals->first || m_arari != m_openedTotals->second;
}

// Only the four input columns are checked. Every line's input is built, the typed value is put
// into the edited line, and PNX_EstimateOverflow tests the lines and totals. The refusal names the
// column by its header text in row 0.
QString frmReport_ES::entryOverflow(int col, int row, const QString& typed) const {
  if (col != QTY && col != PRICE && col != SDPRICE && col != COST) return {};
  QList<EstimateLineInput> lines;
  for (int r = 1; r <= lineCount(); ++r) lines << lineInput(r);
  // A row outside the lines is never refused.
  if (row < 1 || row > lines.size()) return {};
  EstimateLineInput& in = lines[row - 1];
  const qint64 value = PNX_EstimateValue(typed);
  // The raw typed quantity decides the kept amount, and its rounded form feeds the figures, as
  // lineInput does.
  const qint64 quantity = col == QTY ? value : PNX_EstimateValue(spdList->plainText(QTY, row));
  in.quantity = PNX_ESShownQuantity(quantity, m_smallNumber);
  if (col == PRICE) in.unitPrice = value;
  if (col == SDPRICE) in.standardPrice = value;
  if (col == COST) in.cost = value;
  // Typing another quantity or price drops the kept amount in this check too, as it would once
  // entered.
  in.amount = keptAmount(row, quantity, in.unitPrice);
  return PNX_EstimateOverflowRefusal(spdList->text(col, 0), PNX_EstimateOverflow(lines, m_smallNumber));
}

QList<EstimateLineFigures> frmReport_ES::lineFigures() const {
  QList<EstimateLineFigures> all;
  // Inputs are built row by row from 1, so the list index is the row minus one.
  for (int r = 1; r <= lineCount(); ++r) all << PNX_EstimateLine(lineInput(r), m_smallNumber);
  return all;
}

void frmReport_ES::spdList_RowRefresh(int col, int line) {
  // Only the four input columns change figures; other columns return at once.
  if (col != QTY && col != PRICE && col != SDPRICE && col != COST) return;
  try {
    // A line of 0 or less reckons every line. A line past the count gives an empty range and does
    // nothing.
    const int first = line <= 0 ? 1 : line;
    const int last = line <= 0 ? lineCount() : qMin(line, lineCount());
    for (int r = first; r <= last; ++r) {
      const EstimateLineFigures f = PNX_EstimateLine(lineInput(r), m_smallNumber);
      // Derived cells are written as decimal text of the fixed-point figure.
      const auto put = [&](int c, qint64 v) { spdList->setText(c, r, PNX_CurrencyDecimalText(v)); };
      put(MONEY, f.amount);
      put(COSTKEI, f.costTotal);
      put(GROSS, f.grossProfit);
      put(RATE, f.grossRate);
      put(COSTRATE, f.costRate);
      put(SALESRATE, f.salesRate);
      put(SDKEI, f.standardTotal);
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("spdList_RowRefresh"), e);
  }
}

void frmReport_ES::frmReport_ES_RefreshData() {
  try {
    // The totals cover every line, comment rows included.
    const EstimateTotals t = PNX_EstimateTotals(lineFigures());
    txtGokei->setText(t.amountText());
    txtCostKei->setText(t.costText());
    txtArariKei->setText(t.grossText());
    txtArariRate->setText(t.rateText());
    spdListKei->setText(MONEY, 1, t.amountText());
    // The standard price column and the standard total column both show the standard total.
    spdListKei->setText(SDPRICE, 1, t.standardText());
    spdListKei->setText(COSTKEI, 1, t.costText());
    spdListKei->setText(GROSS, 1, t.grossText());
    spdListKei->setText(RATE, 1, t.rateText());
    spdListKei->setText(SDKEI, 1, t.standardText());
    // Tax and lease are reckoned after the total box is written, because both read its text.
    frmReport_ES_TaxRefresh();
    frmReport_ES_LeaseRefresh();
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmReport_ES_RefreshData"), e);
  }
}

void frmReport_ES::frmReport_ES_TaxRefresh() {
  // The tax comes from the displayed total text and the rate read at Initialize.
  const std::optional<qint64> tax = PNX_EstimateTax(txtGokei->text(), m_taxRate);
  if (!tax) return;
  txtTax->setText(PNX_EstimateYen(*tax));
  // With tax included (OptTax1), the estimate amount is total plus tax in yen; otherwise it is the
  // total text as shown.
  txtESMoney->setText(OptTax1->isChecked() ? PNX_EstimateYen(boxValue(txtGokei) + *tax) : txtGokei->text());
}

void frmReport_ES::frmReport_ES_LeaseRefresh() {
  // The fee is reckoned only while the lease figures are shown.
  if (!OptLease2->isChecked()) return;
  if (const std::optional<qint64> fee = PNX_EstimateLeaseFee(txtGokei->text(), txtLeaseRate->text()))
    txt5Lease->setText(PNX_EstimateYen(*fee));
}

// The labels follow the choice. While loading, the tax is left for the RefreshData that follows.
void frmReport_ES::OptTax_Click() {
  const bool included = OptTax1->isChecked();
  lblESMoney->setText(included ? QStringLiteral("見積金額(税込)") : QStringLiteral("見積金額(税別)"));
  lblTaxMoney->setText(included ? QStringLiteral("内消費税額") : QStringLiteral("消費税額"));
  if (!m_loading) frmReport_ES_TaxRefresh();
}

// Shows or hides the fee label and box; the fee is reckoned only outside loading.
void frmReport_ES::OptLease_Click() {
  const bool shown = OptLease2->isChecked();
  lbl5Lease->setVisible(shown);
  txt5Lease->setVisible(shown);
  if (!m_loading) frmReport_ES_LeaseRefresh();
}

// Redraw is off while the line and totals are reckoned; the column is fitted afterwards.
void frmReport_ES::refreshAfterEdit(int col, int row) {
  spdList->setRedraw(false);
  spdList_RowRefresh(col, row);
  frmReport_ES_RefreshData();
  spdList->setRedraw(true);
  fitColumn(col);
}

void frmReport_ES::fitColumn(int col, QHash<QString, int>* widths) {
  // The texts keep their columns' widths, so that the figures stay on the sheet: a long name
  // or unit is cut at the cell's edge and shown whole in its tool tip and its editor.
  if (col < 1 || col > kCols || col == NAME || col == UNIT) return;
  // Widths are in character units: the widest text in pixels divided by the width of '0', plus 1.
  // Text 90 px wide with a 9 px '0' needs 11. Columns only widen, never shrink, and the totals row
  // follows.
  const QFontMetrics fm = spdList->fontMetrics();
  int widest = 0;
  for (int r = 1; r <= lineCount(); ++r) {
    const QString text = spdList->text(col, r);
    if (!widths) {
      widest = qMax(widest, fm.horizontalAdvance(text));
      continue;
    }
    // The same figures come again and again ("0", a rate): each is measured once.
    auto known = widths->constFind(text);
    if (known == widths->constEnd()) known = widths->insert(text, fm.horizontalAdvance(text));
    widest = qMax(widest, *known);
  }
  const int charPx = qMax(1, fm.horizontalAdvance(QLatin1Char('0')));
  const double needed = double(widest) / charPx + 1;
  if (needed <= spdList->colWidth(col)) return;
  spdList->setColWidth(col, needed);
  spdListKei->setColWidth(col, needed);
}

// Fits every column with one shared cache of measured widths.
void frmReport_ES::fitColumns() {
  QHash<QString, int> widths;
  for (int c = 1; c <= kCols; ++c) fitColumn(c, &widths);
}

// Locks QTY..SDKEI, sets them to "0" and clears the unit. The locked QTY cell is how lineInput,
// keptAmountOf and frmReport_ES_GetCellMode recognise a comment row.
void frmReport_ES::makeCommentRow(int line) {
  spdList->setLocked(QTY, line, SDKEI, line, true);
  for (int c = QTY; c <= SDKEI; ++c) spdList->setText(c, line, c == UNIT ? QString() : QStringLiteral("0"));
}

// Unlocks QTY..PRICE (unit included) and SDPRICE..COST, then sets the inputs to "0" and clears the
// unit. MONEY and the columns after COST keep their lock, and spdList_RowRefresh fills their
// figures.
void frmReport_ES::makeNormalRow(int line) {
  spdList->setLocked(QTY, line, PRICE, line, false);
  spdList->setLocked(SDPRICE, line, COST, line, false);
  for (int c : {QTY, PRICE, SDPRICE, COST}) spdList->setText(c, line, QStringLiteral("0"));
  spdList->setText(UNIT, line, QString());
}

// With an empty style, reads the row as "align~bold~comment", so a right-aligned bold comment row
// gives "1~1~1". With a style, applies it and returns it unchanged. Applying resets the figure
// cells through makeNormalRow or makeCommentRow.
QString frmReport_ES::frmReport_ES_GetCellMode(int line, const QString& style) {
  try {
    if (style.isEmpty()) {
      const Qt::Alignment a = spdList->alignment(NAME, line);
      // Right is tested before center, and anything else counts as left ("0").
      const QString align = a & Qt::AlignRight ? QStringLiteral("1") : a & Qt::AlignHCenter ? QStringLiteral("2")
                                                                                               : QStringLiteral("0");
      return align + u'~' + (spdList->isBold(NAME, line) ? u'1' : u'0') + u'~' +
             (spdList->isLocked(QTY, line) ? u'1' : u'0');
    }
    const QStringList parts = style.split(u'~');
    const auto code = [&](int i) { return i < parts.size() ? parts[i].trimmed().toInt() : 0; };
    spdList->setAlignment(NAME, line,
                          (code(0) == 1 ? Qt::AlignRight : code(0) == 2 ? Qt::AlignHCenter : Qt::AlignLeft) |
                              Qt::AlignVCenter);
    spdList->setBold(NAME, line, code(1) == 1);
    if (code(2) == 1)
      makeCommentRow(line);
    else
      makeNormalRow(line);
    return style;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmReport_ES_GetCellMode"), e);
    // After a failure the style reads as empty.
    return {};
  }
}

// Each combo gets a blank item, then the ini default when there is one, then the history for
// customer CSNO. The ini file is read once for all defaults.
void frmReport_ES::frmReport_ES_ComboSet() {
  try {
    struct Combo {
      QComboBox* box;
      EstimateHistory which;
    };
    const Combo combos[] = {{cmbCSTNName, EstimateHistory::Contact},
                            {cmbDeliPlace, EstimateHistory::DeliPlace},
                            {cmbDeliDate, EstimateHistory::DeliDate},
                            {cmbPayment, EstimateHistory::Payment},
                            {cmbLimitDate, EstimateHistory::LimitDate}};
    const IniFile ini(m_ctx.iniFilePath);  // read once for the four defaults
    QMap<EstimateHistory, QString> defaults;
    for (const Combo& c : combos) defaults.insert(c.which, PNX_ESIniDefault(ini, c.which));
    const QMap<EstimateHistory, QStringList> histories = PNX_ESHistories(m_ctx, CSNO, defaults);
    for (const Combo& c : combos) {
      c.box->clear();
      c.box->addItem(QString());
      const QString def = defaults.value(c.which);
      if (!def.isEmpty()) c.box->addItem(def);
      c.box->addItems(histories.value(c.which));
      c.box->setMaxVisibleItems(15);
      // The contact starts empty; the others on the default, else the most used value.
      c.box->setCurrentIndex(c.which != EstimateHistory::Contact && c.box->count() > 1 ? 1 : 0);
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmReport_ES_ComboSet"), e);
  }
}

// Fills the header from the cached estimate, then rebuilds every row from the cached lines. Values
// that cannot show as stored are collected and warned about once at the end, even after a failure.
void frmReport_ES::frmReport_ES_GetData() {
  HourGlass wait;
  UnshownValues unshown;
  bool redrawWasOn = false;  // then this call turns it back on (Initialize keeps it off)
  try {
    const EstimateCache& cache = m_host.estimateCache();
    if (const EstimateHeader* h = cache.header(m_akesno)) {
      {
        // The scope object lives only while the header boxes are filled.
        StoredTextBoxes stored(this, unshown);
        txtCustomer->setText(h->csName);
        txtCustomer->setCursorPosition(0);
        cmbCSTNName->setCurrentText(h->cstnName);
        cmbDeliPlace->setCurrentText(h->deliPlace);
        cmbDeliDate->setCurrentText(h->deliDate);
        cmbPayment->setCurrentText(h->payment);
        cmbLimitDate->setCurrentText(h->limitDate);
        txtESNO->setText(h->esNo);
        (h->tax ? OptTax1 : OptTax2)->setChecked(true);
        (h->lease ? OptLease1 : OptLease2)->setChecked(true);
        txtLeaseC->setText(h->leaseCp);
        // The editor holds LF line breaks; notesText turns them back into CR LF.
        txtNotes->setPlainText(QString(h->notes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
      }
      // The last issue date shows only as a date; another stored text is named, and kept.
      const bool dateShown = !PNX_StoredDateUnshowable(h->printYmd, false);
      txtPrintYMD->setText(dateShown ? slashDate(h->printYmd) : QString());
      if (!dateShown) unshown.add(QStringLiteral("前回発行日"), h->printYmd);
      // A price or lease class stored as another code than 1 or 0 shows as the button it reads as.
      const ColumnValues kept = PNX_EstimateKeptHeader(cache, m_akesno);
      const std::tuple<const char*, const char*, QRadioButton*> codes[] = {
          {"TAX", "見積価格区分", h->tax ? OptTax1 : OptTax2}, {"LEASE", "リース価格区分", h->lease ? OptLease1 : OptLease2}};
      for (const auto& [column, field, shown] : codes) {
        const QVariant code = kept.value(column);
        // Only a stored code other than 0 or 1 is named, with the text of the button it shows as.
        if (code.isValid() && !code.isNull() && code.toInt() != 0 && code.toInt() != 1)
          unshown.add(QString::fromUtf8(field), code.toString(), shown->text());
      }
      // Rates go through showRate, so a rate the box shows as another number is named.
      showRate(this, txtLeaseRate, h->leaseRate, unshown);
      showRate(this, txtCTLeaseRate, h->ctLeaseRate, unshown);
    }
    // Lines in their order; numbers missing in between close up. Lines beyond the maximum
    // (a smaller ROW than the estimate was written with) stay: only 追加 is bounded.
    redrawWasOn = spdList->redraw();
    spdList->setRedraw(false);
    // Drops the default rows; each stored line adds one row.
    spdList->setMaxRows(0);
    const QMap<int, EstimateLine> lines = cache.lines(m_akesno);
    m_loadedLines.clear();
    m_loadedReadAs.clear();
    m_lineOrigins.clear();
    m_keptAmounts.clear();
    const QMap<int, qint64> kept = PNX_EstimateKeptAmounts(cache, m_akesno);
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
      // Keys below 1 get no row.
      if (it.key() < 1) continue;
      const EstimateLine& l = it.value();
      const int r = spdList->addRow();
      // The origin is the index shared by m_loadedLines, m_loadedReadAs and m_keptAmounts.
      // m_lineOrigins maps rows to that index and follows every add, delete and move.
      m_lineOrigins << int(m_loadedLines.size());
      m_loadedLines << l;
      m_loadedReadAs << cache.lineReadAs(m_akesno, it.key());
      // The style is applied before the texts, because applying it writes "0" into the figure
      // cells.
      if (!l.fields.isEmpty()) frmReport_ES_GetCellMode(r, l.fields);
      spdList->setText(NAME, r, l.name);
      // The stored quantity is read safely and shown as decimal text.
      spdList->setText(QTY, r, PNX_CurrencyDecimalText(PNX_CCurSafe(l.amount)));
      spdList->setText(UNIT, r, l.unit);
      spdList->setText(PRICE, r, l.unitPrice);
      spdList->setText(MONEY, r, l.money);
      spdList->setText(SDPRICE, r, l.sdPrice);
      spdList->setText(COST, r, l.cost);
      // A stored line shows its stored amount, which its quantity and price reckon anew only
      // once the user changes one of them.
      m_keptAmounts << keptAmountOf(kept, it.key(), r);
    }
    // All rows are reckoned once the grid is filled; a kept amount already counts here.
    spdList_RowRefresh(QTY, 0);
    nameUnshownLines(unshown);
    if (redrawWasOn) spdList->setRedraw(true);
    fitColumns();
  } catch (const std::exception& e) {
    // Redraw is restored before the message, if this call turned it off.
    if (redrawWasOn) spdList->setRedraw(true);
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmReport_ES_GetData"), e);
  }
  PNX_WarnUnshownValues(m_ctx, unshown);
}

// Compares each stored line with what its cells show, and names the differences still kept as
// stored.
void frmReport_ES::nameUnshownLines(UnshownValues& unshown) {
  const EstimateCache& cache = m_host.estimateCache();
  const QMap<int, ColumnValues> stored = cache.storedLines(m_akesno);
  if (stored.isEmpty()) return;
  // A quantity shows the decimals of its cell; the unit price, standard price and cost are whole
  // yen, which their cells always show.
  qint64 hidden = 1;
  // hidden = 10 to the power (4 - decimals). With 2 decimals it is 100, so a fixed quantity of
  // 12345 leaves 45 beyond the cell and counts as different.
  for (int d = spdList->cellFormat(QTY, 1).decimals; d < 4; ++d) hidden *= 10;
  // Rows are counted over keys of 1 or more in key order, as GetData added them, so r matches the
  // loaded row.
  int r = 0;
  const QList<int> numbers = cache.lines(m_akesno).keys();
  for (int line : numbers) {
    if (line < 1) continue;
    ++r;
    // Stored columns are looked up by the line's read-as key; a line with none is skipped.
    const ColumnValues s = stored.value(cache.lineReadAs(m_akesno, line));
    if (s.isEmpty()) continue;
    // What each cell shows of its stored value: a text as its editor holds it, the quantity to
    // the cell's decimals, the amount as the sheet reckons it, the row style as the sheet reads
    // it back.
    const auto& c = s.columns();  // by position, in the order the store reads them
    // By position: 0 name, 1 quantity, 2 unit, 4 amount, 7 row style.
    const QString name = c[0].second.toString(), unit = c[2].second.toString(), fields = c[7].second.toString();
    const std::optional<qint64> quantity = storedFigure(c[1].second);
    bool wholeMoney = false;
    // The stored amount must be a whole number, and is compared with the displayed MONEY value
    // rounded to an integer.
    const qint64 money = c[4].second.toLongLong(&wholeMoney);
    const std::pair<const char*, int> cells[] = {{"NAME", NAME}, {"AMOUNT", QTY}, {"UNIT", UNIT}, {"MONEY", MONEY}};
    const bool differs[] = {spdList->cellFormat(NAME, r).typedText(name) != name, !quantity || *quantity % hidden != 0,
                            spdList->cellFormat(UNIT, r).typedText(unit) != unit,
                            !wholeMoney || money != std::llround(spdList->value(MONEY, r).toDouble())};
    // A stored style is read back from the row. "1~0" reads back as "1~0~0" and so counts as
    // different.
    const QString style = fields.isEmpty() ? QString() : frmReport_ES_GetCellMode(r, QString());
    // Lines where no cell and no style differ are passed over.
    if (std::none_of(std::begin(differs), std::end(differs), [](bool d) { return d; }) && fields == style) continue;
    // Only a value the line keeps as stored is named: one the user changed shows as typed.
    const ColumnValues kept = PNX_EstimateKeptLine(cache, m_akesno, line);
    const QString row = QStringLiteral("%1行目の").arg(r);
    for (int i = 0; i < int(std::size(cells)); ++i) {
      const auto& [column, col] = cells[i];
      // Only a column in the kept line is named.
      if (!differs[i] || !kept.contains(column)) continue;
      const QString shown = col == NAME || col == UNIT ? spdList->cellFormat(col, r).typedText(kept.value(column).toString())
                                                       : spdList->text(col, r);
      const QString storedText = col == QTY && quantity ? PNX_CurrencyDecimalText(*quantity)
                                 : col == MONEY && wholeMoney ? PNX_EstimateYen(money * kCurrencyScale)
                                                              : kept.value(column).toString();
      // Each entry is labelled with the row number and the column's header text.
      unshown.add(row + spdList->text(col, 0), storedText, shown);
    }
    if (fields != style && kept.contains("FIELDS")) unshown.add(row + QStringLiteral("行スタイル"), fields, style);
  }
}

// Takes the sheet as it stands: trimmed texts, the print date as digits, and the issue date only
// when ticked. Prices, amounts and costs are normalised through whole(), while the quantity keeps
// the cell's plain text. Lines are keyed 1 through lineCount. This is both the opened baseline and
// what done() compares with it.
frmReport_ES::Contents frmReport_ES::contents() {
  Contents c;
  EstimateHeader& h = c.header;
  h.csno = CSNO;
  h.cstnName = PNX_Trim(cmbCSTNName->currentText());
  h.deliPlace = PNX_Trim(cmbDeliPlace->currentText());
  h.deliDate = PNX_Trim(cmbDeliDate->currentText());
  h.payment = PNX_Trim(cmbPayment->currentText());
  h.limitDate = PNX_Trim(cmbLimitDate->currentText());
  h.printYmd = digitsDate(txtPrintYMD->text());
  h.esNo = PNX_Trim(txtESNO->text());
  h.tax = OptTax1->isChecked();
  h.lease = OptLease1->isChecked();
  h.leaseCp = PNX_Trim(txtLeaseC->text());
  h.leaseRate = PNX_Trim(txtLeaseRate->text());
  h.ctLeaseRate = PNX_Trim(txtCTLeaseRate->text());
  h.notes = PNX_Trim(notesText());
  h.issueYmd = chkYMD->isChecked() ? dtpYMD->date().toString(QStringLiteral("yyyyMMdd")) : QString();
  h.csName = PNX_Trim(txtCustomer->text());
  // Reads the text safely as a figure, then formats it as decimal text with
  // mdlReport_ES_FormatAmount.
  const auto whole = [](const QString& text) {
    return mdlReport_ES_FormatAmount(PNX_CurrencyDecimalText(PNX_CCurSafe(PNX_Trim(text))));
  };
  for (int r = 1; r <= lineCount(); ++r) {
    EstimateLine l;
    l.name = PNX_Trim(spdList->text(NAME, r));
    l.amount = spdList->plainText(QTY, r);
    l.unit = PNX_Trim(spdList->text(UNIT, r));
    l.unitPrice = whole(spdList->plainText(PRICE, r));
    l.money = whole(spdList->plainText(MONEY, r));
    l.sdPrice = whole(spdList->plainText(SDPRICE, r));
    l.cost = whole(spdList->plainText(COST, r));
    // The row style is read from the cells, not from stored text.
    l.fields = frmReport_ES_GetCellMode(r, QString());
    c.lines.insert(r, l);
  }
  return c;
}

// A new estimate gets a temporary key marked New the first time; later calls reuse m_akesno. The
// totals saved here feed URIAGE, ARARI, ARARIRATE and totalsMoved.
bool frmReport_ES::frmReport_ES_SetData() {
  try {
    EstimateCache& cache = m_host.estimateCache();
    if (m_akesno == 0) {
      m_akesno = cache.newTemporaryKey();
      cache.setState(m_akesno, EstimateState::New);
    }
    const Contents c = keptContents();
    cache.setHeader(m_akesno, c.header);
    // The read-as keys pair each row with its stored line; 0 marks a new line.
    cache.setLines(m_akesno, c.lines, lineReadAs());
    m_uriage = boxValue(txtGokei);
    m_arari = boxValue(txtArariKei);
    m_arariRate = boxValue(txtArariRate);
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmReport_ES_SetData"), e);
    return false;
  }
}

namespace {

// Header fields by store column name; headerOf reverses it.
ColumnValues headerColumns(const EstimateHeader& h) {
  return {{"CSNAME", h.csName},       {"CSTNNAME", h.cstnName},   {"DELI_PLACE", h.deliPlace},
          {"DELI_DATE", h.deliDate},  {"PAYMENT", h.payment},     {"LIMITDATE", h.limitDate},
          {"PRINTYMD", h.printYmd},   {"ESNO", h.esNo},           {"TAX", h.tax},
          {"LEASE", h.lease},         {"LEASE_CP", h.leaseCp},    {"LEASE_RATE", h.leaseRate},
          {"CTLEASE_RATE", h.ctLeaseRate}, {"NOTES", h.notes}};
}

// Starts from the given header, so fields with no column here (csno, issueYmd) keep their values.
EstimateHeader headerOf(const ColumnValues& c, EstimateHeader h) {
  h.csName = c.value("CSNAME").toString();
  h.cstnName = c.value("CSTNNAME").toString();
  h.deliPlace = c.value("DELI_PLACE").toString();
  h.deliDate = c.value("DELI_DATE").toString();
  h.payment = c.value("PAYMENT").toString();
  h.limitDate = c.value("LIMITDATE").toString();
  h.printYmd = c.value("PRINTYMD").toString();
  h.esNo = c.value("ESNO").toString();
  h.tax = c.value("TAX").toBool();
  h.lease = c.value("LEASE").toBool();
  h.leaseCp = c.value("LEASE_CP").toString();
  h.leaseRate = c.value("LEASE_RATE").toString();
  h.ctLeaseRate = c.value("CTLEASE_RATE").toString();
  h.notes = c.value("NOTES").toString();
  return h;
}

// Line fields by store column name; lineOf reverses it.
ColumnValues lineColumns(const EstimateLine& l) {
  return {{"NAME", l.name},        {"AMOUNT", l.amount},   {"UNIT", l.unit},  {"UNIT_PRICE", l.unitPrice},
          {"MONEY", l.money},      {"SD_PRICE", l.sdPrice}, {"COST", l.cost},  {"FIELDS", l.fields}};
}

EstimateLine lineOf(const ColumnValues& c) {
  EstimateLine l;
  l.name = c.value("NAME").toString();
  l.amount = c.value("AMOUNT").toString();
  l.unit = c.value("UNIT").toString();
  l.unitPrice = c.value("UNIT_PRICE").toString();
  l.money = c.value("MONEY").toString();
  l.sdPrice = c.value("SD_PRICE").toString();
  l.cost = c.value("COST").toString();
  l.fields = c.value("FIELDS").toString();
  return l;
}

}  // namespace

frmReport_ES::Contents frmReport_ES::keptContents() {
  Contents c = contents();
  // Before an opening snapshot exists, the sheet is taken as it shows.
  if (!m_opened) return c;
  // The header and each line read from the document keep every stored value whose box or cell
  // the user left as it showed (a rate longer than its box, a name over a line break).
  c.header = headerOf(RecordEdit({}, headerColumns(m_opened->header)).kept(headerColumns(c.header), headerColumns(m_loadedHeader)),
                      c.header);
  const QMap<int, ColumnValues> storedRows = m_host.estimateCache().storedLines(m_akesno);
  for (auto it = c.lines.begin(); it != c.lines.end(); ++it) {
    // Only rows traced to a loaded line that was also in the opened snapshot keep stored values;
    // new rows go as typed. The snapshot's key is origin + 1 because lines were loaded in order.
    const int origin = m_lineOrigins.value(it.key() - 1, -1);
    if (origin < 0 || origin >= m_loadedLines.size() || !m_opened->lines.contains(origin + 1)) continue;
    // A text cell is compared as its editor shows it, so that a cell entered and left as it
    // was is no change (a line break shows as a blank there).
    const auto asEdited = [this](EstimateLine l) {
      l.name = spdList->cellFormat(NAME, 1).typedText(l.name);
      l.unit = spdList->cellFormat(UNIT, 1).typedText(l.unit);
      return l;
    };
    const RecordEdit line({}, lineColumns(asEdited(m_opened->lines.value(origin + 1))));
    const ColumnValues compared = lineColumns(asEdited(it.value()));
    const ColumnValues stored = lineColumns(m_loadedLines[origin]);
    const ColumnValues now = lineColumns(it.value());
    ColumnValues kept;
    // A column the user changed since opening takes the current value; any other column takes the
    // loaded stored value.
    for (const auto& [column, value] : now.columns())
      kept.add(column, line.changes(compared, column) ? value : stored.value(column));
    // A stored line's amount too: it shows as kept until the user changes what it is reckoned
    // from. A line not stored yet holds the sheet's figure.
    const QString money = it.value().money;
    it.value() = lineOf(kept);
    // A line whose read-as key is not among the stored rows keeps the sheet's amount.
    if (!storedRows.contains(m_loadedReadAs.value(origin))) it.value().money = money;
  }
  return c;
}

// Maps each row to the read-as key of its loaded line, or 0 for a line added on the sheet.
QMap<int, int> frmReport_ES::lineReadAs() const {
  QMap<int, int> readAs;
  for (int r = 1; r <= lineCount(); ++r) {
    const int origin = m_lineOrigins.value(r - 1, -1);
    readAs.insert(r, origin >= 0 && origin < m_loadedReadAs.size() ? m_loadedReadAs[origin] : 0);
  }
  return readAs;
}

// After a save registers the deal, the baselines are rebuilt from the cache as now stored. Rows
// match cache lines one to one in order, so the row passed to keptAmountOf is the new index plus
// 1.
void frmReport_ES::takeCacheAsOpened() {
  const EstimateCache& cache = m_host.estimateCache();
  m_opened = contents();
  if (const EstimateHeader* h = cache.header(m_akesno)) m_loadedHeader = *h;
  m_loadedLines.clear();
  m_loadedReadAs.clear();
  m_lineOrigins.clear();
  m_keptAmounts.clear();
  const QMap<int, EstimateLine> lines = cache.lines(m_akesno);
  const QMap<int, qint64> kept = PNX_EstimateKeptAmounts(cache, m_akesno);
  for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
    if (it.key() < 1) continue;
    m_lineOrigins << int(m_loadedLines.size());
    m_loadedLines << it.value();
    m_loadedReadAs << cache.lineReadAs(m_akesno, it.key());
    m_keptAmounts << keptAmountOf(kept, it.key(), int(m_loadedLines.size()));
  }
  // The row holds the totals stored with the estimate.
  m_openedTotals = std::pair{boxValue(txtGokei), boxValue(txtArariKei)};
}

QString frmReport_ES::notesText() const { return toCrLf(txtNotes->toPlainText()); }

// The remarks take at most 150 characters as stored, a line break counting two.
void frmReport_ES::setNotesLimited() {
  // Text within the stored limit is remembered. An over-long change (149 characters plus a line
  // break counts 151) puts the last accepted text back. Signals are blocked so the restore does
  // not come back here, and the cursor is clamped to the restored length.
  if (notesText().size() <= kNotesMax) {
    m_lastNotes = txtNotes->toPlainText();
    return;
  }
  const QSignalBlocker block(txtNotes);
  const int pos = qMin(txtNotes->textCursor().position(), int(m_lastNotes.size()));
  txtNotes->setPlainText(m_lastNotes);
  QTextCursor c = txtNotes->textCursor();
  c.setPosition(pos);
  txtNotes->setTextCursor(c);
}

// A blank rate passes. The contract rate is checked first, and the focus goes to the first box
// that fails.
bool frmReport_ES::checkLeaseRates() {
  const struct {
    QLineEdit* box;
    const char* message;
  } checks[] = {{txtCTLeaseRate, "契約リース料率には数字を入力してください。"},
                {txtLeaseRate, "リース料率には数字を入力してください。"}};
  for (const auto& c : checks) {
    const QString t = PNX_Trim(c.box->text());
    qint64 v = 0;
    if (!t.isEmpty() && !PNX_ParseCurrency(t, v)) {
      PNX_MsgBox(m_ctx, QString::fromUtf8(c.message), MsgStyle::Warning, QStringLiteral("警告"));
      c.box->setFocus();
      return false;
    }
  }
  return true;
}

// Log entries carry the deal number and estimate key.
void frmReport_ES::logAction(const QString& tag) {
  PNX_WriteLog(m_ctx, tag + QStringLiteral("案件No : ") + QString::number(AKNO) + QStringLiteral(" 見積書No : ") +
                          QString::number(m_akesno));
}

// The print date box is set to today before frmReport_ES_SetData, so the cached header stores
// today's date. Printing then goes to the preview with no output target.
void frmReport_ES::cmdPrint_Click() {
  if (!checkLeaseRates()) return;
  HourGlass wait;
  txtPrintYMD->setText(m_ctx.clock.now().date().toString(QStringLiteral("yyyy/MM/dd")));
  if (!frmReport_ES_SetData()) return;
  if (mdlReport_ES_Print(m_ctx, XlsPR, m_host.estimateCache(), AKNO, m_akesno, txtAKName->text(), false, OutputTarget()))
    logAction(QStringLiteral("【見積書印刷】"));
}

void frmReport_ES::cmdFolder_Click() {
  if (!checkLeaseRates()) return;
  // The deal editor read its list again while the sheet was open (a refused save) and the
  // sheet's row is not in it: the estimate can neither be registered nor issued.
  if (m_host.activeRow() < 1) {
    PNX_MsgBox(m_ctx, QString::fromUtf8(kSheetRowGoneText), MsgStyle::Warning, QStringLiteral("警告"));
    return;
  }
  // The stored customer name is used only if it is a string. It is cleaned for a file name, cut to
  // 25 characters and trimmed.
  const QVariant stored = PNX_GetDB_Customer(m_ctx, QStringLiteral("CSNAME"), CSNO);
  const QString customer =
      PNX_Trim(mdlReport_ES_CleanFileName(stored.typeId() == QMetaType::QString ? stored.toString() : QString()).left(25));
  const EstimateCache& cache = m_host.estimateCache();
  // New means no key yet, or a cached header still in state New.
  const bool isNew = m_akesno == 0 || (cache.hasHeader(m_akesno) && cache.state(m_akesno) == EstimateState::New);
  if (isNew) {
    if (PNX_MsgBox(m_ctx,
                   QStringLiteral("新規作成の場合、案件、見積書情報を登録しなくてはなりません。\r\n"
                                  "登録してもよろしいですか？"),
                   kQuestion, QStringLiteral("質問")) != MsgAnswer::Yes)
      return;
    if (!frmReport_ES_SetData()) return;
    // The estimate must be in the cache and on the host's row before the deal is saved.
    m_host.setActiveEstimateNo(m_akesno);
    // The row is stored with the totals the sheet shows now, as after the sheet's close.
    m_host.writeActiveTotals(m_uriage, m_arari, m_arariRate);
    m_changed = true;
    // The deal editor saves with its own lock and messages; without a saved deal nothing is written.
    if (m_host.saveWithoutClosing() != DealSaveOutcome::Saved) {
      PNX_MsgBox(m_ctx, QStringLiteral("案件、見積書情報が登録されなかったため、見積書は作成しません。"),
                 MsgStyle::Warning, QStringLiteral("警告"));
      return;
    }
    // Runs only after a successful save.
    PNX_ForgetEstimateUnits(m_ctx);
    AKNO = m_host.dealNo();
    // The saved deal number and estimate key replace the temporary ones; the key stays if the host
    // gives none.
    m_akesno = m_host.activeEstimateNo().value_or(m_akesno);
    // The document is stored as the sheet shows it: what the user changes from here is
    // compared with that.
    takeCacheAsOpened();
  }
  const QString month = m_ctx.clock.now().date().toString(QStringLiteral("yyyyMM"));
  const QString dealText = PNX_Trim(mdlReport_ES_CleanFileName(txtAKName->text()).left(25));
  // The suggested name is the month plus the customer, else the month plus the deal name, else
  // nothing.
  const QString name = !customer.isEmpty()   ? month + u'_' + customer + QStringLiteral(".xlsx")
                       : !dealText.isEmpty() ? month + u'_' + dealText + QStringLiteral(".xlsx")
                                             : QString();
  // The folder last written to is offered first.
  const QString kept = PNX_RTrim(m_ctx.serverData.value(QStringLiteral("SERVER^ES_REPORT")));
  // The dialog gives every name the .xlsx it is written with, and resolves it once.
  const OutputTarget target = PNX_SaveFileName(m_ctx, this, QStringLiteral("見積書の保存"), kept, name,
                                               QStringLiteral("Excel ブック(*.xlsx)"), CurrentFolder::Follow,
                                               QStringLiteral("xlsx"));
  // An empty target means the dialog was cancelled.
  if (target.isEmpty()) return;
  const QString path = QDir::toNativeSeparators(target.chosen());
  // The target is checked before the confirmation; mdlReport_ES_Print checks it again before
  // writing.
  if (!PNX_OutputFileAllowed(m_ctx, target)) return;
  if (PNX_MsgBox(m_ctx, QStringLiteral("見積書を【") + path + QStringLiteral("】に作成します。\r\nよろしいですか？"),
                 kQuestion, QStringLiteral("質問")) != MsgAnswer::Yes)
    return;
  HourGlass wait;
  // As in preview, today becomes the print date before the cache is written.
  txtPrintYMD->setText(m_ctx.clock.now().date().toString(QStringLiteral("yyyy/MM/dd")));
  if (!frmReport_ES_SetData()) return;
  if (!mdlReport_ES_Print(m_ctx, XlsPR, m_host.estimateCache(), AKNO, m_akesno, txtAKName->text(), true, target)) return;
  // Only a folder a book was written to is offered next time: not one declined or refused.
  try {
    const QString chosenFolder = QDir::toNativeSeparators(QFileInfo(path).absolutePath() + u'/');
    PNX_SetServerData(m_ctx, QStringLiteral("SERVER^ES_REPORT"), chosenFolder);
    // The folder is written to the server store and also to the in-memory copy, so the next save
    // this run sees it.
    m_ctx.serverData.set(QStringLiteral("SERVER^ES_REPORT"), chosenFolder);
  } catch (const std::exception& e) {
    // The folder is only a convenience for the next save; the workbook is written.
    PNX_WriteLog(m_ctx, QStringLiteral("見積書の保存フォルダを記録できませんでした。") + QString::fromUtf8(e.what()));
  }
  PNX_MsgBox(m_ctx, QStringLiteral("見積書を【") + path + QStringLiteral("】に作成しました。"), MsgStyle::Information,
             QStringLiteral("確認"));
  logAction(QStringLiteral("【見積書保存】"));
}

// The active line for a command; false after the warning when there is none.
bool frmReport_ES::checkLine(int* line) {
  // Warns when there are no lines, or when the active row is outside them; only a real line number
  // is given back.
  if (lineCount() == 0) {
    PNX_MsgBox(m_ctx, QStringLiteral("対象行がありません。"), MsgStyle::Warning, QStringLiteral("警告"));
    return false;
  }
  const int r = spdList->activeRow();
  if (r < 1 || r > lineCount()) {
    PNX_MsgBox(m_ctx, QStringLiteral("有効行を選択してください。"), MsgStyle::Warning, QStringLiteral("警告"));
    return false;
  }
  *line = r;
  return true;
}

void frmReport_ES::mnuReport_ESAdd_Click() {
  // Only adding is bounded by m_maxLines; loading can exceed it.
  if (lineCount() >= m_maxLines) {
    PNX_MsgBox(m_ctx, QStringLiteral("明細行は最大%1行です。").arg(m_maxLines), MsgStyle::Warning,
               QStringLiteral("警告"));
    return;
  }
  const int active = spdList->activeRow();
  const int col = qMax(1, spdList->activeCol());
  // The new line goes below the active line, or first when no line is active.
  const int r = active >= 1 && active <= lineCount() ? active + 1 : 1;
  spdList->setRedraw(false);
  if (r > lineCount())
    spdList->addRow();
  else
    spdList->insertRows(r, 1);
  // qBound keeps the insert position inside m_lineOrigins even when that list is shorter than the
  // grid.
  m_lineOrigins.insert(qBound(0, r - 1, int(m_lineOrigins.size())), -1);
  // The new line's figures are all zero, so the totals stand without a refresh.
  for (int c : {QTY, PRICE, SDPRICE, COST}) spdList->setText(c, r, QStringLiteral("0"));
  spdList_RowRefresh(QTY, r);
  spdList->setRedraw(true);
  spdList->setActiveCell(col, r);
  spdList->setFocus();
}

void frmReport_ES::mnuReport_ESDel_Click() {
  int r = 0;
  if (!checkLine(&r)) return;
  spdList->setRedraw(false);
  spdList->deleteRows(r, 1);
  // The origin of the deleted row goes too, keeping rows and origins aligned.
  if (r - 1 < m_lineOrigins.size()) m_lineOrigins.removeAt(r - 1);
  frmReport_ES_RefreshData();
  spdList->setRedraw(true);
}

// Copies every column's lock and text, the number cells' values, and the name's alignment and
// bold.
void frmReport_ES::copyLine(int from, int to) {
  for (int c = 1; c <= kCols; ++c) {
    spdList->setLocked(c, to, spdList->isLocked(c, from));
    spdList->setText(c, to, spdList->text(c, from));
  }
  for (int c = QTY; c <= SDKEI; ++c)
    if (spdList->cellType(c, from) == CellType::Number) spdList->setValue(c, to, spdList->value(c, from));
  spdList->setAlignment(NAME, to, spdList->alignment(NAME, from));
  spdList->setBold(NAME, to, spdList->isBold(NAME, from));
}

// Inserts an empty line at `to`, copies line `from` there and removes it from its old place.
void frmReport_ES::moveLine(int from, int to) {
  const int col = qMax(1, spdList->activeCol());
  spdList->setRedraw(false);
  if (to > lineCount())
    spdList->addRow();
  else
    spdList->insertRows(to, 1);
  // Inserting at or above the source pushes it down one row. Moving 3 up to 2 inserts at 2, copies
  // from 4 and deletes 4. Moving 3 down (to 5) inserts at 5, copies from 3 and deletes 3.
  const int source = to <= from ? from + 1 : from;
  // The inserted row's origin entry is then overwritten with the source's, and the source's entry
  // is removed.
  m_lineOrigins.insert(qBound(0, to - 1, int(m_lineOrigins.size())), -1);
  copyLine(source, to);
  if (source - 1 < m_lineOrigins.size()) {
    m_lineOrigins[to - 1] = m_lineOrigins.value(source - 1, -1);
    m_lineOrigins.removeAt(source - 1);
  }
  spdList->deleteRows(source, 1);
  spdList->setRedraw(true);
  // The moved line stays active: row 2 in the up example, row 4 in the down one.
  spdList->setActiveCell(col, to <= from ? to : to - 1);
}

void frmReport_ES::mnuReport_ESUp_Click() {
  int r = 0;
  // Nothing to do on the first line.
  if (!checkLine(&r) || r == 1) return;
  moveLine(r, r - 1);
}

void frmReport_ES::mnuReport_ESDown_Click() {
  int r = 0;
  if (!checkLine(&r) || r == lineCount()) return;
  // Inserting before row r + 2 puts the copy just under line r + 1.
  moveLine(r, r + 2);
}

void frmReport_ES::mnuReport_ESNomalRow_Click() {
  int r = 0;
  if (!checkLine(&r)) return;
  spdList->setRedraw(false);
  makeNormalRow(r);
  spdList_RowRefresh(QTY, r);
  frmReport_ES_RefreshData();
  spdList->setRedraw(true);
}

void frmReport_ES::mnuReport_ESCommentRow_Click() {
  int r = 0;
  if (!checkLine(&r)) return;
  spdList->setRedraw(false);
  makeCommentRow(r);
  // The comment row's cells are all "0", so only the totals need reckoning.
  frmReport_ES_RefreshData();
  spdList->setRedraw(true);
}

void frmReport_ES::setNameBold(bool bold) {
  int r = 0;
  if (!checkLine(&r)) return;
  // Only the name cell's look changes; no figure is reckoned.
  spdList->setBold(NAME, r, bold);
}

void frmReport_ES::setNameAlignment(int code) {
  int r = 0;
  if (!checkLine(&r)) return;
  spdList->setAlignment(NAME, r,
                        (code == 1 ? Qt::AlignRight : code == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
}

void frmReport_ES::spdList_RightClick(int col, int row, const QPoint& globalPos) {
  // The font and alignment submenus are enabled only on a line's NAME cell.
  const bool nameCell = col == NAME && row >= 1;
  mnuReport_ESFont->setEnabled(nameCell);
  mnuReport_ESStyle->setEnabled(nameCell);
  mnuReport_ES->popup(globalPos);
}

void frmReport_ES::done(int result) {
  // Runs once, even if done is called again. A missing snapshot or any difference from it marks
  // the sheet changed.
  if (!m_unloaded) {
    m_unloaded = true;
    PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
    try {
      if (!m_opened || contents() != *m_opened) m_changed = true;
    } catch (const std::exception& e) {
      m_changed = true;
      PNX_UnexpectedError(m_ctx, QStringLiteral("frmReport_ES_Unload"), e);
    }
    // The sheet as left always goes to the cache; a failure has shown its message.
    frmReport_ES_SetData();
  }
  // The sheet is always written to the cache before the dialog closes.
  QDialog::done(result);
}

void PNX_RegisterEstimateSheet() {
  // The sheet lives on the stack for one request. Its fields are set before Initialize, which
  // reads letAKESNO and CSNO. After the dialog ends, its totals, estimate key and change flags are
  // returned.
  PNX_SetEstimateSheetOpener([](RunContext& ctx, DealEstimateHost& host, const EstimateSheetRequest& req) {
    frmReport_ES sheet(ctx, host, host.hostWidget());
    sheet.TNNAME = req.tnName;
    sheet.letAKESNO = req.akesno;
    sheet.CSNO = req.csno;
    sheet.AKNO = req.akno;
    sheet.setCSNAME(req.csName);
    sheet.setAKNAME(req.akName);
    sheet.Initialize();
    ctx.dialogs.exec(sheet);
    return EstimateSheetResult{sheet.URIAGE(), sheet.ARARI(), sheet.ARARIRATE(), sheet.getAKESNO(), sheet.changed(),
                               sheet.totalsMoved()};
  });
}
