#include "content/picture/rtfreader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include <QFile>
#include <QHash>

#include "platform/dialogs.h"
#include "platform/regularfile.h"
#include "platform/textcodec.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Searches in code-page-936 text that start on a known character boundary and walk
// forward from there: a match must start on a character boundary, so the trail byte
// of a double-byte character (often 0x5C) is never taken for a backslash. Walking
// from the start point, not from the start of the text, keeps the pass linear.
class Text936 {
public:
    explicit Text936(const QByteArray& bytes) : d_(bytes.constData()), n_(bytes.size()) {}

    qsizetype Size() const { return n_; }
    const char* Data() const { return d_; }
    int CharLength(qsizetype i) const { return GbkCharLength(d_, n_, i); }

    // First match of needle at or after from (a boundary); -1 when there is none.
    qsizetype Find(std::string_view needle, qsizetype from) const { return FindIn(d_, n_, needle, from); }

    static qsizetype FindIn(const char* d, qsizetype n, std::string_view needle, qsizetype from)
    {
        const auto len = qsizetype(needle.size());
        for (qsizetype i = std::max<qsizetype>(from, 0); i + len <= n; i += GbkCharLength(d, n, i)) {
            if (d[i] == needle[0] && std::memcmp(d + i, needle.data(), std::size_t(len)) == 0)
                return i;
        }
        return -1;
    }

    // The first boundary at or after pos.
    qsizetype BoundaryFrom(qsizetype pos) const
    {
        qsizetype i = 0;
        while (i < pos && i < n_)
            i += CharLength(i);
        return i;
    }

private:
    const char* d_;
    qsizetype n_;
};

// A backslash written as text, and braces written as text, are hidden before any
// search: "\\" becomes "\xx", "\{" becomes "\[[", "\}" becomes "\]]".
QByteArray ProtectEscapes(const QByteArray& in)
{
    // Most files hold none of these pairs, wherever they start: then the text is
    // searched as it is, without a copy of a file that may be 64 MB.
    const char* begin = in.constData();
    const char* end = begin + in.size();
    bool any = false;
    for (const char* b = begin; !any && b && b + 1 < end;) {
        b = static_cast<const char*>(std::memchr(b, '\\', std::size_t(end - b)));
        if (b && b + 1 < end) {
            any = b[1] == '\\' || b[1] == '{' || b[1] == '}';
            ++b;
        }
    }
    if (!any)
        return in;

    QByteArray out(in.size() + in.size() / 2 + 1, Qt::Uninitialized);
    char* o = out.data();
    const char* d = in.constData();
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n;) {
        const int len = GbkCharLength(d, n, i);
        if (len == 1 && d[i] == '\\' && i + 1 < n) {
            const char next = d[i + 1];
            const char* replacement = next == '\\' ? "\\xx" : next == '{' ? "\\[[" : next == '}' ? "\\]]" : nullptr;
            if (replacement) {
                std::memcpy(o, replacement, 3);
                o += 3;
                i += 2;
                continue;
            }
        }
        *o++ = d[i];
        if (len == 2)
            *o++ = d[i + 1];
        i += len;
    }
    out.truncate(o - out.constData());
    return out;
}

