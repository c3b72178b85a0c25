#include "launcher/ShapedImage.h"
#include "launcher/device_picture.h"
#include "launcher/kwastrun.h"
#include "launcher/one_launcher.h"
#include "outline_image.h"
#include "platform/shell_open.h"
#include "support.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <future>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace region = ltkw::region;

namespace {

// EXPECT stands here rather than ASSERT, since ASSERT returns without a value and would not
// compile in a function that returns a vector. The test is marked as failed and goes on with what
// was read.
std::vector<std::uint8_t> splashOutline() {
    QFile f(QStringLiteral(":/launcher/splash_outline.bin"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    return {bytes.begin(), bytes.end()};
}

TEST(ShapedImage, PositionIsAlwaysTheCornerAndSizeFollowsAlignment) {
    QWidget form;
    form.resize(300, 200);
    auto *image = new TShapedImage(&form);
    EXPECT_EQ(image->geometry(), QRect(0, 0, 300, 200));
    image->setProperty("Top", 50);
    image->setProperty("Left", 50);
    EXPECT_EQ(image->pos(), QPoint(0, 0));
    image->setProperty("Width", 120);
    EXPECT_EQ(image->size(), QSize(300, 200)); // filling the parent wins
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The form is on screen by now because Qt holds back the resize event of a hidden widget until
    // it is shown, and the new size is checked without waiting.
    form.resize(320, 240);
    EXPECT_EQ(image->size(), QSize(320, 240));
    // Without an alignment Width and Height take effect, so 120 x 80 holds where the same Width
    // was overruled above. Top still moves nothing.
    image->setAlign(TShapedImage::Align::None);
    image->setProperty("Width", 120);
    image->setProperty("Height", 80);
    EXPECT_EQ(image->size(), QSize(120, 80));
    image->setProperty("Top", 7);
    EXPECT_EQ(image->pos(), QPoint(0, 0));
}

TEST(ShapedImage, PlacingItOnAFormRemovesTheBorder) {
    QWidget form;
    // A border to begin with, or the check after setParent would prove nothing.
    ASSERT_FALSE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Declared after the form and so destroyed before it. In the other order the form would delete
    // its child, an object on the stack.
    TShapedImage image;
    image.setParent(&form);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    // A parent that is no form keeps its flags.
    QWidget inner(&form);
    TShapedImage nested(&inner);
    EXPECT_FALSE(inner.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST(ShapedImage, StoredOutlineShapesTheWindowAndWritesBackTheSameBytes) {
    QWidget form;
    form.resize(395, 303);
    auto *image = new TShapedImage(&form);
    // With no region the stream is four zero bytes, not an empty one.
    EXPECT_EQ(image->writeMask2(), (std::vector<std::uint8_t>{0, 0, 0, 0}));

    const auto stream = splashOutline();
    image->readMask2(stream);
    ASSERT_TRUE(image->maskHolder()->region);
    // Reading and writing back must lose nothing: the bytes are compared whole, not just the
    // rectangles they describe.
    EXPECT_EQ(image->writeMask2(), stream);
    const QRegion shape = form.mask();
    EXPECT_FALSE(shape.isEmpty());
    EXPECT_EQ(shape, image->maskHolder()->toQRegion());
    // Every pixel of every stored rectangle is in the window's shape, and no other pixel is.
    long area = 0;
    // Right and bottom lie just outside a rectangle, so {0, 0, 5, 5} covers 25 pixels. The sum
    // equals the area of the shape only if no two stored rectangles overlap: a shared pixel would
    // count twice here and once in the QRegion.
    for (const auto &r : *image->maskHolder()->region)
        area += long{r.right - r.left} * (r.bottom - r.top);
    long shapeArea = 0;
    for (const QRect &r : shape)
        shapeArea += long{r.width()} * r.height();
    EXPECT_EQ(shapeArea, area);
}

TEST(ShapedImage, AnEmptyOrBadStreamLeavesTheFullRectangle) {
    auto good = splashOutline();
    // One changed byte in an otherwise good stream, so that nothing but the type can be what the
    // reader objects to.
    auto badType = good;
    badType[8] = 2;
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 100);
    struct Case {
        const char *name;
        std::vector<std::uint8_t> stream;
        region::Error error;
    };
    // Four zero bytes validly say that there is no region and give no error, while a stream of no
    // bytes lacks even the count. Both leave the window unshaped, so only lastMaskError tells them
    // apart.
    const std::vector<Case> cases = {{"no region", {0, 0, 0, 0}, region::Error::None},
                                     {"bad type", badType, region::Error::BadType},
                                     {"truncated", truncated, region::Error::Truncated},
                                     {"empty", {}, region::Error::MissingCount}};
    for (const auto &[name, stream, error] : cases) {
        // A new form and control for each case, so that no region or error is left over from the
        // one before. An empty mask is Qt's way of saying that the window is not cut at all.
        QWidget form;
        auto *image = new TShapedImage(&form);
        image->readMask2(stream);
        EXPECT_EQ(image->lastMaskError(), error) << name;
        EXPECT_FALSE(image->maskHolder()->region) << name;
        EXPECT_TRUE(form.mask().isEmpty()) << name;
        EXPECT_EQ(image->writeMask2(), (std::vector<std::uint8_t>{0, 0, 0, 0})) << name;
    }
}

TEST(ShapedImage, NewPictureDropsTheHeldRegionButNotTheWindowsOutline) {
    QWidget form;
    form.resize(395, 303);
    auto *image = new TShapedImage(&form);
    image->readMask2(splashOutline());
    // Kept for comparison: after setPicture the holder and the window disagree on purpose, the
    // holder having no region while the form still has the outline that was set from it.
    const QRegion before = form.mask();
    QPixmap other(10, 10);
    other.fill(Qt::red);
    image->setPicture(other);
    EXPECT_FALSE(image->maskHolder()->region);
    EXPECT_EQ(form.mask(), before);
    EXPECT_EQ(image->size(), QSize(395, 303)); // no resizing to the picture
}

TEST(ShapedImage, TakesOverAnAssignedHolder) {
    QWidget form;
    auto *image = new TShapedImage(&form);
    // Nothing here deletes the holder, as the control takes it over. Assigning null afterwards is
    // ignored, so the control keeps a holder that writeMask2 can read.
    auto *holder = new TRegionType;
    holder->region = std::vector<region::Rect>{{0, 0, 5, 5}};
    image->setMaskHolder(holder);
    EXPECT_EQ(image->maskHolder(), holder);
    image->setMaskHolder(nullptr);
    EXPECT_EQ(image->maskHolder(), holder);
    EXPECT_EQ(image->writeMask2(), region::write(holder->region));
}

// The Mask property is the holder itself, read and written as the control's own.
TEST(ShapedImage, MaskPropertyIsTheHolder) {
    QWidget form;
    auto *image = new TShapedImage(&form);
    image->readMask2(splashOutline());
    EXPECT_EQ(image->property("Mask").value<TRegionType *>(), image->maskHolder());

    auto *holder = new TRegionType;
    holder->region = std::vector<region::Rect>{{0, 0, 5, 5}};
    // For a dynamic property setProperty returns false, so true also shows that Mask is declared
    // on the class and accepts this pointer type.
    EXPECT_TRUE(image->setProperty("Mask", QVariant::fromValue(holder)));
    EXPECT_EQ(image->maskHolder(), holder);
    EXPECT_EQ(image->property("Mask").value<TRegionType *>(), holder);
    // True again although the holder stays: the value was accepted as a property value, and it is
    // the control that disregards a null.
    EXPECT_TRUE(image->setProperty("Mask", QVariant::fromValue<TRegionType *>(nullptr)));
    EXPECT_EQ(image->property("Mask").value<TRegionType *>(), holder);
    EXPECT_EQ(image->writeMask2(), region::write(holder->region));
}

TEST(ShapedImage, LeftDragMovesTheWindowOtherButtonsDoNot) {
    QWidget form;
    form.resize(200, 150);
    auto *image = new TShapedImage(&form);
    form.move(100, 100);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint start = form.pos();

    // The same path as the left drag below, from (20, 20) to (60, 50), so that the button alone
    // makes the difference.
    QTest::mousePress(image, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseMove(image, QPoint(60, 50));
    QTest::mouseRelease(image, Qt::RightButton, {}, QPoint(60, 50));
    EXPECT_EQ(form.pos(), start);

    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(20, 20));
    // Built by hand so that the event itself says the left button is held. A move has no button of
    // its own, hence NoButton first and LeftButton among the held ones. From the press at (20, 20)
    // to (60, 50) is 40 to the right and 30 down, which is how far the form must go.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 50), image->mapToGlobal(QPointF(60, 50)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image, &move);
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(60, 50));
    EXPECT_EQ(form.pos(), start + QPoint(40, 30));

    // Switched off, even a left drag leaves the form where the earlier drag put it.
    image->setDraggable(false);
    const QPoint moved = form.pos();
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(20, 20));
    QMouseEvent again(QEvent::MouseMove, QPointF(80, 80), image->mapToGlobal(QPointF(80, 80)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image, &again);
    EXPECT_EQ(form.pos(), moved);
}

TEST(Splash, StartsTheGameOnceJustBeforeItShowsCentred) {
    int started = 0;
    // Starts as true so that a start function that never runs fails the check for false.
    bool visibleWhenStarted = true;
    // The start function needs the form, which does not exist yet when the function is made. The
    // pointer is filled in after the constructor, so the function must not be called during
    // construction, while it is still null.
    TForm1 *formPtr = nullptr;
    TForm1 form([&] {
        ++started;
        // A widget has no window handle until its native window is made, so the handle is tested
        // before it is asked whether it is exposed.
        visibleWhenStarted = formPtr->isVisible() && formPtr->windowHandle() != nullptr &&
                             formPtr->windowHandle()->isExposed();
    });
    formPtr = &form;
    EXPECT_EQ(started, 0); // creating the window starts nothing
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Letterkwast")); // what task bars show
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form.size(), QSize(395, 303));
    EXPECT_EQ(form.font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_FALSE(form.mask().isEmpty());

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(visibleWhenStarted);
    const QRect screen = form.screen()->geometry();
    // Whole-number division rounds the corner down: on a screen of 1920 x 1080 the form of 395 x
    // 303 stands at (762, 388).
    EXPECT_EQ(form.pos(), QPoint((screen.width() - 395) / 2, (screen.height() - 303) / 2));

    // Hiding must not start the game again. The short wait runs the event loop, so that a start
    // put off until later would be counted too.
    form.hide();
    QTest::qWait(10);
    EXPECT_EQ(started, 1);

    // Inside the outline the whole picture shows: no pixel of it is the transparent white.
    const QImage picture = form.grab().toImage();
    // Only pixels inside the held rectangles are looked at, each up to but not including right and
    // bottom. The & 0xFFFFFF drops the alpha byte and leaves the colour alone to compare with
    // white.
    for (const auto &r :
         *ltkw::test::control<TShapedImage>(form, "ShapedImage1")->maskHolder()->region)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                ASSERT_NE(picture.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
}

} // namespace

namespace {

// Placed with Qt's own setParent, the control does what placing it always does; a form that
// was on screen stays on screen.
TEST(ShapedImage, QtsOwnSetParentPlacesItToo) {
    QWidget form;
    form.resize(300, 200);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TShapedImage image;
    // An offset that placing the control has to undo: the geometry below starts at (0, 0) again.
    image.move(40, 30);
    image.setParent(&form);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Qt hides a window when its flags are set, so removing the border from a visible form
    // includes showing it again.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(image.geometry(), QRect(0, 0, 300, 200));
    form.resize(320, 240);
    EXPECT_EQ(image.size(), QSize(320, 240));
    image.setParent(nullptr); // no longer follows its old parent
    form.resize(100, 100);
    EXPECT_EQ(image.size(), QSize(320, 240));
}

// Rectangles beyond the 16-bit coordinates of a window outline give no region rather than an
// outline wrapped round.
TEST(ShapedImage, AnOutlineBeyondSixteenBitsGivesNoRegion) {
    QWidget form;
    form.resize(395, 303);
    auto *image = new TShapedImage(&form);
    // 70000 fits neither a signed nor an unsigned 16-bit number. Cut to 16 bits it would become
    // 4464, a believable but wrong width, so reading has to refuse it.
    const std::vector<ltkw::region::Rect> far = {{0, 0, 70000, 10}};
    image->readMask2(ltkw::region::write(far));
    EXPECT_FALSE(image->maskHolder()->region.has_value());
    EXPECT_EQ(image->lastMaskError(), ltkw::region::Error::OutOfRange);
    EXPECT_TRUE(form.mask().isEmpty());
}

} // namespace

namespace {

TEST(Splash, HasAnAccessibleName) {
    // The form is never shown here, so the start function has nothing to do. The name and role are
    // there from construction on.
    TForm1 form([] {});
    // If the form had no such child, the query would be made on null and give null, which the
    // ASSERT below catches before the interface is used.
    QAccessibleInterface *a =
        QAccessible::queryAccessibleInterface(form.findChild<TShapedImage *>());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Letterkwast wordt geladen..."));
    EXPECT_EQ(a->role(), QAccessible::Graphic);
}

} // namespace

namespace {

using ltkw::Opening;

// The mark MZ in capitals decides first, whatever the mode. Without it an executable file is a
// program and any other a document. So "M" alone with the executable bit is a Program, and "mz"
// without it a Document.
TEST(ShellOpen, DecidesByModeAndFirstBytes) {
    struct Case {
        const char *name;
        bool executable;
        QByteArray start;
        Opening opening;
    };
    // The bytes of the native program are written as two joined literals because a hex escape
    // takes in every hex digit after it: in one literal the E would become part of the escape.
    const std::vector<Case> cases = {
        {"script", true, "#!", Opening::Program},
        {"native program", true,
         "\x7f"
         "E",
         Opening::Program},
        {"empty program", true, "", Opening::Program},
        {"half a Windows mark", true, "M", Opening::Program},
        {"Windows program, executable", true, "MZ", Opening::WindowsProgram},
        {"Windows program, not executable", false, "MZ", Opening::WindowsProgram},
        {"document", false, "Sp", Opening::Document},
        {"empty document", false, "", Opening::Document},
        {"the mark in lower case", false, "mz", Opening::Document},
    };
    for (const auto &[name, executable, start, opening] : cases)
        EXPECT_EQ(ltkw::openingFor(executable, start), opening) << name;
}

// Programs on a PATH of the test's own: stand-ins for the game and for wine that note how they
// were started. The real wine and a real Windows program are the end-to-end tests'.
class ShellOpenTest : public testing::Test {
  protected:
    void SetUp() override {
        // Saved before it is replaced, for TearDown to put back.
        savedPath_ = qgetenv("PATH");
        // No association of this machine's may answer for Windows programs: the tests' own
        // data and config homes (main) hold none, and GIO reads the system's folders from these
        // once, at its first use in the process, so every test here sets the same.
        qputenv("XDG_DATA_DIRS", "/nonexistent/ltkw-tests");
        qputenv("XDG_CONFIG_DIRS", "/nonexistent/ltkw-tests");
        ASSERT_TRUE(QDir().mkpath(bin_.path()));
        qputenv("PATH", QFile::encodeName(bin_.path()));
    }
    // Runs after a failed test as well, so the next one does not inherit the narrow PATH. The two
    // XDG variables stay as set.
    void TearDown() override { qputenv("PATH", savedPath_); }

    // A shell script noting its name, working folder and arguments in `runs`.
    void standIn(const QString &path, const char *name) const {
        // Each run appends one line of name, working folder, number of arguments and arguments,
        // such as game|/some/folder|0| for a start without any. Both texts go into a single arg()
        // call, so a percent sign in the path is not taken for a place to fill.
        writeFile(
            path,
            QStringLiteral("#!/bin/sh\nprintf '%s|%s|%s|%s\\n' %1 \"$PWD\" \"$#\" \"$*\" >> '%2'\n")
                .arg(QLatin1String(name), runs())
                .toUtf8(),
            0755);
    }
    // Returns nothing because ASSERT needs a void function. A failed ASSERT leaves only this
    // helper; the test that called it goes on.
    static void writeFile(const QString &path, const QByteArray &bytes, int mode) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
        // Closed before anything starts it: the bytes are then written out, and Linux refuses to
        // run a program file that is still open for writing.
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
    }
    [[nodiscard]] QString runs() const { return bin_.filePath(QStringLiteral("runs")); }
    // What the started stand-in noted, once it ran: it starts detached, so nothing says when.
    [[nodiscard]] QString waitForRun() const {
        // Looks up to 200 times, 50 ms apart, so about ten seconds at most. If nothing ran, the
        // result is an empty string, which differs from every expected line.
        QFile f(runs());
        for (int i = 0; i < 200 && !(f.exists() && f.size() > 0); ++i)
            QTest::qWait(50);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The working folder of the test, which the started programs are expected to note as theirs.
    ltkw::test::WorkingDirectory work_;
    QTemporaryDir bin_;
    QByteArray savedPath_;
};

TEST_F(ShellOpenTest, StartsEachKindItsOwnWay) {
    // The length is given because the bytes contain zeros: taken as a C string they would end
    // after the first three.
    const QByteArray windowsProgram("MZ\x90\0\3\0\0\0", 8);
    struct Case {
        const char *name;
        QByteArray game; // empty: a stand-in game
        int mode;
        bool onPath;   // the game lies on PATH, not in the working folder
        QString noted; // by the program that started: the game or wine
    };
    const QString work = work_.path();
    const QString here = work_.file(QStringLiteral("kwastgame.exe"));
    const QString there = bin_.filePath(QStringLiteral("kwastgame.exe"));
    // A program that starts itself gets no arguments; wine gets one, the full path of the game,
    // also when it was found on PATH. The text file with mode 0755 has neither MZ nor a script's
    // first line, so it counts as a program, the kernel refuses to run it, and it goes to wine
    // after all.
    const std::vector<Case> cases = {
        {"a script starts itself", {}, 0755, false, "game|" + work + "|0|\n"},
        {"a Windows program", windowsProgram, 0644, false, "wine|" + work + "|1|" + here + "\n"},
        {"an executable Windows program", windowsProgram, 0755, false,
         "wine|" + work + "|1|" + here + "\n"},
        {"a program the kernel refuses", "no format the kernel knows\n", 0755, false,
         "wine|" + work + "|1|" + here + "\n"},
        {"a script on PATH", {}, 0755, true, "game|" + work + "|0|\n"},
        {"a Windows program on PATH", windowsProgram, 0755, true,
         "wine|" + work + "|1|" + there + "\n"},
    };
    standIn(bin_.filePath(QStringLiteral("wine")), "wine");
    for (const auto &[name, game, mode, onPath, noted] : cases) {
        QFile::remove(runs());
        QFile::remove(here);
        QFile::remove(there);
        const QString path = onPath ? there : here;
        if (game.isEmpty())
            standIn(path, "game");
        else
            writeFile(path, game, mode);
        EXPECT_TRUE(ltkw::shellOpen(QStringLiteral("kwastgame.exe"))) << name;
        EXPECT_EQ(waitForRun().toStdString(), noted.toStdString()) << name;
    }
}

TEST_F(ShellOpenTest, AWindowsProgramWithoutWineStartsNothing) {
    // The executable bit is set and still nothing runs: the mark sends the file to wine, and no
    // wine is on this PATH.
    writeFile(work_.file(QStringLiteral("kwastgame.exe")), "MZ", 0755);
    EXPECT_FALSE(ltkw::shellOpen(QStringLiteral("kwastgame.exe")));
    EXPECT_FALSE(QFile::exists(runs()));
}

TEST_F(ShellOpenTest, NoGameStartsNothing) {
    // With wine at hand, only the missing game can be the reason that nothing starts.
    standIn(bin_.filePath(QStringLiteral("wine")), "wine");
    EXPECT_FALSE(ltkw::shellOpen(QStringLiteral("kwastgame.exe")));
    EXPECT_FALSE(QFile::exists(runs()));
}

} // namespace

namespace {

using namespace std::chrono_literals;

// A later start, as another process makes it: on a thread of its own, while this one's event
// loop runs to answer it.
OneLauncher::Start laterStart(const QString &address) {
    auto later =
        std::async(std::launch::async, [address] { return OneLauncher(address, 5s).start(); });
    // Asking for the result straight away would block this thread, whose event loop has to answer
    // the later start. Polling with a wait of zero keeps the loop running, for 20 seconds at most.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return later.wait_for(0s) == std::future_status::ready; }, 20000));
    return later.get();
}

// The lock's folder is this user's alone: one that another user made first where the launcher
// would make its own (open to all, a link, a plain file) is passed over, never trusted.
// On a screen too small for it (scale 3 on 1366 x 768 leaves 455 x 256) the splash is drawn
// smaller, in proportion, with its outline made for that size; where it fits it stays as it is.
TEST(Splash, FitsAScreenTooSmallForIt) {
    TForm1 splash([] {});
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    auto *shaped = splash.findChild<TShapedImage *>(QStringLiteral("ShapedImage1"));
    ASSERT_NE(shaped, nullptr);
    splash.fitInto(QRect(0, 0, 1000, 1000));
    ASSERT_EQ(splash.size(), QSize(395, 303));
    const QRect whole = splash.mask().boundingRect(); // the outline at its own size
    const struct {
        QRect room;
        QSize size;
    } cases[] = {
        {{0, 0, 455, 256}, {334, 256}}, // 1366 x 768 at 3
        {{0, 0, 640, 360}, {395, 303}}, // 1920 x 1080 at 3: it fits
        {{0, 0, 300, 500}, {300, 230}}, // narrow
        {{0, 0, 395, 303}, {395, 303}}, // just so
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.room.width()) + "x" + std::to_string(c.room.height()));
        splash.fitInto(c.room);
        EXPECT_EQ(splash.size(), c.size);
        EXPECT_EQ(shaped->size(), c.size);
        // The outline follows the picture: as large as it is, in proportion.
        const QRect outline = splash.mask().boundingRect();
        const double fit = c.size.height() / 303.0;
        EXPECT_NEAR(outline.width(), whole.width() * fit, 2);
        EXPECT_NEAR(outline.height(), whole.height() * fit, 2);
        EXPECT_NEAR(outline.left(), whole.left() * fit, 2);
    }
}

TEST(OneLauncher, TheLocksFolderIsNeverAnotherUsers) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make folders as another user";
    constexpr uid_t kOther = 65534;
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QString uid = QString::number(::getuid());
    const QString tmp = scratch.filePath(QStringLiteral("tmp"));
    const QString cache = scratch.filePath(QStringLiteral("cache"));
    const QString inTemp = tmp + "/letterkwast-" + uid;
    const QString inCache = cache + "/letterkwast-" + QSysInfo::machineHostName() + "-" + uid;
    const QString othersRuntime = scratch.filePath(QStringLiteral("run-other"));
    const QByteArray t = QFile::encodeName(inTemp);
    const struct {
        const char *what;
        std::function<void()> make;
        QString runtime; // XDG_RUNTIME_DIR
        QString found;
    } cases[] = {
        {"nothing there yet", [] {}, {}, inTemp},
        {"another user's folder open to all",
         [&] {
             ASSERT_EQ(::mkdir(t.constData(), 0777), 0);
             ASSERT_EQ(::chmod(t.constData(), 0777), 0);
             ASSERT_EQ(::chown(t.constData(), kOther, kOther), 0);
         },
         {},
         inCache},
        {"another user's link",
         [&] {
             ASSERT_EQ(::symlink(QFile::encodeName(scratch.path()).constData(), t.constData()), 0);
             ASSERT_EQ(::lchown(t.constData(), kOther, kOther), 0);
         },
         {},
         inCache},
        {"a plain file",
         [&] { ASSERT_TRUE(QFile(inTemp).open(QIODevice::WriteOnly)); },
         {},
         inCache},
        {"a runtime folder of another user's",
         [&] {
             ASSERT_TRUE(QDir().mkpath(othersRuntime));
             ASSERT_EQ(::chown(QFile::encodeName(othersRuntime).constData(), kOther, kOther), 0);
         },
         othersRuntime, inTemp},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(tmp).removeRecursively();
        QFile::remove(inTemp);
        QDir(cache).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(tmp));
        c.make();
        qputenv("TMPDIR", QFile::encodeName(tmp));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        if (c.runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(c.runtime));
        EXPECT_EQ(runtimeFolder().toStdString(), c.found.toStdString());
        QFile::remove(inTemp); // a link or file, before the next case's clean-up
    }
    qputenv("TMPDIR", oldTmp);
    qputenv("XDG_CACHE_HOME", oldCache);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

TEST(OneLauncher, OneAddressPerUserAndDisplay) {
    struct Case {
        const char *platform;
        const char *display;
        const char *address;
    };
    // For xcb the screen number after the colon is dropped, and so is the host name unix:
    // "unix:1.0" gives ":1". Dots before the colon stay, as in "school.lan:2.1", which loses only
    // the ".1". Slashes become underscores so that the address stays one file name in its folder.
    // Wayland names are kept whole, and an empty display leaves off the last part with its dash.
    const std::vector<Case> cases = {
        {"xcb", ":0", "/run/user/1000/letterkwast-xcb-:0"},
        {"xcb", ":0.0", "/run/user/1000/letterkwast-xcb-:0"}, // a screen of display :0
        {"xcb", ":1", "/run/user/1000/letterkwast-xcb-:1"},
        {"xcb", "unix:1", "/run/user/1000/letterkwast-xcb-:1"}, // the same display by its socket
        {"xcb", "unix:1.0", "/run/user/1000/letterkwast-xcb-:1"},
        {"xcb", "school.lan:2.1", "/run/user/1000/letterkwast-xcb-school.lan:2"},
        {"xcb", "/tmp/launch/org.x:0", "/run/user/1000/letterkwast-xcb-_tmp_launch_org.x:0"},
        {"wayland", "wayland-0", "/run/user/1000/letterkwast-wayland-wayland-0"},
        {"wayland", "wayland-1.5", "/run/user/1000/letterkwast-wayland-wayland-1.5"},
        {"offscreen", "", "/run/user/1000/letterkwast-offscreen"},
    };
    for (const auto &[platform, display, address] : cases)
        EXPECT_EQ(launcherAddress(QStringLiteral("/run/user/1000"), QLatin1String(platform),
                                  QLatin1String(display))
                      .toStdString(),
                  address)
            << platform << " " << display;
}

TEST(OneLauncher, ALaterStartTellsTheFirstAndGivesWay) {
    const QTemporaryDir runtime;
    const QString address = runtime.filePath(QStringLiteral("letterkwast-xcb-:0"));
    {
        // Lives only in this inner block: its end is what frees the address for the next start
        // below.
        OneLauncher first(address, 5s);
        ASSERT_EQ(first.start(), OneLauncher::Start::First);
        QSignalSpy told(&first, &OneLauncher::anotherStarted);
        for (int later = 1; later <= 2; ++later) {
            EXPECT_EQ(laterStart(address), OneLauncher::Start::Told) << later;
            // The count adds up over both rounds, one signal for each start. It is waited for
            // because the later start may return before this side has handled its message.
            EXPECT_TRUE(QTest::qWaitFor([&] { return told.count() == later; })) << later;
        }
        // Another display has a launcher of its own.
        const OneLauncher elsewhere(runtime.filePath(QStringLiteral("letterkwast-xcb-:1")), 5s);
        EXPECT_EQ(elsewhere.start(), OneLauncher::Start::First);
    }
    // The first has ended: the next start is the first again.
    const OneLauncher next(address, 5s);
    EXPECT_EQ(next.start(), OneLauncher::Start::First);
}

// A launcher killed outright leaves its lock file and its socket; neither keeps the next start
// from being the first, and that one listens in its turn.
TEST(OneLauncher, WhatAKilledLauncherLeftDoesNotBlockTheNext) {
    const QTemporaryDir runtime;
    const QString address = runtime.filePath(QStringLiteral("letterkwast-xcb-:0"));
    QFile lock(address + QStringLiteral(".lock"));
    // The file is there but nobody holds a lock on it, as after a process was killed: the system
    // gives up a dead process's locks and leaves the file.
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(left, 0);
    // Filled with zeros, which supplies the zero that ends the path: the memcpy below copies only
    // the characters.
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(address);
    std::memcpy(where.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    ASSERT_EQ(::bind(left, reinterpret_cast<const sockaddr *>(&where), sizeof where), 0);
    ::close(left); // the socket file stays, with nobody listening

    OneLauncher next(address, 5s);
    // bind refuses a path that already exists, so the leftover socket file must not stand in the
    // way of listening. Being First is not enough to show that; the later start that gets an
    // answer is.
    ASSERT_EQ(next.start(), OneLauncher::Start::First);
    QSignalSpy told(&next, &OneLauncher::anotherStarted);
    EXPECT_EQ(laterStart(address), OneLauncher::Start::Told);
    EXPECT_TRUE(QTest::qWaitFor([&] { return told.count() == 1; }));
}

// A launcher played by hand at `address`: its lock held and its socket listening, never
// accepting a connection until it ends.
struct LauncherByHand {
    explicit LauncherByHand(const QString &address) : path(QFile::encodeName(address)) {
        const QByteArray lockPath = path + ".lock";
        lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        locked = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        // Its process, written into the lock as a launcher writes it.
        const std::string pid = std::to_string(::getpid());
        locked =
            locked && ::pwrite(lock, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
        listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        std::memcpy(where.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        listens =
            listening >= 0 &&
            ::bind(listening, reinterpret_cast<const sockaddr *>(&where), sizeof where) == 0 &&
            ::listen(listening, 8) == 0;
    }
    ~LauncherByHand() { end(); }
    LauncherByHand(const LauncherByHand &) = delete;
    LauncherByHand &operator=(const LauncherByHand &) = delete;
    // Ends without answering: its socket and its lock go.
    void end() {
        if (listening >= 0) {
            ::unlink(path.constData());
            ::close(listening);
        }
        if (lock >= 0)
            ::close(lock);
        listening = lock = -1;
    }

    QByteArray path;
    int lock = -1;
    int listening = -1;
    bool locked = false;
    bool listens = false;
};

// A start that reaches a launcher just as that one ends, before it answers, is the first
// itself: it does not give way to a launcher that is no more.
TEST(OneLauncher, ALauncherEndingAsAnotherStartsLeavesItTheFirst) {
    const QTemporaryDir runtime;
    const QString address = runtime.filePath(QStringLiteral("letterkwast-xcb-:0"));
    LauncherByHand ending(address);
    ASSERT_TRUE(ending.locked && ending.listens);
    auto later =
        std::async(std::launch::async, [address] { return OneLauncher(address, 5s).start(); });
    pollfd reached{ending.listening, POLLIN, 0};
    ASSERT_EQ(::poll(&reached, 1, 20000), 1); // the later start has connected
    ending.end();
    EXPECT_EQ(later.get(), OneLauncher::Start::First);
}

// A launcher that holds the lock and listens but never answers (hung, or stopped) is one that
// runs: a later start gives way, and knows which process it is, to say so.
TEST(OneLauncher, AHungLauncherIsNamedAndStillNoSecondStarts) {
    const QTemporaryDir runtime;
    const QString address = runtime.filePath(QStringLiteral("letterkwast-xcb-:0"));
    const LauncherByHand hung(address);
    ASSERT_TRUE(hung.locked && hung.listens);
    auto later = std::async(std::launch::async, [address] {
        const OneLauncher one(address, 1s);
        return std::pair(one.start(), one.holder());
    });
    const auto [start, holder] = later.get();
    EXPECT_EQ(start, OneLauncher::Start::Silent);
    EXPECT_EQ(holder, static_cast<qint64>(::getpid()));
    // A child double-clicks again and again: once the hung launcher's queue of connections is
    // full, each further start still ends (a blocking connect waited there for ever).
    // Those that find the queue full know the hung launcher's process by its lock.
    for (int again = 0; again < 12; ++again) {
        auto next = std::async(std::launch::async, [address] {
            const OneLauncher one(address, 200ms);
            return std::pair(one.start(), one.holder());
        });
        const auto [nextStart, nextHolder] = next.get();
        EXPECT_EQ(nextStart, OneLauncher::Start::Silent) << again;
        EXPECT_EQ(nextHolder, static_cast<qint64>(::getpid())) << again;
    }
}

TEST(OneLauncher, NoRuntimeFolderLetsEveryStartRun) {
    // No address at all, a folder that does not exist, and a name without a folder. In each the
    // start is Alone, neither First nor Told, so the launcher runs without knowing of others
    // instead of giving way.
    for (const QString &address :
         {QString(), QStringLiteral("/nonexistent/ltkw-tests/letterkwast-xcb-:0"),
          QStringLiteral("letterkwast-xcb-:0")}) {
        const OneLauncher one(address, 5s);
        EXPECT_EQ(one.start(), OneLauncher::Start::Alone) << address.toStdString();
    }
}

TEST(Splash, AnotherStartBringsItToTheFrontAndStartsNoGame) {
    const QTemporaryDir runtime;
    const QString address = runtime.filePath(QStringLiteral("letterkwast-offscreen"));
    OneLauncher one(address, 5s);
    ASSERT_EQ(one.start(), OneLauncher::Start::First);
    int started = 0;
    // Counts the game starts. Showing the splash makes one, and the two later starts must add
    // none.
    TForm1 splash([&] { ++started; });
    QObject::connect(&one, &OneLauncher::anotherStarted, &splash, &TForm1::bringToFront);
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));

    // Another window takes the focus first, so that the splash can only become active again by
    // being brought to the front.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_EQ(laterStart(address), OneLauncher::Start::Told);
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isActiveWindow(); }));

    // The second state to come back from: a minimised window has to be restored, not just
    // activated.
    splash.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return splash.isMinimized(); }));
    ASSERT_EQ(laterStart(address), OneLauncher::Start::Told);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.isMinimized(); }));
    EXPECT_EQ(started, 1);
}

} // namespace

