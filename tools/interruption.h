#pragma once
// What the kelda command does when it is interrupted or killed: SIGINT and SIGTERM remove
// the temporary files of writes in flight and end the command with 128 + the signal (130,
// 143); SIGXFSZ is ignored, so that a file size limit fails the write that meets it (exit 3)
// instead of killing the process. The children of `kelda convert` are ended with their
// parent, whether it is interrupted or killed outright.
#include <sys/types.h>

namespace kelda::tools {

// Installs the handlers above for the whole command.
void handleInterruptions();

// fork() for a worker child: the parent's handler ends the child (and waits for it) before
// the parent exits, and the child gets SIGTERM when its parent dies. In the child the
// handlers remove its own temporaries only. Returns as fork does.
pid_t forkWorker();
// The worker `pid` has been waited for.
void forgetWorker(pid_t pid);

}  // namespace kelda::tools
