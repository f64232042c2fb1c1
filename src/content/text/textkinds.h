#pragma once

// What the three text kinds' descriptors share: the tables of their own pane change
// codes, the add command's content default and the card-compile adapter.
#include <cstddef>
#include <type_traits>
#include <utility>

#include <QString>

#include "content/cardcontent.h"
#include "content/text/textareasupport.h"
#include "effects/effectsettings.h"
#include "shell/controlwindow.h"

namespace korva::textkind {

// One code of a kind: what it copies from the pane's working copy, and whether the
// pages follow the change.
template <typename T>
struct Change {
    int code;
    void (*copy)(T& area, const T& copy);
    bool rebuildPages = false;
};

template <typename T>
void CopyCharSize(T& a, const T& c)
{
    a.CharWidth = c.CharWidth;
    a.CharHeight = c.CharHeight;
}

template <typename T>
void CopyEntry(T& a, const T& c)
{
    a.EntryOn = c.EntryOn;
    a.EntryEffect = c.EntryEffect;
    a.EntrySpeed = c.EntrySpeed;
    a.StayTime = c.StayTime;
}

template <typename T>
void CopyExit(T& a, const T& c)
{
    a.ExitOn = c.ExitOn;
    a.ExitEffect = c.ExitEffect;
    a.ExitSpeed = c.ExitSpeed;
}

// Copies what the code's line of the table changes; false when the table has none
// (or the objects are not of the kind).
template <typename T, std::size_t N>
bool Apply(const Change<T> (&table)[N], CControlWindow& area, const CControlWindow& copy, int code)
{
    auto* to = dynamic_cast<T*>(&area);
    const auto* from = dynamic_cast<const T*>(&copy);
    if (!to || !from)
        return false;
    for (const Change<T>& change : table) {
        if (change.code != code)
            continue;
        if (change.copy)
            change.copy(*to, *from);
        return true;
    }
    return false;
}

// Once the change is taken: the pages follow it where the code's line says so.
template <typename T, std::size_t N>
void Steps(const Change<T> (&table)[N], CControlWindow& area, int code)
{
    for (const Change<T>& change : table)
        if (change.code == code && change.rebuildPages)
            area.RebuildPages();
}

// The add command's content: the kind's default text.
template <typename T>
void AddDefaultText(CControlWindow& area)
{
    static_cast<T&>(area).SetDefaultText();
}

} // namespace korva::textkind

namespace korva {

class Pacer;

// The card-compile adapter of the text kinds: the area's Compile, then what it left:
// its packed data (handed over: the area holds none between compiles), whether its
// text is empty, and the effects of a kind that has them. An area too large to draw
// is refused with its message: the card would miss it.
template <typename T>
bool CompileTextCard(CControlWindow& area, CardContent& out, Pacer* = nullptr, QString* error = nullptr)
{
    if (const QString tooLarge = TooLargeToDrawMessage(area); !tooLarge.isEmpty()) {
        if (error)
            *error = tooLarge;
        return false;
    }
    T& text = static_cast<T&>(area);
    text.Compile();
    out.Data = std::move(text.CardData);
    text.CardData = {};
    out.TextEmpty = text.Text.isEmpty();
    if constexpr (std::is_base_of_v<EffectSettings, T>)
        out.Effects = text;
    return true;
}

} // namespace korva
