/*
 * Shows a filled workbook one page at a time in a dialog, prints it, and saves it as .xlsx or PDF.
 * The ReportRenderer built from the book splits its sheets into pages. The dialog keeps a
 * zero-based current page and a zoom choice, and every change of either ends in applyZoom, which
 * sizes the ReportPageView inside the scroll area and has it repaint through the renderer. Saving
 * goes through chooseFile and fileAccepted, which ask the onCheckTarget and onAskReplace callbacks
 * before anything is written. Results and failures are reported through onWarning, onMoved and
 * onInformation.
 */
#include "platform/report/ReportPreview.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/report/ReportPrintDialog.h"
#include "platform/run/DialogRunner.h"
#include "platform/xl/Xlsx.h"

namespace {
// Paper sizes come in points, and the screen is taken as 96 pixels per inch. An A4 width of 595
// points therefore shows as about 793 pixels at zoom 1.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// Grey border, in pixels, around the sheet on every side of the page view. applyZoom takes it off
// the room the page may fill.
constexpr int kMarginPx = 16;
// Zooms for combo entries 2 to 6, in the order the combo lists its percentages.
const double kZoomSteps[] = {0.5, 0.75, 1.0, 1.5, 2.0};
// Shared by the page view's painting and the scroll area's palette, so the view and the area
// around it match.
const QColor kDesk(0x80, 0x80, 0x80);
}  // namespace

// Paints one page of paper on a grey desk.
class ReportPageView : public QWidget {
 public:
  // Keeps a reference to the renderer it paints from and holds no page data of its own.
  ReportPageView(const ReportRenderer& renderer, QWidget* parent) : QWidget(parent), m_renderer(renderer) {
    setObjectName(QStringLiteral("pageView"));
    // paintEvent fills the whole rect itself, so no background fill is needed.
    setAutoFillBackground(false);
  }
  // Takes a zero-based page and a zoom factor. The fixed size makes the scroll area show scroll
  // bars once paper plus margins outgrow the viewport. For example, A4 portrait at zoom 1 gives
  // 793x1122 paper pixels, so the view is 825x1154.
  void show(int page, double zoom) {
    m_page = page;
    m_zoom = zoom;
    const QSizeF paper = paperPixels();
    setFixedSize(int(paper.width()) + 2 * kMarginPx, int(paper.height()) + 2 * kMarginPx);
    update();
  }
  QSizeF paperPixels() const {
    // Outside the pages, and in a book with no pages at all, an A4-sized blank sheet is used so
    // the dialog still shows paper.
    if (m_page < 0 || m_page >= m_renderer.pageCount()) return QSizeF(595, 842) * kPixelsPerPoint * m_zoom;
    return m_renderer.paperSize(m_page) * kPixelsPerPoint * m_zoom;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), kDesk);
    const QSizeF paper = paperPixels();
    // Centred across whatever width the scroll area gives, and kMarginPx below the top.
    const QRectF sheet(QPointF((width() - paper.width()) / 2, kMarginPx), paper);
    // Shadow drawn before the white sheet, so only its right and bottom edges stay visible.
    p.fillRect(sheet.translated(4, 4), QColor(0x50, 0x50, 0x50));
    p.fillRect(sheet, Qt::white);
    // The renderer scales the page's points onto this rect itself.
    if (m_page >= 0 && m_page < m_renderer.pageCount()) m_renderer.paint(p, m_page, sheet);
  }

 private:
  const ReportRenderer& m_renderer;
  int m_page = 0;
  double m_zoom = 1;
};

