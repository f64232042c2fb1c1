/*
 * Base of the clock kinds' property panes. It owns a working copy of the kind's area and builds
 * the shared property column, style buttons, open button and border block. Each change goes to the
 * area's view as the layout's message, with a code and the copy. Incoming messages load an area
 * into the controls under a LoadGuard, so only user edits send; edits registered with EchoOnLoad
 * are rerun after a load when their text changed. Subclasses build their controls, call
 * ApplyTexts, and supply ApplyKindTexts and LoadKind.
 */
#include "content/clock/ui/clockpane.h"

#include <typeinfo>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "content/text/ui/paneborderblock.h"
#include "platform/atoi.h"
#include "platform/qt/qtdialogs.h"
#include "shell/controlwindow.h"
#include "shell/records.h"
#include "shell/ui/widgets/colorselectcombobox.h"
#include "shell/ui/widgets/controlbutton.h"
#include "texts/uitexttable.h"

namespace korva {

// dialogs_ starts out pointing at a QtDialogs that the pane owns; the folder passes through
// pane::ProgramFolderOr.
CClockPane::CClockPane(ClockPaneLayout layout, std::unique_ptr<CControlWindow> copy, const QString& programFolder,
                       QWidget* parent)
    : PaneWindow(parent),
      layout_(std::move(layout)),
      copy_(std::move(copy)),
      programFolder_(pane::ProgramFolderOr(programFolder))
{
    ownDialogs_ = std::make_unique<QtDialogs>(this);
    dialogs_ = ownDialogs_.get();
}

CClockPane::~CClockPane() = default;

QWidget* CClockPane::Control(int id) const
{
    // A control is found by its object name, "c" followed by its id.
    return findChild<QWidget*>(QStringLiteral("c%1").arg(id));
}

void CClockPane::BuildPropertyColumn()
{
    edits_ = pane::BuildPropertyColumn(this, {layout_.nameId, layout_.xId, layout_.yId, layout_.widthId, layout_.heightId});

    // User edits only: a load writes the controls and sends nothing.
    connect(edits_.name, &QLineEdit::textEdited, this, &CClockPane::OnName);
    connect(edits_.x, &QLineEdit::editingFinished, this, &CClockPane::OnX);
    // With yOnChange, Y is sent on every keystroke instead of when editing finishes.
    if (layout_.yOnChange)
        connect(edits_.y, &QLineEdit::textEdited, this, &CClockPane::OnY);
    else
        connect(edits_.y, &QLineEdit::editingFinished, this, &CClockPane::OnY);
    // With echoLoads, a load that changes the name text, or the Y text when yOnChange is set,
    // reports it as if it had been typed.
    if (layout_.echoLoads) {
        EchoOnLoad(edits_.name, [this] { OnName(); });
        if (layout_.yOnChange)
            EchoOnLoad(edits_.y, [this] { OnY(); });
    }
    connect(edits_.width, &QLineEdit::editingFinished, this, &CClockPane::OnWidth);
    if (layout_.heightOnChange)
        connect(edits_.height, &QLineEdit::textEdited, this, &CClockPane::OnHeight);
    else
        connect(edits_.height, &QLineEdit::editingFinished, this, &CClockPane::OnHeight);
}

void CClockPane::BuildBorderBlock(QPoint origin)
{
    // The area lookup gives null while no area is loaded or while FindArea is unset.
    border_ = pane::BuildBorderBlock(
        this, origin, layout_.borderCodes, *copy_, [this](int code) { Send(code); },
        [this]() -> CControlWindow* { return FindArea && !loadedKey_.isEmpty() ? FindArea(loadedKey_) : nullptr; },
        programFolder_);
    border_->Start();
}

void CClockPane::ApplyTexts()
{
    // Under the guard, handlers that check Loading() ignore the texts and selections made here.
    const LoadGuard guard(*this);
    pane::ApplyLabelTexts(*this, layout_.labels);
    ApplyKindTexts();
    if (open_)
        pane::ApplyOpenButtonTexts(*open_);
    if (style_.bold)
        pane::NameStyleButtons(style_);
    if (border_)
        border_->ApplyTexts();
    // The labels are fitted last, once every text is in place.
    FitLabelsToTexts();
}

LRESULT CClockPane::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == layout_.message) {
        // A wParam of SELECT_AS_HELD makes the load a refused one.
        if (const auto* area = fromLParam<CControlWindow>(lParam))
            Load(*area, wParam == SELECT_AS_HELD);
    } else if (message == UM_LANGUAGE) {
        ApplyTexts();
    }
    // Every message still reaches PaneWindow's own handler.
    return PaneWindow::windowProc(message, wParam, lParam);
}

void CClockPane::EchoOnLoad(QLineEdit* edit, std::function<void()> handler)
{
    echoes_.emplace_back(edit, std::move(handler));
}

