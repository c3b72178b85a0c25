// The LTKW_LOG that users start: it becomes the viewer, which lies at LTKW_VIEWER_FROM_BIN from
// this program's own folder, a path the build computes from the install layout, so that an
// install moved elsewhere still starts it.
//
// It once asked the C library for large memory pages (2 MiB) before the viewer started. Measured
// in paired rounds against the viewer without them, that was never the same: it halved the CPU
// of opening a 100 MB log on one machine and doubled it on others (the kernel stalls to gather
// large pages in fragmented memory), so the viewer starts with the C library as the user set it.
//
// It uses the C library only: loading the C++ library as well cost a start 2.5 ms of CPU, three
// times what the rest of this program costs.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int /*argc*/, char **argv) {
    char viewer[PATH_MAX + sizeof LTKW_VIEWER_FROM_BIN];
    const ssize_t length = ::readlink("/proc/self/exe", viewer, PATH_MAX - 1);
    if (length <= 0) {
        std::fprintf(stderr, "LTKW_LOG: cannot find its own folder: %s\n", std::strerror(errno));
        return 127;
    }
    viewer[length] = '\0';
    char *folderEnd = std::strrchr(viewer, '/');
    if (folderEnd == nullptr) {
        std::fprintf(stderr, "LTKW_LOG: cannot find its own folder in %s\n", viewer);
        return 127;
    }
    std::memcpy(folderEnd + 1, LTKW_VIEWER_FROM_BIN, sizeof LTKW_VIEWER_FROM_BIN);
    // The viewer gets the arguments as they are, its name too: windows and task bars know it as
    // LTKW_LOG.
    ::execv(viewer, argv);
    std::fprintf(stderr, "LTKW_LOG: cannot start the log book viewer %s: %s\n", viewer,
                 std::strerror(errno));
    return 127;
}
