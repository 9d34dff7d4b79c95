// What the tile and object libraries share: the entry list, the identifier table, the loaded
// file name, the pixel reads and the sweep.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/image.h"
#include "world/map_file.h"

namespace platform {
class Files;
}

namespace world {

constexpr int32_t kLibraryIdleTicks = 20000;
constexpr int kSweepBatch = 5;

// The index file beside a library: its directory, its file name up to the first ".", ".hdf".
std::string IndexFileName(std::string_view library_name);

// Reads `size` bytes at `offset` of a file into out; false (and out emptied) when the file
// cannot be opened or holds fewer bytes. The size is checked against the file before any
// memory is taken.
bool ReadFileRange(const std::string& host_path, uint64_t offset, int64_t size,
                   std::vector<uint16_t>& out);

// Bytes of `images` pictures of width x height 16-bit pixels; -1 when a factor is negative or
// the size is beyond any file.
int64_t PixelBytes(int64_t images, int64_t width, int64_t height);

// Walks the records of a library or index file: the 8-byte magic at 0, the count N at 8, then N
// records of record_bytes from offset `first`. For each, on_record gets the record's bytes and
// the file position after it and returns the bytes of pixels that follow it (0 in an index), or
// -1 when the record is impossible. False when the file cannot be opened, the magic differs, N
// is negative, a record runs past the end or on_record refuses one.
bool WalkRecords(const std::string& host_path, const char* magic, int64_t first,
                 size_t record_bytes,
                 const std::function<int64_t(std::span<const uint8_t>, int64_t)>& on_record);

template <class Entry>
class TLibraryBase {
 public:
  TLibraryBase(const platform::Files& files, int32_t sweep_interval)
      : files_(files), sweep_interval_(sweep_interval) {
    table_.fill(-1);
    blank_.SetSize(32, 24);
  }

  const std::string& FileName() const { return file_name_; }
  int Count() const { return static_cast<int>(entries_.size()); }
  const Entry& EntryAt(int index) const { return entries_[static_cast<size_t>(index)]; }
  // The entry of an identifier (the last one in file order), or nullptr.
  const Entry* Find(int id) const {
    const int at = id >= 0 && id < kMaxTileId ? table_[static_cast<size_t>(id)] : -1;
    return at >= 0 ? &entries_[static_cast<size_t>(at)] : nullptr;
  }
  // Entries whose pixels are in memory, and how often pixels were read from the file.
  int LoadedEntries() const {
    int n = 0;
    for (const auto& e : entries_) n += e.Pixels.empty() ? 0 : 1;
    return n;
  }
  int PixelReads() const { return pixel_reads_; }
  // How often an index or library was read (a second load of the same name reads nothing).
  int FileLoads() const { return file_loads_; }

  // Once per frame: at most once per interval, looks at the next five entries and releases
  // the pixels of those idle for 20000 ticks.
  void Sweep(int32_t now) {
    if (file_name_.empty() || !(now > last_sweep_ + sweep_interval_)) return;
    last_sweep_ = now;
    const int count = Count();
    for (int p = cursor_; p < cursor_ + kSweepBatch; ++p) {
      if (p >= count) {
        cursor_ = 0;
        break;
      }
      Entry& e = entries_[static_cast<size_t>(p)];
      if (!(e.LastUsed + kLibraryIdleTicks < now)) continue;
      decltype(e.Pixels)().swap(e.Pixels);
      e.LastUsed = now;
    }
    const int c = cursor_;
    cursor_ = c + kSweepBatch;
    if (c + 2 * kSweepBatch > count - 1) cursor_ = 0;
  }
  int SweepCursor() const { return cursor_; }

 protected:
  // The blank result: 32 x 24, pivots 0, every pixel 0.
  const graphics::TA2Image* Blank() {
    blank_.PivotX = 0;
    blank_.PivotY = 0;
    blank_.Clear(0);
    return &blank_;
  }
  // The shared result, re-pointed at an entry's pixels.
  const graphics::TA2Image* Show(const uint16_t* pixels, int width, int height, int pivot_x,
                                 int pivot_y) {
    shared_.ShowPixels(pixels, width, height);
    shared_.PivotX = pivot_x;
    shared_.PivotY = pivot_y;
    return &shared_;
  }
  void Reset() {
    std::vector<Entry>().swap(entries_);
    table_.fill(-1);
    cursor_ = 0;
  }
  void RebuildTable() {
    table_.fill(-1);
    for (size_t i = 0; i < entries_.size(); ++i) {
      const int64_t id = entries_[i].Id;
      if (id >= 0 && id < kMaxTileId) table_[static_cast<size_t>(id)] = static_cast<int>(i);
    }
  }
  Entry* FindMutable(int id) {
    const int at = id >= 0 && id < kMaxTileId ? table_[static_cast<size_t>(id)] : -1;
    return at >= 0 ? &entries_[static_cast<size_t>(at)] : nullptr;
  }

  const platform::Files& files_;
  std::vector<Entry> entries_;
  std::array<int, kMaxTileId> table_;
  std::string file_name_;
  std::string host_path_;  // of the library, for the pixel reads
  int32_t sweep_interval_;
  int32_t last_sweep_ = 0;
  int cursor_ = 0;
  int pixel_reads_ = 0;
  int file_loads_ = 0;
  graphics::TA2Image blank_;
  graphics::TA2Image shared_;
};

}  // namespace world
