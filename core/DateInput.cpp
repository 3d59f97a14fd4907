#include "core/DateInput.h"

#include <QAbstractSpinBox>
#include <QDate>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTime>
#include <QTimer>

namespace {

bool allDigits(const QString& s) {
  for (const QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return !s.isEmpty();
}

bool readsAsTime(const QString& s) {
  static const QRegularExpression kTime(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
  const QRegularExpressionMatch m = kTime.match(s);
  if (!m.hasMatch()) return false;
  const int h = m.captured(1).toInt(), min = m.captured(2).toInt();
  const int sec = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
  return h < 24 && min < 60 && sec < 60;
}

bool readsAsDate(const QString& s) {
  static const QRegularExpression kDate(
      QStringLiteral("^\\s*(\\d{4})[/-](\\d{1,2})[/-](\\d{1,2})(?:\\s+(\\S+))?\\s*$"));
  const QRegularExpressionMatch m = kDate.match(s);
  if (!m.hasMatch()) return false;
  if (!QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid()) return false;
  return m.captured(4).isEmpty() || readsAsTime(m.captured(4));
}

class NumInputFilter : public QObject {
 public:
  explicit NumInputFilter(QLineEdit* edit) : QObject(edit), m_edit(edit) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_edit) return false;
    if (event->type() == QEvent::KeyPress) {
      const QString text = static_cast<QKeyEvent*>(event)->text();
      if (text.isEmpty()) return false;  // cursor and function keys
      return !PNX_IsNumInput(text.at(0).unicode() < 128 ? text.at(0).unicode() : 128, m_edit->text());
    }
    if (event->type() == QEvent::InputMethod) {
      QString current = m_edit->text();
      for (const QChar c : static_cast<QInputMethodEvent*>(event)->commitString()) {
        if (!PNX_IsNumInput(c.unicode() < 128 ? c.unicode() : 128, current)) return true;
        current += c;
      }
    }
    return false;
  }

 private:
  QLineEdit* m_edit;
};

class SelectAllOnFocus : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) PNX_SelectAllLate(qobject_cast<QWidget*>(watched));
    return false;
  }
};

}  // namespace

QString PNX_YMDStringToDateString(const QString& s) {
  if (s.size() != 8 || !allDigits(s)) return {};
  const QDate d(s.left(4).toInt(), s.mid(4, 2).toInt(), s.right(2).toInt());
  return d.isValid() ? s.left(4) + u'/' + s.mid(4, 2) + u'/' + s.right(2) : QString();
}

QString PNX_YMStringToYMDString(const QString& s, bool bYMOnly) {
  if (s.size() != 6 || !allDigits(s)) return {};
  if (!QDate(s.left(4).toInt(), s.right(2).toInt(), 1).isValid()) return {};
  const QString ym = s.left(4) + u'/' + s.right(2);
  return bYMOnly ? ym : ym + QStringLiteral("/01");
}

QString PNX_HMStringToTimeString(const QString& s) {
  if (s.size() != 4 || !allDigits(s)) return {};
  const int h = s.left(2).toInt(), m = s.right(2).toInt();
  return h < 24 && m < 60 ? s.left(2) + u':' + s.right(2) : QString();
}

QString PNX_TimeStringToHMString(const QString& s, bool bRound10) {
  QString result;
  if (readsAsTime(s) || readsAsDate(s)) {
    for (const QString& part : s.split(u':')) {
      bool ok = false;
      const int n = part.trimmed().toInt(&ok);
      result += ok && n >= 0 ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : QStringLiteral("00");
    }
  }
  if (bRound10 && allDigits(result)) {
    const qint64 tens = result.toLongLong() / 10;
    result = QStringLiteral("%1").arg(tens * 10, 4, 10, QLatin1Char('0'));
  }
  return result;
}

bool PNX_IsNumInput(int keyAscii, const QString& text) {
  if (keyAscii == '.') return !text.contains(u'.');
  if (keyAscii < 0 || keyAscii >= 128) return false;
  if (keyAscii < 32 || keyAscii == 127) return true;
  return keyAscii >= '0' && keyAscii <= '9';
}

void PNX_InstallNumInputFilter(QLineEdit* edit) {
  if (edit) edit->installEventFilter(new NumInputFilter(edit));
}

void PNX_TextSelectAll(QLineEdit* txt) {
  if (txt) txt->setSelection(0, int(txt->text().size()));
}

void PNX_SelectAllLate(QWidget* ctl) {
  if (!ctl) return;
  QTimer::singleShot(0, ctl, [w = QPointer<QWidget>(ctl)] {
    if (auto* edit = qobject_cast<QLineEdit*>(w.data()))
      edit->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w.data()))
      spin->selectAll();
  });
}

void PNX_InstallSelectAllOnFocus(QLineEdit* txt) {
  if (txt) txt->installEventFilter(new SelectAllOnFocus(txt));
}
