// setup-kit: making, listing and checking distribution kits.
//
//   setup-kit pack SRC_DIR -o OUT.pkz [--product NAME] [--vendor NAME]
//                                     [--description PATH]
//   setup-kit pack SRC_DIR -o OUT.pkz --catalog FILE
//   setup-kit list KIT
//   setup-kit verify KIT
#ifndef TOOLS_SETUP_KIT_KIT_TOOL_H_
#define TOOLS_SETUP_KIT_KIT_TOOL_H_

#include <stdio.h>

#include <string>
#include <vector>

// Exit statuses of RunKitTool.
constexpr int kToolOk = 0;
// A kit that is damaged, or a source tree or catalogue that cannot be packed.
constexpr int kToolRefused = 1;
// A command line that is not understood.
constexpr int kToolUsage = 2;

// Runs one command; `args` excludes the program name. Results go to `out`,
// messages (each naming the path concerned) to `err`; text is UTF-8. Returns
// one of the exit statuses above. Uses the temporary directory for list and
// verify, which leave nothing behind.
int RunKitTool(const std::vector<std::string>& args, FILE* out, FILE* err);

#endif  // TOOLS_SETUP_KIT_KIT_TOOL_H_
