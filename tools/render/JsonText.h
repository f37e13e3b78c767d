#pragma once

#include <string>
#include <vector>

// A small JSON writer: numbers in their shortest exact form, strings escaped.
namespace render::json
{
std::string string (const std::string& text);
std::string number (double value);
std::string number (float value);

// {"key":value,...} from already formatted values, in the order given.
std::string object (const std::vector<std::pair<std::string, std::string>>& members);
std::string array (const std::vector<std::string>& items);
} // namespace render::json
