// TPatchSession: everything the patcher does, without its window. It asks the distribution
// server for a patch server, reports the installed patch level to that server, carries out the
// server's commands one frame per 10 ms tick, and at the end starts Client.
//
// Frame on the patch connection (both ways, little-endian):
//   0  4  L: bytes that follow (1 to 4,096)
//   4  1  kind: 1 text, 2 file block
//   kind 1:  5  2  n, the text's length (0 to 4,093)    7  n  the text
//   kind 2:  5  2  tag (echoed)   7  2  block index (0 to 9,999)   9  1024  the block's bytes
//
// Every file a command names is confined to the installation directory (platform::SafeDir): a
// name that is absolute, holds "..", a drive or a device, or leads through a symbolic link out
// of the directory is refused with a status line and the command does nothing. Files are
// replaced by writing a temporary file, flushing it and renaming it into place.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "codec/file_image.h"
#include "platform/event_loop.h"
#include "platform/process.h"
#include "platform/safe_dir.h"
#include "platform/socket.h"
#include "updater/buffers.h"
#include "updater/level_check.h"
#include "updater/qcd.h"

namespace updater {

// Built-in settings, used when ".\CPatch.ini" lacks them.
inline constexpr const char* kDefaultDivAddress = "127.0.0.1";
inline constexpr int kDefaultDivPort = 3000;
inline constexpr const char* kDefaultPatchAddress = "127.0.0.1";
inline constexpr int kDefaultPatchPort = 3050;
inline constexpr const char* kWelcomeText = "Welcome to the Morvane.";
inline constexpr const char* kPublisherAddress = "https://www.morvane.example";

inline constexpr int kBlockSize = 1024;
inline constexpr int kBlockCount = 10000;
inline constexpr int kFileBufferSize = kBlockSize * kBlockCount;  // 10,240,000
inline constexpr int kSendBatch = 10240;
inline constexpr int kStatusLines = 5;

// The installation directory: $MORVANE_INSTALL when set and not empty, else the current
// directory.
std::string InstallationDirectory();

class TPatchSession {
 public:
  struct Options {
    std::string install_dir;          // host path of the installation
    std::vector<std::string> params;  // the program's command-line parameters (1 to 10 are kept)
    // Where Client is looked for first; empty: beside this program (platform::ProgramDirectory).
    std::string program_dir;
    std::string client_name = platform::ExecutableFileName("Client");
    // The ports used when ".\CPatch.ini" lacks them.
    int default_div_port = kDefaultDivPort;
    int default_patch_port = kDefaultPatchPort;
  };

  TPatchSession(platform::EventLoop& loop, Options options);
  ~TPatchSession();
  TPatchSession(const TPatchSession&) = delete;
  TPatchSession& operator=(const TPatchSession&) = delete;

  // Start-up: reads and writes back ".\CPatch.ini", reads "patch.dat", starts the timers and
  // opens the distribution connection.
  void Start();

  // ---- The operations of the patcher.
  void ShowStatusLine(const std::string& text);
  void SendText(const std::string& text);
  void TakeMessage();
  void HandleMessage(std::span<const uint8_t> frame);
  void ExecuteCommand(const std::string& text);
  void PumpSend();
  // The close query: ends the session, starting Client unless NoLaunch is set. Runs once.
  void Close();

  // Runs once the session has ended (the window should close and the program end).
  std::function<void()> OnEnd;
  // Each status line and connection state as it is shown, and why a file operation failed:
  // for a log.
  std::function<void(const std::string& text)> OnLog;

  // ---- What the window shows.
  const std::array<std::string, kStatusLines>& StatusLines() const { return labels_; }
  const std::string& StatusText() const { return lb_status_; }
  const std::string& ByteText() const { return lb_byte_; }
  int GaugeMax() const { return gauge_max_; }
  int GaugeProgress() const { return gauge_progress_; }

