#include "shell/ui/widgets/plaintextbox.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include "shell/ui/widgets/plaintextboxaccessible.h"

namespace korva {

namespace {

constexpr int kMargin = 4; // as Qt's text boxes keep around their text

bool IsSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Characters that stand as words of their own: a line may break before and after
// each of them.
bool IsIdeographic(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Characters of a list, looked up by a table: a line runs through every character.
std::vector<bool> BoxCharacterTable(const QString& listed)
{
    std::vector<bool> table(0x10000, false);
    for (const QChar c : listed)
        table[c.unicode()] = true;
    return table;
}

// Punctuation a line never starts with, and punctuation it never ends with.
bool NoBreakBefore(char32_t c)
{
    static const std::vector<bool> closing = BoxCharacterTable(QStringLiteral("，。、；：？！）》」』】〕〉”’…·,.;:?!)]}%"));
    return c <= 0xFFFF && closing[c];
}

bool NoBreakAfter(char32_t c)
{
    static const std::vector<bool> opening = BoxCharacterTable(QStringLiteral("（《「『【〔〈“‘([{"));
    return c <= 0xFFFF && opening[c];
}

bool IsThaiCharacter(QChar c)
{
    return c.unicode() >= 0x0E00 && c.unicode() < 0x0E80;
}

// Whether a grapheme starts at a character for certain, whatever came before but the
// one character: no mark, joiner or other format character, Hangul jamo, half of a
// surrogate pair (emoji modifiers, regional indicators), spacing vowel that clings to
// the letter before, and not after a character that prefixes the next. Anything else
// is left to Unicode's grapheme rules.
bool StartsGraphemeAlone(QChar before, QChar at)
{
    const char16_t u = at.unicode();
    const char16_t b = before.unicode();
    if (at.isSurrogate() || before.isHighSurrogate() || at.isMark() || at.category() == QChar::Other_Format ||
        before.category() == QChar::Other_Format)
        return false;
    if (u == 0x0E33 || u == 0x0EB3 || u == 0xFF9E || u == 0xFF9F || (u >= 0x1100 && u <= 0x11FF) ||
        (u >= 0xA960 && u <= 0xA97F) || (u >= 0xD7B0 && u <= 0xD7FF))
        return false;
    return !((b >= 0x0600 && b <= 0x0605) || b == 0x06DD || b == 0x070F || b == 0x0890 || b == 0x0891 ||
             b == 0x08E2 || b == 0x0D4E);
}

// Characters between which every position is a grapheme boundary and which, drawn one
// after another, stand where their advances put them: Latin, Greek, Cyrillic, CJK and
// common punctuation. A line of nothing else is measured and drawn by itself; any
// other character (a mark, a joiner, a surrogate, right-to-left or shaped scripts)
// has its line laid out by Qt.
bool IsPlainBoxCharacter(QChar c)
{
    static const std::vector<bool> table = [] {
        std::vector<bool> plain(0x10000, false);
        for (char32_t u = 0; u < 0x10000; ++u) {
            const QChar ch{char16_t(u)};
            if (ch.isSurrogate() || ch.isMark() || ch.category() == QChar::Other_Format || u == '\r')
                continue;
            if (u == 0xFF9E || u == 0xFF9F || (u >= 0x1100 && u <= 0x11FF) || (u >= 0xA960 && u <= 0xA97F) ||
                (u >= 0xD7B0 && u <= 0xD7FF))
                continue; // grapheme extenders and Hangul jamo
            switch (ch.direction()) {
            case QChar::DirR: case QChar::DirAL: case QChar::DirAN: case QChar::DirRLE: case QChar::DirRLO:
            case QChar::DirLRE: case QChar::DirLRO: case QChar::DirPDF: case QChar::DirRLI: case QChar::DirLRI:
            case QChar::DirFSI: case QChar::DirPDI: case QChar::DirNSM:
                continue;
            default:
                break;
            }
            switch (ch.script()) {
            case QChar::Script_Common: case QChar::Script_Latin: case QChar::Script_Greek:
            case QChar::Script_Cyrillic: case QChar::Script_Han: case QChar::Script_Hiragana:
            case QChar::Script_Katakana: case QChar::Script_Bopomofo: case QChar::Script_Hangul:
                plain[u] = true;
                break;
            default:
                break;
            }
        }
        return plain;
    }();
    return table[c.unicode()];
}

// Word moves as Qt's text boxes make them: a word is a run of anything but spaces and
// ASCII punctuation; a run of punctuation is a word of its own.
enum class BoxWordClass { Space, Separator, Word };

BoxWordClass WordClassOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u == ' ' || u == '\t' || u == 0x3000 || (c.isSpace() && u != '\n' && u != 0xA0 && u != 0x2007 && u != 0x202F))
        return BoxWordClass::Space;
    if (u < 0x80 && u != '_' && c.isPunct())
        return BoxWordClass::Separator;
    if (u < 0x80 && c.isSymbol())
        return BoxWordClass::Separator;
    return BoxWordClass::Word;
}

// A double click's word ends at any space, a no-break one too, as in Qt's text boxes.
BoxWordClass ClickWordClassOf(QChar c)
{
    return c.isSpace() && c != QLatin1Char('\n') ? BoxWordClass::Space : WordClassOf(c);
}

// Grapheme boundaries are found in a window of this many code units each side: a
// cluster longer than that is cut at the window's edge.
constexpr int kGraphemeWindow = 256;

} // namespace

PlainTextBox::PlainTextBox(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    ResetFont();
    PlainTextBoxAccessible::Install();
}

PlainTextBox::~PlainTextBox() = default;

// ---- layout ----

void PlainTextBox::ResetFont()
{
    drawFont_ = font();
    // Kerning would move a glyph from where its advance puts the caret and the selection.
    drawFont_.setKerning(false);
    const QFontMetricsF metrics(drawFont_);
    lineHeight_ = std::max<qreal>(1, metrics.height());
    ascent_ = metrics.ascent();
    tabStop_ = 80;
    advances_.assign(0x10000, -1.0f);
    wideAdvances_.clear();
    wrapped_ = false;
}

qreal PlainTextBox::Advance(char32_t c) const
{
    if (c <= 0xFFFF) {
        float& known = advances_[c];
        if (known < 0)
            known = float(QFontMetricsF(drawFont_).horizontalAdvance(QChar(char16_t(c))));
        return known;
    }
    const auto it = wideAdvances_.constFind(c);
    if (it != wideAdvances_.constEnd())
        return *it;
    const qreal a = QFontMetricsF(drawFont_).horizontalAdvance(QString::fromUcs4(&c, 1));
    wideAdvances_.insert(c, a);
    return a;
}

qreal PlainTextBox::TabAdvance(qreal x) const
{
    const qreal next = (std::floor(x / tabStop_) + 1) * tabStop_;
    return next - x;
}

int PlainTextBox::WrapWidth() const
{
    return std::max(1, viewport()->width() - 2 * kMargin);
}

bool PlainTextBox::BreakBefore(int position) const
{
    const QChar before = text_.at(position - 1);
    const QChar at = text_.at(position);
    if (before.isLowSurrogate() || at.isLowSurrogate() ||
        (!IsPlainBoxCharacter(at) && (at.isMark() || at.category() == QChar::Other_Format)))
        return false;
    const char32_t a = before.unicode();
    char32_t b = at.unicode();
    if (at.isHighSurrogate() && position + 1 < text_.size())
        b = QChar::surrogateToUcs4(at, text_.at(position + 1));
    if (IsSpace(b))
        return false;
    // After an ideographic space a line breaks as after an ideograph.
    if (a == ' ' || a == '\t')
        return true;
    if (NoBreakBefore(b) || NoBreakAfter(a))
        return false;
    if (IsIdeographic(a) || IsIdeographic(b))
        return true;
    return a == '-' && at.isLetterOrNumber();
}

