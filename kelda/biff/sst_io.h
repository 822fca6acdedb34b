#pragma once
// The shared string table in a workbook stream: one SST record (0x00FC) and the CONTINUE
// records (0x003C) that carry on its data.
#include "kelda/biff/xls_stream.h"
#include "kelda/model/shared_strings.h"

namespace kelda::biff {

constexpr uint16_t kRecordSST = 0x00FC;
constexpr uint16_t kRecordContinue = 0x003C;

// Reads the SST record whose header is at the stream's position, and its CONTINUE records,
// appending every string to `sst` as it is (duplicates included) and setting its total
// reference count from the record. A string may cross any number of CONTINUE records; each
// CONTINUE that goes on with characters starts with an option byte giving their width.
// Compressed characters are Latin-1. Rich-text runs and phonetic data are skipped.
//
// Never trusts the counts: when the records end before the claimed number of strings, the
// strings completed so far are kept (the one cut off is dropped), and memory follows the bytes
// present. The stream is left at the end of the last record the table used, or at the header of
// the record that ended it, so the caller's record loop goes on from there.
void readSST(CXLSStream& stream, CSST& sst);

// Writes `sst` at the stream's position as one SST record and the CONTINUE records needed, none
// longer than sst.maxRecordLength(): total reference count, number of entries, then each string
// uncompressed (count, option byte 1, UTF-16LE units). A string header is never split; a string
// whose characters go on in a CONTINUE has them preceded there by the option byte 1.
// Throws kelda::Error(E_INVALIDARG) before writing anything when a string is longer than 65,535
// units or the maximum record length is below 8.
void writeSST(CXLSStream& stream, const CSST& sst);

}  // namespace kelda::biff