  // ---- State.
  // Whether levels are checked against a key (the installation has a patch.pub), and whether
  // a level was refused.
  bool ChecksSignatures() const { return check_.Checking(); }
  bool LevelRefused() const { return refused_; }
  bool NoLaunch() const { return no_launch_; }
  const std::string& ServerAddress() const { return server_address_; }
  int32_t PatchLevel() const { return patch_level_; }
  bool CanWrite() const { return can_write_; }
  bool Ended() const { return ended_; }
  const TBufferClass& RecvRing() const { return recv_ring_; }
  TComDataList& SendQueue() { return send_queue_; }
  // How many texts ShowStatusLine has shown.
  int64_t StatusLinesShown() const { return status_lines_shown_; }
  std::span<const uint8_t> FileBuffer() const { return {file_buffer_.get(), kFileBufferSize}; }
  const std::array<std::string, 10>& StartParams() const { return start_params_; }
  platform::ClientSocket& PatchSocket() { return *patch_socket_; }
  platform::ClientSocket& DivSocket() { return *div_socket_; }
  platform::SafeDir& Dir() { return *dir_; }

  // The command line Client is started with ("Client.Exe 127.0.0.1", "Client.exe"), and the
  // arguments it makes (the words after "Client.Exe ").
  std::string ClientCommandLine() const;
  std::vector<std::string> ClientArguments() const;
  // The host path of the Client program, or empty when there is none.
  std::string FindClient();
  // What the last close started: the program's host path (empty: nothing was started).
  const std::string& LaunchedProgram() const { return launched_; }

 private:
  void OpenPatchConnection();
  void OnDivConnect();
  void OnDivRead();
  void OnDivError(int& code);
  void OnPatchConnect();
  void OnPatchRead();
  void OnPatchError(int& code);
  void OnTimer1();
  void SetStatus(const std::string& text);
  void Notify(const std::string& text);
  // True for a name a command may use; otherwise shows a status line.
  bool Confined(const std::string& name);
  void MakeFile(const std::string& name, int32_t size);
  void UpdateByQcd(const std::string& patch, const std::string& target);
  void WinExec(const std::string& command_line);
  // A failed file operation shows a status line ("Could not delete x") and logs why. Returns
  // `ok`.
  bool FileOp(bool ok, const std::string& what);
  void SetPatchCount(int32_t level);
  void ReadPatchLevel();
  // Reads the trusted key from the installation's patch.pub (again after each level, which
  // may have brought a new one).
  void LoadTrust();
  // A level failed a check: nothing more of this connection is carried out.
  void RefuseLevel(const TLevelCheck::Refusal& refusal);

  platform::EventLoop& loop_;
  Options options_;
  std::unique_ptr<platform::SafeDir> dir_;
  std::unique_ptr<platform::ClientSocket> patch_socket_;  // ClientSocket1
  std::unique_ptr<platform::ClientSocket> div_socket_;    // DivClientSocket
  platform::Timer timer1_;                                // 10 ms: message and send pump
  platform::Timer timer2_;                                // 5 s: delayed close
  platform::Timer timer3_;                                // 3 s: the distribution server is silent

  TBufferClass recv_ring_;
  TComDataList send_queue_;
  codec::TQtcClass decompressor_;
  TQcdClass patch_applier_;
  TLevelCheck check_;
  bool refused_ = false;
  bool unsigned_noted_ = false;
  std::unique_ptr<uint8_t[]> file_buffer_;

  std::array<std::string, kStatusLines> labels_;
  std::string lb_status_ = "Connecting...";
  std::string lb_byte_ = "0 Byte";
  int gauge_max_ = 100;
  int gauge_progress_ = 0;

  bool no_launch_ = false;
  std::string server_address_;
  int32_t patch_level_ = 0;
  std::array<std::string, 10> start_params_;
  bool can_write_ = false;
  bool ended_ = false;
  std::string launched_;
  int64_t status_lines_shown_ = 0;
};

}  // namespace updater
