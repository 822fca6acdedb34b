/*
 * Ties the ProgID and CLSID of each creatable class to a function that makes one, in a single
 * constant table. Callers can walk that table through creatableClasses or have it entered in the
 * automation registry by ensureClassesRegistered; the first does not cause the second.
 */
#include "kelda/control/classes.h"

#include <mutex>

#include "kelda/control/control.h"
#include "kelda/drawing/comment.h"
#include "kelda/drawing/hyperlink.h"
#include "kelda/format/cell_format.h"
#include "kelda/format/font.h"
#include "kelda/format/style.h"
#include "kelda/ids.h"
#include "kelda/layout/column_format.h"
#include "kelda/layout/merged_cell.h"
#include "kelda/layout/page_break.h"
#include "kelda/layout/row_format.h"
#include "kelda/model/cell.h"
#include "kelda/model/worksheet.h"

namespace kelda {
namespace {

template <class T>
IDispatch* create() {
  // detach gives up the Ref's hold without releasing it, so the reference passes to the caller,
  // who must release it.
  return make<T>().detach();
}

const automation::ClassEntry kClasses[] = {
    {u"Kelda.KeldaCtrl.2", CLSID_Kelda, &create<CKeldaCtrl>},
    {u"Kelda.Cell.NEW", CLSID_Cell, &create<CCell>},
    {u"Kelda.Worksheet", CLSID_Worksheet, &create<CWorksheet>},
    {u"Kelda.Hyperlink.NEW", CLSID_Hyperlink, &create<CHyperlink>},
    {u"Kelda.Comment", CLSID_Comment, &create<CComment>},
    {u"Kelda.ColumnFormat.NEW", CLSID_ColumnFormat, &create<CColumnFormat>},
    {u"Kelda.RowFormat.NEW", CLSID_RowFormat, &create<CRowFormat>},
    {u"Kelda.MergedCell.NEW", CLSID_MergedCell, &create<CMergedCell>},
    {u"Kelda.HPageBreak.NEW", CLSID_HPageBreak, &create<CHPageBreak>},
    {u"Kelda.VPageBreak.NEW", CLSID_VPageBreak, &create<CVPageBreak>},
    {u"Kelda.XFont.NEW", CLSID_XFont, &create<CXFont>},
    {u"Kelda.CellFormat.NEW", CLSID_CellFormat, &create<CXFormat>},
    {u"Kelda.Style.NEW", CLSID_Style, &create<CStyle>},
};

}  // namespace

// The table is static: the caller must not free it.
const automation::ClassEntry* creatableClasses(size_t& count) {
  count = std::size(kClasses);
  return kClasses;
}

void ensureClassesRegistered() {
  // Threads that arrive during the first registration wait until it is done. If it throws, the
  // next call tries again.
  static std::once_flag once;
  std::call_once(once, [] { automation::registerClasses(kClasses, std::size(kClasses)); });
}

}  // namespace kelda
