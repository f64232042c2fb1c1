#include "content/clock/ui/clockpane.h"

#include <typeinfo>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>

#include "content/text/ui/panecommon.h"
#include "content/text/ui/paneborderblock.h"
#include "platform/atoi.h"
#include "platform/qt/qtdialogs.h"
#include "shell/controlwindow.h"
#include "shell/records.h"
#include "shell/ui/widgets/colorselectcombobox.h"
#include "shell/ui/widgets/controlbutton.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// The faces the font layer maps to installed fonts, offered beside those installed.
const QStringList& MappedFaceNames()
{
    static const QStringList names = {
        QStringLiteral("宋体"), QStringLiteral("新宋体"), QStringLiteral("黑体"),  QStringLiteral("楷体"),
        QStringLiteral("仿宋"), QStringLiteral("隶书"),   QStringLiteral("幼圆"),  QStringLiteral("微软雅黑"),
        QStringLiteral("Arial"), QStringLiteral("Times New Roman"), QStringLiteral("Courier New"),
        QStringLiteral("Tahoma"), QStringLiteral("Verdana")};
    return names;
}

constexpr ColorRef kColours[3] = {LedRed, LedGreen, LedYellow};

} // namespace

CClockPane::CClockPane(ClockPaneSpec spec, std::unique_ptr<CControlWindow> copy, const QString& programFolder,
                       QWidget* parent)
    : PaneWindow(parent),
      spec_(std::move(spec)),
      copy_(std::move(copy)),
      programFolder_(programFolder.isEmpty() && QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                                              : programFolder)
{
    ownDialogs_ = std::make_unique<QtDialogs>(this);
    dialogs_ = ownDialogs_.get();
}

CClockPane::~CClockPane() = default;

QWidget* CClockPane::Control(int id) const
{
    return findChild<QWidget*>(QStringLiteral("c%1").arg(id));
}

void CClockPane::BuildPropertyColumn()
{
    Make<QGroupBox>(1182, {4, 2, 196, 202});
    Make<QLabel>(1183, {12, 22, 44, 20});
    name_ = Make<QLineEdit>(spec_.nameId, {58, 20, 134, 22});
    Make<QLabel>(1184, {12, 52, 44, 20});
    x_ = Make<QLineEdit>(spec_.xId, {58, 50, 40, 22});
    Make<QLabel>(1204, {104, 52, 44, 20});
    y_ = Make<QLineEdit>(spec_.yId, {150, 50, 42, 22});
    Make<QLabel>(1186, {12, 80, 44, 20});
    width_ = Make<QLineEdit>(spec_.widthId, {58, 78, 40, 22});
    Make<QLabel>(1187, {104, 80, 44, 20});
    height_ = Make<QLineEdit>(spec_.heightId, {150, 78, 42, 22});

    // User edits only: a load writes the controls and sends nothing.
    connect(name_, &QLineEdit::textEdited, this, &CClockPane::OnName);
    connect(x_, &QLineEdit::editingFinished, this, &CClockPane::OnX);
    if (spec_.yOnChange)
        connect(y_, &QLineEdit::textEdited, this, &CClockPane::OnY);
    else
        connect(y_, &QLineEdit::editingFinished, this, &CClockPane::OnY);
    if (spec_.echoLoads) {
        EchoOnLoad(name_, [this] { OnName(); });
        if (spec_.yOnChange)
            EchoOnLoad(y_, [this] { OnY(); });
    }
    connect(width_, &QLineEdit::editingFinished, this, &CClockPane::OnWidth);
    if (spec_.heightOnChange)
        connect(height_, &QLineEdit::textEdited, this, &CClockPane::OnHeight);
    else
        connect(height_, &QLineEdit::editingFinished, this, &CClockPane::OnHeight);
}

void CClockPane::BuildBorderBlock(QPoint origin)
{
    const int* c = spec_.borderCodes;
    const PaneBorderBlock::Codes codes{c[0], c[1], c[2], c[3], c[4], c[5], c[6]};
    PaneBorderBlock::Hooks hooks;
    hooks.send = [this](int code) { Send(code); };
    hooks.sendNotice = [this](FRAMENOTICE& notice) {
        sendMessage(copy_->ViewWindow, UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&notice));
    };
    hooks.loadedArea = [this]() -> CControlWindow* {
        return FindArea && !loadedKey_.isEmpty() ? FindArea(loadedKey_) : nullptr;
    };
    border_ = new PaneBorderBlock(this, origin, codes, *copy_, std::move(hooks), programFolder_);
    border_->Start();
}

