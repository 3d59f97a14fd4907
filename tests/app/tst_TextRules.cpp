// Every text box and text cell of every editor and grid that stores text, against the column
// it is stored in as a fresh database declares it (RDB$RELATION_FIELDS, RDB$FIELDS): a text
// longer than the column, typed or pasted, is held to the column's length; a character that
// code page 932 cannot write is refused where it goes in, with a warning naming it, and never
// stored as "?"; a pasted control character is dropped (notes keep their line breaks).

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <functional>
#include <memory>
#include <tuple>

#include "GridTyping.h"
#include "DealHostStandIn.h"
#include "TestProgram.h"
#include "analysis/frmAZCSearchEdit.h"
#include "analysis/frmCircleEdit.h"
#include "core/Colors.h"
#include "core/Settings.h"
#include "customers_deals/frmAKEdit.h"
#include "customers_deals/frmCSEdit.h"
#include "estimates/frmReport_ES.h"
#include "masters/frmBMEdit.h"
#include "masters/frmBSEdit.h"
#include "masters/frmCTEdit.h"
#include "masters/frmDVEdit.h"
#include "masters/frmFTEdit.h"
#include "masters/frmHLEdit.h"
#include "masters/frmTNEdit.h"
#include "platform/db/Db.h"
#include "platform/grid/SpreadGrid.h"
#include "schedule/frmSchedule.h"
#include "shell/DateBox.h"
#include "shell/TextRule.h"

namespace {

enum class Kind { Line, Notes, Cell };

struct Place {
  const char* screen;
  const char* box;  // a line edit, an editable list, a notes box, or a grid
  int col;          // the grid's column
  const char* table;
  const char* column;
  Kind kind;
  char16_t filler;  // what the box takes: a half-width box gets a half-width text
};

const Place kPlaces[] = {
    {"frmCSEdit", "txtCSName", 0, "M_CS", "CSNAME", Kind::Line, u'顧'},
    {"frmCSEdit", "txtCSNameR", 0, "M_CS", "CSNAMER", Kind::Line, u'略'},
    {"frmCSEdit", "txtPostNo", 0, "M_CS", "POSTNO", Kind::Line, u'1'},
    {"frmCSEdit", "txtAddress1", 0, "M_CS", "ADDRESS1", Kind::Line, u'住'},
    {"frmCSEdit", "txtAddress2", 0, "M_CS", "ADDRESS2", Kind::Line, u'所'},
    {"frmCSEdit", "txtTelNo", 0, "M_CS", "TELNO", Kind::Line, u'1'},
    {"frmCSEdit", "txtFaxNo", 0, "M_CS", "FAXNO", Kind::Line, u'2'},
    {"frmCSEdit", "txtEmail", 0, "M_CS", "EMAIL", Kind::Line, u'm'},
    {"frmAKEdit", "txtAKName", 0, "M_AK", "AKNAME", Kind::Line, u'案'},
    {"frmSchedule", "txtContents", 0, "T_DR", "CONTENTS", Kind::Line, u'表'},
    {"frmSchedule", "txtTanto1", 0, "T_DR", "CSTNNAME1", Kind::Line, u'先'},
    {"frmSchedule", "txtTanto2", 0, "T_DR", "CSTNNAME2", Kind::Line, u'方'},
    {"frmSchedule", "txtNotes", 0, "T_DR", "NOTES", Kind::Notes, u'備'},
    {"frmReport_ES", "txtCustomer", 0, "T_AKES_D", "CSNAME", Kind::Line, u'顧'},
    {"frmReport_ES", "cmbCSTNName", 0, "T_AKES_D", "CSTNNAME", Kind::Line, u'担'},
    {"frmReport_ES", "cmbDeliPlace", 0, "T_AKES_D", "DELI_PLACE", Kind::Line, u'場'},
    {"frmReport_ES", "cmbDeliDate", 0, "T_AKES_D", "DELI_DATE", Kind::Line, u'期'},
    {"frmReport_ES", "cmbPayment", 0, "T_AKES_D", "PAYMENT", Kind::Line, u'支'},
    {"frmReport_ES", "cmbLimitDate", 0, "T_AKES_D", "LIMITDATE", Kind::Line, u'限'},
    {"frmReport_ES", "txtESNO", 0, "T_AKES_D", "ESNO", Kind::Line, u'N'},
    {"frmReport_ES", "txtLeaseC", 0, "T_AKES_D", "LEASE_CP", Kind::Line, u'リ'},
    {"frmReport_ES", "txtNotes", 0, "T_AKES_D", "NOTES", Kind::Notes, u'備'},
    {"frmReport_ES", "spdList", 1, "T_AKESBR", "NAME", Kind::Cell, u'商'},
    {"frmReport_ES", "spdList", 3, "T_AKESBR", "UNIT", Kind::Cell, u'単'},
    {"frmBSEdit", "txtZigyou", 0, "M_BS", "BSNAME", Kind::Line, u'事'},
    {"frmBMEdit", "txtBMName", 0, "M_BM", "BMNAME", Kind::Line, u'部'},
    {"frmTNEdit", "txtTNName", 0, "M_TN", "TNNAME", Kind::Line, u'担'},
    {"frmTNEdit", "txtUserID", 0, "M_TN", "USERID", Kind::Line, u'u'},
    {"frmCTEdit", "txtBunruiName", 0, "M_CT", "CTNAME", Kind::Line, u'分'},
    {"frmDVEdit", "txtBunruiName", 0, "M_DV", "DVNAME", Kind::Line, u'目'},
    {"frmDVEdit", "txtBunruiMark", 0, "M_DV", "DVMARK", Kind::Line, u'印'},
    {"frmHLEdit", "txtHLName", 0, "M_HL", "HLNAME", Kind::Line, u'休'},
    {"frmFTEdit", "txtFTName", 0, "M_FT", "FTNAME", Kind::Line, u'様'},
    {"frmFTEdit", "txtNotes", 0, "M_FT", "FORMAT", Kind::Notes, u'式'},
    {"frmCircleEdit", "cmbDVPT", 0, "T_TNDVNM", "PNAME", Kind::Line, u'集'},
    {"frmCircleEdit", "spdSub", 1, "T_TNDV", "DSPNAME", Kind::Cell, u'項'},
    {"frmAZCSearchEdit", "cmbAZCSearchC", 0, "T_AZC_SC", "SCNAME", Kind::Line, u'検'},
};

// The screen, made as its menu makes it, shown.
std::unique_ptr<QWidget> openScreen(TestProgram& p, DealHostStandIn& host, const QString& screen) {
  RunContext& ctx = *p.ctx;
  std::unique_ptr<QWidget> w;
  if (screen == u"frmCSEdit") w = std::make_unique<frmCSEdit>(ctx);
  if (screen == u"frmAKEdit") w = std::make_unique<frmAKEdit>(ctx);
  if (screen == u"frmSchedule") w = std::make_unique<frmSchedule>(ctx);
  if (screen == u"frmBSEdit") w = std::make_unique<frmBSEdit>(ctx);
  if (screen == u"frmBMEdit") w = std::make_unique<frmBMEdit>(ctx);
  if (screen == u"frmTNEdit") w = std::make_unique<frmTNEdit>(ctx);
  if (screen == u"frmCTEdit") w = std::make_unique<frmCTEdit>(ctx);
  if (screen == u"frmDVEdit") w = std::make_unique<frmDVEdit>(ctx);
  if (screen == u"frmHLEdit") w = std::make_unique<frmHLEdit>(ctx);
  if (screen == u"frmFTEdit") w = std::make_unique<frmFTEdit>(ctx);
  if (screen == u"frmCircleEdit") {
    auto e = std::make_unique<frmCircleEdit>(ctx);
    e->setProperty("DefultEdit", false);
    e->setProperty("selectDVPseq", 0);
    w = std::move(e);
  }
  if (screen == u"frmAZCSearchEdit") w = std::make_unique<frmAZCSearchEdit>(ctx);
  if (screen == u"frmReport_ES") {
    auto s = std::make_unique<frmReport_ES>(ctx, host, &host.widget);
    s->Initialize();
    w = std::move(s);
  }
  if (w) {
    w->show();
    QCoreApplication::processEvents();
  }
  return w;
}

QLineEdit* lineEditOf(QWidget* box) {
  if (auto* c = qobject_cast<QComboBox*>(box)) return c->lineEdit();
  return qobject_cast<QLineEdit*>(box);
}

QString textOf(const Place& place, QWidget* box) {
  switch (place.kind) {
    case Kind::Line: return lineEditOf(box)->text();
    case Kind::Notes: return static_cast<QPlainTextEdit*>(box)->toPlainText();
    case Kind::Cell: return static_cast<SpreadGrid*>(box)->text(place.col, 1);
  }
  return {};
}

// The stored length of what a box or cell holds: characters, a notes line break as CR LF.
int heldLength(const Place& place, QWidget* box) {
  if (place.kind == Kind::Notes) return NotesBox::storedLength(textOf(place, box));
  return int(textOf(place, box).toUcs4().size());
}

// Typed: keys, or, for full-width text or a control character no key gives, one commit of the
// input method.
void typeText(QWidget* box, const QString& text) {
  if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; })) {
    QInputMethodEvent ime;
    ime.setCommitString(text);
    QApplication::sendEvent(box, &ime);
    return;
  }
  typeAsUser(box, text);
}

