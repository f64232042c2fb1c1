// LEDCONFIG.ini and NETCONFIG.ini beside the program: key lines each followed by
// a value line, code page 936, CR LF on disk.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "platform/atoi.h"
#include "platform/regularfile.h"
#include "platform/safesave.h"
#include "platform/textcodec.h"
#include "shell/projectmodel.h"

namespace korva {

namespace {

QString ConfigPath(const QString& programFolder, const char* name)
{
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    return folder + QStringLiteral("/config/") + QLatin1String(name);
}

// Written whole beside the old file, then put in its place.
bool WriteLines(const QString& path, const QStringList& lines)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += ToGbk(line);
        bytes += "\r\n";
    }
    return SaveWholeFile(path, {bytes}) == SaveResult::Saved;
}

// Lines without their line breaks; a line past the end reads as empty.
class SettingsLineReader {
public:
    explicit SettingsLineReader(const QString& path)
    {
        // A pipe or a device in the file's place reads as no file, never waited on.
        QFile file(path);
        if (!OpenRegularFileToRead(file))
            return;
        // Settings files are a few hundred bytes; anything huge is not ours.
        const QByteArray bytes = file.read(1 << 20);
        for (QByteArray line : bytes.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            // Bytes that are no character are kept for the file written back.
            lines_.append(FromGbkKeepingBytes(line));
        }
        if (bytes.endsWith('\n'))
            lines_.removeLast();
    }
    QString Next() { return pos_ < lines_.size() ? lines_[pos_++] : QString(); }

private:
    QStringList lines_;
    qsizetype pos_ = 0;
};

QString YesNo(bool flag) { return flag ? QStringLiteral("yes") : QStringLiteral("no"); }

} // namespace

void ProjectModel::ReadWriteLedConfig(const char* mode)
{
    const QString path = ConfigPath(programFolder_, "LEDCONFIG.ini");
    auto lines = [this] {
        QStringList l;
        l << QStringLiteral("LedWidth") << QString::number(LedParameters.LedWidth)
          << QStringLiteral("LedHeight") << QString::number(LedParameters.LedHeight)
          << QStringLiteral("Color");
        if (LedParameters.Color == OneColor)
            l << QStringLiteral("OneColor");
        else if (LedParameters.Color == TwoColor)
            l << QStringLiteral("TwoColor");
        l << QStringLiteral("LedType");
        if (LedParameters.LedType == PosterLed)
            l << QStringLiteral("PosterLed");
        else if (LedParameters.LedType == BarLed)
            l << QStringLiteral("BarLed");
        l << QStringLiteral("ScanFrequency") << QString::number(LedParameters.ScanFrequency)
          << QStringLiteral("Language") << LanguagePath
          << QStringLiteral("ScanType") << LedParameters.ScanText << LedParameters.WiringText << ScanTypeName
          << YesNo(RowReverse) << YesNo(RedGreenSwap) << YesNo(LatchReverse) << YesNo(DataReverse)
          << YesNo(BlankDouble);
        return l;
    };

    if (!QFile::exists(path))
        WriteLines(path, lines());

    const QString m = QString::fromLatin1(mode ? mode : "");
    if (m == QLatin1String("r")) {
        SettingsLineReader in(path);
        // Each key looks only at the next line: a key out of place keeps its value.
        // A size the canvas cannot draw is a bad value: the one in memory stays.
        auto size = [&in](std::int32_t& side) {
            const int value = AsciiToInt(in.Next());
            if (IsDrawableScreenSide(value))
                side = value;
        };
        if (in.Next() == QLatin1String("LedWidth"))
            size(LedParameters.LedWidth);
        if (in.Next() == QLatin1String("LedHeight"))
            size(LedParameters.LedHeight);
        if (in.Next() == QLatin1String("Color")) {
            const QString v = in.Next();
            if (v == QLatin1String("OneColor"))
                LedParameters.Color = OneColor;
            else if (v == QLatin1String("TwoColor"))
                LedParameters.Color = TwoColor;
        }
        if (in.Next() == QLatin1String("LedType")) {
            const QString v = in.Next();
            if (v == QLatin1String("PosterLed"))
                LedParameters.LedType = PosterLed;
            else if (v == QLatin1String("BarLed"))
                LedParameters.LedType = BarLed;
        }
        if (in.Next() == QLatin1String("ScanFrequency"))
            LedParameters.ScanFrequency = AsciiToInt(in.Next());
        if (in.Next() == QLatin1String("Language"))
            LanguagePath = in.Next();
        if (in.Next() == QLatin1String("ScanType")) {
            LedParameters.ScanText = in.Next();
            LedParameters.WiringText = in.Next();
            ScanTypeName = in.Next();
            for (bool* flag : {&RowReverse, &RedGreenSwap, &LatchReverse, &DataReverse, &BlankDouble})
                *flag = in.Next() == QLatin1String("yes");
        }
    } else if (m == QLatin1String("w")) {
        WriteLines(path, lines());
    }
    sendMessage(MainFrame, UM_LEDTYPE, 0, toLParam(&LedParameters));
}

void ProjectModel::TakeStoredScreen(const CLedParameterSet& record)
{
    LedParameters.LedType = record.LedType;
    LedParameters.Color = record.Color;
    LedParameters.Reserved1 = record.Reserved1;
    LedParameters.Reserved2 = record.Reserved2;
    LedParameters.ScanFrequency = record.ScanFrequency;
    // A screen the canvas cannot draw is not taken: the one in memory stays.
    if (IsDrawableScreenSide(record.LedWidth))
        LedParameters.LedWidth = record.LedWidth;
    if (IsDrawableScreenSide(record.LedHeight))
        LedParameters.LedHeight = record.LedHeight;
}

void ProjectModel::SetLedParameters(const CLedParameterSet& record)
{
    const CLedParameterSet before = LedParameters;
    TakeStoredScreen(record);
    LedParameters.ScanText = record.ScanText;
    LedParameters.WiringText = record.WiringText;
    // The scan texts live in the settings file only; the rest is in the project.
    CLedParameterSet stored = LedParameters;
    stored.ScanText = before.ScanText;
    stored.WiringText = before.WiringText;
    if (!(stored == before))
        Modified = true;
}

void ProjectModel::ReadWriteNetConfig(const char* mode)
{
    const QString path = ConfigPath(programFolder_, "NETCONFIG.ini");
    const std::pair<const char*, QString*> fields[] = {
        {"LinkIP", &NetConfig.LinkIP}, {"CardIP", &NetConfig.CardIP},
        {"Gateway", &NetConfig.Gateway}, {"DNS", &NetConfig.DNS}};
    auto lines = [&fields] {
        QStringList l;
        for (const auto& [key, value] : fields)
            l << QLatin1String(key) << *value;
        return l;
    };
    if (!QFile::exists(path))
        WriteLines(path, lines());
    const QString m = QString::fromLatin1(mode ? mode : "");
    if (m == QLatin1String("r")) {
        SettingsLineReader in(path);
        for (const auto& [key, value] : fields)
            if (in.Next() == QLatin1String(key))
                *value = in.Next();
    } else if (m == QLatin1String("w")) {
        WriteLines(path, lines());
    }
}

} // namespace korva