void CClockPane::ApplyTexts()
{
    const LoadGuard guard(*this);
    for (const auto& [id, slot] : spec_.labels) {
        QWidget* w = Control(id);
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(UiTexts().Text(slot));
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            group->setTitle(UiTexts().Text(slot));
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(UiTexts().Text(slot));
    }
    ApplyKindTexts();
    if (border_)
        border_->ApplyTexts();
    FitLabelsToTexts();
}

LRESULT CClockPane::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == spec_.message) {
        if (const auto* area = fromLParam<CControlWindow>(lParam))
            Load(*area);
    } else if (message == UM_LANGUAGE) {
        ApplyTexts();
    }
    return PaneWindow::windowProc(message, wParam, lParam);
}

void CClockPane::EchoOnLoad(QLineEdit* edit, std::function<void()> handler)
{
    echoes_.emplace_back(edit, std::move(handler));
}

void CClockPane::Load(const CControlWindow& area)
{
    // Only an area of the pane's own kind is shown.
    const CControlWindow& own = *copy_;
    if (typeid(area) != typeid(own))
        return;
    QStringList before;
    for (const auto& [edit, handler] : echoes_)
        before.append(edit->text());
    {
        const LoadGuard guard(*this);
        LoadAll(area);
    }
    // Every value is in place: each report carries the loaded values only.
    for (std::size_t i = 0; i < echoes_.size(); ++i)
        if (echoes_[i].first->text() != before[qsizetype(i)])
            echoes_[i].second();
}

void CClockPane::LoadAll(const CControlWindow& area)
{
    loadedKey_ = area.Key;
    copy_->Name = area.Name;
    copy_->Key = area.Key;
    copy_->ProgramKey = area.ProgramKey;
    copy_->ViewWindow = area.ViewWindow;

    name_->setText(area.Name);
    x_->setText(QString::number(area.ProgramPos.x()));
    y_->setText(QString::number(area.ProgramPos.y()));
    width_->setText(QString::number(area.Width));
    height_->setText(QString::number(area.Height));
    LoadKind(area);
    if (border_)
        border_->Load(area);
}

void CClockPane::Send(int code)
{
    sendMessage(copy_->ViewWindow, spec_.message, WPARAM(code), toLParam(copy_.get()));
}

void CClockPane::OnName()
{
    copy_->Name = name_->text();
    Send(int(spec_.message) + 1);
}

void CClockPane::OnX()
{
    const std::int32_t typed = pane::DigitRule(x_->text());
    const std::int32_t x = pane::RaiseToMultipleOf8(typed);
    if (x != typed) {
        const LoadGuard guard(*this);
        x_->setText(QString::number(x));
    }
    copy_->ProgramPos.setX(x);
    Send(int(spec_.message) + 2);
}

void CClockPane::OnY()
{
    copy_->ProgramPos.setY(pane::DigitRule(y_->text()));
    Send(int(spec_.message) + 3);
}

void CClockPane::OnWidth()
{
    const std::int32_t typed = pane::DigitRule(width_->text());
    const std::int32_t w = pane::LowerToMultipleOf8(typed);
    if (w != typed) {
        const LoadGuard guard(*this);
        width_->setText(QString::number(w));
    }
    copy_->Width = w;
    Send(int(spec_.message) + 4);
}

void CClockPane::OnHeight()
{
    const std::int32_t typed = pane::DigitRule(height_->text());
    const std::int32_t h = HeightRule(typed);
    if (h != typed) {
        const LoadGuard guard(*this);
        height_->setText(QString::number(h));
    }
    copy_->Height = h;
    Send(int(spec_.message) + 5);
}

void CClockPane::FillNumbers(QComboBox& list, int from, int to, int step)
{
    list.clear();
    for (int n = from; n <= to; n += step)
        list.addItem(QString::number(n));
}

bool CClockPane::SelectNumber(QComboBox& list, std::int32_t value)
{
    return SelectText(list, QString::number(value));
}

bool CClockPane::SelectText(QComboBox& list, const QString& text)
{
    const int at = list.findText(text, Qt::MatchExactly);
    if (at < 0)
        return false;
    list.setCurrentIndex(at);
    return true;
}

void CClockPane::FillFaces(QComboBox& list, int defaultSlot)
{
    QStringList faces = MappedFaceNames();
    for (const QString& family : QFontDatabase::families())
        if (!faces.contains(family))
            faces.append(family);
    list.clear();
    list.addItems(faces);
    SelectText(list, UiTexts().Text(defaultSlot));
}

void CClockPane::FillColours(CColorSelectComboBox& list, int redSlot)
{
    FillColorCombo(list);
    SelectText(list, UiTexts().Text(redSlot));
}

