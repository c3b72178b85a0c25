#include "launcher/one_launcher.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    }
    // A display may be named by a path (an X socket, a Wayland socket elsewhere).
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QString address = runtimeDir + QLatin1String("/letterkwast-") + platform;
    if (!name.isEmpty())
        address += QLatin1Char('-') + name;
    return address;
}

QString runtimeFolder() {
    if (const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR"); !dir.isEmpty())
        return dir;
    // No session gave one: a folder of this user's own in the temporary folder, which no one
    // else may enter (one that is another's, or open to others, is not used).
    const QByteArray dir = QFile::encodeName(QDir::tempPath()) + "/letterkwast-" +
                           QByteArray::number(static_cast<qulonglong>(::getuid()));
    ::mkdir(dir.constData(), 0700);
    struct stat info {};
    if (::lstat(dir.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return {};
    return QFile::decodeName(dir);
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

OneLauncher::OneLauncher(const QString &address, std::chrono::milliseconds bound, QObject *parent)
    : QObject(parent) {
    const QString lockPath = address + QLatin1String(".lock");
    if (address.startsWith(QLatin1Char('/')))
        lockFd_ =
            ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0)
        return; // Alone
    const QDeadlineTimer deadline(bound);
    for (;;) {
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
            if (listen(address)) {
                start_ = Start::First;
                return;
            }
            // Nobody could reach this launcher: others may try to be the first themselves.
            ::close(lockFd_);
            lockFd_ = -1;
            return; // Alone
        }
        QLocalSocket first;
        first.connectToServer(address);
        if (first.waitForConnected(100)) {
            // Accepting the connection is the whole message; it waits for the first even when
            // this start has gone already.
            first.disconnectFromServer();
            start_ = Start::Told;
            return;
        }
        if (deadline.hasExpired()) {
            // The lock's holder lives but does not answer: a launcher runs all the same, and a
            // second game is the worse fault.
            start_ = Start::Told;
            return;
        }
        QThread::msleep(50);
    }
}

OneLauncher::~OneLauncher() {
    server_.reset(); // its socket goes before the lock does
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

bool OneLauncher::listen(const QString &address) {
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a launcher that was killed: only the lock's holder comes here.
    QLocalServer::removeServer(address);
    if (!server_->listen(address)) {
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *other = server_->nextPendingConnection()) {
            other->deleteLater();
            emit anotherStarted();
        }
    });
    return true;
}
