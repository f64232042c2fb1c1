#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "poster/posterframes.h"

namespace korva {

// One "文本框" element: a live box as a template stores it.
struct TemplateBox {
    QString fontName;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::int32_t color = 0;
    int fontW = 0;
    int fontH = 0;
    int fontBold = 100;
    int fontItalic = 0;
    int fontUnderline = 0;
    int fontStrikeOut = 0;
    QStringList lines;

    bool operator==(const TemplateBox&) const = default;
};

// A poster template: the poster size, every background frame and every live box.
struct PosterTemplate {
    int width = 96;
    int height = 128;
    std::vector<Bitmap> frames;
    std::vector<TemplateBox> boxes;
};

// The XML file of a poster template, declared "GB2312" and written in code page 936;
// a character that code page cannot hold is written as a character reference.
class PosterTemplateWriter {
public:
    static QByteArray Write(const PosterTemplate& poster);
    // The scanline digit of a pixel: 1 for red above 120, plus 2 for green above 120.
    static char Digit(QRgb pixel);
};

// Reads a poster template as a whole or not at all: a file that is not well-formed,
// has another root than "Vessa", a missing or non-numeric value, a size outside
// 1..4096 or more frame pixels than the store holds is refused with a message. Only
// the first 10 boxes are read; boxesLeftOut counts the rest. Digits past the width
// and scanlines past the height are ignored. No DTD is taken, so no entity is expanded
// and nothing outside the file is read.
class PosterTemplateReader {
public:
    enum class Error { None, NotWellFormed, NotVessa, BadValue };

    struct Result {
        PosterTemplate poster;
        int framesAttribute = 0;
        int boxesLeftOut = 0;
        Error error = Error::None;
        QString message;
        bool ok() const { return error == Error::None; }
    };

    static constexpr int MaxBoxes = 10;
    // Canvas positions of boxes stay within what a window coordinate holds.
    static constexpr int MaxBoxPosition = 1 << 24;

    static Result Read(const QByteArray& bytes);
    // The text of the file: by its byte-order mark, else by the encoding its XML
    // declaration names (code page 936 for "GB2312", "GBK" and the like; UTF-8 when
    // none is named). Nothing for an encoding it does not know.
    static std::optional<QString> Decode(const QByteArray& bytes, QString* encoding = nullptr);
};

} // namespace korva
