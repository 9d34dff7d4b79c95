/*
 * Sends traffic over a loopback socket while a recorder writes it to a file, then reads the file
 * back and compares it with what each side really sent. The recorder is attached before the
 * connection is opened, so the connect, the data both ways and the disconnect all pass through it,
 * and the file is read only after the recorder is gone. Secret bytes are expected blanked in the
 * recording but intact on the wire, which is checked again on a bare packet sender whose writes
 * cut frames. The reader is also fed recordings built in memory, whole and damaged, to see how
 * many records it keeps and which error it reports.
 */
#include "net/wire_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "net/client_messages.h"
#include "net/server_messages.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/socket.h"
#include "shell/bytes.h"

namespace net {
namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  // A file that cannot be opened gives an empty vector, not an error, so callers have to check
  // what they got.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Text(std::span<const uint8_t> b) { return {b.begin(), b.end()}; }

// The packets of a stream of frames.
std::vector<std::vector<uint8_t>> Packets(const std::vector<uint8_t>& stream) {
  TPacketReceiver r("R", 1 << 16);
  // The whole stream goes in at once, so it has to fit the receiver's 65536 bytes. Process must
  // run before the first GetPacket, and p is reused for each packet, with n giving the part that
  // is valid.
  r.PutData(stream.data(), static_cast<int32_t>(stream.size()));
  r.Process(0);
  std::vector<std::vector<uint8_t>> out;
  std::vector<uint8_t> p(kMaxPacket);
  uint32_t n = 0;
  while (r.GetPacket(p.data(), &n)) out.emplace_back(p.begin(), p.begin() + n);
  return out;
}

// A recording made with the writer, for the reader's tests: header, then records of
// (kind, time, bytes); `length_delta` changes a record's length field.
std::vector<uint8_t> Recording(uint16_t version, uint16_t header,
                               const std::vector<std::pair<uint8_t, std::string>>& records,
                               int length_delta = 0) {
  shell::ByteWriter w;
  w.Bytes("MVWR");
  w.U16(version);
  w.U16(header);
  // The fixed header is 8 bytes: 4 of magic, 2 of version, 2 of header size. A larger size is
  // padded out, while a smaller one stays only in the size field, so Recording(1, 4, two) still
  // has 8 header bytes but claims 4.
  w.Resize(header < 8 ? 8 : header);
  uint32_t t = 0;
  for (const auto& [kind, bytes] : records) {
    // The length counts the kind (1 byte), the time (4) and the data, but not its own 4 bytes:
    // "(abc)" gives 10 and takes 14 bytes in the file. A delta of -1 on an empty record gives 4.
    w.U32(static_cast<uint32_t>(5 + bytes.size() + length_delta));
    w.U8(kind);
    w.U32(t += 10);
    w.Bytes(bytes);
  }
  return w.Take();
}

// A real exchange on loopback: the client logs on, the server answers with a status text and
// closes. The recording holds exactly the bytes each side put on the wire, in order.
TEST(WireRecorderTest, RecordsALoopbackExchangeByteForByte) {
  test::TempDir dir;
  platform::SteadyClock clock;
  platform::EventLoop loop(clock);
  platform::ListenSocket listen(loop);
  // Port 0 lets the system choose a free port; listen.Port() then tells which one.
  ASSERT_TRUE(listen.Listen("127.0.0.1", 0));
  std::unique_ptr<platform::ClientSocket> peer;
  std::vector<uint8_t> server_got;
  listen.OnAccept = [&](std::unique_ptr<platform::ClientSocket> s) {
    peer = std::move(s);
    peer->OnRead = [&] {
      uint8_t buf[4096];
      const int n = peer->ReceiveBuf(buf, sizeof buf);
      if (n > 0) server_got.insert(server_got.end(), buf, buf + n);
    };
  };

  const std::string path = dir.Str("session.wire");
  TConnection conn(loop);
  // Made and attached before Connect, so that the connected event becomes the first record and the
  // recorder's time starts before the wait below.
  auto recorder = std::make_unique<TWireRecorder>(clock, path);
  ASSERT_TRUE(recorder->Ok());
  recorder->Attach(conn);
  bool disconnected = false;
  conn.OnDisconnect = [&] { disconnected = true; };
  std::vector<std::string> texts;
  conn.OnMessage = [&](std::span<const uint8_t> rec) {
    texts.push_back(ReadMessage<SStatusText>(rec).text);
    return true;
  };
  ASSERT_TRUE(conn.Connect("127.0.0.1", listen.Port()));
  ASSERT_TRUE(loop.RunUntil([&] { return conn.Connected() && peer; }));
  loop.RunUntil([] { return false; }, 260);  // past the first 250 ms of the tick counter

  CLogOn logon;
  logon.account = "tester";
  logon.password = "secret";
  ASSERT_TRUE(conn.Send(logon));
  CQuit quit;
  ASSERT_TRUE(conn.Send(quit));
  // Read before the loop runs again, while both messages are still queued, so it is the exact
  // number of bytes the peer must receive.
  const size_t client_bytes = conn.Sender().SendBuffer().Count();
  ASSERT_TRUE(loop.RunUntil([&] { return server_got.size() == client_bytes; }));

  // The server's answer goes out in two writes, splitting a frame.
  TPacketSender server("S", 1 << 16);
  SStatusText st;
  st.text = "welcome";
  const auto rec = WriteMessage(st);
  ASSERT_TRUE(server.PutPacket(5, 0, 0, rec.data(), static_cast<int32_t>(rec.size())));
  // This sender has no socket. It only builds the frame, whose bytes are copied out here and
  // written by hand through the peer.
  std::vector<uint8_t> server_sent(server.SendBuffer().Count());
  server.SendBuffer().Peek(server_sent.data(), static_cast<int32_t>(server_sent.size()));
  const size_t half = server_sent.size() / 2;
  ASSERT_EQ(peer->SendBuf(server_sent.data(), static_cast<int>(half)), static_cast<int>(half));
  // Gives the first half time to arrive alone, so the client has to join two reads into one
  // message.
  loop.RunUntil([] { return false; }, 30);
  ASSERT_EQ(peer->SendBuf(server_sent.data() + half, static_cast<int>(server_sent.size() - half)),
            static_cast<int>(server_sent.size() - half));
  ASSERT_TRUE(loop.RunUntil([&] { return texts.size() == 1; }));
  EXPECT_EQ(texts[0], "welcome");
  peer->Close();
  // The disconnect must have been seen before the recorder is destroyed, or the last record would
  // be missing.
  ASSERT_TRUE(loop.RunUntil([&] { return disconnected; }));
  recorder.reset();  // closes the file; the connection's hook now writes nothing
  // A second connection without a recorder: anything it added to the file would show up below as a
  // last record that is not the disconnect.
  conn.Connect("127.0.0.1", listen.Port());
  loop.RunUntil([] { return false; }, 50);

  const auto file = ReadAll(path);
  ASSERT_TRUE(IsWireRecording(file));
  // Starting from a text that is not empty proves that a successful read clears the error.
  std::string error = "unset";
  const auto records = ReadWireRecording(file, &error);
  EXPECT_EQ(error, "");
  // One connect, at least one sent, at least one received and one disconnect. TCP may split or
  // join the data, so only the minimum is fixed.
  ASSERT_GE(records.size(), 4u);
  EXPECT_EQ(records.front().kind, static_cast<uint8_t>(WireEvent::kConnected));
  EXPECT_EQ(Text(records.front().bytes), "127.0.0.1:" + std::to_string(listen.Port()));
  EXPECT_EQ(records.back().kind, static_cast<uint8_t>(WireEvent::kDisconnected));
  EXPECT_TRUE(records.back().bytes.empty());
  std::vector<uint8_t> sent, received;
  uint32_t last_time = 0;
  for (const auto& r : records) {
    EXPECT_GE(r.time_ms, last_time);
    last_time = r.time_ms;
    // This picks received for every kind except kSent; the test on the next line then keeps the
    // other events out, so the address text of the connected record is not mixed into the data.
    auto& into = r.kind == static_cast<uint8_t>(WireEvent::kSent) ? sent : received;
    if (r.kind <= static_cast<uint8_t>(WireEvent::kReceived))
      into.insert(into.end(), r.bytes.begin(), r.bytes.end());
  }
  EXPECT_EQ(received, server_sent);
  EXPECT_GE(last_time, 260u);  // the sends came after the wait

  // What the client sent is recorded byte for byte but for the log-on's password, which lies
  // in the recording as zero bytes of the same length; the header says so.
  uint32_t flags = 0;
  ReadWireRecording(file, &error, &flags);
  EXPECT_EQ(flags, kWireSecretsBlanked);
  // Blanking keeps the length, so both streams have the same size and their packets can be
  // compared byte by byte.
  ASSERT_EQ(sent.size(), server_got.size());
  const auto recorded = Packets(sent), wire = Packets(server_got);
  ASSERT_EQ(recorded.size(), 2u);
  ASSERT_EQ(wire.size(), 2u);
  EXPECT_EQ(recorded[1], wire[1]) << "the quit as it went";
  const size_t password = 8 + 2 + 20;  // packet header, length field, the field's offset
  ASSERT_EQ(recorded[0].size(), wire[0].size());
  for (size_t i = 0; i < wire[0].size(); ++i) {
    // The whole 19-byte field, indexes 30 to 48, must be zero, not just the six letters at 30 to
    // 35.
    if (i >= password && i < password + 19)
      EXPECT_EQ(recorded[0][i], 0) << "password byte " << i - password;
    else
      EXPECT_EQ(recorded[0][i], wire[0][i]) << "byte " << i;
  }
  // Proves that the offset is right: without it, zeros found at a wrong place would pass as a
  // blanked password.
  EXPECT_EQ(std::string(wire[0].begin() + password, wire[0].begin() + password + 6), "secret");
  EXPECT_EQ(Text(file).find("secret"), std::string::npos);
}

// A sender whose frames go out in pieces (the socket takes at most 8192 bytes a flush, and the
// pieces cut frames anywhere) reports each frame put with a reported payload as that payload's
// frame, every other byte as it went.
TEST(WireRecorderTest, ReportedFramesReplaceTheirBytesWhereverTheWritesCutThem) {
  platform::SteadyClock clock;
  platform::EventLoop loop(clock);
  platform::ListenSocket listen(loop);
  ASSERT_TRUE(listen.Listen("127.0.0.1", 0));
  std::unique_ptr<platform::ClientSocket> peer;
  size_t peer_got = 0;
  listen.OnAccept = [&](std::unique_ptr<platform::ClientSocket> sock) {
    peer = std::move(sock);
    peer->OnRead = [&] {
      uint8_t buf[4096];
      const int n = peer->ReceiveBuf(buf, sizeof buf);
      if (n > 0) peer_got += static_cast<size_t>(n);
    };
  };
  platform::ClientSocket socket(loop);
  // The test does the flushing itself, so the socket's write event has nothing to do.
  socket.OnWrite = [] {};
  socket.SetAddress("127.0.0.1");
  socket.SetPort(listen.Port());
  ASSERT_TRUE(socket.SetActive(true));
  ASSERT_TRUE(loop.RunUntil([&] { return socket.Connected() && peer; }));

  // The second sender never gets a socket. It is fed the payloads as they should be reported, and
  // its buffer becomes the expected stream.
  TPacketSender sender("S", 1 << 20), expected("E", 1 << 20);
  sender.SetSocket(&socket);
  std::vector<uint8_t> reported;
  sender.OnSent = [&](std::span<const uint8_t> b) {
    reported.insert(reported.end(), b.begin(), b.end());
  };
  for (uint32_t i = 0; i < 600; ++i) {
    // Payloads run from 20 to 56 bytes, so the 8192-byte cuts fall at varying places in the
    // frames. For i = 39 the payload is 22 times 'n' and, as 39 divides by 3, it must be reported
    // as 22 zeros.
    std::vector<uint8_t> payload(20 + i % 37, static_cast<uint8_t>('a' + i % 26));
    std::vector<uint8_t> blanked(payload.size(), 0);
    const bool secret = i % 3 == 0;
    ASSERT_TRUE(sender.PutPacket(i, 0, 0, payload.data(), static_cast<int32_t>(payload.size()),
                                 secret ? blanked.data() : nullptr));
    ASSERT_TRUE(expected.PutPacket(i, 0, 0, secret ? blanked.data() : payload.data(),
                                   static_cast<int32_t>(payload.size())));
  }
  const size_t total = static_cast<size_t>(sender.SendBuffer().Count());
  // More than 24576 bytes at 8192 a flush takes at least four flushes, so frames really are cut.
  ASSERT_GT(total, 3u * 8192u);
  // The limit on turns makes a stuck socket fail the byte count below instead of hanging. Each
  // turn runs the loop for 1 ms so that the peer can drain its side.
  for (int i = 0; i < 10000 && sender.SendBuffer().Count() > 0; ++i) {
    sender.SetWritable(true);
    sender.Flush(0);
    loop.RunUntil([] { return false; }, 1);
  }
  ASSERT_TRUE(loop.RunUntil([&] { return peer_got == total; }));
  std::vector<uint8_t> want(static_cast<size_t>(expected.SendBuffer().Count()));
  expected.SendBuffer().Peek(want.data(), static_cast<int32_t>(want.size()));
  EXPECT_EQ(reported, want);
}

TEST(WireRecorderTest, AFileThatCannotBeMadeIsNotOkAndRecordsNothing) {
  test::TempDir dir;
  platform::ManualClock clock;
  // The parent folder does not exist, so the file cannot be created.
  TWireRecorder r(clock, (dir / "no-such-folder" / "x.wire").string());
  EXPECT_FALSE(r.Ok());
  const uint8_t b[] = {1, 2};
  r.Record(WireEvent::kSent, b);  // harmless
  EXPECT_FALSE(r.Ok());
}

TEST(WireRecorderTest, TimesCountFromTheStartAndEveryKindReadsBack) {
  test::TempDir dir;
  platform::ManualClock clock(5000);
  const std::string path = dir.Str("t.wire");
  {
    // The clock already stands at 5000 here, so the expected 7 and 1007 show that times count from
    // the recorder's construction. The inner scope closes the file before it is read.
    TWireRecorder r(clock, path);
    clock.Advance(7);
    const uint8_t b[] = {'(', 'x', ')'};
    r.Record(WireEvent::kSent, b);
    clock.Advance(1000);
    // The length of 5 leaves out the literal's closing zero, so the record holds just the digits.
    r.Record(WireEvent::kError,
             std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("10054"), 5));
    EXPECT_TRUE(r.Ok());
  }
  std::string error;
  const auto records = ReadWireRecording(ReadAll(path), &error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].time_ms, 7u);
  EXPECT_EQ(Text(records[0].bytes), "(x)");
  EXPECT_EQ(records[1].time_ms, 1007u);
  EXPECT_EQ(WireEventName(records[1].kind), "error");
  EXPECT_EQ(Text(records[1].bytes), "10054");
}

