// Every field an area's pane or the program pane sends, of every kind, through the pane's
// own message: sent as the record holds it, nothing is judged, taken or made, and the
// project stays as it was; sent changed, the record takes it and the project's file keeps
// it, so it opens again with it. A field the record does not write would be judged
// unchanged and dropped without a word.
#include <algorithm>
#include <functional>
#include <tuple>
#include <type_traits>
#include <vector>

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/sanitized.h"

#include "canvastestkit.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/datecrol.h"
#include "content/clock/dialcrol.h"
#include "content/clock/zqcrol.h"
#include "content/picture/flashcrol.h"
#include "content/picture/photocrol.h"
#include "content/text/captioncrol.h"
#include "content/text/movingcrol.h"
#include "content/text/statictextcrol.h"
#include "content/picture/itemfiles.h"
#include "content/picture/photowordcrol.h"
#include "picture/flashtestkit.h"
#include "picture/phototestkit.h"
#include "platform/bitmapfile.h"
#include "platform/freedmemory.h"
#include "shell/ledview.h"
#include "support/budgetscope.h"

using namespace korva;
using namespace canvastest;

namespace {

QByteArray SavedBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The animation files of the table, in a folder of their own.
const QTemporaryDir& GifFolder()
{
    static const QTemporaryDir dir;
    return dir;
}

QString WriteTableGif(const QString& name, int frames)
{
    const QString path = GifFolder().filePath(name);
    QFile out(path);
    if (!out.exists() && out.open(QIODevice::WriteOnly))
        out.write(flashkit::Columns(frames, 16, 8));
    return path;
}

QString FirstGif()
{
    return WriteTableGif(QStringLiteral("first.gif"), 6);
}

QString OtherGif()
{
    return WriteTableGif(QStringLiteral("other.gif"), 4);
}

// A border picture of the table: 16 x 2, in a folder of its own.
QString BorderPicture()
{
    static const QString path = [] {
        const QString at = GifFolder().filePath(QStringLiteral("config/frame/custom_color/b.bmp"));
        QDir().mkpath(QFileInfo(at).path());
        if (!WriteBitmapFile(at, Bitmap(16, 2, 0x0000FF)))
            ADD_FAILURE() << "cannot write " << at.toStdString();
        return at;
    }();
    return path;
}

// Where two files first differ; -1 when they are the same.
qsizetype FirstDifference(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return a.size() == b.size() ? -1 : n;
}

template <typename V>
QString ShownValue(const V& value)
{
    if constexpr (std::is_same_v<V, QString>)
        return value;
    else
        return QString::number(qint64(value));
}

// One field of a pane: the code it is sent with, how the pane's copy gets the new
// value and how the area shows it.
struct PaneField {
    int kind;
    int code;
    QString what;
    std::function<void(CControlWindow&)> set;
    std::function<QString(const CControlWindow&)> read;
    // False for a field shown but not kept in the file.
    bool kept = true;
    // Sent as it stands, it reads its file again: an edit, though the file holds the
    // same.
    bool rereads = false;
    // What the area shows once it took the value, where the pane's copy does not show
    // it (a setting the area hands to its current item).
    QString taken;
    // What the area opened again shows, where the open does not take the value.
    QString opened;
    // What the area holds before the pane loads it (null: as added).
    std::function<void(CKORVAView&, const QString&)> prepare;
    // What the pane sends just before the change (null: nothing).
    std::function<void(CKORVAView&, const QString&)> before;
};

// One field of the program pane.
struct ProgramField {
    int code;
    QString what;
    std::function<void(CLEDView&)> set;
    std::function<QString(const CLEDView&)> read;
    std::function<void(CKORVAView&, const QString&)> before;
};

template <typename T, typename V>
PaneField Field(int kind, int code, const char* what, V T::*member, std::type_identity_t<V> value)
{
    return {kind, code, QString::fromUtf8(what),
            [member, value](CControlWindow& c) { dynamic_cast<T&>(c).*member = value; },
            [member](const CControlWindow& a) { return ShownValue(dynamic_cast<const T&>(a).*member); }};
}

// The codes every kind's pane shares: name, place, size and the border's colour,
// speed and effect.
std::vector<PaneField> SharedFields(int kind)
{
    const AreaKind& k = *AreaKindOf(kind);
    const int name = k.paneNameCode;
    const int border = k.paneBorderCode;
    using W = CControlWindow;
    std::vector<PaneField> fields = {
        Field<W, QString>(kind, name, "name", &W::Name, QStringLiteral("改名")),
        {kind, name + 1, QStringLiteral("x"), [](W& c) { c.ProgramPos.setX(8); },
         [](const W& a) { return ShownValue(a.ProgramPos.x()); }},
        {kind, name + 2, QStringLiteral("y"), [](W& c) { c.ProgramPos.setY(4); },
         [](const W& a) { return ShownValue(a.ProgramPos.y()); }},
        Field<W, int>(kind, name + 3, "width", &W::Width, 72),
        Field<W, int>(kind, name + 4, "height", &W::Height, 40),
        Field<W, std::int32_t>(kind, border + 3, "border colour", &W::BorderColour, 0x00FF00),
        Field<W, std::int32_t>(kind, border + 4, "border speed", &W::BorderSpeed, 7),
        Field<W, std::int32_t>(kind, border + 6, "border effect", &W::BorderEffect, 2),
        Field<W, QString>(kind, border + 1, "one-colour border picture", &W::BorderPictureName, QStringLiteral("b")),
        Field<W, QString>(kind, border + 2, "multi-colour border picture", &W::BorderColourClass,
                          QStringLiteral("multi_color")),
        Field<W, QString>(kind, border + 5, "custom border picture", &W::BorderColourClass,
                          QStringLiteral("custom_color")),
    };
    // The switch: the pane asks for the border item first, then sends the switch.
    PaneField on{kind, border, QStringLiteral("border switch"),
                 [](W& c) {
                     c.BorderOn = true;
                     c.BorderPicturePath = BorderPicture();
                     c.BorderPictureName = QStringLiteral("b");
                     c.BorderColourClass = QStringLiteral("custom_color");
                 },
                 [](const W& a) { return QStringLiteral("%1 %2").arg(int(a.BorderOn)).arg(a.BorderPictureName); }};
    on.before = [](CKORVAView& view, const QString& key) {
        const CControlWindow* area = view.FindArea(key);
        FRAMENOTICE notice;
        notice.Picture = QStringLiteral("b");
        notice.OwnerKey = key;
        notice.Level = 1;
        notice.OwnerName = area->Name;
        notice.ProgramKey = area->ProgramKey;
        view.OnFrameNotice(notice);
    };
    fields.push_back(on);
    for (PaneField& field : fields)
        if (field.code == border + 1 || field.code == border + 2 || field.code == border + 5) {
            const auto set = field.set;
            field.set = [set](W& c) {
                set(c);
                c.BorderPicturePath = BorderPicture();
            };
        }
    return fields;
}


QString TimeShown(const OleDateTime& t)
{
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(t.Year())
        .arg(t.Month())
        .arg(t.Day())
        .arg(t.Hour())
        .arg(t.Minute())
        .arg(t.Second());
}

template <typename V>
ProgramField OfProgram(int code, const char* what, V CLEDView::*member, std::type_identity_t<V> value)
{
    return {code, QString::fromUtf8(what), [member, value](CLEDView& c) { c.*member = value; },
            [member](const CLEDView& p) { return ShownValue(p.*member); }};
}

ProgramField OfProgramTime(int code, const char* what, OleDateTime CLEDView::*member, OleDateTime value)
{
    return {code, QString::fromUtf8(what), [member, value](CLEDView& c) { c.*member = value; },
            [member](const CLEDView& p) { return TimeShown(p.*member); }};
}

std::vector<ProgramField> EveryProgramField()
{
    using V = CLEDView;
    std::vector<ProgramField> fields = {
        OfProgram<QString>(3125, "name", &V::Name, QStringLiteral("节目改名")),
        OfProgram<std::int32_t>(3126, "play mode", &V::PlayMode, 32),
        OfProgramTime(3127, "start time", &V::StartTime, OleDateTime(1899, 12, 30, 7, 15, 20)),
        OfProgramTime(3128, "end time", &V::EndTime, OleDateTime(1899, 12, 30, 21, 40, 50)),
        OfProgram<std::int32_t>(3129, "weekdays", &V::Weekdays, 0x55),
        OfProgram<std::int32_t>(3130, "fixed length", &V::FixedLength, 45),
        OfProgramTime(3131, "start date", &V::StartDate, OleDateTime(2030, 3, 4, 0, 0, 0)),
        OfProgramTime(3132, "end date", &V::EndDate, OleDateTime(2031, 5, 6, 0, 0, 0)),
        OfProgram<std::int32_t>(3136, "border colour", &V::BorderColour, 0x00FF00),
        OfProgram<std::int32_t>(3137, "border speed", &V::BorderSpeed, 6),
        OfProgram<std::int32_t>(3139, "border effect", &V::BorderEffect, 3),
    };
    for (const auto& [code, what, cls] : {std::tuple{3134, "one-colour border picture", "one_color"},
                                          std::tuple{3135, "multi-colour border picture", "multi_color"},
                                          std::tuple{3138, "custom border picture", "custom_color"}})
        fields.push_back({code, QString::fromUtf8(what),
                          [cls = QString::fromUtf8(cls)](V& c) {
                              c.BorderPicturePath = BorderPicture();
                              c.BorderPictureName = QStringLiteral("b");
                              c.BorderColourClass = cls;
                          },
                          [](const V& p) { return p.BorderPictureName + QLatin1Char(' ') + p.BorderColourClass; }});
    ProgramField on{3133, QStringLiteral("border switch"),
                    [](V& c) {
                        c.BorderOn = true;
                        c.BorderPicturePath = BorderPicture();
                        c.BorderPictureName = QStringLiteral("b");
                        c.BorderColourClass = QStringLiteral("custom_color");
                    },
                    [](const V& p) { return QStringLiteral("%1 %2").arg(int(p.BorderOn)).arg(p.BorderPictureName); }};
    on.before = [](CKORVAView& view, const QString& key) {
        FRAMENOTICE notice;
        notice.Picture = QStringLiteral("b");
        notice.OwnerKey = key;
        notice.Level = 0;
        notice.OwnerName = view.FindProgram(key)->Name;
        notice.ProgramKey = key;
        view.OnFrameNotice(notice);
    };
    fields.push_back(on);
    return fields;
}

PaneField Opened(PaneField field, const QString& shown)
{
    field.opened = shown;
    return field;
}

// Two picture items, added as the pane adds them: the second is the current one.
PaneField WithTwoPictures(PaneField field)
{
    field.prepare = [](CKORVAView& view, const QString& key) {
        for (const char* name : {"图像1", "图像2"}) {
            const QString path = GifFolder().filePath(QString::fromUtf8(name) + QStringLiteral(".bmp"));
            if (!QFileInfo::exists(path))
                WriteBitmapFile(path, Bitmap(16, 8, 0x00FF00));
            SendFromPane(view, key, 2755, [&](CControlWindow& c) {
                auto& copy = dynamic_cast<CPhotoCrol&>(c);
                copy.CurrentItemName = QString::fromUtf8(name);
                copy.FilePath = path;
            });
        }
    };
    return field;
}

const CPhotowordCrol& TextItemOf(const CControlWindow& area)
{
    return *dynamic_cast<const CPhotoCrol&>(area).TextItems.at(0);
}

// A text item, added through its editor as the pane relays it: current.
PaneField WithTextItem(PaneField field)
{
    field.prepare = [](CKORVAView& view, const QString& key) {
        const QString name = QStringLiteral("文本1");
        const QString path = ItemFilePath(name, QStringLiteral(".rtf"));
        QFile out(path);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(phototest::Rtf({QStringLiteral("one two"), QStringLiteral("three")}));
        out.close();
        const auto named = [&](CControlWindow& c) {
            auto& copy = dynamic_cast<CPhotoCrol&>(c);
            copy.CurrentItemName = name;
            copy.FilePath = path;
        };
        SendFromPane(view, key, 2735, named);
        SendFromPane(view, key, 2739, named);
        ASSERT_EQ(dynamic_cast<CPhotoCrol&>(*view.FindArea(key)).TextItems.size(), 1u);
    };
    return field;
}

PaneField Taken(PaneField field, const QString& shown)
{
    field.taken = shown;
    return field;
}

PaneField Unkept(PaneField field)
{
    field.kept = false;
    return field;
}


std::vector<PaneField> EveryPaneField()
{
    std::vector<PaneField> all;
    for (int kind = KindStaticText; kind < KindCount; ++kind)
        if (AreaKindOf(kind)->paneNameCode != 0)
            for (PaneField& f : SharedFields(kind))
                all.push_back(std::move(f));

    using S = CStaticTextCrol;
    const int st = KindStaticText;
    using M = CMovingCrol;
    const int mv = KindMoving;
    using C = CCaptionCrol;
    const int cp = KindCaption;
    using D = CDateCrol;
    const int dt = KindDate;
    using L = CDialCrol;
    const int dl = KindDial;
    using T = CCipherTimeCrol;
    const int ct = KindCipherTime;
    using Z = CZqCrol;
    const int zq = KindTemperature;
    using F = CFlashCrol;
    const int fl = KindFlash;
    using P = CPhotoCrol;
    const int ph = KindPhoto;
    const std::vector<PaneField> own = {
        Field<S, QString>(st, 2830, "face", &S::FaceName, QStringLiteral("黑体")),
        Field<S, std::int32_t>(st, 2831, "size list", &S::CharHeight, 32),
        Field<S, std::int32_t>(st, 2832, "weight", &S::Weight, 800),
        Field<S, std::uint8_t>(st, 2833, "italic", &S::Italic, 1),
        Field<S, std::uint8_t>(st, 2834, "underline", &S::Underline, 1),
        Field<S, QString>(st, 2835, "text", &S::Text, QStringLiteral("新")),
        Field<S, std::int32_t>(st, 2836, "colour", &S::TextColor, 0x00FFFF),
        Field<S, QString>(st, 2837, "horizontal alignment", &S::HorzAlign, QStringLiteral("水平居中")),
        Field<S, QString>(st, 2838, "vertical alignment", &S::VertAlign, QStringLiteral("底部")),
        Field<S, std::int32_t>(st, 2846, "character width", &S::CharWidth, 7),
        Field<S, std::int32_t>(st, 2847, "character height", &S::CharHeight, 12),

        Field<M, QString>(mv, 3225, "text", &M::Text, QStringLiteral("新")),
        Field<M, QString>(mv, 3231, "face", &M::FaceName, QStringLiteral("黑体")),
        Field<M, std::int32_t>(mv, 3232, "size list", &M::CharHeight, 24),
        Field<M, std::int32_t>(mv, 3233, "colour", &M::TextColor, 0x00FF00),
        Field<M, std::int32_t>(mv, 3234, "entry effect", &M::EntryEffect, 5),
        Field<M, std::int32_t>(mv, 3235, "entry speed", &M::EntrySpeed, 3),
        Field<M, std::int32_t>(mv, 3237, "weight", &M::Weight, 800),
        Field<M, std::uint8_t>(mv, 3238, "italic", &M::Italic, 1),
        Field<M, std::uint8_t>(mv, 3239, "underline", &M::Underline, 1),
        Field<M, std::int32_t>(mv, 3240, "character spacing", &M::CharSpacing, 2),
        Field<M, std::int32_t>(mv, 3241, "line spacing", &M::LineSpacing, 3),
        Field<M, std::int32_t>(mv, 3242, "horizontal alignment", &M::HorzAlign, 2),
        Field<M, std::int32_t>(mv, 3243, "character height", &M::CharHeight, 20),
        Field<M, std::int32_t>(mv, 3244, "character width", &M::CharWidth, 6),
        Field<M, std::int32_t>(mv, 3246, "stay time", &M::StayTime, 5000),
        Field<M, std::uint8_t>(mv, 3252, "entry switch", &M::EntryOn, 0),
        Field<M, std::uint8_t>(mv, 3253, "exit switch", &M::ExitOn, 1),
        Field<M, std::int32_t>(mv, 3254, "exit effect", &M::ExitEffect, 10),
        Field<M, std::int32_t>(mv, 3255, "exit speed", &M::ExitSpeed, 4),
        Unkept(Field<M, std::int32_t>(mv, 3256, "vertical alignment", &M::VertAlign, 3)),

        Field<C, QString>(cp, 2225, "text", &C::Text, QStringLiteral("新")),
        Field<C, QString>(cp, 2231, "face", &C::FaceName, QStringLiteral("黑体")),
        Field<C, std::int32_t>(cp, 2232, "size list", &C::CharHeight, 24),
        Field<C, std::int32_t>(cp, 2233, "colour", &C::TextColor, 0x00FF00),
        Field<C, std::int32_t>(cp, 2234, "entry effect", &C::EntryEffect, 5),
        Field<C, std::int32_t>(cp, 2235, "entry speed", &C::EntrySpeed, 7),
        Field<C, std::int32_t>(cp, 2236, "stay time", &C::StayTime, 4000),
        Field<C, std::int32_t>(cp, 2237, "weight", &C::Weight, 800),
        Field<C, std::uint8_t>(cp, 2238, "italic", &C::Italic, 1),
        Field<C, std::uint8_t>(cp, 2239, "underline", &C::Underline, 1),
        Field<C, std::int32_t>(cp, 2240, "character spacing", &C::CharSpacing, 3),
        Field<C, std::int32_t>(cp, 2241, "character width", &C::CharWidth, 5),
        Field<C, std::int32_t>(cp, 2242, "character height", &C::CharHeight, 20),
        Field<C, std::uint8_t>(cp, 2250, "entry switch", &C::EntryOn, 0),
        Field<C, std::uint8_t>(cp, 2251, "exit switch", &C::ExitOn, 1),
        Field<C, std::int32_t>(cp, 2252, "exit effect", &C::ExitEffect, 6),
        Field<C, std::int32_t>(cp, 2253, "exit speed", &C::ExitSpeed, 9),

        Field<D, QString>(dt, 2430, "face", &D::FaceName, QStringLiteral("黑体")),
        Field<D, std::int32_t>(dt, 2431, "size list", &D::CharHeight, 24),
        Field<D, std::int32_t>(dt, 2432, "weight", &D::Weight, 800),
        Field<D, std::uint8_t>(dt, 2433, "italic", &D::Italic, 1),
        Field<D, std::uint8_t>(dt, 2434, "underline", &D::Underline, 1),
        Field<D, std::int32_t>(dt, 2435, "colour", &D::TextColor, 0x00FF00),
        Field<D, QString>(dt, 2436, "text", &D::Text, QStringLiteral("北京")),
        Field<D, std::int32_t>(dt, 2437, "time difference sign", &D::TimeDiffSign, 1),
        Field<D, std::int32_t>(dt, 2438, "time difference hours", &D::TimeDiffHours, 5),
        Field<D, std::int32_t>(dt, 2439, "time difference minutes", &D::TimeDiffMinutes, 30),
        Field<D, std::int32_t>(dt, 2440, "date format", &D::DateFormat, 3),
        Field<D, std::int32_t>(dt, 2441, "weekday format", &D::WeekdayFormat, 1),
        Field<D, std::int32_t>(dt, 2442, "time format", &D::TimeFormat, 2),
        Field<D, std::int32_t>(dt, 2443, "date colour", &D::DateColour, 0x00FF00),
        Field<D, std::int32_t>(dt, 2444, "weekday colour", &D::WeekdayColour, 0x00FF00),
        Field<D, std::int32_t>(dt, 2445, "time colour", &D::TimeColour, 0x00FF00),
        Field<D, std::int32_t>(dt, 2446, "display mode", &D::DisplayMode, 1),
        Field<D, std::int32_t>(dt, 2448, "lunar format", &D::LunarFormat, 5),
        Field<D, std::int32_t>(dt, 2449, "lunar colour", &D::LunarColour, 0x00FF00),
        Field<D, std::int32_t>(dt, 2450, "date switch", &D::DateShown, 0),
        Field<D, std::int32_t>(dt, 2451, "weekday switch", &D::WeekdayShown, 1),
        Field<D, std::int32_t>(dt, 2452, "time switch", &D::TimeShown, 1),
        Field<D, std::int32_t>(dt, 2453, "lunar switch", &D::LunarShown, 1),
        Field<D, std::int32_t>(dt, 2454, "date height", &D::DateHeight, 24),
        Field<D, std::int32_t>(dt, 2455, "weekday height", &D::WeekdayHeight, 24),
        Field<D, std::int32_t>(dt, 2456, "time height", &D::TimeHeight, 24),
        Field<D, std::int32_t>(dt, 2457, "lunar height", &D::LunarHeight, 24),
        Field<D, std::int32_t>(dt, 2458, "alignment", &D::Alignment, 3),

        Field<L, std::int32_t>(dl, 3330, "quarter mark radius", &L::QuarterMarkRadius, 5),
        Field<L, std::int32_t>(dl, 3331, "quarter mark colour", &L::QuarterMarkColor, 0x00FF00),
        Field<L, std::int32_t>(dl, 3332, "hour mark radius", &L::HourMarkRadius, 4),
        Field<L, std::int32_t>(dl, 3333, "hour mark colour", &L::HourMarkColor, 0x00FF00),
        Field<L, std::int32_t>(dl, 3334, "hour hand width", &L::HourHandWidth, 5),
        Field<L, std::int32_t>(dl, 3335, "minute hand width", &L::MinuteHandWidth, 4),
        Field<L, std::int32_t>(dl, 3336, "hour hand colour", &L::HourHandColor, 0x00FF00),
        Field<L, std::int32_t>(dl, 3337, "minute hand colour", &L::MinuteHandColor, 0x00FF00),
        Field<L, std::int32_t>(dl, 3338, "second hand colour", &L::SecondHandColor, 0x00FF00),
        Field<L, std::int16_t>(dl, 3339, "time difference hours", &L::ZoneHours, 5),
        Field<L, std::int16_t>(dl, 3340, "time difference sign", &L::ZoneSign, 1),
        Field<L, std::int16_t>(dl, 3341, "time difference minutes", &L::ZoneMinutes, 30),
        Field<L, QString>(dl, 3342, "face", &L::TextFace, QStringLiteral("黑体")),
        Field<L, std::int32_t>(dl, 3343, "text height", &L::TextHeight, 16),
        Field<L, std::uint8_t>(dl, 3344, "text switch", &L::TextOn, 1),
        Field<L, std::int32_t>(dl, 3345, "text weight", &L::TextWeight, 800),
        Field<L, std::uint8_t>(dl, 3346, "text italic", &L::TextItalic, 1),
        Field<L, std::uint8_t>(dl, 3347, "text underline", &L::TextUnderline, 1),
        {dl, 3348, QStringLiteral("text place"), [](CControlWindow& c) { dynamic_cast<L&>(c).TextPos = QPoint(3, 5); },
         [](const CControlWindow& a) {
             const QPoint p = dynamic_cast<const L&>(a).TextPos;
             return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
         }},
        Field<L, QString>(dl, 3349, "text", &L::Text, QStringLiteral("北京")),
        Field<L, std::int32_t>(dl, 3350, "text colour", &L::TextColor, 0x00FF00),

        Field<T, QString>(ct, 2330, "face", &T::FaceName, QStringLiteral("黑体")),
        Field<T, std::int32_t>(ct, 2331, "size list", &T::CharHeight, 24),
        Field<T, std::int32_t>(ct, 2332, "weight", &T::Weight, 800),
        Field<T, std::uint8_t>(ct, 2333, "italic", &T::Italic, 1),
        Field<T, std::uint8_t>(ct, 2334, "underline", &T::Underline, 1),
        Field<T, std::int32_t>(ct, 2335, "colour", &T::TextColor, 0x00FF00),
        Field<T, QString>(ct, 2336, "text", &T::Text, QStringLiteral("还有")),
        {ct, 2337, QStringLiteral("target"),
         [](CControlWindow& c) { dynamic_cast<T&>(c).Target.SetDateTime(2031, 7, 9, 13, 45, 30); },
         [](const CControlWindow& a) {
             const OleDateTime& t = dynamic_cast<const T&>(a).Target;
             return QStringLiteral("%1-%2-%3 %4:%5:%6")
                 .arg(t.Year())
                 .arg(t.Month())
                 .arg(t.Day())
                 .arg(t.Hour())
                 .arg(t.Minute())
                 .arg(t.Second());
         }},
        Field<T, std::int32_t>(ct, 2338, "digit colour", &T::DigitColor, 0x00FF00),
        Field<T, std::int32_t>(ct, 2339, "style", &T::Style, 5),
        Field<T, std::int32_t>(ct, 2340, "digit height", &T::DigitHeight, 24),

        Field<Z, QString>(zq, 2930, "face", &Z::TextFace, QStringLiteral("黑体")),
        Field<Z, std::int32_t>(zq, 2931, "size list", &Z::TextHeight, 24),
        Field<Z, std::int32_t>(zq, 2932, "weight", &Z::TextWeight, 800),
        Field<Z, std::uint8_t>(zq, 2933, "italic", &Z::TextItalic, 1),
        Field<Z, std::uint8_t>(zq, 2934, "underline", &Z::TextUnderline, 1),
        Field<Z, QString>(zq, 2935, "text", &Z::Text, QStringLiteral("室温")),
        Field<Z, std::int32_t>(zq, 2936, "colour", &Z::TextColor, 0x00FF00),
        Field<Z, std::int32_t>(zq, 2937, "format", &Z::Format, 1),
        Field<Z, std::int32_t>(zq, 2938, "digit colour", &Z::DigitColor, 0x00FF00),
        Field<Z, std::int32_t>(zq, 2939, "digit height", &Z::DigitHeight, 24),

        // The file chosen again is read again: it may hold other bytes now.
        {fl, 2530, QStringLiteral("file"), [](CControlWindow& c) { dynamic_cast<F&>(c).FileName = OtherGif(); },
         [](const CControlWindow& a) { return dynamic_cast<const F&>(a).FileName; }, true, true},
        // An open uses every frame the file holds again.
        Opened(Field<F, std::int32_t>(fl, 2531, "frames to use", &F::FramesToUse, 3), QStringLiteral("6")),
        Field<F, std::int32_t>(fl, 2532, "speed", &F::Speed, 40),

        Field<P, std::int32_t>(ph, 2731, "entry effect", &P::EntryEffect, 5),
        Field<P, std::int32_t>(ph, 2732, "entry speed", &P::EntrySpeed, 3),
        Field<P, std::int32_t>(ph, 2733, "stay time", &P::StayTime, 5000),
        Field<P, std::uint8_t>(ph, 2802, "entry switch", &P::EntryOn, 0),
        Field<P, std::uint8_t>(ph, 2803, "exit switch", &P::ExitOn, 1),
        Field<P, std::int32_t>(ph, 2804, "exit effect", &P::ExitEffect, 6),
        Field<P, std::int32_t>(ph, 2805, "exit speed", &P::ExitSpeed, 4),
        Field<P, std::int32_t>(ph, 2822, "character spacing", &P::CharSpacing, 2),
        Field<P, std::int32_t>(ph, 2743, "back colour", &P::BackColor, 0x00FF00),
        Field<P, std::int32_t>(ph, 2744, "vertical alignment", &P::VAlign, 3),
        Field<P, QString>(ph, 2815, "page selection", &P::PageSelection, QStringLiteral("1")),
        WithTwoPictures(Field<P, QString>(ph, 2814, "item list", &P::CurrentItemName, QStringLiteral("图像1"))),
        // With a text item current, the render settings are the item's too.
        Taken(WithTextItem({ph, 2743, QStringLiteral("back colour of the text item"),
                            [](CControlWindow& c) { dynamic_cast<P&>(c).BackColor = 0x00FF00; },
                            [](const CControlWindow& a) { return ShownValue(TextItemOf(a).BackColor); }}),
              QStringLiteral("65280")),
        Taken(WithTextItem({ph, 2744, QStringLiteral("vertical alignment of the text item"),
                            [](CControlWindow& c) { dynamic_cast<P&>(c).VAlign = 3; },
                            [](const CControlWindow& a) { return ShownValue(TextItemOf(a).VAlign); }}),
              QStringLiteral("3")),
        // The text item's record has no room for its spacing: opened again, the item
        // has none until the pane sets it again (its stored pages keep it).
        Opened(Taken(WithTextItem({ph, 2822, QStringLiteral("character spacing of the text item"),
                                   [](CControlWindow& c) { dynamic_cast<P&>(c).CharSpacing = 2; },
                                   [](const CControlWindow& a) { return ShownValue(TextItemOf(a).CharSpacing); }}),
                     QStringLiteral("2")),
               QStringLiteral("0")),
    };
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

} // namespace

// One table of every field of every kind's pane. Sent as it stands (as the pane sends
// what it shows whenever it loads an area): the project stays unmodified, its cost
// and its file the same. Sent changed: the area takes it, the project is modified,
// its file changes and the area opens again with the value.
TEST(PaneEdits, EveryFieldOfEveryPaneIsTakenSavedAndOpenedAgain)
{
    for (const PaneField& field : EveryPaneField()) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 (%3)").arg(KindWord(field.kind)).arg(field.code).arg(field.what).toStdString());
        ViewRig rig(256, 128);
        CControlWindow* added = rig.view->AddAreaOfKind(field.kind);
        ASSERT_NE(added, nullptr);
        const QString key = added->Key;
        // An animation holds a file, as one made in the editor does.
        if (field.kind == KindFlash) {
            SendFromPane(*rig.view, key, 2530,
                         [](CControlWindow& c) { dynamic_cast<CFlashCrol&>(c).FileName = FirstGif(); });
            ASSERT_EQ(dynamic_cast<CFlashCrol&>(*rig.view->FindArea(key)).FrameCount(), 6);
        }
        if (field.prepare)
            field.prepare(*rig.view, key);
        const QString saved = rig.dir.filePath(QStringLiteral("saved.ZQ"));
        ASSERT_TRUE(rig.view->SaveProjectTo(saved));
        ASSERT_FALSE(rig.view->Modified);
        const QByteArray held = SavedBytes(saved);
        const std::int64_t cost = rig.view->ProjectCost();

        // As it stands.
        SendFromPane(*rig.view, key, field.code, [](CControlWindow&) {});
        EXPECT_EQ(rig.view->Modified, field.rereads);
        EXPECT_EQ(rig.view->ProjectCost(), cost);
        ASSERT_TRUE(rig.view->SaveProjectTo(saved));
        EXPECT_EQ(FirstDifference(SavedBytes(saved), held), -1);
        ASSERT_FALSE(rig.view->Modified);

        // Changed.
        std::unique_ptr<CControlWindow> wanted = AreaKindOf(field.kind)->clone(*rig.view->FindArea(key));
        field.set(*wanted);
        const QString value = field.taken.isEmpty() ? field.read(*wanted) : field.taken;
        ASSERT_NE(field.read(*rig.view->FindArea(key)), value) << "the value is the area's already";
        if (field.before)
            field.before(*rig.view, key);
        SendFromPane(*rig.view, key, field.code, field.set);
        ASSERT_NE(rig.view->FindArea(key), nullptr);
        EXPECT_EQ(field.read(*rig.view->FindArea(key)), value);
        EXPECT_EQ(rig.view->Modified, field.kept);
        ASSERT_TRUE(rig.view->SaveProjectTo(saved));
        EXPECT_EQ(FirstDifference(SavedBytes(saved), held) >= 0, field.kept);

        ViewRig reopened(256, 128, false);
        ASSERT_TRUE(reopened.view->OpenProjectFrom(saved));
        const CControlWindow* opened = reopened.view->FindArea(key);
        ASSERT_NE(opened, nullptr);
        if (field.kept) {
            EXPECT_EQ(field.read(*opened), field.opened.isEmpty() ? value : field.opened);
        }
    }

