// The customers' and deals' rows: the pickers as the entry editor opens them, the customer
// editor, the deal editor and its save on the copy, and the customer and deal lists with their
// prints.
#include "BenchRows.h"

#include <QPushButton>
#include <QSqlQuery>

#include "core/Exclusive.h"
#include "customers_deals/CustomerListQuery.h"
#include "customers_deals/CustomerStore.h"
#include "customers_deals/DealList.h"
#include "customers_deals/DealStore.h"
#include "customers_deals/ListGridFill.h"
#include "shell/DateBox.h"
#include "customers_deals/PickSearch.h"
#include "customers_deals/frmAKEdit.h"
#include "customers_deals/frmAKList.h"
#include "customers_deals/frmAKView.h"
#include "customers_deals/frmCSEdit.h"
#include "customers_deals/frmCSList.h"
#include "customers_deals/frmCSView.h"
#include "estimates/EstimateCache.h"
#include "estimates/EstimateStore.h"
#include "platform/grid/SpreadGrid.h"

// Every row captures b, db and ctx by reference, so the Bench must outlive the ops it fills; state
// that passes between a row's before, screen, screenTime and after lives in shared_ptrs, because
// each Op is copied into the vector.
void addCustomersDealsRows(Bench& b, std::vector<Op>& ops) {
  Db& db = b.db();
  RunContext& ctx = *b.ctx;

  // The customer and deal pickers as the entry editor opens them (shown, then the first
  // search), the customer editor and its post-code lookup.
  {
    // Both pickers share this timer and result: the timer starts when the open begins, and firstMs
    // is written when the picker reports its first rows shown.
    auto firstMs = std::make_shared<double>(0);
    auto started = std::make_shared<QElapsedTimer>();
    auto csView = std::make_shared<std::unique_ptr<frmCSView>>();
    auto openCustomerPicker = [&ctx, &b, csView, started, firstMs] {
      started->start();
      *csView = std::make_unique<frmCSView>(ctx, b.frame);
      // paintNow runs before the time is taken, so the first-screen time includes painting those
      // rows; the connection goes away with the picker when after() deletes it.
      QObject::connect(csView->get(), &frmCSView::firstRowsShown, [started, firstMs] {
        paintNow();
        *firstMs = msSince(*started);
      });
      (*csView)->show();
      (*csView)->DspData(true);
      paintNow();
      // The number of rows the picker's list holds when the open returns is the row's shown count.
      return qint64((*csView)->spdList->maxRows());
    };
    // The unfiltered pick query is built once, while the rows are set up, and reused by every SQL
    // run.
    const ListQuery allCustomers = PNX_CustomerPickQuery(ctx, CustomerPickFilter{});
    // The department list with 1 and the staff list of department 0, as the pickers fill them with
    // a blank search department.
    auto pickerLists = [&db] {
      readAll(db, kDepartments, {1});
      readAll(db, kStaffOf, {0});
    };
    Op csFirst{QStringLiteral("customer picker: open, no filter (first screen)"), QStringLiteral("first screen"), 100};
    // Search department and staff 0, so the pickers open with no filter.
    csFirst.before = [&b] { b.loginAs(*b.ctx, kAdmin, 0, 0); };
    csFirst.screen = openCustomerPicker;
    // The row counts the time to the first rows, not the whole open.
    csFirst.screenTime = [firstMs] { return *firstMs; };
    csFirst.after = [csView] { closeAndDelete(*csView); };
    // The bare side reads only the first kFirstScreenRows rows, matching the first-screen time.
    csFirst.sql = [&db, allCustomers, pickerLists] {
      return inOneTransaction(db, [&] {
        pickerLists();
        return readFirst(db, allCustomers, kFirstScreenRows);
      });
    };
    ops.push_back(csFirst);

    // The same open, timed from start to return, against the whole list read.
    Op csWhole{QStringLiteral("customer picker: open, no filter (all rows)"), QStringLiteral("whole list"), 1000};
    csWhole.before = csFirst.before;
    csWhole.screen = openCustomerPicker;
    csWhole.after = csFirst.after;
    csWhole.sql = [&db, allCustomers, pickerLists] {
      return inOneTransaction(db, [&] {
        pickerLists();
        return readAll(db, allCustomers.sql, allCustomers.params);
      });
    };
    ops.push_back(csWhole);

    auto akView = std::make_shared<std::unique_ptr<frmAKView>>();
    // A staff member given also sets the search department to kDept; staff 0 leaves both blank.
    auto openDealPicker = [&ctx, &b, akView, started, firstMs](int tnno, int csno) {
      started->start();
      *akView = std::make_unique<frmAKView>(ctx, b.frame);
      QObject::connect(akView->get(), &frmAKView::firstRowsShown, [started, firstMs] {
        paintNow();
        *firstMs = msSince(*started);
      });
      (*akView)->setTantoNo(tnno);
      (*akView)->setBumonNo(tnno > 0 ? kDept : 0);
      (*akView)->setCustomerNo(csno);
      (*akView)->show();
      (*akView)->DspData(true);
      paintNow();
      return qint64((*akView)->spdList->maxRows());
    };
    const ListQuery allDeals = PNX_DealPickQuery(ctx, DealPickFilter{});
    Op akFirst{QStringLiteral("deal picker: open, no filter (first screen)"), QStringLiteral("first screen"), 100};
    akFirst.before = csFirst.before;
    // No staff member and no customer: the unfiltered deal picker.
    akFirst.screen = [openDealPicker] { return openDealPicker(0, 0); };
    akFirst.screenTime = [firstMs] { return *firstMs; };
    akFirst.after = [akView] { closeAndDelete(*akView); };
    akFirst.sql = [&db, allDeals] {
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        return readFirst(db, allDeals, kFirstScreenRows);
      });
    };
    ops.push_back(akFirst);

    Op akWhole{QStringLiteral("deal picker: open, no filter (all rows)"), QStringLiteral("whole list"), 1000};
    akWhole.before = akFirst.before;
    akWhole.screen = akFirst.screen;
    akWhole.after = akFirst.after;
    akWhole.sql = [&db, allDeals] {
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        return readAll(db, allDeals.sql, allDeals.params);
      });
    };
    ops.push_back(akWhole);

    // From the entry editor: the staff member's deals of the customer of most of them.
    auto entryCustomer = std::make_shared<int>(0);
    Op akEntry{QStringLiteral("deal picker: from the entry editor (staff, customer)"), QStringLiteral("read"), 100};
    akEntry.before = [&b, &db, entryCustomer] {
      b.loginAs(*b.ctx, kAdmin, kDept, kStaff);
      if (*entryCustomer == 0)
        *entryCustomer = db.scalar(QStringLiteral("SELECT FIRST 1 CSNO FROM M_AK WHERE TNNO = ? GROUP BY CSNO "
                                                  "ORDER BY COUNT(*) DESC, CSNO"),
                                   {kStaff})
                             .toInt();
    };
    akEntry.screen = [openDealPicker, entryCustomer] { return openDealPicker(kStaff, *entryCustomer); };
    akEntry.after = akFirst.after;
    // The filtered query is built on each SQL run from the staff member and customer found in
    // before().
    akEntry.sql = [&db, &ctx, entryCustomer] {
      DealPickFilter f;
      f.tnno = kStaff;
      f.csno = *entryCustomer;
      const ListQuery q = PNX_DealPickQuery(ctx, f);
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        readAll(db, kStaffOf, {kDept});
        return readAll(db, q.sql, q.params);
      });
    };
    ops.push_back(akEntry);

    auto csEdit = std::make_shared<std::unique_ptr<frmCSEdit>>();
    constexpr int kEditedCustomer = 12345;
    // The customer is loaded before the editor is shown, and the editor is painted before the
    // row's time ends.
    auto openEditor = [&ctx, &b, csEdit] {
      *csEdit = std::make_unique<frmCSEdit>(ctx, b.frame);
      (*csEdit)->setCSNO(kEditedCustomer);
      (*csEdit)->DspData();
      (*csEdit)->show();
      paintNow();
    };
    Op editOpen{QStringLiteral("customer editor: open"), QStringLiteral("read"), 100};
    editOpen.screen = [openEditor] {
      openEditor();
      return qint64(1);
    };
    editOpen.after = [csEdit] { closeAndDelete(*csEdit); };
    editOpen.sql = [&db] {
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        // The staff list read is for the customer's department, or 0 when the customer or its
        // department is missing.
        const std::optional<CustomerRecord> r = CustomerStore(db).read(kEditedCustomer);
        readAll(db, kStaffOf, {r ? r->staffBmno.value_or(0) : 0});
        return qint64(1);
      });
    };
    ops.push_back(editOpen);

    Op lookup{QStringLiteral("customer editor: 7-digit post-code lookup"), QStringLiteral("read"), 100};
    // The editor is opened and the post code typed untimed; the timed run is the lookup click
    // alone.
    lookup.before = [openEditor, csEdit] {
      openEditor();
      (*csEdit)->txtPostNo->setText(QStringLiteral("530-0071"));
    };
    lookup.screen = [csEdit] {
      (*csEdit)->cmdPost->click();
      paintNow();
      // Shown is 1 when the lookup filled the first address line, 0 otherwise.
      return qint64((*csEdit)->txtAddress1->text().isEmpty() ? 0 : 1);
    };
    lookup.after = editOpen.after;
    // The bare lookup passes the code without its hyphen.
    lookup.sql = [&db] { return CustomerStore(db).postAddress(QStringLiteral("5300071")) ? qint64(1) : qint64(0); };
    ops.push_back(lookup);
  }

  // The deal editor on a deal with five estimate rows (two of them with documents), and its
  // save with those two documents rewritten, on the copy of the database.
  {
    // Chosen once while the rows are set up: the lowest deal with exactly five estimate rows, at
    // least two of them with a document number, since COUNT(AKESNO) skips nulls.
    const int dealNo =
        db.scalar(QStringLiteral("SELECT FIRST 1 AKNO FROM T_AKES GROUP BY AKNO "
                                 "HAVING COUNT(*) = 5 AND COUNT(AKESNO) >= 2 ORDER BY AKNO"))
            .toInt();
    // The deal's row as the editor reads it; the bare read uses column 12, the staff member's
    // department, for the staff list.
    const QString dealRow = QStringLiteral(
        "SELECT AK.AKNO, AK.AKNAME, AK.TNNO, AK.CSNO, AK.JCYM, AK.URYM, AK.AKESSEQ, COALESCE(AK.KAKUDO, 0), "
        "COALESCE(AK.KAKUDO_OLD, 0), AK.LVYMD, AK.NVYMD, AK.DLYMD, TN.BMNO, CS.CSNAME, COALESCE(AK.DEL_FLG, 0) "
        "FROM M_AK AK LEFT JOIN M_TN TN ON AK.TNNO = TN.TNNO LEFT JOIN M_CS CS ON AK.CSNO = CS.CSNO WHERE AK.AKNO = ?");
    const QString listRows = QStringLiteral(
        "SELECT AKES.AKESSEQ, AKES.AKESYMD, AKES.URIAGE, AKES.ARARI, AKES.AKESTNNO, AKES.AKESNO, TN.TNNAME "
        "FROM T_AKES AKES LEFT JOIN M_TN TN ON AKES.AKESTNNO = TN.TNNO WHERE AKES.AKNO = ? ORDER BY AKES.AKESSEQ");
    auto akEdit = std::make_shared<std::unique_ptr<frmAKEdit>>();
    Op open{QStringLiteral("deal editor: open, five estimate rows"), QStringLiteral("read"), 100};
    open.screen = [&ctx, &b, akEdit, dealNo] {
      *akEdit = std::make_unique<frmAKEdit>(ctx, b.frame);
      (*akEdit)->setAKNO(dealNo);
      (*akEdit)->Initialize();
      (*akEdit)->show();
      paintNow();
      return qint64((*akEdit)->spdList->maxRows());
    };
    open.after = [akEdit] { closeAndDelete(*akEdit); };
    open.sql = [&db, dealNo, dealRow, listRows] {
      return inOneTransaction(db, [&] {
        readAll(db, kDepartments, {1});
        QSqlQuery q = db.exec(dealRow, {dealNo});
        // A missing deal gives department 0 for the staff list.
        const int bmno = q.next() ? q.value(12).toInt() : 0;
        readAll(db, kStaffOf, {bmno});
        return readAll(db, listRows, {dealNo});
      });
    };
    ops.push_back(open);

    // The editor as it stands after the two documents were opened in the estimate sheet.
    auto input = std::make_shared<DealInput>();
    auto cache = std::make_shared<EstimateCache>();
    auto documents = std::make_shared<QList<int>>();
    Op save{QStringLiteral("save: deal editor, two documents rewritten"), QStringLiteral("save"), 100};
    save.before = [&b, input, cache, documents, dealNo] {
      Db& c = b.copyCtx->db();
      DealStore store(c);
      // The deal must exist on the copy; read() is dereferenced without a check.
      const DealRecord r = *store.read(dealNo);
      *input = DealInput{};
      input->akno = dealNo;
      input->akname = r.akname;
      input->tnno = r.tnno;
      input->csno = r.csno.value_or(0);
      input->jcym = r.jcym;
      input->urym = r.urym;
      input->akesseqText = QStringLiteral("1");
      input->kakudo = r.kakudo;
      input->loadedList = store.readEstimates(dealNo);
      cache->clear();
      documents->clear();
      for (const DealEstimateRow& e : input->loadedList) {
        // Grid amounts are the stored amounts divided by kCurrencyScale; missing values become
        // empty texts.
        input->rows << DealGridRow{e.akesymd, e.uriage ? QString::number(*e.uriage / kCurrencyScale) : QString(),
                                   e.arari ? QString::number(*e.arari / kCurrencyScale) : QString(),
                                   e.akestnno ? QString::number(*e.akestnno) : QString(),
                                   e.akesno ? QString::number(*e.akesno) : QString()};
        // Only the first two rows with a document are loaded into the cache and listed, so those
        // two are the documents the save rewrites.
        if (e.akesno && documents->size() < 2) {
          mdlReport_ES_GetES(c, *cache, dealNo, *e.akesno);
          *documents << *e.akesno;
        }
      }
    };
    save.screen = [&b, input, cache] {
      // The lock is held for the save and released when the lambda returns.
      ExclusiveLock lock(*b.copyCtx, 0, DispNo::Deal);
      const DealSaveResult r = DealStore(b.copyCtx->db()).save(*input, *cache, kToday);
      // The screen's row count is the number of estimate rows the save stored.
      return qint64(r.storedList.size());
    };
    // The bare save as plain statements on the copy: a lock row, one transaction for the deal, its
    // estimate rows and the two documents, and the lock row removed.
    save.sql = [&b, input, cache, documents, dealNo] {
      Db& c = b.copyCtx->db();
      {
        // The T_HAITA row with DISPNO 4 is inserted and committed in its own transaction before
        // the main one, in place of the ExclusiveLock the screen path takes.
        Transaction lock(c);
        c.execute(QStringLiteral("INSERT INTO T_HAITA (EXTNNO, WRTNNO, DISPNO, EXSESSION) VALUES (?, 0, 4, ?)"),
                  {b.copyCtx->login.tnno, b.copyCtx->session});
        lock.commit();
      }
      Transaction tx(c);
      readAll(c, QStringLiteral("SELECT AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO, AKESNO FROM T_AKES WHERE AKNO = ? "
                                "ORDER BY AKESSEQ"),
              {dealNo});
      // The deal's previous KAKUDO is read before the header is overwritten.
      c.scalar(QStringLiteral("SELECT COALESCE(KAKUDO, 0) FROM M_AK WHERE AKNO = ?"), {dealNo});
      // Null staff member or KAKUDO is written as 0.
      c.execute(QStringLiteral("UPDATE M_AK SET AKNAME = ?, TNNO = ?, CSNO = ?, JCYM = ?, URYM = ?, AKESSEQ = 1, "
                               "KAKUDO = ?, LVYMD = NULL, NVYMD = NULL, DLYMD = NULL, DEL_FLG = 0 WHERE AKNO = ?"),
                {input->akname, input->tnno.value_or(0), input->csno, input->jcym, input->urym, input->kakudo.value_or(0),
                 dealNo});
      // Every estimate row of the deal is deleted here and inserted again from the grid rows
      // further down.
      c.execute(QStringLiteral("DELETE FROM T_AKES WHERE AKNO = ?"), {dealNo});
      for (int no : *documents) {
        c.execute(QStringLiteral("DELETE FROM T_AKESBR WHERE AKESNO = ? AND AKNO = ?"), {no, dealNo});
        // The header must be in the cache; before() loaded it for each listed document.
        const EstimateHeader h = *cache->header(no);
        c.execute(QStringLiteral("UPDATE T_AKES_D SET CSNO = ?, CSNAME = ?, CSTNNAME = ?, DELI_PLACE = ?, DELI_DATE = ?, "
                                 "PAYMENT = ?, LIMITDATE = ?, PRINTYMD = NULL, ESNO = ?, TAX = ?, LEASE = ?, "
                                 "LEASE_RATE = NULL, LEASE_CP = NULL, CTLEASE_RATE = NULL, NOTES = NULL "
                                 "WHERE AKESNO = ? AND AKNO = ?"),
                  {h.csno, h.csName, h.cstnName, h.deliPlace, h.deliDate, h.payment, h.limitDate, h.esNo, h.tax ? 1 : 0,
                   h.lease ? 1 : 0, no, dealNo});
        const QMap<int, EstimateLine> lines = cache->lines(no);
        // Each document's lines are inserted again from the cache, the map key giving AKBRSEQ.
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
          c.execute(QStringLiteral("INSERT INTO T_AKESBR (AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, "
                                   "MONEY, SD_PRICE, COST, FIELDS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {no, dealNo, it.key(), h.csno, it->name, it->amount, it->unit, it->unitPrice.toLongLong(),
                     it->money.toLongLong(), it->sdPrice.toLongLong(), it->cost.toLongLong(), it->fields});
      }
      QStringList kept;
      QVariantList params{dealNo};
      for (const DealGridRow& r : input->rows)
        if (!r.akesno.isEmpty()) {
          kept << QStringLiteral("?");
          params << r.akesno.toInt();
        }
      // Documents of the deal that no grid row keeps are deleted: grid documents 7 and 9 give "
      // AND AKESNO NOT IN (?,?)" with params {dealNo, 7, 9}; no kept document deletes all of them.
      const QString notIn = kept.isEmpty() ? QString() : QStringLiteral(" AND AKESNO NOT IN (") + kept.join(u',') + u')';
      c.execute(QStringLiteral("DELETE FROM T_AKES_D WHERE AKNO = ?") + notIn, params);
      c.execute(QStringLiteral("DELETE FROM T_AKESBR WHERE AKNO = ?") + notIn, params);
      // Rows are numbered from 1 in grid order, and the count is the bare save's row count.
      int seq = 0;
      for (const DealGridRow& r : input->rows)
        c.execute(QStringLiteral("INSERT INTO T_AKES (AKNO, AKESSEQ, AKESYMD, URIAGE, ARARI, AKESTNNO, AKESNO) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {dealNo, ++seq, r.akesymd, r.uriage, r.arari, r.akestnno.toInt(),
                   r.akesno.isEmpty() ? QVariant(QMetaType::fromType<int>()) : QVariant(r.akesno.toInt())});
      tx.commit();
      {
        // The lock row is removed in its own committed transaction after the main one.
        Transaction unlock(c);
        c.execute(QStringLiteral("DELETE FROM T_HAITA WHERE EXTNNO = ? AND DISPNO = 4 AND EXSESSION = ?"),
                  {b.copyCtx->login.tnno, b.copyCtx->session});
        unlock.commit();
      }
      return qint64(seq);
    };
    ops.push_back(save);
  }

  // The customer list and the deal list with no department: opened, searched again (the time
  // to the first screen of rows and the whole fill) and printed to the preview.
  {
    // Describes one list screen through functions, so addList can build the same rows for both
    // lists.
    struct ListRows {
      QString title;
      std::function<QWidget*()> make;
      std::function<QPushButton*(QWidget*)> search;
      std::function<QPushButton*(QWidget*)> print;
      std::function<int(QWidget*)> rows;
      std::function<ListQuery()> query;
      std::function<QMetaObject::Connection(QWidget*, std::function<void()>)> onFirstRows;
    };
    // Pushes five rows per list in this order: open, first screen of a search, whole fill of a
    // search, print to the preview, and close.
    const auto addList = [&](const ListRows& l) {
      auto list = std::make_shared<std::unique_ptr<QWidget>>();
      // Any earlier window is deleted first; the fixed 1280x700 size keeps the visible area the
      // same on every run.
      auto openList = [&b, list, l] {
        closeAndDelete(*list);
        b.loginAs(*b.ctx, kAdmin, 0, 0);
        list->reset(l.make());
        (*list)->resize(1280, 700);
        (*list)->show();
        paintNow();
        return qint64(l.rows(list->get()));
      };
      auto lists = [&db] {
        readAll(db, kDepartments, {1});
      };
      Op open{l.title + QStringLiteral(": no department (open)"), QStringLiteral("open"), 1000};
      open.screen = openList;
      // The open row deletes its window after each run, so each run builds a new one.
      open.after = [list] { closeAndDelete(*list); };
      open.sql = [&db, lists, l] {
        return inOneTransaction(db, [&] {
          lists();
          const ListQuery q = l.query();
          return readAll(db, q.sql, q.params);
        });
      };
      ops.push_back(open);

      auto clicked = std::make_shared<QElapsedTimer>();
      auto firstShown = std::make_shared<double>(0);
      // firstShown is -1 until the first rows signal fires; only the first firing after the click
      // is kept, and the connection is dropped after each search. A search that never signals
      // leaves -1.
      auto search = [list, clicked, firstShown, l] {
        *firstShown = -1;
        QMetaObject::Connection c = l.onFirstRows(list->get(), [clicked, firstShown] {
          if (*firstShown < 0) *firstShown = msSince(*clicked);
        });
        clicked->start();
        l.search(list->get())->click();
        paintNow();
        QObject::disconnect(c);
        return qint64(l.rows(list->get()));
      };
      // After the open row the window is gone, so the first search row opens it again, untimed, in
      // before().
      auto ensureList = [list, openList] {
        if (!*list) openList();
      };
      auto firstRowAt = std::make_shared<double>(0);
      Op first{l.title + QStringLiteral(": no department, first screen (search)"), QStringLiteral("first screen"), 100};
      first.before = ensureList;
      first.screen = search;
      first.screenTime = [firstShown] { return *firstShown; };
      // The bare side reads every row but counts the time to the first one; column values are not
      // fetched.
      first.sql = [&db, l, firstRowAt] {
        return inOneTransaction(db, [&] {
          QElapsedTimer t;
          t.start();
          const ListQuery q = l.query();
          QSqlQuery r = db.exec(q.sql, q.params);
          qint64 rows = 0;
          while (r.next()) {
            if (rows++ == 0) *firstRowAt = msSince(t);
          }
          return rows;
        });
      };
      first.sqlTime = [firstRowAt] { return *firstRowAt; };
      ops.push_back(first);

      Op whole{l.title + QStringLiteral(": no department, whole fill (search)"), QStringLiteral("fill"), 1000};
      whole.before = ensureList;
      whole.screen = search;
      whole.sql = [&db, l] {
        return inOneTransaction(db, [&] {
          const ListQuery q = l.query();
          return readAll(db, q.sql, q.params);
        });
      };
      ops.push_back(whole);

      Op print{l.title + QStringLiteral(" print: no department, to the preview"), QStringLiteral("report"), 1000, false};
      // The print works on a filled list: any missing window is opened and searched untimed first.
      print.before = [list, openList, search] {
        if (!*list) openList();
        search();
      };
      print.screen = [&b, list, l] {
        const qsizetype before = b.dialogs.shown.size();
        l.print(list->get())->click();
        // As with the daily report, a preview is detected by a new dialog in the runner's list.
        if (b.dialogs.shown.size() == before) throw std::runtime_error("the list print showed no preview");
        return qint64(l.rows(list->get()));
      };
      ops.push_back(print);
      ops.push_back(Op{QStringLiteral("(") + l.title + QStringLiteral(" closed)")});
      ops.back().screen = [list] {
        closeAndDelete(*list);
        return qint64(0);
      };
    };
    ListRows cs;
    cs.title = QStringLiteral("customer list");
    // The new window is owned by the unique_ptr it is reset into.
    cs.make = [&ctx] { return new frmCSList(ctx); };
    cs.search = [](QWidget* w) { return static_cast<frmCSList*>(w)->cmdSearch; };
    cs.print = [](QWidget* w) { return static_cast<frmCSList*>(w)->cmdPrint; };
    cs.rows = [](QWidget* w) { return static_cast<frmCSList*>(w)->spdList->maxRows(); };
    cs.query = [&ctx] { return mdlGetSQL_CS(ctx, CustomerListFilter{}); };
    // Connected with the widget as context, so the connection ends with the widget; paintNow runs
    // before the callback so the recorded time includes painting the first rows.
    cs.onFirstRows = [](QWidget* w, std::function<void()> f) {
      return QObject::connect(static_cast<frmCSList*>(w), &frmCSList::firstRowsShown, w, [f] {
        paintNow();
        f();
      });
    };
    addList(cs);
    ListRows ak;
    ak.title = QStringLiteral("deal list");
    ak.make = [&ctx] {
      auto* w = new frmAKList(ctx);
      // The from-date box is left without a date before the first search.
      w->dtpFrom->setHasValue(false);
      return w;
    };
    ak.search = [](QWidget* w) { return static_cast<frmAKList*>(w)->cmdSearch; };
    ak.print = [](QWidget* w) { return static_cast<frmAKList*>(w)->cmdPrint; };
    ak.rows = [](QWidget* w) { return static_cast<frmAKList*>(w)->spdList->maxRows(); };
    ak.query = [&ctx] { return mdlGetSQL_AK(ctx, DealListFilter{}); };
    ak.onFirstRows = [](QWidget* w, std::function<void()> f) {
      return QObject::connect(static_cast<frmAKList*>(w), &frmAKList::firstRowsShown, w, [f] {
        paintNow();
        f();
      });
    };
    addList(ak);
  }
}
