#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <algorithm>

#include "app/AllScreens.h"
#include "TestProgram.h"
#include "analysis/AnalysisScreens.h"
#include "calendar/CalendarScreens.h"
#include "csv_exchange/CsvScreens.h"
#include "customers_deals/CustomersDealsScreens.h"
#include "estimates/EstimatesScreens.h"
#include "masters/MasterScreens.h"
#include "progress/ProgressScreens.h"
#include "schedule/ScheduleScreens.h"
#include "shell/FormRegistry.h"
#include "core/Colors.h"
#include "shell/MenuForm.h"
#include "shell/ScreenManagement.h"
#include "shell/frmMain.h"

// The three manuals the build lays into HELP/ of the program folder, and the menus' help
// entries that open them.
class tst_Manuals : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void manualsAreReadablePdfs_data();
  void manualsAreReadablePdfs();
  void noLineDrawnTwiceAtAPageBreak_data();
  void noLineDrawnTwiceAtAPageBreak();
  void noEmptyPageNorHeadingAtAPageFoot_data();
  void noEmptyPageNorHeadingAtAPageFoot();
  void noNearlyEmptyPage_data();
  void noNearlyEmptyPage();
  void noTableRowApartFromItsHeader_data();
  void noTableRowApartFromItsHeader();
  void everyScreenSectionShowsItsPicture_data();
  void everyScreenSectionShowsItsPicture();
  void contentsGiveEachHeadingsPage_data();
  void contentsGiveEachHeadingsPage();
  void helpEntriesOpenTheManuals_data();
  void helpEntriesOpenTheManuals();
  void missingManualIsReported();
  void everyScreenHasASection();

 private:
  QString helpDir() const { return QDir(qEnvironmentVariable("PNX_PROGRAM_DIR")).filePath(QStringLiteral("HELP")); }
  QStringList m_forms;
};

namespace {

const QString kNormal = QStringLiteral("営業支援システム操作説明書_通常メニュー編.pdf");
const QString kAnalysis = QStringLiteral("営業支援システム操作説明書_分析メニュー編.pdf");
const QString kManage = QStringLiteral("営業支援システム操作説明書_管理メニュー編.pdf");

QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The characters of the Kangxi and CJK radical blocks in a text.
QString radicalsIn(const QString& text) {
  QString found;
  for (char32_t c : text.toUcs4())
    if ((c >= 0x2E80 && c <= 0x2EFF) || (c >= 0x2F00 && c <= 0x2FDF)) found += QString::fromUcs4(&c, 1);
  return found;
}

// A manual's pages as its layout text shows them: each page's lines, trimmed, without blank
// lines and without the page number.
QList<QStringList> layoutPages(const QString& pdf) {
  const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  static const QRegularExpression pageNumber(QStringLiteral("^-?\\s*\\d+\\s*-?$"));
  QStringList raw = text.split(u'\f');
  if (!raw.isEmpty() && raw.last().trimmed().isEmpty()) raw.removeLast();  // after the last page's form feed
  QList<QStringList> pages;
  for (const QString& page : raw) {
    QStringList lines;
    for (const QString& line : page.split(u'\n')) {
      const QString t = line.trimmed();
      if (!t.isEmpty() && !pageNumber.match(t).hasMatch()) lines << t;
    }
    pages << lines;
  }
  return pages;
}

// The page (from 1) of each picture drawn in a PDF, in the order they are drawn.
QList<int> picturePages(const QString& pdf) {
  QList<int> pages;
  for (const QString& line : run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(u'\n')) {
    const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
    bool number = false;
    const int page = f.value(0).toInt(&number);
    if (number && f.value(2) == QLatin1String("image")) pages << page;
  }
  return pages;
}

// A manual source as the PDF is made from it: its sections with the screens they name and the
// pictures they show, and its tables. A section of screens the program does not have is left
// out, as the PDF leaves it out.
struct Source {
  struct Section {
    int level = 0;
    QString heading;
    QStringList forms;       // the screens its mark names; empty: no mark
    QStringList pictures;    // in its own text, before its first subheading
    QStringList all;         // with its subsections'
  };
  struct Table {
    QString heading;  // the section it stands in
    QStringList header;
    QList<QStringList> rows;
  };
  QList<Section> sections;
  QList<Table> tables;
};

QString plainCell(QString cell) {
  cell.remove(QStringLiteral("**")).remove(u'`').remove(u'\\');
  return cell.trimmed();
}

Source readSource(const QString& path, const QStringList& builtForms) {
  Source src;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return src;
  const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
  static const QRegularExpression heading(QStringLiteral("^(#{1,6})\\s+(.*\\S)\\s*$"));
  static const QRegularExpression mark(QStringLiteral("^<!--\\s*screen:\\s*(.*?)\\s*-->\\s*$"));
  static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)"));
  int skipBelow = 0;
  QList<int> open;  // the sections the line is in, outermost first
  for (int i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    const auto h = heading.match(line);
    if (skipBelow > 0) {
      if (!h.hasMatch() || h.capturedLength(1) > skipBelow) continue;
      skipBelow = 0;
    }
    if (h.hasMatch()) {
      Source::Section s;
      s.level = int(h.capturedLength(1));
      s.heading = h.captured(2);
      if (const auto m = mark.match(lines.value(i + 1)); m.hasMatch()) {
        s.forms = m.captured(1).split(u' ', Qt::SkipEmptyParts);
        if (std::none_of(s.forms.cbegin(), s.forms.cend(), [&](const QString& n) { return builtForms.contains(n); })) {
          skipBelow = s.level;
          continue;
        }
      }
      while (!open.isEmpty() && src.sections[open.last()].level >= s.level) open.removeLast();
      open << int(src.sections.size());
      src.sections << s;
      continue;
    }
    for (auto it = picture.globalMatch(line); it.hasNext();) {
      const QString name = it.next().captured(1);
      if (open.isEmpty()) continue;
      src.sections[open.last()].pictures << name;
      for (int k : open) src.sections[k].all << name;
    }
    // A table: its header line, the line of dashes, its rows.
    if (line.startsWith(u'|') && lines.value(i + 1).startsWith(QLatin1String("|-")) && !open.isEmpty()) {
      auto cells = [](const QString& l) {
        QStringList c = l.trimmed().split(u'|');
        c.removeFirst();
        if (!c.isEmpty() && c.last().trimmed().isEmpty()) c.removeLast();
        for (QString& x : c) x = plainCell(x);
        return c;
      };
      Source::Table t;
      t.heading = src.sections[open.last()].heading;
      t.header = cells(line);
      for (i += 2; i < lines.size() && lines[i].startsWith(u'|'); ++i) t.rows << cells(lines[i]);
      --i;
      src.tables << t;
    }
  }
  return src;
}

