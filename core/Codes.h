#pragma once

#include <QString>
#include <QVariant>

// Codes stored as small numbers and the texts screens, prints and CSV files show for them,
// amounts of money, and the fiscal year around a month. Nothing here touches the database;
// the lists that offer the codes are filled by shell/Codes.h.

// Customer rank M_CS.RANK: 0 "-", 1 "A" (重要), 2 "B" (優良), 3 "C" (通常), 4 "D" (休眠).
// The note beside a rank in its list ("(重要)" for 1 ...); empty for 0 and any other code.
QString PNX_CSRankNote(int code);
QString PNX_CSRankText(const QString& code);
// The rank texts in list order ("-" first) joined by TAB.
QString PNX_CSRankList();
int PNX_CSRankCode(const QString& text);

// Deal likelihood M_AK.KAKUDO, in list order: 0 "-", 5 "G", 4 "A", 3 "B", 2 "C", 1 "D", 255 "NG".
// The likelihood texts in list order joined by TAB (for a grid's drop-down cell column).
QString PNX_AKRankList();
QString PNX_AKRankText(const QString& code);
int PNX_AKRankCode(const QString& text);

// Activity kind M_CT.KBN1 (1 訪問, 2 社内, 3 移動, 4 休暇) and entry status M_DV.STATUS
// (1 予定, 2 実績, 3 取消, also the second kind M_CT.KBN2); empty for any other code.
inline constexpr int kDRKindCount = 4;    // the kinds are 1 to kDRKindCount
inline constexpr int kDRStatusCount = 3;  // the statuses are 1 to kDRStatusCount
QString PNX_DRKindText(int kind);
QString PNX_DRStatusText(int status);

// The master table of a CSV import or export (the CSV screen passes its option's position + 1).
enum class CSVTableKind { CS = 1, AK, CSTN, TN, BS, BM, CT, DV, HL, KENALL };
// The list whose grid is saved as CSV; None while no save is under way.
enum class CSVOutKind { None = 0, CSList = 1, AKList = 2, AZList = 3 };
// 顧客, 案件, 顧客担当, 担当者, 事業所, 部門, 分類カテゴリ, 分類, 休日, 郵便番号簿.
QString PNX_CSVTableTitle(CSVTableKind kind);

// Money is fixed point with four decimal places, as NUMERIC(18,4) holds it: a 64-bit count
// of ten-thousandths of a yen.
inline constexpr qint64 kCurrencyScale = 10000;
// Reads an amount ("1,234,567", "-1500", " 12.5 ", "+3"); false for anything else, also for
// an amount beyond the fixed-point range. More than four decimals round half to even.
bool PNX_ParseCurrency(const QString& text, qint64& value);
// A decimal column as Db::execExact gives it: the driver hands over the shortest text of a
// double, so a round amount comes as "1e+06"; rounded to four places. False for Null and for
// anything that is not a number.
bool PNX_DbCurrency(const QVariant& v, qint64& value);
// A value as a fixed-point amount (also a decimal read from the database), 0 when it is not
// a number.
qint64 PNX_CCurSafe(const QVariant& v);
// An amount with thousands separators and no decimals ("#,#0"); a fraction is rounded, a half
// away from zero. Empty when s is not a number.
QString PNX_FormatAmount(const QString& s);
// The amount in thousands: rounded to a whole number (half to even), divided by 1000 towards
// zero; "0" when s is not a number; with bFormat (and a number) formatted as above.
QString PNX_ToThousand(const QString& s, bool bFormat);

// The twelve months (YYYYMM) of the fiscal year that holds ym ("YYYY/MM"), for an office
// whose fiscal year begins with accountMonth (1-12). False, with both empty, when ym is no
// month or accountMonth is outside 1-12.
bool PNX_GetYearRange(const QString& ym, int accountMonth, QString& fromYM, QString& toYM);
