#include "logbook/window_parts.h"

#include "platform/image_button.h"
#include "platform/picture.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPalette>

namespace ltkw::parts {
namespace {

constexpr int kPanelWidth = 537;
constexpr int kPanelHeight = 461;

} // namespace

QPixmap asset(const char *name) {
    return ltkw::loadPicture(QStringLiteral(":/logbook/") + QLatin1String(name));
}

ltkw::Picture *picture(QWidget *parent, const char *objectName, const char *name, QPoint at,
                       const QString &shows) {
    auto *p = new ltkw::Picture(parent);
    p->setObjectName(QLatin1String(objectName));
    p->setAccessibleName(shows);
    p->move(at);
    p->setTransparent(true);
    p->setPicture(asset(name));
    return p;
}

ltkw::ImageButton *imageButton(QWidget *parent, const char *objectName, const char *face, QPoint at,
                               const QString &word) {
    auto *b = new ltkw::ImageButton(parent);
    b->setAccessibleName(word); // the word on its face
    b->setObjectName(QLatin1String(objectName));
    b->move(at);
    b->setPicture(asset(face));
    return b;
}

// The button's key, told alike to a screen reader (its description) and to a sighted user (its
// tooltip: the word on its face and the key).
void tellKey(ltkw::ImageButton *button, const QAction *action) {
    const QString key = QStringLiteral("Sneltoets: ") + action->shortcut().toString();
    button->setAccessibleDescription(key);
    button->setToolTip(QStringLiteral("%1 (%2)").arg(button->accessibleName(), key));
}

// An image button acts through its command, whose key a screen reader tells.
void attachCommand(ltkw::ImageButton *button, QAction *action) {
    button->setAction(action);
    tellKey(button, action);
}

QLabel *label(QWidget *parent, const char *objectName, const QString &text, const QFont &font,
              QRect geometry) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(objectName));
    l->setFont(font);
    l->setGeometry(geometry);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QFrame *panel(QWidget *parent, const char *objectName) {
    auto *p = new QFrame(parent);
    p->setObjectName(QLatin1String(objectName));
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setLineWidth(1);
    p->setAutoFillBackground(true);
    QPalette palette = p->palette();
    palette.setColor(QPalette::Window, kPanelColour);
    p->setPalette(palette);
    p->setGeometry(57, 103, kPanelWidth, kPanelHeight);
    return p;
}

} // namespace ltkw::parts
