#include <QTest>

#include "TestProgram.h"
#include "core/ChoiceAsRead.h"
#include "platform/db/Db.h"

Q_DECLARE_METATYPE(std::optional<int>)

// How a refused choice is shown again: the same record, by name, under its number now; or
// nothing. Never another record under the old number, never one deleted since.
class tst_ChoiceAsRead : public QObject {
  Q_OBJECT
 private slots:
  void foundAgainByName_data();
  void foundAgainByName();
  void purposeFoundUnderItsCategorysNewNumber();
};

// The screen read customer 1 ABC商事 (and 2 XYZ工業); another user or an import then changes
// the customers before the refused save.
void tst_ChoiceAsRead::foundAgainByName_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<bool>("readDeleted");  // the screen showed ABC商事 as deleted (kept from a record)
  QTest::addColumn<QStringList>("change");
  QTest::addColumn<std::optional<int>>("found");  // the customer number shown again, none: empty
  const QStringList swapped{"UPDATE M_CS SET CSNO = 99 WHERE CSNO = 1", "UPDATE M_CS SET CSNO = 1 WHERE CSNO = 2",
                            "UPDATE M_CS SET CSNO = 2 WHERE CSNO = 99"};
  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("still as read") << mode << false << QStringList{} << std::optional<int>(1);
    *row("numbers swapped by an import") << mode << false << swapped << std::optional<int>(2);
    *row("renumbered") << mode << false << QStringList{"UPDATE M_CS SET CSNO = 7 WHERE CSNO = 1"} << std::optional<int>(7);
    *row("gone") << mode << false << QStringList{"DELETE FROM M_CS WHERE CSNO = 1"} << std::optional<int>();
    *row("deleted") << mode << false << QStringList{"UPDATE M_CS SET DEL_FLG = 1 WHERE CSNO = 1"} << std::optional<int>();
    *row("number now another's") << mode << false << QStringList{"UPDATE M_CS SET CSNAME = '別会社' WHERE CSNO = 1"}
                                 << std::optional<int>();
    *row("name now held twice") << mode << false
                                << QStringList{"UPDATE M_CS SET CSNO = 7 WHERE CSNO = 1",
                                               "INSERT INTO M_CS (CSNO, CSNAME, DEL_FLG) VALUES (8, 'ABC商事', 0)"}
                                << std::optional<int>();
    *row("deleted, a live one of the name") << mode << false
                                            << QStringList{"UPDATE M_CS SET DEL_FLG = 1 WHERE CSNO = 1",
                                                           "INSERT INTO M_CS (CSNO, CSNAME, DEL_FLG) VALUES (8, 'ABC商事', 0)"}
                                            << std::optional<int>(8);
    *row("read deleted, still so") << mode << true << QStringList{} << std::optional<int>(1);
  }
}

void tst_ChoiceAsRead::foundAgainByName() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(bool, readDeleted);
  QFETCH(QStringList, change);
  QFETCH(std::optional<int>, found);
  TestProgram p(true, mode);
  Db& db = p.connect();
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, DEL_FLG) VALUES (1, 'ABC商事', ?)", {readDeleted ? 1 : 0});
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, DEL_FLG) VALUES (2, 'XYZ工業', 0)");
  const ChoiceAsRead read{&kCustomerChoice, {1}, QStringLiteral("ABC商事"), readDeleted};
  auto other = p.otherConnection();
  for (const QString& sql : change) other->execute(sql);
  const std::optional<ChoiceAsRead> again = PNX_ChoiceFoundAgain(db, read);
  QCOMPARE(again.has_value(), found.has_value());
  if (!found) return;
  QCOMPARE(again->key, QVariantList{*found});
  QCOMPARE(again->name, QStringLiteral("ABC商事"));
  // What is shown again passes the save's check.
  PNX_ConfirmChoices(db, {*again});
}

void tst_ChoiceAsRead::purposeFoundUnderItsCategorysNewNumber() {
  TestProgram p;
  Db& db = p.connect();
  // The default rows: 会議 is 10/11/12 of category 2 社内; an import moved 社内 to number 9.
  db.execute("UPDATE M_DV SET DVCTNO = 9 WHERE DVCTNO = 2");
  const ChoiceAsRead read{&kPurposeChoice, {2, 11}, QStringLiteral("会議"), false};
  QVERIFY(!PNX_ChoiceFoundAgain(db, read));
  const std::optional<ChoiceAsRead> again = PNX_ChoiceFoundAgain(db, read, QVariantList{9});
  QVERIFY(again);
  QCOMPARE(again->key, (QVariantList{9, 11}));
}

QTEST_MAIN(tst_ChoiceAsRead)
#include "tst_ChoiceAsRead.moc"
