#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>

struct sockaddr_un;

// Where the launcher of one user on one display keeps its lock and listens: `runtimeDir` is the
// user's own runtime folder, `platform` Qt's platform name and `display` that platform's display
// (DISPLAY, WAYLAND_DISPLAY). An X display's screen number does not count: ":0" and ":0.0" are
// one display.
[[nodiscard]] QString launcherAddress(const QString &runtimeDir, const QString &platform,
                                      const QString &display);

// A folder of this user's alone for the launcher's lock: the runtime folder (XDG_RUNTIME_DIR),
// else one made in the temporary folder, else in the user's cache; empty where none can be had.
[[nodiscard]] QString runtimeFolder();

// The display this process shows its windows on, as launcherAddress takes it.
[[nodiscard]] QString currentDisplay(const QString &platform);

// One launcher per user and display. The first start holds a lock beside its address and listens
// there; a later start finds the lock taken and tells the first, which brings its splash to the
// front. The lock is the kernel's (flock): it goes with the process however that ends, so a
// launcher that crashed or was killed never keeps the next one from starting.
class OneLauncher : public QObject {
    Q_OBJECT
  public:
    enum class Start {
        First,  // this launcher holds the lock and listens: it shows the splash
        Told,   // another launcher runs and was told of this start
        Silent, // another launcher holds the lock but did not answer in time (it hangs, or is
                // stopped): no second game, and the user is told
        Alone,  // no lock could be made (no runtime folder): run as if no other launcher ran
    };

    // Takes the lock at `address` (an absolute path; any other gives Alone), or tells the launcher
    // holding it, trying again for at most `bound` while the holder is not listening yet (or is
    // just ending).
    OneLauncher(const QString &address, std::chrono::milliseconds bound, QObject *parent = nullptr);
    ~OneLauncher() override;

    [[nodiscard]] Start start() const { return start_; }
    // Silent: the process that holds the lock, where known (else 0).
    [[nodiscard]] qint64 holder() const { return holder_; }

  signals:
    // Another launcher was started while this one runs.
    void anotherStarted();

  private:
    [[nodiscard]] bool listen(const sockaddr_un &where);

    Start start_ = Start::Alone;
    QByteArray path_; // of the socket; the lock lies beside it
    int lockFd_ = -1;
    int listenFd_ = -1;
    qint64 holder_ = 0;
};
