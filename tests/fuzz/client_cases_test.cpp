// The client's fuzz cases: records made with the layouts are the messages they claim to be,
// every input runs on the same starting state (what one input changes, the next does not
// see), and an input shows the same frames every time it runs.
#include "client_cases.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "compare_hints.h"
#include "fuzz_bytes.h"
#include "isolated_run.h"
#include "net/messages.h"
#include "net/server_messages.h"
#include "server_records.h"

namespace fuzz {
namespace {

std::vector<uint8_t> RandomBytes(uint32_t seed, size_t n) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(random());
  return out;
}

template <class... Ts>
net::TDecoded Decode(std::span<const uint8_t> record, std::tuple<Ts...>*) {
  return net::DecodeServerMessage<Ts...>(record, [](const auto&) {});
}

// Read as the client reads it: code 50 for a duel list by its second layout, and for window
// 14 ending after the identifier.
net::TDecoded DecodeRecord(std::span<const uint8_t> record) {
  if (record.size() == 4 && record[2] == 50 && record[3] == 14) return net::TDecoded::kDone;
  if (record.size() > 3 && record[2] == 50 && net::SOpenWindow::IsDuelList(record[3]))
    return Decode(record, static_cast<net::OtherServerLayouts*>(nullptr));
  return Decode(record, static_cast<net::AllServerMessages*>(nullptr));
}

// Whatever the input, a made record holds its own length and is read by its type's layout in
// full, not as cut short; a cut one is shorter than the whole one from the same input and
// still says its length; a raw one is its length byte's bytes.
TEST(ServerRecords, MadeRecordsAreWholeMessagesOfTheirLayouts) {
  const ServerRecordMaker maker(RecordHints{{7, 8}, 100, 104});
  ASSERT_EQ(maker.Types(),
            std::tuple_size_v<net::AllServerMessages> + std::tuple_size_v<net::OtherServerLayouts>);
  for (size_t type = 0; type < maker.Types(); ++type) {
    for (uint32_t seed = 0; seed < 40; ++seed) {
      const auto bytes = RandomBytes(seed * 131 + static_cast<uint32_t>(type), 700);
      FuzzBytes in(bytes.data(), bytes.size());
      const std::vector<uint8_t> record = maker.MakeType(type, in);
      ASSERT_GE(record.size(), 3u);
      EXPECT_EQ(record[0] | record[1] << 8, static_cast<int>(record.size() - 2));
      ASSERT_NE(net::FindServerMessage(record[2]), nullptr) << "code " << +record[2];
      EXPECT_EQ(DecodeRecord(record), net::TDecoded::kDone)
          << "type " << type << " code " << +record[2] << " seed " << seed;
    }
  }
  for (uint32_t seed = 0; seed < 200; ++seed) {
    const auto bytes = RandomBytes(seed, 700);
    FuzzBytes whole_in(bytes.data(), bytes.size()), cut_in(bytes.data(), bytes.size());
    const auto whole = maker.Make(whole_in);
    const auto cut = maker.MakeCut(cut_in);
    EXPECT_LE(cut.size(), whole.size());
    EXPECT_EQ(
        std::vector<uint8_t>(cut.begin() + 2, cut.end()),
        std::vector<uint8_t>(whole.begin() + 2, whole.begin() + static_cast<long>(cut.size())));
    EXPECT_EQ(cut[0] | cut[1] << 8, static_cast<int>(cut.size() - 2));
  }
  const std::vector<uint8_t> raw_input{3, 50, 1, 2, 9};
  FuzzBytes raw_in(raw_input.data(), raw_input.size());
  EXPECT_EQ(ServerRecordMaker::MakeRaw(raw_in), (std::vector<uint8_t>{3, 0, 50, 1, 2}));
  EXPECT_EQ(raw_in.Left(), 1u);
}

// The codes a maker is narrowed to are the only ones it makes.
TEST(ServerRecords, ANarrowedMakerKeepsToItsCodes) {
  const ServerRecordMaker maker(RecordHints{},
                                [](uint8_t code) { return code == 1 || code >= 252; });
  EXPECT_EQ(maker.Types(), 5u);
  for (uint32_t seed = 0; seed < 100; ++seed) {
    const auto bytes = RandomBytes(seed, 300);
    FuzzBytes in(bytes.data(), bytes.size());
    const uint8_t code = maker.Make(in)[2];
    EXPECT_TRUE(code == 1 || code >= 252) << +code;
  }
}

// What the copies change: each starts from this process as it was, whatever ran before.
int copies_ran = 0;

std::vector<uint8_t> CountAndEcho(std::span<const uint8_t> input, uint32_t options) {
  std::vector<uint8_t> out(2 + input.size());
  out[0] = static_cast<uint8_t>(++copies_ran);
  out[1] = static_cast<uint8_t>(options);
  std::copy(input.begin(), input.end(), out.begin() + 2);
  return out;
}

TEST(IsolatedRun, EachCopyStartsAfreshAndGivesItsOwnResult) {
  // The copies are made ahead, one while another runs; some end while the next runs.
  for (uint8_t i = 0; i < 24; ++i) {
    const std::vector<uint8_t> input(i % 5, i);
    std::vector<uint8_t> expected(2 + input.size(), i);
    expected[0] = 1;
    expected[1] = static_cast<uint8_t>(i * 3);
    EXPECT_EQ(RunIsolated(&CountAndEcho, input, i * 3), expected) << +i;
  }
  EXPECT_EQ(copies_ran, 0) << "a copy's change reached this process";
  // An input as large as a copy takes comes over whole.
  std::vector<uint8_t> large(kMaxInput);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7 >> 3);
  const auto result = RunIsolated(&CountAndEcho, large);
  ASSERT_EQ(result.size(), kMaxResult) << "results are cut to the most a copy hands back";
  EXPECT_TRUE(std::equal(result.begin() + 2, result.end(), large.begin()));
}

