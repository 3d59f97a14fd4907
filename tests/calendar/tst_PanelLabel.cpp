#include <QApplication>
#include <QLabel>
#include <QTest>
#include <functional>

#include "calendar/PanelLabel.h"

namespace {

// What a caption is set up with.
struct Setup {
  QString text = QStringLiteral(" 12月 14日");
  double pointSize = 9.75;
  int indent = -1;
  int margin = 0;
  int contents = 1;
  int fixedHeight = 20;
  bool wordWrap = false;
};

void apply(QLabel& l, const Setup& s) {
  QFont f = QApplication::font();
  f.setPointSizeF(s.pointSize);
  l.setFont(f);
  l.setText(s.text);
  l.setIndent(s.indent);
  l.setMargin(s.margin);
  l.setContentsMargins(s.contents, s.contents, s.contents, s.contents);
  l.setFixedHeight(s.fixedHeight);
  l.setWordWrap(s.wordWrap);
}

}  // namespace

Q_DECLARE_METATYPE(Setup)

// Captions alike share one measure of their text; a caption that differs in anything the label
// measures by gets its own, the same a plain label of that setup gets.
class tst_PanelLabel : public QObject {
  Q_OBJECT
 private slots:
  void sizeIsTheLabelsOwn_data();
  void sizeIsTheLabelsOwn();
};

void tst_PanelLabel::sizeIsTheLabelsOwn_data() {
  QTest::addColumn<Setup>("setup");
  auto row = [](const char* name, const std::function<void(Setup&)>& change) {
    Setup s;
    change(s);
    QTest::newRow(name) << s;
  };
  row("text", [](Setup& s) { s.text = QStringLiteral(" 1月 5日"); });
  row("font", [](Setup& s) {
    s.pointSize = 16;
    s.fixedHeight = 30;
  });
  row("indent", [](Setup& s) { s.indent = 12; });
  row("margin", [](Setup& s) { s.margin = 5; });
  row("contents margins", [](Setup& s) { s.contents = 4; });
  row("height", [](Setup& s) { s.fixedHeight = 40; });
  row("word wrap", [](Setup& s) {
    s.text = QStringLiteral("営業第一部 東日本営業所 担当");
    s.wordWrap = true;
  });
}

void tst_PanelLabel::sizeIsTheLabelsOwn() {
  QFETCH(Setup, setup);
  const Setup base;
  PanelLabel first;
  apply(first, base);
  const QSize baseSize = first.sizeHint();
  const QSize baseMinimum = first.minimumSizeHint();

  QLabel plain;
  apply(plain, setup);
  QVERIFY2(plain.sizeHint() != baseSize || plain.minimumSizeHint() != baseMinimum, "the case measures as the base");

  // A new caption of the setup, and the first one changed to it.
  PanelLabel fresh;
  apply(fresh, setup);
  apply(first, setup);
  for (const PanelLabel* l : {&fresh, &first}) {
    QCOMPARE(l->sizeHint(), plain.sizeHint());
    QCOMPARE(l->minimumSizeHint(), plain.minimumSizeHint());
  }
}

QTEST_MAIN(tst_PanelLabel)
#include "tst_PanelLabel.moc"