// Puts a text into an emptied box or cell as a user does: typed (keys, or the input method's
// commit for full-width text) or pasted from the clipboard; a cell's edit ends with Return.
void put(const Place& place, QWidget* box, const QString& text, bool pasted) {
  if (pasted) QGuiApplication::clipboard()->setText(text);
  if (place.kind == Kind::Cell) {
    auto* g = static_cast<SpreadGrid*>(box);
    if (!pasted) return typeIntoCell(g, place.col, 1, text);
    g->setActiveCell(place.col, 1);
    g->setFocus();
    QTest::keyClick(g->viewport(), Qt::Key_F2);
    QPointer<QLineEdit> editor;
    for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    QVERIFY(editor);
    editor->selectAll();
    editor->paste();
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!editor || !editor->isVisible());
    return;
  }
  if (place.kind == Kind::Notes) {
    auto* n = static_cast<QPlainTextEdit*>(box);
    n->setFocus();
    n->clear();
    if (pasted)
      n->paste();
    else
      typeText(n, text);
    return;
  }
  QLineEdit* e = lineEditOf(box);
  e->setFocus();
  e->clear();
  if (pasted)
    e->paste();
  else
    typeText(e, text);
}

// The length the database gives the column.
int columnLength(Db& db, const char* table, const char* column) {
  return db
      .scalar("SELECT f.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS r "
              "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
              "WHERE r.RDB$RELATION_NAME = ? AND r.RDB$FIELD_NAME = ?",
              {QString::fromLatin1(table), QString::fromLatin1(column)})
      .toInt();
}

}  // namespace

class tst_TextRules : public QObject {
  Q_OBJECT
 private slots:
  void heldToTheColumn_data();
  void heldToTheColumn();
  void characterCp932CannotWrite_data() { heldToTheColumn_data(); }
  void characterCp932CannotWrite();
  void controlCharactersDropped_data() { heldToTheColumn_data(); }
  void controlCharactersDropped();
  void foldedAsCp932GivesBack_data() { heldToTheColumn_data(); }
  void foldedAsCp932GivesBack();
  void storedTextSaidOnOpening_data();
  void storedTextSaidOnOpening();
  void storedValueKeptUnlessChanged_data();
  void storedValueKeptUnlessChanged();
  void passwordRefusalShowsNoCharacter_data();
  void passwordRefusalShowsNoCharacter();
  void invisibleCharacterNamedByCode();
  void textTheProgramSetsIsNoRefusal_data();
  void textTheProgramSetsIsNoRefusal();
  void datePasteRefusedNamingTheField_data();
  void datePasteRefusedNamingTheField();

