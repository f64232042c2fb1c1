#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QSize>
#include <QString>

#include "content/picture/itempages.h"
#include "content/table/tabledoc.h"
#include "shell/controlwindow.h"

namespace korva {

class Archive;

// The table item of a picture-text area: a table file read into its model, drawn
// page by page at the item's size and packed into card data. It keeps the file's
// bytes, so the project carries the table and the editor can open it again.
class CPhototableCrol : public CControlWindow {
public:
    CPhototableCrol();

    // Reads the table file at FilePath into the model (emptied first) and keeps its
    // bytes. False, after a message, when it cannot be read or passes the grid's
    // limits; the model is then empty and the kept bytes stay as they were.
    bool LoadTableFile();
    // Draws the model into Pages at the page size. Stops, with a message, before the
    // pages would pass what one card file or the page memory can hold.
    void RebuildPages() override;
    // Packs Pages into Data (20 spare bytes after them); DataSize counts the packed
    // bytes. False, with no pages packed, when they would be too large.
    bool Compile();
    bool Compile(int colorMode, int ledType);
    // The record in the project file. Loading takes the pages from their stored
    // images and writes the kept bytes to the item's file in the private folder.
    void Serialize(Archive& ar);
    void SerializeTableModel(Archive& ar);
    // Writes the kept bytes to the item's file: always "<ItemName>.tbe" in the
    // private item folder (FilePath is set to it), never a path from elsewhere; ""
    // and "C:\" stay no file. False when nothing was written.
    bool RestoreFile();
    int PageCount() const { return int(Pages.Count()); }

    // Where the table starts on a page of that width: 1, centred or right-aligned by
    // the table alignment, 0 for any other value.
    static std::int64_t TableLeft(const CTableDoc& table, int pageWidth);
    // Top of the grid: under the title when it is shown.
    static std::int64_t GridTop(const CTableDoc& table);
    // Pages of that size one card file holds with the item's 20 spare bytes.
    static std::int64_t PagesWithinCardFile(QSize page, int ledType, int colorMode);

    QString FilePath;
    QString ItemName;
    CTableDoc Table;
    std::vector<std::uint8_t> Data; // DataSize (the base's) counts its packed bytes
    PublishedPages Pages;
    static constexpr char CellSeparator = '`';
    QByteArray FileBytes;
    std::int32_t FileSize = 0;
    QString PageSelection;
    // The last render stopped at a limit.
    bool PagesCut = false;
};

// The bytes one card file can address; an item's pages stop before they pass it.
constexpr std::int64_t MaxCardFileBytes = std::int64_t(16) << 20;

} // namespace korva
