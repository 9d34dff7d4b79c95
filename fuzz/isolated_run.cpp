#include "isolated_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compare_hints.h"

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

// Memory this process, the copier and the copies share: the input handed over, who took it,
// what the body returned, the comparisons it made (compare_hints.h) and the counters.
struct Shared {
  struct Header {
    size_t input_size;
    uint32_t options;
    uint32_t leak_check;
    std::atomic<pid_t> running;  // the copy that took the last input
    size_t result_size;
  };
  uint8_t* base = nullptr;
  size_t counters = 0;
  size_t size = 0;

  Shared() {
    if (+__start___sancov_cntrs && +__stop___sancov_cntrs > +__start___sancov_cntrs)
      counters = static_cast<size_t>(__stop___sancov_cntrs - __start___sancov_cntrs);
    size = kInput + kMaxInput + kMaxResult + sizeof(hints::Table) + counters;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
      std::perror("fuzz: shared memory for the isolated runs");
      std::abort();
    }
    base = static_cast<uint8_t*>(p);
    new (base) Header{};
  }
  static constexpr size_t kInput = 64;
  Header& Head() { return *reinterpret_cast<Header*>(base); }
  uint8_t* Input() { return base + kInput; }
  uint8_t* Result() { return Input() + kMaxInput; }
  hints::Table& Hints() { return *reinterpret_cast<hints::Table*>(Result() + kMaxResult); }
  uint8_t* Counters() { return Result() + kMaxResult + sizeof(hints::Table); }
};
static_assert(sizeof(Shared::Header) <= Shared::kInput);

Shared& TheShared() {
  static Shared* shared = new Shared();
  return *shared;
}

// What the copier says of each copy that ended.
struct Report {
  pid_t pid;
  int status;
};

void Pipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) {
    std::perror("fuzz: pipe");
    std::abort();
  }
}

