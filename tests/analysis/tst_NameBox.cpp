#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "PatternFixture.h"
#include "analysis/AnalysisScreens.h"
#include "shell/ComboFill.h"
#include "shell/FormRegistry.h"
#include "platform/run/MessagePresenter.h"

using namespace analysis_fixture;

// The name boxes of 集計変更 and 検索条件編集 as a user works them: the dialog active, keys and
// an input method's text going where the focus is, the buttons pressed with the mouse.
class tst_NameBox : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { registerAnalysisScreens(); }
  void anotherEntrysNameIsRefused_data();
  void anotherEntrysNameIsRefused();
  void boxStopsAtTwentyCharacters_data();
  void boxStopsAtTwentyCharacters();
  void pasteTakesOneLineThatFits_data();
  void pasteTakesOneLineThatFits();
};

namespace {

// The owner's patterns 0 個人初期設定, 1 既存, 2 別名 and conditions 1 既存, 2 別名; the dialog
// opened by name on the entry 別名, loaded, and active.
struct Editor {
  TestProgram p;
  Db& db;
  std::unique_ptr<QDialog> w;
  QComboBox* box = nullptr;
  explicit Editor(const QString& form) : db(p.connect()) {
    addStaff(db);
    p.loginAs(kOwner);
    seedList(db, kPatternList, kOwner, 3);
    seedList(db, kConditionList, kOwner, 2);
    w.reset(qobject_cast<QDialog*>(PNX_CreateForm(*p.ctx, form)));
    if (!w) qFatal("%s is not registered", qPrintable(form));
    const bool patterns = form == QLatin1String("frmCircleEdit");
    if (patterns) {
      w->setProperty("DefultEdit", false);
      w->setProperty("selectDVPseq", 2);
    }
    w->show();
    box = w->findChild<QComboBox*>(patterns ? "cmbDVPT" : "cmbAZCSearchC");
    if (!patterns) {
      PNX_ComboBoxSelectText(box, QStringLiteral("別名"));
      button("cmdSearch")->click();
    }
    QApplication::setActiveWindow(w.get());
    if (!QTest::qWaitForWindowActive(w.get())) qFatal("the dialog does not become active");
  }
  QPushButton* button(const char* name) const { return w->findChild<QPushButton*>(name); }
  // Keys as the keyboard sends them: to the widget that has the focus.
  void type(const QString& text) const {
    for (QChar c : text)
      QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  void focusTheBox() const {
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
  }
  QStringList stored() {
    return patternTables(db, kOwner) +
           rows(db, "SELECT SCID, SCNAME, DSPSEQ, VALUE1, VALUE2, VALUE3, VALUE4, VALUE5 FROM T_AZC_SC "
                    "WHERE TNNO = ? ORDER BY SCID",
                {kOwner});
  }
};

}  // namespace

void tst_NameBox::anotherEntrysNameIsRefused_data() {
  QTest::addColumn<QString>("form");
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("message");
  QTest::newRow("集計変更 追加") << "frmCircleEdit" << "cmdAdd" << "同一集計パターン名があるため追加できません。";
  QTest::newRow("集計変更 更新") << "frmCircleEdit" << "cmdUpdate" << "同一集計パターン名があるため更新できません。";
  QTest::newRow("検索条件編集 追加") << "frmAZCSearchEdit" << "cmdAdd"
                                     << "同一検索条件パターン名があるため追加できません。";
  QTest::newRow("検索条件編集 更新") << "frmAZCSearchEdit" << "cmdUpdate"
                                     << "同一検索条件パターン名があるため更新できません。";
}

void tst_NameBox::anotherEntrysNameIsRefused() {
  QFETCH(QString, form);
  QFETCH(QString, button);
  QFETCH(QString, message);
  Editor e(form);
  const QStringList before = e.stored();
  e.focusTheBox();
  e.box->lineEdit()->selectAll();
  e.type(QStringLiteral("既存"));
  QPushButton* pressed = e.button(button.toLatin1().constData());
  QVERIFY(pressed->isEnabled());
  e.p.presenter.expect(message);
  QTest::mouseClick(pressed, Qt::LeftButton);
  QCOMPARE(e.p.presenter.pending(), 0);
  QCOMPARE(e.p.presenter.shown.last().title, QStringLiteral("警告"));
  QCOMPARE(e.stored(), before);
  // The typed name stays, the editor as it was: nothing was taken as a pick from the list.
  QCOMPARE(e.box->currentText(), QStringLiteral("既存"));
  QCOMPARE(e.box->currentIndex(), e.box->findText(QStringLiteral("別名")));
  QVERIFY(pressed->isEnabled());
  if (auto* frame = e.w->findChild<QFrame*>("DVCTFrame")) QVERIFY(frame->isEnabled());
  if (auto* bumon = e.w->findChild<QComboBox*>("cmbBumon")) QVERIFY(bumon->isVisible());
}

void tst_NameBox::boxStopsAtTwentyCharacters_data() {
  QTest::addColumn<QString>("form");
  QTest::addColumn<bool>("inputMethod");  // the last text comes from an input method, not a key
  QTest::newRow("集計変更 key") << "frmCircleEdit" << false;
  QTest::newRow("集計変更 input method") << "frmCircleEdit" << true;
  QTest::newRow("検索条件編集 key") << "frmAZCSearchEdit" << false;
  QTest::newRow("検索条件編集 input method") << "frmAZCSearchEdit" << true;
}

void tst_NameBox::boxStopsAtTwentyCharacters() {
  QFETCH(QString, form);
  QFETCH(bool, inputMethod);
  Editor e(form);
  e.focusTheBox();
  e.box->lineEdit()->selectAll();
  const QString twenty = QString(19, u'あ') + u'x';
  e.type(twenty);
  QCOMPARE(e.box->currentText(), twenty);
  // One more character, wherever the caret stands, changes nothing and leaves the caret.
  e.box->lineEdit()->setCursorPosition(5);
  if (inputMethod) {
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("営業"));
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
  } else {
    e.type(QStringLiteral("い"));
  }
  QCOMPARE(e.box->currentText(), twenty);
  QCOMPARE(e.box->lineEdit()->cursorPosition(), 5);
  // Room made, the typing goes on where the caret is.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  e.type(QStringLiteral("い"));
  QCOMPARE(e.box->currentText(), QString(4, u'あ') + u'い' + QString(14, u'あ') + u'x');
  QCOMPARE(e.box->lineEdit()->cursorPosition(), 5);
}

void tst_NameBox::pasteTakesOneLineThatFits_data() {
  QTest::addColumn<QString>("form");
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QString>("shown");
  for (const char* form : {"frmCircleEdit", "frmAZCSearchEdit"}) {
    QTest::addRow("%s line break", form) << form << "訪問\r\n集計" << "訪問 集計";
    QTest::addRow("%s thirty characters", form) << form << QString(30, u'名') << QString(20, u'名');
  }
}

// A paste keeps one line of what fits.
void tst_NameBox::pasteTakesOneLineThatFits() {
  QFETCH(QString, form);
  QFETCH(QString, pasted);
  QFETCH(QString, shown);
  Editor e(form);
  e.focusTheBox();
  e.box->lineEdit()->selectAll();
  QGuiApplication::clipboard()->setText(pasted);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(e.box->currentText(), shown);
}

QTEST_MAIN(tst_NameBox)
#include "tst_NameBox.moc"
