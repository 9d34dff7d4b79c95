#include "isolated_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
constexpr int kNoWordStatus = 24;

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

// Copying the process costs time with every page-table entry of its written memory: where
// its anonymous memory (the sanitizer's shadow included) is mostly in use, it is gathered into
// huge pages, so that a copy shares each 2 MB with one entry (a page the copy writes is still
// copied alone). Memory keeps being mapped while the fuzzer runs: this is done again now and
// then.
void GatherIntoHugePages() {
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return;
  constexpr unsigned long kHuge = 2ul << 20, kPage = 4096;
  // The address sanitizer's shadow (of x86-64 Linux): one mapping of terabytes, split by earlier
  // gatherings, where each 8 bytes of memory have a byte at (address >> 3) + kShadowFrom.
  constexpr unsigned long kShadowFrom = 0x7fff8000, kShadowTo = 0x10007fff8000;
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && defined(__x86_64__)
  constexpr bool kShadowed = true;
#else
  constexpr bool kShadowed = false;
#endif
#else
  constexpr bool kShadowed = false;
#endif
  std::vector<std::pair<unsigned long, unsigned long>> anonymous, shadowed;
  char line[512];
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long from = 0, to = 0, offset = 0;
    char perms[5] = {};
    int inode = -1, n = 0;
    if (std::sscanf(line, "%lx-%lx %4s %lx %*s %d %n", &from, &to, perms, &offset, &inode, &n) < 5)
      continue;
    if (perms[0] != 'r' || perms[1] != 'w' || perms[3] != 'p') continue;
    if (kShadowed && from >= kShadowFrom && to <= kShadowTo) continue;
    if (kShadowed) shadowed.emplace_back((from >> 3) + kShadowFrom, (to >> 3) + kShadowFrom);
    if (inode == 0 && (line[n] == '\n' || line[n] == 0 || line[n] == '['))
      anonymous.emplace_back(from, to);
  }
  std::fclose(maps);
  unsigned char resident[kHuge / kPage];
  unsigned long last = 0;
  auto gather = [&](unsigned long from, unsigned long to) {
    for (unsigned long a = std::max(from & ~(kHuge - 1), last); a < to; a += kHuge) {
      last = a + kHuge;
      void* p = reinterpret_cast<void*>(a);
      if (mincore(p, kHuge, resident) != 0) continue;  // not all of it mapped
      int in_use = 0;
      for (unsigned char r : resident) in_use += r & 1;
      if (in_use < static_cast<int>(sizeof resident) / 2) continue;
      madvise(p, kHuge, MADV_HUGEPAGE);
      madvise(p, kHuge, 25 /* MADV_COLLAPSE: now, not some time later */);
    }
  };
  for (const auto& [from, to] : anonymous) gather(from, to);
  std::sort(shadowed.begin(), shadowed.end());
  last = 0;
  for (const auto& [from, to] : shadowed) gather(from, to);
}

Shared& TheShared() {
  static Shared* shared = new Shared();
  return *shared;
}

// Copies that said they are done but may still be ending: the system takes their memory
// apart on another processor while this process goes on. Their statuses are collected on
// later runs, and at most kEnding of them are left at once.
constexpr size_t kEnding = 4;
std::vector<pid_t>& Ending() {
  static auto* ending = new std::vector<pid_t>();
  return *ending;
}

void Collect() {
  auto& ending = Ending();
  for (size_t i = 0; i < ending.size();) {
    int status = 0;
    const pid_t r = waitpid(ending[i], &status, ending.size() > kEnding ? 0 : WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR)) {
      ++i;
      continue;
    }
    ending.erase(ending.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace

std::vector<uint8_t> RunIsolated(const std::function<std::vector<uint8_t>()>& body,
                                 bool leak_check) {
  Shared& shared = TheShared();
  static uint64_t runs = 0;
  if (++runs <= 4096 ? (runs & (runs - 1)) == 0 : runs % 4096 == 0) GatherIntoHugePages();
  Collect();
  std::fflush(nullptr);
  // The copy writes a byte when its run went well; the end of the pipe without one means the
  // copy ended otherwise.
  int done[2];
  if (pipe2(done, O_CLOEXEC) != 0) {
    std::perror("fuzz: pipe");
    std::abort();
  }
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fuzz: fork");
    std::abort();
  }
  if (pid == 0) {
    // The copy ends with this process, also when a time limit ends this one.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(done[0]);
    const std::vector<uint8_t> result = body();
    if (leak_check && __lsan_do_recoverable_leak_check && __lsan_do_recoverable_leak_check())
      _exit(kLeakStatus);
    const size_t n = result.size() < kMaxResult ? result.size() : kMaxResult;
    shared.ResultSize() = n;
    if (n) std::memcpy(shared.Result(), result.data(), n);
    if (shared.counters) std::memcpy(shared.Counters(), __start___sancov_cntrs, shared.counters);
    std::fflush(nullptr);
    const char ok = 1;
    if (write(done[1], &ok, 1) != 1) _exit(kNoWordStatus);
    _exit(0);
  }
  close(done[1]);
  char word = 0;
  ssize_t got;
  while ((got = read(done[0], &word, 1)) < 0 && errno == EINTR) {
  }
  close(done[0]);
  if (got == 1) {
    Ending().push_back(pid);
  } else {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) {
        std::perror("fuzz: waitpid");
        std::abort();
      }
    }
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
