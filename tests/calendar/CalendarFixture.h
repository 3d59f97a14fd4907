#pragma once

// The fixture of the calendar tests: a department of several staff members, holidays on a
// weekday and on a Saturday, customers, entries of every colour rule, and stand-ins for the
// dialogs of other areas that the calendars open by name.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QSqlQuery>
#include <QTest>
#include <QVariantMap>

#include "TestProgram.h"
#include "calendar/DateLabel.h"
#include "calendar/DayList.h"
#include "core/Colors.h"
#include "core/RunContext.h"
#include "schedule/EntryPickers.h"
#include "shell/ComboFill.h"
#include "shell/FormRegistry.h"

namespace calfix {

// Staff of department 1 (営業部): 1 the administrator of the default rows, 2 and 3 without the
// administrator flag, 5, 12 and 30 (added out of order), 8 deleted. Department 2 (営業二部): 40.
constexpr int kAdmin = 1;
constexpr int kTaro = 2;
constexpr int kHanako = 3;

// Purposes of the default rows, three rows each (planned, done, cancelled): 商談 1/2/3 of
// category 1 訪問, 会議 10/11/12 of 2 社内, 休暇 19/20/21 of 4 休暇.
constexpr int kShodanPlan = 1, kShodanDone = 2, kShodanCancel = 3;
constexpr int kKaigiDone = 11, kKaigiCancel = 12;
constexpr int kKyukaDone = 20;

inline void staff(Db& db, int tnno, const QString& name, int bmno, const QString& userId, int admin = 0, int del = 0) {
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) VALUES (?, ?, ?, ?, NULL, ?, ?)",
             {tnno, name, bmno, userId, admin, del});
}

// An entry as stored: category and purpose row, times 'HHMM' (empty: Null), customer (0 none),
// deal (0 none), contents.
inline void entry(Db& db, int tnno, const QString& drymd, int drseq, const QString& start, const QString& end,
                  int dvctno, int dvno, int csno = 0, const QString& contents = {}, int akno = 0) {
  const QVariant nullText(QMetaType::fromType<QString>());
  const QVariant nullInt(QMetaType::fromType<int>());
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DVCTNO, DVNO, CSNO, AKNO, CONTENTS) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {tnno, drymd, drseq, start.isEmpty() ? nullText : QVariant(start), end.isEmpty() ? nullText : QVariant(end),
              dvctno, dvno, csno > 0 ? QVariant(csno) : nullInt, akno > 0 ? QVariant(akno) : nullInt,
              contents.isEmpty() ? nullText : QVariant(contents)});
}

// The weeks of the tests start on the clock's Monday, 2026-12-14; the four weeks of the
// monthly view end on Sunday 2027-01-10.
inline void addRows(Db& db) {
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (2, 1, '営業二部', 0)");
  staff(db, kTaro, "営業 太郎", 1, "TARO");
  staff(db, kHanako, "営業 花子", 1, "HANAKO");
  staff(db, 12, "鈴木 一郎", 1, "SUZUKI");
  staff(db, 5, "佐藤 次郎", 1, "SATO");
  staff(db, 30, "高橋 三郎", 1, "TAKA");
  staff(db, 8, "退職 四郎", 1, "TAISHOKU", 0, 1);
  staff(db, 40, "田中 五郎", 2, "TANAKA");
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, CSNAMER, DEL_FLG) VALUES (1, '株式会社エービーシー', 'ABC商事', 0)");
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, CSNAMER, DEL_FLG) VALUES (2, '東京精機株式会社', NULL, 0)");
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (1, '20270101', '元日')");
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (2, '20261226', '会社休日')");
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (3, '2026123', '壊れた日付')");
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (4, '20261203', '範囲外')");

  // Staff member 2: every colour rule in the first week, the weekend pairs, the holidays.
  entry(db, kTaro, "20261214", 1, "0900", "1030", 1, kShodanDone, 1);             // LVNORMAL
  entry(db, kTaro, "20261214", 2, "1300", "1500", 2, kKaigiDone);                 // LVLOCAL
  entry(db, kTaro, "20261215", 1, "1000", "1100", 1, kShodanPlan, 2);             // LVPLAN
  entry(db, kTaro, "20261215", 2, "", "", 1, kShodanDone, 1, "見積提出");           // LVPLAN (no time)
  entry(db, kTaro, "20261216", 1, "", "", 4, kKyukaDone);                         // LVHL
  entry(db, kTaro, "20261217", 1, "0930", "1000", 1, kShodanCancel, 1);           // LVNOVISIT
  entry(db, kTaro, "20261217", 2, "1400", "1500", 2, kKaigiCancel);               // LVCANCEL
  entry(db, kTaro, "20261217", 3, "1600", "1700", 1, kShodanDone, 0, {}, 7);      // a deal, no customer
  entry(db, kTaro, "20261219", 1, "1000", "1200", 1, kShodanDone, 2);             // Saturday
  entry(db, kTaro, "20261220", 1, "1300", "1400", 2, kKaigiDone);                 // Sunday
  entry(db, kTaro, "20261220", 2, "1500", "1600", 1, kShodanDone, 1);
  entry(db, kTaro, "20261227", 1, "1000", "1100", 2, kKaigiDone);                 // Sunday after a Saturday holiday
  entry(db, kTaro, "20270101", 1, "1000", "1100", 2, kKaigiDone);                 // on the weekday holiday
  // Staff member 3, for the weekly view.
  entry(db, kHanako, "20261214", 1, "0900", "1000", 1, kShodanDone, 2);
  entry(db, kHanako, "20261218", 1, "1300", "1700", 4, kKyukaDone);
  entry(db, 12, "20261216", 1, "1000", "1130", 1, kShodanPlan, 1);
}

