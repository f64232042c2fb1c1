#include "platform/settingsstore.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <map>

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringList>

#include "platform/quitsignals.h"
#include "platform/safesave.h"
#include "platform/workstop.h"

namespace korva {

namespace {

constexpr char kCarried[] = "Settings/Carried over";

// Where recent files and tool names were kept before the one store: a file named by
// the application's title text, in the language of the time (the three shipped).
const QString kOldNames[] = {
    QStringLiteral("应用程序向导生成的本地应用程序"),
    QStringLiteral("應用程式嚮導生成的本地應用程式"),
    QStringLiteral("Local AppWizard-Generated Applications"),
};

bool Carried(const QString& key)
{
    return key == QLatin1String("Recent File List") || key.startsWith(QLatin1String("Tools/"));
}

bool IsUnderKey(const QString& key, const QString& removed)
{
    return removed.isEmpty() || key == removed
        || (key.startsWith(removed) && key.size() > removed.size() && key[removed.size()] == QLatin1Char('/'));
}

// QSettings' INI form, written as QSettings writes it so that it reads back the same.
// A key: letters, digits, "_-." as they are, "/" as "\", other units as %XX or %UXXXX.
void AppendIniKey(const QString& key, QByteArray& out)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const QChar qc : key) {
        const char16_t ch = qc.unicode();
        if (ch == u'/') {
            out += '\\';
        } else if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_'
                   || ch == u'-' || ch == u'.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += hex[ch / 16];
            out += hex[ch % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(ch >> shift) & 0xF];
        }
    }
}

bool IsIniHexDigit(char16_t ch)
{
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// One text of a value: escapes for the control characters, quotes and backslashes,
// quoted when it holds ";", "," or "=" or starts or ends with a space. The byte forms
// keep their bytes, the others are UTF-8.
void AppendIniText(const QString& text, QByteArray& out)
{
    const bool utf8 = !(text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")));
    const qsizetype start = out.size();
    bool quoted = false;
    bool escapeHexDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch == u';' || ch == u',' || ch == u'=')
            quoted = true;
        // A digit right after a numeric escape would be read as part of it.
        if (escapeHexDigit && IsIniHexDigit(ch)) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeHexDigit = false;
        switch (ch) {
        case u'\0': out += "\\0"; escapeHexDigit = true; break;
        case u'\a': out += "\\a"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        case u'\v': out += "\\v"; break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1F || (ch >= 0x7F && !utf8)) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeHexDigit = true;
            } else if (utf8) {
                // A pair of surrogates is one character.
                const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
                out += QStringView(text).mid(i, units).toUtf8();
                i += units - 1;
            } else {
                out += char(ch);
            }
        }
    }
    if (quoted || (start < out.size() && (out[start] == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// A value as QSettings turns it into text before it is escaped.
QString IniValueText(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return QStringLiteral("@ByteArray(") + QString::fromLatin1(v.toByteArray()) + QLatin1Char(')');
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = v.toString();
        if (text.contains(QChar::Null))
            return QStringLiteral("@String(") + text + QLatin1Char(')');
        if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return text;
    }
    case QMetaType::QRect: {
        const QRect r = v.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case QMetaType::QSize: {
        const QSize s = v.toSize();
        return QStringLiteral("@Size(%1 %2)").arg(s.width()).arg(s.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = v.toPoint();
        return QStringLiteral("@Point(%1 %2)").arg(p.x()).arg(p.y());
    }
    default: {
        const bool dateTime = v.metaType().id() == QMetaType::QDateTime;
        QByteArray bytes;
        {
            QDataStream s(&bytes, QIODevice::WriteOnly);
            s.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            s << v;
        }
        return QLatin1String(dateTime ? "@DateTime(" : "@Variant(") + QString::fromLatin1(bytes) + QLatin1Char(')');
    }
    }
}

void AppendIniValue(const QVariant& v, QByteArray& out)
{
    const int type = v.metaType().id();
    if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && v.toList().size() != 1)) {
        const QVariantList items = v.toList();
        // An empty list reads back as no value, which is an empty list again.
        if (items.isEmpty())
            out += "@Invalid()";
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                out += ", ";
            AppendIniText(IniValueText(items[i]), out);
        }
    } else {
        AppendIniText(IniValueText(v), out);
    }
}

// The store's own values, without the fallbacks QSettings adds on reading.
QVariantMap ReadStoreFile(const QString& file)
{
    QVariantMap values;
    const QSettings read(file, QSettings::IniFormat);
    for (const QString& key : read.allKeys())
        values.insert(key, read.value(key));
    return values;
}

qint64 ModifiedMs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

} // namespace