// Reads exactly n bytes (false at the end of the pipe).
bool ReadAll(int fd, void* to, size_t n) {
  auto* p = static_cast<char*>(to);
  while (n) {
    const ssize_t got = read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

// The private writable memory of this process: its own ranges, and (under the address
// sanitizer) the parts of the sanitizer's shadow that stand for them.
struct WritableRanges {
  using Range = std::pair<unsigned long, unsigned long>;
  std::vector<Range> anonymous;  // not backed by a file
  std::vector<Range> own;        // every private writable range but the shadow
  std::vector<Range> shadow;     // sorted
};

WritableRanges ReadWritableRanges() {
  WritableRanges out;
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return out;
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
  char line[512];
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long from = 0, to = 0, offset = 0;
    char perms[5] = {};
    int inode = -1, n = 0;
    if (std::sscanf(line, "%lx-%lx %4s %lx %*s %d %n", &from, &to, perms, &offset, &inode, &n) < 5)
      continue;
    if (perms[0] != 'r' || perms[1] != 'w' || perms[3] != 'p') continue;
    if (kShadowed && from >= kShadowFrom && to <= kShadowTo) continue;
    if (kShadowed) out.shadow.emplace_back((from >> 3) + kShadowFrom, (to >> 3) + kShadowFrom);
    out.own.emplace_back(from, to);
    if (inode == 0 && (line[n] == '\n' || line[n] == 0 || line[n] == '['))
      out.anonymous.emplace_back(from, to);
  }
  std::fclose(maps);
  std::sort(out.shadow.begin(), out.shadow.end());
  return out;
}

constexpr unsigned long kPage = 4096;

// Copying the process costs time with every page-table entry of its written memory: where
// the copier's anonymous memory (the sanitizer's shadow included) is in use for at least one
// 4 KB page in `sparse`, it is gathered into huge pages, so that a copy shares each 2 MB with
// one entry (a page the copy writes is still copied alone). The copier's memory does not
// change after that.
void GatherIntoHugePages(const WritableRanges& ranges, int sparse) {
  constexpr unsigned long kHuge = 2ul << 20;
  unsigned char resident[kHuge / kPage];
  unsigned long last = 0;
  auto gather = [&](unsigned long from, unsigned long to) {
    for (unsigned long a = std::max(from & ~(kHuge - 1), last); a < to; a += kHuge) {
      last = a + kHuge;
      void* p = reinterpret_cast<void*>(a);
      if (mincore(p, kHuge, resident) != 0) continue;  // not all of it mapped
      int in_use = 0;
      for (unsigned char r : resident) in_use += r & 1;
      if (in_use * sparse < static_cast<int>(sizeof resident)) continue;
      madvise(p, kHuge, MADV_HUGEPAGE);
      madvise(p, kHuge, 25 /* MADV_COLLAPSE: now, not some time later */);
    }
  };
  for (const auto& [from, to] : ranges.anonymous) gather(from, to);
  last = 0;
  for (const auto& [from, to] : ranges.shadow) gather(from, to);
}

// The pages a copy writes cost a fault and a copy of 4 KB each, some 600 in a copy of the
// client's cases: most are the same from one input to the next (the frame, the windows'
// pictures, the allocator's records). One copy in kLearnEvery notes, once it has handed its
// result back, which pages of the copier's memory it wrote; each copy then writes those ahead
// while it waits for its input, on its own processor, instead of within the run. Writing ahead
// breaks the sharing of a page without changing what it holds, and a range no longer mapped is
// refused by the system: a stale or wrong list costs time, never a wrong run.
struct WrittenPages {
  static constexpr uint32_t kMaxRuns = 16384;
  struct Run {
    unsigned long from;
    unsigned long pages;
  };
  std::atomic<uint32_t> count;
  Run runs[kMaxRuns];
};
constexpr int kLearnEvery = 32;
constexpr int kPopulateWrite = 23;  // MADV_POPULATE_WRITE

WrittenPages& NewWrittenPages() {
  void* p = mmap(nullptr, sizeof(WrittenPages), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                 -1, 0);
  if (p == MAP_FAILED) {
    std::perror("fuzz: shared memory for the written pages");
    _exit(1);
  }
  return *new (p) WrittenPages{};
}

// The pages of `ranges` this process has written since it was copied: present and no longer
// shared (the system's page map: bit 63 present, bit 56 mapped here alone).
void NoteWrittenPages(const WritableRanges& ranges, WrittenPages& out) {
  const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::vector<uint64_t> entries;
  uint32_t n = 0;
  auto scan = [&](unsigned long from, unsigned long to) {
    from &= ~(kPage - 1);
    const size_t pages = (to - from + kPage - 1) / kPage;
    entries.assign(pages, 0);
    const ssize_t got = pread(fd, entries.data(), pages * 8, static_cast<off_t>(from / kPage * 8));
    if (got <= 0) return;
    const size_t read = static_cast<size_t>(got) / 8;
    for (size_t i = 0; i < read && n < WrittenPages::kMaxRuns; ++i) {
      const uint64_t e = entries[i];
      if (!(e >> 63 & 1) || !(e >> 56 & 1)) continue;
      const unsigned long page = from + i * kPage;
      WrittenPages::Run& last = out.runs[n ? n - 1 : 0];
      if (n && last.from + last.pages * kPage == page)
        ++last.pages;
      else
        out.runs[n++] = {page, 1};
    }
  };
  out.count.store(0);
  for (const auto& [from, to] : ranges.own) scan(from, to);
  for (const auto& [from, to] : ranges.shadow) scan(from, to);
  out.count.store(n);
  close(fd);
}

// Writes ahead the pages copies wrote, until an input is waiting on `go`.
void WriteAhead(const WrittenPages& pages, int go) {
  const uint32_t n = std::min(pages.count.load(), WrittenPages::kMaxRuns);
  for (uint32_t i = 0; i < n; ++i) {
    if (i % 16 == 0) {
      pollfd ready{go, POLLIN, 0};
      if (poll(&ready, 1, 0) == 1) return;
    }
    const WrittenPages::Run r = pages.runs[i];
    madvise(reinterpret_cast<void*>(r.from), r.pages * kPage, kPopulateWrite);
  }
}

// A copy: writes ahead the pages copies before it wrote, waits for an input, runs it, hands
// back the result and the counters, says so and ends. A copy that learns which pages it writes
// writes none ahead (they would be taken for its own).
[[noreturn]] void RunCopy(IsolatedBody body, pid_t copier, int go, int taken, int done,
                          const WritableRanges& ranges, WrittenPages& written, bool learn) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != copier) _exit(0);
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  sigprocmask(SIG_UNBLOCK, &child, nullptr);
  if (!learn) WriteAhead(written, go);
  char word = 0;
  if (!ReadAll(go, &word, 1)) _exit(0);  // the process is gone
  close(go);
  Shared& shared = TheShared();
  const pid_t self = getpid();
  shared.Head().running.store(self);
  if (write(taken, &self, sizeof self) != sizeof self) _exit(kNoWordStatus);
  close(taken);
  // On the heap at its size, so that a read past its end is caught.
  const std::vector<uint8_t> input(shared.Input(), shared.Input() + shared.Head().input_size);
  hints::SetNoting(&shared.Hints());
  const std::vector<uint8_t> result = body(input, shared.Head().options);
  hints::SetNoting(nullptr);
  if (shared.Head().leak_check && __lsan_do_recoverable_leak_check &&
      __lsan_do_recoverable_leak_check())
    _exit(kLeakStatus);
  const size_t n = std::min(result.size(), kMaxResult);
  shared.Head().result_size = n;
  if (n) std::memcpy(shared.Result(), result.data(), n);
  if (shared.counters) std::memcpy(shared.Counters(), __start___sancov_cntrs, shared.counters);
  std::fflush(nullptr);
  const char ok = 1;
  if (write(done, &ok, 1) != 1) _exit(kNoWordStatus);
  if (learn) NoteWrittenPages(ranges, written);
  _exit(0);
}

