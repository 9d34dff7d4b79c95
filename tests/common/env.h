// Setting and removing environment variables in a test, on either system.
#pragma once

#include <cstdlib>
#include <string>

namespace test {

// overwrite false keeps a value that is already set.
inline void SetEnv(const std::string& name, const std::string& value, bool overwrite = true) {
  if (!overwrite && std::getenv(name.c_str())) return;
#ifdef _WIN32
  _putenv_s(name.c_str(), value.c_str());
#else
  setenv(name.c_str(), value.c_str(), 1);
#endif
}

inline void UnsetEnv(const std::string& name) {
#ifdef _WIN32
  _putenv_s(name.c_str(), "");
#else
  unsetenv(name.c_str());
#endif
}

}  // namespace test
