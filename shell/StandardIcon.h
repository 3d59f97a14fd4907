#pragma once

#include <QIcon>
#include <QStyle>

// A standard icon of the application's style (the day and week arrows, the folder), made once
// a run: the style decodes its image files anew each time it is asked, which took a tenth of
// the opening of a small dialog.
QIcon PNX_StandardIcon(QStyle::StandardPixmap which);
