/*
 * Turns a Failure into the one message the user reads. raise throws an LtkwError with the text of
 * failureText, which picks a sentence by the step that failed and takes the cause from reasonText.
 * That cause is a fixed sentence for a named refusal, else the words the failure brought along,
 * else words made from its errno. No function here keeps state between calls.
 */
#include "logbook/failure_text.h"

#include "logbook/log_files.h"
#include "platform/error_report.h"

#include <QByteArray>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace ltkw {
namespace {

// Puts one space between characters and none at the ends: "abc" becomes "a b c", and an empty
// string stays empty.
QString spaced(const QString &characters) {
    QString out;
    for (const QChar c : characters)
        out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + c;
    return out;
}

// The system's words for an errno. strerror_r, not strerror: a deletion's worker thread says why
// a log cannot go too.
QString systemWords(int error) {
    std::array<char, 256> buffer{};
    // This strerror_r returns the text's address, which may be a fixed string instead of the
    // buffer, so the result is read and not the buffer.
    return QString::fromLocal8Bit(::strerror_r(error, buffer.data(), buffer.size()));
}

// Why no trash can take a log, in the words of the question before it is deleted for good.
QString noTrashWords(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("geen ruimte op de schijf");
    case EROFS:
        return QStringLiteral("de schijf is alleen-lezen");
    case EACCES:
    case EPERM:
        return QStringLiteral("geen toestemming om in de prullenbak te schrijven");
    case ENOTDIR:
    case EEXIST:
    case ENOENT:
    case ELOOP:
        return QStringLiteral("de prullenbak kan niet worden gemaakt");
    default:
        return systemWords(error);
    }
}

QString shownPath(const std::string &path) { return displayPath(QByteArray::fromStdString(path)); }

} // namespace

QString reasonText(const Failure &failure) {
    switch (failure.why) {
    case Failure::Why::ForeignLink:
        return QStringLiteral("a link that another user made in a shared folder is not followed");
    case Failure::Why::OthersName:
        return QStringLiteral("another user's file or link has this name in a shared folder");
    case Failure::Why::RefusedCharacters: {
        // Only the last part of the path is tested. Without a slash rfind gives npos, and npos + 1
        // wraps to 0, so the whole path counts as the name.
        const std::string_view name =
            std::string_view(failure.path).substr(failure.path.rfind('/') + 1);
        QString held;
        // Going through the refused set, not the name, lists a character once however often the
        // name repeats it.
        for (const char c : kRefusedOnSticks)
            if (name.find(c) != std::string_view::npos)
                held += QLatin1Char(c);
        return QStringLiteral("the name holds %1, which this disk does not allow in a name (none "
                              "of %2)")
            .arg(spaced(held),
                 spaced(QString::fromLatin1(kRefusedOnSticks.data(), kRefusedOnSticks.size())));
    }
    case Failure::Why::NotRegular:
        return QStringLiteral("Not a regular file");
    case Failure::Why::GameWriting:
        return QStringLiteral("the game is still writing it: try again when the game is closed");
    case Failure::Why::System:
        break;
    }
    // No errno to explain: the failure's own words are the reason, and they may be empty.
    if (failure.error == 0)
        return QString::fromUtf8(failure.words.c_str());
    return failure.doing == Failure::Doing::FilingInTrash ? noTrashWords(failure.error)
                                                          : systemWords(failure.error);
}

QString failureText(const Failure &failure) {
    const QString reason = reasonText(failure);
    // "text (reason)": the viewer's own message with the reason where one is known.
    const auto withReason = [&reason](const QString &text) {
        // Both places are filled in one call, so a "%2" inside a file name stays as it is; a
        // second arg call would put the reason there.
        return reason.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, reason);
    };
    const QString path = shownPath(failure.path);
    switch (failure.doing) {
    case Failure::Doing::OpeningLog:
        return withReason(QStringLiteral("Cannot open file %1").arg(path));
    case Failure::Doing::CreatingFile:
        return withReason(QStringLiteral("Cannot create file %1").arg(path));
    case Failure::Doing::WritingFile:
        return withReason(QStringLiteral("Stream write error"));
    case Failure::Doing::DeletingFile:
        return withReason(QStringLiteral("Cannot delete file %1").arg(path));
    case Failure::Doing::FilingInTrash:
        // The reason goes inside a question here, so it is not added in brackets as well.
        return deleteForGoodQuestion(reason);
    case Failure::Doing::ClearingTrash:
        return QStringLiteral("Het verwijderen is gestopt en het logboek bewaard, maar wat ervan "
                              "naar de prullenbak was gekopieerd kon niet worden opgeruimd: %1 "
                              "(%2)")
            .arg(path, reason);
    case Failure::Doing::ReadingFolder:
        return withReason(QStringLiteral("I/O error: cannot read the folder %1").arg(path));
    case Failure::Doing::EnteringFolder:
        return withReason(QStringLiteral("I/O error: cannot enter the folder %1").arg(path));
    }
    // Reached only with a value that no case names.
    return reason;
}

// Never returns. Only the finished text is passed on, so code that needs the errno or the kind
// must look at the Failure before this call.
void raise(const Failure &failure) { throw LtkwError(failureText(failure)); }

} // namespace ltkw
