// In-process measurements of the viewer's heavy paths, one per run so that the peak memory
// belongs to that path alone:
//   ltkw_logbook_bench load FILE     open FILE in the window and paint it
//   ltkw_logbook_bench save FILE     open FILE, then save it again beside itself
//   ltkw_logbook_bench list FOLDER   list FOLDER's logs
//   ltkw_logbook_bench print FILE    open FILE, then print it (CUPS_SERVER names the queue)
// Prints: "<what> <seconds> <peak resident MiB>".

#include "logbook/LTKW_Res.h"
#include "logbook/file_list_box.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>

#include <cstdio>
#include <sys/resource.h>

namespace {

// The window's controls by their object names, as the tests find them.
template <typename T> T *control(const TLog1 &window, const char *name) {
    T *found = window.findChild<T *>(QLatin1String(name));
    if (found == nullptr) {
        std::fprintf(stderr, "no control %s\n", name);
        std::exit(2);
    }
    return found;
}
TFileListBox *fileList(const TLog1 &window) { return control<TFileListBox>(window, "FileListBox1"); }
QPlainTextEdit *memo(const TLog1 &window) { return control<QPlainTextEdit>(window, "Memo1"); }

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void report(const char *what, const QElapsedTimer &timer) {
    std::printf("%s %.3f %.0f\n", what, static_cast<double>(timer.nsecsElapsed()) / 1e9, peakMiB());
}

// A window whose log folder is FILE's folder, with FILE selected and shown.
void openLog(TLog1 &window, const QString &file) {
    const QString name = QFileInfo(file).fileName();
    for (int i = 0; i < fileList(window)->count(); ++i)
        if (fileList(window)->item(i)->text() == name) {
            fileList(window)->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
            return;
        }
    std::fprintf(stderr, "%s is not listed\n", qPrintable(name));
    std::exit(2);
}

} // namespace

int main(int argc, char **argv) {
    ltkw::Application app(argc, argv, QStringLiteral("LTKW_LOG"), QStringLiteral("nl.letterkwast.Logboek"));
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s load|save|list|print PATH\n", argv[0]);
        return 2;
    }
    const QString what = QString::fromLocal8Bit(argv[1]);
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    QElapsedTimer timer;

    if (what == QLatin1String("list")) {
        TFileListBox list;
        timer.start();
        list.setDirectory(QFile::encodeName(path));
        report("list", timer);
        std::printf("entries %d\n", list.count());
        return 0;
    }

    // The window expects its log folder under the working directory.
    const QString folder = QFileInfo(path).absolutePath();
    QDir::setCurrent(QFileInfo(folder).absolutePath());
    if (QFileInfo(folder).fileName() != QLatin1String("Logboek")) {
        std::fprintf(stderr, "the log must lie in a folder named Logboek\n");
        return 2;
    }
    TLog1 window;
    window.resize(1280, 1024);
    window.show();
    QCoreApplication::processEvents();

    timer.start();
    openLog(window, path);
    QCoreApplication::processEvents();
    memo(window)->viewport()->repaint();
    if (what == QLatin1String("load")) {
        report("load", timer);
        return 0;
    }
    if (what == QLatin1String("save")) {
        const QString copy = path + QStringLiteral(".copy");
        ltkw::setDialogRunner([&](QDialog &dialog) {
            static_cast<QFileDialog &>(dialog).selectFile(copy);
            return int(QDialog::Accepted);
        });
        timer.start();
        QMetaObject::invokeMethod(&window, "opnieuw_opslaanClick");
        report("save", timer);
        QFile::remove(copy);
        return 0;
    }
    if (what == QLatin1String("print")) {
        timer.start();
        QMetaObject::invokeMethod(&window, "afdrukkenClick");
        report("print", timer);
        return 0;
    }
    std::fprintf(stderr, "unknown measurement %s\n", argv[1]);
    return 2;
}
