/*
 * Gives the devserver tests their file fixtures, socket clients and game-world set-up. The two
 * clients run on callbacks from the event loop: connecting sends the opening bytes, and what
 * arrives is kept in public fields for a test to inspect. In the updater, received bytes become
 * frames, blocks fill a download buffer, and command texts act on its folder, with failures
 * collected instead of thrown. World tests copy a sample installation that is built once, load a
 * world from the copy, and read the answers back through the recorder.
 */
#include "helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "assetgen/data_assets.h"
#include "assetgen/item_assets.h"
#include "assetgen/output.h"
#include "assetgen/world_assets.h"
#include "codec/file_image.h"
#include "formats/world_list.h"
#include "formats/world_writers.h"
#include "platform/files.h"
#include "shell/text_helpers.h"
#include "updater/qcd.h"

namespace devserver::test {

void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

void WriteTree(const fs::path& root, const Tree& tree) {
  fs::create_directories(root);
  for (const auto& [name, data] : tree) WriteText(root / name, data);
}

std::vector<uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Keys are paths relative to root with "/" separators, so the result compares directly with the
// Tree given to WriteTree. Folders themselves are skipped, so an empty one leaves no entry.
Tree ReadTree(const fs::path& root) {
  Tree t;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    const auto b = ReadBytes(e.path());
    t[e.path().lexically_relative(root).generic_string()] = std::string(b.begin(), b.end());
  }
  return t;
}

