// The sprite library cache, TQlnClass, and TEtcQlnClass, one fixed image library.
//
// TQlnClass loads the sprite libraries of a directory (".\sprite\") on first use and keeps
// them, recording the tick of each use; Sweep drops the ones idle for 20000 ticks. At the end
// of a game the names of the libraries still in use are written to "Qln.b" in the directory,
// and the next start preloads them (while the system has at least 15,000,000 bytes of
// physical memory free). It also holds the item pictures ("item.qln") and the magic icons
// ("newmagic.qln") of the installation directory.
//
// "Qln.b": plain text, one file name per line (CR LF), names relative to the directory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphics/image_lib.h"

namespace platform {
class Files;
}

namespace graphics {

class TQlnClass {
 public:
  static constexpr uint64_t kPreloadMemoryGuard = 15'000'000;
  static constexpr int32_t kIdleTicks = 20000;
  static constexpr int32_t kSweepEveryTicks = 30000;
  static constexpr int kReleaseLimit = 3;
  // A name found missing is not looked for on disk again for this long.
  static constexpr int32_t kMissRecheckTicks = 500;

  using FreeMemoryFn = std::function<uint64_t()>;

  // Loads the item and magic libraries and preloads the sprite directory (see above). now is
  // the tick of creation, the first "last sweep". free_memory defaults to the platform's.
  // The Files must outlive the cache.
  TQlnClass(const platform::Files& files, std::string directory, int32_t now,
            FreeMemoryFn free_memory = {});
  ~TQlnClass();
  TQlnClass(const TQlnClass&) = delete;
  TQlnClass& operator=(const TQlnClass&) = delete;

  // The library of that exact file name, loaded from the sprite directory on first use;
  // nullptr when it is not there (asked again within kMissRecheckTicks, the disk is not
  // searched again). Records now as its LastUsed.
  TA2ImageLib* GetLibrary(std::string_view file_name, int32_t now);
  TA2Image* ItemImage(int index) { return item_.Images(index); }
  TA2Image* MagicImage(int index) { return magic_.Images(index); }

  // Once per frame: at most every 30000 ticks, frees libraries idle for 20000 ticks, walking
  // from the last loaded, stopping when the release counter passes 3. True when it freed any:
  // pictures kept from them are gone.
  bool Sweep(int32_t now);

  // The end of the game: frees the idle libraries, writes the names of the others to "Qln.b"
  // and frees them all. The cache is empty afterwards.
  void Destroy(int32_t now);

  const std::string& Directory() const { return directory_; }
  // Names of the loaded libraries, in load order.
  std::vector<std::string> LoadedNames() const;
  int ReleaseCounter() const { return release_counter_; }

 private:
  struct Entry {
    std::string name;
    std::unique_ptr<TA2ImageLib> lib;
  };
  void Preload();
  TA2ImageLib* Add(const std::string& name);
  void RemoveAt(size_t index);

  const platform::Files& files_;
  std::string directory_;  // with its trailing backslash
  FreeMemoryFn free_memory_;
  std::vector<Entry> loaded_;
  std::unordered_map<std::string, TA2ImageLib*> by_name_;
  std::unordered_map<std::string, int32_t> missing_;  // name -> tick it was found missing
  TA2ImageLib item_;
  TA2ImageLib magic_;
  int32_t last_sweep_ = 0;
  int release_counter_ = 0;
};

// One image library that stays loaded (".\ect\munetc.qln", ".\ect\view.qln"); empty when the
// file is missing.
class TEtcQlnClass {
 public:
  TEtcQlnClass(const platform::Files& files, std::string_view file_name);
  TA2Image* GetImage(int index) { return lib_.Images(index); }
  int Count() const { return lib_.Count(); }

 private:
  TA2ImageLib lib_;
};

}  // namespace graphics
