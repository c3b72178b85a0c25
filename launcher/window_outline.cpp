/*
 * Turns the rectangles into X protocol form and sets them as the window's shape through the X
 * Shape extension; every check that can return false comes before the first shape request.
 */
#include "launcher/window_outline.h"

#include <QGuiApplication>
#include <QWidget>

#include <vector>

#include <xcb/shape.h>
#include <xcb/xcb.h>

bool setDeviceOutline(QWidget *window, std::span<const ltkw::Rect> rects) {
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || window == nullptr || !window->isWindow())
        return false;
    // The offscreen platform answers as an X11 application too, with no connection.
    xcb_connection_t *connection = x11->connection();
    if (connection == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    // The reply belongs to xcb's own cache and must not be freed.
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(connection, &xcb_shape_id);
    if (shape == nullptr || shape->present == 0)
        return false;
    std::vector<xcb_rectangle_t> shown;
    shown.reserve(rects.size());
    // Right and bottom are exclusive: left 10 and right 14 give width 4. The order is kept, so
    // `rects` must already be sorted in YX bands, as the request below promises the server.
    for (const auto &r : rects)
        shown.push_back({static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                         static_cast<std::uint16_t>(r.right - r.left),
                         static_cast<std::uint16_t>(r.bottom - r.top)});
    // winId() creates the native window if there is none yet.
    const auto id = static_cast<xcb_window_t>(window->winId());
    // What shows and what takes clicks: the same outline, as with Qt's own.
    for (const xcb_shape_kind_t kind : {XCB_SHAPE_SK_BOUNDING, XCB_SHAPE_SK_INPUT})
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_YX_BANDED, id, 0,
                             0, static_cast<std::uint32_t>(shown.size()), shown.data());
    // xcb only queues requests; the flush sends them now.
    xcb_flush(connection);
    return true;
}