// The renderer lays out all pages of the book as it is constructed, before any control is built.
ReportPreview::ReportPreview(const XlWorkbook& book, DialogRunner& dialogs, QWidget* parent)
    : QDialog(parent), m_book(book), m_dialogs(dialogs), m_renderer(book) {
  setObjectName(QStringLiteral("ReportPreview"));
  setWindowTitle(QStringLiteral("帳票プレビュー"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  // Buttons are not auto-default, so focusing one does not make it the button Enter presses.
  auto make = [this](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
  };
  cmdFirst = make("cmdFirst", QStringLiteral("|◀"));
  cmdPrev = make("cmdPrev", QStringLiteral("◀ 前頁"));
  cmdNext = make("cmdNext", QStringLiteral("次頁 ▶"));
  cmdLast = make("cmdLast", QStringLiteral("▶|"));
  lblPage = new QLabel(this);
  lblPage->setObjectName(QStringLiteral("lblPage"));
  lblPage->setMinimumWidth(96);
  lblPage->setAlignment(Qt::AlignCenter);
  cmbZoom = new QComboBox(this);
  cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
  // These entries are in the index order applyZoom and setZoomIndex go by. Entries 0 and 1 fit the
  // page; entries 2 to 6 take kZoomSteps.
  cmbZoom->addItems({QStringLiteral("ページ全体"), QStringLiteral("ページ幅"), QStringLiteral("50%"), QStringLiteral("75%"),
                     QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
  cmdPrint = make("cmdPrint", QStringLiteral("印刷..."));
  cmdSaveXlsx = make("cmdSaveXlsx", QStringLiteral("Excel保存..."));
  cmdSaveXlsx->setToolTip(QStringLiteral("Excel形式 (.xlsx) で保存します"));
  cmdSavePdf = make("cmdSavePdf", QStringLiteral("PDF保存..."));
  cmdSavePdf->setToolTip(QStringLiteral("PDF形式で保存します"));
  cmdClose = make("cmdClose", QStringLiteral("閉じる"));
  for (QPushButton* b : {cmdFirst, cmdLast}) b->setFixedWidth(36);
  cmdFirst->setToolTip(QStringLiteral("最初のページ"));
  cmdLast->setToolTip(QStringLiteral("最後のページ"));
  for (QPushButton* b : {cmdPrev, cmdNext}) b->setMinimumWidth(64);

  auto* bar = new QHBoxLayout;
  bar->addWidget(cmdPrint);
  bar->addWidget(cmdSaveXlsx);
  bar->addWidget(cmdSavePdf);
  bar->addSpacing(8);
  bar->addWidget(cmdFirst);
  bar->addWidget(cmdPrev);
  bar->addWidget(lblPage);
  bar->addWidget(cmdNext);
  bar->addWidget(cmdLast);
  bar->addSpacing(8);
  bar->addWidget(cmbZoom);
  cmbZoom->setToolTip(QStringLiteral("表示倍率"));
  bar->addStretch(1);
  bar->addWidget(cmdClose);

  m_scroll = new QScrollArea(this);
  m_scroll->setObjectName(QStringLiteral("scrollPage"));
  // When the page is smaller than the viewport, it sits at the top, centred across.
  m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QPalette desk = m_scroll->palette();
  desk.setColor(QPalette::Window, kDesk);
  m_scroll->setPalette(desk);
  m_scroll->setBackgroundRole(QPalette::Window);
  m_view = new ReportPageView(m_renderer, m_scroll);
  m_scroll->setWidget(m_view);
  // Watching the viewport's resizes lets the fitting zooms follow the window (see eventFilter).
  m_scroll->viewport()->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(bar);
  layout->addWidget(m_scroll, 1);

  // setPage takes 1-based numbers and clamps them, so stepping past either end stays on the end
  // page.
  connect(cmdFirst, &QPushButton::clicked, this, [this] { setPage(1); });
  connect(cmdPrev, &QPushButton::clicked, this, [this] { setPage(page() - 1); });
  connect(cmdNext, &QPushButton::clicked, this, [this] { setPage(page() + 1); });
  connect(cmdLast, &QPushButton::clicked, this, [this] { setPage(pageCount()); });
  connect(cmbZoom, &QComboBox::currentIndexChanged, this, [this] { applyZoom(); });
  connect(cmdPrint, &QPushButton::clicked, this, [this] { printPages(); });
  connect(cmdSaveXlsx, &QPushButton::clicked, this, [this] { saveXlsx(); });
  connect(cmdSavePdf, &QPushButton::clicked, this, [this] { savePdf(); });
  // Close accepts the dialog rather than rejecting it.
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

  // With no pages, print and PDF save are disabled. Excel save stays enabled, since the book
  // itself can still be written.
  const bool any = pageCount() > 0;
  cmdPrint->setEnabled(any);
  cmdSavePdf->setEnabled(any);
  resize(850, 650);
  // Index 0 is already current after addItems, so this may emit nothing. updatePage below applies
  // the zoom in any case.
  cmbZoom->setCurrentIndex(0);
  // The viewport has no final size yet. The Resize events that arrive once the dialog is laid out
  // rerun the fitting zooms through eventFilter.
  updatePage();
}

ReportPreview::~ReportPreview() = default;

// Used by proposed for the save dialogs and by printPages as the printer's document name.
void ReportPreview::setSaveName(const QString& name, const QString& folder) {
  m_saveName = name;
  m_folder = folder;
}

void ReportPreview::setPage(int page) {
  // Pages are 1-based outside and stored zero-based. The upper bound is at least 1, so an empty
  // book keeps m_page at 0 rather than -1. For example, 9 on a 5-page report becomes 5, stored as
  // 4.
  m_page = std::clamp(page, 1, std::max(1, pageCount())) - 1;
  updatePage();
}

// Goes through the combo, so its currentIndexChanged signal applies the zoom just as a user's
// choice would.
void ReportPreview::setZoomIndex(int index) { cmbZoom->setCurrentIndex(index); }

void ReportPreview::updatePage() {
  const int n = pageCount();
  lblPage->setText(n ? QStringLiteral("%1 / %2 ページ").arg(m_page + 1).arg(n) : QStringLiteral("ページがありません"));
  // With no pages, m_page is 0 and n is 0, so all four buttons are disabled.
  cmdFirst->setEnabled(m_page > 0);
  cmdPrev->setEnabled(m_page > 0);
  cmdNext->setEnabled(m_page + 1 < n);
  cmdLast->setEnabled(m_page + 1 < n);
  // Zoom is reapplied on every page change because the fitting zooms and the view's size depend on
  // that page's paper, which can differ between sheets.
  applyZoom();
}

void ReportPreview::applyZoom() {
  const int i = cmbZoom->currentIndex();
  // With no pages, the A4 fallback matches what the view shows.
  QSizeF paper = pageCount() ? m_renderer.paperSize(m_page) : QSizeF(595, 842);
  paper *= kPixelsPerPoint;
  const QSize room = m_scroll->viewport()->size() - QSize(2 * kMarginPx, 2 * kMarginPx);
  double zoom = 1;
  if (i == 0) {
    // Whole page takes the smaller ratio, so both width and height fit. For example, a
    // 793x1122-pixel sheet in 818x568 of room gives min(1.03, 0.506) = 0.506.
    zoom = std::min(room.width() / paper.width(), room.height() / paper.height());
  } else if (i == 1) {
    // Page width leaves room for a vertical scroll bar, which a page taller than the viewport will
    // bring and which would otherwise narrow the viewport below the page.
    zoom = (room.width() - m_scroll->verticalScrollBar()->sizeHint().width()) / paper.width();
  } else if (i >= 2) {
    // Indexes past the last step stay on the last step.
    zoom = kZoomSteps[std::min(i - 2, 4)];
  }
  // The floor keeps the view from a zero or negative size when the viewport is smaller than its
  // margins.
  m_view->show(m_page, std::max(0.1, zoom));
}

// The fitting zooms follow the room the page has, which the layout settles after the window.
bool ReportPreview::eventFilter(QObject* watched, QEvent* e) {
  // Fixed zooms do not depend on the viewport, so only entries 0 and 1 react. The event is still
  // passed on to the base class.
  if (watched == m_scroll->viewport() && e->type() == QEvent::Resize && cmbZoom->currentIndex() <= 1) applyZoom();
  return QDialog::eventFilter(watched, e);
}

// Any other key goes to QDialog, so Escape and the like still work.
void ReportPreview::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_PageDown) {
    setPage(page() + 1);
  } else if (e->key() == Qt::Key_PageUp) {
    setPage(page() - 1);
  } else {
    QDialog::keyPressEvent(e);
  }
}

// For example, with no name and no folder set, the PDF proposal is 帳票.pdf in the process's current
// folder.
QString ReportPreview::proposed(const QString& extension) const {
  const QString name = m_saveName.isEmpty() ? QStringLiteral("帳票") : m_saveName;
  const QString folder = m_folder.isEmpty() ? QDir::currentPath() : m_folder;
  return QDir(folder).filePath(name + extension);
}

// With no callback set, the warning is dropped.
void ReportPreview::warn(const QString& text) {
  if (onWarning) onWarning(text);
}

OutputTarget ReportPreview::chooseFile(const QString& caption, const QString& extension, const QString& filter) {
  QString proposal = proposed(extension);
  for (;;) {
    QString path = m_dialogs.saveFileName(this, caption, proposal, filter);
    // An empty path means the dialog was cancelled; an empty target is returned.
    if (path.isEmpty()) return {};
    // The extension is compared case-insensitively: "report.PDF" is kept as it is, while "report"
    // becomes "report.pdf".
    if (!path.endsWith(extension, Qt::CaseInsensitive)) path += extension;
    // This same target object is checked, asked about and returned to the caller that writes it.
    const OutputTarget target(path);
    if (fileAccepted(target, caption)) return target;
    // After a refusal, the dialog reopens on the name the user gave, so they need not retype it.
    proposal = path;
  }
}

// The program's check comes first: a question about replacing a file that is then refused
// asks for nothing.
bool ReportPreview::fileAccepted(const OutputTarget& target, const QString& title) {
  if (onCheckTarget && !onCheckTarget(target)) return false;
  // With no question set, or nothing existing at the target's landing(), the file is accepted
  // without asking.
  return !onAskReplace || !QFileInfo::exists(target.landing()) || onAskReplace(target, title);
}

// Writes the whole book, whatever the page count or current page.
bool ReportPreview::saveXlsx() {
  const OutputTarget target =
      chooseFile(QStringLiteral("Excel形式で保存"), QStringLiteral(".xlsx"), QStringLiteral("Excel ブック (*.xlsx)"));
  if (target.isEmpty()) return false;
  try {
    writeXlsx(m_book, target);
  } catch (const OutputMoved&) {
    // Reported through onMoved alone, with no warning.
    if (onMoved) onMoved(target);
    return false;
  } catch (const std::exception& e) {
    // Any other failure is shown with the exception's own message.
    warn(QStringLiteral("ファイルを保存できませんでした。\n%1").arg(QString::fromStdString(e.what())));
    return false;
  }
  if (onInformation)
    onInformation(QStringLiteral("Excel形式で【%1】に保存しました。").arg(QDir::toNativeSeparators(target.chosen())));
  return true;
}

bool ReportPreview::savePdf() {
  const OutputTarget target =
      chooseFile(QStringLiteral("PDFで保存"), QStringLiteral(".pdf"), QStringLiteral("PDF (*.pdf)"));
  if (target.isEmpty()) return false;
  // 0 and -1 ask the renderer for every page.
  if (!writePdf(target, 0, -1)) return false;
  if (onInformation)
    onInformation(QStringLiteral("PDF形式で【%1】に保存しました。").arg(QDir::toNativeSeparators(target.chosen())));
  return true;
}

bool ReportPreview::writePdf(const OutputTarget& target, int first, int last) {
  try {
    if (m_renderer.writePdf(target, first, last)) return true;
  } catch (const OutputMoved&) {
    if (onMoved) onMoved(target);
    return false;
  }
  warn(QStringLiteral("ファイルを保存できませんでした。\n%1").arg(QDir::toNativeSeparators(target.chosen())));
  return false;
}

bool ReportPreview::printPages() {
  // With no pages there is nothing to print; the button is disabled too.
  if (pageCount() == 0) return false;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(m_saveName.isEmpty() ? windowTitle() : m_saveName);
  // The dialog opens on the current page's paper and orientation. The renderer sets each page's
  // own layout again as it prints.
  printer.setPageLayout(m_renderer.pageLayout(m_page));
  ReportPrintDialog dialog(printer, m_dialogs, this);
  // The file accepted in the dialog is written as it was resolved there.
  OutputTarget accepted;
  // Runs the same check and replace question as the save dialogs, and keeps the target that passed
  // for use after the dialog closes.
  dialog.acceptFile = [this, &dialog, &accepted](const QString& path) {
    const OutputTarget target(path);
    if (!fileAccepted(target, dialog.windowTitle())) return false;
    accepted = target;
    return true;
  };
  // The dialog shows 1-based page numbers. They are converted to zero-based below.
  dialog.setMinMax(1, pageCount());
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  if (m_dialogs.exec(dialog) != QDialog::Accepted) return false;
  // Zero-based; by default, all pages.
  int first = 0, last = pageCount() - 1;
  // A range the user gave is made zero-based, and a To below From prints just the From page. For
  // example, From 3 To 1 gives first = last = 2.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    first = printer.fromPage() - 1;
    last = std::max(first, printer.toPage() - 1);
  } else if (printer.printRange() == QPrinter::CurrentPage) {
    first = last = m_page;
  }
  // Printed to a PDF file: a file the user names, written as PDF保存 writes one (checked, then
  // beside it and renamed into place, its text searchable), never in place, where a failure
  // half way would leave the old file broken.
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
    const QString path = printer.outputFileName();
    // The target accepted in the dialog is reused when the printer still names that path. Any
    // other path gets a fresh target.
    const OutputTarget target = accepted.chosen() == path ? accepted : OutputTarget(path);
    // Only onCheckTarget is asked here, not onAskReplace.
    if (onCheckTarget && !onCheckTarget(target)) return false;
    return writePdf(target, first, last);
  }
  // Printer failures are not thrown. They show only in the printer's state afterwards.
  m_renderer.print(printer, first, last);
  if (printer.printerState() == QPrinter::Error) {
    warn(QStringLiteral("印刷できませんでした。"));
    return false;
  }
  return true;
}
