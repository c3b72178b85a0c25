#include "logbook/find_session.h"

#include <QMetaEnum>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace ltkw {
// A failed check names the state.
void PrintTo(FindSession::State state, std::ostream *out) {
    *out << QMetaEnum::fromType<FindSession::State>().valueToKey(static_cast<int>(state));
}
} // namespace ltkw

using State = ltkw::FindSession::State;

namespace {

// A memo and a session finding in it, begun with the caret at `caret`.
struct Finding {
    QPlainTextEdit memo;
    ltkw::FindSession session{&memo};

    explicit Finding(const QString &text, int caret = 0) {
        memo.setPlainText(text);
        setCaret(caret);
        session.begin();
    }
    void setCaret(int at) {
        QTextCursor c(memo.document());
        c.setPosition(at);
        memo.setTextCursor(c);
    }
    // Where the selection starts, or -1 without one.
    [[nodiscard]] int selected() const {
        const QTextCursor c = memo.textCursor();
        return c.hasSelection() ? c.selectionStart() : -1;
    }
    void waitCounted() const {
        ASSERT_TRUE(QTest::qWaitFor([&] { return session.countComplete(); }, 5000));
    }
};

// Where `needle` lies in `text`, matches not overlapping, case ignored: what the count must find.
std::vector<int> positions(const QString &text, const QString &needle) {
    std::vector<int> at;
    for (qsizetype i = text.indexOf(needle, 0, Qt::CaseInsensitive); i >= 0;
         i = text.indexOf(needle, i + needle.size(), Qt::CaseInsensitive))
        at.push_back(static_cast<int>(i));
    return at;
}

// With the count complete, next goes through exactly the counted matches in order and round the
// end, previous back and round the start; each step is answered at once, and the count says
// which match is selected.
void expectStepsThrough(Finding &f, const std::vector<int> &at, int length) {
    ASSERT_TRUE(f.session.countComplete());
    ASSERT_EQ(f.session.count(), static_cast<qsizetype>(at.size()));
    ASSERT_FALSE(at.empty());
    const int n = static_cast<int>(at.size());
    QSignalSpy searched(&f.session, &ltkw::FindSession::searched);
    const auto expectAt = [&](int match, State state) {
        EXPECT_FALSE(f.session.busy());
        EXPECT_EQ(searched.size(), 1);
        searched.clear();
        EXPECT_EQ(f.selected(), at[static_cast<std::size_t>(match)]);
        EXPECT_EQ(f.memo.textCursor().selectionEnd() - f.selected(), length);
        EXPECT_EQ(f.session.currentMatch(), match);
        EXPECT_EQ(f.session.state(), state);
    };
    f.setCaret(0);
    f.session.next();
    expectAt(0, State::Found);
    for (int i = 1; i <= n; ++i) {
        SCOPED_TRACE(testing::Message() << "next to " << i % n);
        f.session.next();
        expectAt(i % n, i == n ? State::Wrapped : State::Found);
        EXPECT_EQ(f.session.direction(), ltkw::FindSession::Direction::Forward);
    }
    for (int i = n - 1; i >= 0; --i) {
        SCOPED_TRACE(testing::Message() << "previous to " << i);
        f.session.previous();
        expectAt(i, i == n - 1 ? State::Wrapped : State::Found);
        EXPECT_EQ(f.session.direction(), ltkw::FindSession::Direction::Backward);
    }
}

// A new text to find seeks from where finding began: the answer, where the match is, and the
// states it went through (a seek is pending until it ends).
TEST(FindSession, StateAnswersTheSeek) {
    const struct {
        const char *name;
        const char *text;
        int caret;
        const char *needle;
        State state;
        int selected;
        std::vector<State> went;
    } cases[] = {
        {"ahead",
         "een appel en een peer",
         0,
         "APPEL",
         State::Found,
         4,
         {State::Pending, State::Found}},
        {"at the caret", "een appel", 4, "appel", State::Found, 4, {State::Pending, State::Found}},
        {"behind the caret",
         "appel en peer\nkers",
         8,
         "appel",
         State::Wrapped,
         0,
         {State::Pending, State::Wrapped}},
        {"nowhere",
         "appel\nkers",
         0,
         "peer",
         State::NotFound,
         -1,
         {State::Pending, State::NotFound}},
        {"in an empty memo", "", 0, "peer", State::NotFound, -1, {State::Pending, State::NotFound}},
        {"nothing to find", "appel", 0, "", State::NotFound, -1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Finding f(QString::fromUtf8(c.text), c.caret);
        QSignalSpy changed(&f.session, &ltkw::FindSession::stateChanged);
        QSignalSpy searched(&f.session, &ltkw::FindSession::searched);
        f.session.setNeedle(QString::fromUtf8(c.needle));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f.session.busy(); }, 5000));
        EXPECT_EQ(f.session.state(), c.state);
        EXPECT_EQ(f.selected(), c.selected);
        EXPECT_EQ(searched.size(), 1);
        std::vector<State> went;
        for (const QList<QVariant> &signal : changed)
            went.push_back(signal.at(0).value<State>());
        EXPECT_EQ(went, c.went);
    }
}