 private:
  struct Env {
    TestProgram p;
    DealHostStandIn host;
    std::unique_ptr<QWidget> screen;
    QWidget* box = nullptr;
    int columnLength = 0;
  };
  // The screen of the row opened on a fresh database, the row's box found, the column's
  // length read; no message may come after the opening unless a test expects it.
  std::unique_ptr<Env> open(const Place& place);
};

void tst_TextRules::passwordRefusalShowsNoCharacter_data() {
  QTest::addColumn<QByteArray>("box");
  QTest::addColumn<QString>("field");
  QTest::addColumn<bool>("pasted");
  for (const auto& [box, field] : {std::pair{"txtPassWord", "パスワード"}, std::pair{"txtPassWordK", "パスワード確認"}}) {
    QTest::newRow(QByteArray(box) + " typed") << QByteArray(box) << QString::fromUtf8(field) << false;
    QTest::newRow(QByteArray(box) + " pasted") << QByteArray(box) << QString::fromUtf8(field) << true;
  }
}

// A password box refuses what code page 932 cannot write as any box does, but its warning
// names the field only: no character of a password is shown or logged.
void tst_TextRules::passwordRefusalShowsNoCharacter() {
  QFETCH(QByteArray, box);
  QFETCH(QString, field);
  QFETCH(bool, pasted);
  const Place pl{"frmTNEdit", box.constData(), 0, "M_TN", "PASSWD", Kind::Line, u'p'};
  const auto env = open(pl);
  QVERIFY(env);
  env->p.ctx->ini.logLevel = 9;
  for (const QString& bad : {QStringLiteral("😀"), QStringLiteral("\u0308")}) {
    env->p.presenter.expect(field + QStringLiteral("には、Shift_JISで書けない文字は使用できません。"));
    put(pl, env->box, QStringLiteral("pw") + bad, pasted);
    QTRY_COMPARE(env->p.presenter.pending(), 0);
    QCOMPARE(env->p.presenter.shown.last().text, field + QStringLiteral("には、Shift_JISで書けない文字は使用できません。"));
    QVERIFY(!textOf(pl, env->box).contains(bad));
    const QString log = env->p.logLines().join(u'\n');
    QVERIFY2(log.contains(QStringLiteral("警告：") + field), qPrintable(log));
    QVERIFY2(!log.contains(bad) && !log.contains(QStringLiteral("U+0308")), qPrintable(log));
  }
  QCOMPARE(env->p.presenter.unexpected, QStringList());
}

// A combining mark alone shows nothing between the brackets: the warning names its code.
void tst_TextRules::invisibleCharacterNamedByCode() {
  const Place pl{"frmBMEdit", "txtBMName", 0, "M_BM", "BMNAME", Kind::Line, u'部'};
  const auto env = open(pl);
  QVERIFY(env);
  const QString message = QStringLiteral("部門名には、Shift_JISで書けない文字「U+0308」は使用できません。");
  env->p.presenter.expect(message);
  put(pl, env->box, QStringLiteral("営業e\u0308"), true);
  QTRY_COMPARE(env->p.presenter.pending(), 0);
  QCOMPARE(env->p.presenter.shown.last().text, message);
  QCOMPARE(textOf(pl, env->box), QString());
  QCOMPARE(env->p.presenter.unexpected, QStringList());
}

void tst_TextRules::textTheProgramSetsIsNoRefusal_data() {
  QTest::addColumn<int>("place");
  for (int n = 0; n < int(std::size(kPlaces)); ++n)
    if (kPlaces[n].kind == Kind::Line)
      QTest::newRow(QByteArray(kPlaces[n].screen) + ' ' + kPlaces[n].box) << n;
}

// A text the program puts into a one-line box (a stored name chosen from a list, a looked-up
// address) is no input of the user's: the rule raises no warning of it. What the user then
// types is refused and named as ever.
void tst_TextRules::textTheProgramSetsIsNoRefusal() {
  QFETCH(int, place);
  const Place& pl = kPlaces[place];
  const auto env = open(pl);
  QVERIFY(env);
  QLineEdit* e = lineEditOf(env->box);
  QVERIFY(e);
  e->setText(QStringLiteral("A\U0001F600"));
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  QCOMPARE(env->p.presenter.shown.size(), 0);
  env->p.presenter.expect(QStringLiteral("Shift_JISで書けない文字「𠮷」"));
  put(pl, env->box, QStringLiteral("B𠮷"), false);
  QTRY_COMPARE(env->p.presenter.pending(), 0);
  QCOMPARE(env->p.presenter.unexpected, QStringList());
}

void tst_TextRules::datePasteRefusedNamingTheField_data() {
  QTest::addColumn<QByteArray>("screen");
  QTest::addColumn<QByteArray>("box");
  QTest::addColumn<QString>("message");
  const QString month = QStringLiteral("には正しい年月を入力してください。");
  const QString day = QStringLiteral("には正しい日付を入力してください。");
  const std::tuple<const char*, const char*, const char*, bool> boxes[] = {
      {"frmAKEdit", "dtpJCYM", "受注年月", true},         {"frmAKEdit", "dtpURYM", "売上年月", true},
      {"frmAKEdit", "dtpLVYMD", "最終訪問日", false},     {"frmAKEdit", "dtpNVYMD", "次回訪問予定日", false},
      {"frmAKEdit", "dtpDLYMD", "納品日", false},         {"frmReport_ES", "dtpYMD", "発行日付", false},
      {"frmHLEdit", "dtpYMD", "日付", false},             {"frmAZCSearchEdit", "dtpFrom", "年月日", false},
      {"frmAZCSearchEdit", "dtpTo", "年月日", false}};
  for (const auto& [screen, box, field, isMonth] : boxes)
    QTest::newRow(QByteArray(screen) + ' ' + box) << QByteArray(screen) << QByteArray(box)
                                                  << QString::fromUtf8(field) + (isMonth ? month : day);
}

