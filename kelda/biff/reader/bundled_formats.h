#pragma once
// BundledFormats: the formatting tables of a BIFF4 workbook's sheets, merged into the
// workbook's. Each sheet of such a workbook carries its own fonts, number formats and cell
// formats, numbered from 0 within the sheet. The workbook holds one table of each: a font or
// cell format equal to one that an earlier sheet brought is shared (looked up by a key made
// of its record's bytes, so the merge costs O(1) per record), and the indices a sheet's
// records carry are translated to the workbook's.
//
//   formats.beginSheet();                       // at each sheet's BOF
//   int32_t shared = formats.sharedFont(key);   // -1: none, append it and add it
//   formats.addFont(key, shared >= 0 ? shared : appendedAt);
//   uint16_t workbookXf = formats.cellFormat(xfTheCellCarries);
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelda::biff {

class BundledFormats {
 public:
  // Ends the sheet before (its fonts and cell formats become shareable) and starts the
  // numbering of the next one.
  void beginSheet();

  // The workbook position of a font equal to `key` that an earlier sheet brought, or -1.
  int32_t sharedFont(const std::string& key) const { return fonts_.shared(key); }
  // The sheet's next FONT record stands for the workbook's font `index`.
  void addFont(std::string key, uint16_t index) { fonts_.add(std::move(key), index); }
  // The workbook position of the font a sheet's record calls `index` (in every version font
  // index 4 does not exist: 5 is the fifth FONT record). An index the sheet does not define
  // is kept.
  uint16_t font(uint16_t index) const;
  // The first workbook position of a font equal to that one: what a cell format's key
  // names, so that cell formats on equal fonts are equal.
  uint16_t firstEqualFont(uint16_t index) const;

  int32_t sharedCellFormat(const std::string& key) const { return xfs_.shared(key); }
  void addCellFormat(std::string key, uint16_t index) { xfs_.add(std::move(key), index); }
  // The workbook position of the sheet's cell format `index`; an index the sheet does not
  // define is kept.
  uint16_t cellFormat(uint16_t index) const {
    return index < xfs_.local.size() ? xfs_.local[index] : index;
  }

 private:
  struct Table {
    std::unordered_map<std::string, uint16_t> earlier;  // what earlier sheets brought
    std::vector<std::string> keys;                      // the current sheet's, in order
    std::vector<uint16_t> local;                        // sheet index -> workbook position
    std::unordered_map<std::string, uint16_t> first;    // every entry so far, the first
    std::vector<uint16_t> firstLocal;                   // sheet index -> first equal position
    int32_t shared(const std::string& key) const;
    void add(std::string key, uint16_t index);
    void commit();
  };
  Table fonts_, xfs_;
};

}  // namespace kelda::biff
