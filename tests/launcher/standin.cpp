// Stands in for the poster editor: one X window with the editor's caption and its
// process id. SIGUSR1 sets the caption again (the next document, as a new poster
// does); SIGTERM closes the window and ends. STANDIN_DELAY_MS holds the window back
// before it shows. The count of captions set is kept in KORVA_CAPTIONS on the window.
// STANDIN_REPORT names a file where it notes the display platform it was given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <csignal>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

int main()
{
    if (const char* report = std::getenv("STANDIN_REPORT")) {
        if (std::FILE* file = std::fopen(report, "w")) {
            const char* platform = std::getenv("QT_QPA_PLATFORM");
            std::fprintf(file, "QT_QPA_PLATFORM=%s\n", platform ? platform : "(unset)");
            std::fclose(file);
        }
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, nullptr);

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const xcb_screen_t* screen = it.data;

    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t background = screen->white_pixel;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 20, 20, 240, 120, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &background);
    const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
    const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
    const xcb_atom_t captions = Atom(c, "KORVA_CAPTIONS");
    const std::uint32_t pid = std::uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);

    std::uint32_t count = 0;
    auto setCaption = [&] {
        ++count;
        const std::string title = "QuendelVessa电子海报编辑  - 新建" + std::to_string(count);
        for (const xcb_atom_t property : {netName, xcb_atom_t(XCB_ATOM_WM_NAME)})
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, utf8, 8, std::uint32_t(title.size()),
                                title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, captions, XCB_ATOM_CARDINAL, 32, 1, &count);
        xcb_flush(c);
    };
    setCaption();

    if (const char* delay = std::getenv("STANDIN_DELAY_MS")) {
        const long ms = std::atol(delay);
        const timespec pause{ms / 1000, (ms % 1000) * 1000000};
        nanosleep(&pause, nullptr);
    }
    xcb_map_window(c, window);
    xcb_flush(c);

    // Never outlives a test that forgot it.
    for (int second = 0; second < 120 && !xcb_connection_has_error(c); ++second) {
        const timespec tick{1, 0};
        const int signal = sigtimedwait(&signals, nullptr, &tick);
        if (signal == SIGTERM)
            break;
        if (signal == SIGUSR1)
            setCaption();
    }
    xcb_destroy_window(c, window);
    xcb_flush(c);
    xcb_disconnect(c);
    return 0;
}
