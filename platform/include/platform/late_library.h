#pragma once
// A library loaded where it is first needed, not at start (GIO for the trash and the desktop's
// programs, libcups for printing): its calls resolved by name into a table, which is there only
// where the library and every call in it are.

#include <optional>
#include <utility>

namespace ltkw {

class LateLibrary {
  public:
    // `soname` as dlopen takes it; `flags` added to RTLD_NOW | RTLD_LOCAL.
    LateLibrary(const char *soname, int flags);

    // Points `function` at the call `name`; a call that is missing makes the table incomplete.
    template <typename F> void resolve(F &function, const char *name) {
        function = reinterpret_cast<F>(symbol(name));
        complete_ = complete_ && function != nullptr;
    }
    [[nodiscard]] bool complete() const { return complete_; }

    // The table that `fill` fills with this library's calls, once for the run; null where the
    // library or a call is missing (and then at every ask).
    template <typename Table, typename Fill>
    static const Table *once(const char *soname, int flags, Fill fill) {
        static const std::optional<Table> table = [&]() -> std::optional<Table> {
            LateLibrary library(soname, flags);
            Table calls{};
            if (library.complete())
                fill(library, calls);
            return library.complete() ? std::optional<Table>(std::move(calls)) : std::nullopt;
        }();
        return table ? &*table : nullptr;
    }

  private:
    [[nodiscard]] void *symbol(const char *name) const;

    void *handle_;
    bool complete_;
};

} // namespace ltkw
