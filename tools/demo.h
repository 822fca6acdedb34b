#pragma once
// `kelda demo`: builds a showcase workbook through the automation interface and
// prints what it made.
namespace kelda::tools {

int runDemo(const char* dir);

}  // namespace kelda::tools