// A pattern for the start of a text as the layout text gives it: the first `count` characters
// that are not blank, with any run of blanks between them.
QString startPattern(const QString& text, int count) {
  QStringList chars;
  for (const QChar c : text) {
    if (c.isSpace()) continue;
    chars << QRegularExpression::escape(QString(c));
    if (chars.size() == count) break;
  }
  return chars.join(QStringLiteral("\\s*"));
}

struct UrlCatcher : QObject {
  Q_OBJECT
 public slots:
  void open(const QUrl& url) { opened.append(url); }

 public:
  QList<QUrl> opened;
};

}  // namespace

void tst_Manuals::initTestCase() {
  QFile forms(QDir(qEnvironmentVariable("PNX_MANUAL_SHOTS")).filePath(QStringLiteral("forms.txt")));
  QVERIFY2(forms.open(QIODevice::ReadOnly), "the build grabs the manuals' pictures");
  m_forms = QString::fromUtf8(forms.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QVERIFY(m_forms.contains(QStringLiteral("frmMainMenu")));
}

void tst_Manuals::manualsAreReadablePdfs_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QStringList>("screens");  // form, caption the manual must hold, ...
  QTest::newRow("normal") << kNormal
                          << QStringList{"frmLogin",       "ログイン",     "frmReport_M",  "月報画面",
                                         "frmReport_W",    "週報画面",     "frmReport_D",  "日報画面",
                                         "frmSchedule",    "スケジュール詳細", "frmReport_List", "営業日報一覧",
                                         "frmSLHistory",   "営業日報履歴", "frmPRReport",  "帳票印刷",
                                         "frmCSList",      "顧客一覧",     "frmCSEdit",    "顧客編集",
                                         "frmAKList",      "案件一覧",     "frmAKEdit",    "案件編集",
                                         "frmReport_ES",   "見積書作成画面", "frmColor",     "色設定"};
  QTest::newRow("analysis") << kAnalysis
                            << QStringList{"frmAnalyzeMenu", "分析メニュー", "frmAZPlan", "営業計画", "frmAZProgress",
                                           "進捗",           "frmAZCircle", "統計",     "frmAZList", "一覧"};
  QTest::newRow("manage") << kManage
                          << QStringList{"frmManageMenu", "管理メニュー", "frmBSList",      "事業所一覧", "frmBMList",
                                         "部門一覧",      "frmTNList",    "担当者一覧",     "frmCTList",  "分類カテゴリ一覧",
                                         "frmDVList",     "分類一覧",     "frmHLList",      "休日一覧",   "frmCSV",
                                         "CSVファイルの出力と取り込み", "frmSupport", "バックアップ", "frmHTList",
                                         "排他解除"};
}

