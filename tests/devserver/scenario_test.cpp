/*
 * Checks the scenario text format from three sides: lines that parse, lines that are refused, and
 * the documentation page. ParseScenario turns a line into a step holding the delay, the finished
 * record and the line number, while LoadScenarioFile just reads the text. The last part builds the
 * message table from the field descriptions of the net messages, compares it with the page in both
 * directions and parses the page's examples, so a change to a message's fields must reach the page
 * too.
 */
#include "devserver/scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "helpers.h"
#include "net/field_type_names.h"
#include "net/server_messages.h"
#include "platform/text.h"

namespace devserver {
namespace {

using Bytes = std::vector<uint8_t>;
using platform::K;

ScenarioVars PlayerVars() {
  return {{"id", "42"}, {"x", "10"}, {"y", "20"}, {"name", K("홍길동")}};
}

// The one step of a one-line scenario, or a failure with the parser's reason.
::testing::AssertionResult OneStep(const std::string& line, const ScenarioVars& vars,
                                   ScenarioStep* step) {
  std::vector<ScenarioStep> steps;
  std::string error;
  if (!ParseScenario(line, vars, &steps, &error)) return ::testing::AssertionFailure() << error;
  if (steps.size() != 1) return ::testing::AssertionFailure() << steps.size() << " steps";
  *step = steps[0];
  return ::testing::AssertionSuccess();
}

TEST(Scenario, LinesGiveTheRecordsTheySay) {
  struct Case {
    std::string line;
    int64_t delay;
    Bytes record;
    ScenarioVars extra = {};
  };
  net::SCharacterSays greeting;
  greeting.id = 42;
  greeting.text = K("홍길동") + ": " + K("안녕");
  net::SOpenDuelList duel;
  duel.window = 21;
  duel.text = K("홍길동") + ":1";
  // The longest record: 0x0FFE is 4094, the bytes after the two-byte length, which makes 4096 in
  // all. The hex text gives the code 0b and 4093 zeros, also 4094 bytes; the test of bad lines
  // goes one over.
  Bytes longest{0xFE, 0x0F, 0x0B};
  longest.resize(4096);
  std::string longest_hex = "0b";
  for (int i = 0; i < 4093; ++i) longest_hex += " 00";

  // A record is a two-byte length, lowest byte first, then the code and the fields. Code 11 with
  // id=42 has one byte of code and four of id, so it reads 5, 0, 11, 42, 0, 0, 0. In the first
  // case 3000 is 0x0BB8 and is stored as B8 0B 00 00.
  const std::vector<Case> cases = {
      {"500 38 fall_speed=3 max_particles=100 lighten=20 duration=3000 kind=1",
       500,
       {18, 0, 38, 3, 0, 0, 0, 100, 0, 0, 0, 20, 0, 0, 0, 0xB8, 0x0B, 0, 0, 1}},
      {"0 11 id=$id", 0, {5, 0, 11, 42, 0, 0, 0}},
      {"100 13 id=$id direction=2 x=$x y=$y", 100, {11, 0, 13, 42, 0, 0, 0, 2, 0, 10, 0, 20, 0}},
      {"250 12 id=$id text=\"$name: 안녕\"", 250, net::WriteMessage(greeting)},
      {"0 50 window=21 command=0 text=\"$name:1\"", 0, net::WriteMessage(duel)},
      {"0 84 text=\"costs $$5\"", 0, {11, 0, 84, 8, 0, 'c', 'o', 's', 't', 's', ' ', '$', '5'}},
      // Inside quotes a value stays text, whatever it holds.
      {"0 84 text=\"$name\"",
       0,
       {10, 0, 84, 7, 0, 'a', '"', ' ', 'x', '=', '1', '\\'},
       {{"name", "a\" x=1\\"}}},
      {"\t 7 raw 0b 2a 00 00 00  ", 7, {5, 0, 0x0B, 0x2A, 0, 0, 0}},
      {"600000 raw 0B2A000000", 600000, {5, 0, 0x0B, 0x2A, 0, 0, 0}},
      {"0 raw c8", 0, {1, 0, 0xC8}},  // a code no layout knows
      {"0 raw " + longest_hex, 0, longest},
  };
  for (const auto& c : cases) {
    ScenarioVars vars = PlayerVars();
    for (const auto& [k, v] : c.extra) vars[k] = v;
    ScenarioStep step;
    ASSERT_TRUE(OneStep(c.line, vars, &step)) << c.line.substr(0, 80);
    EXPECT_EQ(step.delay_ms, c.delay) << c.line.substr(0, 80);
    EXPECT_EQ(step.record, c.record) << c.line.substr(0, 80);
    EXPECT_EQ(step.line, 1);
  }
}

TEST(Scenario, BadLinesAreRefusedWithTheirReason) {
  struct Case {
    std::string line;
    std::string reason;
  };
  std::string too_long = "0 raw";
  for (int i = 0; i < 4095; ++i) too_long += " 00";
  // Some near misses: 0b0 leaves half a byte, and "1 23" is not joined across the space, since
  // each group must be whole bytes by itself. A # after the fields starts no comment. $spaced is
  // refused outside quotes because its value "1 x=2" would bring in a second field.
  const std::vector<Case> cases = {
      {"abc 11 id=1", "line 1: the delay \"abc\" is not a number of milliseconds 0..600000"},
      {"600001 11 id=1", "the delay \"600001\" is not a number"},
      {"-1 11 id=1", "the delay \"-1\" is not a number"},
      {"100", "line 1: a message code or raw must follow the delay"},
      {"100 200 id=1", "line 1: code 200 is not a server message (send it with raw)"},
      {"100 256", "\"256\" is neither a message code 0..255 nor raw"},
      {"100 RAW 0b", "\"RAW\" is neither a message code 0..255 nor raw"},
      {"100 11 idd=1", "line 1: 11 (character leaves): unknown field \"idd\""},
      {"100 9 map=\"x\" rain=256", "9 (enter map): field rain: 256 is outside 0..255"},
      {"100 11 id=1 # not a comment", "expected field=value, found \"#\""},
      {"100 11 id=$nope", "line 1: unknown variable $nope"},
      {"100 11 id=$", "a $ must start a variable name ($$ writes a $)"},
      {"100 11 id=$1", "a $ must start a variable name"},
      {"100 11 id=$spaced", "$spaced is \"1 x=2\", which can only stand inside a quoted text"},
      {"100 raw", "raw: no bytes (it needs at least the code)"},
      {"100 raw 0g", "raw: \"0g\" is not bytes in hex"},
      {"100 raw 1 23", "raw: \"1\" is not bytes in hex"},
      {"100 raw 0b0", "raw: \"0\" is not bytes in hex"},
      {too_long, "raw: more than 4094 bytes"},
  };
  for (const auto& c : cases) {
    ScenarioVars vars = PlayerVars();
    vars["spaced"] = "1 x=2";
    std::vector<ScenarioStep> steps(1);  // left as it was on error
    steps[0].line = 99;
    std::string error;
    EXPECT_FALSE(ParseScenario(c.line, vars, &steps, &error)) << c.line.substr(0, 80);
    EXPECT_NE(error.find(c.reason), std::string::npos)
        << c.line.substr(0, 80) << "\n  said: " << error << "\n  expected: " << c.reason;
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].line, 99);
  }
}

