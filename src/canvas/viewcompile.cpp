// The compile commands of the view: the card data file of the project, by the
// screen's orientation or for one of the two.
#include "canvas/korvaview.h"
#include "compiler/compilecarddata.h"
#include "platform/stallwatch.h"
#include "shell/ledparameterset.h"

namespace korva {

bool CKORVAView::CompileCardData(const QString& path)
{
    const StallLabel doing("compile");
    return korva::CompileCardData(*this, path, DefaultCompileServices());
}

bool CKORVAView::CompilePosterLed(const QString& path)
{
    const StallLabel doing("compile");
    return CompileCardFile(*this, *CardLayoutFor(PosterLed), path, DefaultCompileServices());
}

bool CKORVAView::CompileBarLed(const QString& path)
{
    const StallLabel doing("compile");
    return CompileCardFile(*this, *CardLayoutFor(BarLed), path, DefaultCompileServices());
}

} // namespace korva
