// Scenario files as the devserver reads them, with the variables a player's entry gives: every
// step is a whole server record (length field, code, body) that fits a packet, and a refused
// text leaves the steps alone and names its line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "devserver/scenario.h"
#include "platform/text.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const devserver::ScenarioVars vars = {
      {"id", "42"}, {"x", "10"}, {"y", "20"}, {"name", platform::K("홍길동")}};
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<devserver::ScenarioStep> steps(1);
  steps[0].line = -1;
  std::string error;
  if (!devserver::ParseScenario(text, vars, &steps, &error)) {
    Check(steps.size() == 1 && steps[0].line == -1);
    Check(error.compare(0, 5, "line ") == 0);
    return 0;
  }
  int previous_line = 0;
  for (const devserver::ScenarioStep& step : steps) {
    const std::vector<uint8_t>& r = step.record;
    Check(r.size() >= 3 && r.size() <= 4096);
    Check(r[0] + (r[1] << 8) == static_cast<int>(r.size() - 2));
    Check(step.delay_ms >= 0 && step.delay_ms <= 600000);
    Check(step.line > previous_line);
    previous_line = step.line;
  }
  return 0;
}