void CClockPane::Load(const CControlWindow& area, bool refused)
{
    // Only an area of the pane's own kind is shown.
    const CControlWindow& own = *copy_;
    // typeid compares dynamic types, so an area of a subclass of the copy's type is ignored too.
    if (typeid(area) != typeid(own))
        return;
    const bool same = area.Key == loadedKey_;
    // Typing in progress is finished before the pane switches to another area; reloading the same
    // area skips this.
    if (!same)
        FinishTyping();
    // The texts of the echoed edits are recorded first, so that only the ones the load changed are
    // reported.
    QStringList before;
    for (const auto& [edit, handler] : echoes_)
        before.append(edit->text());
    {
        const LoadGuard guard(*this);
        // Typing is dropped for a different area, marked refused when the view refused it, and
        // kept otherwise.
        const TypingKeeper typing(*this, !same ? Typed::Dropped : refused ? Typed::Refused : Typed::Kept);
        LoadAll(area);
    }
    // Every value is in place: each report carries the loaded values only.
    for (std::size_t i = 0; i < echoes_.size(); ++i)
        if (echoes_[i].first->text() != before[qsizetype(i)])
            echoes_[i].second();
}

void CClockPane::LoadAll(const CControlWindow& area)
{
    // The key is set first, so the border block's area lookup and the width check see the new
    // area.
    loadedKey_ = area.Key;
    pane::CopyIdentity(*copy_, area);
    pane::ShowPlace(edits_, area);
    LoadKind(area);
    if (border_)
        border_->Load(area);
}

void CClockPane::Send(int code)
{
    // The working copy itself goes with the message, so the view reads the values from the pane's
    // copy.
    sendMessage(copy_->ViewWindow, layout_.message, WPARAM(code), toLParam(copy_.get()));
}

void CClockPane::OnName()
{
    copy_->Name = edits_.name->text();
    // The shared codes run from message + 1 to message + 5, for name, X, Y, width and height; for
    // the countdown the name is UM_CIPHERTIMEPRO + 1.
    Send(int(layout_.message) + 1);
}

void CClockPane::OnX()
{
    copy_->ProgramPos.setX(pane::TakeTyped(*edits_.x, pane::RaiseToMultipleOf8, loading_));
    Send(int(layout_.message) + 2);
}

void CClockPane::OnY()
{
    copy_->ProgramPos.setY(pane::DigitRule(edits_.y->text()));
    Send(int(layout_.message) + 3);
}

void CClockPane::OnWidth()
{
    copy_->Width = pane::TakeTyped(*edits_.width, pane::LowerToMultipleOf8, loading_);
    Send(int(layout_.message) + 4);
    // After sending, the width edit is shown against the area as the view holds it.
    pane::ShowHeldSize(*edits_.width, pane::ShownArea(*copy_, loadedKey_, FindArea), loading_);
}

void CClockPane::OnHeight()
{
    // The height goes through the subclass's HeightRule.
    copy_->Height = pane::TakeTyped(*edits_.height, [this](std::int32_t typed) { return HeightRule(typed); }, loading_);
    Send(int(layout_.message) + 5);
}

void CClockPane::FillNumbers(QComboBox& list, int from, int to, int step)
{
    list.clear();
    // Both ends are included: from 6 to 122 with step 2 gives 6, 8, and so on up to 122.
    for (int n = from; n <= to; n += step)
        list.addItem(QString::number(n));
}

bool CClockPane::SelectNumber(QComboBox& list, std::int32_t value)
{
    return SelectText(list, QString::number(value));
}

bool CClockPane::SelectText(QComboBox& list, const QString& text)
{
    // No partial match: "16" does not select "160"; a missing text leaves the selection as it is
    // and returns false.
    const int at = list.findText(text, Qt::MatchExactly);
    if (at < 0)
        return false;
    list.setCurrentIndex(at);
    return true;
}

void CClockPane::FillFaces(QComboBox& list, int defaultSlot)
{
    list.clear();
    list.addItems(pane::FaceNames());
    SelectText(list, UiTexts().Text(defaultSlot));
}

void CClockPane::FillColours(CColorSelectComboBox& list, int redSlot)
{
    FillColorCombo(list);
    SelectText(list, UiTexts().Text(redSlot));
}

bool CClockPane::ColourFromList(const QComboBox& list, int redSlot, std::int32_t& colour)
{
    // The red slot tells pane::ColourOfName which text stands for red in this list.
    return pane::ColourOfName(list.currentText(), redSlot, colour);
}

void CClockPane::ShowColour(QComboBox& list, int redSlot, std::int32_t colour)
{
    // A colour with no name in the list leaves the selection unchanged.
    if (const std::optional<QString> name = pane::NameOfColour(colour, redSlot))
        SelectText(list, *name);
}

