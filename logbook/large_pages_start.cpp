// The LTKW_LOG that users start: it starts the viewer with the C library told to back large
// allocations with 2 MiB pages where the kernel offers them on request. The memo's text of a
// large log takes hundreds of megabytes, and faulting them in 4 KiB at a time costs more than
// building the text. The C library reads this setting only when a program starts, and the
// viewer, with Qt loaded, takes tens of milliseconds to start; so this small program without Qt
// sets it and then becomes the viewer. The viewer lies at LTKW_VIEWER_FROM_BIN from this
// program's own folder, a path the build computes from the install layout.
//
// It uses the C library only: loading the C++ library as well cost a start 2.5 ms of CPU, three
// times what the rest of this program costs.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr const char *kVariable = "GLIBC_TUNABLES";
constexpr const char *kSetting = "glibc.malloc.hugetlb=1";

// The setting added to the user's tunables; a setting of the user's own has the last word.
// False where the result would not fit.
bool askForLargePages() {
    const char *tunables = std::getenv(kVariable);
    if (tunables != nullptr && std::strstr(tunables, "glibc.malloc.hugetlb") != nullptr)
        return true;
    static char value[4096];
    const int n = tunables != nullptr && *tunables != '\0'
                      ? std::snprintf(value, sizeof value, "%s:%s", tunables, kSetting)
                      : std::snprintf(value, sizeof value, "%s", kSetting);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof value)
        return false;
    return ::setenv(kVariable, value, 1) == 0;
}

} // namespace

int main(int /*argc*/, char **argv) {
    // Without large pages the viewer still works, only a large log opens more slowly.
    (void)askForLargePages();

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
