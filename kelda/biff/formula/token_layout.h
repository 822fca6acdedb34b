#pragma once
// The token ids of formulas and the size each token takes in each dialect.
//
// The first byte of a token is its id. Ids 0x01-0x1F are operators, constants and
// control tokens; 0x20-0x7F are operands and functions in one of three classes
// (reference 0x20, value 0x40, array 0x60), which changes neither the size nor the
// text. `baseOf` folds the three classes onto the 0x20-0x3F ids named here.
#include <cstddef>
#include <cstdint>
#include <span>

#include "kelda/biff/formula/dialect.h"

namespace kelda::biff::formula {

enum Ptg : uint8_t {
  ptgExp = 0x01,
  ptgTbl = 0x02,
  ptgAdd = 0x03,
  ptgSub,
  ptgMul,
  ptgDiv,
  ptgPower,
  ptgConcat,
  ptgLt,
  ptgLe,
  ptgEq,
  ptgGe,
  ptgGt,
  ptgNe,
  ptgIsect = 0x0F,
  ptgUnion,
  ptgRange,
  ptgUplus,
  ptgUminus,
  ptgPercent,
  ptgParen,
  ptgMissArg,
  ptgStr = 0x17,
  ptgElf = 0x18,
  ptgAttr = 0x19,
  ptgSheet = 0x1A,
  ptgEndSheet = 0x1B,
  ptgErr = 0x1C,
  ptgBool = 0x1D,
  ptgInt = 0x1E,
  ptgNum = 0x1F,
  ptgArray = 0x20,
  ptgFunc,
  ptgFuncVar,
  ptgName,
  ptgRef,
  ptgArea,
  ptgMemArea,
  ptgMemErr,
  ptgMemNoMem,
  ptgMemFunc,
  ptgRefErr,
  ptgAreaErr,
  ptgRefN,
  ptgAreaN,
  ptgMemAreaN,
  ptgMemNoMemN,
  ptgFuncCE = 0x38,
  ptgNameX,
  ptgRef3d,
  ptgArea3d,
  ptgRefErr3d,
  ptgAreaErr3d,
};

// ptgAttr option bits.
enum AttrBits : uint8_t {
  attrSemi = 0x01,
  attrIf = 0x02,
  attrChoose = 0x04,
  attrGoto = 0x08,
  attrSum = 0x10,
  attrBaxcel = 0x20,
  attrSpace = 0x40,
};

// The id with its operand class folded away (0x20-0x3F), or the id itself below 0x20.
constexpr uint8_t baseOf(uint8_t id) {
  return id < 0x20 ? id : uint8_t((id & 0x1F) | 0x20);
}

// The size in bytes of the token at `at` (its id included), or 0 when the id is not a
// token of the dialect or the token runs past the end of `tokens`.
size_t tokenSize(Dialect dialect, std::span<const uint8_t> tokens, size_t at);

}  // namespace kelda::biff::formula