void tst_Manuals::manualsAreReadablePdfs() {
  QFETCH(QString, file);
  QFETCH(QStringList, screens);
  const QString path = QDir(helpDir()).filePath(file);
  QVERIFY2(QFile::exists(path), qPrintable(path));
  const QString info = run(QStringLiteral("pdfinfo"), {path});
  QVERIFY2(info.contains(QStringLiteral("Page size:")) && info.contains(QStringLiteral("(A4)")), qPrintable(info));
  const int pages = info.section(QStringLiteral("Pages:"), 1).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
  QVERIFY2(pages >= 4, "a title page, the contents and the text");
  const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  QVERIFY(text.contains(QStringLiteral("営業支援システム 操作説明書")));
  // The text layer holds the kanji drawn, never the radicals the face draws alike: a search
  // for 日報 or 一覧 finds them.
  QVERIFY2(radicalsIn(text).isEmpty(), qPrintable(radicalsIn(text)));
  for (const char* word : {"一覧", "画面", "操作説明書", "押します"})
    QVERIFY2(text.contains(QString::fromUtf8(word)), word);
  QVERIFY(text.contains(QStringLiteral("目次")));
  QVERIFY2(text.contains(QRegularExpression(QStringLiteral("-\\s*%1\\s*-").arg(pages))), "the last page carries its number");
  const QDir shots(qEnvironmentVariable("PNX_MANUAL_SHOTS"));
  for (int i = 0; i < screens.size(); i += 2) {
    const QString& form = screens[i];
    const QString& caption = screens[i + 1];
    if (!m_forms.contains(form)) continue;  // not built yet: its section is left out
    QVERIFY2(text.contains(caption), qPrintable(QStringLiteral("%1 lacks %2").arg(file, caption)));
    if (form != QLatin1String("frmCSEdit") && form != QLatin1String("frmAKEdit") && form != QLatin1String("frmReport_ES"))
      QVERIFY2(QFile::exists(shots.filePath(form + QStringLiteral(".png"))), qPrintable(form));
  }
}

void tst_Manuals::noLineDrawnTwiceAtAPageBreak_data() {
  QTest::addColumn<QString>("file");
  QTest::newRow("normal") << kNormal;
  QTest::newRow("analysis") << kAnalysis;
  QTest::newRow("manage") << kManage;
}

// What does not fit on a page goes whole to the next (a table row, a paragraph's lines from the
// first that does not fit) and is drawn there only: the text layer holds no line of the foot of
// a page again at the head of the next.
void tst_Manuals::noLineDrawnTwiceAtAPageBreak() {
  QFETCH(QString, file);
  const QString text = run(QStringLiteral("pdftotext"), {QDir(helpDir()).filePath(file), QStringLiteral("-")});
  QVERIFY2(!text.isEmpty(), qPrintable(file));
  static const QRegularExpression pageNumber(QStringLiteral("^-?\\s*\\d+\\s*-?$"));
  QList<QStringList> pages;
  for (const QString& page : text.split(u'\f')) {
    QStringList lines;
    for (const QString& line : page.split(u'\n')) {
      const QString t = line.trimmed();
      if (!t.isEmpty() && !pageNumber.match(t).hasMatch()) lines << t;
    }
    pages << lines;
  }
  QVERIFY(pages.size() >= 4);
  constexpr int kNear = 4;  // lines on each side of a break
  QStringList twice;
  for (int p = 0; p + 1 < pages.size(); ++p) {
    const QStringList foot = pages[p].mid(std::max<qsizetype>(0, pages[p].size() - kNear));
    const QStringList head = pages[p + 1].mid(0, kNear);
    for (const QString& line : foot)
      if (head.contains(line)) twice << QStringLiteral("p.%1-%2: %3").arg(p + 1).arg(p + 2).arg(line);
  }
  QVERIFY2(twice.isEmpty(), qPrintable(twice.join(u'\n')));
}