QByteArray SettingsStore::IniBytes(const QVariantMap& values)
{
    // Sections by the key's first part, the keys without one under [General] first.
    std::map<QString, QVariantMap> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        if (slash < 0)
            sections[QString()].insert(it.key(), it.value());
        else
            sections[it.key().left(slash)].insert(it.key().mid(slash + 1), it.value());
    }
    QByteArray out;
    for (const auto& [section, keys] : sections) {
        if (!out.isEmpty())
            out += '\n';
        if (section.isEmpty()) {
            out += "[General]";
        } else {
            out += '[';
            if (section.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
                out += '%';
            AppendIniKey(section, out);
            out += ']';
        }
        out += '\n';
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            AppendIniKey(it.key(), out);
            out += '=';
            AppendIniValue(it.value(), out);
            out += '\n';
        }
    }
    return out;
}

SettingsStore::SettingsStore()
{
    const QSettings read(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KORVA"), QStringLiteral("KORVA"));
    file_ = read.fileName();
    for (const QString& key : read.allKeys())
        values_.insert(key, read.value(key));
    CarryOldSettings();
}

SettingsStore::~SettingsStore()
{
    sync();
}

QVariant SettingsStore::value(const QString& key, const QVariant& fallback) const
{
    return values_.value(key, fallback);
}

bool SettingsStore::contains(const QString& key) const
{
    return values_.contains(key);
}

void SettingsStore::Apply(Change change)
{
    change(values_);
    changes_.push_back(std::move(change));
}

void SettingsStore::setValue(const QString& key, const QVariant& value)
{
    ownChanges_ = true;
    Apply([key, value](QVariantMap& values) { values.insert(key, value); });
}

void SettingsStore::update(const QString& key, std::function<QVariant(const QVariant&)> change)
{
    ownChanges_ = true;
    Apply([key, change = std::move(change)](QVariantMap& values) {
        const QVariant value = change(values.value(key));
        if (value.isValid())
            values.insert(key, value);
        else
            values.remove(key);
    });
}

void SettingsStore::remove(const QString& key)
{
    ownChanges_ = true;
    Apply([key](QVariantMap& values) { values.removeIf([&](const auto& entry) { return IsUnderKey(entry.key(), key); }); });
}

bool SettingsStore::sync()
{
    if (changes_.empty())
        return true;
    const auto changes = std::exchange(changes_, {});
    const bool mayWait = std::exchange(ownChanges_, false);
    QDir().mkpath(QFileInfo(file_).absolutePath());
    // The lock QSettings takes to write the store, so that another run's write, of
    // this build or an older one, is never lost.
    const QString lockPath = file_ + QLatin1String(".lock");
    QLockFile writing(lockPath);
    // A lock file left empty (a run killed between making it and writing its owner in
    // it) names no process, and Qt waits 30 s for it to age. Seen empty on two looks, it
    // goes at once unless a live run holds it (Qt takes its own away only then too).
    bool emptyBefore = false;
    while (!writing.tryLock(mayWait ? 50 : 0)) {
        if (writing.error() != QLockFile::LockFailedError)
            return false;
        // Another run's write is under way. What only carries older values over is
        // written by a later write; a wait cancelled, or a quit, ends here, for a live
        // run may hold the lock for long.
        const std::atomic<bool>* stop = WorkStopFlag();
        if (!mayWait || (stop && stop->load()) || QuitAsked())
            return false;
        const QFileInfo lock(lockPath);
        const bool empty = lock.exists() && lock.size() == 0;
        if (empty && emptyBefore)
            writing.removeStaleLockFile();
        emptyBefore = empty;
    }
    QVariantMap values = ReadStoreFile(file_);
    for (const Change& change : changes)
        change(values);
    const QByteArray path = QFile::encodeName(file_);
    struct stat before {};
    const bool existed = ::stat(path.constData(), &before) == 0;
    if (SaveWholeFile(file_, {IniBytes(values)}) != SaveResult::Saved)
        return false;
    // QSettings reads a store again only when its size or time (in milliseconds) has
    // changed: a write within the same millisecond moves the time on by one.
    struct stat after {};
    if (existed && ::stat(path.constData(), &after) == 0 && ModifiedMs(after) <= ModifiedMs(before)) {
        const qint64 ms = ModifiedMs(before) + 1;
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000}};
        ::utimensat(AT_FDCWD, path.constData(), times, 0);
    }
    return true;
}

void SettingsStore::CarryOldSettings()
{
    if (value(QLatin1String(kCarried)).toBool())
        return;
    // A value the store has wins; the built-in language's file before the others.
    for (const QString& name : kOldNames) {
        const QSettings old(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KORVA"), name);
        for (const QString& key : old.allKeys()) {
            // Where the store holds none when it is written, too.
            if (Carried(key) && !contains(key))
                Apply([key, value = old.value(key)](QVariantMap& values) {
                    if (!values.contains(key))
                        values.insert(key, value);
                });
        }
    }
    Apply([](QVariantMap& values) { values.insert(QLatin1String(kCarried), true); });
}

} // namespace korva
