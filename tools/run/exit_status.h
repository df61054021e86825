// The exit statuses of sorvenat-run (its --help lists them).
#pragma once

namespace sorvenat::run {

enum ExitStatus : int {
  kExitOk = 0,
  kExitModuleError = 1,   // the module raised an error
  kExitBadInput = 2,      // bad usage, an unreadable or malformed input
  kExitCheckFailed = 3,   // the decomposition check failed
  kExitHostFault = 4,     // the module could not be loaded, a call broke the host's rules,
                          // or memory ran out
  kExitOutputFailed = 5,  // the results could not be written
};

}  // namespace sorvenat::run
