#include "launcher/kwastrun.h"

#include "launcher/ShapedImage.h"
#include "platform/placement.h"
#include "platform/shell_open.h"

#include <QFile>
#include <QScreen>
#include <QShowEvent>

TForm1::TForm1(GameStarter startGame, QWidget *parent)
    : QWidget(parent), startGame_(std::move(startGame)) {
    setObjectName(QStringLiteral("Form1"));
    // Task bars and window switchers show the window's title: the application's, as the
    // splash has no title bar of its own.
    setWindowTitle(QStringLiteral("Letterkwast"));
    setAccessibleName(QStringLiteral("Letterkwast"));
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    setFixedSize(395, 303);
    setWindowIcon(QIcon(QStringLiteral(":/launcher/icon.png")));
    if (!startGame_)
        startGame_ = [] { ltkw::shellOpen(QStringLiteral("kwastgame.exe")); };

    ShapedImage1 = new TShapedImage(this);
    ShapedImage1->setObjectName(QStringLiteral("ShapedImage1"));
    ShapedImage1->setAccessibleName(QStringLiteral("Letterkwast wordt geladen..."));
    ShapedImage1->setTransparent(true);
    ShapedImage1->setPicture(QPixmap(QStringLiteral(":/launcher/splash.png")));
    QFile outline(QStringLiteral(":/launcher/splash_outline.bin"));
    if (outline.open(QIODevice::ReadOnly)) {
        const QByteArray stream = outline.readAll();
        ShapedImage1->readMask2(
            std::span(reinterpret_cast<const std::uint8_t *>(stream.constData()),
                      static_cast<std::size_t>(stream.size())));
    }
}

void TForm1::FormShow() {
    // Whether the game started is not looked at: the splash shows either way.
    startGame_();
}

void TForm1::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // the window coming back from being minimised is no new showing
    FormShow();
    centreOnScreen();
}

void TForm1::bringToFront() {
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void TForm1::centreOnScreen() {
    const QScreen *s = screen();
    if (s == nullptr)
        return;
    move(ltkw::placeOnScreen(s->geometry(), size(), 2));
}
