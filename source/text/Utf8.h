#pragma once

#include <cstddef>
#include <string_view>

// The one check that text from outside (a saved state, a command line, a file name) is
// UTF-8 before the framework's string code sees it. That code trusts its input: it sizes
// a string by decoding the bytes and then copies the raw bytes, so an overlong form or a
// stray continuation byte writes past the end of the buffer.
namespace text
{
// Strict UTF-8 as RFC 3629 defines it: every code point in its shortest form, none in
// U+D800…U+DFFF (surrogates) or above U+10FFFF, and every sequence complete within the
// given bytes. Zero bytes are plain characters here; the empty text is valid.
bool isValidUtf8 (const void* data, size_t size) noexcept;

inline bool isValidUtf8 (std::string_view bytes) noexcept { return isValidUtf8 (bytes.data(), bytes.size()); }
} // namespace text
