// The list of log-on servers from "addr.txt": one server a line, "address,port,group,name";
// lines with an empty field among the four are dropped, text after a fourth ',' is ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Files;
}

namespace net {

class THostAddressClass {
 public:
  struct Entry {
    std::string address;
    std::string port;
    std::string group;
    std::string name;
  };

  THostAddressClass() = default;
  // Reads the file when it exists; a missing file gives empty lists.
  THostAddressClass(const platform::Files& files, std::string_view file_name);
  // The same from the file's text.
  void Parse(std::string_view text);

  int Count() const { return static_cast<int>(servers_.size()); }
  // Position of the server with that name (letter case ignored), -1 when absent.
  int IndexOfName(std::string_view name) const;
  std::string AddressOf(int index, const std::string& def) const;
  std::string PortOf(int index, const std::string& def) const;
  std::string NameOf(int index, const std::string& def) const;
  std::string GroupOf(int index, const std::string& def) const;

  const std::vector<Entry>& Servers() const { return servers_; }
  // The distinct groups in order of first appearance.
  const std::vector<std::string>& Groups() const { return groups_; }

 private:
  const Entry* At(int index) const {
    return index >= 0 && index < Count() ? &servers_[static_cast<size_t>(index)] : nullptr;
  }
  std::vector<Entry> servers_;
  std::vector<std::string> groups_;
};

}  // namespace net
