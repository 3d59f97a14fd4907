#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "platform/report/ReportRenderer.h"
#include "platform/xl/Workbook.h"

class DialogRunner;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class ReportPageView;

// The report preview window: one page at a time, paging, zoom, print, and saving the filled
// book as .xlsx or PDF. File and print dialogs go through the dialog runner.
//
// Controls by objectName: cmdFirst, cmdPrev, cmdNext, cmdLast, lblPage, cmbZoom, cmdPrint,
// cmdSaveXlsx, cmdSavePdf, cmdClose, and the page itself, pageView.
class ReportPreview : public QDialog {
  Q_OBJECT
 public:
  ReportPreview(const XlWorkbook& book, DialogRunner& dialogs, QWidget* parent = nullptr);
  ~ReportPreview() override;

  // The file name the save dialogs propose, without extension, in `folder`.
  void setSaveName(const QString& name, const QString& folder);
  // 1-based; kept within the pages.
  void setPage(int page);
  int page() const { return m_page + 1; }
  int pageCount() const { return m_renderer.pageCount(); }
  // Zoom entries: 0 whole page, 1 page width, 2.. fixed percentages (50, 75, 100, 150, 200).
  void setZoomIndex(int index);

  // Called with a message text when a file cannot be written or printed.
  std::function<void(const QString&)> onWarning;
  // Asked with the chosen file, its name resolved once as soon as it is chosen, before anything
  // else asks about it, and again just before a print to a file writes it; false refuses it
  // (the callback has said why). Unset, every file may be written.
  std::function<bool(const OutputTarget&)> onCheckTarget;
  // Asked, once a chosen file has passed the check above, whether to replace the file it leads
  // to when there is one, with the title of the dialog it was chosen in; false lets the user
  // choose again. Unset, it is replaced.
  std::function<bool(const OutputTarget& file, const QString& title)> onAskReplace;
  // Called when a save found the chosen name leading to another file than the one checked
  // and asked about: nothing was written.
  std::function<void(const OutputTarget&)> onMoved;
  // Called with a message text naming the file once a save has written it.
  std::function<void(const QString&)> onInformation;

  const ReportRenderer& renderer() const { return m_renderer; }

  // The actions behind the buttons; true when a file was written or pages printed.
  bool saveXlsx();
  bool savePdf();
  bool printPages();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void updatePage();
  void applyZoom();
  QString proposed(const QString& extension) const;
  // The save dialog, until the user names a file that passes the check and the question,
  // or cancels (an empty text). The extension is added to a name without it.
  OutputTarget chooseFile(const QString& caption, const QString& extension, const QString& filter);
  bool fileAccepted(const OutputTarget& target, const QString& title);
  // Writes the pages; a failure is told (onMoved, or a warning naming the file).
  bool writePdf(const OutputTarget& target, int first, int last);
  void warn(const QString& text);

  const XlWorkbook& m_book;
  DialogRunner& m_dialogs;
  ReportRenderer m_renderer;
  int m_page = 0;
  QString m_saveName;
  QString m_folder;

  QPushButton* cmdFirst;
  QPushButton* cmdPrev;
  QPushButton* cmdNext;
  QPushButton* cmdLast;
  QLabel* lblPage;
  QComboBox* cmbZoom;
  QPushButton* cmdPrint;
  QPushButton* cmdSaveXlsx;
  QPushButton* cmdSavePdf;
  QPushButton* cmdClose;
  QScrollArea* m_scroll;
  ReportPageView* m_view;
};