// The C library's atoi over bytes, saturating instead of overflowing.
std::int32_t NumberAt(const char* d, qsizetype n)
{
    qsizetype i = 0;
    while (i < n && (d[i] == ' ' || (d[i] >= '\t' && d[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < n && (d[i] == '-' || d[i] == '+'))
        negative = d[i++] == '-';
    long long value = 0;
    for (; i < n && d[i] >= '0' && d[i] <= '9'; ++i) {
        value = value * 10 + (d[i] - '0');
        if (value > 0x80000000LL) {
            value = 0x80000000LL;
            break;
        }
    }
    if (negative)
        return std::int32_t(-value);
    return std::int32_t(std::min<long long>(value, 0x7FFFFFFF));
}

// Hexadecimal digits as the editor writes them; anything else counts as 0.
int RtfHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// The byte of an escape's two digits at d[0..n); digits cut off count as 0.
char HexByte(const char* d, qsizetype n)
{
    const int hi = n > 0 ? RtfHexDigit(d[0]) : 0;
    const int lo = n > 1 ? RtfHexDigit(d[1]) : 0;
    return char(hi * 16 + lo);
}

// A font name: escapes become their bytes; text around them stays where it is.
QByteArray DecodeFontName(const char* d, qsizetype n)
{
    if (Text936::FindIn(d, n, "\\'", 0) < 0)
        return QByteArray(d, n);
    QByteArray out;
    for (qsizetype i = 0; i < n;) {
        if (d[i] == '\\' && i + 1 < n && d[i + 1] == '\'') {
            const qsizetype digits = std::min<qsizetype>(2, n - (i + 2));
            out.append(HexByte(d + i + 2, digits));
            i += 2 + digits;
            continue;
        }
        const int len = GbkCharLength(d, n, i);
        out.append(d + i, len);
        i += len;
    }
    return out;
}

// A colour table entry: "\redR\greenG\blueB"; without any backslash, white.
std::int32_t ParseColour(const char* d, qsizetype n)
{
    if (Text936::FindIn(d, n, "\\", 0) < 0)
        return std::int32_t(RGBColor(255, 255, 255));
    int values[3] = {0, 0, 0};
    const std::string_view words[3] = {"\\red", "\\green", "\\blue"};
    qsizetype from = 0;
    for (int k = 0; k < 3; ++k) {
        const qsizetype at = Text936::FindIn(d, n, words[k], from);
        if (at < 0)
            continue;
        const qsizetype digits = at + qsizetype(words[k].size());
        values[k] = NumberAt(d + digits, n - digits);
        from = digits;
    }
    return std::int32_t(RGBColor(values[0], values[1], values[2]));
}

QByteArray SpacingText(std::int32_t lineSpacing)
{
    return QString::asprintf("%0.2f", (double(lineSpacing) - 240.0) / 240.0).toLatin1();
}

struct BudgetReached {};

// The body's state and the runs it adds.
class BodyReader {
public:
    BodyReader(CRtfDoc& doc, std::vector<QByteArray> fonts, std::vector<std::int32_t> colours, std::int64_t limit,
               std::shared_ptr<CRtfRunStore> store)
        : doc_(doc), fonts_(std::move(fonts)), colours_(std::move(colours)), budget_(limit),
          defaultFace_(ToGbk(UiTexts().Text(427))), store_(std::move(store))
    {
        for (int b = 0; b < 256; ++b)
            single_[b] = QByteArray(1, char(b));
        // The first paragraph is there even when nothing else fits.
        budget_.Take(1);
        doc_.Paragraphs.emplace_back();
    }
    // A parse cut short by a failed allocation keeps the runs of its last paragraph.
    ~BodyReader()
    {
        if (!runs_.empty())
            doc_.Paragraphs.back().Runs = std::move(runs_);
        if (store_)
            store_->Close();
    }

    // Gives the last paragraph its runs; the parse ends here.
    void Finish() { EndParagraph(); }

    void Token(const char* t, qsizetype n)
    {
        // Byte by byte: most words differ at their first byte, and a call of the C
        // library's compare for each of twenty words costs more than the test.
        auto starts = [&](std::string_view w) {
            if (n < qsizetype(w.size()))
                return false;
            for (std::size_t k = 0; k < w.size(); ++k) {
                if (t[k] != w[k])
                    return false;
            }
            return true;
        };
        auto number = [&](qsizetype skip) { return NumberAt(t + skip, n - skip); };
        auto afterSpace = [&] {
            const qsizetype sp = Text936::FindIn(t, n, " ", 0);
            if (sp >= 0)
                Chars(t + sp + 1, n - sp - 1);
        };
        auto from = [&](qsizetype k) {
            if (k < n)
                Chars(t + k, n - k);
        };
        CRtfParagraph& para = doc_.Paragraphs.back();

        if (starts("uc")) {
            afterSpace();
        } else if (starts("tab")) {
            Run(Fixed(u"\u3000\u3000\u3000\u3000"));
            afterSpace();
        } else if (starts("cf")) {
            colour_ = number(2);
            afterSpace();
        } else if (starts("lang2052")) {
            afterSpace();
        } else if (starts("fs")) {
            size_ = std::int32_t(std::int64_t(number(2)) * 2 / 3); // half-points to pixels
            afterSpace();
        } else if (starts("f")) {
            face_ = number(1);
            afterSpace();
        } else if (starts("b")) {
            bold_ = starts("b0") ? 0 : 1;
            afterSpace();
        } else if (starts("i")) {
            italic_ = starts("i0") ? 0 : 1;
            afterSpace();
        } else if (starts("ul")) {
            underline_ = starts("ulnone") ? 0 : 1;
            afterSpace();
        } else if (starts("pard")) {
            para.Align = 0;
            para.LineSpacing = "0.00";
            align_ = 0;
            lineSpacing_ = 240;
            afterSpace();
        } else if (starts("par")) {
            if (!budget_.Take(1))
                throw BudgetReached{};
            EndParagraph();
            CRtfParagraph next;
            next.Align = align_;
            // Paragraphs share the text of one spacing.
            if (lineSpacing_ != spacingOf_) {
                spacingOf_ = lineSpacing_;
                spacingText_ = SpacingText(lineSpacing_);
            }
            next.LineSpacing = spacingText_;
            doc_.Paragraphs.push_back(std::move(next));
            from(5); // after "par" and its line break
        } else if (starts("qc") || starts("qr")) {
            align_ = starts("qc") ? 1 : 2;
            para.Align = align_;
            afterSpace();
        } else if (starts("slmult")) {
            afterSpace();
        } else if (starts("sl")) {
            lineSpacing_ = number(2);
            para.LineSpacing = SpacingText(lineSpacing_);
            afterSpace();
        } else if (starts("xx")) {
            Run(single_[std::size_t('\\')]);
            from(2);
        } else if (starts("[[")) {
            Run(single_[std::size_t('{')]);
            from(2);
        } else if (starts("]]")) {
            Run(single_[std::size_t('}')]);
            from(2);
        } else if (starts("ldblquote")) {
            Run(Fixed(u"\u201C"));
            from(9);
        } else if (starts("rdblquote")) {
            Run(Fixed(u"\u201D"));
            from(9);
        } else if (starts("lquote")) {
            Run(Fixed(u"\u2018"));
            from(6);
        } else if (starts("rquote")) {
            Run(Fixed(u"\u2019"));
            from(6);
        } else if (starts("emdash")) {
            Run(Fixed(u"\u2014"));
            from(6);
        } else if (starts("'")) {
            // Two escaped bytes make one double-byte character; the count runs over
            // the whole body.
            const char byte = HexByte(t + 1, std::min<qsizetype>(2, n - 1));
            ++byteCount_;
            if (byteCount_ % 2 == 1) {
                pendingByte_ = byte;
            } else {
                Run(Double(pendingByte_, byte));
                from(3);
            }
        }
        // Any other word is dropped with its text.
    }

private:
    // One run per character, spaces and line breaks included.
    void Chars(const char* d, qsizetype n)
    {
        for (qsizetype i = 0; i < n;) {
            const int len = GbkCharLength(d, n, i);
            Run(len == 1 ? single_[static_cast<unsigned char>(d[i])] : Double(d[i], d[i + 1]));
            i += len;
        }
    }

    void Run(const QByteArray& text)
    {
        if (!budget_.Take(1))
            throw BudgetReached{};
        const bool knownFace = !fonts_.empty() && face_ >= 0 && std::size_t(face_) < fonts_.size();
        CRtfText run(knownFace ? fonts_[std::size_t(face_)] : defaultFace_);
        const bool knownColour = !colours_.empty() && colour_ >= 1 && std::size_t(colour_) <= colours_.size();
        run.TextColor = knownColour ? colours_[std::size_t(colour_) - 1] : std::int32_t(LedRed);
        run.Size = size_;
        run.Bold = bold_;
        run.Italic = italic_;
        run.Underline = underline_;
        run.Text = text;
        runs_.push_back(std::move(run));
    }

    // A paragraph's runs gather in runs_, whose storage serves every paragraph, and
    // move to storage of their exact size when the paragraph ends: one allocation a
    // paragraph instead of one a doubling, and no room left over. A paragraph that
    // has grown runs_ past kGatherRuns keeps runs_'s storage instead (it fills more
    // than half of it), so a one-paragraph text is never held twice.
    static constexpr std::size_t kGatherRuns = 4096;
    void EndParagraph()
    {
        if (runs_.empty())
            return;
        CRtfRuns& runs = doc_.Paragraphs.back().Runs;
        if (runs_.capacity() > kGatherRuns && runs_.size() * 2 > runs_.capacity()) {
            runs = std::move(runs_);
            runs_ = {};
            return;
        }
        CRtfRuns exact{CRtfRunAllocator<CRtfText>(store_)};
        exact.reserve(runs_.size());
        exact.assign(std::make_move_iterator(runs_.begin()), std::make_move_iterator(runs_.end()));
        runs = std::move(exact);
        runs_.clear();
    }

    // Double-byte characters repeat: one shared array each, made at its first use.
    const QByteArray& Double(char lead, char trail)
    {
        const auto key = quint16((quint8(lead) << 8) | quint8(trail));
        auto it = doubles_.find(key);
        if (it == doubles_.end()) {
            const char bytes[2] = {lead, trail};
            it = doubles_.insert(key, QByteArray(bytes, 2));
        }
        return it.value();
    }

    QByteArray Fixed(const char16_t* text)
    {
        return ToGbk(QString::fromUtf16(text));
    }

    CRtfDoc& doc_;
    std::vector<QByteArray> fonts_;
    std::vector<std::int32_t> colours_;
    // Runs and paragraphs: each costs memory here and again in the items and editors.
    CostBudget budget_;
    QByteArray defaultFace_;
    QByteArray single_[256];
    QHash<quint16, QByteArray> doubles_;
    std::int32_t face_ = 0;
    std::int32_t colour_ = 0;
    std::int32_t size_ = 0;
    std::uint8_t bold_ = 0;
    std::uint8_t italic_ = 0;
    std::uint8_t underline_ = 0;
    std::int32_t align_ = 0;
    std::int32_t lineSpacing_ = 240; // twips
    std::int32_t spacingOf_ = 240;
    QByteArray spacingText_ = QByteArrayLiteral("0.00");
    std::shared_ptr<CRtfRunStore> store_; // for a large text
    CRtfRuns runs_;                       // of the paragraph being read
    char pendingByte_ = 0;
    std::int64_t byteCount_ = 0;
};

void Tell(Dialogs* dialogs, const QString& text)
{
    if (dialogs)
        dialogs->MessageBox(text, QStringLiteral("KORVA"), MB_OK, MB_ICONWARNING);
}

} // namespace

bool CRtfReader::ParseRtf(const QString& path, Dialogs* dialogs)
{
    Doc.Paragraphs.clear();
    // A pipe or a device in the file's place is refused, never waited on.
    QFile file(path);
    if (!OpenRegularFileToRead(file))
        return false;
    // The size is checked before reading, and again on what was read (a file may grow).
    QByteArray bytes;
    if (file.size() <= MaxFileBytes)
        bytes = file.read(file.size() + 1);
    const bool tooLarge = file.size() > MaxFileBytes || bytes.size() > MaxFileBytes;
    file.close();
    if (tooLarge) {
        Tell(dialogs, UiTexts().Format(msg::FileTooLargeToRead, {path, MaxFileBytes >> 20}));
        return false;
    }
    return ParseBytes(bytes, dialogs);
}

bool CRtfReader::ParseBytes(const QByteArray& bytes, Dialogs* dialogs)
{
    Doc.Paragraphs.clear();
    if (bytes.size() > MaxFileBytes) {
        Tell(dialogs, UiTexts().Format(msg::RichTextTooLarge, {MaxFileBytes >> 20}));
        return false;
    }
    try {
        const qsizetype zero = bytes.indexOf('\0');
        const QByteArray text = ProtectEscapes(zero >= 0 ? bytes.left(zero) : bytes);
        const Text936 t(text);

        const qsizetype rtf = t.Find("{\\rtf", 0);
        if (rtf < 0 || rtf > 9) {
            Tell(dialogs, UiTexts().Text(220));
            return false;
        }
        qsizetype p = rtf + 5;
        const qsizetype viewkind = t.Find("\\viewkind4", 0);

        // Font table: a font's number in the body is its place in the table.
        std::vector<QByteArray> fonts;
        if (const qsizetype table = t.Find("{\\fonttbl", p); table >= 0) {
            qsizetype q = table + 9;
            // A search that found nothing from a place finds nothing from any later
            // place either: remembered, so the loop stays linear.
            qsizetype noSpaceFrom = -1;
            qsizetype noEndFrom = -1;
            for (;;) {
                const qsizetype entry = t.Find("{\\f", q);
                if (entry < 0)
                    break;
                const qsizetype space =
                    noSpaceFrom >= 0 && entry + 3 >= noSpaceFrom ? -1 : t.Find(" ", entry + 3);
                if (space < 0) {
                    if (noSpaceFrom < 0)
                        noSpaceFrom = entry + 3;
                    q = entry + 3;
                    continue;
                }
                const qsizetype end = noEndFrom >= 0 && space + 1 >= noEndFrom ? -1 : t.Find(";}", space + 1);
                if (end < 0) {
                    if (noEndFrom < 0)
                        noEndFrom = space + 1;
                    q = space + 1;
                    continue;
                }
                fonts.push_back(DecodeFontName(t.Data() + space + 1, end - space - 1));
                q = end + 2;
            }
            p = q;
        }

        // Colour table: entry k is the colour of \cf(k+1).
        std::vector<std::int32_t> colours;
        if (const qsizetype table = t.Find("{\\colortbl", p); table >= 0 && viewkind >= 0 && table < viewkind) {
            qsizetype closed = t.Find(";", table + 10); // the empty default entry
            while (closed >= 0) {
                const qsizetype next = t.Find(";", closed + 1);
                if (next < 0 || next >= viewkind)
                    break;
                colours.push_back(ParseColour(t.Data() + closed + 1, next - closed - 1));
                closed = next;
            }
        }

        const qsizetype bodyWord = t.Find("\\viewkind4", p);
        const qsizetype first = t.Find("\\", bodyWord >= 0 ? bodyWord + 10 : t.BoundaryFrom(9));
        if (first < 0)
            return true;

        // A large text's runs go in storage that is used again from one text to the next.
        auto store = text.size() >= qsizetype(OwnedBuffer::MappedFromBytes) ? std::make_shared<CRtfRunStore>() : nullptr;
        BodyReader body(Doc, std::move(fonts), std::move(colours), UnitLimit, std::move(store));
        try {
            // Tokens run from one backslash to the next; what follows the last
            // backslash (the closing paragraph mark and brace) is not read.
            for (qsizetype at = first;;) {
                const qsizetype next = t.Find("\\", at + 1);
                if (next < 0)
                    break;
                body.Token(t.Data() + at + 1, next - at - 1);
                at = next;
            }
            body.Finish();
        } catch (const BudgetReached&) {
            body.Finish();
            Tell(dialogs,
                 UiTexts().Format(msg::RichTextTooLong, {qint64(UnitLimit)}));
        }
    } catch (const std::bad_alloc& e) {
        // What was read so far stays.
        Tell(dialogs, QString::fromLatin1(e.what()));
    }
    return true;
}

} // namespace korva
