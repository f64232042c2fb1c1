/*
 * Serves window listings and titles over a private X connection, opened in the constructor along
 * with the root window and five interned atoms. Each call checks Available, sends all its
 * requests, and only then collects the replies, so a listing costs one round trip however many
 * windows it holds. An error that a reply carries is freed and read as a missing window or
 * property.
 */
#include "platform/xcbwindowlist.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

namespace korva {

namespace {

// ICCCM's WM_STATE value of a minimised window.
constexpr std::uint32_t kIconicState = 3;
// Enough 32-bit units for kMaxWindowTitle characters of UTF-8.
constexpr std::uint32_t kTitleUnits = kMaxWindowTitle;
// A client list or tree longer than this is not a desktop's.
constexpr std::uint32_t kMaxWindows = 1u << 16;

// XCB replies and errors are malloc'd blocks that the caller frees with free, so Reply releases
// them with std::free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// A reply, with any error it carries dropped (a window may vanish at any time).
template <typename T>
Reply<T> Take(T* reply, xcb_generic_error_t* error)
{
    std::free(error);
    return Reply<T>(reply);
}

Reply<xcb_get_property_reply_t> GetProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, &error);
    return Take(reply, error);
}

// The first 32-bit value of a property of the given type, if it holds one.
std::optional<std::uint32_t> Cardinal(const xcb_get_property_reply_t* reply, xcb_atom_t type)
{
    // A missing property comes back with type None and no value, so it gives nullopt; so does a
    // value shorter than one 32-bit unit.
    if (!reply || reply->type != type || reply->format != 32 || xcb_get_property_value_length(reply) < 4)
        return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply), sizeof value);
    return value;
}

xcb_atom_t Intern(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie)
{
    xcb_generic_error_t* error = nullptr;
    const Reply<xcb_intern_atom_reply_t> reply = Take(xcb_intern_atom_reply(c, cookie, &error), error);
    // A failed intern gives None. Requests that name None later fail, and that failure is read as
    // the property being absent.
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString CutTitle(const QString& title)
{
    qsizetype end = 0;
    // Counts code points: a surrogate pair counts once and is never split. So 254 BMP characters
    // followed by an emoji keep 255 characters in 256 UTF-16 units.
    for (int count = 0; end < title.size() && count < kMaxWindowTitle; ++count)
        end += title[end].isHighSurrogate() && end + 1 < title.size() && title[end + 1].isLowSurrogate() ? 2 : 1;
    return title.left(end);
}

bool Latin1Only(const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() > 0xFF)
            return false;
    }
    return true;
}

} // namespace

XcbWindowList::XcbWindowList(const QByteArray& display)
{
    int screen = 0;
    xcb_connection_t* c = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
    // A failed xcb_connect still returns an object that must be disconnected. connection_ stays
    // null, so Available is false for good.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Walks to the chosen screen. If the server has fewer screens, root_ stays 0 and Available is
    // false.
    for (int i = 0; it.rem && i < screen; ++i)
        xcb_screen_next(&it);
    if (it.rem)
        root_ = it.data->root;

    const char* names[] = {"_NET_CLIENT_LIST", "_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING", "WM_STATE"};
    std::uint32_t* atoms[] = {&clientListAtom_, &pidAtom_, &nameAtom_, &utf8Atom_, &stateAtom_};
    // Names and their fields pair by index, and all five requests go out before the first reply is
    // awaited.
    xcb_intern_atom_cookie_t cookies[5];
    for (int i = 0; i < 5; ++i)
        cookies[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(names[i])), names[i]);
    for (int i = 0; i < 5; ++i)
        *atoms[i] = Intern(c, cookies[i]);
}

XcbWindowList::~XcbWindowList()
{
    if (connection_)
        xcb_disconnect(connection_);
}

bool XcbWindowList::Available() const
{
    return connection_ && root_ && !xcb_connection_has_error(connection_);
}

void XcbWindowList::DropEvents()
{
    // Nothing is selected, so only stray errors could queue up here.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
        std::free(event);
}

