#pragma once

class QProcess;

namespace zorv::process {

// Makes a program that `process` is about to start end with this program: if this program is
// killed while the child runs, the kernel kills the child as well (on Linux, the child's
// parent-death signal; the child also ends at once when this program is already gone by the
// time it starts). Call before QProcess::start(). The child is tied to the thread that starts
// it: start and wait for it on one thread that outlives it.
void endWithThisProgram(QProcess& process);

} // namespace zorv::process
