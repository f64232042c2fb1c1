/*
 * Defines the codec's error type and the fixed texts it raises or reports. It also defines the
 * severity and progress-stage enums and the callback types for warnings and progress.
 */
#pragma once

#include <functional>
#include <stdexcept>

#include <QString>

namespace korva {

// The codec's error: a fixed English message, shown to the operator as it stands.
class GIFException : public std::runtime_error {
public:
    explicit GIFException(const char* message) : std::runtime_error(message) {}
    // QString::toStdString gives UTF-8 and Message decodes with fromUtf8, so non-ASCII text
    // survives the round trip.
    explicit GIFException(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

// The codec's fixed texts, raised as errors or reported as warnings.
namespace gifmsg {
inline constexpr const char* ObjectNotSupported = "Object type not supported for operation";
inline constexpr const char* ImageWidthTooSmall = "Image width too small for contained frames";
inline constexpr const char* ImageHeightTooSmall = "Image height too small for contained frames";
inline constexpr const char* ImageExceedsScreen = "Image exceeds Logical Screen size";
inline constexpr const char* NoColorTable = "No global or local color table defined";
inline constexpr const char* InvalidPixelCoordinates = "Invalid pixel coordinates";
inline constexpr const char* ImageEmpty = "Image is empty";
// Raised by TGIFColorMap::Add when the table already holds 256 entries.
inline constexpr const char* ColorTableOverflow = "Color table overflow";
// Raised by TGIFColorMap::Delete and SetColor. TGIFColorMap::ColorAt reports it only as a warning
// and returns entry 0.
inline constexpr const char* InvalidColorIndex = "Invalid color index";
// Raised by TGIFColorMap::ColorAt on a table with no entries.
inline constexpr const char* ColorTableEmpty = "Color table is empty";
inline constexpr const char* OutOfResources = "Out of system resources";
inline constexpr const char* UnsupportedVersion = "Unsupported GIF version";
// Raised by TGIFEncoder::Compress when a pixel is at or above the colour count, before any byte is
// written.
inline constexpr const char* ColorNotInTable = "Color not in color table";
inline constexpr const char* InvalidStreamOperation = "Invalid stream operation";
inline constexpr const char* InvalidSignature = "Invalid GIF signature";
inline constexpr const char* PrematureEnd = "Premature end of data";
inline constexpr const char* UnknownBlockType = "Unknown GIF block type";
// Raised by TGIFExtension::LoadFromStream when the first byte read is not 0x21.
inline constexpr const char* InvalidExtensionIntroducer = "Invalid extension introducer";
inline constexpr const char* UnknownExtensionType = "Unknown extension type";
// Raised when the label byte differs from the ExtensionLabel of the object doing the reading.
inline constexpr const char* ExtensionLabelMismatch = "Internal error: Extension Instance does not match Extension Label";
inline constexpr const char* UnsupportedAppBlockSize = "Unsupported Application Extension block size";
inline constexpr const char* InvalidData = "Invalid GIF data";
inline constexpr const char* BitBufferUnderrun = "Decoder bit buffer under-run";
inline constexpr const char* CircularTableEntry = "Circular decoder table entry";
inline constexpr const char* InvalidTrailer = "Invalid Image trailer";
inline constexpr const char* UnsupportedPixelFormat = "Unsupported PixelFormat";
inline constexpr const char* InvalidImageDimensions = "Invalid image dimensions";
inline constexpr const char* ImageHasNoDIB = "Image has no DIB";
inline constexpr const char* ScanLineOutOfRange = "Scan line index out of range";
inline constexpr const char* DIBAllocFailed = "Failed to allocate memory for GIF DIB";
inline constexpr const char* InvalidReductionMethod = "Invalid reduction method";
// Raised by TGifPicture::SaveToClipboard when no QGuiApplication is running.
inline constexpr const char* ClipboardStoreFailed = "Failed to store GIF on clipboard";
// Raised when no clipboard is reachable, or when it offers neither GIF bytes nor an image.
inline constexpr const char* UnsupportedClipboardFormat = "Unsupported clipboard format";
// Our own: a size past what the codec allocates (frames and screens are capped).
inline constexpr const char* ImageTooLarge = "Image too large";
} // namespace gifmsg

// ColorAt passes Warning for an index outside the table.
enum class TGIFSeverity { Info, Warning, Error };
// The stage field of a TGIFProgressEvent.
enum class TProgressStage { Starting, Running, Ending };

// sender is the item (frame, extension, colour map, header) or the image itself.
using TGIFWarningEvent = std::function<void(const void* sender, TGIFSeverity severity, const QString& message)>;
using TGIFProgressEvent = std::function<void(const void* sender, TProgressStage stage, int percent, const QString& message)>;

} // namespace korva
