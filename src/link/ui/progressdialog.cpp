/*
 * Draws the two-bar progress window and drives it from window messages. ShowWindow resets, centres
 * and shows it and starts an InputHold on the other windows. UM_PROGRESS messages then update the
 * bars through ShowProgress, and UM_PROGRESSCLOSE hides the window and ends the hold. The shown_
 * flag ties these together: progress is drawn only while it is set, and a close request is refused
 * while it is set, so the close message is the only way out.
 */
#include "link/ui/progressdialog.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/qt/inputhold.h"
#include "platform/qt/nokeyboardwindow.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Bars are fixed at 0 to 100 with their own text hidden, since the percent labels beside them
// carry the number.
QProgressBar* MakeBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFixedHeight(18);
    // Green background (colour value 65280); the filled part in the usual blue.
    bar->setStyleSheet(QStringLiteral("QProgressBar { background-color: #00ff00; border: 1px solid gray; }"
                                      "QProgressBar::chunk { background-color: #3060d0; }"));
    return bar;
}

QString Percent(int value)
{
    return QStringLiteral("%1％").arg(value);
}

} // namespace

CProgress::CProgress(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), hold_(std::make_unique<InputHold>(this))
{
    // Not modal: Qt makes a modal window the active one as it shows it, taking the
    // keyboard from the window typed in, or from another program.
    TakeNoKeyboard(this);
    group_ = new QGroupBox(this);
    totalLabel_ = new QLabel(group_);
    dataLabel_ = new QLabel(group_);
    totalBar_ = MakeBar(group_);
    dataBar_ = MakeBar(group_);
    totalPercent_ = new QLabel(QStringLiteral("0%"), group_);
    dataPercent_ = new QLabel(QStringLiteral("0%"), group_);
    status_ = new QLabel(group_);
    totalPercent_->setMinimumWidth(48);
    dataPercent_->setMinimumWidth(48);

    auto* grid = new QGridLayout(group_);
    grid->addWidget(totalLabel_, 0, 0);
    grid->addWidget(totalBar_, 0, 1);
    grid->addWidget(totalPercent_, 0, 2);
    grid->addWidget(dataLabel_, 1, 0);
    grid->addWidget(dataBar_, 1, 1);
    grid->addWidget(dataPercent_, 1, 2);
    grid->addWidget(status_, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 8);
    outer->addWidget(group_);
    setMinimumSize(567, 119);
    ApplyTexts();
}

void CProgress::ApplyTexts()
{
    group_->setTitle(UiTexts().Text(875));
    totalLabel_->setText(UiTexts().Text(876));
    dataLabel_->setText(UiTexts().Text(877));
}

void CProgress::ShowWindow()
{
    // A new window each time: texts of the current language, bars at 0.
    hide();
    ApplyTexts();
    totalBar_->setValue(0);
    dataBar_->setValue(0);
    totalPercent_->setText(QStringLiteral("0%"));
    dataPercent_->setText(QStringLiteral("0%"));
    status_->setText(UiTexts().Text(421));
    adjustSize();
    // Centred on the owner's area in global coordinates, or on the screen's available area when
    // there is no owner; with neither, the window keeps its position.
    QRect area;
    if (QWidget* owner = parentWidget())
        area = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    else if (QScreen* s = screen())
        area = s->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
    shown_ = true;
    // The command's nested wait must start nothing else: what is typed into the other
    // windows meanwhile is kept for them until the window closes, a click goes nowhere.
    hold_->Begin(InputHold::Others::KeysKept);
    show();
    raise();
    // repaint draws at once rather than waiting for the event loop, so the reset bars and status
    // are drawn before ShowWindow returns.
    repaint();
}

void CProgress::closeEvent(QCloseEvent* event)
{
    if (shown_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// Values are clamped to the bars' range: a TotalPercent of 130 shows as 100, and a DataPercent of
// -5 shows as 0.
void CProgress::ShowProgress(const PROGRESSINFO& info)
{
    const int total = std::clamp(info.TotalPercent, 0, 100);
    const int data = std::clamp(info.DataPercent, 0, 100);
    totalBar_->setValue(total);
    totalPercent_->setText(Percent(total));
    dataBar_->setValue(data);
    dataPercent_->setText(Percent(data));
    status_->setText(info.StatusText);
}

LRESULT CProgress::windowProc(UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case UM_PROGRESS:
        // Progress is drawn only between ShowWindow and the close message, and only when lParam
        // carries a PROGRESSINFO; anything else is dropped.
        if (shown_ && lParam)
            ShowProgress(*fromLParam<PROGRESSINFO>(lParam));
        return 0;
    case UM_PROGRESSCLOSE:
        // shown_ is cleared first, so closeEvent no longer refuses; the hold ends after the hide,
        // so the kept keys reach the other windows once this one is gone.
        shown_ = false;
        hide();
        hold_->End();
        return 0;
    default:
        return 0;
    }
}

// Defined here, where InputHold is a complete type, as the unique_ptr member requires.
CProgress::~CProgress() = default;

// These accessors read back the widgets, so they report the clamped values as shown.
int CProgress::TotalPosition() const
{
    return totalBar_->value();
}

int CProgress::DataPosition() const
{
    return dataBar_->value();
}

QString CProgress::TotalPercentText() const
{
    return totalPercent_->text();
}

QString CProgress::DataPercentText() const
{
    return dataPercent_->text();
}

QString CProgress::StatusText() const
{
    return status_->text();
}

} // namespace korva
