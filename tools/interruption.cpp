#include "tools/interruption.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include "kelda/platform/storage/atomic_file.h"

namespace kelda::tools {
namespace {

// The workers running, for the signal handler (0 where a place is free). `kelda convert`
// runs at most 256 at once.
constexpr int kWorkers = 256;
std::atomic<pid_t> workers[kWorkers];

void onInterruption(int signal) {
  for (auto& worker : workers)
    if (pid_t pid = worker.load(); pid > 0) ::kill(pid, SIGTERM);
  for (auto& worker : workers)
    if (pid_t pid = worker.load(); pid > 0) ::waitpid(pid, nullptr, 0);
  storage::removeTemporariesInFlight();
  ::_exit(128 + signal);
}

sigset_t interruptions() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void handleInterruptions() {
  struct sigaction action {};
  action.sa_handler = onInterruption;
  action.sa_mask = interruptions();
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGXFSZ, SIG_IGN);
}

pid_t forkWorker() {
  // No handler runs between the fork and the bookkeeping on either side.
  const sigset_t blocked = interruptions();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &blocked, &before);
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    for (auto& worker : workers) worker.store(0);  // the siblings are the parent's to end
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before the request took effect.
    if (::getppid() != parent) ::_exit(128 + SIGTERM);
  } else if (pid > 0) {
    for (auto& worker : workers) {
      pid_t expected = 0;
      if (worker.compare_exchange_strong(expected, pid)) break;
    }
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return pid;
}

void forgetWorker(pid_t pid) {
  for (auto& worker : workers) {
    pid_t expected = pid;
    if (worker.compare_exchange_strong(expected, 0)) break;
  }
}

}  // namespace kelda::tools