    // The program pane: the same for each of its fields.
    for (const ProgramField& field : EveryProgramField()) {
        SCOPED_TRACE(QStringLiteral("program %1 (%2)").arg(field.code).arg(field.what).toStdString());
        ViewRig rig(256, 128);
        const QString key = rig.Program().Key;
        const auto send = [&](const std::function<void(CLEDView&)>& set) {
            CLEDView copy(*rig.view->FindProgram(key));
            set(copy);
            rig.view->windowProc(UM_PROGRAMPRO, WPARAM(field.code), toLParam(&copy));
        };
        const QString saved = rig.dir.filePath(QStringLiteral("saved.ZQ"));
        ASSERT_TRUE(rig.view->SaveProjectTo(saved));
        const QByteArray held = SavedBytes(saved);
        const std::int64_t cost = rig.view->ProjectCost();

        send([](CLEDView&) {});
        EXPECT_FALSE(rig.view->Modified);
        EXPECT_EQ(rig.view->ProjectCost(), cost);
        ASSERT_TRUE(rig.view->SaveProjectTo(saved));
        EXPECT_EQ(FirstDifference(SavedBytes(saved), held), -1);

        CLEDView wanted(*rig.view->FindProgram(key));
        field.set(wanted);
        const QString value = field.read(wanted);
        ASSERT_NE(field.read(*rig.view->FindProgram(key)), value) << "the value is the program's already";
        if (field.before)
            field.before(*rig.view, key);
        send(field.set);
        EXPECT_EQ(field.read(*rig.view->FindProgram(key)), value);
        EXPECT_TRUE(rig.view->Modified);
        ASSERT_TRUE(rig.view->SaveProjectTo(saved));
        EXPECT_GE(FirstDifference(SavedBytes(saved), held), 0);

        ViewRig reopened(256, 128, false);
        ASSERT_TRUE(reopened.view->OpenProjectFrom(saved));
        const CLEDView* opened = reopened.view->FindProgram(key);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(field.read(*opened), value);
    }
}

