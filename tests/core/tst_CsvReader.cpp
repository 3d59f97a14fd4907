#include <QTemporaryDir>
#include <QTest>

#include "core/CsvFile.h"
#include "core/CsvReader.h"
#include "platform/text/Cp932.h"

using Records = QList<QStringList>;
Q_DECLARE_METATYPE(Records)

class tst_CsvReader : public QObject {
  Q_OBJECT
 private slots:
  void parse_data();
  void parse();
  void refused_data();
  void refused();
  void writerAndReaderAgree();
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
  QTest::newRow("no line at all") << QByteArray() << Records{} << QList<int>{};
}

void tst_CsvReader::parse() {
  QFETCH(QByteArray, bytes);
  QFETCH(Records, records);
  QFETCH(QList<int>, lines);
  const QList<CsvRecord> got = PNX_ParseCsv(bytes);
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
    QFAIL("read without complaint");
  } catch (const CsvReadError& e) {
    QCOMPARE(int(e.reason), reason);
    QCOMPARE(e.line, line);
  }
}

void tst_CsvReader::writerAndReaderAgree() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.csv"));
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

QTEST_GUILESS_MAIN(tst_CsvReader)
#include "tst_CsvReader.moc"
