#pragma once

namespace qarlin::cli {

// The process exit status of every command.
enum ExitCode : int {
    exitOk = 0,
    exitFailed = 1, // the operation was understood but did not succeed
    exitUsage = 2,  // the command line itself was wrong
};

} // namespace qarlin::cli
