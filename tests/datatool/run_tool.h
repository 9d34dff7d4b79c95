// Runs the datatool program with arguments and returns its exit status and what it printed
// (standard output and standard error together).
#pragma once

#include <string>
#include <utility>

#include "common/run_program.h"

inline std::pair<int, std::string> Tool(const std::string& args) {
  test::ProgramRun r = test::RunProgram(DATATOOL_PATH, args);
  return {r.code, r.out};
}
