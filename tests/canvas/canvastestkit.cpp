/*
 * Support for canvas tests: a recording tree frame, a rig that builds a view, mouse helpers and a
 * bitmap writer. TreeFrame logs every message the view sends it, keeps a list of nodes, and
 * answers additions, selections and deletions by sending UM_SELECTITEM records back to the view,
 * as the project tree does. ViewRig builds a CKORVAView over its dialogs and that frame, in a
 * temporary folder, with the screen size given and by default one program. Press, Move, Release
 * and Drag turn points into the view's mouse messages. ViewItems and TreeItems list keys with
 * parent keys, sorted, so the view and the tree can be compared.
 */
#include "canvastestkit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "canvas/canvasedit.h"
#include "platform/painter.h"
#include "shell/ledview.h"
#include "shell/projectmodel.h"

using namespace korva;

namespace canvastest {

namespace {


// Only these messages carry a TREEITEM pointer in lParam; for any other message, lParam is never
// read as one.
bool Carries(UINT message)
{
    switch (message) {
    case UM_TREECOMMAND:
    case UM_SIZELABEL:
    case UM_SELECTTREEITEM:
    case UM_DELETEITEMS:
    case UM_MAINWINDOW:
    case UM_MAINWINDOWMARK:
    case UM_AREAMOVED:
        return true;
    default:
        return false;
    }
}

} // namespace

// The caller's edits go to a clone, never to the area itself, so the view meets the change as a
// pane reports it. The code is passed as wParam with the kind's pane message. A failed ASSERT just
// returns early.
void SendFromPane(CKORVAView& view, const QString& key, int code, const std::function<void(CControlWindow&)>& set)
{
    CControlWindow* area = view.FindArea(key);
    ASSERT_NE(area, nullptr) << key.toStdString();
    const AreaKind* kind = AreaKindOf(ProjectModel::KindOfKey(key));
    ASSERT_NE(kind, nullptr);
    std::unique_ptr<CControlWindow> copy = kind->clone(*area);
    ASSERT_NE(copy, nullptr);
    set(*copy);
    view.windowProc(kind->paneMessage, WPARAM(code), toLParam(copy.get()));
}

void WriteSolidBmp(const QString& path, int w, int h, ColorRef c)
{
    // Each BMP row is padded to a multiple of four bytes: width 8 gives 24, and width 5 gives 15
    // rounded up to 16.
    const int stride = (w * 3 + 3) & ~3;
    QByteArray out("BM");
    // BMP fields are little-endian, so the low byte is appended first.
    auto u16 = [&](int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto u32 = [&](int v) { u16(v & 0xFFFF); u16((v >> 16) & 0xFFFF); };
    // File size is the 54-byte header (14 for the file, 40 for the info header) plus the padded
    // rows.
    u32(54 + stride * h);
    u32(0);
    u32(54);
    u32(40);
    u32(w);
    u32(h);
    u16(1);
    u16(24);
    // Compression, image size, both resolutions and the two colour counts are all zero, which
    // means uncompressed.
    for (int i = 0; i < 6; ++i)
        u32(0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            out.append(char(BlueOf(c))).append(char(GreenOf(c))).append(char(RedOf(c)));
        out.append(QByteArray(stride - w * 3, '\0'));
    }
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(out);
}

void TestArea::Draw()
{
    // Draw is counted even when there is nothing to paint on, so tests can check that a draw was
    // asked for.
    ++draws;
    if (!Program || !Program->View || !ink)
        return;
    // Marks one pixel, one step inside the area's screen corner, in its ink colour.
    Program->View->CanvasSurface().SetPixel(ScreenPos.x() + 1, ScreenPos.y() + 1, ink);
}

AreaKind TestKind(unsigned flags, int width, int height)
{
    AreaKind ops{};
    ops.word = "StaticText,";
    ops.create = [] { return std::unique_ptr<CControlWindow>(new TestArea()); };
    ops.flags = flags;
    ops.addNameSlot = 474;
    ops.addWidth = width;
    ops.addHeight = height;
    return ops;
}

int TreeFrame::Count(UINT message) const
{
    int n = 0;
    for (const Sent& s : sent)
        n += s.message == message;
    return n;
}

std::vector<TreeFrame::Sent> TreeFrame::Of(UINT message) const
{
    std::vector<Sent> out;
    for (const Sent& s : sent)
        if (s.message == message)
            out.push_back(s);
    return out;
}

const TreeFrame::Node* TreeFrame::NodeOf(const QString& key) const
{
    for (const Node& n : nodes)
        if (n.key == key)
            return &n;
    return nullptr;
}

LRESULT TreeFrame::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    Sent s{message, wParam, lParam, {}};
    if (Carries(message) && lParam)
        s.item = *fromLParam<TREEITEM>(lParam);
    sent.push_back(s);
    // A local copy, because the lambdas below can send messages back while this call is still
    // running.
    const TREEITEM item = s.item;

    // Echoes a program selection to the view as a level "two" record. It does nothing when echoing
    // is off or no view is set.
    auto reportProgram = [&](const QString& key) {
        if (!echoProgramSelection || !view)
            return;
        TREEITEM record;
        record.Level = QStringLiteral("two");
        record.Key = key;
        record.Program = view->FindProgram(key);
        if (record.Program)
            record.Text = record.Program->Name;
        sendMessage(view, UM_SELECTITEM, 0, toLParam(&record));
    };
    auto removeNode = [&](const QString& key) {
        // Removes the node and its direct children, those whose parentKey is the key.
        std::erase_if(nodes, [&](const Node& n) { return n.key == key || n.parentKey == key; });
    };
    auto deleteRecord = [&](const Node& node) {
        TREEITEM record;
        // The level gets a "DEL" prefix, e.g. "DELtwo" for a program.
        record.Level = QStringLiteral("DEL") + node.level;
        record.Key = node.key;
        record.Text = node.text;
        record.ProgramText = node.parentKey;
        if (view) {
            record.Area = node.level == QLatin1String("three") ? view->FindArea(node.key) : nullptr;
            record.Program = view->FindProgram(node.level == QLatin1String("two") ? node.key : node.parentKey);
        }
        sendMessage(view, UM_SELECTITEM, 0, toLParam(&record));
    };

    switch (message) {
    case UM_TREECOMMAND:
        if (item.Level == QLatin1String("two") && item.Program) {
            nodes.push_back({item.Program->Key, item.Program->Name, item.Level, QString(), item.Image});
            selectedKey = item.Program->Key;
            reportProgram(selectedKey);
        } else if (item.Level == QLatin1String("three") && item.Area) {
            nodes.push_back({item.Area->Key, item.Area->Name, item.Level, item.Area->ProgramKey, item.Image});
            // Border-manager nodes enter the tree but never take the selection.
            if (!item.Area->Key.startsWith(QLatin1String("FrameManage,")))
                selectedKey = item.Area->Key;
        } else if (item.Level == QLatin1String("DEL")) {
            const Node* selected = NodeOf(selectedKey);
            // A delete is refused when nothing is selected, confirmation is off, or a
            // border-manager node is selected.
            if (!selected || !confirmDelete || selected->key.startsWith(QLatin1String("FrameManage,")))
                break;
            const Node node = *selected;
            // Without a positive ProgramCount a program node is kept.
            if (node.level == QLatin1String("two") && item.ProgramCount <= 0)
                break;
            if (node.level == QLatin1String("three") && view) {
                const CControlWindow* area = view->FindArea(node.key);
                // A bordered area first gets a border-off notice, so the view drops its border
                // item before the area itself goes.
                if (area && area->BorderOn) {
                    FRAMENOTICE notice = BorderOffNotice(*area);
                    sendMessage(view, UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&notice));
                }
            }
            deleteRecord(node);
            removeNode(node.key);
            // The neighbouring program node becomes selected and is reported.
            selectedKey.clear();
            // After a program is deleted, the first program left is chosen; after an area, its
            // parent program.
            for (const Node& n : nodes)
                if (n.level == QLatin1String("two") &&
                    (node.level == QLatin1String("two") || n.key == node.parentKey)) {
                    selectedKey = n.key;
                    reportProgram(n.key);
                    break;
                }
        }
        break;
    case UM_SELECTTREEITEM:
        selectedKey = item.Key;
        if (item.Level == QLatin1String("two"))
            reportProgram(item.Key);
        break;
    case UM_SIZELABEL:
        // Size labels only rename nodes already present, at level two or three.
        for (Node& n : nodes)
            if (n.key == item.Key && (item.Level == QLatin1String("two") || item.Level == QLatin1String("three")))
                n.text = item.Text;
        break;
    case UM_DELETEITEMS: {
        // The key comes from the area when one is given; the node is copied because removeNode
        // invalidates the pointer.
        const QString key = item.Area ? item.Area->Key : item.Key;
        if (const Node* node = NodeOf(key)) {
            const Node copy = *node;
            deleteRecord(copy);
            removeNode(copy.key);
        }
        break;
    }
    case UM_MAINWINDOW:
        // Image 2 marks the main window's node; the mark message uses 3.
        for (Node& n : nodes)
            if (n.key == item.MainWindowKey)
                n.image = 2;
        break;
    case UM_MAINWINDOWMARK:
        for (Node& n : nodes)
            if (n.key == item.MainWindowKey)
                n.image = 3;
        break;
    case UM_CLEARTREE:
        nodes.clear();
        selectedKey.clear();
        break;
    default:
        break;
    }
    // The panes hook sees every message after the frame has handled it.
    if (panes)
        panes(message, wParam, lParam);
    return 0;
}

