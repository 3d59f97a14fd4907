/*
 * Tests CustomerStore and the customer input helpers. Covered: the order and messages of
 * PNX_CheckCustomerInput, the rounding of PNX_RoundRate, the columns insert and update write, the
 * numbering and revival of customers, concurrent inserts from two connections, the postal-code
 * lookup, and refusal of a stale save. Every update takes a RecordEdit built from the asRead of
 * the record the editor read. When the stored row has changed or is gone, the shown tests see
 * update throw RecordChangedRefusal or StoreRefusal and write nothing. stored() gives the
 * column-by-column picture that the tests compare before and after a save.
 */
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <atomic>
#include <barrier>

#include "CustomerFixture.h"
#include "ImportFixture.h"
#include "customers_deals/CustomerStore.h"
#include "schedule/EntryStore.h"

using namespace csfix;

// Needed so CustomerField can be a QTest data column.
Q_DECLARE_METATYPE(CustomerField)

namespace {

// A new customer as the editor starts it, with a name.
CustomerInput valid() {
  CustomerInput in;
  in.code = "00000";
  in.codeSub = "000";
  in.name = "新規商事";
  return in;
}

// "column=value" of one stored customer, Null as "-".
QStringList stored(Db& db, int csno) {
  const QStringList cols{"CSTKCD", "CSTKCDSUB", "CSNAME", "CSNAMER", "TNNO",   "POSTNO", "ADDRESS1", "ADDRESS2",
                         "TELNO",  "FAXNO",     "EMAIL",  "RANK",    "KAKEPC", "CLSDAY", "COLDAY",   "DEL_FLG"};
  QSqlQuery q = db.exec("SELECT " + cols.join(',') + " FROM M_CS WHERE CSNO=?", {csno});
  if (!q.next()) return {};
  QStringList out;
  for (int i = 0; i < cols.size(); ++i) out << cols[i] + "=" + (q.value(i).isNull() ? "-" : q.value(i).toString());
  return out;
}

}  // namespace

class tst_CustomerStore : public QObject {
  Q_OBJECT
 private slots:
  void inputCheck_data();
  void inputCheck();
  void rateRounding_data();
  void rateRounding();
  void valuesWritten();
  void numbersAndRevival();
  void twoConnectionsAddingAtOnce_data() { TestProgram::addModeRows(); }
  void twoConnectionsAddingAtOnce();
  void postLookup_data();
  void postLookup();
  void staleSaveIsRefused_data();
  void staleSaveIsRefused();
};