int PlainTextBox::NextLineStart(int start, int end, int* stoppedAt) const
{
    const qreal width = WrapWidth();
    const QChar* s = text_.constData();
    qreal x = 0;
    int lastBreak = -1;
    bool inked = false; // a character but a space met on the line
    int i = start;
    while (i < end) {
        char32_t c = s[i].unicode();
        int length = 1;
        if (s[i].isHighSurrogate() && i + 1 < end && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            length = 2;
        }
        // Spaces that begin a line give no place to break after them.
        if (inked && BreakBefore(i))
            lastBreak = i;
        // Spaces hang past the edge, as in a word processor.
        if (IsSpace(c)) {
            x += c == '\t' ? TabAdvance(x) : Advance(c);
            i += length;
            continue;
        }
        inked = true;
        const qreal a = Advance(c);
        if (x + a > width && i > start) {
            if (stoppedAt)
                *stoppedAt = i;
            if (lastBreak > start)
                return lastBreak;
            // A cut keeps a character's marks and joined parts with it.
            if ((IsPlainBoxCharacter(s[i - 1]) && IsPlainBoxCharacter(s[i])) || StartsGraphemeAlone(s[i - 1], s[i]))
                return i;
            const int cut = GraphemeStartAt(i, start);
            if (cut > start)
                return cut;
            // A first grapheme wider than the line stands on it alone: the line's end
            // then depends on the characters up to the grapheme's end.
            const int whole = GraphemeEndFrom(start, end);
            if (stoppedAt)
                *stoppedAt = whole;
            return whole;
        }
        x += a;
        i += length;
    }
    if (stoppedAt)
        *stoppedAt = end;
    return end;
}

void PlainTextBox::WrapAll() const
{
    layouts_.clear();
    starts_.clear();
    const int size = int(text_.size());
    int p = 0;
    while (true) {
        int end = int(text_.indexOf(QLatin1Char('\n'), p));
        if (end < 0)
            end = size;
        int line = p;
        do {
            starts_.push_back(line);
            line = NextLineStart(line, end);
        } while (line < end);
        if (end >= size)
            break;
        p = end + 1;
    }
    wrapped_ = true;
    wrappedWidth_ = viewport()->width();
}

void PlainTextBox::EnsureWrapped() const
{
    if (!wrapped_ || wrappedWidth_ != viewport()->width())
        WrapAll();
}

int PlainTextBox::lineCount() const
{
    EnsureWrapped();
    return int(starts_.size());
}

int PlainTextBox::lineOf(int position) const
{
    EnsureWrapped();
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), position);
    return std::max(0, int(it - starts_.begin()) - 1);
}

int PlainTextBox::lineStart(int line) const
{
    EnsureWrapped();
    return starts_[std::clamp<size_t>(size_t(std::max(0, line)), 0, starts_.size() - 1)];
}

int PlainTextBox::LineEnd(int line) const
{
    if (size_t(line) + 1 >= starts_.size())
        return int(text_.size());
    const int next = starts_[size_t(line) + 1];
    return text_.at(next - 1) == QLatin1Char('\n') ? next - 1 : next;
}

bool PlainTextBox::LineIsPlain(int line) const
{
    const QChar* s = text_.constData();
    const int end = LineEnd(line);
    for (int i = starts_[size_t(line)]; i < end; ++i)
        if (!IsPlainBoxCharacter(s[i]))
            return false;
    return true;
}

const QTextLayout* PlainTextBox::LineLayout(int line) const
{
    const int start = starts_[size_t(line)];
    if (LineIsPlain(line))
        return nullptr;
    auto it = layouts_.find(start);
    if (it != layouts_.end())
        return it->second.get();
    if (layouts_.size() > 256)
        layouts_.clear();
    auto layout = std::make_unique<QTextLayout>(text_.mid(start, LineEnd(line) - start), drawFont_);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tabStop_);
    // A line takes its paragraph's direction, not that of its own first letter.
    option.setTextDirection(ParagraphIsRightToLeft(start) ? Qt::RightToLeft : Qt::LeftToRight);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine only = layout->createLine();
    if (only.isValid())
        only.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layouts_.emplace(start, std::move(layout)).first->second.get();
}

qreal PlainTextBox::XOf(int line, int position) const
{
    if (const QTextLayout* layout = LineLayout(line))
        return layout->lineAt(0).cursorToX(position - starts_[size_t(line)]);
    const QChar* s = text_.constData();
    qreal x = 0;
    for (int i = starts_[size_t(line)]; i < position; ++i) {
        char32_t c = s[i].unicode();
        if (s[i].isHighSurrogate() && i + 1 < position && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        x += c == '\t' ? TabAdvance(x) : Advance(c);
    }
    return x;
}

int PlainTextBox::PositionAt(int line, qreal x) const
{
    const QChar* s = text_.constData();
    const int end = LineEnd(line);
    const int start = starts_[size_t(line)];
    const bool softEnd = end < int(text_.size()) && text_.at(end) != QLatin1Char('\n') && end > start;
    if (const QTextLayout* layout = LineLayout(line)) {
        const int at = Whole(start + layout->lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters));
        return softEnd && at >= end ? PreviousGrapheme(end) : at;
    }
    qreal at = 0;
    int i = start;
    while (i < end) {
        char32_t c = s[i].unicode();
        int length = 1;
        if (s[i].isHighSurrogate() && i + 1 < end && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            length = 2;
        }
        const qreal a = c == '\t' ? TabAdvance(at) : Advance(c);
        if (x < at + a / 2)
            return i;
        at += a;
        i += length;
    }
    // Past a soft wrap's end the cursor would show on the next line: it stays before
    // the line's last character there.
    if (softEnd)
        return PreviousGrapheme(end);
    return end;
}

int PlainTextBox::PositionAt(const QPoint& point) const
{
    EnsureWrapped();
    const int line = verticalScrollBar()->value() + int(std::floor((point.y() - kMargin) / lineHeight_));
    const int count = int(starts_.size());
    if (line < 0)
        return 0;
    if (line >= count)
        return int(text_.size());
    return PositionAt(line, point.x() - kMargin);
}

int PlainTextBox::VisibleLines() const
{
    return std::max(1, int((viewport()->height() - 2 * kMargin) / lineHeight_));
}

void PlainTextBox::UpdateScrollBar()
{
    EnsureWrapped();
    QScrollBar* bar = verticalScrollBar();
    const int visible = VisibleLines();
    bar->setRange(0, std::max(0, int(starts_.size()) - visible));
    bar->setPageStep(visible);
    bar->setSingleStep(1);
}

QRect PlainTextBox::cursorRect(int position) const
{
    EnsureWrapped();
    position = std::clamp(position, 0, int(text_.size()));
    const int line = lineOf(position);
    const qreal x = kMargin + XOf(line, position);
    const qreal y = kMargin + (line - verticalScrollBar()->value()) * lineHeight_;
    return QRectF(x, y, 1, lineHeight_).toAlignedRect();
}

QRect PlainTextBox::characterRect(int position) const
{
    EnsureWrapped();
    position = std::clamp(position, 0, int(text_.size()));
    const int line = lineOf(position);
    const qreal left = XOf(line, position);
    // A line end and the text's end show no glyph: a caret's width.
    const qreal right = position < LineEnd(line) ? XOf(line, NextGrapheme(position)) : left + 1;
    const qreal top = kMargin + (line - verticalScrollBar()->value()) * lineHeight_;
    // Right to left, the next character stands to the left.
    return QRectF(kMargin + std::min(left, right), top, std::abs(right - left), lineHeight_).toAlignedRect();
}

