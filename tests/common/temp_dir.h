// A fresh folder of its own under the system's temporary directory, removed with everything in
// it when the object goes. The name is "morvane-LABEL-" and random characters, made with a
// plain create (which fails when the folder exists), so tests running side by side, in one
// process or in several, never share a folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace test {

class TempDir {
 public:
  // label: a word for the folder's name; empty takes the running test's name.
  explicit TempDir(std::string_view label = {}) {
    namespace fs = std::filesystem;
    std::string word(label);
    if (word.empty()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      word = info ? std::string(info->test_suite_name()) + "-" + info->name() : "test";
    }
    for (char& c : word) {
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '_';
      if (!plain) c = '-';
    }
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937_64 rng((static_cast<uint64_t>(seed()) << 32) ^ seed());
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = "morvane-" + word + "-";
      for (int i = 0; i < 10; ++i) name += kChars[rng() % (sizeof kChars - 1)];
      std::error_code ec;
      if (fs::create_directory(base / name, ec)) {
        path_ = base / name;
        return;
      }
      if (ec)
        throw std::runtime_error("cannot make a folder in " + base.string() + ": " + ec.message());
    }
    throw std::runtime_error("no free folder name in " + base.string());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // The host path of a name inside the folder, as text.
  std::string Str(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace test
