#include "platform/picture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBitmap>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace ltkw {
namespace {

// What a screen reader is told a picture is: an image button is a push button, any other
// picture a graphic. Qt asks with each class of an object's ancestry in turn, so every class
// derived from Picture is covered. Their names are the words on them (accessibleName).
QAccessibleInterface *pictureAccessible(const QString &className, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget == nullptr)
        return nullptr;
    if (className == QLatin1String("ltkw::ImageButton"))
        return new QAccessibleWidget(widget, QAccessible::Button);
    if (className == QLatin1String("ltkw::Picture"))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    return nullptr;
}

} // namespace

QPixmap loadPicture(const QString &path) {
    if (qApp != nullptr && qApp->devicePixelRatio() > 1 && path.endsWith(QLatin1String(".png"))) {
        QString sharp = path;
        sharp.insert(sharp.size() - 4, QLatin1String("@2x"));
        QPixmap pixmap;
        if (QFile::exists(sharp) && pixmap.load(sharp)) {
            pixmap.setDevicePixelRatio(2);
            return pixmap;
        }
    }
    return QPixmap(path);
}

Picture::Picture(QWidget *parent) : QWidget(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(pictureAccessible);
        return true;
    }();
    (void)factoryInstalled;
}

void Picture::setPicture(const QPixmap &pixmap) {
    source_ = pixmap;
    pictureChanged();
}

void Picture::pictureChanged() {
    rebuildShown();
    if (!stretch_ && !source_.isNull())
        resize(source_.size() / source_.devicePixelRatio());
    update();
}

void Picture::setTransparent(bool on) {
    transparent_ = on;
    rebuildShown();
    update();
}

void Picture::setStretch(bool on) {
    stretch_ = on;
    update();
}

QSize Picture::sizeHint() const {
    return source_.isNull() ? QWidget::sizeHint() : source_.size() / source_.devicePixelRatio();
}

void Picture::rebuildShown() {
    shown_ = source_;
    if (!transparent_ || source_.isNull())
        return;
    const QImage image = source_.toImage();
    const QColor key = image.pixelColor(0, image.height() - 1);
    shown_.setMask(source_.createMaskFromColor(key, Qt::MaskInColor));
}

void Picture::paintEvent(QPaintEvent *) {
    if (shown_.isNull())
        return;
    QPainter painter(this);
    if (stretch_)
        painter.drawPixmap(rect(), shown_);
    else
        painter.drawPixmap(0, 0, shown_);
}

} // namespace ltkw