// A paste a date box of an editor cannot hold ("２０２７ / ０４", blanks inside) is refused
// whole with a warning naming the box, as a date cell says it; the box keeps what it showed.
void tst_TextRules::datePasteRefusedNamingTheField() {
  QFETCH(QByteArray, screen);
  QFETCH(QByteArray, box);
  QFETCH(QString, message);
  // The column only lets open() find a length; a date box holds no text column.
  const Place pl{screen.constData(), box.constData(), 0, "T_AKES_D", "PRINTYMD", Kind::Line, u'1'};
  const auto env = open(pl);
  QVERIFY(env);
  auto* d = qobject_cast<DateBox*>(env->box);
  QVERIFY(d);
  if (d->isOptional()) d->setHasValue(true);
  const QString before = d->text();
  QGuiApplication::clipboard()->setText(message.contains(QStringLiteral("年月を")) ? QStringLiteral("２０２７ / ０４")
                                                                                : QStringLiteral("２０２７ / ０１ / ０７"));
  d->lineEdit()->selectAll();
  env->p.presenter.expect(message);
  QTest::keySequence(d, QKeySequence::Paste);
  QTRY_COMPARE(env->p.presenter.pending(), 0);
  QCOMPARE(env->p.presenter.shown.last().text, message);
  QCOMPARE(d->text(), before);
  QCOMPARE(env->p.presenter.unexpected, QStringList());
}

std::unique_ptr<tst_TextRules::Env> tst_TextRules::open(const Place& place) {
  auto env = std::make_unique<Env>();
  Db& db = env->p.connect();
  QFile ini(env->p.ctx->iniFilePath);
  if (ini.open(QIODevice::Append)) {
    ini.write("\r\n[REPORT_ES]\r\nROW=20\r\nTAX=0.05\r\n");
    ini.close();
  }
  mdlCommon_GetIniData(*env->p.ctx);
  PNX_GetServerData(*env->p.ctx);
  env->p.ctx->serverData.set(QStringLiteral("SHEET^XLTSHEET"), env->p.path(QStringLiteral("xlt")));
  env->p.loginAs(1);
  PNX_LoadColors(*env->p.ctx);
  env->p.presenter.allowAny(true);
  env->screen = openScreen(env->p, env->host, QString::fromLatin1(place.screen));
  env->p.presenter.allowAny(false);
  env->p.presenter.shown.clear();
  if (!env->screen) return nullptr;
  env->box = env->screen->findChild<QWidget*>(QString::fromLatin1(place.box));
  if (!env->box) return nullptr;
  if (auto* g = qobject_cast<SpreadGrid*>(env->box); g && g->maxRows() < 1) g->setMaxRows(1);
  env->columnLength = columnLength(db, place.table, place.column);
  return env;
}

void tst_TextRules::heldToTheColumn_data() {
  QTest::addColumn<int>("place");
  QTest::addColumn<bool>("pasted");
  for (int n = 0; n < int(std::size(kPlaces)); ++n) {
    const Place& pl = kPlaces[n];
    const QByteArray name = QByteArray(pl.screen) + ' ' + pl.box + (pl.col ? " col " + QByteArray::number(pl.col) : QByteArray()) +
                            " (" + pl.table + '.' + pl.column + ')';
    QTest::newRow(name + " typed") << n << false;
    QTest::newRow(name + " pasted") << n << true;
  }
}

// Ten characters more than the column holds: the box keeps at most what the column holds, and
// something of it.
void tst_TextRules::heldToTheColumn() {
  QFETCH(int, place);
  QFETCH(bool, pasted);
  const Place& pl = kPlaces[place];
  const auto env = open(pl);
  QVERIFY(env);
  QVERIFY2(env->columnLength > 0, "the column is not in the schema");
  put(pl, env->box, QString(env->columnLength + 10, QChar(pl.filler)), pasted);
  const int held = heldLength(pl, env->box);
  QVERIFY2(held <= env->columnLength, qPrintable(QStringLiteral("%1 > %2").arg(held).arg(env->columnLength)));
  QVERIFY(held > 0);
  QCOMPARE(env->p.presenter.unexpected, QStringList());
}

// "A😀" and "𠮷": refused where they go in, a warning naming the character, nothing in the
// box of it (no half of it, no "?").
void tst_TextRules::characterCp932CannotWrite() {
  QFETCH(int, place);
  QFETCH(bool, pasted);
  const Place& pl = kPlaces[place];
  const auto env = open(pl);
  QVERIFY(env);
  for (const QString& bad : {QStringLiteral("😀"), QStringLiteral("𠮷")}) {
    env->p.presenter.expect(QStringLiteral("Shift_JISで書けない文字「") + bad + QStringLiteral("」"));
    put(pl, env->box, QStringLiteral("A") + bad, pasted);
    QTRY_COMPARE(env->p.presenter.pending(), 0);
    const QString held = textOf(pl, env->box);
    QVERIFY2(!held.contains(bad.at(0)) && !held.contains(u'?'), qPrintable(held));
  }
  QCOMPARE(env->p.presenter.unexpected, QStringList());
}

