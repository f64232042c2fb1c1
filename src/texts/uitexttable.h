#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <shared_mutex>

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include "texts/builtintexts.h"

class QIODevice;

namespace korva {

// A language offered in the language popup: the command id of its item and the
// path of its file ("config\language\" and the file name).
struct LANGUAGE {
    int commandId = 0;
    QString path;
};

// The user-visible texts of the main program, slot by fixed number, filled with the
// built-in Simplified Chinese texts and overwritten by language files.
//
// Slots may be read from any thread (the preview threads draw with them); every
// other member belongs to the UI thread.
class UiTextTable {
public:
    static constexpr int kFirstSlot = 5;
    static constexpr int kLastSlot = 1281;
    static constexpr int kSlotCount = kLastSlot - kFirstSlot + 1;
    // The program's added texts (builtintexts.h): the same kind of slot, apart.
    static constexpr int kFirstAddedSlot = kFirstAddedTextSlot;
    static constexpr int kLastAddedSlot = kLastAddedTextSlot;

    // Empty language list, index 0, the built-in texts in place.
    UiTextTable();
    UiTextTable(const UiTextTable&) = delete;
    UiTextTable& operator=(const UiTextTable&) = delete;

    static bool IsSlot(int slot)
    {
        return (slot >= kFirstSlot && slot <= kLastSlot) || (slot >= kFirstAddedSlot && slot <= kLastAddedSlot);
    }

    // A slot number outside the table is a programming error: it asserts in a debug
    // build; in a release build Text gives an empty text and SetText does nothing.
    QString Text(int slot) const;
    void SetText(int slot, const QString& text);

    // The slot's text used as a format (see textformat.h); never goes through printf.
    QString FormatSlot(int slot, std::initializer_list<QVariant> args) const;
    // Shorter name of FormatSlot.
    QString Format(int slot, std::initializer_list<QVariant> args) const { return FormatSlot(slot, args); }

    QList<LANGUAGE> Languages() const;
    void AppendLanguage(const LANGUAGE& language);
    void ClearLanguages();

    int CurrentLanguageIndex() const;
    void SetCurrentLanguageIndex(int index);

    // The language the texts in the slots are in, by the language index rule on the
    // name of the file read last (0 built-in Simplified Chinese, 1 Traditional
    // Chinese, 2 any other): what Qt's own texts follow. Unlike the language path a
    // project stores, it is known before any language is picked.
    int ShownLanguage() const;
    // Changes whenever a slot's text or the language shown changes: the same number
    // again means the windows would show what they show.
    std::uint64_t Generation() const;
    // The index the language index rule gives a language file's path or name.
    static int LanguageOfFile(const QString& path);

    // Folder the fixed language files are found under ("<folder>/language/...").
    // Empty (the default) means the folder of the running program.
    void SetProgramFolder(const QString& folder);
    QString ProgramFolder() const;

    // Every slot with a built-in or added text gets it; the others keep what they hold.
    void SetBuiltinTexts();
    void LoadTraditionalChineseTexts();
    void LoadEnglishTexts();

    // Reads a language file into the slots its sections name. True when the file was
    // read to its "END" line or ended cleanly between sections; false when it cannot be
    // opened (missing, or being read by this table right now), when the end of the
    // file cut a section short (the texts read stay), or after a read error (the
    // language of the current index is applied again before the file is let go).
    bool LoadLanguageFile(const QString& path);

    // The same from an open device, for input that is not a file.
    bool LoadLanguage(QIODevice& device);

    // Re-applies the language of the current index: 0 built-in, 1 the Traditional
    // Chinese file, 2 the English file; any other index does nothing.
    void ApplyLanguage();

    // Slots whose replacement the latest read refused because its format
    // conversions differ from the built-in text's; those slots kept their text.
    QList<int> LastRejectedSlots() const;

private:
    enum class ReadOutcome { Complete, CutShort, Failed };
    ReadOutcome ReadInto(QIODevice& device);
    // What a load returns for the outcome of its read; after a failed read the
    // language of the current index is applied again.
    bool FinishRead(ReadOutcome outcome);
    void LoadFixedFile(const QString& fileName);

    mutable std::shared_mutex mutex_;
    QList<LANGUAGE> languages_;
    std::array<QString, kLastAddedSlot - kFirstSlot + 1> texts_;
    int currentLanguageIndex_ = 0;
    int shownLanguage_ = 0;
    std::uint64_t generation_ = 0;

    QString programFolder_;
    QSet<QString> filesBeingRead_; // a file being read here cannot be opened again
    QList<int> rejected_;
};

// The program's one table, created with the built-in texts on first use.
UiTextTable& UiTexts();

// The text of a slot in the program's table.
inline QString SlotText(int slot)
{
    return UiTexts().Text(slot);
}

} // namespace korva
