// TfrmCharAttrib: the character's combat values (message 96) and the totals derived from the
// status (message 5): powers, life, default value, their sum with the shout level it allows, and
// the energy with its rank title.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/window_desc.h"

namespace net {
struct SVitals;
struct SCharacterDetails;
}  // namespace net
namespace shell {
class TSession;
}

namespace windows {

class TfrmCharAttrib {
 public:
  TfrmCharAttrib(shell::TSession& session, const ui::TUiContext& ctx);
  ~TfrmCharAttrib();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Messages 5 (status) and 96 (character details).
  void ShowCharValues(const net::SCharacterDetails& m);
  void ShowVitals(const net::SVitals& v);
  const std::string& Value(const std::string& label) const;

  // The energy's rank title for a maximum energy in hundredths; "" outside the table.
  std::string EnergyTitle(uint32_t energy_max) const;
  // The shout level for a total in hundredths: "1단계" to "6단계", or "".
  std::string ShoutLevel(int64_t total) const;

  std::function<void()> FocusChat;

 private:
  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
};

}  // namespace windows