bool CClockPane::ColourFromList(const QComboBox& list, int redSlot, std::int32_t& colour)
{
    const QString text = list.currentText();
    for (int i = 0; i < 3; ++i)
        if (text == UiTexts().Text(redSlot + i)) {
            colour = std::int32_t(kColours[i]);
            return true;
        }
    return false;
}

void CClockPane::ShowColour(QComboBox& list, int redSlot, std::int32_t colour)
{
    for (int i = 0; i < 3; ++i)
        if (ColorRef(colour) == kColours[i])
            SelectText(list, UiTexts().Text(redSlot + i));
}

void CClockPane::BuildStyleButtons(QPoint at, std::int32_t& weight, std::uint8_t& italic, std::uint8_t& underline,
                                   int codeBold, int codeItalic, int codeUnderline, std::int32_t (*toggle)(std::int32_t))
{
    if (!toggle)
        toggle = &CClockPane::ToggledWeight;
    bold_ = Make<CControlButton>(1045, {at.x(), at.y(), 26, 24});
    italic_ = Make<CControlButton>(1046, {at.x() + 30, at.y(), 26, 24});
    underline_ = Make<CControlButton>(1047, {at.x() + 60, at.y(), 26, 24});
    SetStyleButton(bold_, false);
    SetStyleButton(italic_, false);
    SetStyleButton(underline_, false);
    connect(bold_, &QAbstractButton::clicked, this, [this, &weight, codeBold, toggle] {
        weight = toggle(weight);
        if (weight > 799)
            SetStyleButton(bold_, true);
        else if (weight <= 200)
            SetStyleButton(bold_, false);
        Send(codeBold);
    });
    connect(italic_, &QAbstractButton::clicked, this, [this, &italic, codeItalic] {
        italic = italic ? 0 : 1;
        SetStyleButton(italic_, italic != 0);
        Send(codeItalic);
    });
    connect(underline_, &QAbstractButton::clicked, this, [this, &underline, codeUnderline] {
        underline = underline ? 0 : 1;
        SetStyleButton(underline_, underline != 0);
        Send(codeUnderline);
    });
}

void CClockPane::ShowStyle(std::int32_t weight, bool italic, bool underline)
{
    if (!bold_)
        return;
    // A weight between the two looks leaves the bold button as it is.
    if (weight > 799)
        SetStyleButton(bold_, true);
    else if (weight <= 200)
        SetStyleButton(bold_, false);
    SetStyleButton(italic_, italic);
    SetStyleButton(underline_, underline);
}

std::int32_t CClockPane::ToggledWeight(std::int32_t weight)
{
    if (weight <= 200)
        return 800;
    if (weight >= 800)
        return 200;
    return weight;
}

void CClockPane::SetStyleButton(CControlButton* button, bool on)
{
    // Hover, normal and pressed pictures of each button.
    int normal = 179, hover = 181, pressed = 182;
    if (button == italic_) {
        normal = 178;
        hover = 186;
        pressed = 185;
    } else if (button == underline_) {
        normal = 180;
        hover = 184;
        pressed = 183;
    }
    if (on)
        button->SetBitmaps(pane::ButtonBitmap(pressed), pane::ButtonBitmap(pressed), pane::ButtonBitmap(pressed),
                           pane::ButtonBitmap(pressed));
    else
        button->SetBitmaps(pane::ButtonBitmap(hover), pane::ButtonBitmap(normal), pane::ButtonBitmap(pressed),
                           pane::ButtonBitmap(normal));
    button->setProperty("styleOn", on);
}

CControlButton* CClockPane::BuildOpenButton(QRect geometry, int id)
{
    auto* open = Make<CControlButton>(id, geometry);
    open->setToolTip(QStringLiteral("打开"));
    open->SetBitmaps(pane::ButtonBitmap(188), pane::ButtonBitmap(187), pane::ButtonBitmap(189),
                     pane::ButtonBitmap(189));
    return open;
}

QString CClockPane::StartFolder() const
{
    QString folder = documentsFolder_;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

std::optional<QString> CClockPane::AskOpenPath(const QStringList& filters)
{
    FileRequest request;
    request.folder = StartFolder();
    request.fileName = spec_.fileNameSlot ? UiTexts().Text(spec_.fileNameSlot) : QStringLiteral("Text.txt");
    request.filters = filters;
    return dialogs_->OpenFile(request);
}

std::optional<QString> CClockPane::AskTextFile()
{
    const std::optional<QString> path =
        AskOpenPath({QStringLiteral("Data Files (*.txt)"), QStringLiteral("All Files (*.*)")});
    if (!path)
        return std::nullopt;
    return ReadTextFile(*path);
}

std::optional<QString> CClockPane::ReadTextFile(const QString& path)
{
    return pane::ReadTextFile(path, *dialogs_);
}

} // namespace korva
