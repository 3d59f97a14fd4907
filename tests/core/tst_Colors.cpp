/*
 * Checks the colour table: item names and their "COLOR^" keys, reading "r^g^b" text into one
 * packed value, and PNX_LoadColors placing a user's M_OPTION rows over the rows of TNNO 0 and the
 * built-in colours. Each test seeds M_OPTION through setRow, logs in through TestProgram and then
 * loads. The loaded values live in the context's colour table and stay there between loads. A
 * later load therefore starts from whatever the previous one left, and
 * anItemWithoutRowsKeepsWhatItHad relies on that.
 */
#include <QTest>

#include "TestProgram.h"
#include "core/Colors.h"
#include "db/DefaultRows.h"

class tst_Colors : public QObject {
  Q_OBJECT
 private slots:
  void itemsFollowTheDefaultRows();
  void parseColorText_data();
  void parseColorText();
  void userWithoutRowsSeesTheDefaults();
  void userRowsLayerOverTheDefaults();
  void anItemWithoutRowsKeepsWhatItHad();
  void unusableColourDrawsTheDefault_data();
  void unusableColourDrawsTheDefault();
};

namespace {

// Upserts on TNNO and KEY_VAL, so calling it again for the same user and key replaces the value
// rather than adding a second row.
void setRow(Db& db, int tnno, const QString& key, const QString& value) {
  db.execute("UPDATE OR INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL) VALUES (?, ?, ?) MATCHING (TNNO, KEY_VAL)",
             {tnno, key, value});
}

// The built-in colour of an item, from DefaultRows::kColors at the item's index, packed the same
// way a loaded colour is.
int defaultOf(int item) {
  const auto& c = DefaultRows::kColors[item];
  return PNX_RGB(c.r, c.g, c.b);
}

}  // namespace

// Item i must carry the name of kColors entry i, and its key is "COLOR^" followed by that name.
void tst_Colors::itemsFollowTheDefaultRows() {
  for (int i = 0; i < ColorTable::kItemCount; ++i) {
    const QString name = PNX_ColorName(ColorTable::Item(i));
    QCOMPARE(name, QString::fromLatin1(DefaultRows::kColors[i].item));
    QCOMPARE(PNX_ColorItemOfKey("COLOR^" + name), i);
  }
  // The key lookup is case-sensitive and needs the prefix, so both of these give -1.
  QCOMPARE(PNX_ColorItemOfKey("COLOR^grid01"), -1);
  QCOMPARE(PNX_ColorItemOfKey("GRID01"), -1);
}

void tst_Colors::parseColorText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<int>("value");
  QTest::newRow("red") << "255^0^0" << true << 255;
  // The value packs red + green * 256 + blue * 65536, so pure blue is 255 * 65536 = 16711680.
  QTest::newRow("blue") << "0^0^255" << true << 16711680;
  QTest::newRow("dark blue") << "0^0^128" << true << 128 * 65536;
  QTest::newRow("fourth part ignored") << "1^2^3^x" << true << 1 + 2 * 256 + 3 * 65536;
  QTest::newRow("two parts") << "1^2" << false << 0;
  // Each part must be a number from 0 to 255, and at least three parts are needed.
  QTest::newRow("out of range") << "256^0^0" << false << 0;
  QTest::newRow("not a number") << "a^0^0" << false << 0;
  QTest::newRow("empty") << "" << false << 0;
}

void tst_Colors::parseColorText() {
  QFETCH(QString, text);
  QFETCH(bool, ok);
  QFETCH(int, value);
  int v = 0;
  QCOMPARE(PNX_ParseColorText(text, v), ok);
  if (ok) {
    QCOMPARE(v, value);
    // Unpacking the low byte as red, the next as green and the rest as blue and writing it back
    // gives the first three parts of the text.
    QCOMPARE(PNX_ColorText(QColor(v & 0xFF, (v >> 8) & 0xFF, v >> 16)), text.section(u'^', 0, 2));
  }
}

// With no rows of its own, the user gets every item in its built-in colour, whether read from the
// packed value or as a QColor.
void tst_Colors::userWithoutRowsSeesTheDefaults() {
  TestProgram p;
  p.connect();
  p.loginAs(1);
  PNX_LoadColors(*p.ctx);
  for (int i = 0; i < ColorTable::kItemCount; ++i) QCOMPARE(p.ctx->colors.values[i], defaultOf(i));
  const auto& g = DefaultRows::kColors[ColorTable::GRID02];
  QCOMPARE(p.ctx->colors.color(ColorTable::GRID02), QColor(g.r, g.g, g.b));
}

// Only a key that names an item exactly and holds three usable parts changes a colour; rows of
// another TNNO are never read, so LOCK alone differs.
void tst_Colors::userRowsLayerOverTheDefaults() {
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  setRow(db, 1, "COLOR^LOCK", "255^0^0");
  setRow(db, 1, "COLOR^grid01", "0^0^255");        // wrong case: no item
  setRow(db, 1, "COLOR^NOSUCHITEM", "0^0^255");    // begins with COLOR, names no item
  setRow(db, 1, "COLORX", "0^0^255");
  setRow(db, 1, "COLOR^DRIN", "12^34");            // not a colour: skipped
  setRow(db, 2, "COLOR^GRID02", "1^1^1");          // another user's row
  PNX_LoadColors(*p.ctx);
  for (int i = 0; i < ColorTable::kItemCount; ++i) {
    if (i == ColorTable::LOCK) continue;
    QCOMPARE(p.ctx->colors.values[i], defaultOf(i));
  }
  QCOMPARE(p.ctx->colors.value(ColorTable::LOCK), 255);
  QCOMPARE(p.ctx->colors.color(ColorTable::LOCK), QColor(Qt::red));
}

