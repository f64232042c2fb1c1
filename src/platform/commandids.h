#pragma once

namespace korva {

// Menu and tool-bar command ids, with the platform's values where the platform has
// the command. Each window that takes a command names it by these.
enum CommandId : int {
    // File menu.
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_APP_EXIT = 57665,
    // Edit menu.
    ID_EDIT_UNDO = 57643,
    ID_EDIT_CUT = 57635,
    ID_EDIT_COPY = 57634,
    ID_EDIT_PASTE = 57637,
    // View menu.
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_PROGRAM_BAR = 32775,
    ID_VIEW_PROPERTY_BAR = 32777,
    // Settings menu.
    ID_SCREEN_PARAMETERS = 32847,
    ID_NETWORK_SETTINGS = 32913,
    // Content menu: the program, one add command per area kind, delete.
    ID_ADD_PROGRAM = 32872,
    ID_ADD_STATICTEXT = 32873,
    ID_ADD_CAPTION = 32874,
    ID_ADD_MOVING = 32875,
    ID_ADD_PHOTO = 32876,
    ID_ADD_FLASH = 32877,
    ID_ADD_DATE = 32878,
    ID_ADD_DIAL = 32773,
    ID_ADD_CIPHERTIME = 32880,
    ID_ADD_TEMPERATURE = 32879,
    ID_DELETE = 32881,
    // Preview and send menu.
    ID_PREVIEW_START = 32827,
    ID_PREVIEW_STOP = 32828,
    ID_SEND_SERIAL = 32849,
    ID_SEND_SERIAL_BUTTON = 32826,
    ID_SET_TIME_SERIAL = 32857,
    ID_MAKE_UDISK = 32850,
    ID_MAKE_UDISK_BUTTON = 32837,
    ID_SEND_WIRELESS = 32892,
    ID_BRIGHTNESS_SERIAL = 32896,
    // Network menu.
    ID_SEND_NET = 32906,
    ID_SET_TIME_NET = 32907,
    ID_BRIGHTNESS_NET = 32908,
    // Tools menu.
    ID_TOOL_PAINT = 32838,
    ID_TOOL_NOTEPAD = 32839,
    ID_TOOL_CALCULATOR = 32841,
    // Test menu.
    ID_SHOW_GRID = 32860,
    ID_TEST_PATTERNS = 32861,
    // The language popup; its items count up from ID_LANGUAGE_FIRST.
    ID_LANGUAGE = 32889,
    ID_LANGUAGE_FIRST = 1991,
    // Help menu.
    ID_APP_ABOUT = 57664,
    ID_HELP = 57670,
};

} // namespace korva
