#pragma once

#include <cstdint>
#include <vector>

#include "effects/effectsettings.h"
#include "platform/oledatetime.h"

namespace korva {

// One picture-text item's contribution to its area: the item's whole packed buffer
// and its pages, each with its own effect settings.
struct CardItemPages {
    std::vector<std::uint8_t> Data;
    std::vector<EffectSettings> Pages;
};

// One piece of a clock area (a _TextWndPro of the kind's piece list) and its data.
// X, Y, Width and Height are the piece's own values on the canvas; the compiler turns
// them for vertical screens.
struct CardPiece {
    std::int32_t Code = 0;
    std::int32_t BytesPerRow = 0;
    std::int32_t FourthWord = 0; // the strip offset
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Data;
};

// What a kind's Compile left for the card, handed to the compiler right after the
// call. Each kind fills its own part:
//  - static text, multi-line text, caption: Data (its CardData), TextEmpty, and for
//    multi-line text and caption the area's Effects;
//  - animation: Data (every packed frame, back to back) and FrameTime;
//  - picture-text: Items, one per contribution in play order: for each name of the
//    play order, for the item kinds caption, text, picture, table in that order, each
//    item of that kind whose name equals the play-order name and contains the kind
//    word (text slots 491-494); a caption item gives the page list of its page mode;
//  - date and time, analog dial, countdown, temperature: Pieces in piece-list order;
//    the countdown also its CountdownTarget (written for its pieces of code 2).
// The packing follows the screen parameters at the time of the call: rows, or
// columns from the right on vertical screens, one or two planes.
struct CardContent {
    std::vector<std::uint8_t> Data;
    bool TextEmpty = false;
    EffectSettings Effects;
    std::int32_t FrameTime = 0; // milliseconds
    std::vector<CardItemPages> Items;
    std::vector<CardPiece> Pieces;
    OleDateTime CountdownTarget;
};

} // namespace korva
