// The LTKW_LOG that users start: it starts the viewer with the C library told to back large
// allocations with 2 MiB pages where the kernel offers them on request. The memo's text of a
// large log takes hundreds of megabytes, and faulting them in 4 KiB at a time costs more than
// building the text. The C library reads this setting only when a program starts, and the
// viewer, with Qt loaded, takes tens of milliseconds to start; so this small program without Qt
// sets it and then becomes the viewer. The viewer lies at LTKW_VIEWER_FROM_BIN from this
// program's own folder, a path the build computes from the install layout.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int /*argc*/, char **argv) {
    constexpr const char *kVariable = "GLIBC_TUNABLES";
    constexpr const char *kSetting = "glibc.malloc.hugetlb";
    // A setting of the user's own has the last word.
    const char *tunables = std::getenv(kVariable);
    if (tunables == nullptr || std::strstr(tunables, kSetting) == nullptr) {
        std::string value =
            tunables != nullptr && *tunables != '\0' ? std::string(tunables) + ":" : "";
        value += std::string(kSetting) + "=1";
        ::setenv(kVariable, value.c_str(), 1);
    }

    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "LTKW_LOG: cannot find its own folder: %s\n", std::strerror(errno));
        return 127;
    }
    std::string viewer(self, static_cast<std::size_t>(length));
    viewer.erase(viewer.rfind('/') + 1);
    viewer += LTKW_VIEWER_FROM_BIN;
    // The viewer gets the arguments as they are, its name too: windows and task bars know it as
    // LTKW_LOG.
    ::execv(viewer.c_str(), argv);
    std::fprintf(stderr, "LTKW_LOG: cannot start the log book viewer %s: %s\n", viewer.c_str(),
                 std::strerror(errno));
    return 127;
}
