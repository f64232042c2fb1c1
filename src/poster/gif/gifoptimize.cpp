/*
 * Implements TGifPicture::Optimize, which runs the passes chosen by the option bits in a fixed
 * order: colour tables, first cleanup, merge, crop, second cleanup. Merge turns pixels that repeat
 * the frame showing beneath them into transparent ones, crop then trims the transparent borders
 * this leaves, and the second cleanup drops extensions that change nothing and frames left with no
 * pixels and no extensions. Painters are stopped before any frame changes, and the end of progress
 * is reported whether the passes succeed or throw.
 */
#include <algorithm>

#include "poster/gif/gifapplicationextension.h"
#include "poster/gif/gifgraphiccontrolextension.h"
#include "poster/gif/gifpicture.h"
#include "poster/gif/giftextextension.h"
#include "poster/gif/reducebitmap.h"

namespace korva {

void TGifPicture::Optimize(int options, int reductionMethod, int bits)
{
    (void)bits;
    // This combination is refused before any frame is changed.
    if ((options & ooReduceColors) && reductionMethod == rmPalette)
        throw GIFException(gifmsg::InvalidReductionMethod);
    Progress(TProgressStage::Starting, 0, QStringLiteral("Optimizing..."));
    StopPainters();
    try {
        if (options & ooColorMap)
            OptimizeColorMaps();
        if (options & ooCleanup)
            OptimizeCleanupFirst();
        if (options & ooMerge)
            OptimizeMerge();
        if (options & ooCrop)
            OptimizeCrop();
        if (options & ooCleanup)
            OptimizeCleanupSecond();
    } catch (...) {
        Progress(TProgressStage::Ending, 0, QStringLiteral("Optimizing..."));
        throw;
    }
    DropBitmap();
    Changed();
    Progress(TProgressStage::Ending, 100, QStringLiteral("Optimizing..."));
}

void TGifPicture::OptimizeColorMaps()
{
    // Tables with no entries are left alone.
    if (GlobalColorMap().Count() > 0)
        GlobalColorMap().Optimize();
    for (const auto& f : images_)
        if (f->ColorMap().Count() > 0)
            f->ColorMap().Optimize();
}

namespace {

bool UsesIndex(const TGifFrame& f, int index)
{
    // True when any byte of the frame's pixel data equals the index.
    const std::uint8_t* p = f.Data();
    return std::find(p, p + f.DataSize(), std::uint8_t(index)) != p + f.DataSize();
}

} // namespace

void TGifPicture::OptimizeCleanupFirst()
{
    const int count = images_.Count();
    for (int i = 0; i < count; ++i) {
        TGifFrame* f = images_[i];
        TGIFGraphicControlExtension* gce = f->GraphicControlExtension();
        if (!gce)
            continue;
        // A transparent index that no pixel uses hides nothing, so transparency is turned off;
        // empty frames are skipped.
        if (f->Transparent() && !f->Empty() && !UsesIndex(*f, f->TransparentIndex()))
            gce->SetTransparent(false);
        // Restoring the area is moot when the next, opaque frame covers all of it.
        if ((gce->Disposal() == 2 || gce->Disposal() == 3) && i + 1 < count) {
            TGifFrame* next = images_[i + 1];
            if (!next->Transparent() && !next->Empty() && next->BoundsRect().contains(f->BoundsRect()))
                gce->SetDisposal(0);
        }
    }
}

void TGifPicture::OptimizeMerge()
{
    // Walking from the last frame down means each frame is compared with earlier frames this pass
    // has not changed yet.
    for (int i = images_.Count() - 1; i >= 1; --i) {
        TGifFrame* f = images_[i];
        int j = i - 1;
        // Frames with disposal 3 do not stay on screen, so the frame beneath is the first earlier
        // one with another disposal.
        while (j >= 0 && images_[j]->Disposal() == 3)
            --j;
        if (j < 0)
            continue;
        TGifFrame* earlier = images_[j];
        // An earlier frame with disposal 2 has its area cleared, so its pixels are not what shows
        // under f.
        if (f->Empty() || earlier->Empty() || earlier->Disposal() == 2)
            continue;
        const QRect common = f->BoundsRect() & earlier->BoundsRect();
        if (common.isEmpty())
            continue;

        int transparentIndex = f->TransparentIndex();
        // An opaque frame needs a spare index; a table with no entries or already holding 256
        // cannot take one, so the frame is skipped.
        if (!f->Transparent()) {
            TGIFColorMap& map = f->ActiveColorMap();
            if (map.Count() == 0 || map.Count() >= 256)
                continue;
            transparentIndex = -1;
            // Borrowing is tried only for frames that draw from the global table, since only then
            // is another frame's transparent index in the same table.
            if (f->ColorMap().Count() == 0) {
                // Borrow a transparent index of another global-table frame, when
                // this frame does not use that index as a colour.
                for (const auto& other : images_)
                    if (other.get() != f && other->ColorMap().Count() == 0 && other->Transparent()
                        && !UsesIndex(*f, other->TransparentIndex())) {
                        transparentIndex = other->TransparentIndex();
                        break;
                    }
            }
            if (transparentIndex < 0)
                transparentIndex = map.Add(TGIFColor{0, 0, 0});
        }

        const QVector<QRgb> pal = f->Palette();
        const QVector<QRgb> earlierPal = earlier->Palette();
        const int earlierTransparent = earlier->Transparent() ? earlier->TransparentIndex() : -1;
        bool changed = false;
        for (int y = common.top(); y <= common.bottom(); ++y) {
            std::uint8_t* row = f->ScanLine(y - f->Top());
            const std::uint8_t* under = earlier->ScanLine(y - earlier->Top());
            for (int x = common.left(); x <= common.right(); ++x) {
                std::uint8_t& p = row[x - f->Left()];
                const int u = under[x - earlier->Left()];
                // Pixels over a transparent earlier pixel keep their colour, since something else
                // may show there, and pixels already transparent are left.
                if (u == earlierTransparent || int(p) == transparentIndex)
                    continue;
                // Colours match on RGB alone: 0xFF102030 and 0x00102030 count as equal.
                if ((pal[p] & 0xFFFFFF) == (earlierPal[u] & 0xFFFFFF)) {
                    p = std::uint8_t(transparentIndex);
                    changed = true;
                }
            }
        }
        // An opaque frame becomes transparent only when some pixel changed; a new control
        // extension is made when the frame has none.
        if (!f->Transparent() && changed) {
            TGIFGraphicControlExtension* gce = f->GraphicControlExtension();
            if (!gce) {
                auto fresh = std::make_unique<TGIFGraphicControlExtension>(f);
                gce = fresh.get();
                f->Extensions().Add(std::move(fresh));
            }
            // The raw setter stores the index without the table check that
            // SetTransparentColorIndex makes.
            gce->SetTransparentColorIndexRaw(transparentIndex);
            gce->SetTransparent(true);
        }
        f->Changed();
    }
}

void TGifPicture::OptimizeCrop()
{
    // Walking backwards keeps indexes of unvisited frames valid across Delete(i) and leaves
    // images_[i - 1] in place.
    for (int i = images_.Count() - 1; i >= 0; --i) {
        TGifFrame* f = images_[i];
        if (!f->Transparent() || f->Empty())
            continue;
        const int t = f->TransparentIndex();
        // Starting the minima at the size and the maxima at -1 makes maxX < 0 mean no visible
        // pixel.
        int minX = f->Width(), minY = f->Height(), maxX = -1, maxY = -1;
        for (int y = 0; y < f->Height(); ++y) {
            const std::uint8_t* row = f->ScanLine(y);
            for (int x = 0; x < f->Width(); ++x)
                if (row[x] != t) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        }
        if (maxX < 0) {
            // Nothing to show. A frame that carries more than its control
            // extension (a loop, a comment) stays as one transparent pixel.
            const bool onlyControl = f->Extensions().Count() == (f->GraphicControlExtension() ? 1 : 0);
            if (!onlyControl) {
                const int l = f->Left(), tp = f->Top();
                // The single pixel keeps the frame's top-left corner and holds the transparent
                // index.
                f->PlaceFrame(l, tp, 1, 1);
                f->Data()[0] = std::uint8_t(t);
                continue;
            }
            // The delay is read before Delete; adding it to the previous frame keeps the total
            // time, so 10 and 5 give 15, while a deleted first frame loses its delay.
            const int delay = f->Delay();
            images_.Delete(i);
            if (i > 0 && delay > 0) {
                TGifFrame* previous = images_[i - 1];
                TGIFGraphicControlExtension* gce = previous->GraphicControlExtension();
                if (!gce) {
                    auto fresh = std::make_unique<TGIFGraphicControlExtension>(previous);
                    gce = fresh.get();
                    previous->Extensions().Add(std::move(fresh));
                }
                gce->SetDelay(gce->Delay() + delay);
            }
            continue;
        }
        // The visible box, for example minX 2 and maxX 5 give w = 4.
        const int w = maxX - minX + 1, h = maxY - minY + 1;
        if (w == f->Width() && h == f->Height())
            continue;
        // The box is copied out while ScanLine still addresses the old rows.
        std::vector<std::uint8_t> kept(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            std::copy_n(f->ScanLine(minY + y) + minX, w, kept.begin() + std::ptrdiff_t(y) * w);
        // Shifting the offset by minX and minY keeps the kept pixels where they were on screen.
        f->PlaceFrame(f->Left() + minX, f->Top() + minY, w, h);
        std::copy(kept.begin(), kept.end(), f->Data());
        f->Changed();
    }
}

void TGifPicture::OptimizeCleanupSecond()
{
    const bool single = images_.Count() == 1;
    for (int i = images_.Count() - 1; i >= 0; --i) {
        TGifFrame* f = images_[i];
        TGIFExtensionList& list = f->Extensions();
        // Extensions are walked backwards so each Delete(k) leaves the unvisited ones in place.
        for (int k = list.Count() - 1; k >= 0; --k) {
            TGIFExtension* ext = list[k];
            // Comment, text and unknown application extensions are always dropped.
            bool drop = dynamic_cast<TGIFCommentExtension*>(ext) || dynamic_cast<TGIFTextExtension*>(ext)
                     || dynamic_cast<TGIFUnknownAppExtension*>(ext);
            // A loop extension is kept only on the first frame of an image with more than one
            // frame.
            if (dynamic_cast<TGIFAppExtNSLoop*>(ext) && (i > 0 || single))
                drop = true;
            // A control extension that sets nothing is dropped; in a single-frame image its delay
            // and disposal count for nothing.
            if (auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(ext))
                if (!gce->Transparent() && !gce->UserInput() && (gce->Delay() == 0 || single)
                    && (gce->Disposal() < 2 || single))
                    drop = true;
            if (drop)
                list.Delete(k);
        }
        // A frame with no pixels and no extensions left is removed.
        if (f->Empty() && list.IsEmpty())
            images_.Delete(i);
    }
}

} // namespace korva