void tst_Manuals::noEmptyPageNorHeadingAtAPageFoot_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("source");
  QTest::newRow("normal") << kNormal << "normal.md";
  QTest::newRow("analysis") << kAnalysis << "analysis.md";
  QTest::newRow("manage") << kManage << "manage.md";
}

// A page break leaves no page with nothing but its number, and no heading alone at a page's
// foot: a heading goes to the next page with what follows it. (In the layout text a line of the
// contents carries its page number, and a table row its cells side by side: a line that is a
// heading's text alone is a heading. A heading whose picture follows it ends the text of a
// page that shows the picture below it.)
void tst_Manuals::noEmptyPageNorHeadingAtAPageFoot() {
  QFETCH(QString, file);
  QFETCH(QString, source);
  QFile md(QStringLiteral(PNX_SOURCE_DIR "/resources/manuals/") + source);
  QVERIFY2(md.open(QIODevice::ReadOnly), qPrintable(md.fileName()));
  static const QRegularExpression headingLine(QStringLiteral("^#{1,6}\\s+(.*\\S)\\s*$"));
  QSet<QString> headings;
  QSet<QString> pictured;  // headings a picture follows
  QString open;            // the heading above, until text follows it
  for (const QString& line : QString::fromUtf8(md.readAll()).split(u'\n')) {
    if (const auto m = headingLine.match(line); m.hasMatch()) {
      headings.insert(open = m.captured(1));
      continue;
    }
    if (line.trimmed().isEmpty() || line.startsWith(QLatin1String("<!--"))) continue;
    if (line.startsWith(QLatin1String("![")) && !open.isEmpty()) pictured.insert(open);
    open.clear();
  }
  QVERIFY(headings.size() >= 5);
  const QList<int> pictures = picturePages(QDir(helpDir()).filePath(file));

  const QString path = QDir(helpDir()).filePath(file);
  const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  QVERIFY2(!text.isEmpty(), qPrintable(file));
  static const QRegularExpression pageNumber(QStringLiteral("^-?\\s*\\d+\\s*-?$"));
  QStringList pages = text.split(u'\f');
  if (pages.last().trimmed().isEmpty()) pages.removeLast();  // after the last page's form feed
  QVERIFY(pages.size() >= 4);
  QStringList wrong;
  for (int p = 0; p < pages.size(); ++p) {
    QStringList lines;
    for (const QString& line : pages[p].split(u'\n')) {
      const QString t = line.trimmed();
      if (!t.isEmpty() && !pageNumber.match(t).hasMatch()) lines << t;
    }
    if (lines.isEmpty())
      wrong << QStringLiteral("p.%1: empty").arg(p + 1);
    else if (headings.contains(lines.last()) && !(pictured.contains(lines.last()) && pictures.contains(p + 1)))
      wrong << QStringLiteral("p.%1 ends with the heading %2").arg(p + 1).arg(lines.last());
  }
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

void tst_Manuals::noNearlyEmptyPage_data() { noLineDrawnTwiceAtAPageBreak_data(); }

// No page after the title page carries six lines or fewer without a picture, but a manual's
// last page: what a page break leaves over is gathered on full pages (the contents too).
void tst_Manuals::noNearlyEmptyPage() {
  QFETCH(QString, file);
  const QString pdf = QDir(helpDir()).filePath(file);
  const QList<QStringList> pages = layoutPages(pdf);
  QVERIFY2(pages.size() >= 4, qPrintable(file));
  const QList<int> pictures = picturePages(pdf);
  QVERIFY2(!pictures.isEmpty(), qPrintable(file));
  QStringList wrong;
  for (int p = 1; p + 1 < pages.size(); ++p)
    if (pages[p].size() <= 6 && !pictures.contains(p + 1))
      wrong << QStringLiteral("p.%1: %2 lines, no picture (%3)").arg(p + 1).arg(pages[p].size()).arg(pages[p].first().left(16));
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

void tst_Manuals::noTableRowApartFromItsHeader_data() { noEmptyPageNorHeadingAtAPageFoot_data(); }

// A table's row is never on a page without its table's header above it: a table that runs on
// over a page break repeats its header on the next page.
void tst_Manuals::noTableRowApartFromItsHeader() {
  QFETCH(QString, file);
  QFETCH(QString, source);
  const Source src = readSource(QStringLiteral(PNX_SOURCE_DIR "/resources/manuals/") + source, m_forms);
  QVERIFY(src.tables.size() >= 2);
  const QList<QStringList> pages = layoutPages(QDir(helpDir()).filePath(file));
  QVERIFY(pages.size() >= 4);
  // Each table's header line, and its rows' first lines: the start of the first cell, then
  // the start of the second.
  struct Lines {
    QRegularExpression header;
    QList<QRegularExpression> rows;
  };
  QList<Lines> tables;
  for (const Source::Table& t : src.tables) {
    QStringList header;
    for (const QString& h : t.header) header << startPattern(h, 100);
    Lines l{QRegularExpression(QStringLiteral("^") + header.join(QStringLiteral("\\s+")) + QStringLiteral("$")), {}};
    for (const QStringList& r : t.rows)
      l.rows << QRegularExpression(QStringLiteral("^") + startPattern(r.value(0), 6) + QStringLiteral(".*?\\s") +
                                   startPattern(r.value(1), 8));
    tables << l;
  }
  // A line that is a row of some table needs the header of one of those tables above it on
  // its page (two tables may share a row).
  QMap<int, QString> wrong;  // page -> the first row found there without its header
  for (int p = 0; p < pages.size(); ++p) {
    QList<bool> headerSeen(tables.size(), false);
    for (const QString& line : pages[p]) {
      bool row = false, headed = false;
      for (int t = 0; t < tables.size(); ++t) {
        if (tables[t].header.match(line).hasMatch()) headerSeen[t] = true;
        if (std::any_of(tables[t].rows.cbegin(), tables[t].rows.cend(),
                        [&](const QRegularExpression& r) { return r.match(line).hasMatch(); })) {
          row = true;
          headed = headed || headerSeen[t];
        }
      }
      if (row && !headed && !wrong.contains(p + 1))
        wrong[p + 1] = QStringLiteral("p.%1: the row %2 stands without its table's header").arg(p + 1).arg(line.left(20));
    }
  }
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong.values().join(u'\n')));
}

