/*
 * Passes the arguments after the program name to RunKitTool and returns its result.
 */
#include <string>
#include <vector>

#include "tools/setup_kit/kit_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunKitTool(args, stdout, stderr);
}
