#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <functional>
#include <memory>

#include "MasterFixture.h"
#include "masters/frmBMEdit.h"
#include "masters/frmDVEdit.h"
#include "masters/frmTNEdit.h"

// The master editors that store a chosen key (a department's office, a staff member's
// department, a purpose's category): a choice another workstation deletes, or whose number an
// import gives to another record, after the editor read it is refused by name, nothing is
// written, and the editor offers the choices as stored now.

using namespace mfix;

namespace {

// One editor with its choice box set to the choice the rows take away.
struct ChoiceEditor {
  std::function<std::unique_ptr<MasterEdit>(RunContext&, bool adding)> open;
  const char* box;        // the choice box
  const char* table;      // what the choice names
  const char* key;        // its key column
  int chosen;             // the key chosen
  const char* chosenName; // as the box shows it
  const char* word;       // what the message calls it
  const char* saved;      // the message of a save that went through
};

template <typename Form>
Form* make(RunContext& ctx, std::unique_ptr<MasterEdit>& keep, const std::function<void(Form*)>& keys) {
  auto* e = new Form(ctx);
  keep.reset(e);
  keys(e);
  e->Initialize();
  return e;
}

void choose(QComboBox* cmb, const QString& text) { cmb->setCurrentIndex(cmb->findText(text)); }

const QMap<QString, ChoiceEditor>& editors() {
  static const QMap<QString, ChoiceEditor> map{
      {"department",
       {[](RunContext& ctx, bool adding) {
          std::unique_ptr<MasterEdit> keep;
          auto* e = make<frmBMEdit>(ctx, keep, [&](frmBMEdit* f) {
            f->setBSNO(kHonsha);
            if (!adding) f->setBMNO(kSomu);
          });
          if (adding) e->txtBMName->setText("開発部");
          choose(e->cmbZigyou, "大阪");
          return keep;
        },
        "cmbZigyou", "M_BS", "BSNO", kOsaka, "大阪", "事業所", "部門情報を%1しました。"}},
      {"staff",
       {[](RunContext& ctx, bool adding) {
          std::unique_ptr<MasterEdit> keep;
          auto* e = make<frmTNEdit>(ctx, keep, [&](frmTNEdit* f) {
            f->setBMNO(kEigyo);
            if (!adding) f->setTNNO(91);
          });
          if (adding) {
            e->txtTNName->setText("新人 一郎");
            e->txtUserID->setText("ICHIRO");
          }
          choose(e->cmbBumon, "総務部");
          return keep;
        },
        "cmbBumon", "M_BM", "BMNO", kSomu, "総務部", "部門", "担当者情報を%1しました。"}},
      {"purpose",
       {[](RunContext& ctx, bool adding) {
          std::unique_ptr<MasterEdit> keep;
          auto* e = make<frmDVEdit>(ctx, keep, [&](frmDVEdit* f) {
            f->setDVCTNO(90);
            if (!adding) f->setDVNO(902);
          });
          if (adding) {
            e->txtBunruiName->setText("折衝会議");
            e->txtBunruiMark->setText("渉");
          }
          choose(e->cmbDVCT, "外回り");
          return keep;
        },
        "cmbDVCT", "M_CT", "CTNO", 91, "外回り", "分類カテゴリ", "分類情報を%1しました。"}},
  };
  return map;
}

// Every table the editors write, one text per row.
QStringList masterRows(Db& db) {
  QStringList out;
  for (const char* table : {"M_BM", "M_TN", "M_DV", "M_BS", "M_CT"}) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(table)));
    while (q.next()) {
      QStringList cells{QString::fromLatin1(table)};
      for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
      out << cells.join(u'|');
    }
  }
  return out;
}

}  // namespace

class tst_MasterChoices : public QObject {
  Q_OBJECT
 private slots:
  void changedChoiceRefused_data();
  void changedChoiceRefused();
};

