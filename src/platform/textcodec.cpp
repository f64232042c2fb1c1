/*
 * Converts between QString and code page 936 bytes through two lookup tables that BuildTables
 * fills from iconv on the first call to Tables. Decoding indexes a flat lead-by-trail table, with
 * GbkCharLength deciding whether a lead byte takes the next byte. Encoding indexes a table by
 * UTF-16 code unit. FromGbkKeepingBytes accepts a pair only where the encode table maps its
 * character back to that same pair, so ToGbk restores the bytes. The searches walk whole
 * characters from the buffer's start.
 */
#include "platform/textcodec.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include <QtGlobal>

#include <iconv.h>

namespace korva {

namespace {

constexpr int kLeadFirst = 0x81;
// There are 126 lead values (0x81 to 0xFE); with the 191 trail values below, the decode table
// holds 24066 entries.
constexpr int kLeadCount = 0xFE - kLeadFirst + 1;
constexpr int kTrailFirst = 0x40;
constexpr int kTrailCount = 0xFE - kTrailFirst + 1;
constexpr char16_t kReplacement = 0xFFFD;

// Both directions as flat tables, filled once from iconv: a lookup per character is
// far cheaper than an iconv call per string, and the tables are read-only afterwards,
// so any thread may use them.
struct GbkTables {
    // lead 0x81-0xFE x trail 0x40-0xFE; 0 where the pair has no character.
    std::array<char16_t, kLeadCount * kTrailCount> decode{};
    // BMP code unit -> 0x80 or a double-byte code (lead in the high byte); 0 where the
    // character has no form. ASCII never looks here.
    std::array<std::uint16_t, 0x10000> encode{};
    char16_t single80 = 0; // what the lone byte 0x80 stands for (the euro sign)
};

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in; returns the bytes written or -1 when iconv refuses any of it.
    int convert(const char* in, size_t inSize, char* out, size_t outSize)
    {
        char* inPtr = const_cast<char*>(in);
        char* outPtr = out;
        size_t inLeft = inSize;
        size_t outLeft = outSize;
        const size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
        // Input left over also counts as a refusal, so a half-converted pair never yields a
        // partial result.
        if (rc == static_cast<size_t>(-1) || inLeft != 0) {
            // With null buffers iconv returns the descriptor to its initial state, so the next
            // call starts clean.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr); // reset after an error
            return -1;
        }
        return static_cast<int>(outPtr - out);
    }

private:
    iconv_t cd_;
};

// Code page 936 maps its user-defined areas to the private use area; glibc's GBK
// leaves them out. Without them such bytes in a file would not survive a load and save.
char16_t UserDefinedChar(int lead, int trail)
{
    // Example: lead 0xAB with trail 0xA1 gives 0xE000 + 94 = U+E05E, since each row of these areas
    // holds 94 trails from 0xA1 up.
    if (lead >= 0xAA && lead <= 0xAF && trail >= 0xA1)
        return char16_t(0xE000 + (lead - 0xAA) * 94 + (trail - 0xA1));
    if (lead >= 0xF8 && trail >= 0xA1)
        return char16_t(0xE234 + (lead - 0xF8) * 94 + (trail - 0xA1));
    // Here the trails run from 0x40 to 0xA0 without 0x7F, 96 per row, so a trail above 0x7F moves
    // down one: lead 0xA1 with trail 0x80 gives 0xE4C6 + 0x40 - 1 = U+E505.
    if (lead >= 0xA1 && lead <= 0xA7 && trail <= 0xA0)
        return char16_t(0xE4C6 + (lead - 0xA1) * 96 + (trail - 0x40) - (trail > 0x7F ? 1 : 0));
    return 0;
}

std::unique_ptr<GbkTables> BuildTables()
{
    auto t = std::make_unique<GbkTables>();
    Iconv toUnicode("UTF-16LE", "CP936");
    Iconv toUnicodeAlt("UTF-16LE", "GBK");
    // The code page's own name is tried first, then the GBK name. With neither, every table stays
    // zero, so non-ASCII decodes to U+FFFD and encodes to '?'.
    Iconv* dec = toUnicode.ok() ? &toUnicode : (toUnicodeAlt.ok() ? &toUnicodeAlt : nullptr);
    if (!dec) {
        qWarning("Code page 936 is not available from iconv; only ASCII will convert");
        return t;
    }

    auto unit = [](const char* b) {
        return char16_t(static_cast<unsigned char>(b[0]) | (static_cast<unsigned char>(b[1]) << 8));
    };
    char out[8];
    const char euro = char(0x80);
    // Any result but two bytes (one UTF-16 unit) leaves single80 at 0, and FromGbk then gives
    // U+FFFD for that byte.
    if (dec->convert(&euro, 1, out, sizeof out) == 2)
        t->single80 = unit(out);

    for (int lead = kLeadFirst; lead <= 0xFE; ++lead) {
        for (int trail = kTrailFirst; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const char in[2] = {char(lead), char(trail)};
            char16_t c = 0;
            // Only a single UTF-16 unit is stored; a pair that iconv refuses, or turns into a
            // surrogate pair, keeps 0.
            if (dec->convert(in, 2, out, sizeof out) == 2)
                c = unit(out);
            if (c == 0)
                c = UserDefinedChar(lead, trail);
            // Example: lead 0xB0 with trail 0xA1 lands at 47 * 191 + 97 = 9074.
            t->decode[(lead - kLeadFirst) * kTrailCount + (trail - kTrailFirst)] = c;
        }
    }

    // The inverse; where two codes give one character, iconv's own choice wins.
    Iconv fromUnicode("CP936", "UTF-16LE");
    Iconv fromUnicodeAlt("GBK", "UTF-16LE");
    Iconv* enc = fromUnicode.ok() ? &fromUnicode : (fromUnicodeAlt.ok() ? &fromUnicodeAlt : nullptr);
    // The euro byte is set before the pairs, so a pair that decodes to the same character finds a
    // filled slot and goes to iconv.
    if (t->single80 >= 0x80 && !QChar::isSurrogate(t->single80))
        t->encode[t->single80] = 0x80;
    for (int lead = kLeadFirst; lead <= 0xFE; ++lead) {
        for (int trail = kTrailFirst; trail <= 0xFE; ++trail) {
            const char16_t c = t->decode[(lead - kLeadFirst) * kTrailCount + (trail - kTrailFirst)];
            // ASCII never reads the encode table, and surrogates have no single-unit form.
            if (c < 0x80 || QChar::isSurrogate(c))
                continue;
            const auto code = std::uint16_t((lead << 8) | trail);
            std::uint16_t& slot = t->encode[c];
            // The first pair in scan order (lowest lead, then lowest trail) takes the slot; a
            // later pair with the same character asks iconv.
            if (slot == 0) {
                slot = code;
                continue;
            }
            // The character as UTF-16LE bytes; iconv's two-byte answer replaces the slot, and any
            // other answer leaves it.
            const char in[2] = {char(c & 0xFF), char(c >> 8)};
            if (enc && enc->convert(in, 2, out, sizeof out) == 2)
                slot = std::uint16_t((static_cast<unsigned char>(out[0]) << 8) | static_cast<unsigned char>(out[1]));
        }
    }
    return t;
}

const GbkTables& Tables()
{
    // The table is built on the first call, so that call pays for the iconv walk over all pairs.
    static const std::unique_ptr<GbkTables> tables = BuildTables(); // thread-safe once
    return *tables;
}

inline char16_t DecodePair(const GbkTables& t, unsigned lead, unsigned trail)
{
    // Requires lead 0x81-0xFE and trail 0x40-0xFE; every caller first checks that GbkCharLength
    // returns 2, which ensures both.
    return t.decode[(lead - kLeadFirst) * kTrailCount + (trail - kTrailFirst)];
}

} // namespace

