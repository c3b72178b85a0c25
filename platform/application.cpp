#include "platform/application.h"

#include "platform/error_report.h"
#include "platform/image_button.h"
#include "platform/picture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QWindow>

namespace ltkw {
namespace {

// What a screen reader is told a picture is: an image button is a push button that can be
// pressed, any other picture a graphic. Qt asks with each class of an object's ancestry in turn, so
// every class derived from Picture is covered. Their names are the words on them (accessibleName).
QAccessibleInterface *pictureAccessible(const QString &className, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget == nullptr)
        return nullptr;
    if (className == QLatin1String(ImageButton::staticMetaObject.className()))
        return accessibleImageButton(static_cast<ImageButton *>(widget));
    if (className == QLatin1String(Picture::staticMetaObject.className()))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    return nullptr;
}

// A right or middle release belongs to the image button under the pointer, wherever that button
// was pressed: on another image button, on the background, in the list or the memo. Qt hands a
// release to the widget that took the press, so the release is caught where it enters a window,
// once, before any widget sees it.
//
// A context menu (the memo's, its scroll bar's) opens on the right button's release, for the
// widget under the pointer then, as the original platform opens it. Qt raises it on the press,
// and the menu would then take the release: released over Stop, the program would go on.
class ReleaseRouter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::ContextMenu)
            return raisedByAPress(static_cast<QContextMenuEvent *>(event));
        if (event->type() != QEvent::MouseButtonRelease || !watched->isWindowType())
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::RightButton && mouse->button() != Qt::MiddleButton)
            return false;
        // The image under the pointer, found in the window itself: the image buttons live in
        // the program's own windows, and this asks no window system where the pointer is.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() != watched)
                continue;
            const QPoint at = mouse->position().toPoint();
            QWidget *under = top->childAt(at);
            if (auto *target = qobject_cast<ImageButton *>(under))
                target->release(mouse->button());
            if (mouse->button() == Qt::RightButton && top->windowType() != Qt::Popup)
                openContextMenu(under != nullptr ? under : top, mouse->globalPosition().toPoint(),
                                mouse->modifiers());
            break;
        }
        return false;
    }

  private:
    // Qt raises a context menu for the mouse while the right button is down, on its press.
    static bool raisedByAPress(const QContextMenuEvent *menu) {
        return menu->reason() == QContextMenuEvent::Mouse &&
               QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
    }

    // Once the release has gone to the widget that took the press, from a timer of its own: a
    // scroll bar's menu runs its own event loop until it closes, in which posted events and
    // input go on as in the program's own loop.
    void openContextMenu(QWidget *under, QPoint global, Qt::KeyboardModifiers modifiers) {
        menuFor_ = under;
        menuAt_ = global;
        menuModifiers_ = modifiers;
        if (menuTimer_ == nullptr) {
            menuTimer_ = new QTimer(this);
            menuTimer_->setSingleShot(true);
            menuTimer_->setInterval(0);
            connect(menuTimer_, &QTimer::timeout, this, [this] {
                QPointer<QWidget> target = std::exchange(menuFor_, nullptr);
                if (target == nullptr || !target->isVisible())
                    return;
                QContextMenuEvent menu(QContextMenuEvent::Mouse, target->mapFromGlobal(menuAt_),
                                       menuAt_, menuModifiers_);
                QCoreApplication::sendEvent(target, &menu);
            });
        }
        menuTimer_->start();
    }

    QTimer *menuTimer_ = nullptr;
    QPointer<QWidget> menuFor_;
    QPoint menuAt_;
    Qt::KeyboardModifiers menuModifiers_;
};

// Qt's file dialog starts in the folder, history and side bar that any Qt program's dialog left
// in the user's shared settings, and lists that folder before it shows, however slow or strange
// it is. The programs read and write no settings: the user's settings are looked for below
// /dev/null, where nothing is and nothing can be made. So a first file dialog opens where the
// program asks (the log folder) with an empty name box, and the other programs' settings stay as
// they were.
void keepAwayFromSharedSettings() {
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/letterkwast"));
}

} // namespace

Application::Application(int &argc, char **argv, const QString &title, const QString &desktopEntry)
    : QApplication(argc, argv) {
    keepAwayFromSharedSettings();
    // The title is the application's name only: as a display name Qt would append it to every
    // window caption. It is also the class of the windows' WM_CLASS, which the menu entry's
    // StartupWMClass names.
    setApplicationName(title);
    setDesktopFileName(desktopEntry); // the Wayland app id
    // Qt's own dialog texts (Yes, No, Cancel...) in the user's language.
    if (translator_.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&translator_);
    // Both hooks serve every window of the process, so they are set up once, before any widget.
    QAccessible::installFactory(pictureAccessible);
    installEventFilter(new ReleaseRouter(this));
}

Application::~Application() { QAccessible::removeFactory(pictureAccessible); }

bool Application::notify(QObject *receiver, QEvent *event) {
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace ltkw