// With no row for the item at TNNO 0 and none for the user, loading leaves the item's old value:
// black at the first load.
void tst_Colors::anItemWithoutRowsKeepsWhatItHad() {
  TestProgram p;
  Db& db = p.connect();
  db.execute("DELETE FROM M_OPTION WHERE TNNO = 0 AND KEY_VAL = 'COLOR^DRHOLIDAY'");
  p.loginAs(1);
  PNX_LoadColors(*p.ctx);
  QCOMPARE(p.ctx->colors.value(ColorTable::DRHOLIDAY), 0);  // black at the first login of a run

  // The previous user's colour stays for the next user who has no row either.
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG) VALUES (2, 'b', 1, 'B', 0, 0)");
  setRow(db, 1, "COLOR^DRHOLIDAY", "0^255^0");
  // The second load runs while user 1 is still logged in, so user 1's green is in the table before
  // the switch to user 2.
  PNX_LoadColors(*p.ctx);
  p.loginAs(2);
  PNX_LoadColors(*p.ctx);
  QCOMPARE(p.ctx->colors.color(ColorTable::DRHOLIDAY), QColor(0, 255, 0));
}

void tst_Colors::unusableColourDrawsTheDefault_data() {
  QTest::addColumn<QString>("defaultRow");  // STR_VAL of TNNO 0; "<none>": no row
  QTest::addColumn<QString>("userKey");
  QTest::addColumn<QString>("userRow");     // "<none>": no row
  QTest::addColumn<int>("drawn");
  const int builtIn = defaultOf(ColorTable::LOCK);
  const int defaultRow = PNX_RGB(10, 20, 30);
  // A user value that cannot be read falls back to the TNNO 0 row, not to the previous value.
  QTest::newRow("out of range") << "10^20^30" << "COLOR^LOCK" << "300^0^0" << defaultRow;
  QTest::newRow("two parts") << "10^20^30" << "COLOR^LOCK" << "1^2" << defaultRow;
  QTest::newRow("letters") << "10^20^30" << "COLOR^LOCK" << "a^b^c" << defaultRow;
  QTest::newRow("below 0") << "10^20^30" << "COLOR^LOCK" << "-1^0^0" << defaultRow;
  QTest::newRow("empty") << "10^20^30" << "COLOR^LOCK" << "" << defaultRow;
  // Blanks around each part are trimmed, so this reads as 1, 2, 3.
  QTest::newRow("blanks around") << "10^20^30" << "COLOR^LOCK" << " 1 ^ 2 ^ 3 " << PNX_RGB(1, 2, 3);
  // When the TNNO 0 row is also unusable or missing, the built-in colour is drawn.
  QTest::newRow("default row out of range") << "300^0^0" << "COLOR^LOCK" << "<none>" << builtIn;
  QTest::newRow("both out of range") << "300^0^0" << "COLOR^LOCK" << "0^0^256" << builtIn;
  QTest::newRow("no default row, user's out of range") << "<none>" << "COLOR^LOCK" << "300^0^0" << builtIn;
  // The database holds a key with a trailing blank as the item's own.
  QTest::newRow("key with a trailing blank") << "10^20^30" << "COLOR^LOCK " << "1^2^3" << PNX_RGB(1, 2, 3);
  QTest::newRow("key with a trailing blank, out of range") << "10^20^30" << "COLOR^LOCK  " << "1^2^300" << defaultRow;
}

// A stored colour the program cannot read never draws its item black (or in the previous
// user's colour) at login: the default row's colour stands in, else the built-in one.
void tst_Colors::unusableColourDrawsTheDefault() {
  QFETCH(QString, defaultRow);
  QFETCH(QString, userKey);
  QFETCH(QString, userRow);
  QFETCH(int, drawn);
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  if (defaultRow == "<none>")
    db.execute("DELETE FROM M_OPTION WHERE TNNO = 0 AND KEY_VAL = 'COLOR^LOCK'");
  else
    setRow(db, 0, "COLOR^LOCK", defaultRow);
  if (userRow != "<none>") setRow(db, 1, userKey, userRow);
  PNX_LoadColors(*p.ctx);
  QCOMPARE(p.ctx->colors.value(ColorTable::LOCK), drawn);
  // The same at a later login, after a user whose colour was another.
  p.ctx->colors.values[ColorTable::LOCK] = PNX_RGB(0, 0, 0);
  PNX_LoadColors(*p.ctx);
  QCOMPARE(p.ctx->colors.value(ColorTable::LOCK), drawn);
  // The fallback for LOCK leaves every other item at its built-in colour.
  for (int i = 0; i < ColorTable::kItemCount; ++i)
    if (i != ColorTable::LOCK) QCOMPARE(p.ctx->colors.values[i], defaultOf(i));
}

QTEST_MAIN(tst_Colors)
#include "tst_Colors.moc"
