// Where assetgen writes: files named the Windows way (".\ect\view.qln") under the output
// directory, with their folders made as needed. Keeps the list of what it wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

class Output {
 public:
  explicit Output(std::string root) : root_(std::move(root)) {}
  // False (and a message on standard error) when the file cannot be written.
  bool Write(const std::string& win_name, const std::vector<uint8_t>& bytes);
  bool WriteText(const std::string& win_name, const std::string& text);
  const std::vector<std::string>& Written() const { return written_; }
  uint64_t Bytes() const { return bytes_; }
  bool Ok() const { return ok_; }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
  std::vector<std::string> written_;
  uint64_t bytes_ = 0;
  bool ok_ = true;
};

}  // namespace assetgen
