#pragma once
// Small picture files the demo places on its sheet, made here byte by byte.
#include <string>

namespace kelda::tools {

// A 16 x 16 RGB PNG: a red-to-blue gradient (stored, uncompressed deflate blocks).
std::string gradientPng();

// An 8 x 8 grey baseline JPEG: one block whose only coefficient is a zero DC
// difference, coded with one-symbol Huffman tables.
std::string greyJpeg();

}  // namespace kelda::tools
