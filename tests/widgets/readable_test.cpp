#include "core/contrast.h"
#include "logbook/LTKW_Res.h"
#include "logbook/find_bar.h"
#include "viewer.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using ltkw::test::control;
using ltkw::test::fileList;
using ltkw::test::Logs;
using Viewer = ltkw::test::ShownViewer;

namespace {

ltkw::Rgb rgbOf(QRgb c) {
    return {static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
            static_cast<std::uint8_t>(qBlue(c))};
}

// The desktop themes a user may have, as the palettes Qt's Fusion style draws with.
struct Theme {
    const char *name;
    QPalette palette;
};

QPalette darkPalette() {
    // qt6ct's "darker" scheme.
    QPalette p(QColor(0x42, 0x42, 0x45), QColor(0x22, 0x20, 0x20));
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, Qt::white);
        p.setColor(group, QPalette::Text, Qt::white);
        p.setColor(group, QPalette::ButtonText, Qt::white);
        p.setColor(group, QPalette::Base, QColor(0x3d, 0x3d, 0x3d));
        p.setColor(group, QPalette::Highlight, QColor(0x12, 0x60, 0x8a));
        p.setColor(group, QPalette::HighlightedText, QColor(0xf9, 0xf9, 0xf9));
    }
    return p;
}

QPalette highContrastPalette() {
    // Yellow text on black, as high-contrast desktop themes offer.
    QPalette p(Qt::black, Qt::black);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(group, role, QColor(255, 255, 0));
        p.setColor(group, QPalette::Base, Qt::black);
    }
    return p;
}

std::vector<Theme> themes() {
    return {{"light", QApplication::style()->standardPalette()},
            {"dark", darkPalette()},
            {"high contrast", highContrastPalette()}};
}

// The application's palette for the test's time.
class ApplicationPalette {
  public:
    explicit ApplicationPalette(const QPalette &palette) : before_(QApplication::palette()) {
        QApplication::setPalette(palette);
    }
    ~ApplicationPalette() { QApplication::setPalette(before_); }
    ApplicationPalette(const ApplicationPalette &) = delete;
    ApplicationPalette &operator=(const ApplicationPalette &) = delete;

  private:
    QPalette before_;
};

// The text of `text` as drawn in the window, against what lies behind it: the window drawn
// with and without it, the pixels that differ being its glyphs. Returns the least contrast
// between the colour it draws with and a pixel behind its glyphs (0 where it drew nothing in
// that colour).
double leastContrast(const TLog1 &window, QWidget *text) {
    const QRect at(text->mapTo(&window, QPoint(0, 0)), text->size());
    // Hidden, a word of the find bar keeps its room, so nothing else moves.
    QSizePolicy policy = text->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    text->setSizePolicy(policy);
    const QImage with = const_cast<TLog1 &>(window).grab(at).toImage();
    text->hide();
    const QImage without = const_cast<TLog1 &>(window).grab(at).toImage();
    text->show();
    const QRgb pen = text->palette().color(text->foregroundRole()).rgb();
    bool drewInItsColour = false;
    double least = 21;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const QRgb shown = with.pixel(x, y);
            const QRgb behind = without.pixel(x, y);
            if (shown == behind)
                continue;
            drewInItsColour = drewInItsColour || (shown & 0xFFFFFF) == (pen & 0xFFFFFF);
            least = std::min(least, ltkw::contrastRatio(rgbOf(pen), rgbOf(behind)));
        }
    return drewInItsColour ? least : 0;
}

