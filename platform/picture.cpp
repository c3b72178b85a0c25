#include "platform/picture.h"

#include <QBitmap>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace ltkw {

QImage readImage(const QString &path) {
    // A PNG named as one is read as one: left to guess, the image reader loads every image
    // format plugin there is to ask it, which cost a start-up several milliseconds.
    QImageReader reader(path);
    if (path.endsWith(QLatin1String(".png"))) {
        reader.setFormat("png");
        reader.setAutoDetectImageFormat(false);
    }
    return reader.read();
}

namespace {

QPixmap readPicture(const QString &path) {
    // Kept in the format the raster painter copies without converting: a palette PNG (the
    // parchment, the title) would otherwise be converted again at every draw, and a tiled
    // background is drawn dozens of times a paint.
    const QImage image = readImage(path);
    return QPixmap::fromImage(image.convertToFormat(image.hasAlphaChannel()
                                                        ? QImage::Format_ARGB32_Premultiplied
                                                        : QImage::Format_RGB32));
}

} // namespace

QPixmap loadPicture(const QString &path) {
    if (qApp != nullptr && qApp->devicePixelRatio() > 1 && path.endsWith(QLatin1String(".png"))) {
        QString sharp = path;
        sharp.insert(sharp.size() - 4, QLatin1String("@2x"));
        if (QFile::exists(sharp)) {
            QPixmap pixmap = readPicture(sharp);
            if (!pixmap.isNull()) {
                pixmap.setDevicePixelRatio(2);
                return pixmap;
            }
        }
    }
    return readPicture(path);
}

Picture::Picture(QWidget *parent) : QWidget(parent) {}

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
