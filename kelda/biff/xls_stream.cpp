/*
 * Turns a path or a buffer into one contiguous view of workbook bytes, then serves bounded reads
 * and seeks over it. Each open starts with close(); open and openMemory then branch on the
 * compound file signature, and an accepted stream ends in decideVersion. view_ owns nothing: it
 * points into plain_, compound_ or bytes_, so it must be set and emptied together with its holder.
 * Failures go through fail(), which drops those holders and returns 0 but leaves container_,
 * diagnostics_ and refused_ for the caller to ask about.
 */
#include "kelda/biff/xls_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "kelda/biff/file_kind.h"
#include "kelda/biff/read_budget.h"
#include "kelda/biff/version.h"
#include "kelda/platform/storage/compound_file.h"

namespace kelda {
namespace {

namespace fs = std::filesystem;

std::string systemMessage(int error) {
  return std::error_code(error, std::generic_category()).message();
}

}  // namespace

CXLSStream::CXLSStream() = default;
CXLSStream::~CXLSStream() = default;

// Only useCompound fills the list and release() empties it, so the answer is false for a plain
// stream and after a failed open.
bool CXLSStream::holdsStorage(std::u16string_view name) const {
  for (const std::u16string& storage : storages_)
    if (storage::sameEntryName(storage, name)) return true;
  return false;
}

// refused_ is left alone here, because open() parks a refused file there just before fail() calls
// this.
void CXLSStream::release() {
  plain_.close();
  compound_.reset();
  storages_.clear();
  bytes_.clear();
  bytes_.shrink_to_fit();
  view_ = {};
}

uint8_t CXLSStream::fail(std::string why) {
  std::string reason = why;
  return fail(XLSOpenError::None, std::move(reason), std::move(why));
}

// The texts are taken by value, so they outlive the bytes that release() drops.
uint8_t CXLSStream::fail(XLSOpenError error, std::string reason, std::string sentence) {
  openError_ = error;
  reason_ = std::move(reason);
  lastError_ = std::move(sentence);
  release();
  position_ = 0;
  version_ = 0;
  return 0;
}

uint8_t CXLSStream::decideVersion() {
  std::string_view first = view_.substr(0, biff::kVersionProbeLength);
  version_ = biff::versionFromFirstBytes(first);
  if (version_ == biff::xlExcelUnknown) {
    // Built before fail(), since `first` looks into bytes that fail() releases.
    const std::string why = "unrecognised first record: " + biff::unknownVersionReason(first);
    return fail(XLSOpenError::UnknownVersion, "not a workbook: " + why, why);
  }
  position_ = 0;
  return version_;
}

uint8_t CXLSStream::open(const std::string& path) {
  close();
  // The file is opened once: read whole, then told apart by its first bytes. A pipe or a
  // device is judged by those before the rest is read, and read within the read budget.
  const storage::StreamBounds bounds{biff::kVersionProbeLength,
                                     [](std::string_view first) {
                                       return storage::startsCompoundFile(first) ||
                                              biff::versionFromFirstBytes(first) !=
                                                  biff::xlExcelUnknown;
                                     },
                                     biff::readBudget().streamBytes};
  // ENOTDIR means that a part of the path before the last is not a folder, so the file is as
  // missing as with ENOENT.
  if (int error = plain_.open(path, bounds); error == ENOENT || error == ENOTDIR) {
    return fail(XLSOpenError::Unreadable, "no such file", "no such file: " + path);
  } else if (error == EISDIR) {
    return fail(XLSOpenError::Unreadable, "it is a directory, not a workbook file",
                path + " is a folder, not a workbook file");
  } else if (error == EFBIG) {
    return fail(XLSOpenError::Unreadable,
                "the read stopped at the read budget's bound for a device or pipe",
                path + ": the read stopped at the read budget's bound for a device or pipe (" +
                    std::to_string(bounds.limit) + " bytes)");
  } else if (error != 0) {
    return fail(XLSOpenError::Unreadable, "the file cannot be read: " + systemMessage(error),
                "cannot read " + path + ": " + systemMessage(error));
  }
  view_ = plain_.bytes();
  if (storage::startsCompoundFile(view_)) return openCompound(path);
  // Set before the first record is judged, so that container() still answers Plain after a
  // refusal.
  container_ = XLSContainer::Plain;
  std::string_view first = view_.substr(0, biff::kVersionProbeLength);
  if (biff::versionFromFirstBytes(first) == biff::xlExcelUnknown) {
    std::string why = biff::notWorkbookReason(view_);
    view_ = {};
    // Moved out of plain_ so that release() does not close it: refusedBytes() serves these bytes
    // until the next open or close.
    refused_ = std::move(plain_);
    // Joined before the call, because `why` is moved from in its argument list.
    std::string sentence = path + " is " + why;
    return fail(XLSOpenError::UnknownVersion, std::move(why), std::move(sentence));
  }
  return decideVersion();
}

uint8_t CXLSStream::openCompound(const std::string& path) {
  std::string why;
  // The bytes are about to move into the compound file, so the view of plain_ must not outlive
  // this step.
  view_ = {};
  auto file = storage::CompoundFile::fromLoaded(std::move(plain_), &why);
  if (!file) {
    return fail(XLSOpenError::NotWorkbook, "not a workbook: " + why,
                path + " is not a workbook: " + why);
  }
  return useCompound(std::move(file), path);
}

uint8_t CXLSStream::useCompound(std::unique_ptr<storage::CompoundFile> file,
                                const std::string& path) {
  // Reported before any check on the streams, so the defects are kept even when the file is then
  // refused.
  file->reportDefects(diagnostics_);
  // Names are compared as the format compares them, without regard to case; "Workbook"
  // wins over "Book" wherever each stands.
  bool hasWorkbook = false;
  bool hasBook = false;
  for (const storage::DirectoryEntry& entry : file->rootEntries()) {
    // A storage named "Workbook" does not count; only a stream can hold the records.
    if (!entry.isStream) continue;
    hasWorkbook |= storage::sameEntryName(entry.name, u"Workbook");
    hasBook |= storage::sameEntryName(entry.name, u"Book");
  }
  if (!hasWorkbook && !hasBook) {
    std::vector<std::u16string> streams;
    for (const storage::DirectoryEntry& entry : file->rootEntries())
      if (entry.isStream) streams.push_back(entry.name);
    std::string kind = biff::compoundWithoutWorkbookReason(streams);
    std::string sentence = path + " is " + kind;
    return fail(XLSOpenError::NotWorkbook, std::move(kind), std::move(sentence));
  }
  for (const storage::DirectoryEntry& entry : file->rootEntries())
    if (entry.isStorage) storages_.push_back(entry.name);
  const std::u16string_view name = hasWorkbook ? u"Workbook" : u"Book";
  // The first two ways give a view into memory that the compound file holds, so compound_ takes
  // the file over; moving the pointer leaves the object where it is and the view valid. The last
  // way gives a string of its own, kept in bytes_, and the file is dropped on return.
  if (std::optional<std::string_view> inPlace = file->streamInPlace(name)) {
    view_ = *inPlace;
    compound_ = std::move(file);
  } else if (std::optional<std::string_view> gathered = file->gatherStream(name)) {
    view_ = *gathered;
    compound_ = std::move(file);
  } else {
    std::optional<std::string> stream = file->readStream(name);
    if (!stream) {
      return fail(XLSOpenError::NotWorkbook, "not a workbook: its workbook stream cannot be read",
                  path + ": its workbook stream cannot be read");
    }
    bytes_ = std::move(*stream);
    view_ = bytes_;
  }
  container_ = hasWorkbook ? XLSContainer::CompoundWorkbook : XLSContainer::CompoundBook;
  // decideVersion knows no path and leaves only the reason about the first record in lastError_,
  // so the name is put in front here. reason_ stays without it.
  if (decideVersion() == biff::xlExcelUnknown) {
    lastError_ = path + " is not a workbook: " + lastError_;
  }
  return version_;
}

uint8_t CXLSStream::openMemory(std::string bytes) {
  close();
  const std::string source = "the buffer";
  if (storage::startsCompoundFile(bytes)) {
    std::string why;
    auto file = storage::CompoundFile::parse(std::move(bytes), &why);
    if (!file) {
      return fail(XLSOpenError::NotWorkbook, "not a workbook: " + why,
                  source + " is not a workbook: " + why);
    }
    return useCompound(std::move(file), source);
  }
  // As for a file: bytes that are no compound file are taken for a plain stream.
  container_ = XLSContainer::Plain;
  // Judged while `bytes` is still in place, as `first` points into it. Unlike open(), a refusal
  // here keeps nothing for refusedBytes().
  std::string_view first = std::string_view(bytes).substr(0, biff::kVersionProbeLength);
  if (biff::versionFromFirstBytes(first) == biff::xlExcelUnknown) {
    const std::string why = biff::unknownVersionReason(first);
    return fail(XLSOpenError::UnknownVersion, "not a workbook: " + why,
                source + " is not a workbook: " + why);
  }
  bytes_ = std::move(bytes);
  // Taken from bytes_ after the move: a short string may store its characters inside the object,
  // so a view of the old one could dangle.
  view_ = bytes_;
  return decideVersion();
}

// The signature is not looked for, so a compound file given here is judged by its first bytes like
// any plain stream. The failure text names no source.
uint8_t CXLSStream::openBytes(std::string bytes) {
  close();
  container_ = XLSContainer::Plain;
  bytes_ = std::move(bytes);
  view_ = bytes_;
  return decideVersion();
}

size_t CXLSStream::read(void* buffer, size_t n) {
  const std::string_view bytes = data();
  // seek() may leave the position past the end; without this test the subtraction below would
  // wrap. In a 10-byte stream at position 8, a read of 4 copies 2.
  if (position_ >= bytes.size()) return 0;
  n = std::min<uint64_t>(n, bytes.size() - position_);
  std::memcpy(buffer, bytes.data() + position_, n);
  position_ += n;
  return n;
}

// A stream that ends inside a header gives 1 to 3 and still moves the position, so callers compare
// the result with 4.
size_t CXLSStream::readHeader(void* four) {
  return read(four, 4);
}

uint64_t CXLSStream::seek(int64_t offset, int origin) {
  uint64_t base;
  switch (origin) {
    case kSeekSet:
      base = 0;
      break;
    case kSeekCurrent:
      base = position_;
      break;
    case kSeekEnd:
      base = data().size();
      break;
    default:
      return position_;
  }
  if (offset < 0) {
    uint64_t back = uint64_t(-(offset + 1)) + 1;  // |offset| without overflow
    // Stops at the start: 8 back from position 5 gives 0.
    position_ = back > base ? 0 : base - back;
  } else {
    uint64_t forward = uint64_t(offset);
    // Compared by subtraction because base + forward could wrap to a small position, and reads
    // would then start again near the beginning. Such a target becomes the largest position, where
    // read() returns 0.
    position_ = forward > std::numeric_limits<uint64_t>::max() - base
                    ? std::numeric_limits<uint64_t>::max()
                    : base + forward;
  }
  return position_;
}

// Also clears what fail() leaves standing, so nothing of an earlier open shows through in the next
// one.
void CXLSStream::close() {
  refused_.close();
  openError_ = XLSOpenError::None;
  reason_.clear();
  lastError_.clear();
  diagnostics_.clear();
  container_ = XLSContainer::None;
  version_ = 0;
  release();
  position_ = 0;
}

}  // namespace kelda