// Once every match is counted, next and previous take their matches from the count.
TEST(FindSession, CountedStepsGoThroughTheCountedMatches) {
    const struct {
        const char *name;
        const char *text;
        const char *needle;
    } cases[] = {
        {"over paragraphs", "appel\nnog een Appel en appel\n\nregel\nAPPEL!", "appel"},
        {"at both ends", "kat, hond en KAT", "kat"},
        {"only one", "een regel\nmet een peer erin\nen nog een", "peer"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf8(c.text);
        const QString needle = QString::fromUtf8(c.needle);
        Finding f(text);
        f.session.setNeedle(needle);
        f.waitCounted();
        expectStepsThrough(f, positions(text, needle), static_cast<int>(needle.size()));
    }
}

// Matches of "aba" in "ababa ababa" lie at 0, 2, 6 and 8; the count takes 0 and 6, as they do
// not overlap. A seek from the caret reaches the nearest of all four; once counted, a step
// reaches the nearest counted one.
TEST(FindSession, CountedStepsSkipWhatTheCountSkips) {
    const struct {
        const char *name;
        bool counted;
        int caret;
        bool forward;
        int selected;
        State state;
    } cases[] = {
        {"counted, next", true, 1, true, 6, State::Found},
        {"counted, previous", true, 9, false, 6, State::Found},
        {"counted, next round the end", true, 7, true, 0, State::Wrapped},
        {"counted, previous round the start", true, 0, false, 6, State::Wrapped},
        {"counting, next", false, 1, true, 2, State::Found},
        {"counting, previous", false, 9, false, 8, State::Found},
        {"counting, next round the end", false, 9, true, 0, State::Wrapped},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Finding f(QStringLiteral("ababa ababa"));
        f.session.setNeedle(QStringLiteral("aba"));
        if (c.counted)
            f.waitCounted();
        // Counting runs from the event loop only, which has not turned since the needle came.
        ASSERT_EQ(f.session.countComplete(), c.counted);
        f.setCaret(c.caret);
        if (c.forward)
            f.session.next();
        else
            f.session.previous();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f.session.busy(); }, 5000));
        EXPECT_EQ(f.selected(), c.selected);
        EXPECT_EQ(f.session.state(), c.state);
    }
}

// What was counted no longer holds when the text changes, the memo holds another document or
// there is another text to find: the count starts again, and the steps go through the new
// matches.
// A changed text is counted again from the paragraph where it changed: the matches before it
// stay counted at once (a line the game adds costs that line, not the whole log), and the count
// ends as a count of the whole new text would. Another document or needle starts it again.
TEST(FindSession, ChangesCountAgainFromWhereTheTextChanged) {
    const QString text = QStringLiteral("appel en peer\nnog een appel");
    const auto insertAt = [](Finding &f, int at, const QString &what) {
        QTextCursor c(f.memo.document());
        c.setPosition(at);
        c.insertText(what);
    };
    const struct {
        const char *name;
        std::function<void(Finding &)> change;
        QString needle;
        int keptAtOnce; // the matches still counted right after the change; -1: not known yet
    } cases[] = {
        {"text added", [](Finding &f) { f.memo.appendPlainText(QStringLiteral("APPEL erbij")); },
         QStringLiteral("appel"), 1},
        {"a line added as following adds it",
         [&](Finding &f) { insertAt(f, static_cast<int>(text.size()), "\nappel\nappel"); },
         QStringLiteral("appel"), 1},
        {"text put into the second line",
         [&](Finding &f) { insertAt(f, 18, QStringLiteral("appel ")); }, QStringLiteral("appel"),
         1},
        {"text removed",
         [](Finding &f) {
             QTextCursor c(f.memo.document());
             c.setPosition(0);
             c.setPosition(9, QTextCursor::KeepAnchor);
             c.removeSelectedText();
         },
         QStringLiteral("appel"), 0},
        {"another document",
         [](Finding &f) {
             auto *document = new QTextDocument(&f.memo);
             document->setDocumentLayout(new QPlainTextDocumentLayout(document));
             document->setPlainText(QStringLiteral("appelmoes\nappel appel appel"));
             f.memo.setDocument(document);
         },
         QStringLiteral("appel"), -1},
        {"another needle", [](Finding &f) { f.session.setNeedle(QStringLiteral("PEER")); },
         QStringLiteral("peer"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Finding f(text);
        f.session.setNeedle(QStringLiteral("appel"));
        f.waitCounted();
        ASSERT_EQ(f.session.count(), 2);
        QSignalSpy restarted(&f.session, &ltkw::FindSession::countRestarted);
        c.change(f);
        if (c.keptAtOnce >= 0) {
            EXPECT_FALSE(f.session.countComplete());
            EXPECT_EQ(f.session.count(), c.keptAtOnce);
        }
        f.session.next(); // a changed document is noticed here at the latest
        EXPECT_GE(restarted.size(), 1);
        f.waitCounted();
        const QString now = f.memo.toPlainText();
        expectStepsThrough(f, positions(now, c.needle), static_cast<int>(c.needle.size()));
    }
}

} // namespace
