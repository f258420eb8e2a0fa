// Preloaded into every test process (tests/CMakeLists.txt): fsync and fdatasync return at once.
//
// A test's data folder lives a second: waiting for its files to reach the disk proves nothing a
// test checks (a killed writer still leaves the old file or the new one whole, since that rests on
// the rename, not on the sync). It is, though, most of a short test's time on a machine whose
// disk is busy: a typical test syncs 20-30 times (the databases it creates, the defaults it
// saves), and behind other writers each sync waits 0.1-0.6 s.
//
// ZENTRA_TEST_DISK_SYNC=1 in the environment syncs as usual, to run the suite with slow I/O.

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

// Read at each call: a sync is rare enough, and the library then needs nothing but the C library.
bool syncAsUsual()
{
    const char *value = std::getenv("ZENTRA_TEST_DISK_SYNC");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

using SyncCall = int (*)(int);

int callNext(const char *name, int fd)
{
    const auto next = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, name));
    return next != nullptr ? next(fd) : 0;
}

} // namespace

extern "C" {

int fsync(int fd)
{
    return syncAsUsual() ? callNext("fsync", fd) : 0;
}

int fdatasync(int fd)
{
    return syncAsUsual() ? callNext("fdatasync", fd) : 0;
}

} // extern "C"