// A tab, a NUL, a bell and DEL put in are dropped; a line break is a blank in one line. Notes
// keep their line breaks and tabs.
void tst_TextRules::controlCharactersDropped() {
  QFETCH(int, place);
  QFETCH(bool, pasted);
  const Place& pl = kPlaces[place];
  const auto env = open(pl);
  QVERIFY(env);
  const QChar f(pl.filler);
  const QString in = QString(f) + u'\t' + f + QChar(0) + f + QChar(7) + QChar(0x7F) + f + QStringLiteral("\r\n") + f;
  put(pl, env->box, in, pasted);
  const QString held = textOf(pl, env->box);
  // Notes keep a tab, as their files do.
  const QString want = pl.kind == Kind::Notes ? QString(f) + u'\t' + QString(3, f) + u'\n' + f : QString(4, f) + u' ' + f;
  QCOMPARE(held.left(want.size()), want.left(held.size()));
  for (const QChar c : held)
    QVERIFY2(c.unicode() >= 0x20 ? c.unicode() != 0x7F : pl.kind == Kind::Notes && (c == u'\n' || c == u'\t'), qPrintable(held));
  QCOMPARE(env->p.presenter.unexpected, QStringList());
}

// The JIS forms typed or pasted are held as the files give them back (～ for 〜), in every box
// and cell, so a value and a search for it survive the round trip.
void tst_TextRules::foldedAsCp932GivesBack() {
  QFETCH(int, place);
  QFETCH(bool, pasted);
  const Place& pl = kPlaces[place];
  const auto env = open(pl);
  QVERIFY(env);
  const QString jis = QStringLiteral("〜−‖—¢£¬");
  const QString windows = QStringLiteral("～－∥―￠￡￢");
  put(pl, env->box, jis, pasted);
  const QString held = textOf(pl, env->box);
  for (const QChar c : jis) QVERIFY2(!held.contains(c), qPrintable(held));
  // A box of half-width text (a code, a number) may take none of them.
  if (pl.filler >= 0x80) {
    QVERIFY(!held.isEmpty());
    QCOMPARE(held, windows.left(held.size()));
  }
  QCOMPARE(env->p.presenter.unexpected, QStringList());
}

namespace {

template <typename T>
std::unique_ptr<QWidget> shown(std::unique_ptr<T> w) {
  w->show();
  QCoreApplication::processEvents();
  return w;
}

// The editors opened on record 1 (the holiday of 2026-01-01) as their lists open them.
std::unique_ptr<QWidget> openOnRecord(RunContext& ctx, const QString& screen) {
  if (screen == u"frmCSEdit") {
    auto e = std::make_unique<frmCSEdit>(ctx);
    e->setCSNO(1);
    e->DspData();
    return shown(std::move(e));
  }
  if (screen == u"frmAKEdit") {
    auto e = std::make_unique<frmAKEdit>(ctx);
    e->setAKNO(1);
    e->Initialize();
    return shown(std::move(e));
  }
  if (screen == u"frmHLEdit") {
    auto e = std::make_unique<frmHLEdit>(ctx);
    e->setHNO(1);
    e->setYMD(QStringLiteral("20260101"));
    e->Initialize();
    return shown(std::move(e));
  }
  if (screen == u"frmTNEdit") {
    auto e = std::make_unique<frmTNEdit>(ctx);
    e->setTNNO(1);
    e->Initialize();
    return shown(std::move(e));
  }
  if (screen == u"frmSchedule") {
    auto e = std::make_unique<frmSchedule>(ctx);
    e->setBumonNo(1);
    e->setTantoNo(1);
    e->setDRYMD(QStringLiteral("20261210"));
    e->setSEQNo(1);
    e->setStartDate(QDate(2026, 12, 10));
    e->Initialize();
    return shown(std::move(e));
  }
  return nullptr;
}

}  // namespace

void tst_TextRules::storedTextSaidOnOpening_data() {
  QTest::addColumn<QString>("screen");
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("column");  // of record 1
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("visible");  // the stored text as the message shows it
  QTest::addColumn<QString>("held");     // what the box shows and a save stores
  const auto row = [](const char* name, const char* screen, const char* box, const char* table, const char* column,
                      const QString& stored, const char* field, const QString& visible, const QString& held) {
    QTest::newRow(name) << QString::fromLatin1(screen) << QString::fromLatin1(box) << QString::fromLatin1(table)
                        << QString::fromLatin1(column) << stored << QString::fromUtf8(field) << visible << held;
  };
  row("customer name with CR LF", "frmCSEdit", "txtCSName", "M_CS", "CSNAME", QStringLiteral("山田\r\n商店"), "顧客名",
      QStringLiteral("山田（改行）商店"), QStringLiteral("山田 商店"));
  row("customer name with a tab", "frmCSEdit", "txtCSName", "M_CS", "CSNAME", QStringLiteral("山田\t商店"), "顧客名",
      QStringLiteral("山田（タブ）商店"), QStringLiteral("山田商店"));
  row("customer name with a JIS wave dash", "frmCSEdit", "txtCSName", "M_CS", "CSNAME", QStringLiteral("山田〜商店"), "顧客名",
      QStringLiteral("山田〜商店"), QStringLiteral("山田～商店"));
  row("address with LF", "frmCSEdit", "txtAddress1", "M_CS", "ADDRESS1", QStringLiteral("東京都\n港区"), "住所１",
      QStringLiteral("東京都（改行）港区"), QStringLiteral("東京都 港区"));
  row("deal name with CR", "frmAKEdit", "txtAKName", "M_AK", "AKNAME", QStringLiteral("新規\r案件"), "案件名",
      QStringLiteral("新規（改行）案件"), QStringLiteral("新規 案件"));
  row("deal name with a JIS minus", "frmAKEdit", "txtAKName", "M_AK", "AKNAME", QStringLiteral("値引−5%"), "案件名",
      QStringLiteral("値引−5%"), QStringLiteral("値引－5%"));
  row("holiday name with a tab", "frmHLEdit", "txtHLName", "M_HL", "HLNAME", QStringLiteral("元\t日"), "休日名",
      QStringLiteral("元（タブ）日"), QStringLiteral("元日"));
  row("holiday name with CR LF", "frmHLEdit", "txtHLName", "M_HL", "HLNAME", QStringLiteral("元\r\n日"), "休日名",
      QStringLiteral("元（改行）日"), QStringLiteral("元 日"));
  row("staff name with CR LF", "frmTNEdit", "txtTNName", "M_TN", "TNNAME", QStringLiteral("管理\r\n者"), "担当者名",
      QStringLiteral("管理（改行）者"), QStringLiteral("管理 者"));
  // A character code page 932 cannot write raises no refusal of the box's own filling: the box
  // leaves it out, and the opening names it (a combining mark by its code).
  row("telephone with an emoji", "frmCSEdit", "txtTelNo", "M_CS", "TELNO", QStringLiteral("03-1234-\U0001F600"), "電話番号",
      QStringLiteral("03-1234-\U0001F600"), QStringLiteral("03-1234-"));
  row("address with a voiced mark", "frmCSEdit", "txtAddress1", "M_CS", "ADDRESS1", QStringLiteral("東京都カ\u3099ーデン"),
      "住所１", QStringLiteral("東京都カ[U+3099]ーデン"), QStringLiteral("東京都カーデン"));
  row("deal name with an emoji", "frmAKEdit", "txtAKName", "M_AK", "AKNAME", QStringLiteral("新規\U0001F600案件"), "案件名",
      QStringLiteral("新規\U0001F600案件"), QStringLiteral("新規案件"));
  row("holiday name with a combining acute", "frmHLEdit", "txtHLName", "M_HL", "HLNAME", QStringLiteral("Fe\u0301te"),
      "休日名", QStringLiteral("Fe[U+0301]te"), QStringLiteral("Fete"));
  row("staff name with 𠮷", "frmTNEdit", "txtTNName", "M_TN", "TNNAME", QStringLiteral("\U00020BB7田"), "担当者名",
      QStringLiteral("\U00020BB7田"), QStringLiteral("田"));
  row("entry 面談者 with an emoji", "frmSchedule", "txtTanto1", "T_DR", "CSTNNAME1", QStringLiteral("山田\U0001F600様"),
      "面談", QStringLiteral("山田\U0001F600様"), QStringLiteral("山田様"));
}

