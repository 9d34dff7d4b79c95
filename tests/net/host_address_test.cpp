/*
 * Checks how a server list in comma-separated lines becomes indexed entries and a list of groups.
 * Parse is fed text directly, and the constructor is fed a file through Files.
 */
#include "net/host_address.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "platform/files.h"
#include "platform/text.h"

namespace net {
namespace {

TEST(HostAddressTest, DropsIncompleteLinesAndGroupsOnce) {
  THostAddressClass h;
  h.Parse(
      platform::K("127.0.0.1,3051,로컬,Local One\r\n"
                  "10.0.0.2,3051,Test\r\n"  // three fields: dropped
                  "127.0.0.1,3052,로컬,Local Two,extra,more\n"
                  ",3053,x,y\n"          // empty address: dropped
                  "host.example,,x,y\n"  // empty port: dropped
                  "localhost,4000,Other,Third\n"
                  "\n"));
  // The entries kept are numbered without gaps, so index 2 is the localhost line although it is
  // the sixth in the text. Groups keep the order of their first appearance.
  ASSERT_EQ(h.Count(), 3);
  EXPECT_EQ(h.NameOf(1, ""), "Local Two");  // text after the fourth ',' ignored
  EXPECT_EQ(h.Groups(), (std::vector<std::string>{platform::K("로컬"), "Other"}));
  EXPECT_EQ(h.IndexOfName("LOCAL two"), 1);
  EXPECT_EQ(h.IndexOfName("nowhere"), -1);
  EXPECT_EQ(h.AddressOf(2, "d"), "localhost");
  EXPECT_EQ(h.PortOf(0, "d"), "3051");
  EXPECT_EQ(h.GroupOf(0, "d"), platform::K("로컬"));
  // An index below 0 or past the last entry gives the caller's default.
  EXPECT_EQ(h.AddressOf(-1, "default"), "default");
  EXPECT_EQ(h.PortOf(3, "default"), "default");
}

TEST(HostAddressTest, MissingFileGivesEmptyLists) {
  namespace fs = std::filesystem;
  const test::TempDir dir;
  const fs::path& root = dir.path();
  platform::Files files(root.string());
  THostAddressClass none(files, "addr.txt");
  EXPECT_EQ(none.Count(), 0);
  EXPECT_TRUE(none.Groups().empty());
  // The temporary stream closes at the end of the statement, so the text is on disk before it is
  // read. The names differ in case, which the lookup must ignore.
  std::ofstream(root / "Addr.TXT") << "127.0.0.1,3051,Local,Morvane\n";
  THostAddressClass one(files, "addr.txt");
  EXPECT_EQ(one.Count(), 1);
}

}  // namespace
}  // namespace net
