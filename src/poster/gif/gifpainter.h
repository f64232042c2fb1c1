#pragma once

#include <cstdint>
#include <functional>

#include <QImage>
#include <QRect>

namespace korva {

class TGifPicture;

// Plays an animated TGifPicture onto a canvas: each Step() draws the next frame
// after disposing of the previous one as its control extension says, and tells how
// long to wait before the next Step(). A widget drives it from a timer; nothing
// here runs on a thread of its own.
class TGIFPainter {
public:
    // Timing: a GIF delay unit lasts 12 ms; a frame without delay waits 10 units,
    // never fewer than 3 and, as the painter has no thread, never more than 1000.
    static constexpr int DelayUnitMs = 12;
    static constexpr int DefaultDelay = 10;
    static constexpr int MinimumDelay = 3;
    static constexpr int MaximumDelay = 1000;

    // canvas must outlive the painter; rect is the area the image is drawn into.
    TGIFPainter(TGifPicture* image, QImage* canvas, const QRect& rect, std::uint16_t drawFlags);
    ~TGIFPainter();
    TGIFPainter(const TGIFPainter&) = delete;
    TGIFPainter& operator=(const TGIFPainter&) = delete;

    // Draws the next frame; returns the wait in milliseconds before the next Step
    // (overrunMs: how late this Step came), or -1 when the animation is over.
    int Step(int overrunMs = 0);
    void Stop();
    // Starts over at frame 0 on the next Step.
    void Restart();
    bool Stopped() const { return stopped_; }
    // -1 when idle.
    int ActiveFrame() const { return active_; }
    void SetActiveFrame(int frame) { active_ = frame; }
    int LoopsLeft() const { return loopsLeft_; }
    // The picture as last shown (the size of rect).
    const QImage& Buffer() const { return shown_; }
    const QRect& Rect() const { return rect_; }
    QImage* Canvas() const { return canvas_; }
    std::uint16_t DrawFlags() const { return drawFlags_; }

    std::function<void(TGIFPainter*)> OnStartPaint;
    std::function<void(TGIFPainter*)> OnPaint;      // before a frame is drawn
    std::function<void(TGIFPainter*)> OnAfterPaint;
    std::function<void(TGIFPainter*)> OnLoop;
    std::function<void(TGIFPainter*)> OnEndPaint;

    // The image goes away: the painter stops and forgets it.
    void Detach();

private:
    void Begin();
    int Finish();
    QRgb BackgroundColor() const;
    void RestoreArea(QImage& target, const QRect& area);
    void Show(const QImage& picture);

    TGifPicture* image_;
    QImage* canvas_;
    QRect rect_;
    std::uint16_t drawFlags_;
    int active_ = -1;
    bool started_ = false;
    bool stopped_ = false;
    bool restart_ = false;
    bool loopSeen_ = false;
    bool endless_ = false;
    int loopsLeft_ = 1;
    int loopStart_ = 0;
    QImage background_; // the canvas area as it was at the start
    QImage backup_;     // what stays after each frame's disposal
    QImage shown_;
};

} // namespace korva