TEST(Scenario, FileWithCommentsBlankLinesAndCrLf) {
  test::TempDir dir;
  // Starts with a UTF-8 byte order mark and mixes CRLF, LF and no line end at all. Loading hands
  // the bytes over unchanged, so it is the parser that has to pass over the mark and the CR.
  const std::string text =
      "\xEF\xBB\xBF# greeting\r\n"
      "\r\n"
      "500 11 id=$id\r\n"
      "   # indented comment\n"
      "\t\n"
      "0 raw 0b 01 00 00 00\n"
      "1000 84 text=\"# not a comment\"";  // no line end at the end
  test::WriteText(dir / "s.txt", text);
  std::string read;
  std::string error;
  ASSERT_TRUE(LoadScenarioFile((dir / "s.txt").string(), &read, &error)) << error;
  EXPECT_EQ(read, text);
  std::vector<ScenarioStep> steps;
  ASSERT_TRUE(ParseScenario(read, PlayerVars(), &steps, &error)) << error;
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ((std::vector<int>{steps[0].line, steps[1].line, steps[2].line}),
            (std::vector<int>{3, 6, 7}));
  EXPECT_EQ((std::vector<int64_t>{steps[0].delay_ms, steps[1].delay_ms, steps[2].delay_ms}),
            (std::vector<int64_t>{500, 0, 1000}));
  EXPECT_EQ(steps[0].record, (Bytes{5, 0, 11, 42, 0, 0, 0}));
  EXPECT_EQ(steps[1].record, (Bytes{5, 0, 11, 1, 0, 0, 0}));
  // Two bytes of length, one of code, two of text length and the 15 characters of "# not a
  // comment": inside quotes a # is text.
  EXPECT_EQ(steps[2].record.size(), 2u + 1 + 2 + 15);

  // A bad line is named by its number, blank and comment lines counted.
  EXPECT_FALSE(ParseScenario("# one\n\n0 11 id=1\n0 11 di=1\n", {}, &steps, &error));
  EXPECT_EQ(error, "line 4: 11 (character leaves): unknown field \"di\"");

  // An empty file is an empty scenario.
  EXPECT_TRUE(ParseScenario("", {}, &steps, &error));
  // The list still held the three steps from before, since the failed parse left them; finding it
  // empty shows that a successful parse replaces the output.
  EXPECT_TRUE(steps.empty());
}

