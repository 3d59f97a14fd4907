#pragma once

#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the test program with a message when the step it guards has not returned within
// `limit`: a check that must answer at once fails plainly instead of hanging the run.
class Watchdog {
 public:
  Watchdog(const char* what, std::chrono::seconds limit) {
    m_thread = std::thread([this, what, limit] {
      std::unique_lock lock(m_mutex);
      if (!m_done.wait_for(lock, limit, [this] { return m_finished; }))
        qFatal("blocked: %s did not return within %lld s", what, static_cast<long long>(limit.count()));
    });
  }
  ~Watchdog() {
    {
      std::lock_guard lock(m_mutex);
      m_finished = true;
    }
    m_done.notify_all();
    m_thread.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_finished = false;
  std::thread m_thread;
};
