#include <QApplication>
#include <QFontMetrics>
#include <QTest>

#include "shell/TextFit.h"

// The kept fits of texts are what the font itself gives, whichever font asked before.
class tst_TextFit : public QObject {
  Q_OBJECT
 private slots:
  void fitsAreTheFontsOwn_data();
  void fitsAreTheFontsOwn();
};

void tst_TextFit::fitsAreTheFontsOwn_data() {
  QTest::addColumn<double>("pointSize");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("width");
  // The same texts and widths in two fonts, the larger after the smaller has been kept.
  for (double size : {9.0, 18.0}) {
    const QByteArray font = QByteArray::number(size) + "pt ";
    QTest::newRow(font + "fits") << size << QStringLiteral("移動") << 80;
    QTest::newRow(font + "cut") << size << QStringLiteral("株式会社山田製作所 第二工場") << 90;
    QTest::newRow(font + "narrow") << size << QStringLiteral("定例訪問") << 12;
    QTest::newRow(font + "empty") << size << QString() << 40;
  }
}

void tst_TextFit::fitsAreTheFontsOwn() {
  QFETCH(double, pointSize);
  QFETCH(QString, text);
  QFETCH(int, width);
  QFont font = QApplication::font();
  font.setPointSizeF(pointSize);
  const QFontMetrics fm(font);
  for (int again = 0; again < 2; ++again) {  // the measure, then the kept one
    TextFits fits(font);
    const TextFit& fit = fits.fit(text, width);
    QCOMPARE(fit.advance, fm.horizontalAdvance(text));
    QCOMPARE(fit.shown, fm.elidedText(text, Qt::ElideRight, width));
  }
}

QTEST_MAIN(tst_TextFit)
#include "tst_TextFit.moc"
