/*
 * Builds the table of operations for each area kind. MakeKind wraps a concrete class into a
 * KindOps holding a factory, a serializer, a text-colour accessor and flags. KindOpsFor fills the
 * table once and returns only the filled entries above the program slot. KindWord maps a slot to
 * its kind word.
 */
#include "canvas/kinds.h"

#include <array>
#include <type_traits>

#include "canvas/korvaview.h"
#include "canvas/textpanechanges.h"
#include "content/clock/sensorcrol.h"
#include "content/text/captioncrol.h"
#include "content/text/movingcrol.h"
#include "content/text/statictextcrol.h"
#include "platform/archive.h"
#include "shell/framemanagecrol.h"

namespace korva {

namespace {

template <typename T>
KindOps MakeKind(const char* word, unsigned flags = 0, std::int32_t* (*textColour)(CControlWindow&) = nullptr)
{
    KindOps ops{};
    ops.word = word;
    ops.create = [] { return std::unique_ptr<CControlWindow>(new T()); };
    ops.serialize = [](CControlWindow& object, Archive& ar, [[maybe_unused]] int fileVersion) {
        T& typed = static_cast<T&>(object);
        // The requires-expression chooses at compile time: a class whose Serialize takes the file
        // version gets it, and any other gets Serialize(ar) with the version unused.
        if constexpr (requires { typed.Serialize(ar, fileVersion); })
            typed.Serialize(ar, fileVersion);
        else
            typed.Serialize(ar);
    };
    ops.textColour = textColour;
    ops.flags = flags;
    return ops;
}

constexpr std::array<const char*, KindCount> kWords = {
    "LED,", "StaticText,", "Moving,", "Caption,", "Photo,", "Flash,", "Date,",
    "Dial,", "CipherTime,", "Temperature,", "Humidity,", "Noise,", "FrameManage,"};

} // namespace

const char* KindWord(int kind)
{
    // A slot out of range gives an empty word rather than reading past the array.
    return kind >= 0 && kind < KindCount ? kWords[std::size_t(kind)] : "";
}

const KindOps* KindOpsFor(int kind)
{
    // The table is built once, on the first call. Slots not assigned stay value-initialized, so
    // their create is null.
    static const std::array<KindOps, KindCount> table = [] {
        std::array<KindOps, KindCount> t{};
        t[KindStaticText] = StaticTextOps(MakeKind<CStaticTextCrol>("StaticText,", KindOps::AddKeepsSelectedArea | KindOps::AddSizeNotice));
        t[KindMoving] = MovingOps(MakeKind<CMovingCrol>("Moving,", KindOps::LeadingTextColour | KindOps::RebuildBeforeBorders | KindOps::AddSizeNotice, [](CControlWindow& o) { return &static_cast<CMovingCrol&>(o).TextColor; }));
        t[KindCaption] = CaptionOps(MakeKind<CCaptionCrol>("Caption,", KindOps::AddSizeNotice));
        t[KindHumidity] = MakeKind<CHumidityCrol>("Humidity,");
        t[KindNoise] = MakeKind<CNoiseCrol>("Noise,");
        t[KindFrameManage] = MakeKind<CFrameManageCrol>("FrameManage,");
        return t;
    }();
    // Slots at or below KindProgram, and slots without a line in the table, return null, so
    // callers must test the result before creating or reading.
    if (kind <= KindProgram || kind >= KindCount || !table[std::size_t(kind)].create)
        return nullptr;
    return &table[std::size_t(kind)];
}

} // namespace korva
