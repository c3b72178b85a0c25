#include "launcher/kwastrun.h"

#include "launcher/ShapedImage.h"
#include "platform/picture.h"
#include "platform/placement.h"
#include "platform/shell_open.h"

#include <QFile>
#include <QRect>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr QSize kSize{395, 303}; // the splash's size as drawn

std::vector<std::uint8_t> readAsset(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

} // namespace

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
    setFixedSize(kSize);
    // Read as the PNG it is: a QIcon given the path asks every image plugin first.
    setWindowIcon(
        QIcon(QPixmap::fromImage(ltkw::readImage(QStringLiteral(":/launcher/icon.png")))));
    if (!startGame_)
        startGame_ = [] { ltkw::shellOpen(QStringLiteral("kwastgame.exe")); };

    ShapedImage1 = new TShapedImage(this);
    ShapedImage1->setObjectName(QStringLiteral("ShapedImage1"));
    ShapedImage1->setAccessibleName(QStringLiteral("Letterkwast wordt geladen..."));
    ShapedImage1->setTransparent(true);
    ShapedImage1->setPicture(
        QPixmap::fromImage(ltkw::readImage(QStringLiteral(":/launcher/splash.png"))));
    ShapedImage1->readMask2(readAsset(QStringLiteral(":/launcher/splash_outline.bin")));
    // For a scaled screen: the splash drawn at twice the size, and its outline at that size.
    ShapedImage1->setSharpPicture([] {
        auto outline =
            ltkw::region::read(readAsset(QStringLiteral(":/launcher/splash_outline@2x.bin")));
        return TShapedImage::Sharp{ltkw::readImage(QStringLiteral(":/launcher/splash@2x.png")),
                                   outline.rects.value_or(std::vector<ltkw::Rect>{})};
    });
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

void TForm1::fitInto(const QRect &available) {
    const qreal fit = std::min({qreal{1}, available.width() / qreal(kSize.width()),
                                available.height() / qreal(kSize.height())});
    // Whole pixels, as the picture is drawn at that fraction: never more than the room.
    const QSize fitted(static_cast<int>(std::lround(kSize.width() * fit)),
                       static_cast<int>(std::lround(kSize.height() * fit)));
    setFixedSize(fit < 1 ? fitted : kSize);
    ShapedImage1->setFit(fit);
}

void TForm1::centreOnScreen() {
    const QScreen *s = screen();
    if (s == nullptr)
        return;
    // At a large scale on a small screen (3 on 1366 x 768) the splash is larger than the room:
    // drawn smaller, it is centred in the room, clear of a task bar.
    fitInto(s->availableGeometry());
    const bool fitted = size() != kSize;
    move(ltkw::placeOnScreen(fitted ? s->availableGeometry() : s->geometry(), size(), 2));
}