int PlainTextBox::positionAtPoint(const QPoint& viewportPoint) const
{
    return PositionAt(viewportPoint);
}

void PlainTextBox::ShowCursor()
{
    UpdateScrollBar();
    const int line = lineOf(cursor_);
    QScrollBar* bar = verticalScrollBar();
    if (line < bar->value())
        bar->setValue(line);
    else if (line >= bar->value() + VisibleLines())
        bar->setValue(line - VisibleLines() + 1);
}

void PlainTextBox::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

void PlainTextBox::scrollContentsBy(int, int)
{
    viewport()->update();
}

void PlainTextBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        ResetFont();
        UpdateScrollBar();
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}

void PlainTextBox::paintEvent(QPaintEvent*)
{
    EnsureWrapped();
    QPainter p(viewport());
    p.setFont(drawFont_);
    const QPalette& pal = palette();
    const QColor textColour = pal.color(QPalette::Text);
    const int from = std::min(cursor_, anchor_);
    const int to = std::max(cursor_, anchor_);
    const int first = verticalScrollBar()->value();
    const int count = int(starts_.size());
    const QChar* s = text_.constData();
    for (int line = first; line < count; ++line) {
        const qreal top = kMargin + (line - first) * lineHeight_;
        if (top > viewport()->height())
            break;
        const int start = starts_[size_t(line)];
        const int end = LineEnd(line);
        if (const QTextLayout* layout = LineLayout(line)) {
            // Shaped and bidirectional lines are drawn as Qt lays them out, where the
            // caret and a click find them.
            QVector<QTextLayout::FormatRange> selections;
            if (from < to && from <= end && to > start) {
                QTextLayout::FormatRange range;
                range.start = std::max(from, start) - start;
                range.length = std::min(to, end) - start - range.start;
                const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
                range.format.setBackground(pal.brush(group, QPalette::Highlight));
                range.format.setForeground(pal.brush(group, QPalette::HighlightedText));
                selections.append(range);
                if (to > end && end < int(text_.size()) && s[end] == QLatin1Char('\n')) {
                    const qreal right = layout->lineAt(0).naturalTextWidth();
                    p.fillRect(QRectF(kMargin + right, top, Advance(' '), lineHeight_),
                               pal.brush(group, QPalette::Highlight));
                }
            }
            p.setPen(textColour);
            layout->draw(&p, QPointF(kMargin, top + ascent_ - layout->lineAt(0).ascent()), selections);
            continue;
        }
        if (from < to && from <= end && to > start) {
            const qreal left = XOf(line, std::max(from, start));
            // A selected line end shows as a little room past the text.
            const bool throughEnd = to > end && end < int(text_.size()) && s[end] == QLatin1Char('\n');
            const qreal right = XOf(line, std::min(to, end)) + (throughEnd ? Advance(' ') : 0);
            p.fillRect(QRectF(kMargin + left, top, right - left, lineHeight_),
                       pal.brush(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
        }
        // Runs between tabs, each at the place its advances give.
        qreal x = 0;
        int runStart = start;
        qreal runX = 0;
        const auto drawRun = [&](int runEnd) {
            if (runEnd <= runStart)
                return;
            const QString run = QString::fromRawData(s + runStart, runEnd - runStart);
            const QPointF at(kMargin + runX, top + ascent_);
            p.setPen(textColour);
            p.drawText(at, run);
            const int selFrom = std::max(from, runStart);
            const int selTo = std::min(to, runEnd);
            if (selFrom < selTo) {
                const qreal l = XOf(line, selFrom);
                const qreal r = XOf(line, selTo);
                p.save();
                p.setClipRect(QRectF(kMargin + l, top, r - l, lineHeight_));
                p.setPen(pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText));
                p.drawText(at, run);
                p.restore();
            }
        };
        for (int i = start; i < end; ++i) {
            if (s[i] == QLatin1Char('\t')) {
                drawRun(i);
                x += TabAdvance(x);
                runStart = i + 1;
                runX = x;
            } else {
                char32_t c = s[i].unicode();
                if (s[i].isHighSurrogate() && i + 1 < end && s[i + 1].isLowSurrogate()) {
                    c = QChar::surrogateToUcs4(s[i], s[i + 1]);
                    ++i;
                }
                x += Advance(c);
            }
        }
        drawRun(end);
    }
    if (!preedit_.isEmpty()) {
        const QRect caret = cursorRect(cursor_);
        QFont underlined = drawFont_;
        underlined.setUnderline(true);
        const qreal w = QFontMetricsF(underlined).horizontalAdvance(preedit_);
        p.fillRect(QRectF(caret.x(), caret.y(), w, lineHeight_), pal.brush(QPalette::Base));
        p.setFont(underlined);
        p.setPen(textColour);
        p.drawText(QPointF(caret.x(), caret.y() + ascent_), preedit_);
    } else if (hasFocus() && caretOn_) {
        p.fillRect(cursorRect(cursor_), textColour);
    }
}

// ---- editing ----

void PlainTextBox::setPlainText(const QString& text)
{
    const QString before = text_;
    const bool changed = text_.size() != text.size() || text_ != text;
    // The same text again keeps its line starts.
    if (changed) {
        text_ = text;
        noBreakSpaces_ = int(text_.count(QChar(QChar::Nbsp)));
        wrapped_ = false;
    }
    cursor_ = anchor_ = 0;
    goalX_ = -1;
    preedit_.clear();
    undo_.clear();
    redo_.clear();
    UpdateScrollBar();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    if (changed)
        AccessibleTextChanged(this, 0, before, text_);
    else
        AccessibleCaretMoved(this);
    emit textChanged();
}

void PlainTextBox::setSelection(int anchor, int position)
{
    const int size = int(text_.size());
    anchor_ = Whole(std::clamp(anchor, 0, size));
    cursor_ = Whole(std::clamp(position, 0, size));
    goalX_ = -1;
    ShowCursor();
    viewport()->update();
    AccessibleCaretMoved(this);
}

QString PlainTextBox::toPlainText() const
{
    return noBreakSpaces_ > 0 ? QString(text_).replace(QChar(QChar::Nbsp), QLatin1Char(' ')) : text_;
}

QString PlainTextBox::selectedText() const
{
    const int from = std::min(cursor_, anchor_);
    return text_.mid(from, std::abs(cursor_ - anchor_)).replace(QChar(QChar::Nbsp), QLatin1Char(' '));
}

void PlainTextBox::Rewrap(int position, int removedLength, int insertedLength, int firstLine)
{
    // Lines before the one above the change keep their starts; from there the new
    // starts are found until one meets an old start past the change, whose lines
    // are the old ones moved.
    const int delta = insertedLength - removedLength;
    const int changeEnd = position + insertedLength;
    std::vector<int> fresh;
    const int size = int(text_.size());
    int p = starts_[size_t(firstLine)];
    size_t resumeAt = starts_.size(); // old lines kept from here, moved by delta
    bool done = false;
    while (!done) {
        int end = int(text_.indexOf(QLatin1Char('\n'), p));
        if (end < 0)
            end = size;
        int line = p;
        do {
            if (line >= changeEnd && line > starts_[size_t(firstLine)]) {
                const auto old = std::lower_bound(starts_.begin() + firstLine, starts_.end(), line - delta);
                if (old != starts_.end() && *old == line - delta) {
                    resumeAt = size_t(old - starts_.begin());
                    done = true;
                    break;
                }
            }
            fresh.push_back(line);
            line = NextLineStart(line, end);
        } while (line < end);
        if (done || end >= size)
            break;
        p = end + 1;
    }
    std::vector<int> tail;
    if (resumeAt < starts_.size()) {
        tail.assign(starts_.begin() + std::ptrdiff_t(resumeAt), starts_.end());
        for (int& start : tail)
            start += delta;
    }
    starts_.resize(size_t(firstLine));
    starts_.insert(starts_.end(), fresh.begin(), fresh.end());
    starts_.insert(starts_.end(), tail.begin(), tail.end());
}

void PlainTextBox::Replace(int position, int length, const QString& text, Step step)
{
    if (length == 0 && text.isEmpty())
        return;
    // As in Qt's text boxes: characters typed where the last step's text ends join it
    // (a paste, a drop, an input method's text or what was typed over a selection, the
    // cursor moved away and back or not, the step undone and done again or the one
    // after it undone) while no other text came in since, and so does a run of
    // Backspace and Delete keys; anything else is a step of its own. Undo and redo
    // record nothing.
    if (step != Step::Restore) {
        Edit* last = undo_.empty() || undo_.back().insertedUpTo != insertedSoFar_ ? nullptr : &undo_.back();
        if (step == Step::Typed && last && length == 0 && last->takesTyping &&
            last->position + last->inserted.size() == position) {
            last->inserted += text;
            last->caretRedone = -1;
        } else if (step == Step::Deleted && last && last->deletion && text.isEmpty() &&
                   (position + length == last->position || position == last->position)) {
            if (position == last->position) {
                last->removed += text_.mid(position, length);
            } else {
                last->removed.prepend(text_.mid(position, length));
                last->position = position;
            }
        } else {
            undo_.push_back({position, text_.mid(position, length), text, cursor_, anchor_});
            // Not a paste that ends a line.
            undo_.back().takesTyping = !text.isEmpty() && (step == Step::Typed || (step == Step::Inserted &&
                                                                                    !text.endsWith(QLatin1Char('\n'))));
            undo_.back().deletion = step == Step::Deleted;
        }
        insertedSoFar_ += text.size();
        undo_.back().insertedUpTo = insertedSoFar_;
        redo_.clear();
    }

    const QString removed = text_.mid(position, length);
    int firstLine = -1;
    if (wrapped_ && wrappedWidth_ == viewport()->width()) {
        // A line's end is settled by the characters up to the first that did not fit
        // (and the one after it). Where that reaches the change, the line before may
        // now end elsewhere: a run of short lines above a wide character can all move.
        firstLine = lineOf(position);
        while (firstLine > 0 && text_.at(starts_[size_t(firstLine)] - 1) != QLatin1Char('\n')) {
            // Past the change the answer is known: the search stops there.
            const int above = starts_[size_t(firstLine) - 1];
            const int limit = std::min(int(text_.size()), position + 2);
            const qsizetype lineEnd = QStringView(text_).mid(above, limit - above).indexOf(QLatin1Char('\n'));
            const int end = lineEnd < 0 ? limit : above + int(lineEnd);
            int stoppedAt = end;
            NextLineStart(above, end, &stoppedAt);
            if (stoppedAt + 1 < position)
                break;
            --firstLine;
        }
    }
    noBreakSpaces_ += int(text.count(QChar(QChar::Nbsp)) - removed.count(QChar(QChar::Nbsp)));
    text_.replace(position, length, text);
    layouts_.clear();
    // The word or paragraph a double or triple click chose moves with the text, as a
    // cursor does; taken out, it is forgotten.
    if (selectBy_ != SelectBy::Character) {
        const auto moved = [&](int at) {
            return at < position ? at : (at > position + length ? at - length : position) + int(text.size());
        };
        unitFrom_ = moved(unitFrom_);
        unitTo_ = moved(unitTo_);
        if (unitFrom_ >= unitTo_)
            selectBy_ = SelectBy::Character;
    }
    if (firstLine >= 0)
        Rewrap(position, length, int(text.size()), firstLine);
    else
        wrapped_ = false;
    cursor_ = anchor_ = position + int(text.size());
    goalX_ = -1;
    ShowCursor();
    RestartBlink();
    viewport()->update();
    AccessibleTextChanged(this, position, removed, text);
    emit textChanged();
}

void PlainTextBox::insertText(const QString& text)
{
    const int from = std::min(cursor_, anchor_);
    Replace(from, std::abs(cursor_ - anchor_), AsBoxText(text), Step::Typed);
}

void PlainTextBox::DeleteKey(int to)
{
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    const int from = std::min(cursor_, to);
    Replace(from, std::abs(cursor_ - to), QString(), Step::Deleted);
}

void PlainTextBox::DeleteSelection()
{
    const int from = std::min(cursor_, anchor_);
    Replace(from, std::abs(cursor_ - anchor_), QString(), Step::Own);
}

void PlainTextBox::undo()
{
    if (undo_.empty())
        return;
    Edit edit = undo_.back();
    undo_.pop_back();
    Replace(edit.position, int(edit.inserted.size()), edit.removed, Step::Restore);
    // As in Qt's text boxes: the cursor after what came back, nothing selected.
    MoveTo(edit.caretUndone >= 0 ? edit.caretUndone : edit.position + int(edit.removed.size()), false);
    redo_.push_back(std::move(edit));
    ShowCursor();
    AccessibleCaretMoved(this);
}

void PlainTextBox::redo()
{
    if (redo_.empty())
        return;
    Edit edit = redo_.back();
    redo_.pop_back();
    Replace(edit.position, int(edit.removed.size()), edit.inserted, Step::Restore);
    if (edit.caretRedone >= 0)
        MoveTo(edit.caretRedone, false);
    undo_.push_back(std::move(edit));
}

void PlainTextBox::selectAll()
{
    anchor_ = 0;
    cursor_ = int(text_.size());
    ShowCursor();
    CopyToSelectionClipboard();
    viewport()->update();
    AccessibleCaretMoved(this);
}

void PlainTextBox::copy() const
{
    if (HasSelection())
        QApplication::clipboard()->setText(selectedText());
}

void PlainTextBox::cut()
{
    if (!HasSelection())
        return;
    copy();
    DeleteSelection();
}

void PlainTextBox::paste()
{
    const QString text = QApplication::clipboard()->text();
    // A paste is a step of its own, which what is typed after it joins, as in Qt's
    // text boxes.
    if (!text.isEmpty())
        Replace(std::min(cursor_, anchor_), std::abs(cursor_ - anchor_), AsBoxText(text), Step::Inserted);
}

void PlainTextBox::CopyToSelectionClipboard() const
{
    QClipboard* clipboard = QApplication::clipboard();
    if (HasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

int PlainTextBox::PreviousCharacter(int position) const
{
    if (position <= 0)
        return 0;
    --position;
    if (position > 0 && text_.at(position).isLowSurrogate() && text_.at(position - 1).isHighSurrogate())
        --position;
    return position;
}

bool PlainTextBox::ParagraphIsRightToLeft(int position) const
{
    // The first strong character of the paragraph, looked for within a bounded reach.
    constexpr int kReach = 4096;
    const int from = std::max(0, position - kReach);
    const qsizetype lineEnd = QStringView(text_).mid(from, position - from).lastIndexOf(QLatin1Char('\n'));
    const int start = lineEnd < 0 ? from : from + int(lineEnd) + 1;
    const int end = std::min(int(text_.size()), start + kReach);
    for (int i = start; i < end && text_.at(i) != QLatin1Char('\n'); ++i) {
        if (IsPlainBoxCharacter(text_.at(i)) && text_.at(i).direction() != QChar::DirL)
            continue;
        switch (text_.at(i).direction()) {
        case QChar::DirL:
            return false;
        case QChar::DirR:
        case QChar::DirAL:
            return true;
        default:
            break;
        }
    }
    return false;
}

int PlainTextBox::GraphemeBoundary(int position, bool forward) const
{
    const int size = int(text_.size());
    const QChar* s = text_.constData();
    // Between two plain characters every position is a boundary.
    if (forward) {
        if (position >= size)
            return size;
        const int next = position + 1;
        if (IsPlainBoxCharacter(s[position]) && (next == size || IsPlainBoxCharacter(s[next])))
            return next;
    } else {
        if (position <= 0)
            return 0;
        const int previous = position - 1;
        if (IsPlainBoxCharacter(s[previous]) && (previous == 0 || IsPlainBoxCharacter(s[previous - 1])))
            return previous;
    }
    int from = std::max(0, position - kGraphemeWindow);
    int to = std::min(size, position + kGraphemeWindow);
    if (from > 0 && s[from].isLowSurrogate())
        --from;
    if (to < size && s[to].isLowSurrogate())
        ++to;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s + from, to - from);
    finder.setPosition(position - from);
    const qsizetype found = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    if (found < 0)
        return forward ? to : from;
    const int at = from + int(found);
    // Off the middle of a pair, the way the move goes.
    return forward && Whole(at) < at && at + 1 <= size ? at + 1 : Whole(at);
}

int PlainTextBox::GraphemeStartAt(int position, int start) const
{
    // Found from the characters up to the one at the position alone, within its line,
    // so that where a line is cut depends on nothing after it; and from a stretch of
    // Thai alone or of other text alone: Qt reads a stretch with Thai in it by Thai
    // cells only, cutting emoji sequences and even surrogate pairs there.
    const QChar* s = text_.constData();
    const bool thai = IsThaiCharacter(s[position]);
    int from = position;
    while (from > std::max(start, position - 32) && IsThaiCharacter(s[from - 1]) == thai)
        --from;
    if (from == position && position > start && (s[position].isMark() || s[position].category() == QChar::Other_Format))
        return GraphemeStartAt(position - 1, start); // a mark or joiner holds to what it follows
    const int to = std::min(int(text_.size()), position + (s[position].isHighSurrogate() ? 2 : 1));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s + from, to - from);
    finder.setPosition(position - from);
    int at = position;
    if (!finder.isAtBoundary()) {
        const qsizetype found = finder.toPreviousBoundary();
        at = found < 0 ? from : from + int(found);
    }
    return Whole(at);
}

int PlainTextBox::GraphemeEndFrom(int start, int end) const
{
    // As the line's cut, from the line's own characters, Thai or not.
    const QChar* s = text_.constData();
    const int limit = std::min(end, start + kGraphemeWindow);
    const bool thai = IsThaiCharacter(s[start]);
    int to = start + 1;
    while (to < limit && IsThaiCharacter(s[to]) == thai)
        ++to;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s + start, to - start);
    const qsizetype found = finder.toNextBoundary();
    int at = found <= 0 ? to : start + int(found);
    if (Whole(at) < at)
        ++at;
    // Marks and joiners of the other kind hold to it all the same.
    while (at < limit && (s[at].isMark() || s[at].category() == QChar::Other_Format))
        ++at;
    return std::min(end, at);
}

