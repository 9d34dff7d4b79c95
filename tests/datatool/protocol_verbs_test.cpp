// Runs the real datatool on files made here.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/server_messages.h"
#include "net/transport.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int code;
  std::string out;
};

ToolRun Datatool(const std::string& args) {
  const std::string cmd = std::string(DATATOOL_PATH) + " " + args + " 2>/dev/null";
  ToolRun r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

struct DatatoolTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() /
                 (std::string("morvane-datatool-") +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string P(const char* name) const { return (dir / name).string(); }
  void Write(const char* name, const std::vector<uint8_t>& b) const {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                      static_cast<std::streamsize>(b.size()));
  }
  std::vector<uint8_t> Read(const char* name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

std::vector<uint8_t> PacketOf(const std::vector<uint8_t>& record, uint32_t seq) {
  std::vector<uint8_t> p(8 + record.size());
  p[0] = p.size() & 0xFF;
  p[1] = p.size() >> 8;
  p[2] = seq & 0xFF;
  std::copy(record.begin(), record.end(), p.begin() + 8);
  return p;
}

TEST_F(DatatoolTest, FrameEncodeDecodeAndTrace) {
  net::SStatusText st;
  st.where = 1;
  st.text = "hello";
  net::SShowWindow sw;
  sw.window = 3;
  sw.show = 1;
  const auto p1 = PacketOf(net::WriteMessage(st), 7);
  const auto p2 = PacketOf(net::WriteMessage(sw), 8);
  Write("p1", p1);
  Write("p2", p2);
  ASSERT_EQ(Datatool("frame encode " + P("p1") + " " + P("f1")).code, 0);
  ASSERT_EQ(Datatool("frame encode " + P("p2") + " " + P("f2")).code, 0);
  auto f1 = Read("f1");
  auto f2 = Read("f2");
  EXPECT_EQ(f1.front(), '(');
  EXPECT_EQ(f1.back(), ')');
  // A stream: garbage, the frames, a broken frame, an unknown message.
  std::vector<uint8_t> stream = {'x', 'y'};
  stream.insert(stream.end(), f1.begin(), f1.end());
  for (char c : std::string("(abc")) stream.push_back(static_cast<uint8_t>(c));
  stream.insert(stream.end(), f2.begin(), f2.end());
  Write("stream", stream);
  ASSERT_EQ(Datatool("frame decode " + P("stream") + " " + P("packets")).code, 0);
  auto both = p1;
  both.insert(both.end(), p2.begin(), p2.end());
  EXPECT_EQ(Read("packets"), both);

  const ToolRun t = Datatool("trace " + P("stream") + " --from server");
  ASSERT_EQ(t.code, 0);
  EXPECT_NE(t.out.find("0 seq=7 status text code=2 where=1 text=\"hello\""), std::string::npos)
      << t.out;
  EXPECT_NE(t.out.find("1 seq=8 show window code=1 window=3 show=1"), std::string::npos) << t.out;
}

TEST_F(DatatoolTest, BadInputGivesAClearErrorAndNonZeroExit) {
  Write("short", {1, 2, 3});
  EXPECT_NE(Datatool("frame encode " + P("short") + " " + P("o")).code, 0);
  auto bad = PacketOf({3, 0, 2, 0, 0}, 0);
  bad[0] = 99;  // length field disagrees with the file
  Write("bad", bad);
  EXPECT_NE(Datatool("frame encode " + P("bad") + " " + P("o")).code, 0);
  EXPECT_NE(Datatool("frame decode " + P("missing") + " " + P("o")).code, 0);
  EXPECT_NE(Datatool("trace " + P("bad") + " --from nowhere").code, 0);
  EXPECT_NE(Datatool("no-such-verb").code, 0);
}

}  // namespace