// The rules in order: the first failure names its box and message.
void tst_CustomerStore::inputCheck_data() {
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("codeSub");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("postNo");
  QTest::addColumn<QString>("rate");
  QTest::addColumn<QString>("message");  // empty: passes
  QTest::addColumn<CustomerField>("field");

  const QString code = "得意先コードを数値で入力してください。";
  const QString sub = "得意先コード(追番)を数値で入力してください。";
  const QString post = "郵便番号を正しく入力してください。";
  const QString rate = "掛率は数値で入力してください。";
  // A number beyond the range is told the range, not that it is no number.
  const QString range = "掛率には0～999の範囲の数値を入力してください。";
  using F = CustomerField;
  // The editor's untouched codes pass; the field column is only compared on failure.
  QTest::newRow("untouched new customer") << "00000" << "000" << "新規" << "" << "" << "" << F::Code;
  QTest::newRow("code 12") << "12" << "000" << "新規" << "123-4567" << "2.5" << "" << F::Code;
  // The code is checked before the name: the empty name gives no message of its own here.
  QTest::newRow("code with a letter") << "12a" << "000" << "" << "" << "" << code << F::Code;
  QTest::newRow("code 1.5") << "1.5" << "000" << "新規" << "" << "" << code << F::Code;
  QTest::newRow("code -3") << "-3" << "000" << "新規" << "" << "" << code << F::Code;
  QTest::newRow("code 1e3") << "1e3" << "000" << "新規" << "" << "" << code << F::Code;
  QTest::newRow("code with a blank") << " 12" << "000" << "新規" << "" << "" << code << F::Code;
  QTest::newRow("code of six digits") << "123456" << "000" << "新規" << "" << "" << code << F::Code;
  // Full-width digits, as the input method gives them, read as their half-width forms.
  QTest::newRow("code full-width") << "１２" << "０１" << "新規" << "" << "１２．５" << "" << F::Code;
  QTest::newRow("code full-width with a letter") << "１２ａ" << "000" << "新規" << "" << "" << code << F::Code;
  QTest::newRow("sub-number 1.5") << "00001" << "1.5" << "" << "" << "" << sub << F::CodeSub;
  QTest::newRow("sub-number of four digits") << "00001" << "1000" << "新規" << "" << "" << sub << F::CodeSub;
  QTest::newRow("name of blanks") << "00001" << "001" << "  　" << "" << "" << "顧客名を入力してください。" << F::Name;
  QTest::newRow("name of full-width blanks") << "00001" << "001" << "\u3000\u3000" << "" << "" << "顧客名を入力してください。"
                                             << F::Name;
  // Seven digits without a hyphen, and a post code of blanks, get the hyphen message rather than
  // the general one.
  QTest::newRow("seven digits without hyphen") << "0" << "0" << "新規" << "1234567" << ""
                                               << "郵便番号はハイフン付きの数値で入力してください。" << F::PostNo;
  QTest::newRow("post code 12-34567") << "0" << "0" << "新規" << "12-34567" << "" << post << F::PostNo;
  QTest::newRow("post code with a letter") << "0" << "0" << "新規" << "123-456a" << "" << post << F::PostNo;
  QTest::newRow("pasted post code with more") << "0" << "0" << "新規" << "123-4567-8" << "" << post << F::PostNo;
  QTest::newRow("post code of blanks") << "0" << "0" << "新規" << "   " << "" << "郵便番号はハイフン付きの数値で入力してください。"
                                       << F::PostNo;
  QTest::newRow("rate of a blank") << "0" << "0" << "新規" << "" << " " << rate << F::Rate;
  // "-5", "1000", "１２３４" and "1,000" are read as numbers and are refused for the range 0 to 999.
  QTest::newRow("pasted rate") << "0" << "0" << "新規" << "" << "-5" << range << F::Rate;
  // Exponent notation is not taken as a number.
  QTest::newRow("rate 1e2") << "0" << "0" << "新規" << "" << "1e2" << rate << F::Rate;
  QTest::newRow("rate beyond three digits") << "0" << "0" << "新規" << "" << "1000" << range << F::Rate;
  QTest::newRow("rate 1234 full-width") << "0" << "0" << "新規" << "" << "１２３４" << range << F::Rate;
  QTest::newRow("rate with a comma") << "0" << "0" << "新規" << "" << "1,000" << range << F::Rate;
  QTest::newRow("code before post code") << "x" << "0" << "新規" << "1234567" << "" << code << F::Code;
  // 51 characters are too many and 50 pass.
  QTest::newRow("name of 51") << "0" << "0" << QString(51, QChar(0x3042)) << "" << "" << "顧客名は50文字以内で入力してください。"
                              << F::Name;
  QTest::newRow("name of 50 takes") << "0" << "0" << QString(50, u'髙') << "" << "" << "" << F::Name;
}

void tst_CustomerStore::inputCheck() {
  QFETCH(QString, code);
  QFETCH(QString, codeSub);
  QFETCH(QString, name);
  QFETCH(QString, postNo);
  QFETCH(QString, rate);
  QFETCH(QString, message);
  QFETCH(CustomerField, field);
  // Starts from a valid input so that only the five fields of the row decide the result.
  CustomerInput in = valid();
  in.code = code;
  in.codeSub = codeSub;
  in.name = name;
  in.postNo = postNo;
  in.rate = rate;
  const CustomerCheck c = PNX_CheckCustomerInput(in);
  // A passing input has an empty message.
  QCOMPARE(c.ok, message.isEmpty());
  QCOMPARE(c.message, message);
  if (!c.ok) QCOMPARE(c.field, field);
}