int PlainTextBox::Whole(int position) const
{
    // Qt's grapheme boundaries fall inside a surrogate pair in some scripts' runs (Thai):
    // a place is never there.
    return position > 0 && position < int(text_.size()) && text_.at(position).isLowSurrogate() &&
                   text_.at(position - 1).isHighSurrogate()
               ? position - 1
               : position;
}

int PlainTextBox::NextGrapheme(int position) const
{
    return GraphemeBoundary(position, true);
}

int PlainTextBox::PreviousGrapheme(int position) const
{
    return GraphemeBoundary(position, false);
}

int PlainTextBox::NextWord(int position) const
{
    const int size = int(text_.size());
    const QChar* s = text_.constData();
    int i = position;
    if (i < size && s[i] != QLatin1Char('\n')) {
        const BoxWordClass kind = WordClassOf(s[i]);
        if (kind != BoxWordClass::Space)
            while (i < size && s[i] != QLatin1Char('\n') && WordClassOf(s[i]) == kind)
                ++i;
    } else if (i < size) {
        // From a paragraph's end to the next one's start, spaces there or not.
        return i + 1;
    }
    while (i < size && s[i] != QLatin1Char('\n') && WordClassOf(s[i]) == BoxWordClass::Space)
        ++i;
    return i < size && s[i].isLowSurrogate() ? NextGrapheme(i) : i;
}

