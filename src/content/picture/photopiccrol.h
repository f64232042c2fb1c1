#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

#include "content/picture/itempages.h"
#include "shell/controlwindow.h"

namespace korva {

class Archive;

// The picture item of a picture-text area: one picture file as one page, stretched
// over the page. It keeps the file's bytes, so later sizes render without the file;
// a loaded item keeps its stored page image instead.
class CPhotopicCrol : public CControlWindow {
public:
    CPhotopicCrol();

    // Reads the file at FilePath into FileBytes; nothing for an empty path. False
    // (after a message, the bytes kept as they were) when the file cannot be opened or
    // is larger than 64 MB.
    bool LoadPictureFile();
    // Renders Page from FileBytes at the page size; undecodable bytes show message
    // slot 258 and leave the page black. The page's effect settings stay.
    void RebuildPages() override;
    bool Compile();
    bool Compile(int colorMode, int ledType);
    void Serialize(Archive& ar);
    int PageCount() const { return 1; }

    // The only page; SetPage publishes a changed copy (its effect settings).
    PINGDATA PageRecord() const;
    void SetPage(const PINGDATA& page);

    std::vector<std::uint8_t> Data; // DataSize (the base's) counts its bytes
    QString FilePath;
    QString ItemName;
    QByteArray FileBytes;
    std::int32_t FileSize = 0;
    PublishedPages Page; // always one record
    QString PageSelection;
};

} // namespace korva
