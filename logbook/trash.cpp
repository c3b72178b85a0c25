#include "logbook/trash.h"

#include <gio/gio.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace ltkw::trash {
namespace {

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    // A close that fails can lose written bytes on some file systems (NFS): it counts.
    [[nodiscard]] bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// What a copy into the trash has made so far, removed again unless the copy is kept.
class Made {
  public:
    Made(int infoFolder, std::string infoName)
        : infoFolder_(infoFolder), info_(std::move(infoName)) {}
    ~Made() {
        if (kept_)
            return;
        if (!copy_.empty())
            ::unlinkat(filesFolder_, copy_.c_str(), 0);
        ::unlinkat(infoFolder_, info_.c_str(), 0);
    }
    Made(const Made &) = delete;
    Made &operator=(const Made &) = delete;

    void copyIn(int filesFolder, std::string name) {
        filesFolder_ = filesFolder;
        copy_ = std::move(name);
    }
    void keep() { kept_ = true; }

  private:
    int infoFolder_;
    std::string info_;
    int filesFolder_ = -1;
    std::string copy_;
    bool kept_ = false;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Copies what is left to read of `from` to `to`; the number of bytes, or -1.
off_t copyBytes(int from, int to) {
    std::array<char, 1 << 16> buffer{};
    off_t copied = 0;
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            return copied;
        if (!writeAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            return -1;
        copied += n;
    }
}

// A folder of the home trash, made with its parents when missing (private, as the home
// trash is), opened for the names made in it.
Fd trashFolder(const std::string &path) {
    if (g_mkdir_with_parents(path.c_str(), 0700) != 0)
        return Fd(-1);
    return Fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// The file's name in the trash: its own, else with a number before the extension, so that
// "a.log" deleted twice is "a.log" and "a.2.log", both still logs to a file manager.
std::string trashName(std::string_view name, int n) {
    if (n == 1)
        return std::string(name);
    const std::size_t dot = name.rfind('.');
    const std::string number = "." + std::to_string(n);
    if (dot == std::string_view::npos || dot == 0)
        return std::string(name) + number;
    return std::string(name.substr(0, dot)) + number + std::string(name.substr(dot));
}

// The `.trashinfo` of a file in the home trash: its absolute path, percent-encoded byte by
// byte (a name need not be valid UTF-8), and the local time of the deletion.
std::string trashInfo(const char *path) {
    g_autofree gchar *absolute = g_canonicalize_filename(path, nullptr);
    g_autofree gchar *encoded = g_uri_escape_string(absolute, "/", FALSE);
    std::array<char, 32> date{};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(date.data(), date.size(), "%Y-%m-%dT%H:%M:%S", &local);
    return std::string("[Trash Info]\nPath=") + encoded + "\nDeletionDate=" + date.data() + "\n";
}

} // namespace

bool moveToOwnTrash(const char *path) {
    // The local file system directly: no modules loaded, no session bus asked.
    g_autoptr(GFile) file = g_vfs_get_file_for_path(g_vfs_get_local(), path);
    g_autoptr(GError) error = nullptr;
    return g_file_trash(file, nullptr, &error) != FALSE;
}

bool copyIntoHomeTrash(const char *path, const struct stat &before) {
    // The home trash as GIO knows it, so that both ways file into the same one.
    const std::string trash = std::string(g_get_user_data_dir()) + "/Trash";
    const Fd files = trashFolder(trash + "/files");
    const Fd info = trashFolder(trash + "/info");
    if (!files.valid() || !info.valid())
        return false;
    const Fd source(::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!source.valid() || ::fstat(source.get(), &st) != 0 || st.st_dev != before.st_dev ||
        st.st_ino != before.st_ino)
        return false;

    std::string_view name(path);
    name.remove_prefix(name.rfind('/') + 1); // npos + 1 is 0: a name without a folder
    const std::string infoText = trashInfo(path);
    for (int n = 1; n < 10000; ++n) {
        const std::string entry = trashName(name, n);
        const std::string infoName = entry + ".trashinfo";
        // The info file first and exclusively: it reserves the name in files/ as well.
        Fd infoFile(
            ::openat(info.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!infoFile.valid() && errno == EEXIST)
            continue;
        if (!infoFile.valid())
            return false;
        Made made(info.get(), infoName);
        if (!writeAll(infoFile.get(), infoText) || ::fsync(infoFile.get()) != 0 ||
            !infoFile.close())
            return false;
        Fd copy(
            ::openat(files.get(), entry.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!copy.valid() && errno == EEXIST)
            continue; // a file left without its info: not ours to replace
        if (!copy.valid())
            return false;
        made.copyIn(files.get(), entry);
        const off_t copied = copyBytes(source.get(), copy.get());
        struct stat sourceAfter {};
        struct stat copyAfter {};
        // The log as restored: its permissions and times.
        const std::array<timespec, 2> times{st.st_atim, st.st_mtim};
        if (copied < 0 || ::fstat(source.get(), &sourceAfter) != 0 ||
            ::fchmod(copy.get(), st.st_mode & 0777) != 0 ||
            ::futimens(copy.get(), times.data()) != 0 || ::fsync(copy.get()) != 0 ||
            ::fstat(copy.get(), &copyAfter) != 0 || !copy.close())
            return false;
        // A log that grew or shrank while it was copied is not what the copy holds.
        if (copied != sourceAfter.st_size || copyAfter.st_size != copied)
            return false;
        if (::fsync(files.get()) != 0 || ::fsync(info.get()) != 0)
            return false;
        if (::unlink(path) != 0)
            return false;
        made.keep();
        return true;
    }
    return false;
}

} // namespace ltkw::trash