int PlainTextBox::PreviousWord(int position) const
{
    const QChar* s = text_.constData();
    int i = position;
    while (i > 0 && s[i - 1] != QLatin1Char('\n') && WordClassOf(s[i - 1]) == BoxWordClass::Space)
        --i;
    if (i > 0 && s[i - 1] != QLatin1Char('\n')) {
        const BoxWordClass kind = WordClassOf(s[i - 1]);
        while (i > 0 && s[i - 1] != QLatin1Char('\n') && WordClassOf(s[i - 1]) == kind)
            --i;
    } else if (i > 0 && i == position) {
        --i;
    }
    return i;
}

void PlainTextBox::MoveTo(int position, bool keepAnchor)
{
    cursor_ = Whole(std::clamp(position, 0, int(text_.size())));
    goalX_ = -1; // up and down set it again after the move
    if (!keepAnchor)
        anchor_ = cursor_;
    ShowCursor();
    RestartBlink();
    if (keepAnchor)
        CopyToSelectionClipboard();
    viewport()->update();
    AccessibleCaretMoved(this);
}

void PlainTextBox::RestartBlink()
{
    caretOn_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
}

void PlainTextBox::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == tripleClick_.timerId()) {
        tripleClick_.stop();
        return;
    }
    if (event->timerId() == blink_.timerId()) {
        caretOn_ = !caretOn_;
        viewport()->update(cursorRect(cursor_).adjusted(-1, 0, 1, 0));
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

void PlainTextBox::focusInEvent(QFocusEvent* event)
{
    RestartBlink();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void PlainTextBox::focusOutEvent(QFocusEvent* event)
{
    blink_.stop();
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

bool PlainTextBox::IsStandardEditKey(QKeyEvent* e) const
{
    static const QKeySequence::StandardKey keys[] = {
        QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
        QKeySequence::SelectAll, QKeySequence::Delete, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
        QKeySequence::MoveToNextChar, QKeySequence::MoveToPreviousChar, QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord, QKeySequence::MoveToNextLine, QKeySequence::MoveToPreviousLine,
        QKeySequence::MoveToNextPage, QKeySequence::MoveToPreviousPage, QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine, QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextChar, QKeySequence::SelectPreviousChar, QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord, QKeySequence::SelectNextLine, QKeySequence::SelectPreviousLine,
        QKeySequence::SelectNextPage, QKeySequence::SelectPreviousPage, QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine, QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument};
    for (QKeySequence::StandardKey key : keys)
        if (e->matches(key))
            return true;
    return false;
}

QString PlainTextBox::TypedText(const QKeyEvent* e)
{
    // As Qt's text boxes take a key: a format character (a joiner, a direction mark)
    // whatever the modifiers; else nothing with Control; else a printable or private
    // character, or one outside the basic plane whole. The rest of the key's text
    // comes with its first character.
    const QString text = e->text();
    if (text.isEmpty())
        return {};
    const QChar c = text.at(0);
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    bool taken = c.category() == QChar::Other_Format;
    if (!taken && modifiers != Qt::ControlModifier && modifiers != (Qt::ControlModifier | Qt::ShiftModifier))
        taken = c.isPrint() || c.category() == QChar::Other_PrivateUse ||
                (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
    return taken ? text : QString();
}

bool PlainTextBox::IsTyped(const QKeyEvent* e)
{
    // With Ctrl, Alt or Meta a key goes to the shortcuts first (Alt and a letter opens
    // a menu or presses a button); only one none of them takes comes to be typed.
    return !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !TypedText(e).isEmpty();
}

QString PlainTextBox::AsBoxText(QString text)
{
    // Line ends of every kind as "\n", as Qt's box reads them back.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == '\r' || u == 0x2028 || u == 0x2029)
            c = QLatin1Char('\n');
    }
    return text;
}

bool PlainTextBox::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & (Qt::AltModifier | Qt::MetaModifier));
        if (IsTyped(key) || IsStandardEditKey(key) ||
            (plain &&
             (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void PlainTextBox::keyPressEvent(QKeyEvent* e)
{
    EnsureWrapped();
    // As in Qt's text boxes: up and down keep to the place across the lines; past the
    // first or the last line a page goes no further, an arrow stays where it is, or
    // goes to the text's end with Shift.
    const auto lineMove = [this](int lines, bool keep, bool page) {
        const int line = lineOf(cursor_);
        const int last = int(starts_.size()) - 1;
        const int target = std::clamp(line + lines, 0, last);
        if (target == line) {
            if (keep && !page)
                MoveTo(lines < 0 ? 0 : int(text_.size()), true);
            return;
        }
        const qreal goal = goalX_ >= 0 ? goalX_ : XOf(line, cursor_);
        MoveTo(PositionAt(target, goal), keep);
        goalX_ = goal;
    };
    const auto lineEdge = [this](bool end) {
        const int line = lineOf(cursor_);
        if (!end)
            return starts_[size_t(line)];
        const int last = LineEnd(line);
        // At a soft wrap the end stays on this line, before its last character's end.
        if (last < int(text_.size()) && text_.at(last) != QLatin1Char('\n') && last > starts_[size_t(line)])
            return text_.at(last - 1).isSpace() ? last - 1 : last;
        return last;
    };

    if (e->matches(QKeySequence::Copy)) {
        copy();
    } else if (e->matches(QKeySequence::Cut)) {
        cut();
    } else if (e->matches(QKeySequence::Paste)) {
        paste();
    } else if (e->matches(QKeySequence::Undo)) {
        undo();
    } else if (e->matches(QKeySequence::Redo)) {
        redo();
    } else if (e->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (e->matches(QKeySequence::DeleteStartOfWord)) {
        if (!HasSelection())
            anchor_ = PreviousWord(cursor_);
        DeleteSelection();
    } else if (e->matches(QKeySequence::DeleteEndOfWord)) {
        if (!HasSelection())
            anchor_ = NextWord(cursor_);
        DeleteSelection();
    } else if (e->matches(QKeySequence::Delete)) {
        DeleteKey(NextGrapheme(cursor_));
    } else if (e->matches(QKeySequence::MoveToNextChar) || e->matches(QKeySequence::SelectNextChar) ||
               e->matches(QKeySequence::MoveToPreviousChar) || e->matches(QKeySequence::SelectPreviousChar)) {
        const bool keep = e->matches(QKeySequence::SelectNextChar) || e->matches(QKeySequence::SelectPreviousChar);
        // Right goes on through the text, or back in a right-to-left paragraph.
        const bool forward = (e->matches(QKeySequence::MoveToNextChar) || e->matches(QKeySequence::SelectNextChar)) !=
                             ParagraphIsRightToLeft(cursor_);
        if (HasSelection() && !keep)
            MoveTo(forward ? std::max(cursor_, anchor_) : std::min(cursor_, anchor_), false);
        else
            MoveTo(forward ? NextGrapheme(cursor_) : PreviousGrapheme(cursor_), keep);
    } else if (e->matches(QKeySequence::MoveToNextWord) || e->matches(QKeySequence::SelectNextWord) ||
               e->matches(QKeySequence::MoveToPreviousWord) || e->matches(QKeySequence::SelectPreviousWord)) {
        const bool keep = e->matches(QKeySequence::SelectNextWord) || e->matches(QKeySequence::SelectPreviousWord);
        const bool forward = (e->matches(QKeySequence::MoveToNextWord) || e->matches(QKeySequence::SelectNextWord)) !=
                             ParagraphIsRightToLeft(cursor_);
        MoveTo(forward ? NextWord(cursor_) : PreviousWord(cursor_), keep);
    } else if (e->matches(QKeySequence::MoveToNextLine) || e->matches(QKeySequence::SelectNextLine)) {
        lineMove(1, e->matches(QKeySequence::SelectNextLine), false);
    } else if (e->matches(QKeySequence::MoveToPreviousLine) || e->matches(QKeySequence::SelectPreviousLine)) {
        lineMove(-1, e->matches(QKeySequence::SelectPreviousLine), false);
    } else if (e->matches(QKeySequence::MoveToNextPage) || e->matches(QKeySequence::SelectNextPage)) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() + VisibleLines());
        lineMove(VisibleLines(), e->matches(QKeySequence::SelectNextPage), true);
    } else if (e->matches(QKeySequence::MoveToPreviousPage) || e->matches(QKeySequence::SelectPreviousPage)) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() - VisibleLines());
        lineMove(-VisibleLines(), e->matches(QKeySequence::SelectPreviousPage), true);
    } else if (e->matches(QKeySequence::MoveToStartOfLine) || e->matches(QKeySequence::SelectStartOfLine)) {
        MoveTo(lineEdge(false), e->matches(QKeySequence::SelectStartOfLine));
    } else if (e->matches(QKeySequence::MoveToEndOfLine) || e->matches(QKeySequence::SelectEndOfLine)) {
        MoveTo(lineEdge(true), e->matches(QKeySequence::SelectEndOfLine));
    } else if (e->matches(QKeySequence::MoveToStartOfDocument) || e->matches(QKeySequence::SelectStartOfDocument)) {
        MoveTo(0, e->matches(QKeySequence::SelectStartOfDocument));
    } else if (e->matches(QKeySequence::MoveToEndOfDocument) || e->matches(QKeySequence::SelectEndOfDocument)) {
        MoveTo(int(text_.size()), e->matches(QKeySequence::SelectEndOfDocument));
    } else if (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        DeleteKey(PreviousCharacter(cursor_));
    } else if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
               !(e->modifiers() & (Qt::AltModifier | Qt::MetaModifier))) {
        // A line end is a step that nothing typed after it joins; with Shift it is
        // typed as a character, as in Qt's text boxes.
        Replace(std::min(cursor_, anchor_), std::abs(cursor_ - anchor_), QStringLiteral("\n"),
                e->modifiers() & Qt::ShiftModifier ? Step::Typed : Step::Own);
    } else {
        if (const QString typed = TypedText(e); typed == QChar(QChar::ParagraphSeparator)) {
            // Typed as the line end it is.
            Replace(std::min(cursor_, anchor_), std::abs(cursor_ - anchor_), QStringLiteral("\n"), Step::Own);
        } else if (!typed.isEmpty()) {
            insertText(typed);
        } else {
            e->ignore();
            return;
        }
    }
    e->accept();
}

void PlainTextBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && tripleClick_.isActive() &&
        (e->position().toPoint() - tripleClickAt_).manhattanLength() < QApplication::startDragDistance()) {
        // A third click selects the paragraph with its line end, and a drag from it
        // goes by paragraphs, as in Qt's text boxes.
        tripleClick_.stop();
        const int at = PositionAt(e->position().toPoint());
        unitFrom_ = ParagraphStart(at);
        unitTo_ = NextParagraph(at);
        selectBy_ = SelectBy::Paragraph;
        selecting_ = true;
        anchor_ = unitFrom_;
        MoveTo(unitTo_, true);
        e->accept();
        return;
    }
    if (e->button() == Qt::LeftButton) {
        const int at = PositionAt(e->position().toPoint());
        if (!(e->modifiers() & Qt::ShiftModifier) && HasSelection() && at >= std::min(cursor_, anchor_) &&
            at <= std::max(cursor_, anchor_)) {
            // A press on the selection may start to drag it: the cursor moves only
            // when the button comes up without a drag.
            dragFrom_ = e->position().toPoint();
            dragPending_ = true;
        } else if (e->modifiers() & Qt::ShiftModifier) {
            // With Shift the selection grows as a drag from the last double or triple
            // click would, as in Qt's text boxes.
            selecting_ = true;
            ExtendTo(at, e->position().x() - kMargin);
        } else {
            MoveTo(at, false);
            selecting_ = true;
            selectBy_ = SelectBy::Character;
        }
    } else if (e->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        const QString text = QApplication::clipboard()->text(QClipboard::Selection);
        MoveTo(PositionAt(e->position().toPoint()), false);
        if (!text.isEmpty())
            insertText(text);
    }
    e->accept();
}

