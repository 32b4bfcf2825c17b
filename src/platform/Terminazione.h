#pragma once
// The end the system asks of the program (SIGTERM: a session's logout, a
// shutdown, `kill`), turned into a call made from the events' loop, where the
// program can end as it does when its window is closed.
#include <functional>

namespace Piattaforma {

// From now on SIGTERM calls `fine` from the next round of events, once; a
// second SIGTERM before the program has ended ends it at once, as the
// system's default does. An empty `fine` gives SIGTERM back what it had
// before the first call: its default in the program, the handler of the
// process that runs it otherwise (a test process's, which ends what it
// started and removes its folders). Where that was such a handler, a SIGTERM
// another process sends goes to it at once, given back for good: the end of
// the process that runs the program, whatever its window is doing; only one
// the process sends itself calls `fine` there.
void AllaTerminazione(std::function<void()> fine);

} // namespace Piattaforma
