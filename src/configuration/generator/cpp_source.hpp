#pragma once

// Pieces of C++ source text for constant data.

#include <string>
#include <string_view>
#include <vector>

namespace configuration::generator {

// A std::string_view expression holding exactly these bytes; long texts are
// split into one literal per line.
std::string string_view_expression(std::string_view bytes);

// "constexpr std::array<std::string_view, N> <name>{...};"
std::string string_view_array(const std::string& name, const std::vector<std::string>& texts);

// "constexpr std::array<unsigned char, N> <name>{...};"
std::string byte_array(const std::string& name, std::string_view bytes);

// A finite double as C++ source, exact.
std::string number(double value);

}  // namespace configuration::generator