// Notes the comparisons its input asks for: byte 0 against the constant 0x4D6F7276 (four
// bytes), byte 1 against a variable of eight bytes, a switch on byte 2 plus 300; and two pairs
// that are not kept: byte 0 with itself, and with 3.
const uint64_t kCases[] = {2, 64, 300, 301};
std::vector<uint8_t> Compares(std::span<const uint8_t> input, uint32_t) {
  hints::Table* t = hints::Noting();
  if (!t) return {0};
  if (input.size() > 0) {
    hints::NoteInts(*t, true, 4, 0x4D6F7276, input[0]);
    hints::NoteInts(*t, true, 4, input[0], input[0]);
    hints::NoteInts(*t, false, 4, 3, input[0]);
  }
  if (input.size() > 1) hints::NoteInts(*t, false, 8, 0x123456789ABCull, input[1]);
  if (input.size() > 2) hints::NoteSwitch(*t, 300u + input[2], kCases);
  return {1};
}

std::vector<std::tuple<uint32_t, uint64_t, uint64_t>> ints_given;
std::vector<std::pair<uint64_t, const uint64_t*>> switches_given;

// What a copy compared reaches this process's sink once that copy is done, and only that
// copy's: the next copy starts with none. The comparisons with constants come last.
TEST(IsolatedRun, ACopysComparisonsComeBackAsHints) {
  hints::SetSink(
      {[](uint32_t bytes, uint64_t a, uint64_t b) { ints_given.emplace_back(bytes, a, b); },
       [](uint64_t value, const uint64_t* cases) { switches_given.emplace_back(value, cases); }});
  EXPECT_EQ(hints::Noting(), nullptr) << "comparisons are noted only in a copy";
  struct Run {
    std::vector<uint8_t> input;
    std::vector<std::tuple<uint32_t, uint64_t, uint64_t>> ints;
    std::vector<std::pair<uint64_t, const uint64_t*>> switches;
  };
  const Run runs[] = {
      {{7, 9, 1}, {{8, 0x123456789ABCull, 9}, {4, 0x4D6F7276, 7}}, {{301, kCases}}},
      {{}, {}, {}},
      {{5}, {{4, 0x4D6F7276, 5}}, {}},
  };
  for (const Run& r : runs) {
    ints_given.clear();
    switches_given.clear();
    EXPECT_EQ(RunIsolated(&Compares, r.input), std::vector<uint8_t>{1});
    EXPECT_EQ(ints_given, r.ints) << r.input.size();
    EXPECT_EQ(switches_given, r.switches) << r.input.size();
  }
  hints::SetSink({});
}