// Every text on the parchment and on the orange panel, and the find bar's words, under each
// theme, also when the theme changes while the window is open.
TEST(ReadableText, EachTextOnAFixedSurfaceContrastsAtLeastFourAndAHalf) {
    const Logs logs{{"a.log", "een appel\r\n"}};
    const auto measure = [](const Viewer &v, const char *theme) {
        TLog1 &w = *v.w;
        // The list view: the title and credit line on the parchment, the instruction on the panel.
        for (const char *name : {"Label1", "Label3", "Label2"}) {
            const double contrast = leastContrast(w, control<QLabel>(w, name));
            EXPECT_GE(contrast, ltkw::kReadableContrast) << theme << ": " << name;
        }
        // The find bar with each of its words: a match counted, found again from the start.
        v.open(0);
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_F));
        auto *bar = control<ltkw::FindBar>(w, "FindBar");
        bar->search(QStringLiteral("appel"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->busy(); }));
        bar->next();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->busy(); }));
        ASSERT_EQ(bar->countText(), QStringLiteral("1 van 1"));
        ASSERT_EQ(bar->wrapText(), QStringLiteral("vanaf het begin"));
        for (const char *name : {"vorige", "volgende", "count", "wrap", "sluiten"}) {
            const double contrast = leastContrast(w, control<QWidget>(*bar, name));
            EXPECT_GE(contrast, ltkw::kReadableContrast) << theme << ": the find bar's " << name;
        }
        bar->close();
        v.click("Terug");
    };
    for (const Theme &theme : themes()) {
        const ApplicationPalette palette(theme.palette);
        const Viewer v(logs);
        measure(v, theme.name);
        // The desktop switches theme while the window is open.
        for (const Theme &next : themes()) {
            QApplication::setPalette(next.palette);
            measure(v, (std::string(theme.name) + " then " + next.name).c_str());
        }
    }
}

// The matches the find bar marks in the memo, under each theme and after the theme changes while
// they are marked: each mark's text against its own background.
TEST(ReadableText, TheMarkedMatchesContrastAtLeastFourAndAHalf) {
    std::string log;
    for (int i = 0; i < 50; ++i)
        log += "goed " + std::to_string(i) + "\r\n";
    const auto measure = [](const Viewer &v, const std::string &theme) {
        const QPlainTextEdit *m = ltkw::test::memo(*v.w);
        const auto marks = m->extraSelections();
        ASSERT_GT(marks.size(), 1) << theme;
        for (const auto &mark : marks) {
            // Text without a colour of its own is drawn in the memo's.
            const QColor text = mark.format.hasProperty(QTextFormat::ForegroundBrush)
                                    ? mark.format.foreground().color()
                                    : m->palette().color(QPalette::Text);
            const double contrast = ltkw::contrastRatio(
                rgbOf(text.rgb()), rgbOf(mark.format.background().color().rgb()));
            EXPECT_GE(contrast, ltkw::kReadableContrast)
                << theme << " at " << mark.cursor.position();
        }
    };
    for (const Theme &theme : themes()) {
        const ApplicationPalette palette(theme.palette);
        const Viewer v(Logs{{"a.log", log}});
        v.open(0);
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_F));
        auto *bar = control<ltkw::FindBar>(*v.w, "FindBar");
        bar->search(QStringLiteral("goed"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->busy(); }));
        QCoreApplication::processEvents(); // the marks follow at once
        measure(v, theme.name);
        for (const Theme &next : themes()) {
            QApplication::setPalette(next.palette);
            QCoreApplication::processEvents();
            measure(v, std::string(theme.name) + " then " + next.name);
        }
    }
}

// Under a light theme the texts keep the theme's own colour: the window looks as it always did.
TEST(ReadableText, ALightThemeKeepsItsOwnTextColours) {
    QPalette light = QApplication::style()->standardPalette();
    const QColor darkBlue(0, 0, 0x80);
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText})
        light.setColor(role, darkBlue);
    const ApplicationPalette palette(light);
    const Viewer v(Logs{{"a.log", "tekst"}});
    for (const char *name : {"Label1", "Label2", "Label3"})
        EXPECT_EQ(control<QLabel>(*v.w, name)->palette().color(QPalette::WindowText), darkBlue)
            << name;
    EXPECT_EQ(control<QToolButton>(*v.w, "volgende")->palette().color(QPalette::ButtonText),
              darkBlue);
}

} // namespace