void PlainTextBox::mouseMoveEvent(QMouseEvent* e)
{
    if (dragPending_ && (e->buttons() & Qt::LeftButton) &&
        (e->position().toPoint() - dragFrom_).manhattanLength() >= QApplication::startDragDistance()) {
        dragPending_ = false;
        StartDrag();
        return;
    }
    if (!selecting_)
        return;
    QPoint at = e->position().toPoint();
    // Out of the box the view goes a line at each move, as a drag past the edge expects.
    if (at.y() < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    else if (at.y() > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
    at.setY(std::clamp(at.y(), 0, viewport()->height() - 1));
    ExtendTo(PositionAt(at), at.x() - kMargin);
}

void PlainTextBox::ExtendTo(int position, qreal x)
{
    switch (selectBy_) {
    case SelectBy::Character:
        MoveTo(position, true);
        break;
    case SelectBy::Word:
        ExtendByWords(position, x);
        break;
    case SelectBy::Paragraph:
        // The paragraphs from the first one to the one under the mouse, whole.
        if (position < unitFrom_) {
            anchor_ = unitTo_;
            MoveTo(ParagraphStart(position), true);
        } else if (position > unitTo_) {
            anchor_ = unitFrom_;
            MoveTo(NextParagraph(position), true);
        } else {
            anchor_ = unitFrom_;
            MoveTo(unitTo_, true);
        }
        break;
    }
}

void PlainTextBox::ExtendByWords(int position, qreal x)
{
    // As Qt's text boxes do after a double click: from the word first chosen to the end
    // of the word under the mouse nearer to it; over a space, a line's end, the start
    // of a paragraph or a word cut by a wrap the selection stays as it is.
    if (position >= unitFrom_ && position <= unitTo_) {
        anchor_ = unitFrom_;
        MoveTo(unitTo_, true);
        return;
    }
    bool found = true;
    const int from = WordStart(position, &found);
    const int to = WordEnd(from, &found);
    if (!found || from == to)
        return;
    const int line = lineOf(from);
    if (lineOf(to) != line)
        return;
    const qreal fromX = XOf(line, from);
    const qreal toX = XOf(line, to);
    if (x < fromX || x > toX)
        return;
    anchor_ = position < unitFrom_ ? unitTo_ : unitFrom_;
    MoveTo(x - fromX < toX - x ? from : to, true);
}

int PlainTextBox::WordStart(int position, bool* found) const
{
    const int start = ParagraphStart(position);
    const qsizetype lineEnd = text_.indexOf(QLatin1Char('\n'), position);
    const int end = lineEnd < 0 ? int(text_.size()) : int(lineEnd);
    if (position == start) {
        *found = false;
        return position;
    }
    const BoxWordClass before = ClickWordClassOf(text_.at(position - 1));
    if (position == end) {
        if (before != BoxWordClass::Word)
            *found = false;
    } else if (const BoxWordClass at = ClickWordClassOf(text_.at(position)); at != BoxWordClass::Space && at != before) {
        return position;
    }
    if (!*found)
        return position;
    // Back over spaces, then over the run before them.
    int i = position;
    while (i > start && ClickWordClassOf(text_.at(i - 1)) == BoxWordClass::Space)
        --i;
    if (i > start) {
        const BoxWordClass kind = ClickWordClassOf(text_.at(i - 1));
        while (i > start && ClickWordClassOf(text_.at(i - 1)) == kind)
            --i;
    }
    return i;
}

int PlainTextBox::WordEnd(int position, bool* found) const
{
    const int size = int(text_.size());
    if (position >= size || text_.at(position) == QLatin1Char('\n')) {
        *found = false;
        return position;
    }
    const BoxWordClass kind = ClickWordClassOf(text_.at(position));
    int i = position;
    if (kind != BoxWordClass::Space)
        while (i < size && text_.at(i) != QLatin1Char('\n') && ClickWordClassOf(text_.at(i)) == kind)
            ++i;
    return i < size && text_.at(i).isLowSurrogate() ? NextGrapheme(i) : i;
}

int PlainTextBox::ParagraphStart(int position) const
{
    return position > 0 ? int(text_.lastIndexOf(QLatin1Char('\n'), position - 1)) + 1 : 0;
}

int PlainTextBox::NextParagraph(int position) const
{
    const qsizetype end = text_.indexOf(QLatin1Char('\n'), position);
    return end < 0 ? int(text_.size()) : int(end) + 1;
}

void PlainTextBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && dragPending_) {
        dragPending_ = false;
        MoveTo(PositionAt(e->position().toPoint()), false);
        return;
    }
    if (e->button() == Qt::LeftButton && selecting_) {
        selecting_ = false;
        CopyToSelectionClipboard();
    }
}