// A megabyte the copies write all over, made before their copier: each copy starts with its
// pages shared with the copier.
constexpr uint8_t kAsMade = 0x5A;
std::vector<uint8_t>& Scribbled() {
  static auto* buffer = new std::vector<uint8_t>(1 << 20, kAsMade);
  return *buffer;
}

// The share (percent) of [p, p + n)'s pages this process has to itself: present, and mapped
// here alone (the system's page map). -1 where the page map cannot be read.
int PercentOwned(const uint8_t* p, size_t n) {
  constexpr uintptr_t kPage = 4096;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kPage - 1) / kPage;
  const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + n) / kPage;
  std::vector<uint64_t> entries(to - from);
  const int fd = open("/proc/self/pagemap", O_RDONLY);
  if (fd < 0) return -1;
  const ssize_t got = pread(fd, entries.data(), entries.size() * 8, from * 8);
  close(fd);
  if (got != static_cast<ssize_t>(entries.size() * 8)) return -1;
  const auto owned = std::count_if(entries.begin(), entries.end(),
                                   [](uint64_t e) { return (e >> 63 & 1) && (e >> 56 & 1); });
  return static_cast<int>(owned * 100 / static_cast<long>(entries.size()));
}

// Whether the buffer held what it was made with, and how much of it was already this copy's
// own when the body began (written ahead); then writes all of it, and leaves the next copy
// time to write ahead.
std::vector<uint8_t> Scribbles(std::span<const uint8_t>, uint32_t) {
  std::vector<uint8_t>& b = Scribbled();
  const bool as_made = std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == kAsMade; });
  const int owned = PercentOwned(b.data(), b.size());
  std::fill(b.begin(), b.end(), static_cast<uint8_t>(~kAsMade));
  usleep(10000);
  return {as_made, static_cast<uint8_t>(owned + 1)};
}

// The pages copies wrote are learned and written ahead by the copies after them, while they
// wait: that never changes what a copy starts with.
TEST(IsolatedRun, PagesCopiesWroteAreWrittenAheadUnchanged) {
  if (madvise(nullptr, 0, 23 /* MADV_POPULATE_WRITE */) != 0)
    GTEST_SKIP() << "this system does not write pages ahead";
  Scribbled();
  int later = 0, ahead = 0;
  for (int i = 0; i < 40; ++i) {
    const std::vector<uint8_t> r = RunIsolated(&Scribbles, {});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], 1) << "copy " << i << " started with what an earlier copy wrote";
    ASSERT_NE(r[1], 0) << "the page map cannot be read";
    // The first copy of each copier learns; a copy made after it writes ahead.
    if (i >= 4) {
      ++later;
      ahead += r[1] - 1 >= 90;
    }
  }
  EXPECT_GE(ahead * 2, later) << "most copies after the first found the buffer written ahead";
  EXPECT_TRUE(
      std::all_of(Scribbled().begin(), Scribbled().end(), [](uint8_t v) { return v == kAsMade; }));
}

std::vector<uint8_t> Traps(std::span<const uint8_t>, uint32_t) { __builtin_trap(); }
std::vector<uint8_t> EndsWith(std::span<const uint8_t>, uint32_t status) { std::exit(status); }

TEST(IsolatedRunDeathTest, ACopyThatEndsBeforeItsResultIsAFindingHere) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(RunIsolated(&Traps, {}), "signal");
  EXPECT_DEATH(RunIsolated(&EndsWith, {}, 3), "status 3");
  EXPECT_DEATH(RunIsolated(&EndsWith, {}, 0), "status 0");
  // A copy of another body than the last.
  EXPECT_DEATH(
      {
        RunIsolated(&CountAndEcho, {});
        RunIsolated(&EndsWith, {}, 5);
      },
      "status 5");
  const std::vector<uint8_t> too_large(kMaxInput + 1);
  EXPECT_DEATH(RunIsolated(&CountAndEcho, too_large), "more than a copy takes");
}

