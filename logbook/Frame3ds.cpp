#include "logbook/Frame3ds.h"

#include "platform/error_report.h"
#include "platform/text_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace frame = ltkw::frame;

namespace {

QPoint toQt(const frame::Point &p) { return {p.x, p.y}; }

// Draws pixel by pixel, so that every border pixel lands where the frame's geometry says: each
// segment paints from its first point up to, not including, its last, with a pen `width` pixels
// wide centred on the line. The borders are made of horizontal and vertical segments only.
void drawOpenPolyline(QPainter &painter, const frame::Polyline &line, const QColor &colour,
                      int width) {
    const int before = (width - 1) / 2; // pixels of the pen on the low side of the line
    for (std::size_t i = 1; i < line.size(); ++i) {
        const QPoint from = toQt(line[i - 1]), to = toQt(line[i]);
        QRect pixels;
        if (from.y() == to.y() && from.x() != to.x()) {
            const int first = from.x() < to.x() ? from.x() : to.x() + 1;
            const int last = from.x() < to.x() ? to.x() - 1 : from.x();
            pixels = QRect(QPoint(first, from.y() - before),
                           QPoint(last, from.y() - before + width - 1));
        } else if (from.x() == to.x() && from.y() != to.y()) {
            const int first = from.y() < to.y() ? from.y() : to.y() + 1;
            const int last = from.y() < to.y() ? to.y() - 1 : from.y();
            pixels = QRect(QPoint(from.x() - before, first),
                           QPoint(from.x() - before + width - 1, last));
        } else {
            continue; // a point: nothing, as the last point is never painted
        }
        painter.fillRect(pixels, colour);
    }
}

int qtTextFlags(frame::Alignment alignment) {
    // Clipped to the one-line box, from the box's top: the caption is not a single-line text,
    // so it is not centred up and down in its box.
    int qt = Qt::AlignTop | Qt::TextExpandTabs;
    switch (alignment) {
    case frame::Alignment::Left:
        return qt | Qt::AlignLeft;
    case frame::Alignment::Right:
        return qt | Qt::AlignRight;
    case frame::Alignment::Center:
        return qt | Qt::AlignHCenter;
    }
    return qt | Qt::AlignLeft;
}

} // namespace

TFrame::TFrame(QWidget *parent) : QWidget(parent) {
    resize(60, 22);
    if (parent != nullptr)
        parent->installEventFilter(this); // for Align
    // Only the name is the frame's own; the rest is the platform's default, never the parent's.
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSizeF(font.pointSizeF());
    font.setWeight(font.weight());
    font.setStyle(font.style());
    setFont(font);
}

QColor TFrame::color() const {
    if (colorSet_)
        return color_;
    if (parentWidget() != nullptr)
        return parentWidget()->palette().color(parentWidget()->backgroundRole());
    return palette().color(QPalette::Base);
}

void TFrame::setColor(const QColor &color) {
    color_ = color;
    colorSet_ = true;
    update();
}

void TFrame::setCaption(const QString &caption) { caption_ = caption; }

void TFrame::setAlignment(Alignment alignment) {
    alignment_ = alignment;
    repaintNow();
}

void TFrame::setInActiveBitmap(const QPixmap &bitmap) { inactive_ = bitmap; }

void TFrame::setActiveBitmap(const QPixmap &bitmap) {
    active_ = bitmap;
    repaintNow();
}

void TFrame::setActived(bool actived) {
    actived_ = actived;
    repaintNow();
}

void TFrame::setAttach(Attach attach) {
    attach_ = attach;
    repaintNow();
}

void TFrame::setBorder(int width) {
    if (width > 0)
        border_ = width;
    repaintNow();
}

void TFrame::setBorderStyle(BevelStyle style) {
    borderStyle_ = style;
    repaintNow();
}

void TFrame::click() {
    if (!actived_)
        setActived(true);
    emit OnClick();
}

void TFrame::repaintNow() {
    if (parentWidget() == nullptr)
        throw ltkw::LtkwError(
            QStringLiteral("Control '%1' has no parent window").arg(objectName()));
    repaint();
}