QByteArray ToGbk(const QString& text)
{
    const GbkTables& t = Tables();
    const qsizetype n = text.size();
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    // Each UTF-16 unit writes at most two bytes, so 2n is enough; the surplus is cut at the end.
    QByteArray out(n * 2, Qt::Uninitialized);
    char* o = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            *o++ = char(c);
            continue;
        }
        if (IsKeptByte(c)) {
            *o++ = char(c - KeptByteBase);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1]))
            ++i; // outside the BMP: one '?' for the pair
        // An unpaired surrogate, or a character with no form, finds code 0 and becomes '?'. The
        // only code below 0x100 is the 0x80 of the lone-byte character.
        const std::uint16_t code = QChar::isSurrogate(c) ? 0 : t.encode[c];
        if (code == 0) {
            *o++ = '?';
        } else if (code < 0x100) {
            *o++ = char(code);
        } else {
            *o++ = char(code >> 8);
            *o++ = char(code & 0xFF);
        }
    }
    out.truncate(o - out.constData());
    return out;
}

qsizetype GbkLength(const QString& text)
{
    const GbkTables& t = Tables();
    const qsizetype n = text.size();
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    qsizetype length = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80 || IsKeptByte(c)) {
            ++length;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1]))
            ++i;
        const std::uint16_t code = QChar::isSurrogate(c) ? 0 : t.encode[c];
        // Mirrors ToGbk: code 0 counts one byte for '?', and 0x80 counts one.
        length += code >= 0x100 ? 2 : 1;
    }
    return length;
}

