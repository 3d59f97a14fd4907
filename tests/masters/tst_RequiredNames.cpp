/*
 * Builds each master editor in add mode from a keyed table of openers and checks two rules on
 * their required text boxes. The first test blanks one box, clicks the update button and expects
 * that box's message with no new row. The second stores a name first, then adds it again with
 * blanks around it and expects the duplicate message. Each opener fills every box with a valid
 * value, so only the box a test overwrites can cause the refusal. `init` builds a fresh
 * organisation for every data row, and `cleanup` drops it, so counts from one row never carry into
 * the next.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "MasterFixture.h"
#include "masters/frmBMEdit.h"
#include "masters/frmBSEdit.h"
#include "masters/frmCTEdit.h"
#include "masters/frmDVEdit.h"
#include "masters/frmFTEdit.h"
#include "masters/frmHLEdit.h"
#include "masters/frmTNEdit.h"

// Every required text of the master editors: a text of blanks is no text, whether the blanks
// are half-width, full-width (U+3000) or both; the editor refuses it and writes nothing.

using namespace mfix;

namespace {

// Pairs a table name, used only for counting rows, with a function that opens a fresh form against
// the given context.
struct Editor {
  const char* table;  // what an add would write into
  std::function<std::unique_ptr<MasterEdit>(RunContext&)> open;  // in add mode, every box valid
};

// Ownership passes to `keep` before `Initialize`, so the form is deleted even if `Initialize`
// throws; the raw pointer gives typed access to the form's boxes.
template <typename Form>
Form* make(RunContext& ctx, std::unique_ptr<MasterEdit>& keep) {
  auto* e = new Form(ctx);
  keep.reset(e);
  e->Initialize();
  return e;
}

// Built once on first call; each call of an entry's `open` still makes a new form on whichever
// context it is given.
const QMap<QString, Editor>& editors() {
  static const QMap<QString, Editor> map{
      {"office", {"M_BS", [](RunContext& ctx) {
                    std::unique_ptr<MasterEdit> keep;
                    auto* e = make<frmBSEdit>(ctx, keep);
                    e->txtZigyou->setText("福岡");
                    e->cmbBeinningMonth->setCurrentIndex(4);
                    return keep;
                  }}},
      {"department", {"M_BM", [](RunContext& ctx) {
                        std::unique_ptr<MasterEdit> keep;
                        auto* e = make<frmBMEdit>(ctx, keep);
                        // Selects the office by its text, so this entry relies on the organisation
                        // fixture holding an office named 大阪.
                        e->cmbZigyou->setCurrentIndex(e->cmbZigyou->findText("大阪"));
                        e->txtBMName->setText("開発部");
                        return keep;
                      }}},
      {"staff", {"M_TN", [](RunContext& ctx) {
                   std::unique_ptr<MasterEdit> keep;
                   auto* e = make<frmTNEdit>(ctx, keep);
                   e->txtTNName->setText("新人 一郎");
                   e->cmbBumon->setCurrentIndex(1);
                   e->txtUserID->setText("ICHIRO");
                   return keep;
                 }}},
      {"category", {"M_CT", [](RunContext& ctx) {
                      std::unique_ptr<MasterEdit> keep;
                      make<frmCTEdit>(ctx, keep)->txtBunruiName->setText("社外");
                      return keep;
                    }}},
      {"purpose", {"M_DV", [](RunContext& ctx) {
                     std::unique_ptr<MasterEdit> keep;
                     auto* e = make<frmDVEdit>(ctx, keep);
                     e->cmbDVCT->setCurrentIndex(e->cmbDVCT->count() - 1);  // a category of the template's
                     e->txtBunruiName->setText("会議");
                     e->txtBunruiMark->setText("会");
                     return keep;
                   }}},
      {"template", {"M_FT", [](RunContext& ctx) {
                      std::unique_ptr<MasterEdit> keep;
                      make<frmFTEdit>(ctx, keep)->txtFTName->setText("訪問報告");
                      return keep;
                    }}},
      {"holiday", {"M_HL", [](RunContext& ctx) {
                     std::unique_ptr<MasterEdit> keep;
                     make<frmHLEdit>(ctx, keep)->txtHLName->setText("創立記念日");
                     return keep;
                   }}},
  };
  return map;
}

}  // namespace

class tst_RequiredNames : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup() { p.reset(); }
  void blankTextRefused_data();
  void blankTextRefused();
  void nameWithBlanksIsTheSameName_data();
  void nameWithBlanksIsTheSameName();

 private:
  std::unique_ptr<TestProgram> p;
};

void tst_RequiredNames::init() { p = organisation(); }

// Crosses 9 checks with 3 kinds of blanks into 27 rows, named for example "staff txtUserID: mixed
// blanks".
void tst_RequiredNames::blankTextRefused_data() {
  QTest::addColumn<QString>("editor");
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("text");
  const struct {
    const char* editor;
    const char* box;
    const char* message;
  } checks[] = {
      {"office", "txtZigyou", "事業所が入力されていません。"},
      {"department", "txtBMName", "部門名が入力されていません。"},
      {"staff", "txtTNName", "担当者名が入力されていません。"},
      {"staff", "txtUserID", "ユーザIDが入力されていません。"},
      {"category", "txtBunruiName", "分類カテゴリ名が入力されていません。"},
      {"purpose", "txtBunruiName", "分類名が入力されていません。"},
      {"purpose", "txtBunruiMark", "分類記号が入力されていません。"},
      {"template", "txtFTName", "様式名が入力されていません。"},
      {"holiday", "txtHLName", "名称が入力されていません。"},
  };
  const struct {
    const char* name;
    QString text;
  } blanks[] = {{"full-width blanks", "\u3000\u3000"}, {"mixed blanks", " \u3000 "}, {"half-width blanks", "  "}};
  for (const auto& c : checks)
    for (const auto& b : blanks)
      QTest::newRow(QStringLiteral("%1 %2: %3").arg(c.editor, c.box, b.name).toUtf8())
          << c.editor << c.box << QString::fromUtf8(c.message) << b.text;
}

// Overwrites one box of an otherwise valid form with blanks and saves; the expected message must
// be consumed (`pending` 0) with nothing unexpected shown.
void tst_RequiredNames::blankTextRefused() {
  QFETCH(QString, editor);
  QFETCH(QString, box);
  QFETCH(QString, message);
  QFETCH(QString, text);
  const Editor& e = editors()[editor];
  // Only the row count is compared, which is enough because a refused add would otherwise insert
  // exactly one row.
  const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(e.table));
  const int before = p->ctx->db().scalar(count).toInt();
  std::unique_ptr<MasterEdit> form = e.open(*p->ctx);
  auto* field = form->findChild<QLineEdit*>(box);
  QVERIFY(field);
  field->setText(text);
  p->presenter.expect(message);
  QTest::mouseClick(form->cmdUpdate, Qt::LeftButton);
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->presenter.unexpected, QStringList{});
  QCOMPARE(p->ctx->db().scalar(count).toInt(), before);
}

void tst_RequiredNames::nameWithBlanksIsTheSameName_data() {
  QTest::addColumn<QString>("editor");
  QTest::addColumn<QString>("box");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("text");
  const struct {
    const char* editor;
    const char* box;
    const char* name;  // what the editor's first save stores
    const char* message;
  } names[] = {
      {"office", "txtZigyou", "福岡", "同一事業所名があるため追加できません。"},
      {"department", "txtBMName", "開発部", "同一部門名があるため追加できません。"},
      {"staff", "txtTNName", "新人 一郎", "担当者名【"},
      {"category", "txtBunruiName", "社外", "同一分類カテゴリ名があるため追加できません。"},
      {"purpose", "txtBunruiName", "会議", "同一分類名があるため追加できません。"},
      {"template", "txtFTName", "訪問報告", "同一様式名があるため追加できません。"},
  };
  const struct {
    const char* name;
    const char* before;
    const char* after;
  } blanks[] = {{"leading half-width", " ", ""},
                {"leading full-width", "\u3000", ""},
                {"trailing full-width", "", "\u3000"},
                {"both sides mixed", "\u3000 ", " \u3000"}};
  for (const auto& n : names)
    for (const auto& b : blanks)
      QTest::newRow(QStringLiteral("%1: %2").arg(n.editor, b.name).toUtf8())
          << n.editor << n.box << QString::fromUtf8(n.message)
          << QString::fromUtf8(b.before) + QString::fromUtf8(n.name) + QString::fromUtf8(b.after);
}

// The duplicate check reads a name as the required check does: "　開発部" is the name "開発部"
// that is stored already, and the second add is refused with nothing written.
void tst_RequiredNames::nameWithBlanksIsTheSameName() {
  QFETCH(QString, editor);
  QFETCH(QString, box);
  QFETCH(QString, message);
  QFETCH(QString, text);
  const Editor& e = editors()[editor];
  const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(e.table));
  // A new database holds the purpose 会議 already; the others are added first.
  if (editor != QLatin1String("purpose")) {
    // Saves the valid form once so that the bare name exists in the table before the padded copy
    // is tried.
    std::unique_ptr<MasterEdit> first = e.open(*p->ctx);
    p->presenter.expect(QStringLiteral("情報を追加しました。"));
    QTest::mouseClick(first->cmdUpdate, Qt::LeftButton);
    QCOMPARE(p->presenter.pending(), 0);
  }
  // Counted after the first add, so the comparison at the end sees only the second save.
  const int before = p->ctx->db().scalar(count).toInt();
  std::unique_ptr<MasterEdit> form = e.open(*p->ctx);
  auto* field = form->findChild<QLineEdit*>(box);
  QVERIFY(field);
  field->setText(text);
  // Confirms the box kept the blanks as typed, so any refusal comes from the editor's save and not
  // from the widget.
  QCOMPARE(field->text(), text);
  // What else must be unique differs from the first record's (a purpose's mark follows its name).
  if (auto* id = form->findChild<QLineEdit*>("txtUserID")) id->setText("JIRO");
  if (auto* mark = form->findChild<QLineEdit*>("txtBunruiMark")) mark->setText("議");
  p->presenter.expect(message);
  QTest::mouseClick(form->cmdUpdate, Qt::LeftButton);
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->presenter.unexpected, QStringList{});
  QCOMPARE(p->ctx->db().scalar(count).toInt(), before);
}

QTEST_MAIN(tst_RequiredNames)
#include "tst_RequiredNames.moc"
