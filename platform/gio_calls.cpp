#include "platform/gio_calls.h"

#include <dlfcn.h>

#include <optional>

namespace ltkw::gio {

const Calls *calls() {
    static const std::optional<Calls> loaded = []() -> std::optional<Calls> {
        // Kept loaded for the rest of the run: GIO registers types that cannot be unloaded.
        void *library = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (library == nullptr)
            return std::nullopt;
        bool complete = true;
        const auto resolve = [library, &complete]<typename F>(F &function, const char *name) {
            function = reinterpret_cast<F>(::dlsym(library, name));
            complete = complete && function != nullptr;
        };
        Calls c{};
        resolve(c.vfsGetLocal, "g_vfs_get_local");
        resolve(c.vfsGetFileForPath, "g_vfs_get_file_for_path");
        resolve(c.fileNewForPath, "g_file_new_for_path");
        resolve(c.fileQueryInfo, "g_file_query_info");
        resolve(c.fileInfoGetAttributeBoolean, "g_file_info_get_attribute_boolean");
        resolve(c.fileTrash, "g_file_trash");
        resolve(c.ioErrorQuark, "g_io_error_quark");
        resolve(c.appInfoGetDefaultForType, "g_app_info_get_default_for_type");
        resolve(c.appInfoLaunch, "g_app_info_launch");
        resolve(c.objectUnref, "g_object_unref"); // GObject's, found through GIO's own needs
        if (!complete)
            return std::nullopt;
        return c;
    }();
    return loaded ? &*loaded : nullptr;
}

void Unref::operator()(gpointer object) const {
    // Only GIO's calls make these objects, so GIO is loaded when one is let go.
    if (object != nullptr)
        calls()->objectUnref(object);
}

} // namespace ltkw::gio