TEST(Scenario, LoadingRefusesMissingFilesFoldersAndFilesOverOneMebibyte) {
  test::TempDir dir;
  test::WriteText(dir / "max.txt", std::string(1 << 20, '#'));
  test::WriteText(dir / "over.txt", std::string((1 << 20) + 1, '#'));
  std::string text;
  std::string error;
  EXPECT_TRUE(LoadScenarioFile((dir / "max.txt").string(), &text, &error)) << error;
  EXPECT_EQ(text.size(), 1u << 20);

  struct Case {
    std::string path;
    std::string reason;
  };
  for (const auto& c : std::vector<Case>{{(dir / "missing.txt").string(), "no such file"},
                                         {dir.path().string(), "not a file"},
                                         {(dir / "over.txt").string(), "more than 1 MiB"}}) {
    text = "kept";
    EXPECT_FALSE(LoadScenarioFile(c.path, &text, &error)) << c.path;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(text, "kept");
  }
}

// ---- The format's page matches the code ----

using field_names::IntName;

// Writes a field's type the way the page does. The last branch asks for tuple_size and value_type,
// which an integer does not have, so the choice must be made with if constexpr, which drops the
// branches that do not apply.
template <class T, class M>
std::string TypeText(const net::Field<T, M>& f) {
  if constexpr (std::is_same_v<M, std::string>) {
    return "text ≤ " + std::to_string(net::detail::TextCapacity(f.kind, f.size));
  } else if constexpr (std::is_same_v<M, net::FeatureRecord>) {
    return "feature";
  } else if constexpr (std::is_integral_v<M>) {
    return IntName<M>();
  } else {
    return "[" + std::to_string(std::tuple_size_v<M>) + " × " + IntName<typename M::value_type>() +
           "]";
  }
}