void tst_Manuals::everyScreenSectionShowsItsPicture_data() { noEmptyPageNorHeadingAtAPageFoot_data(); }

// Every section about a screen shows the screen, grabbed from the program, and each picture
// is drawn on the page of the heading it stands under.
void tst_Manuals::everyScreenSectionShowsItsPicture() {
  QFETCH(QString, file);
  QFETCH(QString, source);
  const Source src = readSource(QStringLiteral(PNX_SOURCE_DIR "/resources/manuals/") + source, m_forms);
  QVERIFY(src.sections.size() >= 5);
  const QDir shots(qEnvironmentVariable("PNX_MANUAL_SHOTS"));
  QStringList wrong;
  QList<std::pair<QString, QString>> pictures;  // in the order of the text: picture, its heading
  for (const Source::Section& s : src.sections) {
    if (!s.forms.isEmpty() && s.all.isEmpty())
      wrong << QStringLiteral("%1 (%2) shows no picture").arg(s.heading, s.forms.join(u' '));
    for (const QString& name : s.pictures) {
      if (!QFile::exists(shots.filePath(name))) wrong << QStringLiteral("%1: %2 was not grabbed").arg(s.heading, name);
      pictures.append({name, s.heading});
    }
  }
  const QString pdf = QDir(helpDir()).filePath(file);
  const QList<QStringList> pages = layoutPages(pdf);
  const QList<int> drawn = picturePages(pdf);
  QCOMPARE(drawn.size(), pictures.size());
  for (int i = 0; i < pictures.size(); ++i) {
    const auto& [name, heading] = pictures[i];
    // The heading's page: its line alone (a line of the contents carries a page number too).
    int headingPage = 0;
    for (int p = 1; p < pages.size() && headingPage == 0; ++p)
      if (pages[p].contains(heading)) headingPage = p + 1;
    if (headingPage != drawn[i])
      wrong << QStringLiteral("%1 is on p.%2, its heading %3 on p.%4").arg(name).arg(drawn[i]).arg(heading).arg(headingPage);
  }
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

void tst_Manuals::contentsGiveEachHeadingsPage_data() { noEmptyPageNorHeadingAtAPageFoot_data(); }

// Every line of the contents, one for each chapter and section in the order of the text, gives
// the page its heading is drawn on: the first page after the one before it where the heading
// stands alone on its line.
void tst_Manuals::contentsGiveEachHeadingsPage() {
  QFETCH(QString, file);
  QFETCH(QString, source);
  const Source src = readSource(QStringLiteral(PNX_SOURCE_DIR "/resources/manuals/") + source, m_forms);
  QStringList headings;
  for (const Source::Section& s : src.sections)
    if (s.level <= 2) headings << s.heading.simplified();
  QVERIFY(headings.size() >= 5);
  const QList<QStringList> pages = layoutPages(QDir(helpDir()).filePath(file));
  QVERIFY(pages.size() >= 4);
  QCOMPARE(pages[1].value(0), QStringLiteral("目次"));
  // The contents from page 2 on: a heading, then its page number at the line's end.
  static const QRegularExpression entry(QStringLiteral("^(.*\\S)\\s+(\\d+)$"));
  QList<std::pair<QString, int>> contents;
  int p = 1;
  for (; p < pages.size() && contents.size() < headings.size(); ++p)
    for (const QString& line : pages[p])
      if (const auto m = entry.match(line); m.hasMatch() && contents.size() < headings.size())
        contents.append({m.captured(1).simplified(), m.captured(2).toInt()});
  QCOMPARE(contents.size(), headings.size());
  QStringList wrong;
  int from = p;  // the first page of the text, from 0
  for (int i = 0; i < contents.size(); ++i) {
    const auto& [text, page] = contents[i];
    if (text != headings[i]) wrong << QStringLiteral("line %1 of the contents is %2, the heading %3").arg(i + 1).arg(text, headings[i]);
    int drawn = 0;
    for (int q = from; q < pages.size() && drawn == 0; ++q)
      for (const QString& line : pages[q])
        if (line.simplified() == headings[i]) drawn = q + 1;
    if (drawn > 0) from = drawn - 1;
    if (drawn != page)
      wrong << QStringLiteral("%1: the contents give p.%2, the heading is on p.%3").arg(headings[i]).arg(page).arg(drawn);
  }
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

void tst_Manuals::helpEntriesOpenTheManuals_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("file");
  QTest::newRow("normal") << "mnuPUOptionHUsually" << kNormal;
  QTest::newRow("analysis") << "mnuPUOptionHAnalysis" << kAnalysis;
  QTest::newRow("manage") << "mnuPUOptionManagement" << kManage;
}

void tst_Manuals::helpEntriesOpenTheManuals() {
  QFETCH(QString, action);
  QFETCH(QString, file);
  TestProgram p;
  p.connect();
  p.loginAs(1);
  PNX_LoadColors(*p.ctx);
  p.ctx->serverData.set(QStringLiteral("MANUAL^HELP"), helpDir());
  frmMain* frame = PNX_OpenMainFrame(*p.ctx);
  auto* menu = qobject_cast<MenuForm*>(PNX_FindForm(*p.ctx, QStringLiteral("frmMainMenu")));
  QVERIFY(menu);
  auto* entry = menu->findChild<QAction*>(action);
  QVERIFY(entry);
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
  entry->trigger();
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(QDir(helpDir()).filePath(file))});
  QCOMPARE(p.presenter.shown.size(), 0);
  frame->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_Manuals::missingManualIsReported() {
  TestProgram p;
  p.connect();
  p.loginAs(1);
  PNX_LoadColors(*p.ctx);
  QDir(p.dir()).mkpath(QStringLiteral("HELP"));
  p.ctx->serverData.set(QStringLiteral("MANUAL^HELP"), p.path(QStringLiteral("HELP")));
  frmMain* frame = PNX_OpenMainFrame(*p.ctx);
  auto* menu = qobject_cast<MenuForm*>(PNX_FindForm(*p.ctx, QStringLiteral("frmMainMenu")));
  QVERIFY(menu);
  p.presenter.expect(QStringLiteral("エラーが発生しファイルを開けませんでした。(PNX_HelpFileOpen)\r\nファイルが見つかりません。\r\n") +
                     QDir::toNativeSeparators(p.path(QStringLiteral("HELP/営業支援システム操作説明書_管理メニュー編.pdf"))));
  menu->findChild<QAction*>(QStringLiteral("mnuPUOptionManagement"))->trigger();
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.first().style, 48);
  QCOMPARE(p.presenter.shown.first().title, QStringLiteral("警告"));
  frame->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_Manuals::everyScreenHasASection() {
  // Every form of the registry, as the program registers them, and every dialog that a menu
  // reaches through a screen, with the road to it.
  PNX_RegisterCoreForms();
  registerAllScreens();
  QStringList forms = PNX_RegisteredForms();
  const QStringList reached = {
      "frmLogin",          // the start
      "frmMainMenu",       // after the login
      "frmDefult",         // the menus, no screen open
      "frmAbout",          // menu pop-up: バージョン情報
      "frmSupport",        // 管理: 保守
      "frmCSEdit",         // 顧客: 追加, double-click
      "frmCSView",         // スケジュール詳細: 顧客の選択
      "frmAKView",         // スケジュール詳細: 案件の選択
      "frmAKEdit",         // 案件: double-click
      "frmReport_ES",      // 案件編集: 見積書
      "frmAKProgress",     // 分析 進捗: double-click on an amount
      "frmTarget",         // 分析 進捗: 目標設定
      "frmAZListProgress", // 分析 一覧: double-click
      "frmBSEdit",         // 管理 事業: double-click, 追加
      "frmBMEdit",         // 管理 部門
      "frmTNEdit",         // 管理 担当
      "frmCTEdit",         // 管理 ｶﾃｺﾞﾘ
      "frmDVEdit",         // 管理 分類
      "frmHLEdit",         // 管理 休日
      "frmFTEdit",         // 管理 pop-up 様式設定: double-click, 追加
      "frmFTDVEdit",       // 管理 pop-up 様式設定: 分類様式設定
  };
  forms << reached;
  forms.removeDuplicates();
  QVERIFY(forms.contains(QStringLiteral("frmCircleEdit")) && forms.contains(QStringLiteral("frmAZCSearchEdit")));

  // Each manual's sections: the screens a section names and its heading.
  const QDir sources(QStringLiteral(PNX_SOURCE_DIR "/resources/manuals"));
  const QList<std::pair<QString, QString>> manuals = {
      {"normal.md", kNormal}, {"analysis.md", kAnalysis}, {"manage.md", kManage}};
  static const QRegularExpression mark(QStringLiteral("^<!--\\s*screen:\\s*(.*?)\\s*-->\\s*$"));
  QMap<QString, QStringList> sectionOf;  // form -> "manual|heading"
  for (const auto& [source, pdf] : manuals) {
    QFile f(sources.filePath(source));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    const QString text = run(QStringLiteral("pdftotext"), {QDir(helpDir()).filePath(pdf), QStringLiteral("-")});
    QVERIFY2(!text.isEmpty(), qPrintable(pdf));
    for (int i = 1; i < lines.size(); ++i) {
      const auto m = mark.match(lines[i]);
      if (!m.hasMatch()) continue;
      const QString heading = lines[i - 1].section(u' ', 1).trimmed();
      QVERIFY2(lines[i - 1].startsWith(u'#'), qPrintable(source + u':' + QString::number(i + 1)));
      // The section is in the PDF the help entry opens.
      QVERIFY2(text.contains(heading), qPrintable(pdf + QStringLiteral(" lacks ") + heading));
      for (const QString& form : m.captured(1).split(u' ', Qt::SkipEmptyParts)) sectionOf[form] << pdf + u'|' + heading;
    }
  }
  QStringList missing;
  for (const QString& form : forms)
    if (!sectionOf.contains(form)) missing << form;
  QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no section: ") + missing.join(u' ')));
  // The three dialogs of the analysis screens, each with its picture.
  for (const char* form : {"frmCircleEdit", "frmAZCSearchEdit", "frmAZListProgress"}) {
    QVERIFY2(sectionOf.value(QLatin1String(form)).join(u' ').startsWith(kAnalysis), form);
    QVERIFY2(QFile::exists(QDir(qEnvironmentVariable("PNX_MANUAL_SHOTS")).filePath(QLatin1String(form) + ".png")), form);
  }
}

QTEST_MAIN(tst_Manuals)
#include "tst_Manuals.moc"
