#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "platform/gio_calls.h"
#include "platform/logging.h"

namespace ltkw {

namespace {

// The type the desktop's shared MIME database gives Windows programs, and the one wine's menu
// entry claims, when a school installs it.
constexpr const char *windowsProgramType = "application/x-ms-dos-executable";

QByteArray firstBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(2);
}

// The program the desktop opens Windows programs with, asked of GIO: it reads the same
// associations as the file managers and `gio open`. xdg-open would not do: on a desktop it does
// not know, without the perl `mimetype` that xdg-utils only recommends, it types the file with
// file(1), which calls a Windows program "application/vnd.microsoft.portable-executable", a
// type no menu entry claims.
bool openWithAssociation(const QString &path) {
    const gio::Calls *g = gio::calls();
    if (g == nullptr)
        return false;
    const gio::Owned<GAppInfo> app(g->appInfoGetDefaultForType(windowsProgramType, FALSE));
    if (app == nullptr)
        return false;
    const gio::Owned<GFile> file(g->fileNewForPath(QFile::encodeName(path).constData()));
    GList files{file.get(), nullptr, nullptr};
    // GIO starts it detached (no child of ours to wait for), in our working directory.
    const bool started = g->appInfoLaunch(app.get(), &files, nullptr, nullptr) != FALSE;
    qCDebug(logLaunch) << "the desktop's program for Windows programs"
                       << (started ? "started" : "did not start") << path;
    return started;
}

bool openAsWindowsProgram(const QString &path, const QString &workingDirectory) {
    if (openWithAssociation(path))
        return true;
    const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    const bool started = !wine.isEmpty() && QProcess::startDetached(wine, {path}, workingDirectory);
    qCDebug(logLaunch) << "wine"
                       << (wine.isEmpty() ? "is not on PATH"
                           : started      ? "started"
                                          : "did not start")
                       << path;
    return started;
}

} // namespace

Opening openingFor(bool executable, QByteArrayView firstBytes) {
    if (firstBytes.startsWith("MZ"))
        return Opening::WindowsProgram;
    return executable ? Opening::Program : Opening::Document;
}

bool shellOpen(const QString &name) {
    const QString workingDirectory = QDir::currentPath();
    const QFileInfo here(QDir(workingDirectory), name);
    const QString path =
        here.isFile() ? here.absoluteFilePath() : QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        qCDebug(logLaunch) << name << "is neither in" << workingDirectory << "nor on PATH";
        return false;
    }
    switch (openingFor(QFileInfo(path).isExecutable(), firstBytes(path))) {
    case Opening::Program:
        // A file the kernel refuses to run (ENOEXEC: a format it does not know) is handed on as
        // a Windows program is, rather than dropped: the splash would wait for nothing.
        return QProcess::startDetached(path, {}, workingDirectory) ||
               openAsWindowsProgram(path, workingDirectory);
    case Opening::WindowsProgram:
        return openAsWindowsProgram(path, workingDirectory);
    case Opening::Document:
        break;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace ltkw