// The copier: keeps one copy waiting for an input, makes the next when it is taken, and
// reports every copy that ends.
[[noreturn]] void RunCopier(IsolatedBody body, pid_t process, int go, int done, int reports) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != process) _exit(0);
  const WritableRanges ranges = ReadWritableRanges();
  GatherIntoHugePages(ranges, 8);
  WrittenPages& written = NewWrittenPages();
  int copies = 0;
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  sigprocmask(SIG_BLOCK, &child, nullptr);
  const int ended = signalfd(-1, &child, SFD_NONBLOCK | SFD_CLOEXEC);
  int taken[2];
  Pipe(taken);
  if (ended < 0) {
    std::perror("fuzz: signalfd");
    _exit(1);
  }
  const pid_t self = getpid();
  auto make = [&] {
    // Each copy starts with no coverage of its own.
    if (TheShared().counters) std::memset(__start___sancov_cntrs, 0, TheShared().counters);
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fuzz: fork");
      _exit(1);
    }
    if (pid == 0)
      RunCopy(body, self, go, taken[1], done, ranges, written, copies % kLearnEvery == 0);
    ++copies;
    return pid;
  };
  pid_t waiting = make();
  for (;;) {
    pollfd fds[2] = {{taken[0], POLLIN, 0}, {ended, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      _exit(1);
    }
    if (fds[0].revents & POLLIN) {
      pid_t pid = 0;
      if (ReadAll(taken[0], &pid, sizeof pid) && pid == waiting) waiting = make();
    }
    if (fds[1].revents & POLLIN) {
      signalfd_siginfo info;
      while (read(ended, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      }
      Report r{};
      while ((r.pid = waitpid(-1, &r.status, WNOHANG)) > 0) {
        if (write(reports, &r, sizeof r) != sizeof r) _exit(1);
        if (r.pid == waiting) waiting = make();
      }
    }
  }
}

// This process's side of the copiers: the ends of the pipes it keeps. Making a copy costs
// about as much as a short input's run: two copiers make them, on two processors, and whichever
// copy waits takes the next input.
struct Copier {
  static constexpr int kCopiers = 2;
  IsolatedBody body = nullptr;
  pid_t pids[kCopiers] = {};
  int go = -1, done = -1, reports = -1;

  void Start(IsolatedBody b) {
    Stop();
    int go_pipe[2], done_pipe[2], report_pipe[2];
    Pipe(go_pipe);
    Pipe(done_pipe);
    Pipe(report_pipe);
    std::fflush(nullptr);
    const pid_t process = getpid();
    for (pid_t& pid : pids) {
      pid = fork();
      if (pid < 0) {
        std::perror("fuzz: fork");
        std::abort();
      }
      if (pid == 0) {
        close(go_pipe[1]);
        close(done_pipe[0]);
        close(report_pipe[0]);
        RunCopier(b, process, go_pipe[0], done_pipe[1], report_pipe[1]);
      }
    }
    close(go_pipe[0]);
    close(done_pipe[1]);
    close(report_pipe[1]);
    body = b;
    go = go_pipe[1];
    done = done_pipe[0];
    reports = report_pipe[0];
  }
  bool Running() const { return pids[0] > 0; }
  // The copies waiting end with their copier, or with the end of the pipe they wait on.
  void Stop() {
    if (!Running()) return;
    for (pid_t& pid : pids) {
      kill(pid, SIGKILL);
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      pid = 0;
    }
    for (int fd : {go, done, reports}) close(fd);
  }
};

Copier& TheCopier() {
  static auto* copier = new Copier();
  return *copier;
}

[[noreturn]] void Failed(int status) {
  if (WIFSIGNALED(status))
    std::fprintf(stderr, "fuzz: the input's run ended by signal %d\n", WTERMSIG(status));
  else if (WEXITSTATUS(status) == kLeakStatus)
    std::fprintf(stderr, "fuzz: the input's run leaked memory (report above)\n");
  else
    std::fprintf(stderr, "fuzz: the input's run failed with status %d\n", WEXITSTATUS(status));
  __builtin_trap();
}

}  // namespace