std::vector<std::pair<QString, QString>> ViewItems(const CKORVAView& view)
{
    std::vector<std::pair<QString, QString>> out;
    // Programs get an empty parent and areas their ProgramKey, matching the pairs TreeItems builds
    // from nodes.
    for (const auto& program : view.ProgramArray.Array)
        out.emplace_back(program->Key, QString());
    for (int kind = KindStaticText; kind < KindCount; ++kind)
        for (const auto& area : view.AreaSlot(kind).Array)
            out.emplace_back(area->Key, area->ProgramKey);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::pair<QString, QString>> TreeItems(const TreeFrame& frame)
{
    std::vector<std::pair<QString, QString>> out;
    for (const auto& node : frame.nodes)
        out.emplace_back(node.key, node.parentKey);
    std::sort(out.begin(), out.end());
    return out;
}

ViewRig::ViewRig(int width, int height, bool addProgram)
{
    view = std::make_unique<CKORVAView>(&dialogs, &frame);
    // Lets the frame send records back to the view.
    frame.view = view.get();
    view->SetProgramFolder(dir.path());
    view->SetDocumentsFolder(dir.path());
    view->LedParameters.LedWidth = width;
    view->LedParameters.LedHeight = height;
    // Empty, so an exit command in a test leaves the process running.
    view->WindowSize = QSize(800, 600);
    view->QuitApplication = [] {};
    if (addProgram)
        view->OnAddProgram();
}

CLEDView& ViewRig::Program(int i) const
{
    // A negative index means the selected program.
    return *view->ProgramArray.At(i < 0 ? view->ProgramArray.SelectedIndex : i);
}

TestArea* ViewRig::Add(int kind, AreaKind ops)
{
    // The cast holds only when the ops create TestArea objects, as TestKind's do.
    return static_cast<TestArea*>(view->AddArea(kind, ops));
}

void ViewRig::Press(int x, int y)
{
    sendMessage(view.get(), CKORVAView::WM_LBUTTONDOWN, CKORVAView::MK_LBUTTON,
                CKORVAView::PointToLParam(QPoint(x, y)));
}

void ViewRig::Move(int x, int y, WPARAM flags)
{
    sendMessage(view.get(), CKORVAView::WM_MOUSEMOVE, flags, CKORVAView::PointToLParam(QPoint(x, y)));
}

void ViewRig::Release(int x, int y)
{
    sendMessage(view.get(), CKORVAView::WM_LBUTTONUP, 0, CKORVAView::PointToLParam(QPoint(x, y)));
}

void ViewRig::Drag(QPoint from, QPoint to, int steps)
{
    Move(from.x(), from.y(), 0);
    Press(from.x(), from.y());
    // The first drag step stays on the press point, so a resize starts where the
    // pointer hovered.
    for (int i = 0; i <= steps; ++i) {
        // Drag sends steps+1 moves, from the start point to the end point; with 2 steps the middle
        // one lies halfway, rounded.
        const QPoint p = from + (to - from) * i / steps;
        Move(p.x(), p.y());
    }
    Release(to.x(), to.y());
}

} // namespace canvastest
