/*
 * Keeps the program's user-visible texts in a fixed array indexed by slot, guarded by a shared
 * mutex so other threads can read slots while the UI thread writes them. LoadLanguageFile opens a
 * regular file, ReadInto passes each keyed line through a placeholder check into SetText, and
 * FinishRead turns the outcome into the result. A failed read re-applies the current index's
 * language through ApplyLanguage, which may reach LoadLanguageFile again for a fixed file.
 * Generation counts changes of slot text or shown language.
 */
#include "texts/uitexttable.h"

#include <mutex>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "platform/regularfile.h"
#include "texts/builtintexts.h"
#include "texts/languagefilereader.h"
#include "texts/textformat.h"

namespace korva {

UiTextTable::UiTextTable()
{
    SetBuiltinTexts();
}

QString UiTextTable::Text(int slot) const
{
    Q_ASSERT_X(IsSlot(slot), "UiTextTable::Text", "no such text slot");
    if (!IsSlot(slot))
        return {};
    std::shared_lock lock(mutex_);
    // Slot kFirstSlot, 5, is array index 0.
    return texts_[slot - kFirstSlot];
}

void UiTextTable::SetText(int slot, const QString& text)
{
    Q_ASSERT_X(IsSlot(slot), "UiTextTable::SetText", "no such text slot");
    if (!IsSlot(slot))
        return;
    std::unique_lock lock(mutex_);
    QString& held = texts_[slot - kFirstSlot];
    // Only a real change counts: writing the text a slot already holds leaves Generation
    // unchanged, so windows need not redraw.
    if (held != text) {
        held = text;
        ++generation_;
    }
}

std::uint64_t UiTextTable::Generation() const
{
    std::shared_lock lock(mutex_);
    return generation_;
}

QString UiTextTable::FormatSlot(int slot, std::initializer_list<QVariant> args) const
{
    return FormatText(Text(slot), args);
}

QList<LANGUAGE> UiTextTable::Languages() const
{
    std::shared_lock lock(mutex_);
    return languages_;
}

void UiTextTable::AppendLanguage(const LANGUAGE& language)
{
    std::unique_lock lock(mutex_);
    languages_.append(language);
}

void UiTextTable::ClearLanguages()
{
    std::unique_lock lock(mutex_);
    languages_.clear();
}

int UiTextTable::CurrentLanguageIndex() const
{
    std::shared_lock lock(mutex_);
    return currentLanguageIndex_;
}

void UiTextTable::SetCurrentLanguageIndex(int index)
{
    std::unique_lock lock(mutex_);
    currentLanguageIndex_ = index;
}

int UiTextTable::ShownLanguage() const
{
    std::shared_lock lock(mutex_);
    return shownLanguage_;
}

int UiTextTable::LanguageOfFile(const QString& path)
{
    // Backslashes become slashes first, so a stored path such as "config\language\English.inf"
    // gives the base name "English" on every platform. The contains tests are case-sensitive,
    // Simplified is tested before Traditional, and any other name gives 2.
    const QString name = QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
    if (name.contains(QStringLiteral("SimplifiedChinese")))
        return 0;
    if (name.contains(QStringLiteral("TraditionalChinese")))
        return 1;
    return 2;
}

void UiTextTable::SetProgramFolder(const QString& folder)
{
    programFolder_ = folder;
}

QString UiTextTable::ProgramFolder() const
{
    if (!programFolder_.isEmpty())
        return programFolder_;
    // Without a QCoreApplication instance the result is empty, and LoadFixedFile then acts as it
    // does for a missing file.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

void UiTextTable::SetBuiltinTexts()
{
    std::unique_lock lock(mutex_);
    shownLanguage_ = 0;
    // Only slots listed in the two built-in tables are written. The generation goes up once for
    // the whole pass, even when no text changed.
    for (std::span<const BuiltinText> texts : {BuiltinTexts(), AddedTexts()})
        for (const BuiltinText& b : texts)
            texts_[b.slot - kFirstSlot] = BuiltinTextOf(b.slot);
    ++generation_;
}

void UiTextTable::LoadFixedFile(const QString& fileName)
{
    const QString folder = ProgramFolder();
    if (folder.isEmpty())
        return; // no program folder known: as a missing file
    LoadLanguageFile(folder + QStringLiteral("/language/") + fileName);
}

void UiTextTable::LoadTraditionalChineseTexts()
{
    LoadFixedFile(QStringLiteral("TraditionalChinese.inf"));
}

void UiTextTable::LoadEnglishTexts()
{
    LoadFixedFile(QStringLiteral("English.inf"));
}

UiTextTable::ReadOutcome UiTextTable::ReadInto(QIODevice& device)
{
    // This is cleared for every read, so LastRejectedSlots reports only the latest one; a recovery
    // read of a fixed file started by FinishRead clears it again.
    rejected_.clear();
    // ReadInto holds no lock itself: each accepted line takes the unique lock inside SetText, so
    // readers on other threads see the file's texts arrive line by line.
    const auto result = LanguageFileReader::Read(device, [this](int slot, const QString& text) {
        if (!IsSlot(slot))
            return; // a keyed line naming no slot of the table
        // File texts are later used as format strings: a replacement that would take
        // other arguments than the built-in text is refused.
        if (SamePlaceholders(BuiltinTextOf(slot), text))
            SetText(slot, text);
        else
            rejected_.append(slot);
    });
    switch (result) {
    case LanguageFileReader::Result::End:
    case LanguageFileReader::Result::EndOfFile:
        return ReadOutcome::Complete;
    case LanguageFileReader::Result::CutShort:
        return ReadOutcome::CutShort;
    case LanguageFileReader::Result::ReadError:
        break;
    }
    return ReadOutcome::Failed;
}

bool UiTextTable::LoadLanguageFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // canonicalFilePath resolves links, so two names for one file share a key; it is empty when
    // the file does not exist, so the absolute path is used instead.
    QString key = info.canonicalFilePath();
    if (key.isEmpty())
        key = info.absoluteFilePath();
    // Stops the chain FinishRead, ApplyLanguage, LoadFixedFile, LoadLanguageFile from reopening a
    // file still being read; such a file is refused as one that cannot be opened.
    if (filesBeingRead_.contains(key))
        return false;

    // A pipe or a device in the file's place is refused, never waited on.
    QFile file(path);
    if (!OpenRegularFileToRead(file))
        return false;
    filesBeingRead_.insert(key);
    // Removes the key on every way out of this function; key is declared before release, so it
    // outlives the reference held here.
    struct Release {
        QSet<QString>& set;
        const QString& key;
        ~Release() { set.remove(key); }
    } release{filesBeingRead_, key};

    const ReadOutcome outcome = ReadInto(file);
    if (outcome != ReadOutcome::Failed) {
        std::unique_lock lock(mutex_);
        const int language = LanguageOfFile(path);
        // The boolean adds 1 only when the language changes. For example, loading English.inf
        // while 0 is shown sets 2 and bumps the generation once.
        generation_ += language != shownLanguage_;
        shownLanguage_ = language;
    }
    // A failed file is still held while the table recovers, so when it is the fixed
    // file of the index the recovery cannot open it and stops at once.
    return FinishRead(outcome);
}

bool UiTextTable::LoadLanguage(QIODevice& device)
{
    if (!device.isReadable())
        return false; // as a file that cannot be opened
    return FinishRead(ReadInto(device));
}

bool UiTextTable::FinishRead(ReadOutcome outcome)
{
    switch (outcome) {
    case ReadOutcome::Complete:
        return true;
    case ReadOutcome::CutShort:
        return false;
    case ReadOutcome::Failed:
        break;
    }
    // No half-read file stays in the table.
    ApplyLanguage();
    return false;
}

void UiTextTable::ApplyLanguage()
{
    // CurrentLanguageIndex releases its shared lock before SetBuiltinTexts takes the unique one;
    // std::shared_mutex is not recursive, so holding both would deadlock.
    switch (CurrentLanguageIndex()) {
    case 0:
        SetBuiltinTexts();
        break;
    case 1:
        LoadTraditionalChineseTexts();
        break;
    case 2:
        LoadEnglishTexts();
        break;
    default:
        break;
    }
}

QList<int> UiTextTable::LastRejectedSlots() const
{
    return rejected_;
}

UiTextTable& UiTexts()
{
    static UiTextTable table;
    return table;
}

} // namespace korva