// The multi-line text's vertical alignment is shown but not kept in the file: the area
// takes it and is drawn with it, while the project stays unmodified and its file the
// same. A field the file keeps, sent the same way, marks the project.
TEST(PaneEdits, AVerticalAlignmentIsDrawnWithoutMarkingTheProject)
{
    ViewRig rig(256, 128);
    CControlWindow* added = rig.view->AddAreaOfKind(KindMoving);
    ASSERT_NE(added, nullptr);
    const QString key = added->Key;
    const auto moving = [&] { return dynamic_cast<CMovingCrol*>(rig.view->FindArea(key)); };
    // One short line in a tall area: the alignment places it.
    SendFromPane(*rig.view, key, AreaKindOf(KindMoving)->paneNameCode + 4, [](CControlWindow& c) { c.Height = 96; });
    SendFromPane(*rig.view, key, 3225,
                 [](CControlWindow& c) { dynamic_cast<CMovingCrol&>(c).Text = QStringLiteral("ab"); });
    ASSERT_EQ(moving()->VertAlign, 1);
    ASSERT_EQ(moving()->TopOffset, 0);
    const QString saved = rig.dir.filePath(QStringLiteral("aligned.ZQ"));
    ASSERT_TRUE(rig.view->SaveProjectTo(saved));
    const QByteArray held = SavedBytes(saved);
    const auto pagesBefore = moving()->Pages();

    SendFromPane(*rig.view, key, 3256, [](CControlWindow& c) { dynamic_cast<CMovingCrol&>(c).VertAlign = 3; });
    EXPECT_EQ(moving()->VertAlign, 3);
    // Drawn again at the bottom.
    EXPECT_GT(moving()->TopOffset, 40);
    EXPECT_NE(moving()->Pages(), pagesBefore);
    EXPECT_FALSE(rig.view->Modified);
    ASSERT_TRUE(rig.view->SaveProjectTo(saved));
    EXPECT_EQ(FirstDifference(SavedBytes(saved), held), -1);

    // Both at once: the kept field marks the project.
    SendFromPane(*rig.view, key, 3241, [](CControlWindow& c) {
        auto& copy = dynamic_cast<CMovingCrol&>(c);
        copy.VertAlign = 2;
        copy.LineSpacing = 4;
    });
    EXPECT_EQ(moving()->LineSpacing, 4);
    EXPECT_EQ(moving()->VertAlign, 3);
    EXPECT_TRUE(rig.view->Modified);
}