std::vector<TopLevelWindow> XcbWindowList::TopLevelWindows()
{
    std::vector<TopLevelWindow> windows;
    if (!Available())
        return windows;
    xcb_connection_t* c = connection_;
    // Nothing else reads the event queue, so whatever queued since the last call is freed here
    // rather than kept.
    DropEvents();

    std::vector<xcb_window_t> ids;
    const Reply<xcb_get_property_reply_t> clients =
        GetProperty(c, xcb_get_property(c, 0, root_, clientListAtom_, XCB_ATOM_WINDOW, 0, kMaxWindows));
    if (clients && clients->type == XCB_ATOM_WINDOW && clients->format == 32) {
        const auto* values = static_cast<const xcb_window_t*>(xcb_get_property_value(clients.get()));
        // The value length is in bytes: a 40-byte list gives 10 ids.
        ids.assign(values, values + xcb_get_property_value_length(clients.get()) / 4);
    } else {
        // No window manager keeps a list: the root's children are the top-level windows.
        xcb_generic_error_t* error = nullptr;
        const Reply<xcb_query_tree_reply_t> tree = Take(xcb_query_tree_reply(c, xcb_query_tree(c, root_), &error), error);
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            ids.assign(children, children + xcb_query_tree_children_length(tree.get()));
        }
    }

    // All questions go out before the first answer is awaited: one round trip.
    struct Asked {
        // Holds the three cookies of one window, stored in the order of ids, so asked[i] answers
        // for ids[i].
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t pid;
        xcb_get_property_cookie_t state;
    };
    std::vector<Asked> asked;
    asked.reserve(ids.size());
    for (const xcb_window_t id : ids)
        asked.push_back({xcb_get_window_attributes(c, id),
                         xcb_get_property(c, 0, id, pidAtom_, XCB_ATOM_CARDINAL, 0, 1),
                         xcb_get_property(c, 0, id, stateAtom_, stateAtom_, 0, 1)});
    windows.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        xcb_generic_error_t* error = nullptr;
        const Reply<xcb_get_window_attributes_reply_t> attributes =
            Take(xcb_get_window_attributes_reply(c, asked[i].attributes, &error), error);
        // Both property replies are taken even for a window found gone below, so no answer is left
        // waiting on the connection.
        const auto pid = Cardinal(GetProperty(c, asked[i].pid).get(), XCB_ATOM_CARDINAL);
        // WM_STATE's property type is the WM_STATE atom itself, which is why stateAtom_ was asked
        // for as both name and type.
        const auto state = Cardinal(GetProperty(c, asked[i].state).get(), stateAtom_);
        if (!attributes)
            continue; // gone since it was listed
        TopLevelWindow window;
        window.handle = ids[i];
        // An empty optional never equals kIconicState, so a window without WM_STATE counts only
        // when mapped. A mapped window under an unmapped parent (unviewable) counts too.
        window.visible = attributes->map_state != XCB_MAP_STATE_UNMAPPED || state == kIconicState;
        window.pid = pid.value_or(0);
        windows.push_back(window);
    }
    return windows;
}

QString XcbWindowList::WindowText(WindowHandle window)
{
    if (!Available())
        return QString();
    xcb_connection_t* c = connection_;
    const xcb_get_property_cookie_t netCookie =
        xcb_get_property(c, 0, window, nameAtom_, utf8Atom_, 0, kTitleUnits);
    const xcb_get_property_cookie_t wmCookie =
        xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, kTitleUnits);
    const Reply<xcb_get_property_reply_t> net = GetProperty(c, netCookie);
    const Reply<xcb_get_property_reply_t> wm = GetProperty(c, wmCookie);

    const xcb_get_property_reply_t* reply = nullptr;
    // _NET_WM_NAME wins only when it is 8-bit UTF8_STRING; otherwise WM_NAME of any 8-bit type is
    // taken.
    if (net && net->type == utf8Atom_ && net->format == 8)
        reply = net.get();
    else if (wm && wm->type != XCB_ATOM_NONE && wm->format == 8)
        reply = wm.get();
    if (!reply)
        return QString();
    const char* bytes = static_cast<const char*>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    // WM_NAME is Latin-1 text (STRING) or UTF-8; compound text is read by its Latin-1
    // part only, the rest of it stays unreadable here.
    const QString title = reply->type == utf8Atom_ ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length);
    // The fetch allows 1020 bytes, so a Latin-1 title can arrive with 1020 characters; only 255 of
    // them are kept.
    return CutTitle(title);
}

bool XcbWindowList::SetWindowText(WindowHandle window, const QString& title)
{
    if (!Available())
        return false;
    xcb_connection_t* c = connection_;
    const QByteArray utf8 = title.toUtf8();
    // Older clients read WM_NAME, as plain STRING when it fits.
    const bool latin1 = Latin1Only(title);
    // "Café" thus goes to WM_NAME as 4 STRING bytes and to _NET_WM_NAME as 5 UTF-8 bytes.
    const QByteArray plain = latin1 ? title.toLatin1() : utf8;
    const xcb_void_cookie_t net = xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, nameAtom_, utf8Atom_, 8,
                                                              std::uint32_t(utf8.size()), utf8.constData());
    const xcb_void_cookie_t wm =
        xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                                    latin1 ? xcb_atom_t(XCB_ATOM_STRING) : utf8Atom_, 8, std::uint32_t(plain.size()),
                                    plain.constData());
    // The first check flushes both requests and waits for them together. A window gone since the
    // listing makes a check report an error, and the result is false.
    xcb_generic_error_t* netError = xcb_request_check(c, net);
    xcb_generic_error_t* wmError = xcb_request_check(c, wm);
    const bool done = !netError && !wmError;
    std::free(netError);
    std::free(wmError);
    return done;
}

} // namespace korva