// The pointer just carries the tuple's type: callers pass null and it is not read. Each message
// type in the tuple adds one row, keyed "codes | name".
template <class... T>
void AddRows(std::tuple<T...>*, std::map<std::string, std::string>* rows) {
  auto add = [&](auto t) {
    using M = typename decltype(t)::type;
    std::string codes;
    for (uint8_t c : M::kCodes) codes += (codes.empty() ? "" : ", ") + std::to_string(c);
    // For these two messages the page adds the window numbers behind the codes, so the key must
    // have them too.
    if constexpr (std::is_same_v<M, net::SOpenWindow>) codes += " (other windows)";
    if constexpr (std::is_same_v<M, net::SOpenDuelList>) codes += " (window 20, 21, 22)";
    std::string fields;
    std::apply(
        [&](const auto&... f) {
          ((fields += (fields.empty() ? "`" : ", `") + std::string(f.name) + "` " + TypeText(f)),
           ...);
        },
        M::Fields());
    (*rows)[codes + " | " + M::kName] = fields.empty() ? "—" : fields;
  };
  (add(std::type_identity<T>{}), ...);
}

std::string ReadDoc() {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "../../docs/devserver.md";
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot open " << path;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ScenarioDocs, MessageTableListsEveryCodeWithItsFields) {
  std::map<std::string, std::string> expected;  // "codes | name" -> fields
  AddRows(static_cast<net::AllServerMessages*>(nullptr), &expected);
  AddRows(static_cast<net::OtherServerLayouts*>(nullptr), &expected);

  std::map<std::string, std::string> documented;
  std::istringstream doc(ReadDoc());
  std::string line;
  bool in_table = false;
  while (std::getline(doc, line)) {
    // A line starting with # switches reading on or off, so tables under other headings are left
    // out.
    if (line.rfind("#", 0) == 0) in_table = line == "### Messages";
    if (!in_table || line.rfind("| ", 0) != 0 || line.rfind("| Code", 0) == 0) continue;
    // "| codes | name | fields |"
    const size_t a = line.find(" | ");
    // In a row starting "| 11 | character leaves | ", a is 4 and b is 23, so the key is "11 |
    // character leaves" and the fields start at 26. In a line without a separator, a + 3 wraps
    // round to 2 and b is npos as well, so one check covers both.
    const size_t b = line.find(" | ", a + 3);
    ASSERT_NE(b, std::string::npos) << line;
    ASSERT_EQ(line.substr(line.size() - 2), " |") << line;
    const std::string key = line.substr(2, b - 2);
    EXPECT_EQ(documented.count(key), 0u) << "twice: " << key;
    documented[key] = line.substr(b + 3, line.size() - 2 - (b + 3));
  }
  for (const auto& [key, fields] : expected) {
    auto it = documented.find(key);
    if (it == documented.end()) {
      ADD_FAILURE() << "not documented: " << key;
      continue;
    }
    EXPECT_EQ(it->second, fields) << key;
  }
  // The other direction: a row that stays in the page after its message was renamed or removed
  // fails here.
  for (const auto& [key, fields] : documented)
    EXPECT_EQ(expected.count(key), 1u) << "no such message: " << key;
}

TEST(ScenarioDocs, ExamplesParse) {
  std::istringstream doc(ReadDoc());
  std::string line, block;
  bool in_block = false;
  int blocks = 0;
  while (std::getline(doc, line)) {
    if (!in_block && line == "```scenario") {
      in_block = true;
      block.clear();
    } else if (in_block && line == "```") {
      in_block = false;
      ++blocks;
      std::vector<ScenarioStep> steps;
      std::string error;
      // The examples can use the variables of PlayerVars: id, x, y and name.
      EXPECT_TRUE(ParseScenario(block, PlayerVars(), &steps, &error)) << error << "\n" << block;
      EXPECT_FALSE(steps.empty());
    } else if (in_block) {
      block += line + "\n";
    }
  }
  // Fails when the page has no example blocks or could not be read, where the loop alone would
  // pass.
  EXPECT_GT(blocks, 0);
}

}  // namespace
}  // namespace devserver
