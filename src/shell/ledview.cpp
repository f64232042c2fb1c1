/*
 * Writes or reads one program's record through an archive, field by field in one fixed order that
 * both directions share. The window list goes as a count and then that many keys. Start and end go
 * as six int32 each: year, month and day from the date, then hour, minute and second from the
 * time. On reading, a count outside 0 to MaxWindowsPerProgram is refused as a bad format.
 */
#include "shell/ledview.h"

#include "platform/archivefields.h"

namespace korva {

namespace {

void StoreDateTime(Archive& ar, const OleDateTime& date, const OleDateTime& time)
{
    ar << std::int32_t(date.Year()) << std::int32_t(date.Month()) << std::int32_t(date.Day())
       << std::int32_t(time.Hour()) << std::int32_t(time.Minute()) << std::int32_t(time.Second());
}

void LoadDateTime(Archive& ar, OleDateTime& date, OleDateTime& time)
{
    std::int32_t v[6];
    for (auto& x : v)
        ar >> x;
    date = OleDateTime(v[0], v[1], v[2], 0, 0, 0);
    // The time keeps only its clock part, set on 1899-12-30, the day OLE dates count from.
    time = OleDateTime(1899, 12, 30, v[3], v[4], v[5]);
}

} // namespace

void CLEDView::Serialize(Archive& ar, int fileVersion)
{
    ArchiveFields f(ar);
    f(Origin);
    f(Width);
    f(Height);
    f(Key);
    f(KindWord);
    f(ProgramSpare1);
    f(Name);
    f(PlayMode);
    f(Weekdays);
    f(FixedLength);
    f(DragAnchor);
    f(ProgramSparePoint);
    f(Dragging);
    f(WindowCount);
    f(ShowGrid);
    // Storing always writes the key; reading a file below 280 leaves MainWindowKey as it was.
    if (ar.IsStoring() || fileVersion >= 280)
        f(MainWindowKey);

    if (ar.IsStoring()) {
        ar << std::int32_t(WindowKeys.size());
        for (const QString& key : WindowKeys)
            ar << key;
        StoreDateTime(ar, StartDate, StartTime);
        StoreDateTime(ar, EndDate, EndTime);
    } else {
        std::int32_t count = 0;
        ar >> count;
        // For example, a count of 9 or of -1 is refused before any key is read.
        if (count < 0 || count > MaxWindowsPerProgram)
            ar.ThrowBadFormat();
        for (std::int32_t i = 0; i < count; ++i) {
            QString key;
            ar >> key;
            WindowKeys.append(key);
        }
        // The count follows the list: a count below it would let a ninth window in.
        WindowCount = count;
        LoadDateTime(ar, StartDate, StartTime);
        LoadDateTime(ar, EndDate, EndTime);
    }

    f(BorderOn);
    f(BorderWidth);
    f(BorderSpeed);
    f(BorderColour);
    f(ProgramSpareFlag);
    f(ProgramSpare2);
    f(BorderPicturePath);
    f(BorderPictureName);
    f(BorderEffect);
    f(BorderColourClass);
    f(DataSize);
}

} // namespace korva
