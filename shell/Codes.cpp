/*
 * Fills a list with the customer-rank codes 0 to 4, optionally with their notes, or with the
 * deal-likelihood list, each entry's data its code, and selects the first entry.
 */
#include "shell/Codes.h"

#include <QComboBox>
#include <QStringList>

void PNX_ComboSet_CSRank(QComboBox* cmb, bool bWithText) {
  cmb->clear();
  for (int code = 0; code <= 4; ++code)
    cmb->addItem(PNX_CSRankText(QString::number(code)) + (bWithText ? PNX_CSRankNote(code) : QString()), code);
  cmb->setCurrentIndex(0);
}

void PNX_ComboSet_AKRank(QComboBox* cmb) {
  cmb->clear();
  for (const QString& text : PNX_AKRankList().split(u'\t')) cmb->addItem(text, PNX_AKRankCode(text));
  cmb->setCurrentIndex(0);
}