// A stored text a one-line box cannot show as stored (old data, an import before the one-line
// rule) is said once when the editor opens, naming the field, what is stored and what the box
// shows; opening writes nothing.
void tst_TextRules::storedTextSaidOnOpening() {
  QFETCH(QString, screen);
  QFETCH(QString, box);
  QFETCH(QString, table);
  QFETCH(QString, column);
  QFETCH(QString, stored);
  QFETCH(QString, field);
  QFETCH(QString, visible);
  QFETCH(QString, held);
  TestProgram p;
  Db& db = p.connect();
  db.execute(QStringLiteral("INSERT INTO M_CS (CSNO, CSTKCD, CSTKCDSUB, CSNAME, CSNAMER, TNNO, DEL_FLG) "
                            "VALUES (1, 1, 1, '甲', '甲', 1, 0)"));
  db.execute(QStringLiteral("INSERT INTO M_AK (AKNO, AKNAME, TNNO, KAKUDO, DEL_FLG) VALUES (1, '案件', 1, 4, 0)"));
  db.execute(QStringLiteral("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (1, '20260101', '元日')"));
  db.execute(QStringLiteral("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DVCTNO, DVNO) "
                            "VALUES (1, '20261210', 1, '0900', '1000', 1, 1)"));
  const QString key = table == u"M_HL" ? QStringLiteral("HLNO") : table == u"M_TN" || table == u"T_DR" ? QStringLiteral("TNNO")
                      : table == u"M_AK" ? QStringLiteral("AKNO") : QStringLiteral("CSNO");
  db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = 1").arg(table, column, key), {stored});
  p.loginAs(1);
  PNX_LoadColors(*p.ctx);
  p.presenter.expect(QStringLiteral("「%1」：%2\r\n　→ %3").arg(field, visible, held));
  const std::unique_ptr<QWidget> w = openOnRecord(*p.ctx, screen);
  QVERIFY(w);
  QTRY_COMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.size(), 1);
  QVERIFY(p.presenter.shown.first().text.startsWith(QStringLiteral("保存されている次の値は、この画面にそのまま表示できません。")));
  auto* e = w->findChild<QLineEdit*>(box);
  QVERIFY(e);
  QCOMPARE(e->text(), held);
  QCOMPARE(db.scalar(QStringLiteral("SELECT %2 FROM %1 WHERE %3 = 1").arg(table, column, key)).toString(), stored);
  QCOMPARE(p.presenter.unexpected, QStringList());
}

