// info and export for wave libraries ("wav\effect.qlw").
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/text.h"
#include "sound/wave_lib.h"
#include "verbs.h"

namespace datatool {

namespace {

bool IsWaveLib(const std::string&, const std::vector<uint8_t>& b) {
  return b.size() >= 4 && std::toupper(b[0]) == 'Q' && std::toupper(b[1]) == 'L' &&
         std::toupper(b[2]) == 'W' && b[3] == '0';
}

// Cuts an entry's range to what the file really holds. In a file of 100 bytes, an entry at 90 with
// size 20 gives the last 10 bytes; a negative size, or a position outside the file, gives none.
// The span points into bytes, which must outlive it.
std::span<const uint8_t> EntryOf(const std::vector<uint8_t>& bytes,
                                 const sound::TWaveIndexEntry& e) {
  if (e.Position < 0 || static_cast<size_t>(e.Position) > bytes.size()) return {};
  const size_t n = std::min<size_t>(static_cast<size_t>(std::max<int32_t>(e.Size, 0)),
                                    bytes.size() - static_cast<size_t>(e.Position));
  return std::span<const uint8_t>(bytes).subspan(static_cast<size_t>(e.Position), n);
}

int WaveInfo(const std::string&, const std::vector<uint8_t>& bytes) {
  const sound::TWaveIndex index = sound::ReadWaveIndex(bytes);
  std::printf("wave library QLW0\n%zu sounds\n", index.Entries.size());
  // The size shown is the one in the index, which in a cut-off file can be more than WaveExport
  // writes.
  for (const auto& e : index.Entries)
    std::printf("  %-33s %d bytes\n", platform::Cp949ToUtf8(e.Name).c_str(), e.Size);
  return 0;
}

int WaveExport(const std::string&, const std::vector<uint8_t>& bytes, const std::string& outdir) {
  const sound::TWaveIndex index = sound::ReadWaveIndex(bytes);
  int written = 0;
  for (const auto& e : index.Entries) {
    std::string file = platform::Cp949ToUtf8(e.Name);
    // A sound's name becomes a file name inside OUTDIR and nothing else.
    for (auto& c : file)
      if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) c = '_';
    // An empty name, or one made of dots alone such as "..", names no file. Every entry adds one
    // to written, so the number in the replacement is the entry's index. Other names keep their
    // shape: a/b.wav has already become a_b.wav.
    if (file.empty() || file.find_first_not_of('.') == std::string::npos)
      file = "sound" + std::to_string(written) + ".wav";
    const auto data = EntryOf(bytes, e);
    if (!WriteFile((std::filesystem::path(outdir) / file).string(),
                   std::vector<uint8_t>(data.begin(), data.end())))
      return Fail("cannot write into " + outdir);
    ++written;
  }
  std::printf("%d sounds\n", written);
  return 0;
}

}  // namespace

std::vector<FormatHandler> SoundFormats() {
  return {{"wave library (QLW0)", &IsWaveLib, &WaveInfo, &WaveExport}};
}

}  // namespace datatool
