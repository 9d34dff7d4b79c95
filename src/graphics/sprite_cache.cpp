#include "graphics/sprite_cache.h"

#include <cctype>

#include "platform/files.h"
#include "shell/text_helpers.h"

namespace graphics {

namespace {

constexpr const char* kPreloadList = "Qln.b";

std::string Lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

bool IdleAt(const TA2ImageLib& lib, int32_t now) {
  return int64_t{lib.LastUsed} + TQlnClass::kIdleTicks < now;
}

}  // namespace

TQlnClass::TQlnClass(const platform::Files& files, std::string directory, int32_t now,
                     FreeMemoryFn free_memory)
    : files_(files),
      directory_(std::move(directory)),
      free_memory_(free_memory ? std::move(free_memory)
                               : FreeMemoryFn(platform::FreePhysicalMemory)),
      last_sweep_(now) {
  if (directory_.empty() || (directory_.back() != '\\' && directory_.back() != '/'))
    directory_ += '\\';
  item_.LoadFromFile(files_, "item.qln");
  magic_.LoadFromFile(files_, "newmagic.qln");
  Preload();
}

TQlnClass::~TQlnClass() = default;

void TQlnClass::Preload() {
  std::vector<std::string> names;
  bool from_list = false;
  if (files_.FileSize(directory_ + kPreloadList) >= 0) {
    if (auto bytes = files_.ReadAll(directory_ + kPreloadList)) {
      names = shell::SplitLines(
          std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
      from_list = true;
    }
  }
  if (!from_list) names = files_.List(directory_, "*.qln");
  for (const auto& name : names) {
    if (free_memory_() < kPreloadMemoryGuard) break;
    const std::string lower = Lower(name);
    if (lower.empty() || by_name_.count(lower)) continue;
    // The list is a file anyone can edit: its names must stay inside the directory.
    if (!platform::IsConfinedName(directory_ + lower)) continue;
    if (!from_list && lower[0] == 'z') continue;  // not preloaded, loaded when first asked for
    Add(lower);
  }
}

TA2ImageLib* TQlnClass::Add(const std::string& name) {
  auto lib = std::make_unique<TA2ImageLib>();
  // A missing file gives an empty library (with the library's "File Not Found" message), a
  // damaged one the pictures before the damage.
  lib->LoadFromFile(files_, directory_ + name);
  TA2ImageLib* raw = lib.get();
  loaded_.push_back({name, std::move(lib)});
  by_name_.emplace(name, raw);
  return raw;
}

void TQlnClass::RemoveAt(size_t index) {
  by_name_.erase(loaded_[index].name);
  loaded_.erase(loaded_.begin() + static_cast<long>(index));
}

TA2ImageLib* TQlnClass::GetLibrary(std::string_view file_name, int32_t now) {
  const std::string name(file_name);
  auto it = by_name_.find(name);
  TA2ImageLib* lib = nullptr;
  if (it != by_name_.end()) {
    lib = it->second;
  } else {
    if (name.empty()) return nullptr;
    // Figures ask for their missing part libraries every frame; each search costs directory
    // reads, so a miss is remembered for a while (a file patched in later still shows).
    const auto miss = missing_.find(name);
    if (miss != missing_.end() && int64_t{now} - miss->second < kMissRecheckTicks &&
        now >= miss->second)
      return nullptr;
    if (files_.FileSize(directory_ + name) < 0) {
      if (missing_.size() >= 4096) missing_.clear();  // names come from peers: keep it bounded
      missing_[name] = now;
      return nullptr;
    }
    if (miss != missing_.end()) missing_.erase(miss);
    lib = Add(name);
  }
  lib->LastUsed = now;
  return lib;
}

bool TQlnClass::Sweep(int32_t now) {
  if (now <= int64_t{last_sweep_} + kSweepEveryTicks) return false;
  last_sweep_ = now;
  bool freed = false;
  for (size_t i = loaded_.size(); i-- > 0;) {
    if (!IdleAt(*loaded_[i].lib, now)) continue;
    RemoveAt(i);
    freed = true;
    if (++release_counter_ > kReleaseLimit) {
      release_counter_ = 0;
      break;
    }
  }
  return freed;
}

void TQlnClass::Destroy(int32_t now) {
  for (size_t i = loaded_.size(); i-- > 0;)
    if (IdleAt(*loaded_[i].lib, now)) RemoveAt(i);
  std::string list;
  for (const auto& e : loaded_) list += e.name + "\r\n";
  files_.WriteAll(directory_ + kPreloadList, list.data(), list.size());
  loaded_.clear();
  by_name_.clear();
  missing_.clear();
}

std::vector<std::string> TQlnClass::LoadedNames() const {
  std::vector<std::string> names;
  for (const auto& e : loaded_) names.push_back(e.name);
  return names;
}

TEtcQlnClass::TEtcQlnClass(const platform::Files& files, std::string_view file_name) {
  if (files.FileSize(file_name) >= 0) lib_.LoadFromFile(files, file_name);
}

}  // namespace graphics