inline QString ymd(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// The lock rows as "holder,staff,screen".
inline QStringList lockRows(Db& db) {
  QStringList rows;
  QSqlQuery q = db.exec("SELECT EXTNNO, WRTNNO, DISPNO FROM T_HAITA ORDER BY EXTNNO, DISPNO, WRTNNO");
  while (q.next())
    rows << QStringLiteral("%1,%2,%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
  return rows;
}

// The day as "DRSEQ:start" in DRSEQ order.
inline QStringList day(Db& db, int tnno, const QString& drymd) {
  QStringList rows;
  QSqlQuery q = db.exec("SELECT DRSEQ, DRSTARTTIME FROM T_DR WHERE TNNO = ? AND DRYMD = ? ORDER BY DRSEQ", {tnno, drymd});
  while (q.next()) rows << QStringLiteral("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toString());
  return rows;
}

// A dialog of another area as the calendars see it: it takes the public properties set on it
// and records its initialiser. `onExec` may work it (save, pick) inside the scripted run.
class StandInDialog : public QDialog {
  Q_OBJECT
 public:
  explicit StandInDialog(const QString& name) { setObjectName(name); }
  Q_INVOKABLE void Initialize() { calls << QStringLiteral("Initialize"); }
  Q_INVOKABLE void DspData(bool all) { calls << QStringLiteral("DspData(%1)").arg(all); }
  QStringList calls;
};

// What a stand-in was given, read in the dialog handler: properties by name, and the calls.
struct Opened {
  QString form;
  QVariantMap props;
  QStringList calls;
  QObject* parentForm = nullptr;
};

inline void registerStandIn(const QString& name) {
  PNX_RegisterForm(name, [name](RunContext&) { return new StandInDialog(name); });
}

// The customer picker of the customers area as the calendars see it: it records each request
// and, when a customer is scripted, offers it to the caller's accept as a user's choice would
// (once, or again after a refusal when `tries` says so).
class StandInPickers : public EntryPickers {
 public:
  std::optional<EntryPick> customer;
  int tries = 1;
  QList<EntryPickRequest> requests;
  QList<bool> accepted;
  bool offers(Function f) const override { return f == PickCustomer; }
  std::optional<EntryPick> pickCustomer(RunContext&, QWidget*, const EntryPickRequest& r,
                                        const EntryPickAccept& accept) override {
    requests << r;
    if (!customer) return std::nullopt;
    for (int i = 0; i < tries; ++i) {
      accepted << (!accept || accept(*customer));
      if (accepted.last()) return customer;
    }
    return std::nullopt;
  }
  std::optional<EntryPick> pickDeal(RunContext&, QWidget*, const EntryPickRequest&) override { return {}; }
  std::optional<EntryPick> editCustomer(RunContext&, QWidget*, const EntryPickRequest&, EntryEditOutcome*) override {
    return {};
  }
  std::optional<EntryPick> editDeal(RunContext&, QWidget*, const EntryPickRequest&, EntryEditOutcome*) override {
    return {};
  }
};

// Scripts one dialog run that records what it was given; `then` works the dialog further.
inline void expectOpened(TestProgram& p, Opened& out, std::function<void(QDialog&)> then = {}) {
  p.dialogs.expectDialog([&out, then](QDialog& d) {
    // A dialog the user works in shows the normal pointer, not the hourglass of its opener.
    QVERIFY2(!QApplication::overrideCursor(), qPrintable(d.objectName() + QStringLiteral(" under the hourglass")));
    out.form = d.objectName();
    for (const QByteArray& n : d.dynamicPropertyNames()) out.props.insert(QString::fromLatin1(n), d.property(n));
    if (auto* s = qobject_cast<StandInDialog*>(&d)) out.calls = s->calls;
    out.parentForm = d.property("ParentForm").value<QObject*>();
    if (then) then(d);
  });
}

// Right click on line `row` of a list, then the menu item; the pop-up closes again.
inline void lineCommand(QWidget* screen, DayList* list, int row, const char* item) {
  const QPoint at(10, list->contentsRect().top() + 1 + row * list->lineHeight() + list->lineHeight() / 2);
  QTest::mouseClick(list, Qt::RightButton, {}, at);
  auto* menu = screen->findChild<QMenu*>(QStringLiteral("mnuPUSchedule"));
  QVERIFY(menu->isVisible());
  screen->findChild<QAction*>(QLatin1String(item))->trigger();
  menu->hide();
}

inline void dayCommand(QWidget* screen, DateLabel* label, const char* item) {
  QTest::mouseClick(label->strip(), Qt::RightButton, {}, label->rect().topLeft() + QPoint(5, 5));
  auto* menu = screen->findChild<QMenu*>(QStringLiteral("mnuPUSchedule_Day"));
  QVERIFY(menu->isVisible());
  screen->findChild<QAction*>(QLatin1String(item))->trigger();
  menu->hide();
}

inline void doubleClickDay(DateLabel* label) {
  QTest::mouseDClick(label->strip(), Qt::LeftButton, {}, label->rect().center());
}

inline void doubleClickLine(DayList* list, int row) {
  const QPoint at(10, list->contentsRect().top() + 1 + row * list->lineHeight() + list->lineHeight() / 2);
  QTest::mouseDClick(list, Qt::LeftButton, {}, at);
}

inline int rowOf(DayList* list, const QString& text) { return int(list->texts().indexOf(text)); }

// The look of the program: Fusion and the Japanese sans face.
inline void programLook() {
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
}

}  // namespace calfix
