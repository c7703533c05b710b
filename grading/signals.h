// The signals of a run: those that must not end it, and those that end it
// after the temporary result file is removed.
#ifndef GRADING_SIGNALS_H_
#define GRADING_SIGNALS_H_

namespace testlib {

// SIGPIPE and SIGXFSZ are ignored: a closed standard output costs only the
// diagnostic line, and a file-size limit is a failed write. SIGTERM, SIGINT
// and SIGHUP (unless already ignored) remove the temporary result file
// named by SetSignalTemporary before the program dies of them.
void PrepareSignals();
// The temporary result file a signal must remove (nullptr: none). Called
// with the signals blocked (BlockSignals), so the name and the file appear
// together.
void SetSignalTemporary(const char* path);
// Blocks (true) or unblocks (false) the signals PrepareSignals handles.
void BlockSignals(bool block);

}  // namespace testlib

#endif  // GRADING_SIGNALS_H_