// A stored value that a box or list cannot show as stored (a choice it does not list, a text on
// one line, a number no row has), or that the box shows but its check would refuse (another
// tool's), is kept by a save that changes another field: every column stays exactly as stored
// but that field's. A value the box cannot show is named when the editor opens. A save after
// the user changed the box stores what the box shows.
void tst_TextRules::storedValueKeptUnlessChanged_data() {
  QTest::addColumn<QString>("screen");
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("column");  // of record 1
  QTest::addColumn<QVariant>("stored");
  QTest::addColumn<QString>("setup");    // a row the value refers to, or empty
  QTest::addColumn<QString>("said");     // the warning's line for it; empty: nothing to name
  QTest::addColumn<bool>("changed");     // the user changes the box (a combo's second entry, a text typed)
  QTest::addColumn<QString>("typed");    // the text typed into a text box changed, and so stored
  const QString deletedStaff = QStringLiteral(
      "INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) VALUES (7, '削除 七郎', 1, 'SAKUJO', NULL, 0, 1)");
  for (const bool changed : {false, true}) {
    const QByteArray how = changed ? ", box changed" : ", kept";
    const auto row = [&](const char* name, const char* screen, const char* box, const char* table, const char* column,
                         const QVariant& stored, const QString& said, const QString& typed = QStringLiteral("新しい名前"),
                         const QString& setup = {}) {
      QTest::newRow(name + how) << QString::fromLatin1(screen) << QString::fromLatin1(box) << QString::fromLatin1(table)
                                << QString::fromLatin1(column) << stored << setup << said << changed << typed;
    };
    row("customer closing day 45", "frmCSEdit", "cmbCLSDAY", "M_CS", "CLSDAY", 45, "「締日」：45\r\n　→ （空欄）");
    row("customer closing day 0", "frmCSEdit", "cmbCLSDAY", "M_CS", "CLSDAY", 0, "「締日」：0\r\n　→ （空欄）");
    row("customer collection day 77", "frmCSEdit", "cmbCOLDAY", "M_CS", "COLDAY", 77, "「回収日」：77\r\n　→ （空欄）");
    row("customer rank 9", "frmCSEdit", "cmbRank", "M_CS", "RANK", 9, "「ランク」：9\r\n　→ -");
    row("customer name over a line break", "frmCSEdit", "txtCSName", "M_CS", "CSNAME", QStringLiteral("山田\r\n商店"),
        "「顧客名」：山田（改行）商店\r\n　→ 山田 商店");
    // Shown as stored, though the check would refuse them typed: nothing to name, and only a
    // change of the box itself is checked.
    row("customer post code without a hyphen", "frmCSEdit", "txtPostNo", "M_CS", "POSTNO", "1000001", {}, "100-0001");
    row("customer post code of letters", "frmCSEdit", "txtPostNo", "M_CS", "POSTNO", "ABC", {}, "530-0001");
    row("customer rate 1234", "frmCSEdit", "txtKAKE", "M_CS", "KAKEPC", 1234, {}, "50");
    row("customer rate -5", "frmCSEdit", "txtKAKE", "M_CS", "KAKEPC", -5, "「掛率」：-5\r\n　→ （空欄）", "50");
    row("deal likelihood 7", "frmAKEdit", "cmbKakudo", "M_AK", "KAKUDO", 7, "「確度」：7\r\n　→ -");
    row("deal name over a line break", "frmAKEdit", "txtAKName", "M_AK", "AKNAME", QStringLiteral("新規\r案件"),
        "「案件名」：新規（改行）案件\r\n　→ 新規 案件");
    row("travel before 35 minutes", "frmSchedule", "cmbMove_B", "T_DR", "DRMOVETIME_B", 35,
        "「移動時間（前）」：35\r\n　→ （空欄）");
    row("travel after 995 minutes", "frmSchedule", "cmbMove_A", "T_DR", "DRMOVETIME_A", 995,
        "「移動時間（後）」：995\r\n　→ （空欄）");
    row("travel before -5 minutes", "frmSchedule", "cmbMove_B", "T_DR", "DRMOVETIME_B", -5,
        "「移動時間（前）」：-5\r\n　→ （空欄）");
    // Times another tool stored: no time of the day, or off the boxes' ten-minute steps, which
    // the box would turn into its own as the focus leaves it. A changed box stores what it shows.
    row("start time 2575", "frmSchedule", "medStartTime", "T_DR", "DRSTARTTIME", "2575",
        "「開始時刻」：2575\r\n　→ （空欄）", "0930");
    row("end time of letters", "frmSchedule", "medEndTime", "T_DR", "DRENDTIME", "ab", "「終了時刻」：ab\r\n　→ （空欄）",
        "1130");
    row("start time off the steps", "frmSchedule", "medStartTime", "T_DR", "DRSTARTTIME", "0905",
        "「開始時刻」：0905\r\n　→ 09:00", "0930");
    row("end time off the steps", "frmSchedule", "medEndTime", "T_DR", "DRENDTIME", "1017",
        "「終了時刻」：1017\r\n　→ 10:10", "1130");
    row("start time of three digits", "frmSchedule", "medStartTime", "T_DR", "DRSTARTTIME", "930",
        "「開始時刻」：930\r\n　→ 09:30", "0830");
    row("start time on the steps", "frmSchedule", "medStartTime", "T_DR", "DRSTARTTIME", "0850", {}, "0830");
    // Chosen through a picker or a list that only offers live records: only the kept case.
    if (changed) continue;
    row("deal customer whose row is gone", "frmAKEdit", "txtCustomer", "M_AK", "CSNO", 99,
        "「顧客名」：顧客№99\r\n　→ （空欄）");
    row("customer staff without a row", "frmCSEdit", "cmbTanto", "M_CS", "TNNO", 99, "「担当者名」：担当者№99\r\n　→ （空欄）");
    row("customer staff deleted", "frmCSEdit", "cmbTanto", "M_CS", "TNNO", 7, "「担当者名」：削除 七郎（削除）\r\n　→ （空欄）",
        {}, deletedStaff);
    row("deal staff without a row", "frmAKEdit", "cmbTanto", "M_AK", "TNNO", 99, "「担当者名」：担当者№99\r\n　→ （空欄）");
    row("deal staff deleted", "frmAKEdit", "cmbTanto", "M_AK", "TNNO", 7, "「担当者名」：削除 七郎（削除）\r\n　→ （空欄）", {},
        deletedStaff);
    row("entry deal whose row is gone", "frmSchedule", "lblAnken", "T_DR", "AKNO", 99, "「案件」：案件№99\r\n　→ （空欄）");
    row("entry customer whose row is gone", "frmSchedule", "lblCustomer", "T_DR", "CSNO", 99,
        "「顧客」：顧客№99\r\n　→ （空欄）");
    // The category box is named by the entry editor's caption of the row, 目的.
    row("entry category whose row is gone", "frmSchedule", "cmbCategory", "T_DR", "DVCTNO", 9,
        "「目的」：分類カテゴリ№9\r\n　→ （空欄）\r\n「目的内容」：目的№2\r\n　→ （空欄）");
    // Named with the promise that it stays: the save keeps it, with no call to choose one.
    row("entry purpose without a row in its category", "frmSchedule", "cmbBunrui", "T_DR", "DVNO", 99,
        "「目的内容」：目的№99\r\n　→ （空欄）");
  }
}

