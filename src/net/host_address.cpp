/*
 * Turns the text of a server list into entries and a list of their groups, then answers lookups by
 * name or position. Parse fills both lists together, and the getters read only the entries.
 * IndexOfName gives the position that the getters take.
 */
#include "net/host_address.h"

#include <algorithm>

#include "platform/files.h"
#include "shell/text_helpers.h"

namespace net {

namespace {
// Folds only A to Z; other bytes must match exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
}  // namespace

THostAddressClass::THostAddressClass(const platform::Files& files, std::string_view file_name) {
  if (auto data = files.ReadAll(file_name))
    Parse(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
}

void THostAddressClass::Parse(std::string_view text) {
  // A second Parse replaces the earlier lists instead of adding to them.
  servers_.clear();
  groups_.clear();
  const std::vector<std::string> lines = shell::SplitLines(text);
  for (const auto& line : lines) {
    std::string rest = line;
    Entry e;
    e.address = shell::SplitAtText(rest, ",");
    e.port = shell::SplitAtText(rest, ",");
    e.group = shell::SplitAtText(rest, ",");
    e.name = shell::SplitAtText(rest, ",");  // anything after a fourth ',' is ignored
    // A line such as "a,,g,n" is dropped before its group is looked at, so a group without a
    // usable server is not listed.
    if (e.address.empty() || e.port.empty() || e.group.empty() || e.name.empty()) continue;
    // The group must be copied here, before the entry is moved into servers_ below and its strings
    // are given up.
    if (std::find(groups_.begin(), groups_.end(), e.group) == groups_.end())
      groups_.push_back(e.group);
    servers_.push_back(std::move(e));
  }
}

int THostAddressClass::IndexOfName(std::string_view name) const {
  // With duplicate names the first in file order wins.
  for (size_t i = 0; i < servers_.size(); ++i)
    if (SameIgnoringCase(servers_[i].name, name)) return static_cast<int>(i);
  return -1;
}

std::string THostAddressClass::AddressOf(int index, const std::string& def) const {
  // At gives null for an index out of range, so the -1 of a failed IndexOfName leads to def here
  // and in the getters below.
  const Entry* e = At(index);
  return e ? e->address : def;
}
std::string THostAddressClass::PortOf(int index, const std::string& def) const {
  const Entry* e = At(index);
  return e ? e->port : def;
}
std::string THostAddressClass::NameOf(int index, const std::string& def) const {
  const Entry* e = At(index);
  return e ? e->name : def;
}
std::string THostAddressClass::GroupOf(int index, const std::string& def) const {
  const Entry* e = At(index);
  return e ? e->group : def;
}

}  // namespace net
