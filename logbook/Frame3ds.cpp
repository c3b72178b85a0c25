#include "logbook/Frame3ds.h"

#include "platform/error_report.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace frame = ltkw::frame;

namespace {

QPoint toQt(const frame::Point &p) { return {p.x, p.y}; }

// Draws like the classic line drawing: every point but the last is painted.
void drawOpenPolyline(QPainter &painter, const frame::Polyline &line) {
    if (line.size() < 2)
        return;
    QList<QPoint> points;
    for (const auto &p : line)
        points.append(toQt(p));
    QPoint &end = points.last();
    const QPoint &before = points[points.size() - 2];
    end -= QPoint((end.x() > before.x()) - (end.x() < before.x()),
                  (end.y() > before.y()) - (end.y() < before.y()));
    if (end == before && points.size() == 2)
        return;
    painter.drawPolyline(points.constData(), static_cast<int>(points.size()));
}

int qtTextFlags(unsigned flags) {
    int qt = Qt::AlignTop | Qt::TextDontClip; // vertical centring needs the single-line flag
    if (flags & frame::kDrawRight)
        qt |= Qt::AlignRight;
    else if (flags & frame::kDrawCenter)
        qt |= Qt::AlignHCenter;
    else
        qt |= Qt::AlignLeft;
    if (flags & frame::kDrawExpandTabs)
        qt |= Qt::TextExpandTabs;
    return qt;
}

} // namespace

TFrame::TFrame(QWidget *parent) : QWidget(parent) {
    resize(60, 22);
    // Only the name is the frame's own; the rest is the platform's default, never the parent's.
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSizeF(font.pointSizeF());
    font.setWeight(font.weight());
    font.setStyle(font.style());
    setFont(font);
}

QColor TFrame::Color() const {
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

void TFrame::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        ltkw::guarded([this] { click(); });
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
        painter.fillRect(rect(), Color());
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
            for (const auto &stroke : frame::partialBorder(client, attach_)) {
                painter.setPen(
                    QPen(stroke.firstColour ? first : second, border_, Qt::SolidLine, Qt::FlatCap));
                drawOpenPolyline(painter, stroke.line);
            }
        } else {
            const auto f = frame::frame3d(client, border_);
            for (const auto &stroke : f.strokes) {
                painter.setPen(QPen(stroke.firstColour ? first : second, 0));
                drawOpenPolyline(painter, stroke.line);
            }
            textRect = f.inner;
        }
    }

    const QFontMetrics metrics(font());
    const auto box = frame::captionBox(textRect, metrics.height());
    if (box.top >= height())
        return; // a text taller than the control lands below it
    const std::size_t length = frame::captionLength(
        std::u16string_view(reinterpret_cast<const char16_t *>(caption_.utf16()),
                            static_cast<std::size_t>(caption_.size())));
    QString text = caption_.left(static_cast<qsizetype>(length));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(Qt::NoBrush);
    const QRect target(box.left, static_cast<int>(box.top), box.right - box.left,
                       static_cast<int>(box.bottom - box.top));
    painter.drawText(target, qtTextFlags(frame::captionFlags(alignment_)), text);
}
