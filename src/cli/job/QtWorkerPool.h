// Qt's own worker thread, made ready before any picture is loaded. Qt splits a big image
// conversion over its global thread pool and waits for every piece; a pool thread that fails
// to start (an address-space or thread limit, reached while a big picture fills memory) would
// keep its piece, and the job would wait forever. Started here, while memory is plentiful, the
// pool's one thread stays for the whole run, and the pool never starts another.
#pragma once

namespace cli {

// Starts the global pool's thread, with a small stack, and keeps the pool at that one thread:
// conversions run on it piece after piece, as fast as on the job's own thread. False when it
// could not be started: the pool then counts a thread that does not run, and the process must
// end without waiting for the pool (std::_Exit, after flushing).
bool StartQtWorkerThread();

} // namespace cli