// A pane sends what the area holds whenever it loads it: such an echo is neither
// judged nor taken, and nothing is made again. The pages stay the ones drawn, the tree
// hears of no new size or name, the project stays unmodified at the same cost, and an
// area left out of the open stays left out though there is room for it now.
TEST(PaneEdits, AnEchoIsNeitherJudgedNorTakenNorMadeAgain)
{
    std::vector<int> codes;
    for (const PaneField& field : EveryPaneField())
        if (field.kind == KindMoving)
            codes.push_back(field.code);
    ViewRig rig(256, 128);
    CControlWindow* added = rig.view->AddAreaOfKind(KindMoving);
    ASSERT_NE(added, nullptr);
    const QString key = added->Key;
    const auto moving = [&] { return dynamic_cast<CMovingCrol*>(rig.view->FindArea(key)); };
    const QString saved = rig.dir.filePath(QStringLiteral("echo.ZQ"));
    ASSERT_TRUE(rig.view->SaveProjectTo(saved));
    const std::int64_t cost = rig.view->ProjectCost();
    const auto pages = moving()->Pages();
    ASSERT_NE(pages, nullptr);
    for (const int code : codes) {
        SCOPED_TRACE(code);
        rig.frame.Clear();
        SendFromPane(*rig.view, key, code, [](CControlWindow&) {});
        EXPECT_EQ(moving()->Pages(), pages);
        EXPECT_EQ(rig.frame.Count(UM_SIZELABEL), 0);
        EXPECT_FALSE(rig.view->Modified);
        EXPECT_EQ(rig.view->ProjectCost(), cost);
    }

    // Left out of an open under a budget it passes; the budget raised again, its pane
    // loads it.
    ViewRig opened(256, 128, false);
    {
        const test::ProjectBudgetScope small(cost / 2);
        ASSERT_TRUE(opened.view->OpenProjectFrom(saved));
    }
    ASSERT_TRUE(opened.view->FindArea(key)->CostLeftOut);
    const auto none = dynamic_cast<CMovingCrol&>(*opened.view->FindArea(key)).Pages();
    ASSERT_TRUE(!none || none->empty());
    for (const int code : codes) {
        SCOPED_TRACE(code);
        SendFromPane(*opened.view, key, code, [](CControlWindow&) {});
        EXPECT_TRUE(opened.view->FindArea(key)->CostLeftOut);
        EXPECT_EQ(dynamic_cast<CMovingCrol&>(*opened.view->FindArea(key)).Pages(), none);
        EXPECT_FALSE(opened.view->Modified);
    }
}

