#pragma once
// The calls of GIO that the programs make, loaded where they are first needed. GIO and what it
// pulls in (GObject, libmount, libblkid, libselinux, libffi) cost a start of the viewer 3 ms of
// CPU, for a delete or a game start that most runs make once or never. GLib itself is loaded
// anyway: Qt's event loop runs on it.

// GIO names struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <memory>

namespace ltkw::gio {

struct Calls {
    decltype(&g_vfs_get_local) vfsGetLocal;
    decltype(&g_vfs_get_file_for_path) vfsGetFileForPath;
    decltype(&g_file_new_for_path) fileNewForPath;
    decltype(&g_file_query_info) fileQueryInfo;
    decltype(&g_file_info_get_attribute_boolean) fileInfoGetAttributeBoolean;
    decltype(&g_file_trash) fileTrash;
    decltype(&g_io_error_quark) ioErrorQuark;
    decltype(&g_app_info_get_default_for_type) appInfoGetDefaultForType;
    decltype(&g_app_info_launch) appInfoLaunch;
    decltype(&g_object_unref) objectUnref;
};

// GIO's calls, loaded at the first ask; null where GIO cannot be loaded, and then at every ask.
[[nodiscard]] const Calls *calls();

// A GIO object that is let go (unreferenced) with its owner.
struct Unref {
    void operator()(gpointer object) const;
};
template <typename T> using Owned = std::unique_ptr<T, Unref>;

} // namespace ltkw::gio