void tst_CustomerStore::rateRounding_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");  // -1: not a number
  // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, .5 to 0; 2.51 goes up to 3.
  QTest::newRow("2.5 to even") << "2.5" << 2;
  QTest::newRow("3.5 to even") << "3.5" << 4;
  QTest::newRow("2.51 up") << "2.51" << 3;
  QTest::newRow("0.5") << ".5" << 0;
  QTest::newRow("whole") << "80" << 80;
  // A trailing point, surrounding blanks and full-width forms are accepted.
  QTest::newRow("point only after") << "7." << 7;
  QTest::newRow("blanks around") << " 9 " << 9;
  QTest::newRow("full-width") << "　３．５" << 4;
  // A point alone, letters or two points give no value.
  QTest::newRow("point alone") << "." << -1;
  QTest::newRow("letters") << "abc" << -1;
  QTest::newRow("two points") << "1.2.3" << -1;
}

void tst_CustomerStore::rateRounding() {
  QFETCH(QString, text);
  QFETCH(int, value);
  const std::optional<int> r = PNX_RoundRate(text);
  QCOMPARE(r.has_value(), value >= 0);
  if (r) QCOMPARE(*r, value);
}

void tst_CustomerStore::valuesWritten() {
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  CustomerStore store(db);

  // Untouched codes give 0/0; "-" gives rank 0; blank staff and days give Null; blanks only
  // give Null; a quote goes in as typed.
  CustomerInput in = valid();
  in.name = "O'Brien 商事";
  in.nameR = "  ";
  in.rate = "3.5";
  in.address2 = "ビル 3F";
  // The fixture's highest number is 10, so the new customer gets 11.
  const int csno = store.insert(PNX_CustomerFromInput(in));
  QCOMPARE(csno, 11);
  // The rate 3.5 rounds to 4, the blank reading gives Null and "00000"/"000" become 0/0.
  QCOMPARE(stored(db, csno), (QStringList{"CSTKCD=0", "CSTKCDSUB=0", "CSNAME=O'Brien 商事", "CSNAMER=-", "TNNO=-",
                                          "POSTNO=-", "ADDRESS1=-", "ADDRESS2=ビル 3F", "TELNO=-", "FAXNO=-", "EMAIL=-",
                                          "RANK=0", "KAKEPC=4", "CLSDAY=-", "COLDAY=-", "DEL_FLG=0"}));

  in.code = "00012";
  in.codeSub = "3";
  in.tnno = kHanako;
  in.rank = 4;
  in.rate = "2.5";
  in.closingDay = 20;
  in.collectionDay = 31;
  in.postNo = "100-0001";
  // The edit is built from the row as just read, so nothing has changed it in between; the rate
  // 2.5 is stored as 2.
  store.update(csno, PNX_CustomerFromInput(in), RecordEdit(store.read(csno)->asRead));
  const std::optional<CustomerRecord> r = store.read(csno);
  QVERIFY(r);
  QCOMPARE(r->code, std::optional<int>(12));
  QCOMPARE(r->codeSub, std::optional<int>(3));
  QCOMPARE(r->tnno, std::optional<int>(kHanako));
  // The staff member's department comes back with the record: 花子 is in department 1.
  QCOMPARE(r->staffBmno, std::optional<int>(1));
  QCOMPARE(r->rank, std::optional<int>(4));
  QCOMPARE(r->rate, std::optional<int>(2));
  QCOMPARE(r->closingDay, std::optional<int>(20));
  QCOMPARE(r->collectionDay, std::optional<int>(31));
  QCOMPARE(r->postNo, std::optional<QString>("100-0001"));
  QVERIFY(!r->deleted);
}

void tst_CustomerStore::numbersAndRevival() {
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  CustomerStore store(db);
  // The highest number belongs to a deleted customer: it is not reused.
  db.execute("UPDATE M_CS SET DEL_FLG=1 WHERE CSNO=10");
  CustomerInput in = valid();
  QCOMPARE(store.insert(PNX_CustomerFromInput(in)), 11);

  // A deleted customer saved again is listed again.
  in.name = "削除済商事";
  // Saving a deleted customer clears its delete flag.
  store.update(7, PNX_CustomerFromInput(in), RecordEdit(store.read(7)->asRead));
  QVERIFY(!store.read(7)->deleted);
  store.markDeleted(7);
  QVERIFY(store.read(7)->deleted);

  // A customer another user has removed meanwhile is not saved as if nothing happened.
  const RecordAsRead eight = store.read(8)->asRead;
  db.execute("DELETE FROM M_CS WHERE CSNO=8");
  QVERIFY_THROWS_EXCEPTION(StoreRefusal, store.update(8, PNX_CustomerFromInput(in), RecordEdit(eight)));
  QVERIFY_THROWS_EXCEPTION(StoreRefusal, store.markDeleted(8));
  QVERIFY(!store.read(8));
}

