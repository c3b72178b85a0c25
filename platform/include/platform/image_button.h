#pragma once

#include "platform/picture.h"

#include <QPointer>

class QAccessibleInterface;
class QAction;

namespace ltkw {

// A picture that acts as a button. Every press says mouseDown and every release mouseUp; the
// window's handlers give the press effect (pressIn on mouse down, pressOut on mouse up: one
// pixel down and right, and back). Only a left press holds the mouse; a right or middle release
// goes to the image button under the pointer, if any. A left release over the button clicks it
// before mouseUp, so the button stays pressed while its action runs.
class ImageButton : public Picture {
    Q_OBJECT
  public:
    explicit ImageButton(QWidget *parent = nullptr);

    // What a release does, wherever it was routed from.
    void release(Qt::MouseButton button);
    // What a left click on the button does, for a key that stands for it: press, click,
    // release, so that the button looks pressed while its action runs.
    void clickByKey();
    // The window's command the button stands for: triggered (by its key), it clicks the button
    // by key, and a screen reader's press triggers it, so that a press does nothing where the
    // command is disabled, as its key does nothing there.
    void setAction(QAction *action);
    // What a screen reader's press does: triggers the button's command, or clicks the button by
    // key where it stands for none.
    void activate();

    // The press effect.
    void pressIn() { move(x() + 1, y() + 1); }
    void pressOut() { move(x() - 1, y() - 1); }

  signals:
    void mouseDown(Qt::MouseButton button);
    void mouseUp(Qt::MouseButton button);
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    void press(Qt::MouseButton button);

    bool secondPressOfDoubleClick_ = false;
    QPointer<QAction> action_;
};

// What a screen reader is told of an image button: a push button, named by the word on its face
// (its accessible name), whose action "Indrukken" activates it: it clicks it as a key for it
// does.
[[nodiscard]] QAccessibleInterface *accessibleImageButton(ImageButton *button);

} // namespace ltkw
