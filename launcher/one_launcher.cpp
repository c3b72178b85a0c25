#include "launcher/one_launcher.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

QString launcherAddress(const QString &runtimeDir, const QString &platform,
                        const QString &display) {
    QString name = display;
    if (platform == QLatin1String("xcb")) {
        // host:display.screen: every screen of one display is that display.
        const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
        const qsizetype dot = name.indexOf(QLatin1Char('.'), colon + 1);
        if (colon >= 0 && dot > colon)
            name.truncate(dot);
        // "unix" is the local display by its socket, as no host is.
        if (name.startsWith(QLatin1String("unix:")))
            name.remove(0, 4);
    }
    // A display may be named by a path (an X socket, a Wayland socket elsewhere).
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QString address = runtimeDir + QLatin1String("/letterkwast-") + platform;
    if (!name.isEmpty())
        address += QLatin1Char('-') + name;
    return address;
}

namespace {

// Whether `dir` is a folder of this user's alone: made where it is missing, no link, its owner
// this user, no one else let in. A folder that another user made first (open to all, a link, a
// plain file) is not.
bool privateFolder(const QByteArray &dir) {
    ::mkdir(dir.constData(), 0700);
    struct stat info {};
    return ::lstat(dir.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

} // namespace

QString runtimeFolder() {
    if (const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR"); !dir.isEmpty())
        if (privateFolder(QFile::encodeName(dir)))
            return dir;
    // No session gave one: a folder of this user's own in the temporary folder, else in the
    // user's cache (its name holds the machine's, as a home may be shared by several).
    const QByteArray uid = QByteArray::number(static_cast<qulonglong>(::getuid()));
    const QByteArray inTemp = QFile::encodeName(QDir::tempPath()) + "/letterkwast-" + uid;
    if (privateFolder(inTemp))
        return QFile::decodeName(inTemp);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return {};
    const QByteArray inCache = QFile::encodeName(cache) + "/letterkwast-" +
                               QFile::encodeName(QSysInfo::machineHostName()) + "-" + uid;
    return privateFolder(inCache) ? QFile::decodeName(inCache) : QString();
}

QString currentDisplay(const QString &platform) {
    if (platform == QLatin1String("xcb"))
        return qEnvironmentVariable("DISPLAY");
    if (platform == QLatin1String("wayland")) {
        const QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
        return display.isEmpty() ? QStringLiteral("wayland-0") : display;
    }
    return {};
}

namespace {

// The address as a socket address; false where it does not fit one.
bool socketAddress(const QByteArray &path, sockaddr_un &out) {
    out = {};
    out.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof out.sun_path)
        return false;
    std::memcpy(out.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

enum class Answer { Answered, Gone, Silent, Full };

// Tells the launcher listening at `where` of this start, and waits until `deadline` for its
// answer: Gone when nobody listens there or the launcher ended before it answered (it was
// ending as this one started), Silent when it lives but did not answer in time.
// `holder` is the process listening there, where the kernel names it. Never waits past
// `deadline`: a launcher that hangs accepts no connection, and once its queue of them is full a
// blocking connect would wait for ever (a child double-clicking again and again fills it).
Answer tell(const sockaddr_un &where, const QDeadlineTimer &deadline, qint64 &holder) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Answer::Gone;
    Answer answer = Answer::Gone;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&where), sizeof where) == 0) {
        ucred peer{};
        socklen_t length = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0)
            holder = peer.pid;
        pollfd wait{fd, POLLIN, 0};
        int ready = 0;
        do
            ready =
                ::poll(&wait, 1, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
        while (ready < 0 && errno == EINTR);
        char byte = 0;
        answer = ready <= 0 ? Answer::Silent
                            : (::read(fd, &byte, 1) == 1 ? Answer::Answered : Answer::Gone);
    } else if (errno == EAGAIN) {
        answer = Answer::Full; // it listens and takes no more for now: busy, or hung
    }
    ::close(fd);
    return answer;
}

// The process that holds the lock, as it wrote itself into the lock file; 0 where not known.
qint64 lockHolder(int lockFd) {
    char text[32] = {};
    const ssize_t n = ::pread(lockFd, text, sizeof text - 1, 0);
    return n > 0 ? std::strtoll(text, nullptr, 10) : 0;
}

} // namespace

OneLauncher::OneLauncher(const QString &address, std::chrono::milliseconds bound, QObject *parent)
    : QObject(parent), path_(QFile::encodeName(address)) {
    sockaddr_un where{};
    if (!address.startsWith(QLatin1Char('/')) || !socketAddress(path_, where))
        return; // Alone
    lockFd_ = ::open((path_ + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0)
        return; // Alone
    const QDeadlineTimer deadline(bound);
    for (;;) {
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
            if (listen(where)) {
                // Who holds it, for a later start that cannot reach this one to say so.
                const QByteArray pid = QByteArray::number(static_cast<qlonglong>(::getpid()));
                if (::ftruncate(lockFd_, 0) == 0)
                    (void)::pwrite(lockFd_, pid.constData(), static_cast<std::size_t>(pid.size()),
                                   0);
                start_ = Start::First;
                return;
            }
            // Nobody could reach this launcher: others may try to be the first themselves.
            ::close(lockFd_);
            lockFd_ = -1;
            return; // Alone
        }
        const Answer answer = tell(where, deadline, holder_);
        // A launcher whose queue is full may only be busy: asked again until the bound.
        if (answer == Answer::Full && !deadline.hasExpired()) {
            QThread::msleep(50);
            continue;
        }
        // A holder that lives but does not answer is a launcher running all the same: a second
        // game is the worse fault.
        if (answer != Answer::Gone || deadline.hasExpired()) {
            start_ = answer == Answer::Answered ? Start::Told : Start::Silent;
            if (start_ == Start::Silent && holder_ == 0)
                holder_ = lockHolder(lockFd_);
            return;
        }
        QThread::msleep(50); // the holder is about to listen, or has just ended
    }
}

OneLauncher::~OneLauncher() {
    if (listenFd_ >= 0) {
        // The socket goes while the lock is still held: no later first start loses its own.
        ::unlink(path_.constData());
        ::close(listenFd_);
    }
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

bool OneLauncher::listen(const sockaddr_un &where) {
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0)
        return false;
    // A socket left by a launcher that was killed: only the lock's holder comes here.
    ::unlink(path_.constData());
    if (::bind(listenFd_, reinterpret_cast<const sockaddr *>(&where), sizeof where) != 0 ||
        ::listen(listenFd_, 8) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    auto *notifier = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        for (int other; (other = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            // The answer tells the other start that this launcher lives and takes over.
            // One that gave up waiting has gone: no SIGPIPE for that.
            [[maybe_unused]] const auto sent = ::send(other, "1", 1, MSG_NOSIGNAL);
            ::close(other);
            emit anotherStarted();
        }
    });
    return true;
}
