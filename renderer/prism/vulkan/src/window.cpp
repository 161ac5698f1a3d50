// Whether a swap chain's window shows anything. Under X11 a minimised
// (iconified) or hidden window is unmapped; the query goes through XCB, which
// may be used from any thread. The X libraries are opened at run time: they
// are already in the process whenever there is an X11 window.
#include "backend.h"

#if defined(_WIN32)

namespace prism::vulkan {
// A minimised window reports a zero surface extent on Windows.
bool windowIsShown(const RenderWindow&) { return true; }
}  // namespace prism::vulkan

#else

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <mutex>

namespace prism::vulkan {

namespace window_detail {

struct XcbFunctions {
    xcb_connection_t* (*getXcbConnection)(Display*) = nullptr;
    xcb_get_window_attributes_cookie_t (*getWindowAttributes)(xcb_connection_t*, xcb_window_t) = nullptr;
    xcb_get_window_attributes_reply_t* (*getWindowAttributesReply)(xcb_connection_t*,
                                                                   xcb_get_window_attributes_cookie_t,
                                                                   xcb_generic_error_t**) = nullptr;
    bool loaded = false;
};

const XcbFunctions& xcbFunctions() {
    static XcbFunctions functions;
    static std::once_flag once;
    std::call_once(once, [] {
        void* x11xcb = dlopen("libX11-xcb.so.1", RTLD_NOW | RTLD_LOCAL);
        void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (x11xcb == nullptr || xcb == nullptr) {
            return;
        }
        functions.getXcbConnection =
            reinterpret_cast<decltype(functions.getXcbConnection)>(dlsym(x11xcb, "XGetXCBConnection"));
        functions.getWindowAttributes =
            reinterpret_cast<decltype(functions.getWindowAttributes)>(dlsym(xcb, "xcb_get_window_attributes"));
        functions.getWindowAttributesReply = reinterpret_cast<decltype(functions.getWindowAttributesReply)>(
            dlsym(xcb, "xcb_get_window_attributes_reply"));
        functions.loaded = functions.getXcbConnection != nullptr && functions.getWindowAttributes != nullptr &&
                           functions.getWindowAttributesReply != nullptr;
    });
    return functions;
}

}  // namespace window_detail

bool windowIsShown(const RenderWindow& window) {
    const auto& xcb = window_detail::xcbFunctions();
    if (!xcb.loaded || window.display == nullptr) {
        return true;
    }
    xcb_connection_t* connection = xcb.getXcbConnection(static_cast<Display*>(window.display));
    if (connection == nullptr) {
        return true;
    }
    xcb_get_window_attributes_reply_t* reply = xcb.getWindowAttributesReply(
        connection, xcb.getWindowAttributes(connection, static_cast<xcb_window_t>(window.window)), nullptr);
    if (reply == nullptr) {
        return false;  // the window is gone
    }
    const bool shown = reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return shown;
}

}  // namespace prism::vulkan

#endif