// Two users add a customer at the same moment, round after round: both inserts succeed, each
// under a number of its own.
void tst_CustomerStore::twoConnectionsAddingAtOnce() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  constexpr int kUsers = 2;
  constexpr int kRounds = 12;
  // Both threads wait at the barrier each round, so their inserts start together.
  std::barrier start(kUsers);
  std::atomic<int> failures{0};
  QList<QThread*> threads;
  for (int u = 0; u < kUsers; ++u) {
    threads << QThread::create([&] {
      // Each thread opens its own connection, so the two inserts run as separate users.
      Db own(p.ctx->ini.database);
      own.open();
      CustomerStore store(own);
      const CustomerRecord r = PNX_CustomerFromInput(valid());
      for (int i = 0; i < kRounds; ++i) {
        start.arrive_and_wait();
        try {
          // The error is counted and the loop goes on, so the barrier still gets both arrivals in
          // every later round instead of leaving the other thread waiting.
          store.insert(r);
        } catch (const std::exception& e) {
          qWarning("%s", e.what());
          ++failures;
        }
      }
      own.close();
    });
    threads.last()->start();
  }
  for (QThread* t : threads) {
    t->wait();
    delete t;
  }
  QCOMPARE(failures.load(), 0);
  // 2 × 12 = 24 new rows, the highest numbered 10 + 24 = 34.
  QCOMPARE(db.scalar("SELECT COUNT(*) FROM M_CS WHERE CSNO > 10").toInt(), kUsers * kRounds);
  QCOMPARE(db.scalar("SELECT MAX(CSNO) FROM M_CS").toInt(), 10 + kUsers * kRounds);
}

void tst_CustomerStore::postLookup_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("looked");
  QTest::addColumn<QString>("address");  // "-": nothing found
  // Blanks and the hyphen are dropped before matching seven digits.
  QTest::newRow("seven digits") << "1000001" << true << "東京都千代田区千代田";
  QTest::newRow("seven with hyphen and blanks") << " 100-0001 " << true << "東京都千代田区千代田";
  // Three digits match the row whose POSTNO5 is "100" padded with blanks.
  QTest::newRow("three digits against padded 100") << "100" << true << "東京都千代田区以下に掲載がない場合";
  // Two rows share 5300001; KCODE 3 wins over 4 though it was inserted later.
  QTest::newRow("one code on two rows: lower KCODE") << "5300001" << true << "大阪府大阪市北区角田町";
  // Six or eight digits are not looked up at all; unknown digits and a quote are looked up and
  // find nothing.
  QTest::newRow("six digits") << "100000" << false << "-";
  QTest::newRow("eight digits") << "10000011" << false << "-";
  QTest::newRow("unknown") << "9999999" << true << "-";
  QTest::newRow("quote") << "1'0" << true << "-";
}

void tst_CustomerStore::postLookup() {
  QFETCH(QString, typed);
  QFETCH(bool, looked);
  QFETCH(QString, address);
  TestProgram p;
  addRows(p.connect());
  // Starts at the opposite of the expected value, so the compare proves that postAddress set it.
  bool didLook = !looked;
  const std::optional<QString> found = CustomerStore(p.ctx->db()).postAddress(typed, &didLook);
  QCOMPARE(didLook, looked);
  QCOMPARE(found.value_or("-"), address);
}