namespace {

std::vector<ltkw::Rect> outlineAsset(const QString &path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = f.readAll();
    // The span only looks into the byte array, which therefore has to stay alive during the read.
    const auto read =
        region::read(std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                               static_cast<std::size_t>(bytes.size())));
    EXPECT_TRUE(read.rects) << path.toStdString();
    // A failed read is recorded above and gives an empty outline, so the caller needs no check of
    // its own before using it.
    return read.rects.value_or(std::vector<ltkw::Rect>{});
}

// On a scaled screen the splash is its 2x drawing at the screen's pixels: opaque exactly inside
// its device outline, which lies where the 1x outline lies.
TEST(DevicePicture, TheSplashIsOpaqueExactlyInsideItsOutlineAtEveryScale) {
    const QImage twice(QStringLiteral(":/launcher/splash@2x.png"));
    ASSERT_EQ(twice.size(), QSize(800, 600));
    const auto outline2x = outlineAsset(QStringLiteral(":/launcher/splash_outline@2x.bin"));
    // The 1x outline as an image of 400 x 300, to be looked up pixel by pixel in the comparison
    // below.
    const QImage inside1x =
        insideOf(outlineAsset(QStringLiteral(":/launcher/splash_outline.bin")), QSize(400, 300));
    for (const qreal ratio : {1.25, 1.5, 1.75, 2.0}) {
        const DevicePicture shown = devicePicture(twice, outline2x, ratio);
        // At 1.25 the picture is 500 x 375 pixels, at 1.75 it is 700 x 525.
        const QSize size(static_cast<int>(std::lround(400 * ratio)),
                         static_cast<int>(std::lround(300 * ratio)));
        ASSERT_EQ(shown.image.size(), size) << ratio;
        EXPECT_EQ(shown.image.devicePixelRatio(), ratio);
        // The scaled outline is a new list of rectangles and must keep the rules of a stored one.
        EXPECT_EQ(region::selfCheck(shown.outline), region::Error::None) << ratio;
        const QImage inside = insideOf(shown.outline, size);
        long notOpaqueInside = 0, notClearOutside = 0, area = 0, awayFrom1x = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int alpha = qAlpha(shown.image.pixel(x, y));
                // Index 0 is a pixel outside the outline. There alpha must be 0 and inside 255, so
                // a half-transparent edge pixel counts as wrong on either side.
                if (inside.pixelIndex(x, y) == 0) {
                    notClearOutside += alpha != 0;
                    continue;
                }
                ++area;
                notOpaqueInside += alpha != 255;
                // The middle of each device pixel is traced back to the 1x outline. At 1.25 the
                // last column, 499, gives 499.5 / 1.25 = 399.6 and so column 399, still within the
                // image of 400.
                awayFrom1x += inside1x
                                  .pixelColor(static_cast<int>((x + 0.5) / ratio),
                                              static_cast<int>((y + 0.5) / ratio))
                                  .value() == 0;
            }
        EXPECT_EQ(notOpaqueInside, 0) << ratio;
        EXPECT_EQ(notClearOutside, 0) << ratio;
        // An edge moves by less than a pixel of the 1x outline: under a fiftieth of the area.
        EXPECT_LT(awayFrom1x, area / 50) << ratio;
    }
    // At 2 the 2x drawing is the picture, pixel for pixel.
    const DevicePicture atTwo = devicePicture(twice, outline2x, 2);
    EXPECT_EQ(atTwo.outline, outline2x);
    // RGB32 gives every pixel full alpha, so comparing whole pixel values checks the colour and
    // the opacity together.
    const QImage opaque = twice.convertToFormat(QImage::Format_RGB32);
    long differing = 0;
    for (const auto &r : outline2x)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                differing += atTwo.image.pixel(x, y) != opaque.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

} // namespace

namespace {

// The 2x picture is only for scaled screens: an unscaled start decodes none of it.
TEST(ShapedImage, AnUnscaledScreenNeverReadsTheSharpPicture) {
    QWidget form;
    form.resize(395, 303);
    auto *image = new TShapedImage(&form);
    int reads = 0;
    // Counts how often it is asked and hands back an empty picture, which is enough as nobody
    // should ask.
    image->setSharpPicture([&] {
        ++reads;
        return TShapedImage::Sharp{};
    });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The test says something only on an unscaled screen, so any other ratio stops it here.
    ASSERT_EQ(form.devicePixelRatioF(), 1);
    // repaint() draws at once instead of waiting for the event loop, so the control has certainly
    // painted with the function set before the count is checked.
    image->repaint();
    EXPECT_EQ(reads, 0);
}

} // namespace
