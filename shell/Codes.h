#pragma once

#include "core/Codes.h"

class QComboBox;

// The lists that offer the codes of core/Codes.h, item data the code.

// Customer rank: "-", "A" .. "D", with bWithText each with its note ("A(重要)").
void PNX_ComboSet_CSRank(QComboBox* cmb, bool bWithText);
// Deal likelihood in list order: "-", "G", "A", "B", "C", "D", "NG".
void PNX_ComboSet_AKRank(QComboBox* cmb);
