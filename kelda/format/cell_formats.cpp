/*
 * Fills the format table of a new workbook and describes the collection to automation.
 */
#include "kelda/format/cell_formats.h"

#include "kelda/ids.h"

namespace kelda {

void CXFormats::appendDefaults() {
  struct Default {
    int count;
    uint8_t type;
    int32_t fontIndex;
    int32_t numberFormatIndex;
    uint16_t parent;
    uint8_t usedAttributes;
  };
  // Row order fixes the format indexes: 1 + 2 + 2 + 10 style formats take 0 to 14, the default
  // cell format lands at 15, and the last five take 16 to 20. A row inserted or moved shifts those
  // after it.
  static constexpr Default kDefaults[] = {
      {1, xlXFormatStyle, 0, 0, kNoParentFormat, 0x00},
      {2, xlXFormatStyle, 1, 0, kNoParentFormat, 0x3D},
      {2, xlXFormatStyle, 2, 0, kNoParentFormat, 0x3D},
      {10, xlXFormatStyle, 0, 0, kNoParentFormat, 0x3D},
      {1, xlXFormatNormal, 0, 0, 0, 0x00},  // 15: the default cell format
      {1, xlXFormatStyle, 5, 9, kNoParentFormat, 0x3E},
      {1, xlXFormatStyle, 5, 44, kNoParentFormat, 0x3E},
      {1, xlXFormatStyle, 5, 42, kNoParentFormat, 0x3E},
      {1, xlXFormatStyle, 5, 43, kNoParentFormat, 0x3E},
      {1, xlXFormatStyle, 5, 41, kNoParentFormat, 0x3E},
  };
  for (const Default& d : kDefaults) {
    for (int i = 0; i < d.count; ++i) {
      Ref<CXFormat> format = make<CXFormat>();
      format->SetType(d.type);
      format->SetFontIndex(d.fontIndex);
      format->SetNumberFormatIndex(d.numberFormatIndex);
      format->setParentFormatIndex(d.parent);
      format->setUsedAttributes(d.usedAttributes);
      // Rows with a count above 1 yield equal formats that must each take a position. The
      // find-or-append of Add would merge them and move the default format away from 15.
      append(std::move(format));
    }
  }
}

const automation::DispatchTable& CXFormats::dispatchTable() const {
  static const automation::DispatchTable table(IID_ICellFormats, u"ICellFormats", commonMembers(),
                                               {});
  return table;
}

}  // namespace kelda
