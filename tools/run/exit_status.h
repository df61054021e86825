// The exit statuses of sorvenat-run (its --help lists them).
#pragma once

namespace sorvenat::run {

enum ExitStatus : int {
  kExitOk = 0,
  kExitModuleError = 1,  // the module raised an error
  kExitBadInput = 2,     // bad usage, an unreadable or malformed input
  kExitCheckFailed = 3,  // the decomposition check failed
  kExitHostFault = 4,    // the module could not be loaded, or a call broke the host's rules
};

}  // namespace sorvenat::run
