#pragma once

class QComboBox;

// The name box of 集計変更 and 検索条件編集: an editable list of the user's saved entries
// whose text is the name the next 追加 or 更新 saves under.
//
// A typed name stays a typed name: Qt's editable list would take a typed name that equals an
// entry as a pick of that entry when the box loses the focus or Enter is pressed, and a pick
// hides or greys the editor, so the press of 追加 or 更新 that took the focus did nothing.
// Only a choice from the list (or 検索) picks an entry.
//
// The box holds one line of at most kNamedListMaxName characters: of a key, an input method's
// text or a paste only what fits goes in (in a full box the text and the caret stay as they
// were), and a pasted line break becomes a blank.
void PNX_SetUpNameBox(QComboBox* cmb);
