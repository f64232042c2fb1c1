#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "content/areakind.h"
#include "canvas/korvaview.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "platform/messages.h"
#include "shell/controlwindow.h"
#include "shell/records.h"

namespace canvastest {

// A 24-bit Windows bitmap of one colour, written byte by byte (folders made).
void WriteSolidBmp(const QString& path, int w, int h, korva::ColorRef c);

// A pane's working copy: the area's own record with `set` applied, sent with the
// pane's message and the field's code, as the pane sends it.
void SendFromPane(korva::CKORVAView& view, const QString& key, int code,
                  const std::function<void(korva::CControlWindow&)>& set);

// An area kind of the tests: counts its drawing and page rebuilds, and marks its
// top-left pixel when it draws so a test can see that Draw ran on the canvas.
struct TestArea : korva::CControlWindow {
    int draws = 0;
    int rebuilds = 0;
    korva::ColorRef ink = 0x123456;
    void Draw() override;
    void RebuildPages() override { ++rebuilds; }
};

// The add-command line of a test kind: 64 x 32, named like a static text.
korva::AreaKind TestKind(unsigned flags = korva::AreaKind::AddSizeNotice, int width = 64, int height = 32);

// Stands in for the main frame and its program tree: keeps every message, and keeps
// the tree's nodes the way the tree pane does, answering deletes with the delete
// record as the tree does (the view is reached through the record's objects).
struct TreeFrame : korva::MessageTarget {
    struct Sent {
        korva::UINT message;
        korva::WPARAM wParam;
        korva::LPARAM lParam;
        korva::TREEITEM item;
    };
    struct Node {
        QString key;
        QString text;
        QString level;
        QString parentKey; // the program's key for an area node
        int image = 0;
    };

    korva::CKORVAView* view = nullptr;
    std::vector<Sent> sent;
    std::vector<Node> nodes;
    QString selectedKey;
    // The tree reports a program selection back to the view, as the tree pane does.
    bool echoProgramSelection = true;
    // Delete requests are confirmed.
    bool confirmDelete = true;
    // What the frame's panes do with a message, when a test gives it: run after the
    // message is kept.
    std::function<void(korva::UINT message, korva::WPARAM wParam, korva::LPARAM lParam)> panes;

    korva::LRESULT windowProc(korva::UINT message, korva::WPARAM wParam, korva::LPARAM lParam) override;

    int Count(korva::UINT message) const;
    std::vector<Sent> Of(korva::UINT message) const;
    const Node* NodeOf(const QString& key) const;
    void Clear() { sent.clear(); }
};

// Every program and area of the view, as the tree shows them: (key, parent key).
std::vector<std::pair<QString, QString>> ViewItems(const korva::CKORVAView& view);
std::vector<std::pair<QString, QString>> TreeItems(const TreeFrame& frame);

// A view with a program folder of its own, a screen of the given size, a window
// of 800 x 600, a fake tree and scripted dialogs; one program added.
struct ViewRig {
    QTemporaryDir dir;
    korva::ScriptedDialogs dialogs;
    TreeFrame frame;
    std::unique_ptr<korva::CKORVAView> view;

    explicit ViewRig(int width = 128, int height = 64, bool addProgram = true);
    korva::CLEDView& Program(int i = -1) const;
    // An area of the test kind in a slot (static text by default) of the current program.
    TestArea* Add(int kind = korva::KindStaticText, korva::AreaKind ops = TestKind());
    // Mouse messages as the canvas window sends them (client points).
    void Press(int x, int y);
    void Move(int x, int y, korva::WPARAM flags = korva::CKORVAView::MK_LBUTTON);
    void Release(int x, int y);
    void Drag(QPoint from, QPoint to, int steps = 4);
};

} // namespace canvastest
