#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class DualCompProcessor;

namespace test
{
// Feeds one blob to setStateInformation and checks what must hold for any input: every
// parameter finite and inside its range, and a save/restore/save round trip that gives
// the same bytes. Returns an empty string when all is well, else what went wrong.
std::string checkStateBlob (DualCompProcessor& processor, const uint8_t* data, size_t size);
} // namespace test
