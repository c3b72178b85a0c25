#include "logbook/find_bar.h"
#include "logbook/find_session.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QToolButton>

namespace ltkw {
namespace {

constexpr int kBarHeight = 30;
// What the count says while it still runs.
constexpr QStringView kCounting = u"\u2026";

// The count as the bar says it: nothing while there is nothing to find, then the session's
// answer until every match is counted.
QString countCaption(const FindSession &session) {
    if (session.needleEmpty())
        return {};
    if (!session.countComplete())
        return session.state() == FindSession::State::NotFound ? QStringLiteral("niet gevonden")
                                                               : kCounting.toString();
    if (session.count() == 0)
        return QStringLiteral("niet gevonden");
    const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
    const QString all = dutch.toString(static_cast<qlonglong>(session.count()));
    const int current = session.currentMatch();
    return current >= 0 ? QStringLiteral("%1 van %2").arg(dutch.toString(current + 1), all)
                        : QStringLiteral("%1 gevonden").arg(all);
}

QString wrapCaption(const FindSession &session) {
    if (session.state() != FindSession::State::Wrapped)
        return {};
    return session.direction() == FindSession::Direction::Forward
               ? QStringLiteral("vanaf het begin")
               : QStringLiteral("vanaf het einde");
}

} // namespace

FindBar::FindBar(QPlainTextEdit *memo, QWidget *parent)
    : QFrame(parent), memo_(memo), session_(new FindSession(memo, this)),
      edit_(new QLineEdit(this)), count_(new QLabel(this)), wrap_(new QLabel(this)) {
    setObjectName(QStringLiteral("FindBar"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    // Over the memo's bottom edge, above the action buttons, which stay in reach.
    const QRect m = memo->geometry();
    setGeometry(m.left(), m.bottom() + 1 - kBarHeight, m.width(), kBarHeight);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);
    edit_->setObjectName(QStringLiteral("Zoeken"));
    edit_->setPlaceholderText(QStringLiteral("Zoeken"));
    edit_->setAccessibleName(QStringLiteral("Zoeken"));
    // Reached by Ctrl+F or a click only: Tab keeps going between the list and the memo.
    edit_->setFocusPolicy(Qt::ClickFocus);
    edit_->installEventFilter(this);
    row->addWidget(edit_, 1);
    // A screen reader says a button by its name, which is also what its face says in words.
    const auto button = [this, row](const QString &face, const QString &name,
                                    void (FindBar::*act)()) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(face);
        b->setAccessibleName(name);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, act);
        row->addWidget(b);
    };
    button(QStringLiteral("vorige"), QStringLiteral("vorige"), &FindBar::previous);
    button(QStringLiteral("volgende"), QStringLiteral("volgende"), &FindBar::next);
    count_->setObjectName(QStringLiteral("count"));
    wrap_->setObjectName(QStringLiteral("wrap"));
    row->addWidget(count_);
    row->addWidget(wrap_);
    button(QStringLiteral("\u00d7"), QStringLiteral("sluiten"), &FindBar::close);

    connect(edit_, &QLineEdit::textEdited, this, &FindBar::search);
    connect(session_, &FindSession::stateChanged, this, &FindBar::showAnswer);
    connect(session_, &FindSession::countRestarted, this, &FindBar::showAnswer);
    connect(session_, &FindSession::searched, this, &FindBar::stepEnded);
    connect(session_, &FindSession::counted, this, [this] {
        showAnswer();
        emit counted();
    });
    hide();
}

void FindBar::open() {
    if (beforeSearch_ && !beforeSearch_())
        return;
    if (!isOpen()) {
        focusBefore_ = QApplication::focusWidget();
        session_->begin();
        show();
        raise();
        if (!edit_->text().isEmpty())
            search(edit_->text());
        emit openChanged(true);
    }
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
}

void FindBar::close() {
    // The bar had the keyboard (it may have been moved elsewhere since, and stays there): it
    // goes back where it was, so that the list's arrow keys go on loading logs.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    hide();
    session_->end();
    if (hadFocus || QApplication::focusWidget() == nullptr) {
        QWidget *back = focusBefore_ != nullptr && !isAncestorOf(focusBefore_) &&
                                focusBefore_->isEnabled() && focusBefore_->isVisible()
                            ? focusBefore_.data()
                            : memo_;
        back->setFocus(Qt::OtherFocusReason);
    }
    emit openChanged(false);
}

void FindBar::search(const QString &text) {
    if (beforeSearch_ && !beforeSearch_())
        return;
    if (edit_->text() != text)
        edit_->setText(text);
    session_->setNeedle(text);
}

void FindBar::next() {
    if (beforeSearch_ && !beforeSearch_())
        return;
    if (!isOpen())
        open();
    session_->next();
}

void FindBar::previous() {
    if (beforeSearch_ && !beforeSearch_())
        return;
    if (!isOpen())
        open();
    session_->previous();
}

QString FindBar::countText() const { return count_->text(); }
QString FindBar::wrapText() const { return wrap_->text(); }
bool FindBar::busy() const { return session_->busy(); }

bool FindBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers().testFlag(Qt::ShiftModifier))
                previous();
            else
                next();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void FindBar::showAnswer() {
    const QString count = countCaption(*session_);
    const QString wrap = wrapCaption(*session_);
    count_->setText(count);
    wrap_->setText(wrap);
    // A screen reader hears the answer where the keyboard is: the field's description follows
    // it, and a change of the focused field's description is read out.
    const QString answer = wrap.isEmpty() || count.isEmpty()
                               ? count + wrap
                               : QStringLiteral("%1, %2").arg(count, wrap);
    // Once a change, not once a signal; a count still running ("…") is no answer to read out.
    if (count != kCounting && edit_->accessibleDescription() != answer)
        edit_->setAccessibleDescription(answer);
}

void FindBar::stepEnded() {
    // A match that the bar covers goes to the middle of the memo.
    const FindSession::State state = session_->state();
    if (isVisible() &&
        (state == FindSession::State::Found || state == FindSession::State::Wrapped)) {
        const int barTop = memo_->viewport()->mapFromGlobal(mapToGlobal(QPoint(0, 0))).y();
        if (memo_->cursorRect().bottom() >= barTop)
            memo_->centerCursor();
    }
    showAnswer();
    emit searched();
}

} // namespace ltkw