void TFrame::mouseDoubleClickEvent(QMouseEvent *event) {
    // The second press of a double click only presses: the click ran on the first.
    secondPressOfDoubleClick_ = true;
    QWidget::mouseDoubleClickEvent(event);
}

void TFrame::mouseReleaseEvent(QMouseEvent *event) {
    const bool second = std::exchange(secondPressOfDoubleClick_, false);
    if (event->button() == Qt::LeftButton && !second &&
        rect().contains(event->position().toPoint()))
        ltkw::guarded([this] { click(); });
}

void TFrame::setAlign(Align align) {
    align_ = align;
    applyAlign();
}

void TFrame::applyAlign() {
    QWidget *parent = parentWidget();
    if (align_ == Align::None || parent == nullptr)
        return;
    const QSize room = parent->size();
    switch (align_) {
    case Align::Top:
        setGeometry(0, 0, room.width(), height());
        break;
    case Align::Bottom:
        setGeometry(0, room.height() - height(), room.width(), height());
        break;
    case Align::Left:
        setGeometry(0, 0, width(), room.height());
        break;
    case Align::Right:
        setGeometry(room.width() - width(), 0, width(), room.height());
        break;
    case Align::Client:
        setGeometry(0, 0, room.width(), room.height());
        break;
    case Align::None:
        break;
    }
}

bool TFrame::event(QEvent *event) {
    if (event->type() == QEvent::ParentAboutToChange && parentWidget() != nullptr)
        parentWidget()->removeEventFilter(this);
    if (event->type() == QEvent::ParentChange && parentWidget() != nullptr) {
        parentWidget()->installEventFilter(this);
        applyAlign();
    }
    return QWidget::event(event);
}

bool TFrame::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        applyAlign();
    return QWidget::eventFilter(watched, event);
}

void TFrame::drawBackground(QPainter &painter, const QPixmap &bitmap) const {
    if (bitmap.isNull())
        return;
    const QSize size = bitmap.deviceIndependentSize().toSize();
    if (!frame::needsTiling(size.width(), size.height(), width(), height())) {
        painter.drawPixmap(0, 0, bitmap);
        return;
    }
    for (const auto &at : frame::tileOrigins(size.width(), size.height(), width(), height()))
        painter.drawPixmap(at.x, at.y, bitmap);
}

void TFrame::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const frame::Rect client{0, 0, width(), height()};

    if (active_.isNull())
        painter.fillRect(rect(), color());
    else if (actived_)
        drawBackground(painter, active_);
    else
        drawBackground(painter, inactive_);

    frame::Rect textRect = client;
    if (borderStyle_ != BevelStyle::None) {
        const QColor light = palette().color(QPalette::Light);
        const QColor shadow = palette().color(QPalette::Dark);
        const bool raised = borderStyle_ == BevelStyle::Raised;
        const QColor first = raised ? light : shadow;
        const QColor second = raised ? shadow : light;
        if (attach_ != Attach::None) {
            for (const auto &stroke : frame::partialBorder(client, attach_))
                drawOpenPolyline(painter, stroke.line, stroke.firstColour ? first : second,
                                 border_);
        } else {
            const auto f = frame::frame3d(client, border_);
            for (const auto &stroke : f.strokes)
                drawOpenPolyline(painter, stroke.line, stroke.firstColour ? first : second, 1);
            textRect = f.inner;
        }
    }

    // Without a caption there is nothing to measure: asking the font's height would load, at
    // the window's start, a font that nothing draws.
    if (caption_.isEmpty())
        return;
    const QFontMetrics metrics(font());
    const auto box = frame::captionBox(textRect, metrics.height());
    if (box.top >= height())
        return; // a text taller than the control lands below it
    const std::size_t length = frame::captionLength(ltkw::utf16View(caption_));
    QString text = caption_.left(static_cast<qsizetype>(length));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(Qt::NoBrush);
    const QRect target(box.left, static_cast<int>(box.top), box.right - box.left,
                       static_cast<int>(box.bottom - box.top));
    painter.drawText(target, qtTextFlags(alignment_), text);
}
