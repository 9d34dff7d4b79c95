// A temporary installation per test, a patch session on a ManualClock, and small loopback
// distribution and patch servers written here.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/closed_port.h"
#include "common/stand_in.h"
#include "common/temp_dir.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/socket.h"
#include "shell/bytes.h"
#include "updater/patch_session.h"

namespace updater::testing {

namespace fs = std::filesystem;

// A kind-1 frame as the patch server sends it.
inline std::vector<uint8_t> TextFrame(const std::string& text) {
  shell::ByteWriter w;
  w.U32(static_cast<uint32_t>(text.size() + 3));
  w.U8(1);
  w.U16(static_cast<uint16_t>(text.size()));
  w.Bytes(text);
  return w.Take();
}

// A kind-2 frame: a file block.
inline std::vector<uint8_t> BlockFrame(uint16_t tag, uint16_t index,
                                       const std::vector<uint8_t>& data) {
  shell::ByteWriter w;
  w.U32(1029);
  w.U8(2);
  w.U16(tag);
  w.U16(index);
  std::vector<uint8_t> block(1024, 0);
  std::copy_n(data.begin(), std::min<size_t>(data.size(), 1024), block.begin());
  w.Bytes(block);
  return w.Take();
}

// The texts in a run of kind-1 frames; bytes of an unfinished frame stay in `bytes`.
inline std::vector<std::string> TakeTexts(std::vector<uint8_t>& bytes) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (bytes.size() - pos >= 4) {
    shell::ByteReader r(bytes.data() + pos, bytes.size() - pos);
    const uint32_t len = r.U32At(0);
    if (bytes.size() - pos < len + 4) break;
    EXPECT_EQ(r.U8At(4), 1) << "the updater sends texts only";
    const uint16_t n = r.U16At(5);
    EXPECT_EQ(len, n + 3u);
    out.push_back(r.FixedTextAt(7, n));
    pos += len + 4;
  }
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<long>(pos));
  return out;
}

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteFile(const fs::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

// Waits (real time) for a file a started program writes. The programs the tests start write
// under another name and rename, so a file that is there is whole.
inline bool WaitForFile(const fs::path& p, int ms = 3000) {
  for (int i = 0; i < ms / 10; ++i) {
    if (fs::exists(p)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return fs::exists(p);
}

struct SessionTest : ::testing::Test {
  test::TempDir dir;
  fs::path root = dir.path();
  fs::path inst = root / "inst";
  fs::path prog = root / "prog";
  fs::path outside = root / "outside";

  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  std::unique_ptr<TPatchSession> session;
  const int default_div_port = ClosedPort();
  const int default_patch_port = ClosedPort();
  bool ended = false;

  // The patch server: accepted connections and the texts received from the updater.
  platform::ListenSocket patch_server{loop};
  std::vector<std::unique_ptr<platform::ClientSocket>> patch_peers;
  std::vector<uint8_t> patch_bytes;
  std::vector<std::string> patch_texts;

  void SetUp() override {
    fs::create_directories(inst);
    fs::create_directories(prog);
    fs::create_directories(outside);
  }
  void TearDown() override { session.reset(); }

  void MakeSession(std::vector<std::string> params = {}) {
    TPatchSession::Options o;
    o.install_dir = inst.string();
    o.program_dir = prog.string();
    o.params = std::move(params);
    // Without a CPatch.ini the session would try the built-in ports; nothing listens on these.
    o.default_div_port = default_div_port;
    o.default_patch_port = default_patch_port;
    session = std::make_unique<TPatchSession>(loop, o);
    session->OnEnd = [this] { ended = true; };
  }

  // Writes ".\CPatch.ini" with these ports on 127.0.0.1.
  void WriteIni(int div_port, int patch_port) {
    WriteFile(inst / "CPatch.ini",
              "[PATCH]\r\nDIV_ADDRESS=127.0.0.1\r\nDIV_PORT=" + std::to_string(div_port) +
                  "\r\nPATCH_ADDRESS=127.0.0.1\r\nPATCH_PORT=" + std::to_string(patch_port) +
                  "\r\n");
  }

  // A port on which nothing listens.
  static int ClosedPort() { return ::test::ClosedPort(); }

  void ListenPatch() {
    ASSERT_TRUE(patch_server.Listen("127.0.0.1", 0)) << patch_server.LastError();
    patch_server.OnAccept = [this](std::unique_ptr<platform::ClientSocket> s) {
      platform::ClientSocket* raw = s.get();
      raw->OnRead = [this, raw] {
        uint8_t buf[65536];
        const int n = raw->ReceiveBuf(buf, sizeof buf);
        if (n > 0) patch_bytes.insert(patch_bytes.end(), buf, buf + n);
        for (auto& t : TakeTexts(patch_bytes)) patch_texts.push_back(t);
      };
      patch_peers.push_back(std::move(s));
    };
  }

  // Runs real rounds (the ManualClock stands still) until the condition holds.
  bool RunUntil(const std::function<bool()>& pred, int ms = 3000) {
    return loop.RunUntil(pred, ms);
  }

  void SendToUpdater(const std::vector<uint8_t>& bytes) {
    ASSERT_FALSE(patch_peers.empty());
    ASSERT_EQ(patch_peers[0]->SendBuf(bytes.data(), static_cast<int>(bytes.size())),
              static_cast<int>(bytes.size()));
  }

  // A stand-in Client that writes its arguments ("a|b|") and working directory.
  fs::path MakeClientScript(const fs::path& dir) {
    return test::MakeStandIn(dir / "Client", root / "client-args.txt", root / "client-pwd.txt");
  }
};

}  // namespace updater::testing
