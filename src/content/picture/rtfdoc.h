#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include <QByteArray>

#include "platform/bitmap.h"
#include "platform/ownedbuffer.h"
#include "platform/sharedvector.h"

namespace korva {

class Archive;

// One character of rich text (or one of the reader's fixed texts) with its look.
// Face and Text hold code-page-936 bytes as the file had them, so a record read from
// a project writes back byte for byte.
class CRtfText {
public:
    CRtfText();
    // With a face of its own, without reading the default.
    explicit CRtfText(QByteArray face) : Face(std::move(face)) {}

    void Serialize(Archive& ar);
    void Store(Archive& ar) const;
    friend bool operator==(const CRtfText&, const CRtfText&) = default;

    QByteArray Face;                   // default: text slot 427
    std::int32_t Size = 0;             // font height in pixels
    std::int32_t NominalHeight = 16;   // kept in the file, never changed
    std::int32_t Reserved = 0;         // kept in the file
    std::uint8_t Bold = 0;
    std::uint8_t Italic = 0;
    std::uint8_t Underline = 0;
    std::int32_t TextColor = LedRed;   // a GDI colour value
    QByteArray Text;
};

// Storage the reader lays a large text's runs in, paragraph after paragraph: blocks
// of one size, each a mapping of its own. When the document goes they go back as
// kept mappings, and the next large text read takes them again instead of having the
// system hand out (and fault in) fresh pages for 100,000 runs. Once the parse has
// ended nothing more is laid in it, so the storage is only read while copies of the
// document are shared between threads.
class CRtfRunStore {
public:
    static constexpr std::size_t BlockBytes = std::size_t(1) << 20;

    // Room for `bytes`, or null when the store is closed or the request is too large
    // for it (the caller then takes memory of its own). std::bad_alloc when a new
    // block cannot be had.
    void* Take(std::size_t bytes);
    bool Holds(const void* at) const;
    void Close() { closed_ = true; }

private:
    std::vector<OwnedBuffer> blocks_;
    std::size_t used_ = 0; // in the last block
    bool closed_ = false;
};

// Runs laid in a CRtfRunStore, or in memory of their own without one. A copy of runs
// is always of their own: a copy never keeps a document's store alive.
template <typename T>
struct CRtfRunAllocator {
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    CRtfRunAllocator() = default;
    explicit CRtfRunAllocator(std::shared_ptr<CRtfRunStore> store) : Store(std::move(store)) {}
    template <typename U>
    CRtfRunAllocator(const CRtfRunAllocator<U>& other) noexcept : Store(other.Store)
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        if (Store) {
            if (void* at = Store->Take(n * sizeof(T)))
                return static_cast<T*>(at);
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* at, std::size_t n) noexcept
    {
        if (!Store || !Store->Holds(at))
            std::allocator<T>().deallocate(at, n);
    }
    CRtfRunAllocator select_on_container_copy_construction() const { return {}; }
    template <typename U>
    bool operator==(const CRtfRunAllocator<U>& other) const noexcept
    {
        return Store == other.Store;
    }

    std::shared_ptr<CRtfRunStore> Store;
};

using CRtfRuns = std::vector<CRtfText, CRtfRunAllocator<CRtfText>>;

// A paragraph: its runs, the extra line spacing as a fraction of a line ("%0.2f")
// and its alignment (0 left, 1 centred, 2 right).
class CRtfParagraph {
public:
    void Serialize(Archive& ar);
    void Store(Archive& ar) const;
    friend bool operator==(const CRtfParagraph&, const CRtfParagraph&) = default;

    CRtfRuns Runs;
    QByteArray LineSpacing = QByteArrayLiteral("0.00");
    std::int32_t Align = 0;
};

// The rich text of a caption or text item: paragraphs of runs. Copies of an item share
// its paragraphs (a text of 100,000 characters is as many runs) until one is changed.
class CRtfDoc {
public:
    void Serialize(Archive& ar);
    friend bool operator==(const CRtfDoc&, const CRtfDoc&) = default;

    // Runs of every paragraph, in order.
    std::size_t RunCount() const;

    SharedVector<CRtfParagraph> Paragraphs;
};

} // namespace korva