void PlainTextBox::StartDrag()
{
    const int from = std::min(cursor_, anchor_);
    const int to = std::max(cursor_, anchor_);
    const QString dragged = text_.mid(from, to - from);
    auto* data = new QMimeData;
    data->setText(dragged);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    droppedHere_ = false;
    // A drop while the drag runs is this drag's: drags do not overlap.
    dragging_ = true;
    const QPointer<PlainTextBox> alive(this); // the drag's loop may close the pane
    const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    if (!alive)
        return;
    dragging_ = false;
    // Moved to another program: the text leaves this box. A move within the box was
    // made whole by the drop.
    if (done == Qt::MoveAction && !droppedHere_ && text_.mid(from, to - from) == dragged)
        Replace(from, to - from, QString(), Step::Own);
}

void PlainTextBox::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasText())
        e->acceptProposedAction();
    else
        e->ignore();
}

void PlainTextBox::dragMoveEvent(QDragMoveEvent* e)
{
    if (!e->mimeData()->hasText()) {
        e->ignore();
        return;
    }
    const int at = PositionAt(e->position().toPoint());
    // A selection dropped on itself stays where it is.
    if (dragging_ && e->dropAction() == Qt::MoveAction && at >= std::min(cursor_, anchor_) &&
        at <= std::max(cursor_, anchor_)) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
}

