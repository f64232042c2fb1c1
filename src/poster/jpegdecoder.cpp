/*
 * Decodes an in-memory JPEG with libjpeg and converts it to a 32-bit QImage. DecodeInto runs the
 * library with an error manager whose ErrorExit longjmps back to its setjmp point and whose
 * EmitMessage records only warnings about corrupt data. It writes raw 4-byte pixels into a Decoded
 * buffer. DecodeJpeg then turns those BGRA or inverted CMYK bytes into RGB32 and maps the outcome
 * onto the error, failure and damage outputs.
 */
#include "poster/jpegdecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace korva {

namespace {

// libjpeg's default error handler ends the process; this one jumps back instead.
struct ErrorManager {
    // pub must be the first member: libjpeg keeps only a pointer to it, and the handlers cast that
    // pointer back to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool damaged; // a warning that pixels were made up
};

extern "C" void ErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // The message is formatted into the buffer first, then control returns to the setjmp in
    // DecodeInto with value 1.
    std::longjmp(err->jump, 1);
}

// Warnings (a damaged scan, missing data at the end) keep what was decoded; those
// that mean pixels were made up in place of the file's are noted.
extern "C" void OutputMessage(j_common_ptr) {}

extern "C" void EmitMessage(j_common_ptr cinfo, int level)
{
    // Negative levels are warnings; advisory and trace messages (zero and up) are dropped.
    if (level >= 0)
        return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // Every warning is counted, damaging or not.
    ++err->pub.num_warnings;
    switch (err->pub.msg_code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
        // Only the first damage warning's text is kept; later ones only set the flag.
        if (!err->damaged)
            (*cinfo->err->format_message)(cinfo, err->message);
        err->damaged = true;
        break;
    default:
        break;
    }
}

struct Decoded {
    int width = 0;
    int height = 0;
    bool cmyk = false;
    std::vector<unsigned char> pixels; // 4 bytes a pixel: B, G, R, A or C, M, Y, K
};

// Only plain data lives in this frame, so the jump back from libjpeg skips no destructor.
bool DecodeInto(const unsigned char* data, unsigned long size, std::int64_t maxPixels, Decoded* out,
                char* message, bool* tooLarge, bool* damaged)
{
    jpeg_decompress_struct cinfo;
    ErrorManager jerr;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = ErrorExit;
    jerr.pub.output_message = OutputMessage;
    jerr.pub.emit_message = EmitMessage;
    jerr.message[0] = '\0';
    jerr.damaged = false;
    // setjmp returns 0 on entry. A libjpeg error comes back here nonzero, copies the formatted
    // text out, frees the decoder and fails.
    if (setjmp(jerr.jump)) {
        std::memcpy(message, jerr.message, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Caps libjpeg's working memory at 512 MiB.
    cinfo.mem->max_memory_to_use = 512L * 1024 * 1024;
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // The size is refused from the header alone, before any pixel buffer is sized. The product is
    // taken in 64 bits, so 70000 by 70000 (4.9e9) does not wrap.
    if (cinfo.image_width == 0 || cinfo.image_height == 0
        || std::int64_t(cinfo.image_width) * cinfo.image_height > maxPixels) {
        *tooLarge = true;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // YCCK is asked for as CMYK, so both reach DecodeJpeg as four ink bytes; every other colour
    // space comes out as BGRA.
    out->cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = out->cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    out->width = int(cinfo.output_width);
    out->height = int(cinfo.output_height);
    // Four bytes for each pixel of the output size, which jpeg_start_decompress has just set.
    out->pixels.resize(std::size_t(out->width) * out->height * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->pixels.data() + std::size_t(cinfo.output_scanline) * out->width * 4;
        // One row per call, written straight into the buffer at output_scanline times the row
        // stride.
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // A damaged but completed decode still returns true; only the warning text is passed on.
    if (jerr.damaged) {
        *damaged = true;
        std::memcpy(message, jerr.message, JMSG_LENGTH_MAX);
    }
    return true;
}

} // namespace

QImage DecodeJpeg(const QByteArray& data, std::int64_t maxPixels, QString* error, JpegFailure* failure,
                  QString* damage)
{
    Decoded d;
    char message[JMSG_LENGTH_MAX] = {};
    bool tooLarge = false;
    bool damaged = false;
    const bool ok = DecodeInto(reinterpret_cast<const unsigned char*>(data.constData()),
                               static_cast<unsigned long>(data.size()), maxPixels, &d, message, &tooLarge, &damaged);
    // damaged is only set by a completed decode, so a failed one leaves damage empty.
    if (damage)
        *damage = damaged ? QString::fromLocal8Bit(message) : QString();
    if (!ok) {
        if (error)
            *error = tooLarge ? QStringLiteral("JPEG image too large") : QString::fromLocal8Bit(message);
        if (failure)
            *failure = tooLarge ? JpegFailure::TooLarge : JpegFailure::Damaged;
        return QImage();
    }
    // A null QImage here means the allocation failed, which is reported as NoMemory.
    QImage img(d.width, d.height, QImage::Format_RGB32);
    if (img.isNull()) {
        if (error)
            *error = QStringLiteral("Out of memory");
        if (failure)
            *failure = JpegFailure::NoMemory;
        return img;
    }
    for (int y = 0; y < d.height; ++y) {
        const unsigned char* src = d.pixels.data() + std::size_t(y) * d.width * 4;
        auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < d.width; ++x, src += 4) {
            if (d.cmyk) {
                // Adobe's files store the inks inverted: 255 is none.
                const int k = src[3];
                // With inverted inks each of C, M and Y is scaled by K: c=255 and k=128 give
                // 255*128/255 = 128.
                dst[x] = qRgb(src[0] * k / 255, src[1] * k / 255, src[2] * k / 255);
            } else {
                // BGRA bytes are reordered into qRgb and alpha is dropped.
                dst[x] = qRgb(src[2], src[1], src[0]);
            }
        }
    }
    return img;
}

} // namespace korva