// Inputs of each case: what they do is seen in the frames (they differ from an empty input's),
// and each gives the same frames when run again, also after other inputs changed things.
using Case = std::vector<uint64_t> (*)(const uint8_t*, size_t, bool);
struct CaseInputs {
  const char* name;
  Case run;
};

// Up to `most` inputs the target's saved corpus holds, in the order of their names.
std::vector<std::vector<uint8_t>> SavedInputs(const std::string& target, size_t most) {
  namespace fs = std::filesystem;
  std::vector<fs::path> paths;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(MORVANE_FUZZ_CORPUS) / target, ec))
    if (e.is_regular_file()) paths.push_back(e.path());
  std::sort(paths.begin(), paths.end());
  if (paths.size() > most) paths.resize(most);
  std::vector<std::vector<uint8_t>> out;
  for (const auto& p : paths) {
    std::ifstream in(p, std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

class Replay : public ::testing::TestWithParam<CaseInputs> {};

TEST_P(Replay, AnInputShowsTheSameFramesEachTimeItRuns) {
  const Case run = GetParam().run;
  const auto empty = run(nullptr, 0, true);
  ASSERT_FALSE(empty.empty());
  int changed = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    const auto input = RandomBytes(seed, 400);
    const auto first = run(input.data(), input.size(), true);
    const auto other = RandomBytes(seed + 1000, 400);
    run(other.data(), other.size(), true);
    const auto again = run(input.data(), input.size(), true);
    EXPECT_EQ(first, again) << "seed " << seed;
    // (An input may end the program before its first frame: a closing notice.)
    if (!first.empty() && first.back() != empty.back()) ++changed;
  }
  EXPECT_GT(changed, 3) << "the inputs hardly changed what is shown";
}

TEST_P(Replay, ASavedInputShowsTheSameFramesEachTimeItRuns) {
  const Case run = GetParam().run;
  const auto saved = SavedInputs(GetParam().name, 24);
  ASSERT_GE(saved.size(), 8u) << "the saved corpus of " << GetParam().name;
  std::vector<std::vector<uint64_t>> first;
  for (const auto& input : saved) first.push_back(run(input.data(), input.size(), true));
  for (size_t i = saved.size(); i-- > 0;)
    EXPECT_EQ(run(saved[i].data(), saved[i].size(), true), first[i]) << "saved input " << i;
}

// Steps of time compose no frame of their own: the time they pass comes at the next frame,
// as a stall that shows one frame. A frame comes every few steps and at the end of the input.
TEST(Cases, TimePassesAsAStallAtTheNextFrame) {
  const struct {
    std::vector<uint8_t> input;
    size_t dispatcher, client_input;
  } cases[] = {
      {{}, 1, 1},
      {{0xF0}, 1, 1},
      {{0xFF, 0xF7}, 1, 1},
      {{0xF0, 0xF1, 0xF7, 0xFF}, 2, 1},
      {std::vector<uint8_t>(8, 0xF3), 3, 2},
      {std::vector<uint8_t>(9, 0xF3), 3, 2},
  };
  for (const auto& c : cases) {
    const auto* data = c.input.empty() ? nullptr : c.input.data();
    EXPECT_EQ(DispatcherCase(data, c.input.size(), true).size(), c.dispatcher) << c.input.size();
    EXPECT_EQ(ClientInputCase(data, c.input.size(), true).size(), c.client_input) << c.input.size();
  }
  // The time passed shows in the frame; a step of a frame's time is the frame that comes
  // anyway.
  const uint8_t short_step = 0xF0, long_step = 0xF7;
  std::vector<uint64_t> seen[] = {DispatcherCase(nullptr, 0, true),
                                  DispatcherCase(&short_step, 1, true),
                                  DispatcherCase(&long_step, 1, true)};
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
}

INSTANTIATE_TEST_SUITE_P(Cases, Replay,
                         ::testing::Values(CaseInputs{"dispatcher", &DispatcherCase},
                                           CaseInputs{"client_input", &ClientInputCase},
                                           CaseInputs{"logon_phase", &LogOnPhaseCase}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fuzz
