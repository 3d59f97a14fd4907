#include "LiveObjects.h"

#include <QObject>
#include <QStringList>
#include <QThread>
#include <mutex>
#include <unordered_set>

// Qt's hook table for tools that watch objects (QtCore's qhooks_p.h, not installed with the
// public headers): slot 3 is called from every QObject constructor, slot 4 from every
// destructor.
extern "C" quintptr qtHookData[];

namespace {

constexpr int kAddQObject = 3;
constexpr int kRemoveQObject = 4;
using ObjectHook = void (*)(QObject*);

std::mutex g_mutex;
std::unordered_set<QObject*>* g_live = nullptr;
QThread* g_thread = nullptr;
quintptr g_previousAdd = 0;
quintptr g_previousRemove = 0;

void added(QObject* o) {
  // Pool threads come and go on their own time; the screens live on the main thread.
  if (QThread::currentThread() == g_thread) {
    std::lock_guard lock(g_mutex);
    if (g_live) g_live->insert(o);
  }
  if (g_previousAdd) reinterpret_cast<ObjectHook>(g_previousAdd)(o);
}

void removed(QObject* o) {
  {
    std::lock_guard lock(g_mutex);
    if (g_live) g_live->erase(o);
  }
  if (g_previousRemove) reinterpret_cast<ObjectHook>(g_previousRemove)(o);
}

}  // namespace

LiveObjects::LiveObjects() {
  std::lock_guard lock(g_mutex);
  if (g_live) qFatal("LiveObjects: one at a time");
  g_live = new std::unordered_set<QObject*>;
  g_thread = QThread::currentThread();
  g_previousAdd = qtHookData[kAddQObject];
  g_previousRemove = qtHookData[kRemoveQObject];
  qtHookData[kAddQObject] = reinterpret_cast<quintptr>(&added);
  qtHookData[kRemoveQObject] = reinterpret_cast<quintptr>(&removed);
}

LiveObjects::~LiveObjects() {
  std::lock_guard lock(g_mutex);
  qtHookData[kAddQObject] = g_previousAdd;
  qtHookData[kRemoveQObject] = g_previousRemove;
  delete g_live;
  g_live = nullptr;
}

QMap<QString, int> LiveObjects::byClass() const {
  std::lock_guard lock(g_mutex);
  QMap<QString, int> counts;
  // Read between actions, when no object is half made or half gone.
  for (QObject* o : *g_live) {
    const char* name = o->metaObject()->className();
    // Qt's pool threads (image scaling, among others) end by themselves after a while idle,
    // and the pool holds at most one per processor.
    if (qstrcmp(name, "QThreadPoolThread") == 0) continue;
    ++counts[QString::fromLatin1(name)];
  }
  return counts;
}

int LiveObjects::total() const {
  std::lock_guard lock(g_mutex);
  return int(g_live->size());
}

QStringList LiveObjects::growth(const QMap<QString, int>& before, const QMap<QString, int>& after) {
  QStringList lines;
  for (auto it = after.cbegin(); it != after.cend(); ++it) {
    const int grew = it.value() - before.value(it.key());
    if (grew > 0) lines << QStringLiteral("%1 +%2").arg(it.key()).arg(grew);
  }
  return lines;
}