void tst_CustomerStore::staleSaveIsRefused_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");   // what happens to customer 1 after this editor read it
  QTest::addColumn<QString>("refusal");  // empty: saved
  // Both refusals name the customer; a change reloads the customer, a delete closes the screen.
  const QString changed = "顧客「株式会社エービーシー」は、画面を開いた後に他のユーザまたはCSVの取込で更新されました。\r\n"
                          "保存を中止し、顧客情報を読み込み直します。内容を確認してから、もう一度更新してください。";
  const QString deleted = "顧客「株式会社エービーシー」は、画面を開いた後に他のユーザまたはCSVの取込で削除されました。\r\n"
                          "保存を中止し、画面を閉じます。";
  for (const auto& [name, mode] : TestProgram::modes()) {
    const auto row = [&](const char* change, const QString& refusal) {
      QTest::newRow((name + ": " + change).constData()) << mode << QString(change) << refusal;
    };
    row("another user's address", changed);
    row("another user's delete", deleted);
    row("the import's new name", changed);
    row("the import's removal", deleted);
    // Another user's save that changes nothing, and a change to another customer, leave this save
    // allowed.
    row("another user's save without a change", "");
    row("another customer changed", "");
  }
}

// Two users have customer 1 open; the other user (or a CSV import) gets in first. This
// editor's save of its own change (the telephone number) must not undo theirs, nor bring back
// a customer they removed: refused, naming the customer, nothing written. Read again, it saves.
void tst_CustomerStore::staleSaveIsRefused() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, change);
  QFETCH(QString, refusal);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  CustomerStore store(db);
  // This editor's read, taken before the other side acts; its asRead is what the later save is
  // checked against.
  const CustomerRecord read = *store.read(1);

  // The administrator on a connection of his own.
  OtherRun other(p, kAdmin);
  CustomerStore theirs(other.ctx.db());
  if (change == "another user's address" || change == "another user's save without a change") {
    CustomerRecord r = *theirs.read(1);
    if (change == "another user's address") r.address1 = "大阪府大阪市北区1-1";
    theirs.update(1, r, RecordEdit(r.asRead));
  }
  if (change == "another user's delete") theirs.markDeleted(1);
  if (change == "another customer changed") {
    CustomerRecord r = *theirs.read(2);
    r.telNo = "06-0000-0000";
    theirs.update(2, r, RecordEdit(r.asRead));
  }
  if (change.startsWith("the import")) {
    // Only customer 1's line, starting "1,", is renamed or, for the removal, dropped by returning
    // an empty line.
    QVERIFY(importEdited(other.ctx, p.dir(), CSVTableKind::CS, [&](const QString& line) {
      if (!line.startsWith("1,")) return line;
      return change == "the import's removal" ? QString() : QString(line).replace("株式会社エービーシー", "エービーシー株式会社");
    }));
  }

  // Taken after the other side's change, to show that a refused save writes nothing.
  const QStringList before = stored(db, 1);
  CustomerRecord mine = read;
  mine.telNo = "03-9999-0000";
  try {
    // Saves with the stale read state.
    store.update(1, mine, RecordEdit(read.asRead));
    QVERIFY2(refusal.isEmpty(), "the save went through");
  } catch (const RecordChangedRefusal& r) {
    QCOMPARE(r.message(), refusal);
    // deleted() is true exactly for the delete refusals, whose message contains 削除.
    QCOMPARE(r.deleted(), refusal.contains("削除"));
  }
  if (refusal.isEmpty()) {
    QVERIFY(stored(db, 1).contains("TELNO=03-9999-0000"));
    // Though this editor's record still held no address, the other user's address stays, beside
    // this editor's telephone number.
    QVERIFY(stored(db, 1).contains(change == "another user's address" ? "ADDRESS1=大阪府大阪市北区1-1" : "ADDRESS1=-"));
    return;
  }
  QCOMPARE(stored(db, 1), before);
  // A deleted customer is not saved again.
  if (refusal.contains("削除")) return;
  // The editor reads the customer again: the same change goes in beside theirs.
  const CustomerRecord again = *store.read(1);
  mine = again;
  mine.telNo = "03-9999-0000";
  store.update(1, mine, RecordEdit(again.asRead));
  // After a fresh read the save goes through: the stored row equals the one before, with only
  // customer 1's telephone changed.
  QCOMPARE(stored(db, 1), QStringList(before).replaceInStrings("TELNO=03-1111-2222", "TELNO=03-9999-0000"));
}

QTEST_GUILESS_MAIN(tst_CustomerStore)
#include "tst_CustomerStore.moc"
