// A coloured "desktop" for the end-to-end tests: a window over the whole screen that reports
// every click it receives on standard output, so a test can see clicks fall through a shaped
// window above it. With --text it shows a line of text too: for the start-up benchmark, the
// least a window with text costs (the fonts set up and one drawn).

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <cstdio>

namespace {
class Backdrop : public QWidget {
  protected:
    void mousePressEvent(QMouseEvent *event) override {
        const QPoint at = event->globalPosition().toPoint();
        std::printf("click %d %d %d\n", at.x(), at.y(), static_cast<int>(event->button()));
        std::fflush(stdout);
    }
};
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    Backdrop desktop;
    desktop.setWindowTitle(QStringLiteral("backdrop"));
    desktop.setWindowFlag(Qt::FramelessWindowHint);
    desktop.setAutoFillBackground(true);
    QPalette palette = desktop.palette();
    palette.setColor(QPalette::Window, QColor(0x4a, 0x7a, 0x9c));
    desktop.setPalette(palette);
    desktop.setGeometry(desktop.screen()->geometry());
    if (app.arguments().contains(QStringLiteral("--text"))) {
        auto *text = new QLabel(QStringLiteral("Logboek"), &desktop);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(10);
        font.setBold(true);
        text->setFont(font);
        text->move(100, 100);
    }
    desktop.show();
    return app.exec();
}
