#include "platform/scrolled_client.h"

#include <QScrollBar>
#include <QStyle>

namespace ltkw {

ScrolledClient::ScrolledClient(QWidget *parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *client = new QWidget;
    client->setAutoFillBackground(true);
    setWidget(client);
}

void ScrolledClient::fitTo(QSize farEdge) {
    const QSize room = size();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool horizontal = room.width() < farEdge.width();
    const bool vertical = room.height() - (horizontal ? bar : 0) < farEdge.height();
    horizontal = room.width() - (vertical ? bar : 0) < farEdge.width();
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A shown bar scrolls over the largest right or bottom edge of the visible children. A
    // hidden one scrolls nothing: in its direction the client is as large as the view, so
    // neither the wheel nor a control taking the focus moves the window's contents, also where
    // a task bar leaves a maximised window shorter than what lies on the client.
    const QRect children = client()->childrenRect();
    const QSize view = room - QSize(vertical ? bar : 0, horizontal ? bar : 0);
    client()->resize(horizontal ? children.right() + 1 : view.width(),
                     vertical ? children.bottom() + 1 : view.height());
}

} // namespace ltkw
