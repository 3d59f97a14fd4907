#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "core/RecordEdit.h"

// The estimate documents of the deal editor that is open: created with the editor, emptied
// when it closes. The estimate sheet loads a document here, edits it here and writes it back
// here; the deal save stores what is here (EstimateStore). Values are held as the user typed
// them (texts), so a "^" or a "'" inside a value is an ordinary character.
//
// A document's key is its AKESNO once stored (1 and up), or a temporary key -1, -2, ... for a
// document made in the sheet and not stored yet (newTemporaryKey). 0 never names a document.
//
// A stored document also keeps its rows as the database held them when it was read or last
// stored (storedHeader, storedLines, each column as read): a value the user leaves alone is
// written back as that, never as the cache's text of it (EstimateStore).

// The header of a document (a T_AKES_D row).
struct EstimateHeader {
  int csno = 0;
  QString csName;      // CSNAME 顧客名; texts as stored, blanks kept
  QString cstnName;    // CSTNNAME 顧客担当者名
  QString deliPlace;   // DELI_PLACE 納入場所
  QString deliDate;    // DELI_DATE 納入期日 (free text)
  QString payment;     // PAYMENT 支払方法
  QString limitDate;   // LIMITDATE 見積有効期限 (free text)
  QString printYmd;    // PRINTYMD 前回発行日, 'yyyymmdd' or empty
  QString esNo;        // ESNO 見積番号
  bool tax = false;    // TAX: true prices include tax (税込), false tax is added (税別)
  bool lease = false;  // LEASE: true lease figures hidden (非表示), false shown (表示)
  QString leaseCp;     // LEASE_CP リース会社
  QString leaseRate;   // LEASE_RATE リース料率, percent as typed or stored (stored only when numeric)
  QString ctLeaseRate; // CTLEASE_RATE 契約リース料率, percent as typed
  QString notes;       // NOTES 備考, CR LF kept
  QString issueYmd;    // the issue date chosen for printing, 'yyyymmdd' or empty; never stored

  bool operator==(const EstimateHeader&) const = default;
};

// One line of a document (a T_AKESBR row); the figures as typed.
struct EstimateLine {
  QString name;       // NAME 商品名
  QString amount;     // AMOUNT 数量 (decimals kept)
  QString unit;       // UNIT 単位
  QString unitPrice;  // UNIT_PRICE 単価 (stored whole yen)
  QString money;      // MONEY 金額
  QString sdPrice;    // SD_PRICE 標準価格
  QString cost;       // COST 原価
  QString fields;     // FIELDS row style "align~bold~comment", empty for none

  bool operator==(const EstimateLine&) const = default;
};

// New: to be inserted under a new number at the deal save. Stored: in the database; the deal
// save writes what the user changed in it.
enum class EstimateState { New, Stored };

class EstimateCache {
 public:
  // The header of a key; nullptr when none is cached.
  const EstimateHeader* header(int key) const;
  bool hasHeader(int key) const { return header(key) != nullptr; }
  void setHeader(int key, const EstimateHeader& header);

  // The lines of a key by line number (1-based; gaps allowed).
  QMap<int, EstimateLine> lines(int key) const;
  // Replaces every line of the key. `readAs` gives for each line number the number (AKBRSEQ)
  // of the stored line it was read as, 0 for a line added since; without it, each line is the
  // one read under its own number.
  void setLines(int key, const QMap<int, EstimateLine>& lines, const QMap<int, int>& readAs = {});
  // Adds or replaces one line; it stays the line read under the number it replaces.
  void setLine(int key, int lineNo, const EstimateLine& line);
  // The number of the stored line that line `lineNo` was read as; 0 for a line added since.
  int lineReadAs(int key, int lineNo) const;

  // The state of a key; none when the key has no state (not opened since the editor opened).
  std::optional<EstimateState> state(int key) const;
  void setState(int key, EstimateState state);

  // A fingerprint of the document as the database held it when it was read into the cache or
  // last stored from it; empty when none is known (a new document). The deal save refuses to
  // write a document whose stored fingerprint is no longer this one: another user changed it.
  QByteArray storedPrint(int key) const;
  void setStoredPrint(int key, const QByteArray& print);

  // The document's rows as the database held them when it was read or last stored: the
  // header's columns and each line's by its AKBRSEQ, by name, each value as the driver gave it.
  // Empty for a document never read.
  ColumnValues storedHeader(int key) const;
  QMap<int, ColumnValues> storedLines(int key) const;
  void setStored(int key, const ColumnValues& header, const QMap<int, ColumnValues>& lines);

  // Takes the key's header and lines as they are now as the document as read (from the
  // database, or as last stored from here), each line the one stored under its number;
  // unchangedSinceRead() tells whether they still are (the issue date, never stored, and the
  // customer, which the deal decides, aside): a deal save then leaves the stored document alone.
  void markAsRead(int key);
  bool unchangedSinceRead(int key) const;
  // The header and lines as read (markAsRead): what the store compares the cached ones with.
  // nullptr when the key was never read.
  const EstimateHeader* readHeader(int key) const;
  QMap<int, EstimateLine> readLines(int key) const;
  // The first of -1, -2, -3 ... that holds no header.
  int newTemporaryKey() const;
  // Whether the key holds anything (header, lines or state).
  bool contains(int key) const;
  QList<int> keys() const;
  // Forgets a key (header, lines, state and fingerprint): the next sheet reads it again.
  void remove(int key);
  void clear();

 private:
  struct Entry {
    std::optional<EstimateHeader> header;
    QMap<int, EstimateLine> lines;
    std::optional<EstimateState> state;
    QByteArray storedPrint;
    std::optional<EstimateHeader> readHeader;
    QMap<int, EstimateLine> readLines;
    QMap<int, int> readAs;  // line number -> AKBRSEQ read as, where not its own number
    ColumnValues storedHeader;
    QMap<int, ColumnValues> storedLines;
  };
  QMap<int, Entry> m_entries;
};
