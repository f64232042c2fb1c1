/*
 * Tracks each thread's current preview player: a scope installs one and restores the one it
 * replaced when it ends, so nested scopes unwind.
 */
#include "effects/previewplayer.h"

namespace korva {

namespace {

thread_local const PreviewPlayer* currentPlayer = nullptr;

} // namespace

PreviewPlayerScope::PreviewPlayerScope(const PreviewPlayer& player) : previous_(currentPlayer)
{
    currentPlayer = &player;
}

PreviewPlayerScope::~PreviewPlayerScope()
{
    currentPlayer = previous_;
}

const PreviewPlayer* CurrentPreviewPlayer()
{
    return currentPlayer;
}

} // namespace korva
