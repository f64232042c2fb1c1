// Letting go of a hidden window's native window: what lay in it goes with it, a box of
// its own still shown over it keeps its own.
#include <QAbstractButton>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/qt/hiddenwindows.h"

using namespace korva;

namespace {

bool HasNativeWindow(const QWidget& widget)
{
    return widget.testAttribute(Qt::WA_WState_Created) && widget.windowHandle() && widget.windowHandle()->handle();
}

// A box shown over a progress window whose native window was asked for (as a window
// system's hints are set on it): the progress window hidden and let go while the box's
// loop runs, the box keeps its native window, shows, and is answered.
TEST(HiddenWindows, ABoxShownOverAWindowLetGoKeepsItsOwn)
{
    QWidget owner;
    owner.show();
    QProgressDialog progress(&owner);
    QWidget native(&progress); // a native widget in it, hidden with it
    native.winId();
    progress.show();
    QMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("text"), QMessageBox::Ok, &progress);
    const WId boxWindow = box.winId();
    bool looked = false;
    QTimer::singleShot(0, &box, [&] {
        looked = true;
        ASSERT_TRUE(box.isVisible());
        progress.hide();
        LetGoOfHiddenWindow(&progress);
        EXPECT_FALSE(HasNativeWindow(progress));
        EXPECT_FALSE(HasNativeWindow(native));
        EXPECT_TRUE(box.isVisible());
        EXPECT_TRUE(HasNativeWindow(box));
        EXPECT_EQ(box.internalWinId(), boxWindow);
        if (QAbstractButton* ok = box.button(QMessageBox::Ok))
            ok->click();
        else
            box.reject();
    });
    EXPECT_EQ(box.exec(), QMessageBox::Ok);
    EXPECT_TRUE(looked);
    // Shown again, the progress window has a native window of its own again.
    progress.show();
    EXPECT_TRUE(HasNativeWindow(progress));
}

} // namespace
