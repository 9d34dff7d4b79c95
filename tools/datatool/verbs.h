// datatool's verbs. Each takes its arguments (after the verb's own words) and returns the
// process exit code; errors are printed to standard error with what was expected.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datatool {

using Args = std::vector<std::string>;

struct Verb {
  const char* words;  // "frame encode"
  const char* usage;  // arguments
  const char* help;
  int (*run)(const Args& args);
};

const std::vector<Verb>& ProtocolVerbs();
const std::vector<Verb>& ArchiveVerbs();
const std::vector<Verb>& WorldVerbs();

// A data format that `info` and `export` know: detected by its bytes (and the file's name,
// for formats without a magic).
struct FormatHandler {
  const char* name;
  bool (*detect)(const std::string& path, const std::vector<uint8_t>& bytes);
  int (*info)(const std::string& path, const std::vector<uint8_t>& bytes);
  int (*export_to)(const std::string& path, const std::vector<uint8_t>& bytes,
                   const std::string& outdir);
};
std::vector<FormatHandler> PictureFormats();
std::vector<FormatHandler> TableFormats();
std::vector<FormatHandler> EffectFormats();
std::vector<FormatHandler> SoundFormats();
std::vector<FormatHandler> WorldFormats();
const std::vector<Verb>& FormatVerbs();

// Shared helpers.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& data);
int Fail(const std::string& message);

}  // namespace datatool
