#pragma once

#include <QScrollArea>

namespace ltkw {

// A window's client that scrolls where the window is smaller than its controls: a bar shows in
// a direction where the controls' far edge does not fit what the window shows, a shown bar takes
// room from the other direction, and a hidden bar scrolls nothing. The controls lie on client().
class ScrolledClient : public QScrollArea {
    Q_OBJECT
  public:
    explicit ScrolledClient(QWidget *parent);

    [[nodiscard]] QWidget *client() const { return widget(); }
    // Shows the bars that `farEdge` (the size every control must be reachable within) needs in
    // the room the client has now, and sizes the client for them.
    void fitTo(QSize farEdge);
};

} // namespace ltkw
