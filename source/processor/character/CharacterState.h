#pragma once

// Memories of the ZAP! character stage.
struct CharacterState
{
    void setRate (double /*processingRate*/) noexcept {}
    void startPlayback (bool /*zapOn*/) noexcept {}
};
