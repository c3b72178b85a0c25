#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace ltkw {

bool shellOpen(const QString &name) {
    const QString workingDirectory = QDir::currentPath();
    const QFileInfo here(QDir(workingDirectory), name);
    if (here.isFile()) {
        if (here.isExecutable())
            return QProcess::startDetached(here.absoluteFilePath(), {}, workingDirectory);
        return QDesktopServices::openUrl(QUrl::fromLocalFile(here.absoluteFilePath()));
    }
    const QString onPath = QStandardPaths::findExecutable(name);
    return !onPath.isEmpty() && QProcess::startDetached(onPath, {}, workingDirectory);
}

} // namespace ltkw
