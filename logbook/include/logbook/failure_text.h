#pragma once
// The user's words for a failure below the window: the one place where they are made.

#include "core/failure.h"

#include <QString>

#include <string_view>

namespace ltkw {

// The characters that FAT, exFAT and NTFS disks (sticks, cards) refuse in a name.
inline constexpr std::string_view kRefusedOnSticks = "\"*:<>?\\|";

// Why, as the message gives it in parentheses (or, for a log no trash can take, as the question
// before deleting it gives it): the system's words for its errno, the viewer's own for a reason
// no errno says, a library's words where nothing else does.
[[nodiscard]] QString reasonText(const Failure &failure);
// The whole message the user reads.
[[nodiscard]] QString failureText(const Failure &failure);
// Throws the message as the error the window reports.
[[noreturn]] void raise(const Failure &failure);

} // namespace ltkw
