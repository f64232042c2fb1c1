#pragma once

// Test-only area kinds and a project builder for the card data compiler: each fake
// area hands the compiler a fixed CardContent, so every byte of the file is known.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <QString>

#include "content/areakind.h"
#include "canvas/korvaview.h"
#include "content/cardcontent.h"
#include "compiler/cardsources.h"
#include "compiler/compilecarddata.h"
#include "compiler/compileprogress.h"
#include "content/pacer.h"
#include "content/sensor/sensorcrol.h"
#include "platform/dialogs.h"

namespace cardtest {

using korva::CardBorder;
using korva::CardContent;
using korva::CControlWindow;
using korva::CLEDView;

// "01 00 ff" -> bytes.
inline std::vector<std::uint8_t> Hex(const std::string& text)
{
    std::vector<std::uint8_t> out;
    int nibbles = 0;
    unsigned value = 0;
    for (char c : text) {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        if (v < 0)
            continue;
        value = value * 16 + unsigned(v);
        if (++nibbles == 2) {
            out.push_back(std::uint8_t(value));
            nibbles = 0;
            value = 0;
        }
    }
    return out;
}

inline std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::vector<std::uint8_t> Zeros(std::size_t n)
{
    return std::vector<std::uint8_t>(n, 0);
}

inline std::vector<std::uint8_t> Pattern(std::size_t n, int seed)
{
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::uint8_t((i * 7 + std::size_t(seed) * 13 + 1) & 0xFF);
    return out;
}

inline std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t n)
{
    if (at > bytes.size() || n > bytes.size() - at)
        return {};
    return {bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + n)};
}

inline std::int32_t Int32At(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    if (at + 4 > bytes.size())
        return 0;
    return std::int32_t(std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8)
                        | (std::uint32_t(bytes[at + 2]) << 16) | (std::uint32_t(bytes[at + 3]) << 24));
}

// An area of any kind: its Compile hands over Card and counts the calls.
class FakeArea : public CControlWindow {
public:
    CardContent Card;
    int Compiles = 0;
    // Not empty: the area cannot be compiled, for this reason.
    QString Failure;
    // Its compile finds no memory (std::bad_alloc).
    bool NoMemory = false;
};

// The compiler's sources for fake areas: each fake's Card, and the border data kept
// per owner key.
class FakeSources : public korva::CardSources {
public:
    bool CompileArea(int, CControlWindow& area, CardContent& out, QString* error) override
    {
        auto* fake = dynamic_cast<FakeArea*>(&area);
        if (!fake)
            return true;
        ++fake->Compiles;
        if (fake->NoMemory)
            throw std::bad_alloc();
        if (!fake->Failure.isEmpty()) {
            if (error)
                *error = fake->Failure;
            return false;
        }
        out = fake->Card;
        return true;
    }
    bool CompileBorder(CControlWindow& owner, CardBorder& out) override { return Border(owner.Key, out); }
    bool CompileBorder(CLEDView& owner, CardBorder& out) override { return Border(owner.Key, out); }

    std::map<QString, CardBorder> Borders;
    std::map<QString, int> BorderCompiles;
    bool BorderFails = false;

private:
    bool Border(const QString& key, CardBorder& out)
    {
        ++BorderCompiles[key];
        auto it = Borders.find(key);
        out = it == Borders.end() ? CardBorder{} : it->second;
        return !BorderFails;
    }
};

// Pace steps as the progress window would see them.
class RecordingProgress : public korva::CompileProgress {
public:
    void ShowProgress() override { events.push_back("show"); }
    void StepProgress(int total, int data, const QString& text) override
    {
        events.push_back("step " + std::to_string(total) + " " + std::to_string(data));
        lastText = text;
        if (total == 1)
            ++paceSteps;
    }
    void CloseProgress() override { events.push_back("close"); }

    std::vector<std::string> events;
    QString lastText;
    int paceSteps = 0;
};

class CountingPacer : public korva::Pacer {
public:
    void Wait(int ms) override
    {
        ++waits;
        total += ms;
    }
    int waits = 0;
    int total = 0;
};

// Builds projects of fake areas on a view.
class ProjectBuilder {
public:
    explicit ProjectBuilder(korva::CKORVAView& view) : view_(view) {}

    CLEDView& AddProgram()
    {
        auto& slot = view_.ProgramArray;
        ++slot.HighestIndex;
        ++slot.RunningNumber;
        auto program = std::make_unique<CLEDView>(&view_);
        program->Key = QStringLiteral("LED,%1").arg(slot.RunningNumber);
        program->Name = QStringLiteral("P%1").arg(slot.RunningNumber);
        program->PlayMode = korva::PlaySequential;
        program->FixedLength = 300;
        program->StartDate = korva::OleDateTime(2024, 3, 5, 0, 0, 0);
        program->EndDate = korva::OleDateTime(2024, 12, 31, 0, 0, 0);
        program->StartTime = korva::OleDateTime(1899, 12, 30, 8, 30, 0);
        program->EndTime = korva::OleDateTime(1899, 12, 30, 17, 45, 0);
        program->Weekdays = 127;
        CLEDView& ref = *program;
        slot.Array.push_back(std::move(program));
        return ref;
    }

    FakeArea& Add(CLEDView& program, int kind, int x, int y, int w, int h)
    {
        auto area = std::make_unique<FakeArea>();
        FakeArea& ref = *area;
        Attach(program, kind, std::move(area), x, y, w, h);
        return ref;
    }

    template <typename Placeholder>
    Placeholder& AddPlaceholder(CLEDView& program, int kind, int x, int y, int w, int h)
    {
        auto area = std::make_unique<Placeholder>();
        Placeholder& ref = *area;
        Attach(program, kind, std::move(area), x, y, w, h);
        return ref;
    }

    // A border item standing for the border of owner (an area or a program key).
    CControlWindow& AddBorderItem(CLEDView& program, const QString& ownerKey)
    {
        auto item = std::make_unique<CControlWindow>();
        CControlWindow& ref = *item;
        Attach(program, korva::KindFrameManage, std::move(item), 0, 0, 0, 0);
        ref.OwnerKey = ownerKey;
        return ref;
    }

private:
    void Attach(CLEDView& program, int kind, std::unique_ptr<CControlWindow> area, int x, int y, int w, int h)
    {
        auto& slot = view_.AreaSlot(kind);
        ++slot.HighestIndex;
        ++slot.RunningNumber;
        area->Key = QString::fromLatin1(korva::KindWord(kind)) + QString::number(slot.RunningNumber);
        area->Name = area->Key;
        area->ProgramKey = program.Key;
        area->ProgramPos = QPoint(x, y);
        area->Width = w;
        area->Height = h;
        area->SetProgram(&program);
        program.WindowKeys.append(area->Key);
        program.WindowCount = int(program.WindowKeys.size());
        slot.Array.push_back(std::move(area));
    }

    korva::CKORVAView& view_;
};

// The file a compile makes, without the dialog, the pace or a file on disk.
std::vector<std::uint8_t> BuildCard(korva::CKORVAView& view, korva::CardSources& sources, QString* error = nullptr);

// Walks a card data file: every offset inside the file and inside its section, every
// program entry pointing at its block, blocks and sections adding up to the file.
// Empty when the file holds together, else the first fault found.
struct CardFileSummary {
    int programs = 0;
    std::vector<int> areasPerProgram;
    int pageRecords = 0;
    int pieces = 0;
};
std::string ValidateCardFile(const std::vector<std::uint8_t>& file, bool vertical, CardFileSummary* summary = nullptr);

} // namespace cardtest