void CClockPane::BuildStyleButtons(QPoint at, std::int32_t& weight, std::uint8_t& italic, std::uint8_t& underline,
                                   int codeBold, int codeItalic, int codeUnderline, std::int32_t (*toggle)(std::int32_t))
{
    // The default toggle sends 200 or below to 800 and 800 or above to 200, and leaves weights in
    // between as they are.
    if (!toggle)
        toggle = &CClockPane::ToggledWeight;
    style_ = pane::BuildStyleButtons(this, at);
    // The weight is captured by reference; the panes pass working-copy fields, which live as long
    // as the pane does.
    connect(style_.bold, &QAbstractButton::clicked, this, [this, &weight, codeBold, toggle] {
        weight = toggle(weight);
        // The button is redrawn only at the ends: pressed above 799 and released at 200 or below,
        // so a weight in between keeps its look.
        if (weight > 799)
            pane::ShowStyleButton(style_, style_.bold, true);
        else if (weight <= 200)
            pane::ShowStyleButton(style_, style_.bold, false);
        Send(codeBold);
    });
    const auto flip = [this](CControlButton* button, std::uint8_t& flag, int code) {
        connect(button, &QAbstractButton::clicked, this, [this, button, &flag, code] {
            // Any non-zero flag becomes 0, and zero becomes 1.
            flag = flag ? 0 : 1;
            pane::ShowStyleButton(style_, button, flag != 0);
            Send(code);
        });
    };
    flip(style_.italic, italic, codeItalic);
    flip(style_.underline, underline, codeUnderline);
}

void CClockPane::ShowStyle(std::int32_t weight, bool italic, bool underline)
{
    if (style_.bold)
        pane::ShowStyle(style_, weight, italic, underline);
}

std::int32_t CClockPane::ToggledWeight(std::int32_t weight)
{
    if (weight <= 200)
        return 800;
    if (weight >= 800)
        return 200;
    return weight;
}

CControlButton* CClockPane::BuildOpenButton(QRect geometry, int id)
{
    open_ = pane::BuildOpenButton(this, id, geometry);
    return open_;
}

QString CClockPane::StartFolder() const
{
    return pane::StartFolder(documentsFolder_);
}

std::optional<QString> CClockPane::AskOpenPath(const QStringList& filters)
{
    return pane::AskOpenPath(*dialogs_, documentsFolder_, layout_.fileNameSlot, filters);
}

std::optional<QString> CClockPane::AskTextFile()
{
    // A cancelled dialog returns nullopt without reading anything.
    const std::optional<QString> path = AskOpenPath(pane::TextFileFilters());
    if (!path)
        return std::nullopt;
    return ReadTextFile(*path);
}

std::optional<QString> CClockPane::ReadTextFile(const QString& path)
{
    return pane::ReadTextFile(path, *dialogs_);
}

void CClockPane::ConnectFaceList(QComboBox* list, QString& field, int code)
{
    connect(list, &QComboBox::activated, this, [this, list, &field, code] {
        field = list->currentText();
        Send(code);
    });
}

void CClockPane::ConnectNumberList(QComboBox* list, std::int32_t& field, int code, std::int32_t* zeroed)
{
    connect(list, &QComboBox::activated, this, [this, list, &field, code, zeroed] {
        // The shown number is parsed; zeroed lets a size choice also clear a paired field, such as
        // the countdown's CharWidth.
        field = AsciiToInt(list->currentText());
        if (zeroed)
            *zeroed = 0;
        Send(code);
    });
}

void CClockPane::ConnectColourList(CColorSelectComboBox* list, int redSlot, std::int32_t& field, int code)
{
    connect(list, &QComboBox::activated, this, [this, list, redSlot, &field, code] {
        ColourFromList(*list, redSlot, field);
        Send(code);
    });
}

void CClockPane::ConnectTextEdit(QLineEdit* edit, QString& field, int code, bool echo)
{
    const auto take = [this, edit, &field, code] {
        field = edit->text();
        Send(code);
    };
    connect(edit, &QLineEdit::textEdited, this, take);
    // With echo set, a load that changes this edit's text sends the field as if it had been typed.
    if (echo)
        EchoOnLoad(edit, take);
}

void CClockPane::TakeText(QLineEdit& edit, QString& field, int code, const QString& text)
{
    {
        // The text is set under the guard so handlers checking Loading() stay quiet; the field is
        // then written and sent once, below.
        const LoadGuard guard(*this);
        edit.setText(text);
    }
    field = text;
    Send(code);
}

void CClockPane::ConnectOpenButton(CControlButton* open, QLineEdit* edit, QString& field, int code)
{
    connect(open, &QAbstractButton::clicked, this, [this, edit, &field, code] {
        if (const std::optional<QString> text = AskTextFile())
            TakeText(*edit, field, code, *text);
    });
}

bool CClockPane::LoadTextFileInto(const QString& path, QLineEdit& edit, QString& field, int code)
{
    const std::optional<QString> text = ReadTextFile(path);
    if (!text)
        return false;
    TakeText(edit, field, code, *text);
    return true;
}

void CClockPane::FillFontSizes(QComboBox& list)
{
    // Font sizes run from 5 to 123 in steps of 1, with 16 selected.
    FillNumbers(list, 5, 123);
    SelectNumber(list, 16);
}

void CClockPane::FillDigitSizes(QComboBox& list)
{
    // Digit sizes are even numbers from 6 to 122, with 16 selected.
    FillNumbers(list, 6, 122, 2);
    SelectNumber(list, 16);
}

} // namespace korva