// An xorshift generator: the same n and seed give the same bytes on each run, and a longer string
// starts with the shorter one of that seed. The + 1 keeps seed 0 from starting at state 0, which
// the shifts could never leave.
std::string Pseudorandom(size_t n, uint32_t seed) {
  std::string s(n, 0);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

bool LogLines::Has(const std::string& part) const {
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

std::string LogLines::All() const {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The callbacks capture this, so the client must stay at one address while its socket is in use.
RawClient::RawClient(platform::EventLoop& loop) : socket(loop) {
  socket.OnConnect = [this] {
    connected = true;
    if (!to_send.empty()) socket.SendBuf(to_send.data(), static_cast<int>(to_send.size()));
  };
  socket.OnRead = [this] { received += socket.ReceiveText(); };
  socket.OnDisconnect = [this] { closed = true; };
  socket.OnError = [this](int& code) {
    closed = true;
    code = 0;
  };
}

void RawClient::Connect(int port, std::vector<uint8_t> first_bytes) {
  // Stored before the socket is activated, because OnConnect reads it. Empty first_bytes give a
  // connection that sends nothing.
  to_send = std::move(first_bytes);
  socket.SetAddress("127.0.0.1");
  socket.SetPort(port);
  socket.SetActive(true);
}

TestUpdater::TestUpdater(platform::EventLoop& loop, const fs::path& dir)
    : socket_(loop), dir_(dir.string()) {
  socket_.OnConnect = [this] {
    connected = true;
    SendText("Version 3");
    SendText("ClientString Morvane");
    SendText("Patch " + std::to_string(start_level_));
  };
  socket_.OnRead = [this] { OnRead(); };
  socket_.OnWrite = [this] { Flush(); };
  socket_.OnDisconnect = [this] { disconnected = true; };
  socket_.OnError = [this](int& code) {
    disconnected = true;
    code = 0;
  };
}

void TestUpdater::Connect(int port, int level) {
  // Must be set before activation: OnConnect puts it into the "Patch" text.
  start_level_ = level;
  socket_.SetAddress("127.0.0.1");
  socket_.SetPort(port);
  socket_.SetActive(true);
}

void TestUpdater::SendRaw(const std::vector<uint8_t>& bytes) {
  out_.insert(out_.end(), bytes.begin(), bytes.end());
  Flush();
}

void TestUpdater::SendText(const std::string& text) {
  // A text counts as a reply, so the count of unanswered bytes starts again; SendRaw alone leaves
  // it running.
  unanswered_ = 0;
  SendRaw(MakeTextFrame(text));
}

void TestUpdater::Flush() {
  // SendBuf may take only part of the queue. With 10 bytes waiting and 4 taken, the loop goes on
  // with 6; at zero or less the rest stays queued, in order, until OnWrite calls again.
  while (!out_.empty()) {
    const int n = socket_.SendBuf(out_.data(), static_cast<int>(out_.size()));
    if (n <= 0) return;
    out_.erase(out_.begin(), out_.begin() + n);
  }
}

void TestUpdater::OnRead() {
  uint8_t buf[8192];
  for (;;) {
    const int n = socket_.ReceiveBuf(buf, sizeof buf);
    if (n <= 0) return;
    unanswered_ += static_cast<size_t>(n);
    // Measured before the frames are handled, since a reply sent from there resets the count.
    // Reads of 100 and 50 bytes with no text sent between them give 150.
    max_unanswered = std::max(max_unanswered, unanswered_);
    reader_.Feed(std::span<const uint8_t>(buf, static_cast<size_t>(n)));
    Frame f;
    // One read can hold several frames or just a piece of one, so frames are taken until the
    // reader needs more bytes.
    for (;;) {
      const auto st = reader_.Next(&f, &frame_error);
      if (st == FrameReader::Status::kNeedMore) break;
      if (st == FrameReader::Status::kBad) {
        socket_.Close();
        return;
      }
      Handle(f);
    }
  }
}

void TestUpdater::Handle(const Frame& f) {
  if (f.kind == kBlockFrame) {
    ++blocks;
    // Allocated at the first block, so an empty buffer tells "@MakeFile" that no block has come
    // yet.
    if (file_buffer_.empty()) file_buffer_.resize(kDownloadArea);
    std::copy(f.block.begin(), f.block.end(), file_buffer_.begin() + f.index * kBlockBytes);
    // The acknowledgement repeats the block's tag and index: tag 7, index 2 gives "DownLoad 7 2".
    if (ack_blocks) SendText("DownLoad " + std::to_string(f.tag) + " " + std::to_string(f.index));
    return;
  }
  texts.push_back(f.text);
  Execute(f.text);
}

void TestUpdater::Execute(const std::string& text) {
  if (text.empty() || text[0] != '@') {
    statuses.push_back(text);
    return;
  }
  std::vector<std::string> w;
  std::string rest = text;
  // Five passes whatever the text holds, so w[1] and w[2] exist even for a bare command such as
  // "@CloseProgram".
  for (int i = 0; i < 5; ++i) {
    auto [head, tail] = shell::SplitAt(rest, ' ');
    w.push_back(head);
    rest = tail;
  }
  commands.push_back(w[0]);
  auto fail = [&](const std::string& why) { failures.push_back(text + ": " + why); };
  const std::string& c = w[0];
  if (c == "@MakeFile") {
    const int size = shell::StrToIntSafe(w[2]);
    // The buffer keeps its full length, so the command's size decides how much of it is the image.
    if (size < 0 || static_cast<size_t>(size) > kDownloadArea || file_buffer_.empty())
      return fail("bad size");
    codec::TQtcClass qtc;
    qtc.SetImage(std::span<const uint8_t>(file_buffer_.data(), static_cast<size_t>(size)));
    std::vector<uint8_t> contents;
    std::string error;
    if (!qtc.Expand(&contents, &error)) return fail(error);
    // A command without a name falls back on the one stored in the image.
    const std::string name = w[1].empty() ? qtc.StoredName() : w[1];
    if (!dir_.WriteAtomically(name, contents)) fail(dir_.LastError());
  } else if (c == "@UpdateByQCD") {
    updater::TQcdClass qcd;
    std::string error;
    if (!qcd.Load(dir_, w[1], &error) || !qcd.Apply(dir_, w[2], &error)) fail(error);
  } else if (c == "@ReNameFile") {
    if (!dir_.Rename(w[1], w[2])) fail(dir_.LastError());
  } else if (c == "@DeleteFile") {
    if (!dir_.Remove(w[1])) fail(dir_.LastError());
  } else if (c == "@CopyFile") {
    if (!dir_.Copy(w[1], w[2])) fail(dir_.LastError());
  } else if (c == "@MoveFile") {
    if (!dir_.Move(w[1], w[2])) fail(dir_.LastError());
  } else if (c == "@FileExists") {
    SendText((dir_.Exists(w[1]) ? "FileExists " : "FileNotExists ") + w[1]);
  } else if (c == "@SetPatchCount") {
    patch_count = shell::StrToIntSafe(w[1]);
    const uint32_t v = static_cast<uint32_t>(patch_count);
    // Low byte first: a count of 258 is written as 02 01 00 00.
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    if (!dir_.WriteAtomically("patch.dat", b)) fail(dir_.LastError());
  } else if (c == "@CloseProgram") {
    close_program = true;
  } else if (c == "@RequestPatchCount") {
    // Answers with the last "@SetPatchCount" value, or -1 before one has come, not with the level
    // given to Connect.
    SendText("Patch " + std::to_string(patch_count));
  }
}

void WriteSampleMaps(const fs::path& dir) {
  for (const assetgen::MapSet& set : assetgen::MapSets()) {
    const auto bytes = formats::WriteMap(assetgen::BuildMap(set));
    platform::Files(dir.string()).WriteAll(set.map, bytes.data(), bytes.size());
  }
}

std::string SampleWorldHead() { return formats::WriteWorldList(assetgen::SampleWorldBasics()); }

std::string SampleWorldList() { return formats::WriteWorldList(assetgen::SampleWorldList()); }

std::vector<int> Recorder::Codes() const {
  std::vector<int> out;
  // The code is a record's third byte. A shorter record gives -1 instead of being dropped, so the
  // result has as many entries as Count().
  for (size_t i = mark; i < records.size(); ++i)
    out.push_back(records[i].size() > 2 ? records[i][2] : -1);
  return out;
}

std::vector<std::string> Recorder::Lines() const {
  std::vector<std::string> out;
  for (const auto& l : Since<net::SChatLine>(4))
    if (l.colour == kSystemColour) out.push_back(l.text);
  return out;
}

std::string Recorder::LastLine() const {
  const auto lines = Lines();
  return lines.empty() ? std::string() : lines.back();
}

std::string Recorder::AllLines() const {
  std::string all;
  for (const auto& l : Lines()) all += l + "\n";
  return all;
}

// The picture number is the name's position in the item list; an unknown name gives the list's
// length, one past the last valid number.
uint16_t SamplePicture(const std::string& utf8) {
  const auto names = assetgen::ItemNames();
  return static_cast<uint16_t>(std::find(names.begin(), names.end(), utf8) - names.begin());
}

Things Of(const CharacterRecord& r) {
  Things out;
  for (const CarriedItem& it : r.items) out[it.slot] = {it.name, it.count};
  return out;
}

const fs::path& SampleWorldFiles() {
  static const TempDir dir("devserver-world");
  // Function-local statics run once, on the first call. The folder is declared first because the
  // lambda writes into it, and a failed build is remembered, so each later call reports it too.
  static const bool written = [] {
    WriteSampleMaps(dir.path());
    assetgen::Output out(dir.path().string());
    assetgen::WriteData(out);
    WriteText(dir.path() / "World.txt", SampleWorldList());
    return out.Ok();
  }();
  EXPECT_TRUE(written);
  return dir.path();
}

void WorldTest::MakeWorld(const std::string& world_list, GameWorld::Options options) {
  // The counter gives each call its own folder, world1 and then world2, so a second world doesn't
  // see files the first one changed.
  const fs::path folder = dir.path() / ("world" + std::to_string(++worlds_));
  fs::create_directories(folder / "ect");
  for (const char* f : {"South.map", "North.map", "ect/manufacture.qld", "ect/Cdata.sdb",
                        "ect/help.idx", "ect/help.chp"})
    fs::copy_file(SampleWorldFiles() / f, folder / f, fs::copy_options::overwrite_existing);
  WriteText(folder / "World.txt", world_list);
  // The old world goes before its files are replaced, because it was built on them.
  world.reset();
  files = std::make_unique<platform::Files>(folder.string());
  world = std::make_unique<GameWorld>(logs.log, *files, options);
  std::string error;
  // A failed ASSERT leaves only this function; the calling test runs on, with a world that did not
  // load.
  ASSERT_TRUE(world->Load(&error)) << error;
}

std::string WorldTest::Drag(uint32_t id, int from, int to, int source_slot, int destination_slot,
                            uint32_t destination_id) {
  net::CDragDrop d;
  d.source_window = static_cast<uint8_t>(from);
  d.destination_window = static_cast<uint8_t>(to);
  d.destination_id = destination_id;
  d.source_slot = static_cast<int16_t>(source_slot);
  d.destination_slot = static_cast<int16_t>(destination_slot);
  return Send(id, d);
}

}  // namespace devserver::test
