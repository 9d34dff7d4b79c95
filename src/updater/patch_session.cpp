/*
 * Runs one patching session: finds the patch server, carries out its commands on the installation
 * directory and ends by starting the client. OnPatchRead puts received bytes into recv_ring_; each
 * tick of timer1_ takes at most one frame out, and its text goes through the signature check to
 * ExecuteCommand. File blocks gather in file_buffer_ until a "@MakeFile" expands them. Answers
 * wait in send_queue_ until PumpSend offers them to the socket. Start must come first, as it loads
 * the addresses, the installed level and the key; Close ends the session once.
 */
#include "updater/patch_session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <tuple>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "shell/bytes.h"
#include "shell/ini_file.h"
#include "shell/text_helpers.h"
#include "updater/winsock_text.h"

namespace updater {

namespace {

constexpr const char* kIniName = ".\\CPatch.ini";
constexpr const char* kPatchLevelFile = "patch.dat";
constexpr const char* kSection = "PATCH";

// Cuts blanks and line ends from both sides, so " 7000\r\n" gives "7000"; a text of blanks alone
// gives an empty string.
std::string TrimLine(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

std::string InstallationDirectory() {
  // A variable that is set but empty counts as not set.
  if (const char* env = std::getenv("MORVANE_INSTALL"); env && *env) return env;
  std::error_code ec;
  const auto cwd = std::filesystem::current_path(ec);
  return ec ? std::string(".") : cwd.string();
}

// Only wires the parts together; no connection is started before Start. The callbacks hold `this`,
// so the object must stay in place for as long as they can be called.
TPatchSession::TPatchSession(platform::EventLoop& loop, Options options)
    : loop_(loop),
      options_(std::move(options)),
      dir_(std::make_unique<platform::SafeDir>(options_.install_dir)),
      patch_socket_(std::make_unique<platform::ClientSocket>(loop)),
      div_socket_(std::make_unique<platform::ClientSocket>(loop)),
      timer1_(loop, 10),
      timer2_(loop, 5000),
      timer3_(loop, 3000),
      // The download area is made once, for the whole session.
      file_buffer_(std::make_unique<uint8_t[]>(kFileBufferSize)) {
  // Bounded by both lists: surplus parameters are dropped, and missing ones stay empty.
  for (size_t i = 0; i < start_params_.size() && i < options_.params.size(); ++i)
    start_params_[i] = options_.params[i];
  // ShowStatusLine fills the first empty line, so the session's own lines begin below these two.
  labels_[0] = kWelcomeText;
  labels_[1] = kPublisherAddress;

  div_socket_->OnConnect = [this] { OnDivConnect(); };
  div_socket_->OnRead = [this] { OnDivRead(); };
  div_socket_->OnError = [this](int& code) { OnDivError(code); };

  patch_socket_->OnConnect = [this] { OnPatchConnect(); };
  patch_socket_->OnDisconnect = [this] { SetStatus("DisConnected"); };
  patch_socket_->OnRead = [this] { OnPatchRead(); };
  // Opens the gate for PumpSend, which shuts it again when the socket takes only part of a batch.
  patch_socket_->OnWrite = [this] { can_write_ = true; };
  patch_socket_->OnError = [this](int& code) { OnPatchError(code); };

  timer1_.OnTimer = [this] { OnTimer1(); };
  timer2_.OnTimer = [this] { Close(); };
  // The fallback for a distribution server that does not answer. It fires once, and does nothing
  // to a connection that is already active.
  timer3_.OnTimer = [this] {
    OpenPatchConnection();
    timer3_.SetEnabled(false);
  };
}

TPatchSession::~TPatchSession() = default;

void TPatchSession::Start() {
  // Nothing is sent until the socket's OnWrite has set this.
  can_write_ = false;
  timer1_.SetEnabled(true);
  // Armed before the distribution server is tried, so a silent server only delays the patch
  // connection.
  timer3_.SetEnabled(true);
  no_launch_ = false;
  server_address_.clear();

  // The settings are read, then written back, so the file always shows every key in use.
  platform::Files files(options_.install_dir);
  shell::TIniFile ini(files, kIniName);
  const std::string div_address = ini.ReadString(kSection, "DIV_ADDRESS", kDefaultDivAddress);
  const int32_t div_port = ini.ReadInteger(kSection, "DIV_PORT", options_.default_div_port);
  const std::string patch_address = ini.ReadString(kSection, "PATCH_ADDRESS", kDefaultPatchAddress);
  const int32_t patch_port = ini.ReadInteger(kSection, "PATCH_PORT", options_.default_patch_port);
  div_socket_->SetAddress(div_address);
  div_socket_->SetPort(div_port);
  patch_socket_->SetAddress(patch_address);
  patch_socket_->SetPort(patch_port);
  ini.WriteString(kSection, "DIV_ADDRESS", div_address);
  ini.WriteInteger(kSection, "DIV_PORT", div_port);
  ini.WriteString(kSection, "PATCH_ADDRESS", patch_address);
  ini.WriteInteger(kSection, "PATCH_PORT", patch_port);
  // A failed write is only logged; the session goes on with the values just read.
  if (!ini.UpdateFile()) Notify("could not write " + platform::Utf8ToCp949(ini.HostPath()));

  // Both come before any socket is started: OnPatchConnect sends the level, and the first text
  // received already needs the key.
  ReadPatchLevel();
  LoadTrust();

  // A distribution connection that cannot even start counts as one that failed.
  if (!div_socket_->SetActive(true)) {
    Notify("distribution server: " + div_socket_->StartError());
    // timer3_ is still running, so if this attempt cannot start either, one more follows when it
    // fires.
    OpenPatchConnection();
  }
}

void TPatchSession::ReadPatchLevel() {
  // Stays 0 when patch.dat is absent or cannot be read, and the server is then told "Patch 0".
  patch_level_ = 0;
  if (!dir_->IsRegularFile(kPatchLevelFile)) return;
  if (auto bytes = dir_->ReadAll(kPatchLevelFile)) {
    // A file shorter than 4 bytes gives the bytes it has, the rest zero.
    patch_level_ = shell::ByteReader(*bytes).I32At(0);
  }
}

void TPatchSession::LoadTrust() {
  // Runs at Start and again after each completed level, so a patch.pub that a level added,
  // replaced or removed counts from the next level on.
  if (!dir_->IsRegularFile(kTrustedKeyName)) {
    check_.TrustAll();
    return;
  }
  // A patch.pub that cannot be read or holds no key trusts nothing: every level is refused.
  const auto bytes = dir_->ReadAll(kTrustedKeyName);
  const auto key = bytes ? ParsePublicKeyFile(std::string_view(
                               reinterpret_cast<const char*>(bytes->data()), bytes->size()))
                         : std::nullopt;
  if (key)
    check_.Trust(*key);
  else
    check_.TrustNothing(bytes ? "no \"ed25519\" line" : "it cannot be read");
}

void TPatchSession::RefuseLevel(const TLevelCheck::Refusal& refusal) {
  // From here on HandleMessage and ExecuteCommand return at once, even for frames that had already
  // arrived.
  refused_ = true;
  ShowStatusLine("Refused: " + refusal.shown);
  ShowStatusLine("Nothing more is applied; level " + std::to_string(patch_level_) + " stays");
  Notify("patch refused: " + refusal.detail);
  // Drops what the ring still holds, so the timer finds no further frame of the refused level.
  recv_ring_.Clear();
  patch_socket_->Close();
  SetStatus("DisConnected");
}

// ---- Choosing the patch server

void TPatchSession::OpenPatchConnection() {
  // The answer, the error and the timer of the distribution step can each lead here, so a call on
  // an active connection or an ended session must do nothing.
  if (ended_ || patch_socket_->Active()) return;
  if (!patch_socket_->SetActive(true)) ShowStatusLine(patch_socket_->StartError());
}

void TPatchSession::OnDivConnect() { div_socket_->SendText("Morvane"); }

void TPatchSession::OnDivRead() {
  // An answer has come, so the fallback is no longer needed; the connection is opened below.
  timer3_.SetEnabled(false);
  const std::string answer = div_socket_->ReceiveText();
  // "address,port" or "address,port,more"; the rest is not read.
  auto [address, rest] = shell::SplitAt(answer, ',');
  // For "host,7000,more" the first split leaves "7000,more" and the second takes "7000".
  const std::string port_text = TrimLine(shell::SplitAt(rest, ',').first);
  // An open connection keeps its address: the answer came too late.
  if (!patch_socket_->Active()) {
    patch_socket_->SetAddress(TrimLine(address));
    // If the port is no number, the one from the settings stays in force, together with the new
    // address.
    if (auto port = shell::ParseDecimal(port_text)) {
      patch_socket_->SetPort(*port);
    } else {
      // Reported after the connection has been started, which happens all the same.
      const std::string message = "'" + port_text + "' is not a valid integer value";
      // The text is captured by value, because this function has returned by the time the loop
      // runs the call.
      loop_.Post([message] { platform::ShowMessage("Updater", message); });
    }
  }
  OpenPatchConnection();
  div_socket_->Close();
}

void TPatchSession::OnDivError(int& code) {
  // The text is made before the code is set to 0, which would lose the error number.
  Notify("distribution server: " + WinSockErrorText(code));
  code = 0;
  div_socket_->Close();
  // Goes on with the address from the settings, so the patch server can be reached without the
  // distribution server.
  OpenPatchConnection();
}

// ---- The patch connection

void TPatchSession::OnPatchConnect() {
  SetStatus("Connected");
  // These texts are only queued here. They leave in this order once the socket can be written to.
  SendText("Version 3");
  SendText("ClientString Morvane");
  SendText("Patch " + std::to_string(patch_level_));
}

void TPatchSession::OnPatchRead() {
  // Only what the ring can hold is taken from the socket; the rest waits there until the pump
  // has made room, so no byte of the stream is lost.
  const int room = std::min<int>(TBufferClass::kSize, recv_ring_.Free());
  if (room <= 0) return;
  uint8_t buf[TBufferClass::kSize];
  const int n = patch_socket_->ReceiveBuf(buf, room);
  if (n < 0) {
    ShowStatusLine("Recieve Error");
    return;
  }
  if (n > 0) recv_ring_.Put(n, buf);
}

void TPatchSession::OnPatchError(int& code) {
  ShowStatusLine(WinSockErrorText(code));
  code = 0;
  patch_socket_->Close();
}

void TPatchSession::OnTimer1() {
  if (no_launch_) Close();
  // Asked after Close, which sets ended_; a finished session must not handle another frame.
  if (ended_) return;
  if (recv_ring_.Count() > 0) TakeMessage();
  // Runs after the message, so an answer to it can leave in the same tick.
  PumpSend();
}

// ---- Frames

void TPatchSession::TakeMessage() {
  uint8_t head[4];
  // Only looked at, not taken: if the frame is still incomplete, the next tick must find its
  // length field again.
  if (!recv_ring_.Peek(4, head)) return;
  const uint32_t length = shell::ByteReader(head, 4).U32At(0);
  // Compared unsigned, so a length with its top bit set counts as too long and not as negative.
  // The limit also keeps the frame inside the 4,100-byte buffer below, and small enough for the
  // ring to hold it whole.
  if (length > static_cast<uint32_t>(TComDataList::kMaxFrame)) {
    // No frame of the protocol is this long: the stream cannot be followed any further.
    ShowStatusLine("Refused a frame of " + std::to_string(length) + " bytes");
    recv_ring_.Clear();
    patch_socket_->Close();
    return;
  }
  // A length of 10 needs 14 bytes in the ring, since the length field does not count itself.
  if (recv_ring_.Count() < static_cast<int32_t>(length) + 4) return;
  uint8_t frame[TComDataList::kMaxFrame + 4];
  recv_ring_.Get(static_cast<int32_t>(length) + 4, frame);
  // An empty frame has been removed from the ring all the same, so it cannot block those behind
  // it.
  if (length != 0) HandleMessage({frame, length + 4});
}

void TPatchSession::HandleMessage(std::span<const uint8_t> frame) {
  // Five bytes are the length field and the kind; the kind is read next.
  if (frame.size() < 5 || refused_) return;
  const shell::ByteReader r(frame);
  const uint8_t kind = frame[4];
  if (kind == 1) {
    ExecuteCommand(shell::UnpackText(frame.subspan(5)));
  } else if (kind == 2) {
    // The bytes are 4 of length, 1 of kind, 2 of tag and 2 of index, then the block from offset 9.
    // A short block is refused, or memcpy would read past the frame.
    if (frame.size() < 9 + kBlockSize) {
      ShowStatusLine("Refused a file block of " + std::to_string(frame.size() - 4) + " bytes");
      return;
    }
    const uint16_t tag = r.U16At(5);
    const uint16_t index = r.U16At(7);
    // The index sets where memcpy writes, so it must be in range before the copy.
    if (index >= kBlockCount) {
      ShowStatusLine("Refused file block " + std::to_string(index));
      return;
    }
    std::memcpy(file_buffer_.get() + static_cast<size_t>(index) * kBlockSize, frame.data() + 9,
                kBlockSize);
    // Sends the tag back unchanged together with the index, which tells the server which block has
    // arrived.
    SendText("DownLoad " + std::to_string(tag) + " " + std::to_string(index));
    if (index != 0) {
      gauge_progress_ = std::clamp(index * kBlockSize, 0, gauge_max_);
      lb_byte_ = std::to_string(index) + "KB";
    }
  }
}

void TPatchSession::SendText(const std::string& text) {
  const size_t n = std::min(text.size(), static_cast<size_t>(shell::kMaxWordText));
  // "Patch 12" has 8 characters: the buffer is 16 bytes, the length field says 11 (the kind, 2
  // bytes of the packed text and the 8), and 15 bytes are queued.
  std::vector<uint8_t> frame(7 + n + 1);  // the packed text's zero byte is not sent
  shell::PackText(std::span<uint8_t>(frame).subspan(5), text);
  const uint32_t length = static_cast<uint32_t>(n + 3);
  for (int i = 0; i < 4; ++i)
    frame[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
  frame[4] = 1;
  // A frame over 4,096 bytes (a text of more than 4,089 characters) is refused by the queue.
  if (send_queue_.Add(static_cast<int>(n + 7), frame.data()) == TComDataList::kRefused)
    Notify("not sent: a text of " + std::to_string(text.size()) + " characters");
}

void TPatchSession::PumpSend() {
  if (!can_write_) return;
  auto offer = [this](const std::vector<uint8_t>& batch) {
    // An error from SendBuf is negative and counts as nothing taken, so the whole batch is kept
    // for later.
    const int taken =
        std::max(0, patch_socket_->SendBuf(batch.data(), static_cast<int>(batch.size())));
    if (static_cast<size_t>(taken) >= batch.size()) {
      send_queue_.ClearPendingBatch();
      return;
    }
    // If 1,000 of 3,000 bytes were taken, the last 2,000 wait here, and nothing more is offered
    // before the next OnWrite.
    send_queue_.SetPendingBatch(
        std::span<const uint8_t>(batch).subspan(static_cast<size_t>(taken)));
    can_write_ = false;
  };
  if (!send_queue_.PendingBatch().empty()) {
    // A copy, because offer clears or refills the pending bytes while it still reads from its
    // argument.
    const std::vector<uint8_t> pending = send_queue_.PendingBatch();
    offer(pending);
    // The remainder goes out alone and first. New frames sent ahead of it would land in the middle
    // of a frame.
    return;
  }
  std::vector<uint8_t> batch;
  std::vector<uint8_t> frame;
  // The queue refuses empty frames, so a first length of 0 can only mean that none is left. Frames
  // are joined whole, up to kSendBatch bytes.
  while (send_queue_.FirstLength() > 0 &&
         batch.size() + static_cast<size_t>(send_queue_.FirstLength()) <= kSendBatch) {
    send_queue_.TakeFirst(&frame);
    batch.insert(batch.end(), frame.begin(), frame.end());
  }
  if (batch.empty()) return;
  offer(batch);
}

// ---- Status lines

void TPatchSession::Notify(const std::string& text) {
  if (OnLog) OnLog(text);
}

void TPatchSession::SetStatus(const std::string& text) {
  lb_status_ = text;
  Notify(text);
}

void TPatchSession::ShowStatusLine(const std::string& text) {
  ++status_lines_shown_;
  for (auto& line : labels_) {
    if (line.empty()) {
      line = text;
      Notify(text);
      return;
    }
  }
  // With every line in use, each moves up by one and the top one is lost: A, B, C with a new D
  // become B, C, D. The two opening lines scroll away like the others.
  for (int i = 0; i + 1 < kStatusLines; ++i)
    labels_[static_cast<size_t>(i)] = labels_[static_cast<size_t>(i) + 1];
  labels_[kStatusLines - 1] = text;
  Notify(text);
}

// ---- Commands

bool TPatchSession::Confined(const std::string& name) {
  // Commands with two names test both before they act, so a refused second name leaves the first
  // file untouched.
  if (dir_->Relative(name)) return true;
  ShowStatusLine("Refused file name: " + name);
  return false;
}

bool TPatchSession::FileOp(bool ok, const std::string& what) {
  if (ok) return true;
  // A link that leads out of the directory shows up here, as a failed operation.
  ShowStatusLine("Could not " + what);
  // The operation ran while the arguments of this call were made, so LastError still belongs to
  // it.
  Notify(platform::Utf8ToCp949(dir_->LastError()));
  return false;
}

void TPatchSession::ExecuteCommand(const std::string& text) {
  // An empty text (a damaged length field reads as one) shows nothing.
  if (text.empty() || refused_) return;
  // Under the operator's key, each text is held against the level's signed manifest first.
  TLevelCheck::Refusal refusal;
  // Comes before the test for "@", because plain status lines are steps of a signed level too and
  // must move the check on.
  switch (check_.Check(text, FileBuffer(), patch_level_, &refusal)) {
    case TLevelCheck::Verdict::kRefuse:
      RefuseLevel(refusal);
      return;
    case TLevelCheck::Verdict::kTaken:
      return;
    case TLevelCheck::Verdict::kCarryOut:
      break;
  }
  if (text[0] != '@') {
    ShowStatusLine(text);
    return;
  }
  // The command word and up to four arguments, each cut at the next blank.
  std::string word[5];
  std::string rest = text;
  // Arguments that were not sent stay empty. A file name cannot contain a blank, as it would be
  // cut there.
  for (auto& w : word) std::tie(w, rest) = shell::SplitAt(rest, ' ');
  const std::string& cmd = word[0];
  const std::string& a1 = word[1];
  const std::string& a2 = word[2];

  // Without a key, one status line says so before the first command that changes the
  // installation (the server's first texts keep their lines).
  static constexpr std::string_view kChanging[] = {"@MakeFile",   "@UpdateByQCD",  "@ReNameFile",
                                                   "@DeleteFile", "@WinExec",      "@CopyFile",
                                                   "@MoveFile",   "@SetPatchCount"};
  // The manifest's own "@MakeFile" is left out, since without a key it writes nothing.
  if (!check_.Checking() && !unsigned_noted_ &&
      std::find(std::begin(kChanging), std::end(kChanging), cmd) != std::end(kChanging) &&
      !(cmd == "@MakeFile" && a1 == kLevelManifestName)) {
    unsigned_noted_ = true;
    ShowStatusLine("The patches are not signed (no patch.pub)");
  }

  if (cmd == "@FileSize") {
    // Kept at 0 or more because HandleMessage clamps to the range 0 to gauge_max_, and std::clamp
    // needs its bounds in order.
    gauge_max_ = std::max(0, shell::StrToIntSafe(a1));
    gauge_progress_ = 0;
  } else if (cmd == "@MakeFile") {
    // Without a key a level's manifest is of no use; it is not written.
    if (a1 != kLevelManifestName) MakeFile(a1, shell::StrToIntSafe(a2));
  } else if (cmd == "@UpdateByQCD") {
    UpdateByQcd(a1, a2);
  } else if (cmd == "@ServerAddress") {
    server_address_ = a1;
  } else if (cmd == "@CloseProgramDirect") {
    // Must be set before Close, which would otherwise start the client.
    no_launch_ = true;
    Close();
    return;
  } else if (cmd == "@CloseProgram") {
    // Closes later, when timer2_ fires; frames that arrive until then are still handled.
    timer2_.SetEnabled(true);
  } else if (cmd == "@RequestPatchCount") {
    SendText("Patch " + std::to_string(patch_level_));
  } else if (cmd == "@ReNameFile") {
    // The chain stops at the first failure, so the record of signed files changes only when the
    // file has really been renamed. The last argument says whether the source still exists.
    if (Confined(a1) && Confined(a2) && FileOp(dir_->Rename(a1, a2), "rename " + a1))
      check_.Copied(a1, a2, false);
  } else if (cmd == "@DeleteFile") {
    if (Confined(a1) && FileOp(dir_->Remove(a1), "delete " + a1)) check_.Removed(a1);
  } else if (cmd == "@WinExec") {
    WinExec(a1);
  } else if (cmd == "@CopyFile") {
    if (Confined(a1) && Confined(a2) && FileOp(dir_->Copy(a1, a2), "copy " + a1))
      check_.Copied(a1, a2, true);
  } else if (cmd == "@MoveFile") {
    if (Confined(a1) && Confined(a2) && FileOp(dir_->Move(a1, a2), "move " + a1))
      check_.Copied(a1, a2, false);
  } else if (cmd == "@FileExists") {
    // A directory of that name counts as not there. A refused name gets a status line but no
    // answer.
    if (Confined(a1)) SendText((dir_->IsRegularFile(a1) ? "FileExists " : "FileNotExists ") + a1);
  } else if (cmd == "@SetPatchCount") {
    SetPatchCount(shell::StrToIntSafe(a1));
  }
  if (check_.LevelComplete()) {
    // The level is applied; it may have brought a new key for the levels after it.
    check_.EndLevel();
    // Must follow EndLevel: when patch.pub is gone, TrustAll drops the manifest, and EndLevel
    // could no longer record the finished level.
    LoadTrust();
  }
}

void TPatchSession::MakeFile(const std::string& name, int32_t size) {
  // The range is tested before the size becomes the length of a span over the download area.
  if (size < 0 || size > kFileBufferSize) {
    ShowStatusLine("Refused a file of " + std::to_string(size) + " bytes");
    return;
  }
  if (!name.empty() && !Confined(name)) return;
  decompressor_.SetImage({file_buffer_.get(), static_cast<size_t>(size)});
  // Without a name in the command, the image's own is used. It can be asked for only after
  // SetImage, which is why its confinement is tested separately below.
  const std::string target = name.empty() ? decompressor_.StoredName() : name;
  if (name.empty() && !Confined(target)) return;
  std::vector<uint8_t> contents;
  std::string error;
  // Expands into memory first, so a damaged image leaves the file on disk as it was.
  if (!decompressor_.Expand(&contents, &error)) {
    ShowStatusLine("Could not expand " + target);
    Notify(error);
    return;
  }
  if (!dir_->WriteAtomically(target, contents)) {
    ShowStatusLine("Could not write " + target);
    Notify(platform::Utf8ToCp949(dir_->LastError()));
    return;
  }
  // Recorded only after the write has succeeded; MayRun lets a name recorded here run.
  check_.Delivered(target);
}

void TPatchSession::UpdateByQcd(const std::string& patch, const std::string& target) {
  if (!Confined(patch) || !Confined(target)) return;
  std::string error;
  // The patch is itself a file in the installation, so it must have been written before this
  // command. Apply runs only when Load has succeeded.
  if (!patch_applier_.Load(*dir_, patch, &error) || !patch_applier_.Apply(*dir_, target, &error)) {
    ShowStatusLine("Could not patch " + target);
    Notify(error);
    return;
  }
  check_.Delivered(target);
}

void TPatchSession::WinExec(const std::string& command_line) {
  // No shell: the first word is the program, inside the installation directory; the others
  // are its arguments.
  const std::vector<std::string> words = platform::SplitAtBlanks(command_line);
  if (words.empty()) return;
  if (!Confined(words[0])) return;
  // Yields no path when the name leads to no usable file, and then nothing is started.
  const auto host = dir_->HostPathOfFile(words[0]);
  if (!host) {
    ShowStatusLine("Refused to run " + words[0]);
    return;
  }
  // Under the operator's key, only a program whose bytes a signature vouches for.
  if (!check_.MayRun(words[0], [&] { return dir_->ReadAll(words[0]); })) {
    ShowStatusLine("Refused to run " + words[0] + ": not signed");
    return;
  }
  std::vector<std::string> args;
  for (size_t i = 1; i < words.size(); ++i) args.push_back(platform::Cp949ToUtf8(words[i]));
  if (!platform::StartProgram(*host, args, options_.install_dir))
    ShowStatusLine("Could not run " + words[0]);
}

void TPatchSession::SetPatchCount(int32_t level) {
  // Counts for this session at once, even if the write below fails; the next session goes by what
  // patch.dat holds.
  patch_level_ = level;
  shell::ByteWriter w;
  // Written as the 4 bytes that ReadPatchLevel reads: level 298 is stored as 2A 01 00 00.
  w.I32(level);
  if (!dir_->WriteAtomically(kPatchLevelFile, w.Data())) {
    ShowStatusLine(std::string("Could not write ") + kPatchLevelFile);
    Notify(platform::Utf8ToCp949(dir_->LastError()));
  }
}

// ---- Closing

std::string TPatchSession::ClientCommandLine() const {
  // The first start parameter decides: if it is empty, the others are ignored and the address from
  // "@ServerAddress" is used, if one came.
  if (!start_params_[0].empty()) {
    std::string line = "Client.Exe ";
    for (const auto& p : start_params_) line += p + " ";
    return line;
  }
  if (!server_address_.empty()) return "Client.Exe " + server_address_;
  return "Client.exe";
}

std::vector<std::string> TPatchSession::ClientArguments() const {
  const std::string line = ClientCommandLine();
  const std::string head = "Client.Exe ";
  // The form without arguments, "Client.exe", differs from the head in its small "e" and its
  // missing blank, so it ends here with no arguments.
  if (line.compare(0, head.size(), head) != 0) return {};
  std::vector<std::string> args = platform::SplitAtBlanks(line.substr(head.size()));
  // The start parameters came from our own command line as they are; a server address is a
  // text of the protocol.
  if (start_params_[0].empty())
    for (auto& a : args) a = platform::Cp949ToUtf8(a);
  return args;
}

std::string TPatchSession::FindClient() {
  // The updater's own directory is searched before the installation, and a program_dir given in
  // the options takes its place.
  const std::string beside =
      options_.program_dir.empty() ? platform::ProgramDirectory() : options_.program_dir;
  if (!beside.empty()) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::path(beside) / options_.client_name;
    // The error code form does not throw: a path that cannot be examined counts as not found, and
    // the installation is tried next.
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  if (auto inside = dir_->HostPathOfFile(options_.client_name)) return *inside;
  return {};
}

void TPatchSession::Close() {
  // Timers and commands can both lead here, so a second call must not start a second client or
  // report the end again.
  if (ended_) return;
  ended_ = true;
  timer1_.SetEnabled(false);
  timer2_.SetEnabled(false);
  timer3_.SetEnabled(false);
  div_socket_->Close();
  if (!no_launch_) {
    patch_socket_->Close();
    const std::string client = FindClient();
    // No client found is not an error here: the session ends without starting one.
    if (!client.empty()) {
      if (platform::StartProgram(client, ClientArguments(), options_.install_dir))
        launched_ = client;
      else
        Notify("could not start " + platform::Utf8ToCp949(client));
    }
  }
  // Comes last, when the timers are off and launched_ is settled, so the handler sees the final
  // state.
  if (OnEnd) OnEnd();
}

}  // namespace updater
