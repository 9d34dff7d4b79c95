// Runs the real datatool on files made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/run_program.h"
#include "common/temp_dir.h"
#include "net/client_messages.h"
#include "net/server_messages.h"
#include "net/transport.h"
#include "net/wire_record.h"
#include "platform/clock.h"
#include "run_tool.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int code;
  std::string out;
};

ToolRun Datatool(const std::string& args) {
  test::ProgramRun r = test::RunProgram(DATATOOL_PATH, args, false);
  return {r.code, r.out};
}

struct DatatoolTest : ::testing::Test {
  test::TempDir dir;
  std::string P(const char* name) const { return dir.Str(name); }
  void Write(const char* name, const std::vector<uint8_t>& b) const {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  std::vector<uint8_t> Read(const char* name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

// Builds the plain packet that "frame encode" takes: an 8-byte header, then the record. Bytes 0
// and 1 hold the total size with the header, low byte first, so a 5-byte record gives 13. Byte 2
// takes the low 8 bits of seq, which is enough for the 7 and 8 used here, and the rest of the
// header stays 0.
std::vector<uint8_t> PacketOf(const std::vector<uint8_t>& record, uint32_t seq) {
  std::vector<uint8_t> p(8 + record.size());
  p[0] = p.size() & 0xFF;
  p[1] = p.size() >> 8;
  p[2] = seq & 0xFF;
  std::copy(record.begin(), record.end(), p.begin() + 8);
  return p;
}

// Two server messages (records): a status text "hello" and a show window.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> TwoServerMessages() {
  net::SStatusText st;
  st.where = 1;
  st.text = "hello";
  net::SShowWindow sw;
  sw.window = 3;
  sw.show = 1;
  return {net::WriteMessage(st), net::WriteMessage(sw)};
}

TEST_F(DatatoolTest, FrameEncodeDecodeAndTrace) {
  const auto [status, show] = TwoServerMessages();
  const auto p1 = PacketOf(status, 7);
  const auto p2 = PacketOf(show, 8);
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
  // The stream becomes "xy", frame 7, the unclosed "(abc", frame 8. A decoder has to skip bytes
  // outside a frame and, when a new '(' arrives before a ')', drop what it had and start again;
  // otherwise "(abc" would swallow the second frame.
  stream.insert(stream.end(), f1.begin(), f1.end());
  for (char c : std::string("(abc")) stream.push_back(static_cast<uint8_t>(c));
  stream.insert(stream.end(), f2.begin(), f2.end());
  Write("stream", stream);
  ASSERT_EQ(Datatool("frame decode " + P("stream") + " " + P("packets")).code, 0);
  // Decoded packets are written back to back with nothing between them, and the garbage leaves no
  // trace in the output.
  auto both = p1;
  both.insert(both.end(), p2.begin(), p2.end());
  EXPECT_EQ(Read("packets"), both);

  // A bare stream does not say who sent it, so --from selects the message set. The recordings in
  // the later tests carry the direction themselves and need no such option.
  const ToolRun t = Datatool("trace " + P("stream") + " --from server");
  ASSERT_EQ(t.code, 0);
  // The leading 0 counts printed messages; seq=7 comes from the packet header.
  EXPECT_NE(t.out.find("0 seq=7 status text code=2 where=1 text=\"hello\""), std::string::npos)
      << t.out;
  EXPECT_NE(t.out.find("1 seq=8 show window code=1 window=3 show=1"), std::string::npos) << t.out;
}

TEST_F(DatatoolTest, BadInputGivesAClearErrorAndNonZeroExit) {
  // Three bytes cannot hold even the 8-byte header.
  Write("short", {1, 2, 3});
  EXPECT_NE(Datatool("frame encode " + P("short") + " " + P("o")).code, 0);
  // The record is well formed, with a length of 3 and three bytes after it, so the packet's true
  // size is 8 + 5 = 13 and the wrong length field is the sole reason to refuse it.
  auto bad = PacketOf({3, 0, 2, 0, 0}, 0);
  bad[0] = 99;  // length field disagrees with the file
  Write("bad", bad);
  EXPECT_NE(Datatool("frame encode " + P("bad") + " " + P("o")).code, 0);
  EXPECT_NE(Datatool("frame decode " + P("missing") + " " + P("o")).code, 0);
  EXPECT_NE(Datatool("trace " + P("bad") + " --from nowhere").code, 0);
  EXPECT_NE(Datatool("no-such-verb").code, 0);
}

// The frames of messages as a sender puts them on the wire.
std::vector<uint8_t> FramesOf(const std::vector<std::vector<uint8_t>>& records, uint32_t seq) {
  // Goes through the program's own sender, so the trace is tested on real wire bytes. The records
  // get consecutive numbers from seq on, and all the frames must fit the 64 KB buffer because
  // nothing drains it in between.
  net::TPacketSender s("S", 1 << 16);
  for (const auto& r : records) s.PutPacket(seq++, 0, 0, r.data(), static_cast<int32_t>(r.size()));
  std::vector<uint8_t> out(s.SendBuffer().Count());
  s.SendBuffer().Peek(out.data(), static_cast<int32_t>(out.size()));
  return out;
}

// A client message as TConnection frames it: length field, code and body.
std::vector<uint8_t> ClientRecord(const std::vector<uint8_t>& message) {
  // The length is low byte first and leaves out its own two bytes: a 300-byte message starts with
  // 44, 1. Server messages go to FramesOf exactly as WriteMessage returns them, without this step.
  std::vector<uint8_t> r = {static_cast<uint8_t>(message.size()),
                            static_cast<uint8_t>(message.size() >> 8)};
  r.insert(r.end(), message.begin(), message.end());
  return r;
}

// A view of the bytes from "from" up to but not including "to". It owns nothing, so v must outlive
// it.
std::span<const uint8_t> Span(const std::vector<uint8_t>& v, size_t from, size_t to) {
  return std::span<const uint8_t>(v).subspan(from, to - from);
}

// A recorded session: both directions come out message by message, in the order they were
// completed on the wire, with times; a frame split over two socket reads is one message; the
// password of the log-on is hidden; a reconnect starts both directions clean.
TEST_F(DatatoolTest, TraceOfARecordingPrintsBothDirections) {
  net::CLogOn logon;
  logon.account = "tester";
  logon.password = "secret";
  net::CSay say;
  say.text = "hi all";
  const auto up =
      FramesOf({ClientRecord(net::WriteMessage(logon)), ClientRecord(net::WriteMessage(say))}, 0);
  const auto [status, show] = TwoServerMessages();
  // Numbered from 40, so the status text is 40 and the show window 41, well apart from the
  // client's 0 and 1.
  const auto down = FramesOf({status, show}, 40);
  const std::string peer = "127.0.0.1:7000";
  const std::vector<uint8_t> peer_bytes(peer.begin(), peer.end());
  // Starts at 1000, not 0, to show that the trace prints times counted from the start of the
  // recording.
  platform::ManualClock clock(1000);
  {
    // Lives in its own block so that the recording is finished before the tool reads it.
    net::TWireRecorder rec(clock, P("session.wire"));
    ASSERT_TRUE(rec.Ok());
    rec.Record(net::WireEvent::kConnected, peer_bytes);
    clock.Advance(12);
    rec.Record(net::WireEvent::kSent, up);
    clock.Advance(30);
    rec.Record(net::WireEvent::kReceived, Span(down, 0, 7));  // the status text, split
    clock.Advance(5);
    // Completes the status text at 12 + 30 + 5 = 47 ms, which is the time its line must show, not
    // the 42 ms of its first bytes. It also brings the show window without its last three bytes,
    // so that frame is still open at the disconnect.
    rec.Record(net::WireEvent::kReceived, Span(down, 7, down.size() - 3));
    rec.Record(net::WireEvent::kDisconnected, {});
    rec.Record(net::WireEvent::kConnected, peer_bytes);
    clock.Advance(100);
    rec.Record(net::WireEvent::kReceived, down);  // the cut frame did not carry over
  }
  const auto [code, out] = Tool("trace " + P("session.wire"));
  ASSERT_EQ(code, 0) << out;
  // The first ')' closes the status text, so the show window starts one byte after it. If the two
  // frames had 30 and 24 bytes, the unfinished part would be 54 - 3 - 30 = 21 bytes.
  const size_t second_frame =
      static_cast<size_t>(std::find(down.begin(), down.end(), ')') - down.begin()) + 1;
  const std::string unfinished = "- " + std::to_string(down.size() - 3 - second_frame) +
                                 " bytes from the server end in an unfinished frame";
  // Lines for connection events and leftovers start with "-" and take no number, so the count goes
  // from 2 straight to 3 over the reconnect. The last two show seq 40 and 41 again because the
  // same bytes are received a second time.
  const std::string want[] = {
      "- 0 ms connected 127.0.0.1:7000",
      "0 12 ms client> seq=0 log-on code=3 account=\"tester\" password=(hidden)",
      "1 12 ms client> seq=1 say code=",
      "2 47 ms server> seq=40 status text code=2 where=1 text=\"hello\"",
      unfinished,
      "- 47 ms disconnected",
      "3 147 ms server> seq=40 status text",
      "4 147 ms server> seq=41 show window code=1 window=3 show=1",
  };
  size_t at = 0;
  for (const std::string& line : want) {
    // Each search begins where the previous line was found, which enforces the order while
    // allowing other text in between.
    const size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "expected, in order: " << line << "\n" << out;
    at = found;
  }
  EXPECT_EQ(out.find("secret"), std::string::npos) << out;
  EXPECT_NE(out.find("text=\"hi all\""), std::string::npos) << out;
}

// A recording cut short or damaged: what was whole is printed, then a clear error and a
// non-zero exit.
TEST_F(DatatoolTest, TraceOfABadRecordingSaysWhatIsWrong) {
  net::SStatusText st;
  st.text = "first";
  const auto down = FramesOf({net::WriteMessage(st)}, 1);
  platform::ManualClock clock;
  {
    net::TWireRecorder rec(clock, P("r.wire"));
    rec.Record(net::WireEvent::kReceived, down);
    // The same frame twice gives two records, so cutting the end of the file damages the second
    // and leaves the first whole.
    rec.Record(net::WireEvent::kReceived, down);
  }
  auto bytes = Read("r.wire");
  bytes.resize(bytes.size() - 4);
  Write("cut.wire", bytes);
  auto [code, out] = Tool("trace " + P("cut.wire"));
  EXPECT_NE(code, 0);
  EXPECT_NE(out.find("0 0 ms server> seq=1 status text"), std::string::npos) << out;
  // The message of the damaged record must not be printed, and its line would start with the
  // number 1.
  EXPECT_EQ(out.find("\n1 "), std::string::npos) << out;
  EXPECT_NE(out.find("cut.wire: the record at offset"), std::string::npos) << out;

  auto newer = Read("r.wire");
  // Byte 4 holds the format version. The file is read afresh because bytes was already cut short.
  newer[4] = 9;
  Write("newer.wire", newer);
  std::tie(code, out) = Tool("trace " + P("newer.wire"));
  EXPECT_NE(code, 0);
  EXPECT_NE(out.find("version 9; this reader knows versions 1 and 2"), std::string::npos) << out;
}

}  // namespace