// An edit compares the area's record with its candidate's. They are written in room the
// view keeps from one edit to the next, put in memory as the program starts, so the
// first key after an open (which gives freed memory back) faults in no fresh pages for
// them. Records of every size, small ones written after a large one, compare as before.
TEST(PaneEdits, ComparedRecordsAreWrittenInRoomAlreadyInMemory)
{
#ifdef KORVA_TEST_SANITIZED
    GTEST_SKIP() << "the checking builds' allocators keep freed memory their own way";
#endif
    const AreaKind& kind = *AreaKindOf(KindMoving);
    // A multi-line text of 12,000 characters (about 24 KB a record) and a copy renamed.
    struct Texts {
        ViewRig rig{256, 128};
        CControlWindow* area = nullptr;
        std::unique_ptr<CControlWindow> renamed;
        explicit Texts(const AreaKind& kind) : area(rig.view->AddAreaOfKind(KindMoving))
        {
            if (auto* moving = dynamic_cast<CMovingCrol*>(area))
                moving->Text = QString(12000, QChar(0x5B57));
            if (area) {
                renamed = kind.clone(*area);
                renamed->Name = QStringLiteral("another");
            }
        }
    };
    const auto faults = [] {
        rusage use{};
        getrusage(RUSAGE_THREAD, &use);
        return use.ru_minflt;
    };
    // The room made at the start, or by an edit before the open: each record written in
    // fresh room faults in its six pages and more as it grows; what is left is the
    // text's conversion and the writers' own small buffers.
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "made at the start" : "kept from an edit");
        Texts t(kind);
        ASSERT_TRUE(t.area && t.renamed);
        if (atStart)
            t.rig.view->MakeRecordRoom();
        else
            EXPECT_EQ(t.rig.view->CompareRecords(kind, *t.area, *t.renamed), CKORVAView::RecordChange::Kept);
        ReturnFreedMemory();
        const long before = faults();
        EXPECT_EQ(t.rig.view->CompareRecords(kind, *t.area, *t.renamed), CKORVAView::RecordChange::Kept);
        EXPECT_LT(faults() - before, 12);
    }

    Texts t(kind);
    ASSERT_TRUE(t.area && t.renamed);
    CKORVAView& view = *t.rig.view;
    CControlWindow* area = t.area;
    const std::unique_ptr<CControlWindow>& renamed = t.renamed;
    const std::unique_ptr<CControlWindow> same = kind.clone(*area);
    const std::unique_ptr<CControlWindow> large = kind.clone(*area);
    dynamic_cast<CMovingCrol&>(*large).Text = QString(600000, QChar(0x5B57));
    const std::unique_ptr<CControlWindow> largeSame = kind.clone(*large);
    const std::unique_ptr<CControlWindow> largeRenamed = kind.clone(*large);
    largeRenamed->Name = QStringLiteral("another");
    struct Case {
        CControlWindow& a;
        CControlWindow& b;
        CKORVAView::RecordChange change;
    };
    const Case cases[] = {
        {*large, *largeSame, CKORVAView::RecordChange::None},  {*large, *largeRenamed, CKORVAView::RecordChange::Kept},
        {*area, *same, CKORVAView::RecordChange::None},        {*area, *large, CKORVAView::RecordChange::Kept},
        {*large, *area, CKORVAView::RecordChange::Kept},       {*area, *same, CKORVAView::RecordChange::None},
        {*area, *renamed, CKORVAView::RecordChange::Kept},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.CompareRecords(kind, c.a, c.b), c.change) << &c - cases;
}
