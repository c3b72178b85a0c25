#include "platform/gio_calls.h"

#include "platform/late_library.h"

#include <dlfcn.h>

namespace ltkw::gio {

const Calls *calls() {
    // Kept loaded for the rest of the run: GIO registers types that cannot be unloaded.
    return LateLibrary::once<Calls>(
        "libgio-2.0.so.0", RTLD_NODELETE, [](LateLibrary &gio, Calls &c) {
            gio.resolve(c.vfsGetLocal, "g_vfs_get_local");
            gio.resolve(c.vfsGetFileForPath, "g_vfs_get_file_for_path");
            gio.resolve(c.fileNewForPath, "g_file_new_for_path");
            gio.resolve(c.fileQueryInfo, "g_file_query_info");
            gio.resolve(c.fileInfoGetAttributeBoolean, "g_file_info_get_attribute_boolean");
            gio.resolve(c.fileTrash, "g_file_trash");
            gio.resolve(c.ioErrorQuark, "g_io_error_quark");
            gio.resolve(c.appInfoGetDefaultForType, "g_app_info_get_default_for_type");
            gio.resolve(c.appInfoLaunch, "g_app_info_launch");
            gio.resolve(c.objectUnref,
                        "g_object_unref"); // GObject's, found through GIO's own needs
        });
}

void Unref::operator()(gpointer object) const {
    // Only GIO's calls make these objects, so GIO is loaded when one is let go.
    if (object != nullptr)
        calls()->objectUnref(object);
}

} // namespace ltkw::gio