void tst_MasterChoices::changedChoiceRefused_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("editor");
  QTest::addColumn<bool>("adding");
  QTest::addColumn<QString>("change");  // "deleted", or "renumbered": the number names another record
  for (const auto& [name, mode] : TestProgram::modes())
    for (const char* editor : {"department", "staff", "purpose"})
      for (const bool adding : {true, false})
        for (const char* change : {"deleted", "renumbered"})
          QTest::newRow(QStringLiteral("%1: %2 %3, choice %4")
                            .arg(QString::fromLatin1(name), editor, adding ? "add" : "update", change)
                            .toUtf8())
              << mode << editor << adding << change;
}

void tst_MasterChoices::changedChoiceRefused() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, editor);
  QFETCH(bool, adding);
  QFETCH(QString, change);
  auto p = organisation(mode);
  Db& db = p->ctx->db();
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (91, '鈴木', ?, 'SUZUKI', 0, 0)",
             {kEigyo});
  db.execute("INSERT INTO M_CT (CTNO, CTNAME, KBN1, KBN2, DEL_FLG) VALUES (90, '内勤', 1, 1, 0)");
  db.execute("INSERT INTO M_CT (CTNO, CTNAME, KBN1, KBN2, DEL_FLG) VALUES (91, '外回り', 1, 1, 0)");
  for (int status = 1; status <= 3; ++status)
    db.execute("INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) VALUES (90, ?, '巡回点検', ?, ?, 0)",
               {900 + status, status == 3 ? "×" : "巡", status});
  const ChoiceEditor& e = editors()[editor];
  std::unique_ptr<MasterEdit> form = e.open(*p->ctx, adding);
  auto* box = form->findChild<QComboBox*>(QString::fromLatin1(e.box));
  QVERIFY(box);
  QCOMPARE(box->currentText(), QString::fromUtf8(e.chosenName));

  // Another administrator deletes the choice, or an import gives its number to another record.
  OtherRun b(*p, kAdmin);
  const QString other = QStringLiteral("新") + QString::fromUtf8(e.chosenName);
  const QString set = change == "deleted" ? QStringLiteral("DEL_FLG = 1") : QStringLiteral("%1NAME = ?").arg(QLatin1String(e.key).left(2));
  QVariantList params;
  if (change == "renumbered") params << other;
  params << e.chosen;
  QCOMPARE(b.ctx.connection->execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(QLatin1String(e.table), set,
                                                                                          QLatin1String(e.key)),
                                     params),
           1);
  const QStringList before = masterRows(db);

  const QString word = QString::fromUtf8(e.word);
  p->presenter.expect(QStringLiteral("選択した") + word + QStringLiteral("「") + QString::fromUtf8(e.chosenName) +
                      QStringLiteral("」は、画面を開いた後に他のユーザまたはCSVの取込で削除または変更されました。\r\n"
                                     "保存を中止し、") +
                      word + QStringLiteral("を読み込み直します。選び直してから、もう一度更新してください。"));
  QTest::mouseClick(form->cmdUpdate, Qt::LeftButton);
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->presenter.unexpected, QStringList{});
  QCOMPARE(masterRows(db), before);
  QVERIFY(!db.inTransaction());

  // The box offers what is stored now, nothing chosen; the record renamed is chosen again and
  // the save goes through.
  QCOMPARE(box->currentIndex(), 0);
  QCOMPARE(box->findText(QString::fromUtf8(e.chosenName)), -1);
  if (change == "deleted") return;
  choose(box, other);
  QVERIFY(box->currentIndex() > 0);
  p->presenter.expect(QString::fromUtf8(e.saved).arg(adding ? "追加" : "更新"));
  QTest::mouseClick(form->cmdUpdate, Qt::LeftButton);
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->presenter.unexpected, QStringList{});
  QVERIFY(masterRows(db) != before);
}

QTEST_MAIN(tst_MasterChoices)
#include "tst_MasterChoices.moc"
