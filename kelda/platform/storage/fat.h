#pragma once
// Assembling the FAT: its sectors are listed by the header's 109 DIFAT slots and, in larger
// files, by a chain of DIFAT sectors.
#include <optional>
#include <string>
#include <vector>

#include "kelda/platform/storage/allocation_table.h"
#include "kelda/platform/storage/header.h"
#include "kelda/platform/storage/sector_file.h"

namespace kelda::storage {

// Reads the FAT of `file`; nullopt with a one-sentence reason in `why` when it cannot be found.
std::optional<AllocationTable> loadFat(const Header& header, const SectorFile& file,
                                       std::string& why, std::vector<std::string>& defects);

}  // namespace kelda::storage
