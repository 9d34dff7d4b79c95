/*
 * Runs one updater connection through three stages: the hello texts, the patching, and done.
 * Received cuts the incoming bytes into frames and HandleText checks each text against what the
 * connection is waiting for. Pump does the sending: it walks the plan with the level_i, step_i and
 * block_i cursors until it has to wait, and an accepted acknowledgement or answer clears the wait
 * and calls it again. All progress lives in the PatchConnection, so separate updaters do not
 * disturb one another.
 */
#include "devserver/patch_server.h"

#include <algorithm>

#include "shell/text_helpers.h"

namespace devserver {

namespace {
// The question whose answer confirms that the updater has handled everything sent before it.
constexpr const char* kBarrierName = "patch.dat";
const std::string kBarrier = std::string("@FileExists ") + kBarrierName;
}  // namespace

PatchServer::PatchServer(platform::EventLoop& loop, const Log& log, PatchHistory& history)
    : PatchServer(loop, log, history, Options{}) {}

PatchServer::PatchServer(platform::EventLoop& loop, const Log& log, PatchHistory& history,
                         Options options)
    : ServerBase(loop, log, "patch", options.limits), history_(history), options_(options) {}

void PatchServer::Received(Connection& base, std::span<const uint8_t> bytes) {
  auto& c = static_cast<PatchConnection&>(base);
  c.reader.Feed(bytes);
  // Several frames may arrive in one read, and half a frame stays in the reader for the next call.
  // Testing ending on each round keeps the frames behind a dropped one from being handled.
  while (!c.ending) {
    Frame frame;
    std::string error;
    const auto status = c.reader.Next(&frame, &error);
    if (status == FrameReader::Status::kNeedMore) break;
    if (status == FrameReader::Status::kBad) {
      End(c, "dropped: " + error);
      break;
    }
    HandleText(c, frame.text);
  }
}

void PatchServer::Refuse(PatchConnection& c, const std::string& text, const std::string& why) {
  // The count runs over the whole connection and is not reset by good messages. With the default
  // limit of 16, the 17th refused text ends the connection.
  ++c.refused;
  Note(c, "refused \"" + Printable(text) + "\": " + why);
  if (c.refused > options_.max_refused)
    End(c, "dropped: more than " + std::to_string(options_.max_refused) + " refused messages");
}

void PatchServer::HandleText(PatchConnection& c, const std::string& text) {
  const auto [word, rest] = shell::SplitAt(text, ' ');
  if (word == "Version" || word == "ClientString") {
    std::string& field = word == "Version" ? c.version : c.client_string;
    // An empty field means "not said yet", which is why a message without an argument is stored as
    // "?": a second one is then still recognised as a repeat.
    if (c.stage != Stage::kHello || !field.empty()) return Refuse(c, text, "said again");
    field = rest.empty() ? "?" : rest;
    return;
  }
  if (word == "Patch") {
    if (c.stage != Stage::kHello) return Refuse(c, text, "the patch level was already given");
    return StartPatching(c, shell::StrToIntSafe(rest));
  }
  if (word == "DownLoad") {
    if (c.wait != Wait::kBlock) return Refuse(c, text, "no file block is waiting for it");
    const std::string expected =
        "DownLoad " + std::to_string(c.tag) + " " + std::to_string(c.block_i);
    if (text != expected) return Refuse(c, text, "expected \"" + expected + "\"");
    // Frames are handled in order, so this acknowledgement covers the texts sent before the block
    // too, and the whole count can go back to zero.
    c.unconfirmed = 0;
    c.wait = Wait::kNothing;
    ++c.block_i;
    const PatchStep& step = c.plan[c.level_i]->steps[c.step_i];
    // block_i already names the next block here. An image of 2,500 bytes has blocks 0 to 2; after
    // block 2 is acknowledged, 3 * 1,024 = 3,072 reaches the size and the step is finished.
    if (static_cast<size_t>(c.block_i) * kBlockBytes >= step.image->size()) {
      c.block_i = 0;
      ++c.step_i;
      ++c.files_sent;
    }
    return Pump(c);
  }
  if (word == "FileExists" || word == "FileNotExists") {
    if (c.wait != Wait::kAnswer || rest != kBarrierName)
      return Refuse(c, text, "answers no question of ours");
    c.unconfirmed = 0;
    c.wait = Wait::kNothing;
    return Pump(c);
  }
  Refuse(c, text, "not a message of the patch exchange");
}

void PatchServer::StartPatching(PatchConnection& c, int level) {
  // Refreshing first lets levels published while the server runs reach this updater. The plan is
  // then fixed for the connection and its shared pointers keep those levels alive.
  for (const auto& line : history_.Refresh()) log_.Line(line);
  c.stage = Stage::kPatching;
  c.from_level = c.reached_level = level;
  for (int n = std::max(level, 0) + 1; n <= history_.Newest(); ++n)
    c.plan.push_back(history_.Level(n));
  Pump(c);
}

void PatchServer::SendFrame(PatchConnection& c, const std::vector<uint8_t>& frame) {
  c.unconfirmed += frame.size();
  c.bytes_sent += frame.size();
  Send(c, frame);
}

void PatchServer::Pump(PatchConnection& c) {
  const size_t barrier_bytes = TextFrameBytes(kBarrier);
  while (!c.ending && c.stage == Stage::kPatching && c.wait == Wait::kNothing) {
    if (c.level_i == c.plan.size()) {
      SendFrame(c, MakeTextFrame("@CloseProgram"));
      c.stage = Stage::kDone;
      break;
    }
    const PatchLevel& level = *c.plan[c.level_i];
    if (c.step_i == level.steps.size()) {
      c.reached_level = level.number;
      ++c.level_i;
      c.step_i = 0;
      continue;
    }
    const PatchStep& step = level.steps[c.step_i];
    const size_t need = step.image ? kBlockFrameBytes : TextFrameBytes(step.text);
    // Room for the question itself is reserved, so asking it never passes the window either. The
    // test for zero matters: after an answer nothing is unconfirmed, so a step too large for the
    // window is sent alone instead of asking for ever.
    if (c.unconfirmed > 0 && c.unconfirmed + need + barrier_bytes > options_.window) {
      SendFrame(c, MakeTextFrame(kBarrier));
      c.wait = Wait::kAnswer;
      break;
    }
    if (step.image) {
      const auto& image = *step.image;
      // The tag is chosen at block 0 and kept for the whole image, because HandleText compares the
      // acknowledgement with it. files_sent rises only after the last block, so the first image
      // gets tag 1.
      if (c.block_i == 0) c.tag = static_cast<uint16_t>(c.files_sent + 1);
      const size_t off = static_cast<size_t>(c.block_i) * kBlockBytes;
      const size_t n = std::min(kBlockBytes, image.size() - off);
      SendFrame(c, MakeBlockFrame(c.tag, static_cast<uint16_t>(c.block_i),
                                  std::span<const uint8_t>(image).subspan(off, n)));
      c.wait = Wait::kBlock;
      break;
    }
    SendFrame(c, MakeTextFrame(step.text));
    ++c.step_i;
  }
}

std::string PatchServer::Summary(const Connection& base) const {
  const auto& c = static_cast<const PatchConnection&>(base);
  std::string s;
  if (!c.version.empty() || !c.client_string.empty())
    s.append(1, '"')
        .append(Printable(c.client_string))
        .append("\" version ")
        .append(Printable(c.version))
        .append(", ");
  // An empty plan means the updater had nothing to receive, so its own level stands in for the
  // newest.
  const int newest = c.plan.empty() ? c.from_level : c.plan.back()->number;
  const std::string sent =
      std::to_string(c.files_sent) + " files, " + std::to_string(c.bytes_sent) + " bytes sent";
  switch (c.stage) {
    case Stage::kHello:
      s += "gave no patch level";
      break;
    case Stage::kPatching:
      s += "stopped on the way from level " + std::to_string(c.from_level) + " to " +
           std::to_string(newest) + " with level " + std::to_string(c.reached_level) +
           " sent in full (" + sent + ")";
      break;
    case Stage::kDone:
      if (c.plan.empty())
        s += "at level " + std::to_string(c.from_level) + ", nothing to send";
      else
        s += "brought from level " + std::to_string(c.from_level) + " to " +
             std::to_string(newest) + " (" + sent + ")";
      break;
  }
  if (c.reader.Pending() > 0)
    s += "; left " + std::to_string(c.reader.Pending()) + " bytes of an unfinished frame";
  return s;
}

}  // namespace devserver
