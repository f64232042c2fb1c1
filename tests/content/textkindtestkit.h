#pragma once

// A view with one program for the text kinds to live in, a main frame that keeps
// every size label, and byte helpers for the card data and the project records.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>

#include "canvas/korvaview.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "shell/controlwindow.h"
#include "shell/ledview.h"
#include "shell/records.h"
#include "texts/uitexttable.h"

namespace korva::testkit {

struct RecordingFrame : MessageTarget {
    struct Label {
        QString Level;
        QString Text;
        QString Key;
    };
    std::vector<Label> Labels;
    LRESULT windowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == UM_SIZELABEL && lParam) {
            const auto* item = fromLParam<TREEITEM>(lParam);
            Labels.push_back({item->Level, item->Text, item->Key});
        }
        return 0;
    }
};

// Gives a view its one program, "LED,0" ("节目0"), selected and current.
inline CLEDView* AddProgram(CKORVAView& view)
{
    auto p = std::make_unique<CLEDView>(&view);
    p->Key = QStringLiteral("LED,0");
    p->Name = QStringLiteral("节目0");
    p->ViewWindow = &view;
    CLEDView* program = p.get();
    view.ProgramArray.Array.push_back(std::move(p));
    view.ProgramArray.HighestIndex = 0;
    view.ProgramArray.SelectedIndex = 0;
    view.CurrentProgramKey = program->Key;
    return program;
}

// Places an area at (x, y) of the program, w x h, and attaches it to the view; the
// key is its name too.
template <typename T>
T& AttachArea(CKORVAView& view, CLEDView* program, T& area, const QString& key, int x, int y, int w, int h);

struct TextView {
    RecordingFrame frame;
    CKORVAView view{nullptr, &frame};
    CLEDView* program = nullptr;

    TextView()
    {
        UiTexts().SetBuiltinTexts();
        program = AddProgram(view);
        view.LedParameters.Color = OneColor;
        view.LedParameters.LedType = PosterLed;
    }

    // Places an area at (x, y) of the program, w x h, and attaches it.
    template <typename T>
    T& Attach(T& area, const QString& key, int x, int y, int w, int h)
    {
        return AttachArea(view, program, area, key, x, y, w, h);
    }
};

// Detached areas (a pane's working copy) lie in no view.
template <typename T>
void Place(T& area, int w, int h)
{
    area.Width = w;
    area.Height = h;
}

template <typename T>
T& AttachArea(CKORVAView& view, CLEDView* program, T& area, const QString& key, int x, int y, int w, int h)
{
    area.Key = area.Name = key;
    area.ProgramKey = program->Key;
    area.ProgramPos = QPoint(x, y);
    Place(area, w, h);
    area.ViewWindow = &view;
    area.SetProgram(program);
    return area;
}

inline std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(std::uint8_t(v));
    return out;
}

inline std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& data, std::size_t from, std::size_t count)
{
    return {data.begin() + std::ptrdiff_t(from), data.begin() + std::ptrdiff_t(from + count)};
}

template <typename T>
QByteArray Store(T& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        Archive ar(&buffer, Archive::Mode::Store);
        object.Serialize(ar);
        ar.Close();
    }
    return bytes;
}

template <typename T>
void Load(T& object, const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Archive ar(&buffer, Archive::Mode::Load);
    object.Serialize(ar);
}

} // namespace korva::testkit
