/*
 * Helpers that round-trip a view's project through an in-memory buffer instead of a disk file, so
 * a test can store one view's project as bytes and load those bytes into another view.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>

#include "canvas/korvaview.h"
#include "platform/archive.h"

// A project written to and read from memory, under the file name "test.ZQ".
inline QByteArray StoreProjectBytes(korva::CKORVAView& view)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    korva::Archive ar(&buf, korva::Archive::Mode::Store, QStringLiteral("test.ZQ"));
    view.StoreProject(ar);
    // Close runs while buf and bytes are still alive, before the byte array is returned.
    ar.Close();
    return bytes;
}

// Takes bytes by value so the buffer can wrap a local, writable copy; returns whatever LoadProject
// reports.
inline bool LoadProjectBytes(korva::CKORVAView& view, QByteArray bytes)
{
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    korva::Archive ar(&buf, korva::Archive::Mode::Load, QStringLiteral("test.ZQ"));
    return view.LoadProject(ar);
}