namespace {

// Every column of a record, by name ("<null>" for a Null).
QMap<QString, QString> recordOf(Db& db, const QString& table, const QString& where) {
  QMap<QString, QString> out;
  // The test's own table names and conditions only.
  QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where));
  if (!q.next()) return out;
  for (int i = 0; i < q.record().count(); ++i)
    out[q.record().fieldName(i)] = q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString();
  return out;
}

}  // namespace

void tst_TextRules::storedValueKeptUnlessChanged() {
  QFETCH(QString, screen);
  QFETCH(QString, box);
  QFETCH(QString, table);
  QFETCH(QString, column);
  QFETCH(QVariant, stored);
  QFETCH(QString, setup);
  QFETCH(QString, said);
  QFETCH(bool, changed);
  QFETCH(QString, typed);
  TestProgram p;
  Db& db = p.connect();
  db.execute(QStringLiteral("INSERT INTO M_CS (CSNO, CSTKCD, CSTKCDSUB, CSNAME, CSNAMER, TNNO, DEL_FLG) "
                            "VALUES (1, 1, 1, '甲', '甲', 1, 0)"));
  db.execute(QStringLiteral("INSERT INTO M_AK (AKNO, AKNAME, TNNO, KAKUDO, DEL_FLG) VALUES (1, '案件', 1, 4, 0)"));
  db.execute(QStringLiteral("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, CSNO, DVCTNO, DVNO) "
                            "VALUES (1, '20261210', 1, '0900', '1000', 1, 1, 2)"));
  if (!setup.isEmpty()) db.execute(setup);
  const QString where = table == u"T_DR" ? QStringLiteral("TNNO = 1 AND DRYMD = '20261210' AND DRSEQ = 1")
                        : table == u"M_AK" ? QStringLiteral("AKNO = 1")
                                           : QStringLiteral("CSNO = 1");
  // The test's own table and column names only.
  db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(table, column, where), {stored});
  QMap<QString, QString> record = recordOf(db, table, where);
  p.loginAs(1);
  PNX_LoadColors(*p.ctx);
  if (!said.isEmpty()) p.presenter.expect(said);
  const std::unique_ptr<QWidget> w = openOnRecord(*p.ctx, screen);
  QVERIFY(w);
  QTRY_COMPARE(p.presenter.pending(), 0);
  if (said.isEmpty())
    QVERIFY(p.presenter.shown.isEmpty());
  else
    QVERIFY(p.presenter.shown.last().text.contains(said));
  // A likelihood changed keeps the one before and the day, as every deal save does.
  const auto likelihood = [&record](const QString& now) {
    if (record["KAKUDO"] == now) return;
    record["KAKUDO_OLD"] = record["KAKUDO"];
    record["KAKUDO_OLDYMD"] = QStringLiteral("20261214");
    record["KAKUDO"] = now;
  };
  // What the time boxes showed at opening.
  QString start, end;
  if (screen == u"frmSchedule") {
    start = w->findChild<QLineEdit*>("medStartTime")->displayText();
    end = w->findChild<QLineEdit*>("medEndTime")->displayText();
  }
  // Another field changed, or the box itself.
  QWidget* target = w->findChild<QWidget*>(box);
  QVERIFY(target);
  if (!changed) {
    if (screen == u"frmSchedule") {
      // The focus passes through the time boxes and the travel lists, nothing typed: what they
      // show stays, and the save takes none of them for changed.
      w->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(w.get()));
      for (const char* name : {"medStartTime", "medEndTime", "cmbMove_B", "cmbMove_A", "txtNotes"}) {
        auto* next = w->findChild<QWidget*>(name);
        next->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(next->hasFocus());
      }
      QCOMPARE(w->findChild<QLineEdit*>("medStartTime")->displayText(), start);
      QCOMPARE(w->findChild<QLineEdit*>("medEndTime")->displayText(), end);
      w->findChild<QPlainTextEdit*>("txtNotes")->setPlainText(QStringLiteral("備考だけ変更"));
      record["NOTES"] = QStringLiteral("備考だけ変更");
    } else if (box == u"txtAKName") {
      // The deal name's row: the likelihood is the other field.
      auto* c = w->findChild<QComboBox*>("cmbKakudo");
      c->setCurrentIndex(2);
      emit c->activated(2);
      likelihood(c->itemData(2).toString());
    } else if (screen == u"frmAKEdit") {
      w->findChild<QLineEdit*>("txtAKName")->setText(QStringLiteral("別の案件名"));
      record["AKNAME"] = QStringLiteral("別の案件名");
    } else {
      w->findChild<QLineEdit*>("txtAddress2")->setText(QStringLiteral("ビル3F"));
      record["ADDRESS2"] = QStringLiteral("ビル3F");
    }
  } else if (auto* c = qobject_cast<QComboBox*>(target)) {
    c->setCurrentIndex(1);
    emit c->activated(1);
    const QString now = box.startsWith(u"cmbMove") ? QString::number(c->itemText(1).toInt()) : c->itemData(1).toString();
    if (column == u"KAKUDO")
      likelihood(now);
    else
      record[column] = now;
  } else {
    qobject_cast<QLineEdit*>(target)->setText(typed);
    record[column] = typed;
  }
  p.presenter.expect(screen == u"frmCSEdit"   ? QStringLiteral("顧客情報を更新しました。")
                     : screen == u"frmAKEdit" ? QStringLiteral("案件情報を更新しました。")
                                              : QStringLiteral("スケジュールを登録しました。"));
  QMetaObject::invokeMethod(w->findChild<QPushButton*>("cmdUpdate"), "click");
  QTRY_COMPARE(p.presenter.pending(), 0);
  QCOMPARE(recordOf(db, table, where), record);
  QCOMPARE(p.presenter.unexpected, QStringList());
}

QTEST_MAIN(tst_TextRules)
#include "tst_TextRules.moc"