void PlainTextBox::dropEvent(QDropEvent* e)
{
    const QString text = AsBoxText(e->mimeData()->text());
    const int at = PositionAt(e->position().toPoint());
    const int from = std::min(cursor_, anchor_);
    const int to = std::max(cursor_, anchor_);
    const bool move = dragging_ && e->dropAction() == Qt::MoveAction;
    if (text.isEmpty() || (move && at >= from && at <= to)) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    if (move) {
        // One undo step: the stretch from the first place to the last, as it becomes.
        droppedHere_ = true;
        const int low = std::min(at, from);
        const int high = std::max(at, to);
        QString span = text_.mid(low, high - low);
        if (at < from) {
            span.remove(from - low, to - from);
            span.insert(at - low, text);
        } else {
            span.insert(at - low, text);
            span.remove(from - low, to - from);
        }
        Replace(low, high - low, span, Step::Own);
        // Its undo leaves the cursor where the text was dropped, as Qt's box does.
        undo_.back().caretUndone = at;
        anchor_ = at < from ? at : at - (to - from);
    } else {
        // A step of its own, which what is typed next joins, as a paste.
        Replace(at, 0, text, Step::Inserted);
        anchor_ = at;
    }
    // The cursor after the dropped text, as in Qt's text boxes.
    MoveTo(anchor_ + int(text.size()), false);
}

void PlainTextBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // A double click on the selection selects, and drags nothing.
    dragPending_ = false;
    // The word at the click as Qt's text boxes choose it: a run of letters or of
    // punctuation, the one before where the click is on spaces; nothing on spaces that
    // begin a paragraph, nor on a line end.
    bool found = true;
    const int from = WordStart(PositionAt(e->position().toPoint()), &found);
    const int to = WordEnd(from, &found);
    anchor_ = from;
    MoveTo(to, true);
    unitFrom_ = from;
    unitTo_ = to;
    // Where no word was found a drag goes by characters.
    selectBy_ = from < to ? SelectBy::Word : SelectBy::Character;
    selecting_ = true;
    tripleClick_.start(QApplication::doubleClickInterval(), this);
    tripleClickAt_ = e->position().toPoint();
}

void PlainTextBox::contextMenuEvent(QContextMenuEvent* e)
{
    // Qt's own texts, as its text boxes show them in the program's language.
    const auto label = [](const char* text, QKeySequence::StandardKey key) {
        const QString shown = QCoreApplication::translate("QWidgetTextControl", text);
        const QString keys = QKeySequence(key).toString(QKeySequence::NativeText);
        return keys.isEmpty() ? shown : shown + QLatin1Char('\t') + keys;
    };
    QMenu menu(this);
    menu.addAction(label("&Undo", QKeySequence::Undo), this, &PlainTextBox::undo)->setEnabled(!undo_.empty());
    menu.addAction(label("&Redo", QKeySequence::Redo), this, &PlainTextBox::redo)->setEnabled(!redo_.empty());
    menu.addSeparator();
    menu.addAction(label("Cu&t", QKeySequence::Cut), this, &PlainTextBox::cut)->setEnabled(HasSelection());
    menu.addAction(label("&Copy", QKeySequence::Copy), this, &PlainTextBox::copy)->setEnabled(HasSelection());
    menu.addAction(label("&Paste", QKeySequence::Paste), this, &PlainTextBox::paste)
        ->setEnabled(!QApplication::clipboard()->text().isEmpty());
    menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Delete"), this, &PlainTextBox::DeleteSelection)
        ->setEnabled(HasSelection());
    menu.addSeparator();
    menu.addAction(label("Select All", QKeySequence::SelectAll), this, &PlainTextBox::selectAll)
        ->setEnabled(!text_.isEmpty());
    menu.exec(e->globalPos());
}

void PlainTextBox::inputMethodEvent(QInputMethodEvent* e)
{
    const QString commit = AsBoxText(e->commitString());
    // As Qt's text boxes take an input method's event: anything it gives or composes
    // anew takes the selection out first; its text then replaces the stretch it names
    // around the cursor (at the cursor where that lies outside the text), all one undo
    // step, and the cursor stays before a stretch past it.
    const bool taking = !commit.isEmpty() || e->preeditString() != preedit_ || e->replacementLength() > 0;
    const bool replacing = !commit.isEmpty() || e->replacementLength() > 0;
    if (taking && (HasSelection() || replacing)) {
        const int size = int(text_.size());
        const int selFrom = std::min(cursor_, anchor_);
        const int selTo = std::max(cursor_, anchor_);
        // Within the text with the selection taken out.
        const int rest = size - (selTo - selFrom);
        int from = selFrom;
        int to = selFrom;
        if (replacing) {
            const qint64 start = qint64(selFrom) + e->replacementStart();
            if (start >= 0 && start <= rest)
                from = int(start);
            const qint64 end = qint64(from) + e->replacementLength();
            to = end >= from && end <= rest ? int(end) : from;
            // Nothing to put in nor to take out: only the selection goes.
            if (to == from && commit.isEmpty())
                from = to = selFrom;
            // A character outside the basic plane is replaced whole or not at all.
            const auto restAt = [&](int i) { return text_.at(i < selFrom ? i : i + (selTo - selFrom)); };
            const auto splits = [&](int i) { return i > 0 && i < rest && restAt(i).isLowSurrogate() && restAt(i - 1).isHighSurrogate(); };
            if (splits(from))
                --from;
            if (splits(to))
                ++to;
        }
        // The two as one stretch of the text as it stands.
        const int removed = selTo - selFrom;
        const int low = removed > 0 ? std::min(selFrom, from <= selFrom ? from : from + removed) : from;
        const int high = removed > 0 ? std::max(selTo, to < selFrom ? to : to + removed) : to;
        QString after = text_.mid(low, high - low);
        after.remove(selFrom - low, removed);
        after.replace(from - low, to - from, commit);
        const int caret = selFrom < from ? selFrom : selFrom >= to ? selFrom + int(commit.size()) - (to - from)
                                                                   : from + int(commit.size());
        if (high > low || !after.isEmpty()) {
            const int before = cursor_;
            const bool backwards = cursor_ < anchor_;
            Replace(low, high - low, after, Step::Inserted);
            // Its undo leaves the cursor where Qt's does: after the stretch replaced where
            // that began at the cursor (a selection made backwards coming back before
            // it), else after the selection that came back, or where it was.
            const bool atCursor = removed > 0 ? backwards && from == selFrom : before == from;
            undo_.back().caretUndone = atCursor ? to + removed : removed > 0 ? selTo : before;
            // Done again, after the text given where that is not the stretch's end.
            if (from + commit.size() != low + after.size())
                undo_.back().caretRedone = from + int(commit.size());
            // Typing joins a commit only where it gave no line end.
            if (commit.contains(QLatin1Char('\n')))
                undo_.back().takesTyping = false;
            MoveTo(caret, false);
        }
    }
    preedit_ = e->preeditString();
    viewport()->update();
    e->accept();
}

QVariant PlainTextBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return cursorRect(cursor_).translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImSurroundingText: {
        const int line = lineOf(cursor_);
        return text_.mid(starts_[size_t(line)], LineEnd(line) - starts_[size_t(line)]);
    }
    case Qt::ImCursorPosition:
        return cursor_ - starts_[size_t(lineOf(cursor_))];
    case Qt::ImAnchorPosition:
        return std::max(0, anchor_ - starts_[size_t(lineOf(cursor_))]);
    case Qt::ImCurrentSelection:
        return selectedText();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

} // namespace korva
