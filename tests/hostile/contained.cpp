/*
 * Forks, runs a check in the child under limits, and brings the outcome back as one string. The
 * child sets its limits before it calls the check, writes the verdict to a pipe and exits. The
 * parent reads the pipe to its end and only then reaps the child. Death by a signal or a nonzero
 * status takes the place of any verdict received.
 */
#include "tests/hostile/contained.h"

#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#define KELDA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELDA_ASAN 1
#endif
#endif

namespace kelda::test {
namespace {

#ifndef KELDA_ASAN
// The first number of statm is the total size in pages, hence the factor.
size_t addressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}
#endif

// The child's verdict travels back through a pipe; an empty message means success.
void runChild(const std::function<std::string()>& check, int out, size_t extraBytes,
              unsigned seconds) {
#ifndef KELDA_ASAN
  rlim_t limit = addressSpaceInUse() + extraBytes;
  rlimit memory{limit, limit};
  setrlimit(RLIMIT_AS, &memory);
#else
  (void)extraBytes;
#endif
  alarm(seconds);
  std::string verdict;
  try {
    verdict = check();
  } catch (const std::bad_alloc&) {
    verdict = "ran out of memory (std::bad_alloc)";
  } catch (const std::exception& e) {
    verdict = std::string("threw: ") + e.what();
  }
  for (size_t at = 0; at < verdict.size();) {
    ssize_t n = write(out, verdict.data() + at, verdict.size() - at);
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  // _exit skips exit handlers and stream flushing, which belong to the test process that was
  // copied.
  _exit(0);
}

}  // namespace

std::string runContained(const std::function<std::string()>& check, size_t extraBytes,
                         unsigned seconds) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return std::string("pipe failed: ") + strerror(errno);
  pid_t child = fork();
  if (child < 0) return std::string("fork failed: ") + strerror(errno);
  if (child == 0) {
    close(pipeEnds[0]);
    runChild(check, pipeEnds[1], extraBytes, seconds);
  }
  // While the parent holds this end open, read would never see the end of the pipe.
  close(pipeEnds[1]);
  std::string verdict;
  char buffer[4096];
  // Reading comes before waitpid because a child whose verdict is larger than the pipe holds would
  // block in write and never exit.
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) verdict.append(buffer, n);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) {
    int number = WTERMSIG(status);
    return number == SIGALRM ? "did not finish within " + std::to_string(seconds) + " s"
                             : std::string("died of signal ") + strsignal(number);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  return verdict;
}

}  // namespace kelda::test