QString FromGbk(const char* data, qsizetype size)
{
    if (size <= 0 || !data)
        return QString();
    const GbkTables& t = Tables();
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    // Each byte gives at most one unit, so size units is enough before the truncate.
    QString out(size, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    qsizetype i = 0;
    while (i < size) {
        const unsigned lead = b[i];
        if (lead < 0x80) {
            *o++ = char16_t(lead);
            ++i;
            continue;
        }
        if (lead == 0x80) {
            *o++ = t.single80 ? t.single80 : kReplacement;
            ++i;
            continue;
        }
        // Example: 0xB0 followed by '"' is no pair, since 0x22 is no trail byte. U+FFFD is
        // written, and the quote is read next on its own.
        if (GbkCharLength(data, size, i) == 2) {
            // A well-formed pair with no entry in the table becomes U+FFFD; when iconv was
            // unavailable, this holds for every pair.
            const char16_t c = DecodePair(t, lead, b[i + 1]);
            *o++ = c ? c : kReplacement;
            i += 2;
        } else {
            *o++ = kReplacement;
            ++i;
        }
    }
    out.truncate(o - reinterpret_cast<const char16_t*>(out.constData()));
    return out;
}

char16_t FromGbkChar(const char* data, int size)
{
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    if (size <= 0 || !data)
        return kReplacement;
    if (b[0] < 0x80)
        return char16_t(b[0]);
    const GbkTables& t = Tables();
    if (b[0] == 0x80)
        return t.single80 ? t.single80 : kReplacement;
    if (size >= 2 && GbkCharLength(data, size, 0) == 2) {
        const char16_t c = DecodePair(t, b[0], b[1]);
        return c ? c : kReplacement;
    }
    return kReplacement;
}

QString FromGbk(const QByteArray& gbk)
{
    return FromGbk(gbk.constData(), gbk.size());
}

QString FromGbkKeepingBytes(const QByteArray& gbk)
{
    const qsizetype size = gbk.size();
    if (size == 0)
        return QString();
    const GbkTables& t = Tables();
    const char* data = gbk.constData();
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    QString out(size, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    // Bytes below 0x80 (a trail from 0x40 to 0x7E) are written as themselves, since ToGbk writes
    // ASCII back unchanged.
    auto keep = [&](unsigned byte) { *o++ = byte < 0x80 ? char16_t(byte) : char16_t(KeptByteBase + byte); };
    qsizetype i = 0;
    while (i < size) {
        const unsigned lead = b[i];
        if (lead < 0x80) {
            *o++ = char16_t(lead);
            ++i;
            continue;
        }
        if (lead == 0x80) {
            // Only a character that is written back as this very byte stands for it.
            if (t.single80 && t.encode[t.single80] == 0x80)
                *o++ = t.single80;
            else
                keep(lead);
            ++i;
            continue;
        }
        if (GbkCharLength(data, size, i) == 2) {
            const unsigned trail = b[i + 1];
            const char16_t c = DecodePair(t, lead, trail);
            if (c && !QChar::isSurrogate(c) && t.encode[c] == std::uint16_t((lead << 8) | trail)) {
                *o++ = c;
            } else {
                keep(lead);
                keep(trail);
            }
            i += 2;
        } else {
            keep(lead);
            ++i;
        }
    }
    out.truncate(o - reinterpret_cast<const char16_t*>(out.constData()));
    return out;
}

qsizetype GbkIndexOf(const QByteArray& gbk, char c, qsizetype from)
{
    return GbkIndexOf(gbk, QByteArray(1, c), from);
}

qsizetype GbkIndexOf(const QByteArray& gbk, const QByteArray& needle, qsizetype from)
{
    const qsizetype size = gbk.size();
    if (from < 0)
        from = 0;
    // A from equal to size is allowed and simply finds nothing, since a non-empty needle cannot
    // start there.
    if (needle.isEmpty() || from > size)
        return -1;
    const char* d = gbk.constData();
    qsizetype boundary = 0;
    // Candidates from the plain byte search; each is kept only if the walk over
    // whole characters lands on it. The walk never goes back, so this stays linear.
    for (qsizetype cand = gbk.indexOf(needle, from); cand >= 0; cand = gbk.indexOf(needle, cand + 1)) {
        // The walk starts at byte 0, not at from, so the boundaries are those of the whole buffer.
        // Example: in B0 5C 5C, a search for the backslash rejects 1, inside the pair, and returns
        // 2.
        while (boundary < cand)
            boundary += GbkCharLength(d, size, boundary);
        if (boundary == cand)
            return cand;
    }
    return -1;
}

qsizetype GbkLastIndexOf(const QByteArray& gbk, char c)
{
    const qsizetype size = gbk.size();
    const char* d = gbk.constData();
    qsizetype found = -1;
    for (qsizetype i = 0; i < size;) {
        const int len = GbkCharLength(d, size, i);
        // Only single-byte characters match, so a trail byte equal to c is passed over with its
        // pair.
        if (len == 1 && d[i] == c)
            found = i;
        i += len;
    }
    return found;
}

} // namespace korva
