#include "platform/picture.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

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

QPixmap readPicture(const QString &path) { return QPixmap::fromImage(readImage(path)); }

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
    // The transparent colour becomes clear pixels, in one pass over a copy, compared before
    // premultiplying (which could make other colours equal to it), then kept in the format the
    // painter draws without converting: a mask built from the colour took three conversions of
    // each picture, a tenth of the viewer's building of its window.
    QImage image = source_.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::replace(line, line + image.width(), key, QRgb{0});
    }
    shown_ = QPixmap::fromImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    shown_.setDevicePixelRatio(source_.devicePixelRatio());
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
