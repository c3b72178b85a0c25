#pragma once
// Failures that a user should see travel as LtkwError, carrying the program's own message
// text, up to the handler that the user's action ran; there the standard error report shows it.

#include <QObject>
#include <QString>

#include <stdexcept>

class QWidget;

namespace ltkw {

class LtkwError : public std::runtime_error {
  public:
    explicit LtkwError(const QString &message);
    [[nodiscard]] QString message() const { return message_; }

  private:
    QString message_;
};

// The message as the report shows it: a full stop is added unless the text already ends in a
// character that sorts at or before it.
[[nodiscard]] QString withFullStop(const QString &text);

// The standard error report: a critical box titled with the application's name, OK only,
// modal for the whole application.
void reportError(const QString &text);

// Runs `action`; whatever it throws is shown in the standard error report and goes no further.
template <typename F> void guarded(F &&action) noexcept {
    try {
        action();
    } catch (const LtkwError &e) {
        reportError(e.message());
    } catch (const std::exception &e) {
        reportError(QString::fromLocal8Bit(e.what()));
    }
}

// Connects `signal` of `sender` to `handler` of `receiver`, run under the standard error report:
// what a user's action starts is reported there when it fails.
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection connectHandler(Sender *sender, Signal signal, Receiver *receiver,
                                       void (Receiver::*handler)()) {
    return QObject::connect(sender, signal, receiver,
                            [receiver, handler] { guarded([&] { (receiver->*handler)(); }); });
}

} // namespace ltkw
