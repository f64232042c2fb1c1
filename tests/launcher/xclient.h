/*
 * Drives a second connection to the test's X server so tests can set up what a window manager or
 * another program would leave: windows under the root and properties written or deleted by name.
 * Every call that changes the server ends with Sync, a round trip that ensures the server has
 * handled the change before the code under test, on its own connection, looks at it. Property and
 * type names are interned on each use through Atom, and Get turns a reply back into a type name
 * and raw bytes that Title and Word decode.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QByteArray>
#include <QString>
#include <xcb/xcb.h>

namespace korva::test {

// Another client of the test's X server: makes windows and reads and writes their
// properties directly, as window managers and other programs do.
class XClient {
public:
    explicit XClient(const QByteArray& display) : c_(xcb_connect(display.constData(), nullptr))
    {
        // Always takes the first screen's root; the screen number from the display name is not
        // asked for.
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~XClient() { xcb_disconnect(c_); }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    xcb_window_t Root() const { return root_; }

    xcb_window_t Create(bool mapped)
    {
        const xcb_window_t w = xcb_generate_id(c_);
        // A 50 by 50 child of the root with the parent's depth and visual and no attribute values.
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 0, 0, 50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        if (mapped)
            xcb_map_window(c_, w);
        // Without this round trip a listing on another connection could miss the new window.
        Sync();
        return w;
    }
    void Destroy(xcb_window_t w)
    {
        xcb_destroy_window(c_, w);
        Sync();
    }

    xcb_atom_t Atom(const char* name)
    {
        // Asks the server to create the atom if it does not exist yet.
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = r->atom;
        std::free(r);
        return atom;
    }

    void SetBytes(xcb_window_t w, const char* property, const char* type, const QByteArray& bytes)
    {
        // Format 8, so the length counts bytes.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, Atom(property), Atom(type), 8, std::uint32_t(bytes.size()),
                            bytes.constData());
        Sync();
    }
    void SetWords(xcb_window_t w, const char* property, const char* type, const std::vector<std::uint32_t>& words)
    {
        // Format 32, so the length counts words, not bytes.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, Atom(property), Atom(type), 32, std::uint32_t(words.size()),
                            words.data());
        Sync();
    }
    void Delete(xcb_window_t w, const char* property)
    {
        xcb_delete_property(c_, w, Atom(property));
        Sync();
    }

    struct Property {
        QByteArray type; // the type's name; empty when the property is missing
        QByteArray bytes;
    };
    Property Get(xcb_window_t w, const char* property)
    {
        Property p;
        // Reads from offset 0 up to 4096 32-bit units of any type, without deleting the property.
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
        // A missing property has type NONE and leaves both fields empty.
        if (r && r->type != XCB_ATOM_NONE) {
            xcb_get_atom_name_reply_t* n = xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, r->type), nullptr);
            p.type = QByteArray(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n));
            std::free(n);
            p.bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(r)),
                                 xcb_get_property_value_length(r));
        }
        std::free(r);
        return p;
    }
    // Decodes the bytes as UTF-8 whatever type the property has.
    QString Title(xcb_window_t w) { return QString::fromUtf8(Get(w, "_NET_WM_NAME").bytes); }
    // The first four bytes in host order, or 0 when the property is shorter or missing.
    std::uint32_t Word(xcb_window_t w, const char* property)
    {
        const QByteArray bytes = Get(w, property).bytes;
        std::uint32_t v = 0;
        if (bytes.size() >= 4)
            std::memcpy(&v, bytes.constData(), 4);
        return v;
    }

    // The root's children that state this process id.
    std::vector<xcb_window_t> WindowsOf(qint64 pid)
    {
        std::vector<xcb_window_t> found;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            // Compares only the low 32 bits of pid, the width of the _NET_WM_PID value.
            if (Word(children[i], "_NET_WM_PID") == std::uint32_t(pid))
                found.push_back(children[i]);
        }
        std::free(tree);
        return found;
    }

    // GetInputFocus is only a round trip: once its reply arrives, every earlier request has been
    // processed.
    void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

private:
    // Owned by this object and disconnected in the destructor; copying is deleted so two objects
    // never disconnect it twice.
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

} // namespace korva::test