std::vector<uint8_t> RunIsolated(IsolatedBody body, std::span<const uint8_t> input,
                                 uint32_t options, bool leak_check) {
  if (input.size() > kMaxInput) {
    std::fprintf(stderr, "fuzz: an input of %zu bytes is more than a copy takes (%zu)\n",
                 input.size(), kMaxInput);
    __builtin_trap();
  }
  Shared& shared = TheShared();
  Copier& copier = TheCopier();
  if (copier.body != body || !copier.Running()) copier.Start(body);
  // The reports of the copies that ended well are read and dropped.
  for (pollfd waiting{copier.reports, POLLIN, 0}; poll(&waiting, 1, 0) == 1;) {
    Report r{};
    if (!ReadAll(copier.reports, &r, sizeof r)) break;
  }
  Shared::Header& head = shared.Head();
  head.input_size = input.size();
  head.options = options;
  head.leak_check = leak_check;
  head.running.store(0);
  head.result_size = 0;
  if (!input.empty()) std::memcpy(shared.Input(), input.data(), input.size());
  std::fflush(nullptr);
  const char go = 1;
  if (write(copier.go, &go, 1) != 1) {
    std::perror("fuzz: handing an input to a copy");
    std::abort();
  }
  // The copy says it is done; the copier reports every copy that ends, this one's before it
  // said so a failure.
  auto copier_ended = [] {
    std::fprintf(stderr, "fuzz: the copier ended\n");
    __builtin_trap();
  };
  char word = 0;
  for (;;) {
    pollfd fds[2] = {{copier.done, POLLIN, 0}, {copier.reports, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      std::perror("fuzz: waiting for a copy");
      std::abort();
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      if (!ReadAll(copier.done, &word, 1)) copier_ended();
      break;
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      Report r{};
      if (!ReadAll(copier.reports, &r, sizeof r)) copier_ended();
      if (r.pid != head.running.load()) continue;  // an earlier copy, done
      pollfd last{copier.done, POLLIN, 0};
      if (poll(&last, 1, 0) == 1 && ReadAll(copier.done, &word, 1)) break;
      Failed(r.status);
    }
  }
  if (shared.counters) std::memcpy(__start___sancov_cntrs, shared.Counters(), shared.counters);
  hints::Replay(shared.Hints());
  return std::vector<uint8_t>(shared.Result(), shared.Result() + head.result_size);
}

}  // namespace fuzz

// Every copy starts with the copier's memory, and making the copy costs time with each page
// of it: the freed memory kept back to catch late uses is held small (each copy lives for one
// input, so late uses within it are still caught). A copy's traps and aborts are reported by
// the sanitizer, with where they happened.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16:handle_sigill=1:handle_abort=1";
}
