#pragma once
// The shared string table in a workbook stream: one SST record and the CONTINUE records that
// carry on its data.
#include "kelda/biff/record_reader.h"
#include "kelda/model/shared_strings.h"

namespace kelda::biff {

// Reads the SST record `record` (the record `in` returned last) and its CONTINUE records,
// appending every string to `sst` as it is (duplicates included) and setting its total
// reference count from the record. A string may cross any number of CONTINUE records; each
// CONTINUE that goes on with characters starts with an option byte giving their width.
// Compressed characters are Latin-1. Rich-text runs and phonetic data are skipped.
//
// Never trusts the counts: when the records end before the claimed number of strings, the
// strings completed so far are kept (the one cut off is dropped, and a diagnostic says so), and
// memory follows the bytes present. The reader is left after the last record the table used,
// at the header of the record that ended it, so the caller's record loop goes on from there.
void readSST(RecordReader& in, const Record& record, CSST& sst);

}  // namespace kelda::biff
