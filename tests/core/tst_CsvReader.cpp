/*
 * Checks the CSV reader against byte strings and files. In-memory bytes go through PNX_ParseCsv
 * and come back as CsvRecord values, whose fields, starting line, line span and text-after-quote
 * flag are compared with tables of expected rows. Bad input must instead throw CsvReadError naming
 * a reason and the line where the failing record began. A file written by CsvFile must read back
 * unchanged through PNX_ReadCsvFile. A CsvReader over a large file must hand out one record per
 * next() call, with its byte count rising to the file size.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/CsvFile.h"
#include "core/CsvReader.h"
#include "platform/text/Cp932.h"

using Records = QList<QStringList>;
// Registers the list-of-rows type so QTest can store it in a data column; addColumn<Records> needs
// it.
Q_DECLARE_METATYPE(Records)

class tst_CsvReader : public QObject {
  Q_OBJECT
 private slots:
  void parse_data();
  void parse();
  void refused_data();
  void refused();
  void writerAndReaderAgree();
  void quotesAmiss_data();
  void quotesAmiss();
  void readsOneRecordAtATime();
};

void tst_CsvReader::parse_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<Records>("records");
  QTest::addColumn<QList<int>>("lines");
  QTest::newRow("bare and quoted, CR LF")
      << QByteArray("1,\"a\",b\r\n2,\"\",\r\n") << Records{{"1", "a", "b"}, {"2", "", ""}} << QList<int>{1, 2};
  QTest::newRow("LF only and a lone CR")
      << QByteArray("1,a\n2,b\r3,c") << Records{{"1", "a"}, {"2", "b"}, {"3", "c"}} << QList<int>{1, 2, 3};
  QTest::newRow("comma, doubled quote and line break inside quotes")
      << QByteArray("1,\"x,y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n2,z\r\n")
      << Records{{"1", "x,y", "say \"hi\"", "two\r\nlines"}, {"2", "z"}} << QList<int>{1, 3};
  QTest::newRow("empty lines skipped, line numbers kept")
      << QByteArray("\r\nh\r\n\r\n1\r\n\r\n\r\n") << Records{{"h"}, {"1"}} << QList<int>{2, 4};
  QTest::newRow("a quote inside a bare value stays")
      << QByteArray("5\"a,b") << Records{{"5\"a", "b"}} << QList<int>{1};
  QTest::newRow("Japanese") << Cp932::encode(QStringLiteral("1,\"顧客№\",ｱｲｳ\r\n"))
                            << Records{{"1", QStringLiteral("顧客№"), QStringLiteral("ｱｲｳ")}} << QList<int>{1};
  // Empty input gives no records, so the comparison loop in parse never runs.
  QTest::newRow("no line at all") << QByteArray() << Records{} << QList<int>{};
  // A value's own line breaks come back as they were, whatever ends the file's lines.
  QTest::newRow("lone LF and lone CR inside quotes")
      << QByteArray("1,\"a\nb\",\"c\rd\"\r\n2,\"e\r\n\nf\"\r\n")
      << Records{{"1", "a\nb", "c\rd"}, {"2", "e\r\n\nf"}} << QList<int>{1, 4};
  QTest::newRow("CR LF split over the reader's blocks")
      << (QByteArray(256 * 1024 - 1, 'x') + "\r\n1\r\n") << Records{{QString(256 * 1024 - 1, u'x')}, {"1"}}
      << QList<int>{1, 2};
}

void tst_CsvReader::parse() {
  QFETCH(QByteArray, bytes);
  QFETCH(Records, records);
  QFETCH(QList<int>, lines);
  const QList<CsvRecord> got = PNX_ParseCsv(bytes);
  // Sizes are compared first so the indexed loop cannot run past either list.
  QCOMPARE(got.size(), records.size());
  for (qsizetype i = 0; i < got.size(); ++i) {
    QCOMPARE(got[i].fields, records[i]);
    QCOMPARE(got[i].line, lines[i]);
  }
}

void tst_CsvReader::refused_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("reason");
  QTest::addColumn<int>("line");
  QTest::newRow("lead byte without its trail byte")
      << QByteArray("h\r\nok\r\nbad\x82\r\n") << int(CsvReadError::Reason::NotCp932) << 3;
  QTest::newRow("byte of no character") << QByteArray("h\r\nx\xFF\r\n") << int(CsvReadError::Reason::NotCp932) << 2;
  QTest::newRow("UTF-8 arrow") << (QByteArray("h\r\n") + QStringLiteral("→\r\n").toUtf8())
                               << int(CsvReadError::Reason::NotCp932) << 2;
  QTest::newRow("quote open at the end")
      << QByteArray("h\r\n1,\"abc\r\n2,x\r\n") << int(CsvReadError::Reason::OpenQuote) << 2;
}

void tst_CsvReader::refused() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, reason);
  QFETCH(int, line);
  try {
    PNX_ParseCsv(bytes);
    // Reached only when nothing was thrown; an exception other than CsvReadError also escapes and
    // fails the test.
    QFAIL("read without complaint");
  } catch (const CsvReadError& e) {
    QCOMPARE(int(e.reason), reason);
    QCOMPARE(e.line, line);
  }
}

void tst_CsvReader::writerAndReaderAgree() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.csv"));
  // Each value needs quoting or careful encoding: embedded quotes, a comma, a CR LF, an empty
  // string and symbols that must survive CP932.
  const QStringList values{QStringLiteral("株式会社\"山田\""), QStringLiteral("東京都,港区"), QStringLiteral("二行\r\n目"),
                           QString(), QStringLiteral("①㈱～")};
  CsvFile csv(path);
  csv.open();
  csv.writeLine(values);
  csv.writeLine(values, true);
  csv.commit();
  const QList<CsvRecord> got = PNX_ReadCsvFile(path);
  QCOMPARE(got.size(), 2);
  QCOMPARE(got[0].fields, values);
  QCOMPARE(got[1].fields, values);
  QCOMPARE(got[1].line, 3);
}

// What a reader of the records needs to tell a quote left open from a short line.
void tst_CsvReader::quotesAmiss_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("lineCount");
  QTest::addColumn<bool>("textAfterQuote");
  QTest::newRow("plain") << QByteArray("1,\"a\",b\r\n") << 1 << false;
  QTest::newRow("a value on two lines") << QByteArray("1,\"a\r\nb\",c\r\n") << 2 << false;
  QTest::newRow("text after the closing quote") << QByteArray("1,\"a\"b,c\r\n") << 1 << true;
  // The quote opened before 20260101 is closed by the one before x, so the record stays on one
  // line but text follows a closing quote.
  QTest::newRow("a quote left open pairs with one of the same line")
      << QByteArray("1,\"20260101,\"x\"\r\n2,\"20260102\",\"y\"\r\n") << 1 << true;
  // Here the open quote is closed on the next line, so the record spans two lines and still shows
  // text after the quote.
  QTest::newRow("a quote left open pairs with the next line's") << QByteArray("1,\"2026\r\n2,\"x\",y\r\n") << 2 << true;
}

void tst_CsvReader::quotesAmiss() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, lineCount);
  QFETCH(bool, textAfterQuote);
  const QList<CsvRecord> got = PNX_ParseCsv(bytes);
  // Guards the index below; every row must yield at least one record.
  QVERIFY(!got.isEmpty());
  QCOMPARE(got[0].lineCount, lineCount);
  QCOMPARE(got[0].textAfterQuote, textAfterQuote);
}

void tst_CsvReader::readsOneRecordAtATime() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("big.csv"));
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  const QByteArray line = Cp932::encode(QStringLiteral("1,\"株式会社 東京\",\"東京都港区\"\r\n"));
  // 20000 identical records make a file large enough that it cannot be read in a single block.
  for (int i = 0; i < 20000; ++i) f.write(line);
  f.close();
  CsvReader reader(path);
  // size() is known before any record is read and equals the whole file length.
  QCOMPARE(reader.size(), line.size() * 20000);
  CsvRecord r;
  int n = 0;
  qint64 last = 0;
  while (reader.next(r)) {
    ++n;
    // bytesRead must rise with every record, never stalling, and must end equal to size().
    QVERIFY(reader.bytesRead() > last);
    last = reader.bytesRead();
  }
  QCOMPARE(n, 20000);
  QCOMPARE(r.line, 20000);
  QCOMPARE(r.fields, (QStringList{"1", QStringLiteral("株式会社 東京"), QStringLiteral("東京都港区")}));
  QCOMPARE(last, reader.size());
}

// No widgets are needed, so a GUI-less application runs these tests.
QTEST_GUILESS_MAIN(tst_CsvReader)
#include "tst_CsvReader.moc"
