/*
 * Builds, once, the fixed table that maps each language-file section to the slots its value lines
 * fill. Section expands a list of inclusive runs into one flat slot list in the order the runs are
 * given, so a section's lines may fill slots out of numeric order, skip slots, or fill one slot
 * twice. BuildSections appends the sections in the order the reader tests headers, and
 * TextSections hands out that one vector by reference.
 */
#include "texts/textsections.h"

#include <initializer_list>
#include <utility>

namespace korva {

namespace {

// A run of slots a..b filled by consecutive lines; {a, a} for a single slot.
struct Run {
    // Both ends are inclusive; a run with last below first adds no slot, because the inner loop in
    // Section is never entered.
    int first;
    int last;
};

// Line n of the section, counting from 1, fills lineSlots[n-1]. Runs are expanded in list order
// and duplicates are kept: {{176, 180}, {174, 174}} gives 176, 177, 178, 179, 180, 174, so the
// sixth line fills slot 174.
TextSection Section(const char* name, std::initializer_list<Run> runs)
{
    TextSection s{QByteArray(name), {}};
    for (const Run& r : runs)
        for (int slot = r.first; slot <= r.last; ++slot)
            s.lineSlots.push_back(slot);
    return s;
}

std::vector<TextSection> BuildSections()
{
    std::vector<TextSection> s;
    // This is exactly the number of sections pushed below, so the vector never reallocates while
    // being filled; adding or removing a section means changing this count and the count the
    // header states.
    s.reserve(67);
    s.push_back(Section("DT_KORVA", {{5, 5}}));
    s.push_back(Section("DT_CAPTIONCROL", {{6, 6}}));
    s.push_back(Section("DT_CAPTIONPRO", {{7, 31}}));
    s.push_back(Section("DT_CIPHERTIMECROL", {{32, 41}}));
    s.push_back(Section("DT_CIPHERTIMEPRO", {{42, 55}}));
    s.push_back(Section("DT_CONTROLBUTTON", {{56, 56}}));
    // Slots 67 to 72, 80 to 82 and 87 to 90 are not part of this section. Its 25 lines fill
    // 57..66, then 73..79, 83..86 and 91..94, so its eleventh line fills slot 73.
    s.push_back(Section("DT_DATECROL", {{57, 66}, {73, 79}, {83, 86}, {91, 94}}));
    s.push_back(Section("DT_DATAPRO", {{99, 136}}));
    s.push_back(Section("DT_DIALCROL", {{137, 160}}));
    s.push_back(Section("DT_FLASHCROL", {{161, 163}}));
    s.push_back(Section("DT_FLASHPRO", {{164, 164}}));
    s.push_back(Section("DT_LEDPARAMETERSET", {{165, 171}}));
    s.push_back(Section("DT_MAINFRM", {{176, 180}, {174, 174}, {181, 181}, {175, 175}, {182, 184}}));
    s.push_back(Section("DT_MOVINGCROL", {{185, 185}}));
    s.push_back(Section("DT_MOVINGPRO", {{186, 214}}));
    s.push_back(Section("DT_MYRTF", {{220, 220}}));
    s.push_back(Section("DT_PASSWORD", {{221, 221}}));
    s.push_back(Section("DT_PHOTOCAPTION", {{222, 251}}));
    s.push_back(Section("DT_PHOTOCAPTIONCROL", {{252, 253}}));
    s.push_back(Section("DT_PHOTOCROL", {{254, 257}}));
    s.push_back(Section("DT_PHOTOPICCROL", {{258, 259}}));
    s.push_back(Section("DT_PHOTOPRO", {{260, 295}}));
    s.push_back(Section("DT_PHOTOTABLE", {{296, 340}}));
    s.push_back(Section("DT_PHOTOTABLECROL", {{341, 344}}));
    s.push_back(Section("DT_PHOTOTABLESET", {{345, 368}}));
    s.push_back(Section("DT_PHOTOTEXT", {{369, 401}}));
    s.push_back(Section("DT_PHOTOWORDCROL", {{402, 402}}));
    s.push_back(Section("DT_PROGRAM", {{403, 407}}));
    s.push_back(Section("DT_PROGRAMPRO", {{408, 420}}));
    s.push_back(Section("DT_PROGRESS", {{421, 421}}));
    s.push_back(Section("DT_PROJECT", {{422, 426}}));
    s.push_back(Section("DT_RTFTEXT", {{427, 427}}));
    s.push_back(Section("DT_SCBARG", {{428, 429}}));
    s.push_back(Section("DT_STATICTEXTCROL", {{430, 437}}));
    s.push_back(Section("DT_STATICTEXTPRO", {{438, 450}}));
    s.push_back(Section("DT_TABLEDOC", {{451, 452}}));
    s.push_back(Section("DT_TEMPERATURECPRO", {{453, 464}}));
    s.push_back(Section("DT_ZQCROL", {{465, 472}}));
    // Messages of the view, in the order its language-file lines were first written;
    // slot 576 appears twice (lines 56 and 76) and the later line wins.
    s.push_back(Section("DT_KORVAVIEW",
                        {{518, 518}, {570, 570}, {473, 473}, {519, 519}, {474, 475}, {520, 520}, {476, 488},
                         {521, 521}, {571, 571}, {505, 507}, {522, 525}, {508, 508}, {526, 528}, {509, 511},
                         {489, 490}, {529, 529}, {572, 572}, {512, 512}, {491, 494}, {513, 513}, {530, 531},
                         {573, 573}, {532, 532}, {574, 574}, {533, 533}, {575, 575}, {495, 495}, {534, 534},
                         {576, 576}, {496, 504}, {535, 536}, {514, 514}, {537, 539}, {515, 517}, {540, 540},
                         {576, 576}, {541, 541}, {577, 577}, {542, 542}, {578, 581}}));
    s.push_back(Section("DT_WIND_ABOUTBOX", {{582, 585}}));
    s.push_back(Section("DT_WIND_CAPTIONCROL", {{586, 607}}));
    s.push_back(Section("DT_WIND_CIPHERTIMECROL", {{610, 624}}));
    s.push_back(Section("DT_WIND_COM", {{625, 628}}));
    s.push_back(Section("DT_WIND_DATECROL", {{629, 646}}));
    s.push_back(Section("DT_WIND_DIALCROL", {{647, 674}}));
    s.push_back(Section("DT_WIND_FLASHCROL", {{675, 687}}));
    s.push_back(Section("DT_WIND_HUMIDITYCROL", {{689, 698}}));
    s.push_back(Section("DT_WIND_LED_PARAMETER_SET", {{699, 719}}));
    s.push_back(Section("DT_WIND_MOVINGTEXTCROL", {{733, 757}}));
    s.push_back(Section("DT_WIND_NOISECROL", {{761, 770}}));
    s.push_back(Section("DT_WIND_PASSWORD", {{771, 774}}));
    s.push_back(Section("DT_WIND_PHOTO_CAPTION", {{775, 781}}));
    s.push_back(Section("DT_WIND_PHOTO_TABLE", {{782, 788}}));
    s.push_back(Section("DT_WIND_PHOTO_TABLE_SET", {{789, 801}}));
    s.push_back(Section("DT_WIND_PHOTO_TEXT", {{802, 809}}));
    s.push_back(Section("DT_WIND_PHOTOCROL", {{810, 837}}));
    s.push_back(Section("DT_WIND_PROGRAM", {{841, 873}}));
    s.push_back(Section("DT_WIND_PROGRAMTREE", {{874, 874}}));
    s.push_back(Section("DT_WIND_PROGRESS", {{875, 877}}));
    s.push_back(Section("DT_WIND_PROJECT", {{878, 883}}));
    s.push_back(Section("DT_WIND_PROJECT_SET", {{884, 934}}));
    s.push_back(Section("DT_WIND_STATICTEXTCROL", {{935, 946}}));
    s.push_back(Section("DT_WIND_TEMPERATURECROL", {{947, 959}}));
    s.push_back(Section("DT_WIND_USB", {{960, 963}}));
    s.push_back(Section("DT_MENU", {{964, 980}, {982, 999}, {1006, 1017}}));
    s.push_back(Section("DT_TOOBAR", {{1018, 1036}}));
    // 3 lines fill 1037..1039, 15 fill 1054..1068, 7 fill 1046..1052, and 4 fill 1040..1043; slots
    // 1044, 1045 and 1053 get no line.
    s.push_back(Section("DT_SCAN_TYPE", {{1037, 1039}, {1054, 1068}, {1046, 1052}, {1040, 1043}}));
    return s;
}

} // namespace

const std::vector<TextSection>& TextSections()
{
    // A function-local static is built on the first call, only once even if several threads call
    // together, and lives to the end of the program, so the returned reference never dangles.
    static const std::vector<TextSection> sections = BuildSections();
    return sections;
}

} // namespace korva
