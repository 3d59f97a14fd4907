#include "shell/StandardIcon.h"

#include <QApplication>
#include <QHash>

QIcon PNX_StandardIcon(QStyle::StandardPixmap which) {
  // Kept to the end of the run: icons freed after the application object has gone may crash.
  static auto* const icons = new QHash<int, QIcon>;
  auto it = icons->constFind(which);
  if (it == icons->constEnd()) it = icons->insert(which, QApplication::style()->standardIcon(which));
  return *it;
}
