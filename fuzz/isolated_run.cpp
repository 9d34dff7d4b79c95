#include "isolated_run.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The coverage counters of a coverage-instrumented build (absent elsewhere) and the leak
// checker of a build with one.
extern "C" {
extern uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern uint8_t __stop___sancov_cntrs[] __attribute__((weak));
int __lsan_do_recoverable_leak_check() __attribute__((weak));
}

namespace fuzz {

namespace {

constexpr int kLeakStatus = 23;

// Memory the copy and this process share: what the body returned, and the counters.
struct Shared {
  uint8_t* base = nullptr;
  size_t counters = 0;
  size_t size = 0;

  Shared() {
    if (+__start___sancov_cntrs && +__stop___sancov_cntrs > +__start___sancov_cntrs)
      counters = static_cast<size_t>(__stop___sancov_cntrs - __start___sancov_cntrs);
    size = sizeof(size_t) + kMaxResult + counters;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
      std::perror("fuzz: shared memory for the isolated runs");
      std::abort();
    }
    base = static_cast<uint8_t*>(p);
  }
  size_t& ResultSize() { return *reinterpret_cast<size_t*>(base); }
  uint8_t* Result() { return base + sizeof(size_t); }
  uint8_t* Counters() { return Result() + kMaxResult; }
};

Shared& TheShared() {
  static Shared* shared = new Shared();
  return *shared;
}

}  // namespace

std::vector<uint8_t> RunIsolated(const std::function<std::vector<uint8_t>()>& body,
                                 bool leak_check) {
  Shared& shared = TheShared();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fuzz: fork");
    std::abort();
  }
  if (pid == 0) {
    // The copy ends with this process, also when a time limit ends this one.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::vector<uint8_t> result = body();
    if (leak_check && __lsan_do_recoverable_leak_check && __lsan_do_recoverable_leak_check())
      _exit(kLeakStatus);
    const size_t n = result.size() < kMaxResult ? result.size() : kMaxResult;
    shared.ResultSize() = n;
    if (n) std::memcpy(shared.Result(), result.data(), n);
    if (shared.counters) std::memcpy(shared.Counters(), __start___sancov_cntrs, shared.counters);
    std::fflush(nullptr);
    _exit(0);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("fuzz: waitpid");
      std::abort();
    }
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    if (WIFSIGNALED(status))
      std::fprintf(stderr, "fuzz: the input's run ended by signal %d\n", WTERMSIG(status));
    else if (WEXITSTATUS(status) == kLeakStatus)
      std::fprintf(stderr, "fuzz: the input's run leaked memory (report above)\n");
    else
      std::fprintf(stderr, "fuzz: the input's run failed with status %d\n", WEXITSTATUS(status));
    __builtin_trap();
  }
  if (shared.counters) std::memcpy(__start___sancov_cntrs, shared.Counters(), shared.counters);
  return std::vector<uint8_t>(shared.Result(), shared.Result() + shared.ResultSize());
}

}  // namespace fuzz

// Every copy starts with this process's memory, and making the copy costs time with each page
// of it: the freed memory kept back to catch late uses is held small (each copy lives for one
// input, so late uses within it are still caught).
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
