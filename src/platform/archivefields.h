#pragma once

#include "platform/archive.h"

namespace korva {

// Reads or writes one field in the archive's direction, so a record's field list
// is written once for both.
class ArchiveFields {
public:
    explicit ArchiveFields(Archive& ar) : ar_(ar) {}

    template <typename T>
    void operator()(T& value)
    {
        if (ar_.IsStoring())
            ar_ << const_cast<const T&>(value);
        else
            ar_ >> value;
    }

    bool IsStoring() const { return ar_.IsStoring(); }
    Archive& archive() { return ar_; }

private:
    Archive& ar_;
};

} // namespace korva
