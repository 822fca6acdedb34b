/*
 * Maps a raw 16-bit record number to a name and a minimum data length by way of one compile-time
 * table sorted by number. The constants in rec supply the numbers, the rows in detail pair a
 * number with its name and four lengths, and a static_assert holds the rows in strict order.
 * findRecordKind searches the table; minRecordLength and recordName build on it and turn a missing
 * number into 0 or an empty name. familyOf reduces a version number to the column minRecordLength
 * reads. The table is constant data, so lookups need no set-up and share no changing state.
 */
#pragma once
// The record catalogue: every record number the reader handles, the writer writes or a dump
// names, once, with its name and the shortest data its fixed fields take in each version
// family. The reader's handler table takes its minimum lengths from here, the writer its
// numbers, and messages their record names.
//
//   biff::rec::kLabelSst                     // 0x00FD
//   biff::recordName(0x00FD)                 // "LABELSST"
//   biff::findRecordKind(0x00FD)->minLength  // {10, 10, 10, 10}
//
// A number appears once; the same record under another number in older versions (BOF,
// DIMENSIONS, FORMULA, XF ...) has an entry of its own with the same name, and its constant
// says which versions use it (kBofBiff2). A minimum of 0 means the record has no fixed part
// the reader relies on (or none is checked).
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelda::biff {

// Version families for minimum lengths: BIFF2, BIFF3-BIFF4, BIFF5-BIFF7, BIFF8.
enum Family : uint8_t { kFamilyBiff2, kFamilyBiff3to4, kFamilyBiff5to7, kFamilyBiff8 };
// The enumerators above run from 0 to 3 and double as column indexes into RecordKind::minLength,
// whose size this constant sets. A fifth family would need a new enumerator, a 5 here, a branch in
// familyOf and a fifth value in the rows. A row left with four values would still compile, with 0
// in its last column, which reads as no minimum.
constexpr int kFamilies = 4;

// The family of an XlExcelVersion number (1 BIFF2 ... 6 BIFF8).
constexpr Family familyOf(int version) {
  // The tests run upwards and the first bound that holds wins: 1 gives kFamilyBiff2, 2 and 3 give
  // kFamilyBiff3to4, 4 and 5 give kFamilyBiff5to7, 6 and above give kFamilyBiff8. No number is
  // rejected: 0, the value of xlExcelUnknown, falls into kFamilyBiff2, so a caller for whom an
  // unknown version matters has to test for it first.
  return version <= 1   ? kFamilyBiff2
         : version <= 3 ? kFamilyBiff3to4
         : version <= 5 ? kFamilyBiff5to7
                        : kFamilyBiff8;
}

// The longest record data a version allows: 8224 bytes in BIFF8, 2080 before.
constexpr size_t maxRecordData(int version) {
  // The limit changes at 6, the same point at which familyOf moves to kFamilyBiff8, so the two
  // have to stay in step. Versions 1 to 5, and 0 for unknown, get 2080. The figure covers the data
  // alone: the 4-byte record header comes on top, so a full BIFF8 record occupies 8228 bytes in
  // the stream.
  return version >= 6 ? 8224 : 2080;
}

namespace rec {
// Numbers without a suffix are those of BIFF8 (and of the versions that share them).
inline constexpr uint16_t
    kDimensionsBiff2 = 0x0000,
    kBlankBiff2 = 0x0001, kInteger = 0x0002, kNumberBiff2 = 0x0003, kLabelBiff2 = 0x0004,
    kBoolErrBiff2 = 0x0005, kFormula = 0x0006, kStringBiff2 = 0x0007, kRowBiff2 = 0x0008,
    kBofBiff2 = 0x0009, kEof = 0x000A, kIndexBiff2 = 0x000B, kCalcCount = 0x000C,
    kCalcMode = 0x000D, kPrecision = 0x000E, kRefMode = 0x000F, kDelta = 0x0010,
    kIteration = 0x0011, kProtect = 0x0012, kPassword = 0x0013, kHeader = 0x0014, kFooter = 0x0015,
    kExternCount = 0x0016, kExternSheet = 0x0017, kName = 0x0018, kWindowProtect = 0x0019,
    kVerticalPageBreaks = 0x001A, kHorizontalPageBreaks = 0x001B, kNote = 0x001C,
    kSelection = 0x001D, kFormatBiff23 = 0x001E, kBuiltinFmtCount = 0x001F, kColumnDefault = 0x0020,
    kArrayBiff2 = 0x0021, kDateMode = 0x0022, kExternName = 0x0023, kColWidth = 0x0024,
    kDefaultRowHeightBiff2 = 0x0025, kLeftMargin = 0x0026, kRightMargin = 0x0027,
    kTopMargin = 0x0028, kBottomMargin = 0x0029, kPrintHeaders = 0x002A, kPrintGridlines = 0x002B,
    kFilePass = 0x002F, kFont = 0x0031, kTableBiff2 = 0x0036, kTable2Biff2 = 0x0037,
    kContinue = 0x003C, kWindow1 = 0x003D, kWindow2Biff2 = 0x003E, kBackup = 0x0040, kPane = 0x0041,
    kCodePage = 0x0042, kXfBiff2 = 0x0043, kIxfe = 0x0044, kFontColor = 0x0045, kPls = 0x004D,
    kDcon = 0x0050, kDconRef = 0x0051, kDconName = 0x0052, kDefColWidth = 0x0055, kXct = 0x0059,
    kCrn = 0x005A, kFileSharing = 0x005B, kWriteAccess = 0x005C, kObj = 0x005D, kUncalced = 0x005E,
    kSaveRecalc = 0x005F, kTemplate = 0x0060, kObjProtect = 0x0063, kColInfo = 0x007D,
    kRkBiff2 = 0x007E, kImData = 0x007F, kGuts = 0x0080, kWsBool = 0x0081, kGridSet = 0x0082,
    kHCenter = 0x0083, kVCenter = 0x0084, kBoundSheet = 0x0085, kWriteProt = 0x0086,
    kAddIn = 0x0087, kEdg = 0x0088, kPub = 0x0089, kCountry = 0x008C, kHideObj = 0x008D,
    kSort = 0x0090, kSub = 0x0091, kPalette = 0x0092, kLhRecord = 0x0094, kLhnGraph = 0x0095,
    kSound = 0x0096, kLprDef = 0x0098, kStandardWidth = 0x0099, kFnGroupName = 0x009A,
    kFilterMode = 0x009B, kFnGroupCount = 0x009C, kAutoFilterInfo = 0x009D, kAutoFilter = 0x009E,
    kScl = 0x00A0, kSetup = 0x00A1, kCoordList = 0x00A9, kGcw = 0x00AB, kScenMan = 0x00AE,
    kScenario = 0x00AF, kSxView = 0x00B0, kSxVd = 0x00B1, kSxVi = 0x00B2, kSxIvd = 0x00B4,
    kSxLi = 0x00B5, kSxPi = 0x00B6, kDocRoute = 0x00B8, kRecipName = 0x00B9, kShrFmlaBiff5 = 0x00BC,
    kMulRk = 0x00BD, kMulBlank = 0x00BE, kMms = 0x00C1, kAddMenu = 0x00C2, kDelMenu = 0x00C3,
    kSxDi = 0x00C5, kSxDb = 0x00C6, kSxString = 0x00CD, kSxTbl = 0x00D0, kSxTbrgiitm = 0x00D1,
    kSxTbpg = 0x00D2, kObProj = 0x00D3, kSxIdStm = 0x00D5, kRString = 0x00D6, kDbCell = 0x00D7,
    kBookBool = 0x00DA, kSxExt = 0x00DC, kScenProtect = 0x00DD, kOleSize = 0x00DE, kUddesc = 0x00DF,
    kXf = 0x00E0, kInterfaceHdr = 0x00E1, kInterfaceEnd = 0x00E2, kSxVs = 0x00E3,
    kMergedCells = 0x00E5, kBitmap = 0x00E9, kTabIdConf = 0x00EA, kMsoDrawingGroup = 0x00EB,
    kMsoDrawing = 0x00EC, kMsoDrawingSelection = 0x00ED, kPhonetic = 0x00EF, kSxRule = 0x00F0,
    kSxEx = 0x00F1, kSxFilt = 0x00F2, kSxName = 0x00F6, kSxSelect = 0x00F7, kSxPair = 0x00F8,
    kSxFmla = 0x00F9, kSxFormat = 0x00FB, kSst = 0x00FC, kLabelSst = 0x00FD, kExtSst = 0x00FF,
    kSxVdEx = 0x0100, kSxFormula = 0x0103, kSxDbEx = 0x0122, kTabId = 0x013D, kUsrExcl = 0x0194,
    kFileLock = 0x0195, kLabelRanges = 0x015F, kUsesElfs = 0x0160, kDsf = 0x0161,
    kXl5Modify = 0x0162, kSupBook = 0x01AE, kProt4Rev = 0x01AF, kCondFmt = 0x01B0, kCf = 0x01B1,
    kDval = 0x01B2, kDconBin = 0x01B5, kTxo = 0x01B6, kRefreshAll = 0x01B7, kHlink = 0x01B8,
    kCodeName = 0x01BA, kSxFdbType = 0x01BB, kProt4RevPass = 0x01BC, kDv = 0x01BE,
    kExcel9File = 0x01C0, kRecalcId = 0x01C1, kDimensions = 0x0200, kBlank = 0x0201,
    kNumber = 0x0203, kLabel = 0x0204, kBoolErr = 0x0205, kFormulaBiff3 = 0x0206, kString = 0x0207,
    kRow = 0x0208, kBofBiff3 = 0x0209, kIndex = 0x020B, kNameBiff34 = 0x0218, kArray = 0x0221,
    kExternNameBiff34 = 0x0223, kDefaultRowHeight = 0x0225, kFontBiff34 = 0x0231, kTable = 0x0236,
    kWindow2 = 0x023E, kXfBiff3 = 0x0243, kRk = 0x027E, kStyle = 0x0293, kFormulaBiff4 = 0x0406,
    kBofBiff4 = 0x0409, kFormat = 0x041E, kXfBiff4 = 0x0443, kShrFmla = 0x04BC,
    kHlinkTooltip = 0x0800, kWebPub = 0x0801, kQsiSxTag = 0x0802, kBof = 0x0809, kSheetExt = 0x0862,
    kBookExt = 0x0863, kFeatHdr = 0x0867, kFeat = 0x0868, kXfCrc = 0x087C, kXfExt = 0x087D,
    kCompat12 = 0x088C, kTableStyles = 0x088E, kStyleExt = 0x0892, kTheme = 0x0896,
    kHeaderFooter = 0x089C;
// Custom views, web queries, tables and the conditional formats of later versions.
inline constexpr uint16_t kUserBView = 0x01A9, kUserSViewBegin = 0x01AA, kQsi = 0x01AD,
                          kFeat11 = 0x0872, kFeat12 = 0x0878, kCondFmt12 = 0x0879, kCf12 = 0x087A;
// Chart substream records.
inline constexpr uint16_t kChUnits = 0x1001, kChChart = 0x1002, kChSeries = 0x1003,
                          kChDataFormat = 0x1006, kChLineFormat = 0x1007, kChMarkerFormat = 0x1009,
                          kChAreaFormat = 0x100A, kChPieFormat = 0x100B, kChAttachedLabel = 0x100C,
                          kChSeriesText = 0x100D, kChChartFormat = 0x1014, kChLegend = 0x1015,
                          kChSeriesList = 0x1016, kChBar = 0x1017, kChLine = 0x1018,
                          kChPie = 0x1019, kChArea = 0x101A, kChScatter = 0x101B,
                          kChChartLine = 0x101C, kChAxis = 0x101D, kChTick = 0x101E,
                          kChValueRange = 0x101F, kChCatSerRange = 0x1020,
                          kChAxisLineFormat = 0x1021, kChChartFormatLink = 0x1022,
                          kChDefaultText = 0x1024, kChText = 0x1025, kChFontX = 0x1026,
                          kChObjectLink = 0x1027, kChFrame = 0x1032, kChBegin = 0x1033,
                          kChEnd = 0x1034, kChPlotArea = 0x1035, kCh3D = 0x103A, kChPicF = 0x103C,
                          kChDropBar = 0x103D, kChRadar = 0x103E, kChSurface = 0x103F,
                          kChRadarArea = 0x1040, kChAxisParent = 0x1041,
                          kChLegendException = 0x1043, kChShtProps = 0x1044, kChSerToCrt = 0x1045,
                          kChAxesUsed = 0x1046, kChSbaseRef = 0x1048, kChSerParent = 0x104A,
                          kChSerAuxTrend = 0x104B, kChIfmt = 0x104E, kChPos = 0x104F,
                          kChAlRuns = 0x1050, kChAi = 0x1051, kChSerAuxErrBar = 0x105B,
                          kChSerFmt = 0x105D, kChFbi = 0x1060, kChBopPop = 0x1061,
                          kChAxcExt = 0x1062, kChDat = 0x1063, kChPlotGrowth = 0x1064,
                          kChSiIndex = 0x1065, kChGelFrame = 0x1066, kChBopPopCustom = 0x1067;
}  // namespace rec

// One record kind: its number, its name and the shortest data, per family
// {BIFF2, BIFF3-BIFF4, BIFF5-BIFF7, BIFF8}, of its fixed fields.
struct RecordKind {
  // Sort key of the table and the only field the search compares, so changing a number can mean
  // moving its row. It is unique among the rows while the name is not: 0x0006, 0x0206 and 0x0406
  // are three rows called FORMULA. The order of the fields matters too, because the rows are
  // filled by position.
  uint16_t number;
  // Points at a string literal in every row, so it is never null, lasts as long as the program and
  // must not be freed; recordName relies on this when it hands out a view without copying. The
  // text is written by hand, not derived from the constant: kLprDef is "LPR" and kCh3D is "3D".
  const char* name;
  // Indexed by Family and counted in bytes of data, without the record header. These are lower
  // bounds, not exact sizes: WINDOW1 has {9, 10, 18, 18}, so version 4, which familyOf maps to
  // column 2, needs at least 18 bytes. All four columns are filled even for a number that only
  // some versions use, as with the 10s of LABELSST. One byte per value is enough, the largest in
  // the table being 34; a constant above 255 in a row would not compile, since braces forbid
  // narrowing.
  uint8_t minLength[kFamilies];
};

namespace detail {
using namespace rec;
// In number order (checked below), so that a lookup is a binary search.
inline constexpr RecordKind kRecordKinds[] = {
    {kDimensionsBiff2, "DIMENSIONS", {8, 8, 8, 12}},
    {kBlankBiff2, "BLANK", {7, 6, 6, 6}},
    {kInteger, "INTEGER", {9, 9, 9, 9}},
    {kNumberBiff2, "NUMBER", {15, 14, 14, 14}},
    {kLabelBiff2, "LABEL", {8, 8, 8, 8}},
    {kBoolErrBiff2, "BOOLERR", {9, 8, 8, 8}},
    {kFormula, "FORMULA", {15, 14, 14, 14}},
    {kStringBiff2, "STRING", {1, 1, 1, 1}},
    {kRowBiff2, "ROW", {8, 16, 16, 16}},
    {kBofBiff2, "BOF", {4, 4, 4, 4}},
    {kEof, "EOF", {0, 0, 0, 0}},
    {kIndexBiff2, "INDEX", {0, 0, 0, 0}},
    {kCalcCount, "CALCCOUNT", {2, 2, 2, 2}},
    {kCalcMode, "CALCMODE", {2, 2, 2, 2}},
    {kPrecision, "PRECISION", {2, 2, 2, 2}},
    {kRefMode, "REFMODE", {2, 2, 2, 2}},
    {kDelta, "DELTA", {8, 8, 8, 8}},
    {kIteration, "ITERATION", {2, 2, 2, 2}},
    {kProtect, "PROTECT", {2, 2, 2, 2}},
    {kPassword, "PASSWORD", {2, 2, 2, 2}},
    {kHeader, "HEADER", {0, 0, 0, 0}},
    {kFooter, "FOOTER", {0, 0, 0, 0}},
    {kExternCount, "EXTERNCOUNT", {2, 2, 2, 2}},
    {kExternSheet, "EXTERNSHEET", {0, 0, 0, 2}},
    {kName, "NAME", {0, 0, 14, 14}},
    {kWindowProtect, "WINDOWPROTECT", {2, 2, 2, 2}},
    {kVerticalPageBreaks, "VERTICALPAGEBREAKS", {2, 2, 2, 2}},
    {kHorizontalPageBreaks, "HORIZONTALPAGEBREAKS", {2, 2, 2, 2}},
    {kNote, "NOTE", {6, 6, 6, 8}},
    {kSelection, "SELECTION", {0, 0, 0, 0}},
    {kFormatBiff23, "FORMAT", {0, 0, 2, 2}},
    {kBuiltinFmtCount, "BUILTINFMTCOUNT", {2, 2, 2, 2}},
    {kColumnDefault, "COLUMNDEFAULT", {0, 0, 0, 0}},
    {kArrayBiff2, "ARRAY", {0, 0, 0, 0}},
    {kDateMode, "DATEMODE", {2, 2, 2, 2}},
    {kExternName, "EXTERNNAME", {0, 0, 0, 0}},
    {kColWidth, "COLWIDTH", {4, 4, 4, 4}},
    {kDefaultRowHeightBiff2, "DEFAULTROWHEIGHT", {2, 4, 4, 4}},
    {kLeftMargin, "LEFTMARGIN", {8, 8, 8, 8}},
    {kRightMargin, "RIGHTMARGIN", {8, 8, 8, 8}},
    {kTopMargin, "TOPMARGIN", {8, 8, 8, 8}},
    {kBottomMargin, "BOTTOMMARGIN", {8, 8, 8, 8}},
    {kPrintHeaders, "PRINTHEADERS", {2, 2, 2, 2}},
    {kPrintGridlines, "PRINTGRIDLINES", {2, 2, 2, 2}},
    {kFilePass, "FILEPASS", {0, 0, 0, 0}},
    {kFont, "FONT", {0, 0, 0, 0}},
    {kTableBiff2, "TABLE", {0, 0, 0, 0}},
    {kTable2Biff2, "TABLE2", {0, 0, 0, 0}},
    {kContinue, "CONTINUE", {0, 0, 0, 0}},
    {kWindow1, "WINDOW1", {9, 10, 18, 18}},
    {kWindow2Biff2, "WINDOW2", {14, 10, 10, 10}},
    {kBackup, "BACKUP", {2, 2, 2, 2}},
    {kPane, "PANE", {9, 9, 9, 9}},
    {kCodePage, "CODEPAGE", {2, 2, 2, 2}},
    {kXfBiff2, "XF", {0, 0, 0, 0}},
    {kIxfe, "IXFE", {2, 2, 2, 2}},
    {kFontColor, "FONTCOLOR", {2, 2, 2, 2}},
    {kPls, "PLS", {0, 0, 0, 0}},
    {kDcon, "DCON", {0, 0, 0, 0}},
    {kDconRef, "DCONREF", {0, 0, 0, 0}},
    {kDconName, "DCONNAME", {0, 0, 0, 0}},
    {kDefColWidth, "DEFCOLWIDTH", {2, 2, 2, 2}},
    {kXct, "XCT", {0, 0, 0, 0}},
    {kCrn, "CRN", {0, 0, 0, 0}},
    {kFileSharing, "FILESHARING", {2, 2, 2, 2}},
    {kWriteAccess, "WRITEACCESS", {1, 1, 1, 3}},
    {kObj, "OBJ", {0, 0, 0, 0}},
    {kUncalced, "UNCALCED", {0, 0, 0, 0}},
    {kSaveRecalc, "SAVERECALC", {2, 2, 2, 2}},
    {kTemplate, "TEMPLATE", {0, 0, 0, 0}},
    {kObjProtect, "OBJPROTECT", {2, 2, 2, 2}},
    {kColInfo, "COLINFO", {10, 10, 10, 10}},
    {kRkBiff2, "RK", {10, 10, 10, 10}},
    {kImData, "IMDATA", {0, 0, 0, 0}},
    {kGuts, "GUTS", {8, 8, 8, 8}},
    {kWsBool, "WSBOOL", {2, 2, 2, 2}},
    {kGridSet, "GRIDSET", {2, 2, 2, 2}},
    {kHCenter, "HCENTER", {2, 2, 2, 2}},
    {kVCenter, "VCENTER", {2, 2, 2, 2}},
    {kBoundSheet, "BOUNDSHEET", {1, 1, 7, 8}},
    {kWriteProt, "WRITEPROT", {0, 0, 0, 0}},
    {kAddIn, "ADDIN", {0, 0, 0, 0}},
    {kEdg, "EDG", {0, 0, 0, 0}},
    {kPub, "PUB", {0, 0, 0, 0}},
    {kCountry, "COUNTRY", {4, 4, 4, 4}},
    {kHideObj, "HIDEOBJ", {2, 2, 2, 2}},
    {kSort, "SORT", {0, 0, 0, 0}},
    {kSub, "SUB", {0, 0, 0, 0}},
    {kPalette, "PALETTE", {2, 2, 2, 2}},
    {kLhRecord, "LHRECORD", {0, 0, 0, 0}},
    {kLhnGraph, "LHNGRAPH", {0, 0, 0, 0}},
    {kSound, "SOUND", {0, 0, 0, 0}},
    {kLprDef, "LPR", {0, 0, 0, 0}},
    {kStandardWidth, "STANDARDWIDTH", {2, 2, 2, 2}},
    {kFnGroupName, "FNGROUPNAME", {0, 0, 0, 0}},
    {kFilterMode, "FILTERMODE", {0, 0, 0, 0}},
    {kFnGroupCount, "FNGROUPCOUNT", {0, 0, 0, 0}},
    {kAutoFilterInfo, "AUTOFILTERINFO", {2, 2, 2, 2}},
    {kAutoFilter, "AUTOFILTER", {0, 0, 0, 0}},
    {kScl, "SCL", {4, 4, 4, 4}},
    {kSetup, "SETUP", {12, 12, 34, 34}},
    {kCoordList, "COORDLIST", {0, 0, 0, 0}},
    {kGcw, "GCW", {0, 0, 0, 0}},
    {kScenMan, "SCENMAN", {0, 0, 0, 0}},
    {kScenario, "SCENARIO", {0, 0, 0, 0}},
    {kSxView, "SXVIEW", {0, 0, 0, 0}},
    {kSxVd, "SXVD", {0, 0, 0, 0}},
    {kSxVi, "SXVI", {0, 0, 0, 0}},
    {kSxIvd, "SXIVD", {0, 0, 0, 0}},
    {kSxLi, "SXLI", {0, 0, 0, 0}},
    {kSxPi, "SXPI", {0, 0, 0, 0}},
    {kDocRoute, "DOCROUTE", {0, 0, 0, 0}},
    {kRecipName, "RECIPNAME", {0, 0, 0, 0}},
    {kShrFmlaBiff5, "SHRFMLA", {0, 0, 0, 0}},
    {kMulRk, "MULRK", {6, 6, 6, 6}},
    {kMulBlank, "MULBLANK", {6, 6, 6, 6}},
    {kMms, "MMS", {0, 0, 0, 0}},
    {kAddMenu, "ADDMENU", {0, 0, 0, 0}},
    {kDelMenu, "DELMENU", {0, 0, 0, 0}},
    {kSxDi, "SXDI", {0, 0, 0, 0}},
    {kSxDb, "SXDB", {0, 0, 0, 0}},
    {kSxString, "SXSTRING", {0, 0, 0, 0}},
    {kSxTbl, "SXTBL", {0, 0, 0, 0}},
    {kSxTbrgiitm, "SXTBRGIITM", {0, 0, 0, 0}},
    {kSxTbpg, "SXTBPG", {0, 0, 0, 0}},
    {kObProj, "OBPROJ", {0, 0, 0, 0}},
    {kSxIdStm, "SXIDSTM", {0, 0, 0, 0}},
    {kRString, "RSTRING", {8, 8, 8, 8}},
    {kDbCell, "DBCELL", {0, 0, 0, 0}},
    {kBookBool, "BOOKBOOL", {2, 2, 2, 2}},
    {kSxExt, "SXEXT", {0, 0, 0, 0}},
    {kScenProtect, "SCENPROTECT", {2, 2, 2, 2}},
    {kOleSize, "OLESIZE", {0, 0, 0, 0}},
    {kUddesc, "UDDESC", {0, 0, 0, 0}},
    {kXf, "XF", {0, 0, 0, 0}},
    {kInterfaceHdr, "INTERFACEHDR", {0, 0, 0, 0}},
    {kInterfaceEnd, "INTERFACEEND", {0, 0, 0, 0}},
    {kSxVs, "SXVS", {0, 0, 0, 0}},
    {kMergedCells, "MERGEDCELLS", {2, 2, 2, 2}},
    {kBitmap, "BITMAP", {0, 0, 0, 0}},
    {kTabIdConf, "TABIDCONF", {0, 0, 0, 0}},
    {kMsoDrawingGroup, "MSODRAWINGGROUP", {0, 0, 0, 0}},
    {kMsoDrawing, "MSODRAWING", {0, 0, 0, 0}},
    {kMsoDrawingSelection, "MSODRAWINGSELECTION", {0, 0, 0, 0}},
    {kPhonetic, "PHONETIC", {0, 0, 0, 0}},
    {kSxRule, "SXRULE", {0, 0, 0, 0}},
    {kSxEx, "SXEX", {0, 0, 0, 0}},
    {kSxFilt, "SXFILT", {0, 0, 0, 0}},
    {kSxName, "SXNAME", {0, 0, 0, 0}},
    {kSxSelect, "SXSELECT", {0, 0, 0, 0}},
    {kSxPair, "SXPAIR", {0, 0, 0, 0}},
    {kSxFmla, "SXFMLA", {0, 0, 0, 0}},
    {kSxFormat, "SXFORMAT", {0, 0, 0, 0}},
    {kSst, "SST", {8, 8, 8, 8}},
    {kLabelSst, "LABELSST", {10, 10, 10, 10}},
    {kExtSst, "EXTSST", {2, 2, 2, 2}},
    {kSxVdEx, "SXVDEX", {0, 0, 0, 0}},
    {kSxFormula, "SXFORMULA", {0, 0, 0, 0}},
    {kSxDbEx, "SXDBEX", {0, 0, 0, 0}},
    {kTabId, "TABID", {0, 0, 0, 0}},
    {kLabelRanges, "LABELRANGES", {0, 0, 0, 0}},
    {kUsesElfs, "USESELFS", {2, 2, 2, 2}},
    {kDsf, "DSF", {2, 2, 2, 2}},
    {kXl5Modify, "XL5MODIFY", {0, 0, 0, 0}},
    {kUsrExcl, "USREXCL", {0, 0, 0, 0}},
    {kFileLock, "FILELOCK", {0, 0, 0, 0}},
    {kUserBView, "USERBVIEW", {0, 0, 0, 0}},
    {kUserSViewBegin, "USERSVIEWBEGIN", {0, 0, 0, 0}},
    {kQsi, "QSI", {0, 0, 0, 0}},
    {kSupBook, "SUPBOOK", {0, 0, 0, 4}},
    {kProt4Rev, "PROT4REV", {2, 2, 2, 2}},
    {kCondFmt, "CONDFMT", {0, 0, 0, 0}},
    {kCf, "CF", {0, 0, 0, 0}},
    {kDval, "DVAL", {18, 18, 18, 18}},
    {kDconBin, "DCONBIN", {0, 0, 0, 0}},
    {kTxo, "TXO", {0, 0, 0, 0}},
    {kRefreshAll, "REFRESHALL", {2, 2, 2, 2}},
    {kHlink, "HLINK", {32, 32, 32, 32}},
    {kCodeName, "CODENAME", {0, 0, 0, 0}},
    {kSxFdbType, "SXFDBTYPE", {0, 0, 0, 0}},
    {kProt4RevPass, "PROT4REVPASS", {2, 2, 2, 2}},
    {kDv, "DV", {0, 0, 0, 0}},
    {kExcel9File, "EXCEL9FILE", {0, 0, 0, 0}},
    {kRecalcId, "RECALCID", {8, 8, 8, 8}},
    {kDimensions, "DIMENSIONS", {8, 8, 8, 12}},
    {kBlank, "BLANK", {7, 6, 6, 6}},
    {kNumber, "NUMBER", {15, 14, 14, 14}},
    {kLabel, "LABEL", {8, 8, 8, 8}},
    {kBoolErr, "BOOLERR", {9, 8, 8, 8}},
    {kFormulaBiff3, "FORMULA", {15, 14, 14, 14}},
    {kString, "STRING", {2, 2, 2, 2}},
    {kRow, "ROW", {8, 16, 16, 16}},
    {kBofBiff3, "BOF", {4, 4, 4, 4}},
    {kIndex, "INDEX", {0, 0, 0, 0}},
    {kNameBiff34, "NAME", {0, 0, 0, 0}},
    {kArray, "ARRAY", {0, 0, 0, 0}},
    {kExternNameBiff34, "EXTERNNAME", {0, 0, 0, 0}},
    {kDefaultRowHeight, "DEFAULTROWHEIGHT", {2, 4, 4, 4}},
    {kFontBiff34, "FONT", {0, 0, 0, 0}},
    {kTable, "TABLE", {0, 0, 0, 0}},
    {kWindow2, "WINDOW2", {14, 10, 10, 10}},
    {kXfBiff3, "XF", {0, 0, 0, 0}},
    {kRk, "RK", {10, 10, 10, 10}},
    {kStyle, "STYLE", {2, 2, 2, 2}},
    {kFormulaBiff4, "FORMULA", {15, 14, 14, 14}},
    {kBofBiff4, "BOF", {4, 4, 4, 4}},
    {kFormat, "FORMAT", {0, 0, 2, 2}},
    {kXfBiff4, "XF", {0, 0, 0, 0}},
    {kShrFmla, "SHRFMLA", {0, 0, 0, 0}},
    {kHlinkTooltip, "HLINKTOOLTIP", {10, 10, 10, 10}},
    {kWebPub, "WEBPUB", {0, 0, 0, 0}},
    {kQsiSxTag, "QSISXTAG", {0, 0, 0, 0}},
    {kBof, "BOF", {4, 4, 4, 4}},
    {kSheetExt, "SHEETEXT", {0, 0, 0, 0}},
    {kBookExt, "BOOKEXT", {0, 0, 0, 0}},
    {kFeatHdr, "FEATHDR", {0, 0, 0, 0}},
    {kFeat, "FEAT", {0, 0, 0, 0}},
    {kFeat11, "FEAT11", {0, 0, 0, 0}},
    {kFeat12, "FEAT12", {0, 0, 0, 0}},
    {kCondFmt12, "CONDFMT12", {0, 0, 0, 0}},
    {kCf12, "CF12", {0, 0, 0, 0}},
    {kXfCrc, "XFCRC", {0, 0, 0, 0}},
    {kXfExt, "XFEXT", {0, 0, 0, 0}},
    {kCompat12, "COMPAT12", {0, 0, 0, 0}},
    {kTableStyles, "TABLESTYLES", {0, 0, 0, 0}},
    {kStyleExt, "STYLEEXT", {0, 0, 0, 0}},
    {kTheme, "THEME", {0, 0, 0, 0}},
    {kHeaderFooter, "HEADERFOOTER", {0, 0, 0, 0}},
    {kChUnits, "UNITS", {0, 0, 0, 0}},
    {kChChart, "CHART", {0, 0, 0, 0}},
    {kChSeries, "SERIES", {0, 0, 0, 0}},
    {kChDataFormat, "DATAFORMAT", {0, 0, 0, 0}},
    {kChLineFormat, "LINEFORMAT", {0, 0, 0, 0}},
    {kChMarkerFormat, "MARKERFORMAT", {0, 0, 0, 0}},
    {kChAreaFormat, "AREAFORMAT", {0, 0, 0, 0}},
    {kChPieFormat, "PIEFORMAT", {0, 0, 0, 0}},
    {kChAttachedLabel, "ATTACHEDLABEL", {0, 0, 0, 0}},
    {kChSeriesText, "SERIESTEXT", {0, 0, 0, 0}},
    {kChChartFormat, "CHARTFORMAT", {0, 0, 0, 0}},
    {kChLegend, "LEGEND", {0, 0, 0, 0}},
    {kChSeriesList, "SERIESLIST", {0, 0, 0, 0}},
    {kChBar, "BAR", {0, 0, 0, 0}},
    {kChLine, "LINE", {0, 0, 0, 0}},
    {kChPie, "PIE", {0, 0, 0, 0}},
    {kChArea, "AREA", {0, 0, 0, 0}},
    {kChScatter, "SCATTER", {0, 0, 0, 0}},
    {kChChartLine, "CHARTLINE", {0, 0, 0, 0}},
    {kChAxis, "AXIS", {0, 0, 0, 0}},
    {kChTick, "TICK", {0, 0, 0, 0}},
    {kChValueRange, "VALUERANGE", {0, 0, 0, 0}},
    {kChCatSerRange, "CATSERRANGE", {0, 0, 0, 0}},
    {kChAxisLineFormat, "AXISLINEFORMAT", {0, 0, 0, 0}},
    {kChChartFormatLink, "CHARTFORMATLINK", {0, 0, 0, 0}},
    {kChDefaultText, "DEFAULTTEXT", {0, 0, 0, 0}},
    {kChText, "TEXT", {0, 0, 0, 0}},
    {kChFontX, "FONTX", {0, 0, 0, 0}},
    {kChObjectLink, "OBJECTLINK", {0, 0, 0, 0}},
    {kChFrame, "FRAME", {0, 0, 0, 0}},
    {kChBegin, "BEGIN", {0, 0, 0, 0}},
    {kChEnd, "END", {0, 0, 0, 0}},
    {kChPlotArea, "PLOTAREA", {0, 0, 0, 0}},
    {kCh3D, "3D", {0, 0, 0, 0}},
    {kChPicF, "PICF", {0, 0, 0, 0}},
    {kChDropBar, "DROPBAR", {0, 0, 0, 0}},
    {kChRadar, "RADAR", {0, 0, 0, 0}},
    {kChSurface, "SURFACE", {0, 0, 0, 0}},
    {kChRadarArea, "RADARAREA", {0, 0, 0, 0}},
    {kChAxisParent, "AXISPARENT", {0, 0, 0, 0}},
    {kChLegendException, "LEGENDEXCEPTION", {0, 0, 0, 0}},
    {kChShtProps, "SHTPROPS", {0, 0, 0, 0}},
    {kChSerToCrt, "SERTOCRT", {0, 0, 0, 0}},
    {kChAxesUsed, "AXESUSED", {0, 0, 0, 0}},
    {kChSbaseRef, "SBASEREF", {0, 0, 0, 0}},
    {kChSerParent, "SERPARENT", {0, 0, 0, 0}},
    {kChSerAuxTrend, "SERAUXTREND", {0, 0, 0, 0}},
    {kChIfmt, "IFMT", {0, 0, 0, 0}},
    {kChPos, "POS", {0, 0, 0, 0}},
    {kChAlRuns, "ALRUNS", {0, 0, 0, 0}},
    {kChAi, "AI", {0, 0, 0, 0}},
    {kChSerAuxErrBar, "SERAUXERRBAR", {0, 0, 0, 0}},
    {kChSerFmt, "SERFMT", {0, 0, 0, 0}},
    {kChFbi, "FBI", {0, 0, 0, 0}},
    {kChBopPop, "BOPPOP", {0, 0, 0, 0}},
    {kChAxcExt, "AXCEXT", {0, 0, 0, 0}},
    {kChDat, "DAT", {0, 0, 0, 0}},
    {kChPlotGrowth, "PLOTGROWTH", {0, 0, 0, 0}},
    {kChSiIndex, "SIINDEX", {0, 0, 0, 0}},
    {kChGelFrame, "GELFRAME", {0, 0, 0, 0}},
    {kChBopPopCustom, "BOPPOPCUSTOM", {0, 0, 0, 0}},
};

// Evaluated by the compiler for the static_assert below, which is why it has to be constexpr.
// Comparing neighbours is enough: if each number is below the next, it is below all that follow,
// so one pass proves the table both sorted and free of repeats.
constexpr bool inNumberOrder() {
  // Starts at 1 because each step looks back at i - 1. The >= rejects equal numbers as well as
  // falling ones: 0x00FC before 0x00FD passes, 0x00FD before 0x00FD fails. With a plain > a
  // repeated number would get through, and the search would find only the first of its rows,
  // leaving the other unreachable.
  for (size_t i = 1; i < std::size(kRecordKinds); ++i)
    if (kRecordKinds[i - 1].number >= kRecordKinds[i].number) return false;
  // Reached when no neighbouring pair broke the order.
  return true;
}
// A misplaced or repeated row stops the build here instead of making lookups miss at run time. The
// constants in rec may stand in any order, and kUsrExcl (0x0194) is indeed listed before
// kLabelRanges (0x015F), but the rows may not: USREXCL has to come after XL5MODIFY (0x0162). Order
// is all that is checked. A constant added without a row still compiles, and its number then has
// no name and a minimum length of 0.
static_assert(inNumberOrder(), "the catalogue is sorted by number, each number once");
}  // namespace detail

// Every catalogued record kind, in number order.
constexpr std::span<const RecordKind> recordKinds() {
  // The span views the array and copies nothing. The array is an inline constexpr variable at
  // namespace scope, so the whole program shares one copy, and the span and pointers to its rows
  // stay valid until the program ends. The length comes from the array's type, so a new row
  // reaches callers with no count to update.
  return detail::kRecordKinds;
}

// The kind of a record number, or null when the catalogue does not hold it.
constexpr const RecordKind* findRecordKind(uint16_t number) {
  // A local span, but its iterators refer to the static array, so the pointer returned below
  // outlives this call.
  const auto all = recordKinds();
  // Finds the first row whose number is not below the one sought, halving the range at each step,
  // so the table's fewer than 300 rows take at most nine comparisons. The result is right only for
  // sorted rows, which inNumberOrder ensures. The lambda takes a row on the left and a bare number
  // on the right, the order in which lower_bound passes them, so no dummy RecordKind has to be
  // built for the search.
  auto it = std::lower_bound(all.begin(), all.end(), number,
                             [](const RecordKind& k, uint16_t n) { return k.number < n; });
  // lower_bound gives a position, not a match, so the number has to be compared again. For 0x00FD
  // it stops on LABELSST and the numbers agree; for 0x00FE it stops on EXTSST (0x00FF) and the
  // answer is null. Above 0x1067, the last row, it gives end(), which must not be dereferenced, so
  // that test comes first. The caller gets a pointer into the shared table and does not own it.
  return it != all.end() && it->number == number ? &*it : nullptr;
}

// The minimum data length of a record number in a family (0 when not catalogued).
constexpr size_t minRecordLength(uint16_t number, Family family) {
  // Searches the table afresh on each call. A caller that needs both the name and the length of a
  // record can call findRecordKind once and read the two from the row.
  const RecordKind* k = findRecordKind(number);
  // The family is used as an index without a check, so it has to be one of the four enumerators,
  // which is what familyOf returns. For 0x0000 (DIMENSIONS) kFamilyBiff8 gives 12 and
  // kFamilyBiff5to7 gives 8. A 0 has two meanings, a number with no row or a row with no minimum,
  // as for EOF; only findRecordKind tells them apart. Either way a length check against 0 passes,
  // so unknown records are not refused for being short.
  return k ? k->minLength[family] : 0;
}

// The name of a record number ("LABELSST"), or empty when the catalogue does not hold it.
constexpr std::string_view recordName(uint16_t number) {
  // Null here is an ordinary outcome, since a stream may carry numbers the table does not list, so
  // it has to be tested before the name is read.
  const RecordKind* k = findRecordKind(number);
  // Both arms are spelled as string_view so that the conditional has one type and no view is ever
  // built from a null pointer. The view refers to the literal in the table, so callers may keep
  // it. Names do not lead back to one number: 0x0009 and 0x0809 both give "BOF", which is why
  // recordNumbersNamed returns a list.
  return k ? std::string_view(k->name) : std::string_view();
}

// Four hexadecimal digits: "0x00FD".
std::string hex4(uint32_t value);
// A record as messages name it: its name ("LABELSST"), or its number in hex when it has none.
std::string recordLabel(uint16_t number);
// The numbers of the kinds with this name, ignoring case ("bof" gives 0x0009, 0x0209, 0x0409
// and 0x0809); empty when no kind has it.
std::vector<uint16_t> recordNumbersNamed(std::string_view name);

}  // namespace kelda::biff
