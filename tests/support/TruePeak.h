#pragma once

#include <cstddef>
#include <vector>

// An independent true-peak meter for tests: 8x oversampling through a long windowed sinc,
// so it sees inter-sample peaks the way a mastering meter does.
namespace test
{
// Largest magnitude of the 8x interpolated signal over samples [from, to).
double truePeak (const std::vector<float>& signal, size_t from, size_t to);
} // namespace test