TEST(WireRecordingReaderTest, BadOrCutFilesStopWithAClearError) {
  const std::vector<std::pair<uint8_t, std::string>> two = {{0, "(abc)"}, {1, "(de)"}};
  auto good = Recording(1, 8, two);
  auto cut_in_record = good;
  // The whole file is 8 + 14 + 13 = 35 bytes. Without the last two, the second record claims 9
  // bytes and only 7 follow.
  cut_in_record.resize(cut_in_record.size() - 2);
  auto cut_in_fixed = good;
  // Header, the first record's 9 fixed bytes and its 5 of data, then 4 bytes: the second record's
  // length field and nothing after it.
  cut_in_fixed.resize(8 + 9 + 5 + 4);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // How many records must come back; those read before the damage are kept even when an error is
    // reported.
    size_t records;
    const char* error_part;  // "" for no error
  } cases[] = {
      {"whole", good, 2, ""},
      {"unknown kind is kept", Recording(1, 8, {{9, "?"}, {1, "(de)"}}), 2, ""},
      {"longer header is skipped", Recording(1, 12, two), 2, ""},
      {"no magic", {'M', 'V', 'W', 'X', 1, 0, 8, 0}, 0, "not a recording"},
      {"empty", {}, 0, "not a recording"},
      {"header cut", {'M', 'V', 'W', 'R', 1, 0}, 0, "header is cut short"},
      {"newer version", Recording(3, 12, two), 0, "version 3"},
      {"version 2 without its flags", Recording(2, 8, two), 0, "header size 8, expected 12"},
      {"header size too small", Recording(1, 4, two), 0, "header size 4"},
      {"header size past end", Recording(1, 8, {}), 0, ""},
      {"record cut in its bytes", cut_in_record, 1, "says it is 9 bytes long"},
      {"record cut in its fixed part", cut_in_fixed, 1, "cut short: 4 bytes left"},
      {"length below 5", Recording(1, 8, {{0, ""}}, -1), 0, "says it is 4 bytes long, expected 5"},
      {"length past the end", Recording(1, 8, {{0, "ab"}}, 1000), 0, "expected 5 to"},
  };
  // A header size beyond the file.
  cases[9].bytes[6] = 200;
  // Index 9 is the row "header size past end", so a row added above it would shift the target.
  // Byte 6 is the low byte of the header size, which makes an 8-byte file claim a 200-byte header.
  cases[9].error_part = "header size 200";
  for (const auto& c : cases) {
    std::string error = "unset";
    const auto records = ReadWireRecording(c.bytes, &error);
    EXPECT_EQ(records.size(), c.records) << c.what;
    if (*c.error_part == 0) {
      EXPECT_EQ(error, "") << c.what;
    } else {
      EXPECT_NE(error.find(c.error_part), std::string::npos) << c.what << ": " << error;
    }
    // The records' bytes are views into the input and must stay inside it, also when a length
    // field claims more than there is.
    for (const auto& r : records) {
      EXPECT_GE(r.bytes.data(), c.bytes.data()) << c.what;
      EXPECT_LE(r.bytes.data() + r.bytes.size(), c.bytes.data() + c.bytes.size()) << c.what;
    }
  }
}

}  // namespace
}  // namespace net
