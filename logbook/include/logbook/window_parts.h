#pragma once
// The parts the log book window is built of: its pictures, image buttons, labels and panels, as
// the window places them, and the image buttons' keys as a user learns them.

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

class QAction;
class QFont;
class QFrame;
class QLabel;
class QWidget;

namespace ltkw {
class ImageButton;
class Picture;
} // namespace ltkw

namespace ltkw::parts {

// The panels' colour, which the original window stored as the number 7917055 (0x78CDFF, red in
// the lowest byte): red 255, green 205, blue 120.
constexpr QColor kPanelColour{255, 205, 120};

// One of the window's pictures, by its file name among the assets.
[[nodiscard]] QPixmap asset(const char *name);
// A picture from the window's assets at `at`, named for a screen reader by what it `shows`.
[[nodiscard]] Picture *picture(QWidget *parent, const char *objectName, const char *name, QPoint at,
                               const QString &shows);
// An image button with the picture `face` at `at`, named by the `word` on its face.
[[nodiscard]] ImageButton *imageButton(QWidget *parent, const char *objectName, const char *face,
                                       QPoint at, const QString &word);
// The button's key, told alike to a screen reader (its description) and to a sighted user (its
// tooltip: the word on its face and the key).
void tellKey(ImageButton *button, const QAction *action);
// An image button acts through its command, whose key it tells.
void attachCommand(ImageButton *button, QAction *action);
[[nodiscard]] QLabel *label(QWidget *parent, const char *objectName, const QString &text,
                            const QFont &font, QRect geometry);
// A raised panel in the panels' colour, where both panels lie.
[[nodiscard]] QFrame *panel(QWidget *parent, const char *objectName);

} // namespace ltkw::parts
